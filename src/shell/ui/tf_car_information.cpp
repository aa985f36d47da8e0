/*
 * Shows the car models as a grid beside the picture and name of the current row, all bound to one
 * data source over the cars dataset. Moving to another row therefore changes what the picture and
 * the name box show. The constructor wires the widgets, showEvent() sees to the dataset being open
 * before the dialog appears, and done() settles unsaved edits before it closes.
 */
#include "tf_car_information.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QPushButton>
#include <QVBoxLayout>

#include "data/data_module.h"
#include "screen_look.h"
#include "ui/db_edit.h"
#include "ui/db_grid.h"
#include "ui/db_image.h"
#include "ui/db_navigator.h"

namespace zumraqa::shell::ui {

using zumraqa::ui::DBNavigator;

TF_CarInformation::TF_CarInformation(data::DataModule& dm, Interaction& ui, QWidget* parent)
    : ScreenDialog(QStringLiteral("F_CarInformation"), QStringLiteral("البيانات عن المركية Car information "), parent),
      m_dm(dm), m_ui(ui) {
    setLayoutDirection(Qt::RightToLeft);
    data::DataSource* source = addSource("ds1", dm.cAR);

    auto* grid = new zumraqa::ui::DBGrid(source, this);
    grid->setObjectName(QStringLiteral("RzDBGrid1"));
    grid->setColumns({{QStringLiteral("ModelCar"), QStringLiteral("نوع السيارة")}});
    grid->horizontalHeader()->setStretchLastSection(true);

    auto* picture = new zumraqa::ui::DBImage(source, QStringLiteral("BrandLogo"), this);
    picture->setObjectName(QStringLiteral("JvDBImage1"));
    picture->setStretch(true);
    picture->setFixedSize(180, 140);
    // A refused picture is reported to the user through the interaction, and the dialog goes on.
    connect(picture, &zumraqa::ui::DBImage::refused, this, [this](const QString& m) { m_ui.warn(m.toStdString()); });
    auto* model = new zumraqa::ui::DBEdit(source, QStringLiteral("ModelCar"), this);
    model->setObjectName(QStringLiteral("dbedtBrandLogo"));
    // This box only displays the current row's model; it does not take typing.
    model->setReadOnly(true);
    model->setFixedWidth(180);
    auto* load = addButton(QStringLiteral("B_CarLogo"), QStringLiteral("شعار السيارة"));
    connect(load, &QPushButton::clicked, this, [this, picture] { loadPicture(*picture); });

    auto* navigator = new DBNavigator(source, this);
    navigator->setObjectName(QStringLiteral("StyledDbNavigator1"));
    // Delete is not among the buttons, so the navigator offers no way to remove a model.
    navigator->setVisibleButtons({DBNavigator::First, DBNavigator::Prior, DBNavigator::Next, DBNavigator::Last,
                                  DBNavigator::Insert, DBNavigator::Edit, DBNavigator::Post, DBNavigator::Cancel});

    auto* ok = addButton(QStringLiteral("btn1"), QStringLiteral("&موافق"));
    ok->setDefault(true);
    auto* cancel = addButton(QStringLiteral("btn2"), QStringLiteral("الغاء الامر"));
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);

    auto* side = new QVBoxLayout;
    side->addWidget(picture);
    side->addWidget(model);
    side->addWidget(load);
    side->addStretch();
    auto* top = new QHBoxLayout;
    top->addWidget(grid, 1);
    top->addLayout(side);
    auto* bottom = new QHBoxLayout;
    bottom->addWidget(navigator);
    bottom->addStretch();
    bottom->addWidget(ok);
    bottom->addWidget(cancel);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top, 1);
    layout->addLayout(bottom);
    resize(560, 340);
}

// OK, Cancel and Escape all end here. When settleEdits() returns false the base call is skipped,
// so the dialog stays open.
void TF_CarInformation::done(int r) {
    if (!settleEdits(this, m_ui, {m_dm.cAR})) return;
    ScreenDialog::done(r);
}

void TF_CarInformation::showEvent(QShowEvent* e) {
    // Opening comes first, so the bound widgets have a dataset to show when the dialog appears.
    ensureOpen(this, *m_dm.cAR);
    ScreenDialog::showEvent(e);
}

} // namespace zumraqa::shell::ui
