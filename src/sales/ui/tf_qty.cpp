/*
 * Asks for a quantity as plain text, under a read-only box with the item that the search query
 * stands on. ask runs the dialog modally and returns what was typed; showEvent empties the box
 * first, so a reused dialog starts fresh.
 */
#include "tf_qty.h"

#include "data/data_module.h"
#include "ui/db_edit.h"

#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

namespace zumraqa::sales::ui {

TF_QTY::TF_QTY(data::DataModule& dm, QWidget* parent)
    : ScreenDialog(QStringLiteral("F_QTY"), QString::fromUtf8("شاشة الكمية"), parent) {
    setLayoutDirection(Qt::RightToLeft);
    auto* l = new QVBoxLayout(this);
    auto* item = new zumraqa::ui::DBEdit(dm.DS_ABSQuery_FIND_ITEM, QStringLiteral("ITEM"), this);
    item->setObjectName(QStringLiteral("DBEdit1"));
    item->setReadOnly(true);
    l->addWidget(item);
    auto* caption = new QLabel(QString::fromUtf8("الكمية"), this);
    caption->setObjectName(QStringLiteral("Label1"));
    l->addWidget(caption);
    m_qty = new QLineEdit(this);
    m_qty->setObjectName(QStringLiteral("edt1"));
    m_qty->setAlignment(Qt::AlignCenter);
    m_qty->setStyleSheet(QStringLiteral("QLineEdit { background: #FFFFE0; }"));
    QFont f = m_qty->font();
    f.setPointSize(f.pointSize() + 4);
    m_qty->setFont(f);
    l->addWidget(m_qty);
    l->addLayout(addOkCancel(QStringLiteral("B_OK"), QString::fromUtf8("موا&فق"),
                             QStringLiteral("B_Cancel"), QString::fromUtf8("الغاء الا&مر")));
}

void TF_QTY::showEvent(QShowEvent* e) {
    ScreenDialog::showEvent(e);
    m_qty->clear();
    m_qty->setFocus();
    m_qty->selectAll();
}

// The text outlives the closing, even after Cancel, until the next showing clears it.
QString TF_QTY::text() const {
    return m_qty->text();
}

std::optional<std::string> TF_QTY::ask() {
    // OK on an empty box gives an empty string, not nullopt. Nothing here checks for a number, so
    // the caller must parse the text.
    if (showModal() != shell::Answer::Ok) return std::nullopt;
    return m_qty->text().toStdString();
}

} // namespace zumraqa::sales::ui
