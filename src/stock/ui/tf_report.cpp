/*
 * Shows a column of buttons that open other screens by name through the shell's Interaction. Most
 * buttons do just that; itemMovement() first runs the item search and then makes the found item
 * current in the catalogue, because the movement screen takes its item from there. The two screens
 * therefore pass the item through the data module and not through arguments.
 */
#include "tf_report.h"

#include "data/data_module.h"
#include "ui/guard.h"

#include <QGuiApplication>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>
#include <functional>

namespace zumraqa::stock::ui {

using shell::Answer;
using zumraqa::ui::guarded;

TF_Report::TF_Report(data::DataModule& dm, shell::Interaction& ui, QWidget* parent)
    : ScreenDialog(QStringLiteral("F_Report"), QStringLiteral("التقارير"), parent), m_dm(dm),
      m_ui(ui) {
    setLayoutDirection(Qt::RightToLeft);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(16, 16, 16, 16);
    layout->setSpacing(8);
    auto button = [&](const char16_t* name, const char16_t* caption, std::function<void()> action) {
        QPushButton* b = addButton(QString::fromUtf16(name), QString::fromUtf16(caption));
        // Enter presses the button that has the focus.
        b->setAutoDefault(true);
        b->setMinimumHeight(40);
        connect(b, &QPushButton::clicked, this, std::move(action));
        layout->addWidget(b);
        return b;
    };
    // The returned function keeps only the pointer to the name, so callers must pass text that
    // outlives the dialog, as string literals do.
    auto open = [this](const char* screen) { return [this, screen] { m_ui.showModal(screen); }; };
    button(u"Button3", u"قيمة المخزون (جرد المخزون)", open("F_Stock_Bal"));
    button(u"B_Report_Sales", u"تقرير عن حركة المبيعات ", open("F_TransDayType"));
    button(u"B_Report_in_money", u"تقرير عن حركة المقبوضات", open("F_TranDayIn_Money"));
    button(u"Button1", u"حركة الصنف #Item No#", [this] { itemMovement(); });
    button(u"B_Close", u"اغلاق Close", [this] { reject(); });
    setMinimumWidth(340);
    adjustSize();
}

void TF_Report::itemMovement() {
    if (m_ui.showModal("F_QUERY_FIND_ITEM") != Answer::Ok) return;
    bool chosen = false;
    const bool read = guarded(this, [&] {
        data::Dataset& found = *m_dm.ABSQuery_FIND_ITEM_byname;
        // Leaving here counts as a successful read with nothing chosen, which leads to the warning
        // below. A failed read makes guarded() return false instead, and the method ends without
        // that warning.
        if (!found.active() || found.isEmpty() || found.isNull("ID")) return;
        const data::Value id = found.value("ID");
        data::Dataset& items = *m_dm.iTEMS;
        if (!items.active()) items.open();
        chosen = items.locate("ID", id);
        // An item stored since the catalogue was read.
        if (!chosen && items.state() == data::DatasetState::Browse) {
            // Only a catalogue in Browse state is read again, so a row being edited is left alone;
            // an item not found then counts as not chosen.
            items.refresh();
            chosen = items.locate("ID", id);
        }
    });
    if (!read) return;
    if (!chosen) {
        m_ui.warn(kNoItemChosen);
        return;
    }
    m_ui.showModal("Form2");
}

void TF_Report::showEvent(QShowEvent* e) {
    ScreenDialog::showEvent(e);
    const QWidget* over = parentWidget() ? parentWidget()->window() : nullptr;
    const QScreen* s = over && over->screen() ? over->screen() : QGuiApplication::primaryScreen();
    if (s) {
        // move() places the frame and not the inner area, so the centring uses the frame's
        // rectangle.
        QRect r = frameGeometry();
        r.moveCenter(s->availableGeometry().center());
        move(r.topLeft());
    }
    // A button that already has the focus keeps it, so a later showing can start where the user
    // left off.
    if (!qobject_cast<QPushButton*>(focusWidget()))
        if (auto* first = findChild<QPushButton*>(QStringLiteral("Button3"))) first->setFocus();
}

} // namespace zumraqa::stock::ui
