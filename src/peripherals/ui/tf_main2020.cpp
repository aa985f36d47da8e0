/*
 * Builds a small dialog with a centred line edit, an image label and a framed panel stacked in one
 * column. All the work is in the constructor: no signal is connected and no pointer is kept, so
 * code that needs a widget later can find it by its object name. Qt's parent ownership frees the
 * widgets with the dialog.
 */
#include "tf_main2020.h"

#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

namespace zumraqa::peripherals {

TF_Main2020::TF_Main2020(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("F_Main2020"));
    setWindowTitle(QStringLiteral("QrCODE"));

    auto* edit1 = new QLineEdit(this);
    edit1->setObjectName(QStringLiteral("Edit1"));
    edit1->setAlignment(Qt::AlignCenter);

    auto* image1 = new QLabel(this);
    image1->setObjectName(QStringLiteral("Image1"));
    image1->setAlignment(Qt::AlignCenter);
    image1->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed); // sized by its picture

    auto* panel1 = new QFrame(this);
    panel1->setObjectName(QStringLiteral("Panel1"));
    panel1->setFrameShape(QFrame::StyledPanel);
    panel1->setMinimumHeight(40);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(edit1);
    // The stretch of 1 gives this row the spare height, while the fixed-size label stays centred
    // in it.
    layout->addWidget(image1, 1, Qt::AlignCenter);
    layout->addWidget(panel1);
    resize(320, 240);
}

} // namespace zumraqa::peripherals
