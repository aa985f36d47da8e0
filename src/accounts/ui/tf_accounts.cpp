/*
 * Builds a two-page window over the datasets of the shared data module and drives them from one
 * toolbar. Controls bound to the same data source follow the same current row, so a move in the
 * accounts grid also changes the form and the picture above it. Append, edit, save and cancel
 * reach their dataset through pageDataset(), which picks it by the showing tab, and the last three
 * act only in a state that allows them. Showing the window opens its datasets. Every close runs
 * through done(), which settles unfinished edits first and can keep the window open.
 */
#include "tf_accounts.h"

#include "accounts/account_reports.h"
#include "accounts/accounts_register.h"
#include "data/data_module.h"
#include "report_runner.h"
#include "shell/ui/screen_look.h"
#include "ui/db_date_edit.h"
#include "ui/db_edit.h"
#include "ui/db_grid.h"
#include "ui/db_image.h"
#include "ui/db_lookup_combo_box.h"
#include "ui/db_navigator.h"
#include "ui/guard.h"

#include <QCheckBox>
#include <QFontMetrics>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>
#include <algorithm>

namespace zumraqa::accounts::ui {

using zumraqa::ui::DBGrid;
using zumraqa::ui::DBNavigator;
using zumraqa::ui::guarded;

namespace {

// Esc in the search box shows every account; the box keeps its text.
class EscapeFilter : public QObject {
public:
    // The parent owns the filter, so it lives as long as the widget it is given as parent; the
    // callback must not outlast what it captures.
    EscapeFilter(QObject* parent, std::function<void()> onEscape)
        : QObject(parent), m_onEscape(std::move(onEscape)) {}

protected:
    // Sees the box's events before the box does. Only a press of Esc is taken; every other event
    // goes on unchanged.
    bool eventFilter(QObject* watched, QEvent* e) override {
        if (e->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(e)->key() == Qt::Key_Escape) {
            m_onEscape();
            // True ends the key here. Passed on, Esc would be ignored by the line edit and reach
            // the dialog, where Qt's usual answer is to reject it, closing the window instead of
            // listing the accounts.
            return true;
        }
        return QObject::eventFilter(watched, e);
    }

private:
    // Called on each Esc press without a test, so it must hold a function.
    std::function<void()> m_onEscape;
};

// The account's name: as wide as the longest name the field holds, growing with the window,
// and a name stored longer than the field (written by another program) is shown whole.
class NameBox : public zumraqa::ui::DBEdit {
public:
    NameBox(data::DataSource* source, const QString& field, QWidget* parent)
        : DBEdit(source, field, parent) {
        // While the base constructor runs, a virtual call reaches only the base's version; this
        // call applies the override once the object is a NameBox.
        showValue(); // the box's own showing, not only the plain box's
    }

    // Room for `chars` of the widest letters of the screen's own script.
    int widthFor(int chars) const {
        // Measured with the box's present font, so a later font change needs a new call. With a
        // widest letter of 10 pixels and a space of 4, 35 characters give 10 * 35 + 4 * 2 + 12 =
        // 370 pixels.
        const QFontMetrics fm(font());
        const int letter =
            std::max(fm.horizontalAdvance(QStringLiteral("م")), fm.horizontalAdvance(u'W'));
        return letter * chars + fm.horizontalAdvance(u' ') * 2 + 12;
    }

protected:
    // Runs after the base has shown the value and corrects two things: the length limit and, if
    // the limit had cut it, the text.
    void showValue() override {
        DBEdit::showValue();
        const data::FieldDef* f = link().field();
        // Without a field there is no size to measure against, so the base's result stands.
        if (!f) return;
        // While the user is in the box and may change the field, the text being edited counts;
        // otherwise the stored text does. Using the stored text during typing would overwrite what
        // was typed.
        const QString shown = link().canModify() && hasFocus() ? link().editText() : link().text();
        // The limit is the larger of the field's size and the text's length. A size of 35 with a
        // stored name of 50 gives 50, and with a name of 20 gives 35. A field with no size gets
        // 32767, the line edit's own default limit.
        const int room = std::max<int>(f->size > 0 ? f->size : 32767, int(shown.size()));
        // The limit must be raised before the text is set, because QLineEdit cuts text to its
        // current limit.
        if (room != maxLength()) setMaxLength(room);
        // Set only when different: setText moves the cursor to the end and drops the undo history,
        // which would disturb typing.
        if (shown != text()) setText(shown);
    }
};

// Joins both languages with a slash, as in "رقم الحساب / Account No"; with an empty second text
// the Arabic stands alone, without a slash.
QLabel* caption(const QString& ar, const QString& en, QWidget* parent) {
    return new QLabel(en.isEmpty() ? ar : ar + QStringLiteral(" / ") + en, parent);
}

} // namespace

// The data module and the interaction are held by reference, so both must outlive the window.
// Widgets are made first and laid out at the end of each page; the order in which they are made is
// also Qt's default Tab order.
TF_Accounts::TF_Accounts(data::DataModule& dm, shell::Interaction& ui, QWidget* parent)
    : ScreenDialog(QStringLiteral("F_Accounts"),
                   QStringLiteral("الحسابات (الزبائن /الموردين/المصروفات)"), parent),
      m_dm(dm), m_ui(ui) {
    setLayoutDirection(Qt::RightToLeft);
    data::DataSource* accounts = dm.DS_Accounts;

    // --- toolbar ---
    auto* toolbar = new QHBoxLayout;
    // Makes a toolbar button that calls a member of this class. The calls below fix the order of
    // the buttons from the reading side, which is the right here.
    auto button = [&](const char* name, const QString& text, void (TF_Accounts::*slot)()) {
        auto* b = addButton(QString::fromLatin1(name), text);
        connect(b, &QPushButton::clicked, this, slot);
        toolbar->addWidget(b);
    };
    button("B_append", QStringLiteral("اضافة New"), &TF_Accounts::append);
    button("B_edit", QStringLiteral("تعديل Edit"), &TF_Accounts::edit);
    button("B_Save", QStringLiteral("حفظ Save"), &TF_Accounts::save);
    button("B_cancel", QStringLiteral("تراجع Cancel"), &TF_Accounts::cancel);
    button("B_Delete", QStringLiteral("حذف Delete"), &TF_Accounts::remove);
    auto* print = addButton(QStringLiteral("B_Print"), QStringLiteral("طباعة Print"));
    // Both print buttons feed the same accountListData() to different templates, so a change to
    // that data affects the short list and the detailed one. The data is gathered anew on each
    // click.
    connect(print, &QPushButton::clicked, this, [this] {
        guarded(this, [this] { previewReport(this, kAccountListTemplate, accountListData(m_dm)); });
    });
    toolbar->addWidget(print);
    auto* printDetails =
        addButton(QStringLiteral("Button1"), QStringLiteral("طب&اعة بيانات الحساب التفصلية"));
    connect(printDetails, &QPushButton::clicked, this, [this] {
        guarded(this,
                [this] { previewReport(this, kAccountDetailsTemplate, accountListData(m_dm)); });
    });
    toolbar->addWidget(printDetails);
    toolbar->addStretch();
    auto* close = addButton(QStringLiteral("B_Close"), QStringLiteral("اغلاق Close"));
    connect(close, &QPushButton::clicked, this, &QDialog::reject);
    toolbar->addWidget(close);

    m_pages = new QTabWidget(this);
    m_pages->setObjectName(QStringLiteral("Pg"));

    // --- accounts page ---
    auto* page1 = new QWidget;
    page1->setObjectName(QStringLiteral("TabSheet1"));
    m_search = new QLineEdit(page1);
    m_search->setObjectName(QStringLiteral("SearchBox1"));
    m_search->setPlaceholderText(QStringLiteral("البحث بواسطة الحساب"));
    m_search->setToolTip(QStringLiteral("عند الضغط علي Esc يقوم بعرض جميع البيانات "));
    // The filter is a child of the box and goes with it. Esc calls showAllAccounts() directly and
    // leaves the text alone, so textChanged does not fire and the old prefix is not searched
    // again.
    m_search->installEventFilter(
        new EscapeFilter(m_search, [this] { guarded(this, [this] { showAllAccounts(m_dm); }); }));
    // textChanged fires for changes made by code as well as by typing, which is why showEvent()
    // blocks signals while it clears the box.
    connect(m_search, &QLineEdit::textChanged, this, [this](const QString& t) {
        guarded(this, [&] { searchAccountsByPrefix(m_dm, t.toStdString()); });
    });

    auto* form = new QFormLayout;
    form->setFieldGrowthPolicy(QFormLayout::AllNonFixedFieldsGrow);
    auto* number = new zumraqa::ui::DBEdit(accounts, QStringLiteral("no_st"), page1);
    number->setObjectName(QStringLiteral("AccNoEdit"));
    // The number is shown but cannot be typed over here.
    number->setReadOnly(true);
    form->addRow(caption(QStringLiteral("رقم الحساب"), QStringLiteral("Account No"), page1),
                 number);
    auto* name = new NameBox(accounts, QStringLiteral("name_st"), page1);
    name->setObjectName(QStringLiteral("AccNameEdit"));
    // A field size of zero or less falls back to room for 35 characters. If the field is not found
    // the box keeps its natural width.
    if (const data::FieldDef* f = name->link().field())
        name->setMinimumWidth(name->widthFor(f->size > 0 ? f->size : 35));
    name->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    // Kept as a member because append() puts the cursor here.
    m_name = name;
    form->addRow(caption(QStringLiteral("الحساب"), QStringLiteral("Account"), page1), m_name);
    // Bound to the lookup field, so the user picks a type by name rather than entering its key.
    auto* type =
        new zumraqa::ui::DBLookupComboBox(accounts, QStringLiteral("Lookup_Type_Account"), page1);
    type->setObjectName(QStringLiteral("SelectAcc"));
    form->addRow(caption(QStringLiteral("الحساب الرئيسي"), {}, page1), type);
    auto* opened = new zumraqa::ui::DBDateEdit(accounts, QStringLiteral("DATECREATE"), page1);
    opened->setObjectName(QStringLiteral("AccOpenDate"));
    form->addRow(caption(QStringLiteral("تاريخ فتح الحساب"), {}, page1), opened);
    auto* time = new zumraqa::ui::DBEdit(accounts, QStringLiteral("TIMECREATE"), page1);
    time->setObjectName(QStringLiteral("DBEdit_TIMECREATE"));
    form->addRow(caption(QStringLiteral("وقت فتح الحساب"), {}, page1), time);
    auto* description = new zumraqa::ui::DBEdit(accounts, QStringLiteral("Name_Eng"), page1);
    description->setObjectName(QStringLiteral("DBEdit_Name_Eng"));
    form->addRow(caption(QStringLiteral("الوصف"), {}, page1), description);
    auto* mobile = new zumraqa::ui::DBEdit(accounts, QStringLiteral("mobile_st"), page1);
    mobile->setObjectName(QStringLiteral("DBEdit_mobile_st"));
    form->addRow(caption(QStringLiteral("رقم النقال"), {}, page1), mobile);
    auto* opening = new zumraqa::ui::DBEdit(accounts, QStringLiteral("bal"), page1);
    opening->setObjectName(QStringLiteral("DBEdit_bal"));
    form->addRow(caption(QStringLiteral("رصيد اول المدة"), {}, page1), opening);
    auto* picture = new zumraqa::ui::DBImage(accounts, QStringLiteral("pic"), page1);
    picture->setObjectName(QStringLiteral("DBImage_pic"));
    picture->setStretch(true);
    picture->setFixedSize(140, 120);
    // The image control only signals that it refused a picture and why; the message reaches the
    // user through the interaction.
    connect(picture, &zumraqa::ui::DBImage::refused, this,
            [this](const QString& m) { m_ui.warn(m.toStdString()); });
    auto* loadPic = addButton(QStringLiteral("B_pic"), QStringLiteral("الصورة"));
    // The image is captured by pointer. Both are children of this window, and the connection ends
    // with it.
    connect(loadPic, &QPushButton::clicked, this, [this, picture] { loadPicture(*picture); });

    // Shares its data source with the grid on the second page, so choosing a row here also moves
    // the current type there. It is read-only; types are changed on that page.
    auto* typeNames = new DBGrid(dm.Ds_ABSTable_Type_Account, page1);
    typeNames->setObjectName(QStringLiteral("DBGrid_Types"));
    typeNames->setColumns({{QStringLiteral("Diploma"), QStringLiteral("الحساب الرئيسي")}});
    typeNames->setReadOnly(true);
    typeNames->setRowSelect(true);
    typeNames->horizontalHeader()->setStretchLastSection(true);
    typeNames->setMaximumWidth(220);

    auto* grid = new DBGrid(accounts, page1);
    grid->setObjectName(QStringLiteral("DBGrid1"));
    std::vector<zumraqa::ui::DatasetModel::Column> cols = {
        {QStringLiteral("no_st"), QStringLiteral("رقم الحساب")},
        {QStringLiteral("name_st"), QStringLiteral("الحساب")},
        {QStringLiteral("DATECREATE"), QStringLiteral("تاريخ فتح الحساب")},
        {QStringLiteral("Lookup_Type_Account"), QStringLiteral("الحساب الرئيسي")},
        {QStringLiteral("Lookup_Account"), QStringLiteral("الحساب الرئيسي له")},
        {QStringLiteral("Name_Eng"), QStringLiteral("الوصف الحساب ")},
        {QStringLiteral("mobile_st"), QStringLiteral("رقم النقال")},
        {QStringLiteral("id_nation"), QStringLiteral("الرقم الوطني")}};
    // Index 4, counted from zero, is Lookup_Account. A column added or moved before it must change
    // this index too, or the button appears in another column while the handler below still waits
    // for Lookup_Account.
    cols[4].ellipsis = true;
    grid->setColumns(cols);
    grid->setFitToContents(QStringLiteral("name_st"));
    grid->setFitToContents(QStringLiteral("Lookup_Account"));
    // The signal carries the field's name, and clicks for other fields are ignored.
    connect(grid, &DBGrid::ellipsisClicked, this, [this](const QString& f) {
        if (f == QStringLiteral("Lookup_Account")) chooseParent();
    });

    m_toggle = new QCheckBox(QStringLiteral("اظهار حسابات فرعية"), page1);
    m_toggle->setObjectName(QStringLiteral("ToggleSwitch1"));
    // showDependants() uses the grid and navigators made just below, so the box must not be ticked
    // by code before they exist.
    connect(m_toggle, &QCheckBox::toggled, this, &TF_Accounts::showDependants);
    m_dependants = new DBGrid(dm.Ds_Child, page1);
    m_dependants->setObjectName(QStringLiteral("JvDBGrid1"));
    m_dependants->setColumns({{QStringLiteral("Name_Child"), QStringLiteral("الاسم")},
                              {QStringLiteral("BrithYear"), QStringLiteral("سنة الميلاد")},
                              {QStringLiteral("notWork"), QStringLiteral("بدون عمل")},
                              {QStringLiteral("AddressWork"), QStringLiteral("عنوان العمل ")},
                              {QStringLiteral("Mobile"), QStringLiteral("النقال")},
                              {QStringLiteral("Level_edu"), QStringLiteral("المستوي التعليمي")}});
    // Enter in this grid posts the row being entered.
    m_dependants->setEnterKey(DBGrid::EnterKey::Post);
    // Two navigators work on the same source: this one only moves between rows, the next one
    // changes them. Both act on the row that the dependants grid shows as current.
    m_dependantsMove = new DBNavigator(dm.Ds_Child, page1);
    m_dependantsMove->setObjectName(QStringLiteral("DBNavigator1"));
    m_dependantsMove->setVisibleButtons(
        {DBNavigator::First, DBNavigator::Prior, DBNavigator::Next, DBNavigator::Last});
    m_dependantsEdit = new DBNavigator(dm.Ds_Child, page1);
    m_dependantsEdit->setObjectName(QStringLiteral("DBNavigator2"));
    m_dependantsEdit->setVisibleButtons({DBNavigator::Last, DBNavigator::Insert, DBNavigator::Edit,
                                         DBNavigator::Post, DBNavigator::Cancel});
    // A new check box is unticked and emits no toggled signal, so the hidden state has to be
    // applied by hand.
    showDependants(false);

    auto* pictureColumn = new QVBoxLayout;
    pictureColumn->addWidget(picture);
    pictureColumn->addWidget(loadPic);
    pictureColumn->addStretch();
    auto* top = new QHBoxLayout;
    top->addLayout(form, 2);
    top->addLayout(pictureColumn);
    top->addWidget(typeNames, 1);
    auto* navRow = new QHBoxLayout;
    navRow->addWidget(m_toggle);
    navRow->addWidget(m_dependantsMove);
    navRow->addWidget(m_dependantsEdit);
    navRow->addStretch();
    // Spare height is shared 3 to 1 between the accounts grid and the dependants. While the
    // dependants are hidden, Qt's layout gives their space to the rest.
    auto* p1 = new QVBoxLayout(page1);
    p1->addWidget(m_search);
    p1->addLayout(top);
    p1->addWidget(grid, 3);
    p1->addLayout(navRow);
    p1->addWidget(m_dependants, 1);
    // The accounts must be added first: index 0 is what pageDataset(), append(), remove() and
    // showEvent() take for the accounts page.
    m_pages->addTab(page1, QStringLiteral("الحسابات"));

    // --- account types page ---
    auto* page2 = new QWidget;
    page2->setObjectName(QStringLiteral("TabSheet2"));
    auto* types = new DBGrid(dm.Ds_ABSTable_Type_Account, page2);
    types->setObjectName(QStringLiteral("DBGrid2"));
    types->setColumns({{QStringLiteral("id"), QStringLiteral("الرقم")},
                       {QStringLiteral("Diploma"), QStringLiteral("نوع الحساب")}});
    // The type's number can be seen but not edited; its name stays editable in the grid.
    types->setColumnReadOnly(QStringLiteral("id"), true);
    types->horizontalHeader()->setStretchLastSection(true);
    auto* p2 = new QVBoxLayout(page2);
    p2->addWidget(types);
    m_pages->addTab(page2, QStringLiteral("نوع الحساب"));

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(toolbar);
    layout->addWidget(m_pages, 1);
    resize(1100, 720);
    // The window opens maximized; the size set before it is the one it takes when restored.
    setWindowState(Qt::WindowMaximized);
}

// Index 0 means the accounts and anything else the types, so a third page would act on the types
// until it gets its own branch.
data::Dataset& TF_Accounts::pageDataset() const {
    return m_pages->currentIndex() == 0 ? *m_dm.ABSTable_Accounts : *m_dm.ABSTable_Type_Account;
}

void TF_Accounts::append() {
    // Only the accounts page has a name box to start in; on the types page the focus stays where
    // it is.
    if (m_pages->currentIndex() == 0) m_name->setFocus();
    guarded(this, [this] {
        data::Dataset& d = pageDataset();
        // A closed dataset cannot take a new row, so it is opened first.
        if (!d.active()) d.open();
        d.append();
    });
}

void TF_Accounts::edit() {
    guarded(this, [this] {
        data::Dataset& d = pageDataset();
        // Starts only from Browse. A row already being edited or inserted is left as it is, and a
        // closed dataset is not opened.
        if (d.state() == data::DatasetState::Browse) d.edit();
    });
}

void TF_Accounts::save() {
    guarded(this, [this] {
        data::Dataset& d = pageDataset();
        // Posts only when a row is being edited or inserted; in other states the button does
        // nothing.
        if (d.state() == data::DatasetState::Edit || d.state() == data::DatasetState::Insert)
            d.post();
    });
}

void TF_Accounts::cancel() {
    guarded(this, [this] {
        data::Dataset& d = pageDataset();
        // The same test as in save(): without a row in progress there is nothing to drop.
        if (d.state() == data::DatasetState::Edit || d.state() == data::DatasetState::Insert)
            d.cancel();
    });
}

// Deletion does not use pageDataset(): accounts and types each have their own routine, which also
// gets the interaction to speak to the user.
void TF_Accounts::remove() {
    guarded(this, [this] {
        if (m_pages->currentIndex() == 0)
            deleteAccount(m_dm, m_ui);
        else
            deleteAccountType(m_dm, m_ui);
    });
}

// Reached from the ellipsis button of the Lookup_Account column.
void TF_Accounts::chooseParent() {
    guarded(this, [this] { chooseParentAccount(m_dm, m_ui); });
}

void TF_Accounts::showDependants(bool on) {
    m_toggle->setText(on ? QStringLiteral("اظهار حسابات فرعية")
                         : QStringLiteral("اخفاء حسابات فرعية"));
    // The grid and both navigators appear and vanish together. Only visibility changes; the Child
    // dataset stays as it was.
    m_dependants->setVisible(on);
    m_dependantsMove->setVisible(on);
    m_dependantsEdit->setVisible(on);
}

// Runs on each showing, so a window that is kept and shown again starts on the accounts page with
// its datasets open.
void TF_Accounts::showEvent(QShowEvent* e) {
    m_pages->setCurrentIndex(0);
    shell::ui::ensureOpen(this, *m_dm.ABSTable_Accounts);
    shell::ui::ensureOpen(this, *m_dm.ABSTable_Type_Account);
    shell::ui::ensureOpen(this, *m_dm.Child);
    // The prefix filter was lifted when the screen last closed: the box starts again empty.
    m_search->blockSignals(true);
    // Unblocked, clear() would emit textChanged and start a prefix search with an empty text.
    m_search->clear();
    m_search->blockSignals(false);
    ScreenDialog::showEvent(e);
}

// Qt's accept() and reject() both end here, and closing the window goes through reject().
// Returning without the base call therefore keeps the window open, with the unsettled edits still
// in it.
void TF_Accounts::done(int r) {
    // The dependants first: posting the account moves them to its rows again.
    if (!shell::ui::settleEdits(this, m_ui,
                                {m_dm.Child, m_dm.ABSTable_Type_Account, m_dm.ABSTable_Accounts}))
        return;
    // Comes only after the edits are settled, so the screen's clean-up never meets a row in
    // progress that the user chose to keep working on.
    guarded(this, [this] { closeAccountsScreen(m_dm); });
    ScreenDialog::done(r);
}

} // namespace zumraqa::accounts::ui
