/*
 * Edits the company's particulars and one display setting in a single dialog, through two data
 * sources that each have their own navigator. The company's text boxes are built from a table, one
 * row for each field. AccountFieldEdit translates between the field name kept in the setting and
 * the title the user sees. showEvent() sees to both datasets being open, and done() settles the
 * edits in both before the dialog may close.
 */
#include "tf_info_company.h"

#include <QCompleter>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "data/data_module.h"
#include "screen_look.h"
#include "ui/db_edit.h"
#include "ui/db_image.h"
#include "ui/db_navigator.h"
#include "ui/guard.h"

namespace zumraqa::shell::ui {

using zumraqa::ui::DBEdit;
using zumraqa::ui::DBNavigator;

namespace {

// The fields of the accounts that the accounts file can show, with their titles.
struct AccountField {
    // The field's name as the setting stores it; the title is what the box shows.
    const char16_t* name;
    const char16_t* title;
};
// Each title must be unique, since controlValue() turns a title back into the first entry that has
// it.
constexpr AccountField kAccountFields[] = {
    {u"no_st", u"رقم الحساب"}, {u"name_st", u"الحساب"},         {u"mobile_st", u"رقم النقال"},
    {u"Name_Eng", u"الوصف"},   {u"id_nation", u"الرقم الوطني"},
};

// The setting names a field of the accounts: the box shows the field by its title and takes
// either its title or its name.
class AccountFieldEdit final : public DBEdit {
public:
    AccountFieldEdit(data::DataSource* source, const QString& field, QWidget* parent)
        : DBEdit(source, field, parent) {
        QStringList titles;
        for (const AccountField& f : kAccountFields)
            titles << QString::fromUtf16(f.title);
        // The completer only suggests the five titles, so other text can still be typed.
        auto* completer = new QCompleter(titles, this);
        completer->setCaseSensitivity(Qt::CaseInsensitive);
        setCompleter(completer);
    }

protected:
    // The base class first puts the stored value in the box, and a known field name is then
    // replaced by its title: a stored no_st shows as رقم الحساب. The comparison ignores case, so
    // NO_ST gives the same title. A value that is not in the table stays as it was.
    void showValue() override {
        DBEdit::showValue();
        const QString shown = text();
        for (const AccountField& f : kAccountFields)
            if (shown.compare(QString::fromUtf16(f.name), Qt::CaseInsensitive) == 0) {
                setText(QString::fromUtf16(f.title));
                return;
            }
    }
    // The reverse of showValue(): the title رقم الحساب gives the value no_st, with spaces around
    // it ignored. Without this the title itself would be stored in place of the field name.
    data::Value controlValue() const override {
        const QString typed = text().trimmed();
        for (const AccountField& f : kAccountFields)
            if (typed == QString::fromUtf16(f.title))
                return data::Value(QString::fromUtf16(f.name).toStdString());
        // Other text, such as a field name typed directly, is left to the base class.
        return DBEdit::controlValue();
    }
};

} // namespace

TF_infoCompany::TF_infoCompany(data::DataModule& dm, Interaction& ui, QWidget* parent)
    : ScreenDialog(QStringLiteral("F_infoCompany"), QStringLiteral("بيانات الشركة"), parent), m_dm(dm), m_ui(ui) {
    setLayoutDirection(Qt::RightToLeft);
    data::DataSource* company = addSource("DataSource1", dm.infoCompany);
    data::DataSource* display = addSource("DataSource2", dm.Display_Field);

    struct Box {
        const char16_t* name;
        const char16_t* label;
        const char16_t* field;
    };
    // The order here is the order on the screen, while the names keep their own numbers: DBEdit6
    // stands in the fourth row.
    static constexpr Box kBoxes[] = {
        {u"DBEdit1", u"كود اعملية", u"id"},        {u"DBEdit2", u"الشركة ", u"CompanyName"},
        {u"DBEdit3", u"العنوان", u"Address"},        {u"DBEdit6", u"الهاتف /النقال", u"Telephone"},
        {u"DBEdit4", u"WHatsapp", u"Whastup"},       {u"DBEdit7", u"Facebook", u"Facebook"},
        {u"DBEdit8", u"E.mail", u"Email"},
    };
    auto* fields = new QGridLayout;
    int row = 0;
    for (const Box& b : kBoxes) {
        auto* edit = new DBEdit(company, QString::fromUtf16(b.field), this);
        edit->setObjectName(QString::fromUtf16(b.name));
        auto* label = new QLabel(QString::fromUtf16(b.label), this);
        // row is still the index here, so the labels run from Label1 to Label7; the setting's
        // label further down is Label8.
        label->setObjectName(QStringLiteral("Label%1").arg(row + 1));
        label->setBuddy(edit);
        fields->addWidget(label, row, 0);
        fields->addWidget(edit, row, 1);
        ++row;
    }
    fields->setColumnStretch(1, 1);

    auto* logo = new zumraqa::ui::DBImage(company, QStringLiteral("Logo"), this);
    logo->setObjectName(QStringLiteral("DBImage1"));
    logo->setStretch(true);
    logo->setFixedSize(180, 140);
    connect(logo, &zumraqa::ui::DBImage::refused, this, [this](const QString& m) { m_ui.warn(m.toStdString()); });
    auto* upload = addButton(QStringLiteral("B_Upload_logo"), QStringLiteral("Load Logo"));
    connect(upload, &QPushButton::clicked, this, [this, logo] { loadPicture(*logo); });
    auto* logoColumn = new QVBoxLayout;
    logoColumn->addWidget(logo);
    logoColumn->addWidget(upload);
    logoColumn->addStretch();

    auto* navigator1 = new DBNavigator(company, this);
    navigator1->setObjectName(QStringLiteral("DBNavigator1"));
    // Without Insert and the movement buttons, this navigator offers neither adding a row nor
    // moving to another.
    navigator1->setVisibleButtons({DBNavigator::Delete, DBNavigator::Edit, DBNavigator::Post, DBNavigator::Cancel});

    auto* displayField = new AccountFieldEdit(display, QStringLiteral("Display_Field"), this);
    displayField->setObjectName(QStringLiteral("DBEdit5"));
    auto* displayLabel = new QLabel(QStringLiteral("عرض الحقل في ملف الحسابات"), this);
    displayLabel->setObjectName(QStringLiteral("Label8"));
    displayLabel->setBuddy(displayField);
    auto* navigator2 = new DBNavigator(display, this);
    navigator2->setObjectName(QStringLiteral("DBNavigator2"));
    navigator2->setVisibleButtons({DBNavigator::Delete, DBNavigator::Edit, DBNavigator::Post, DBNavigator::Cancel});

    auto* close = addButton(QStringLiteral("BitBtn1"), QStringLiteral("&Close"));
    connect(close, &QPushButton::clicked, this, &QDialog::reject);

    auto* top = new QHBoxLayout;
    top->addLayout(fields, 1);
    top->addLayout(logoColumn);
    auto* displayRow = new QHBoxLayout;
    displayRow->addWidget(displayLabel);
    displayRow->addWidget(displayField, 1);
    displayRow->addWidget(navigator2);
    auto* bottom = new QHBoxLayout;
    bottom->addWidget(navigator1);
    bottom->addStretch();
    bottom->addWidget(close);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addLayout(displayRow);
    layout->addLayout(bottom);
    resize(620, 400);
}

void TF_infoCompany::done(int r) {
    // Both datasets are settled in one call; false keeps the dialog open, since the base class is
    // not asked to close it.
    if (!settleEdits(this, m_ui, {m_dm.infoCompany, m_dm.Display_Field})) return;
    ScreenDialog::done(r);
}

void TF_infoCompany::showEvent(QShowEvent* e) {
    ensureOpen(this, *m_dm.infoCompany);
    // The start-up leaves the setting closed; its box needs it open.
    ensureOpen(this, *m_dm.Display_Field);
    ScreenDialog::showEvent(e);
}

} // namespace zumraqa::shell::ui
