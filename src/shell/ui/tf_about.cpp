/*
 * Builds the whole about box in its constructor, from top to bottom: a painted emblem, the title,
 * the version and the supplier's lines read from the settings. emblem() draws the picture in
 * memory, so no image file is needed, and centred() makes the text labels. The settings are read
 * once here, so a later change to them does not reach a dialog that already exists.
 */
#include "tf_about.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLinearGradient>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

#include "qt_interaction.h"
#include "shell/settings.h"

namespace zumraqa::shell::ui {

namespace {

// Sizes derive from side: for 96 the tile is 92 pixels wide after a 2-pixel margin, its corner
// radius is 19.2 and the letter's font size is 48 pixels.
QPixmap emblem(int side) {
    QPixmap pm(side, side);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    QLinearGradient g(0, 0, side, side);
    g.setColorAt(0, QColor(0x2e, 0x9d, 0x6a));
    g.setColorAt(1, QColor(0x1b, 0x5e, 0x40));
    p.setBrush(g);
    p.setPen(Qt::NoPen);
    p.drawRoundedRect(QRectF(2, 2, side - 4, side - 4), side / 5.0, side / 5.0);
    QFont f = p.font();
    f.setPixelSize(side / 2);
    f.setBold(true);
    p.setFont(f);
    p.setPen(Qt::white);
    p.drawText(QRect(0, 0, side, side), Qt::AlignCenter, QStringLiteral("ز"));
    return pm;
}

QLabel* centred(const QString& text, const QString& name, QWidget* parent) {
    auto* l = new QLabel(text, parent);
    l->setObjectName(name);
    l->setAlignment(Qt::AlignCenter);
    return l;
}

} // namespace

TF_About::TF_About(const Settings& settings, QWidget* parent)
    : ScreenDialog(QStringLiteral("F_About"), QStringLiteral("F_About"), parent) {
    setLayoutDirection(Qt::RightToLeft);
    auto* picture = new QLabel(this);
    picture->setObjectName(QStringLiteral("Image1"));
    picture->setPixmap(emblem(96));
    picture->setAlignment(Qt::AlignCenter);

    auto* name = centred(applicationTitle(), QStringLiteral("ProductName"), this);
    QFont big = name->font();
    big.setPointSizeF(big.pointSizeF() * 1.4);
    big.setBold(true);
    name->setFont(big);
    auto* version = centred(QStringLiteral("الإصدار Version %1").arg(QStringLiteral(ZUMRAQA_VERSION)),
                            QStringLiteral("Version"), this);
    auto* supplier = centred(QString::fromStdString(settings.get("about.supplier", kDefaultSupplier)),
                             QStringLiteral("Label1"), this);
    QFont bold = supplier->font();
    bold.setBold(true);
    supplier->setFont(bold);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(picture);
    layout->addWidget(name);
    layout->addWidget(version);
    layout->addSpacing(12);
    layout->addWidget(supplier);
    // The supplier's label took Label1, so the two phones become Label2 and Label3; the number
    // advances even for an empty phone.
    int n = 2;
    for (const char* key : {"about.phone1", "about.phone2"}) {
        const std::string phone = settings.get(key);
        auto* l = centred(QString::fromStdString(phone), QStringLiteral("Label%1").arg(n++), this);
        // Telephone numbers read left to right whatever the layout.
        l->setLayoutDirection(Qt::LeftToRight);
        // An empty phone's label stays hidden, and the layout gives it no room.
        l->setVisible(!phone.empty());
        layout->addWidget(l);
    }
    layout->addStretch();

    auto* close = addButton(QStringLiteral("BitBtn1"), QStringLiteral("&Close"));
    close->setDefault(true);
    // The box has nothing to confirm, so Close ends it with the rejected result, as Escape does.
    connect(close, &QPushButton::clicked, this, &QDialog::reject);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(close);
    buttons->addStretch();
    layout->addLayout(buttons);
    resize(420, 340);
}

} // namespace zumraqa::shell::ui
