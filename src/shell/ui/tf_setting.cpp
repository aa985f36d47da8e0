/*
 * Edits user rows, their rights and their passwords on datasets that belong to the data module, so
 * the current row and an unposted edit are shared with whatever else uses those datasets. Name and
 * rights are bound to the row directly; a typed password is not, and waits in its box until
 * usersChanged() sees the row posted. save() and done() therefore only have to post. done()
 * settles open edits before the window closes, and deleting a user takes the password hash along
 * in one transaction.
 */
#include "tf_setting.h"

#include "data/data_module.h"
#include "screen_look.h"
#include "shell/auth.h"
#include "shell/codes.h"
#include "shell/session.h"
#include "shell/users.h"
#include "ui/db_check_box.h"
#include "ui/db_edit.h"
#include "ui/db_grid.h"
#include "ui/guard.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QVBoxLayout>

namespace zumraqa::shell::ui {

using data::DatasetEvent;
using data::DatasetState;
using zumraqa::ui::guarded;

namespace {

// Ties one check box to a field of the user row. The constructor loops over the table, so a
// further right needs one more line there and no other change on this screen.
struct RightBox {
    const char16_t* name;
    const char16_t* caption;
    const char16_t* field;
};

// Two boxes each show B_Account_Sheet and B_Salary; they stay in step through the dataset.
constexpr RightBox kRightBoxes[] = {
    {u"chk_B_Salary", u"Salary Enter صلاحية الدخول لشاشة المرتبات ", u"B_Salary"},
    {u"chk_B_Account_Sheet", u"  Accounting Sheet صلاحية الدخول لشاشة كشف الحساب ",
     u"B_Account_Sheet"},
    {u"CHK_B_Accounts", u"  Accountis صلاحية الدخول لشاشة الحسابات ", u"B_Accounts"},
    {u"JvDBCheckBox1", u"  Accountis صلاحية الدخول لشاشة  كشف الحساب ", u"B_Account_Sheet"},
    {u"JvDBCheckBox2", u"  Accountis صلاحية الدخول لشاشة  المشتريات", u"B_buy"},
    {u"JvDBCheckBox3", u"  Accountis صلاحية الدخول لشاشة  المقبوضات", u"B_in_money"},
    {u"JvDBCheckBox4", u"items Enter صلاحية الدخول لشاشة الاصناف", u"B_items"},
    {u"JvDBCheckBox5", u"Enter صلاحية الدخول لشاشة المدفوعات", u"B_out_money"},
    {u"JvDBCheckBox6", u"Enter صلاحية الدخول لشاشة التقارير", u"B_Reports"},
    {u"JvDBCheckBox7", u"Enter صلاحية الدخول لشاشة المرتبات", u"B_Salary"},
    {u"JvDBCheckBox8", u"Enter صلاحية الدخول لشاشة المبيعات(فاتورة المبيعات)", u"B_Sales"},
    {u"JvDBCheckBox9", u"Enter صلاحية الدخول لشاشة الماسحة Scaner", u"B_Scan"},
    {u"JvDBCheckBox10", u"Enter صلاحية الدخول لشاشة الصلاحيات", u"B_Setting"},
};

QLabel* label(const QString& text, const QString& name, QWidget* parent) {
    auto* l = new QLabel(text, parent);
    l->setObjectName(name);
    return l;
}

} // namespace

TF_Setting::TF_Setting(data::DataModule& dm, Interaction& ui,
                       std::function<const Session*()> session, QWidget* parent)
    : ScreenDialog(QStringLiteral("F_Setting"), QStringLiteral("صلاحيات المستخدمين Users Setting"),
                   parent),
      m_dm(dm), m_ui(ui), m_session(std::move(session)),
      m_usersWatch([this](DatasetEvent ev) { usersChanged(ev); }) {
    setLayoutDirection(Qt::RightToLeft);
    data::DataSource* users = dm.DS_ABSTable_users;

    auto* list = new zumraqa::ui::DBGrid(users, this);
    list->setObjectName(QStringLiteral("JvDBGrid1"));
    list->setColumns({{QStringLiteral("id"), QStringLiteral("رقم المستخدم")},
                      {QStringLiteral("UserName"), QStringLiteral("المستخدم")}});
    list->setReadOnly(true);
    list->setRowSelect(true);
    list->horizontalHeader()->setStretchLastSection(true);
    list->setMinimumWidth(300);

    auto* userName = new zumraqa::ui::DBEdit(users, QStringLiteral("UserName"), this);
    userName->setObjectName(QStringLiteral("E_Username"));
    // The box never shows the stored password or its hash: what is typed here is a new one.
    m_password = new QLineEdit(this);
    m_password->setObjectName(QStringLiteral("E_Password"));
    m_password->setEchoMode(QLineEdit::Password);
    m_password->setStyleSheet(QStringLiteral("QLineEdit { lineedit-password-character: 42; }"));
    // textEdited fires for typing only, not for clear(), so emptying the box from code does not
    // start an edit.
    connect(m_password, &QLineEdit::textEdited, this, &TF_Setting::passwordTyped);

    auto* identity = new QGridLayout;
    identity->addWidget(label(QStringLiteral("اسم المستخدم"), QStringLiteral("Label1"), this), 0,
                        0);
    identity->addWidget(userName, 0, 1);
    identity->addWidget(label(QStringLiteral("Username"), QStringLiteral("Label2"), this), 0, 2);
    identity->addWidget(label(QStringLiteral("كلمة المرور"), QStringLiteral("Label3"), this), 1, 0);
    identity->addWidget(m_password, 1, 1);
    identity->addWidget(label(QStringLiteral("Password"), QStringLiteral("Label4"), this), 1, 2);
    identity->setColumnStretch(1, 1);

    auto* rights = new QGroupBox(this);
    rights->setObjectName(QStringLiteral("GroupBox1"));
    auto* rightsGrid = new QGridLayout(rights);
    int i = 0;
    for (const RightBox& r : kRightBoxes) {
        auto* box = new zumraqa::ui::DBCheckBox(users, QString::fromUtf16(r.field),
                                                QString::fromUtf16(r.caption), rights);
        box->setObjectName(QString::fromUtf16(r.name));
        // Fills seven rows downwards before starting the next column: i = 6 lands in row 6, column
        // 0, i = 7 in row 0, column 1, and the last box, i = 12, in row 5, column 1.
        rightsGrid->addWidget(box, i % 7, i / 7);
        ++i;
    }

    struct Command {
        const char16_t* name;
        const char16_t* caption;
        void (TF_Setting::*action)();
    };
    static constexpr Command kCommands[] = {
        {u"B_append", u"اضافة New", &TF_Setting::append},
        {u"B_edit", u"تعديل Edit", &TF_Setting::edit},
        {u"B_Save", u"حفظ Save", &TF_Setting::save},
        {u"B_cancel", u"تراجع Cancel", &TF_Setting::cancel},
        {u"B_Delete", u"حذف Delete", &TF_Setting::remove},
        {u"B_Print", u"طباعة Print", nullptr},
        {u"B_Close", u"اغلاق Close", nullptr},
    };
    auto* commands = new QHBoxLayout;
    for (const Command& c : kCommands) {
        QPushButton* b = addButton(QString::fromUtf16(c.name), QString::fromUtf16(c.caption));
        b->setMinimumHeight(34);
        commands->addWidget(b);
        if (c.action) connect(b, &QPushButton::clicked, this, c.action);
    }
    // The button is looked up by the name given in kCommands, so renaming it there means renaming
    // it here. reject() leads to done(), which is how Close gets the question about unsaved edits.
    connect(findChild<QPushButton*>(QStringLiteral("B_Close")), &QPushButton::clicked, this,
            &QDialog::reject);
    m_infoCompany =
        addButton(QStringLiteral("B_infoCompany"), QStringLiteral("بيانات الشركة  Info Comapny"));
    m_infoCompany->setMinimumHeight(34);
    m_infoCompany->hide();
    connect(m_infoCompany, &QPushButton::clicked, this, &TF_Setting::openCompanyInfo);
    commands->addWidget(m_infoCompany);
    commands->addStretch();

    // This grid is not made read-only as the user list is, so done() has to settle edits of the
    // invoice types too.
    auto* types = new zumraqa::ui::DBGrid(addSource("DataSource1", dm.Type_Of_Vouvher), this);
    types->setObjectName(QStringLiteral("RzDBGrid1"));
    types->setColumns({{QStringLiteral("ID"), QStringLiteral("كود")},
                       {QStringLiteral("YEAR_STUDY"), QStringLiteral("نوع الفاتورة")}});
    types->horizontalHeader()->setStretchLastSection(true);
    types->setMinimumHeight(140);

    auto* details = new QVBoxLayout;
    details->addLayout(identity);
    details->addWidget(rights);
    details->addStretch();
    auto* top = new QHBoxLayout;
    top->addWidget(list, 1);
    top->addLayout(details, 2);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top, 3);
    layout->addLayout(commands);
    layout->addWidget(types, 2);
    resize(1000, 680);
    setWindowState(Qt::WindowMaximized);

    // Watching starts only now because usersChanged() uses m_password, which is not set until the
    // widgets above exist.
    m_usersWatch.watch(dm.ABSTable_users);
    // A row the users' rules refuse (an empty name, the last administrator's rights) is not posted.
    installUserRules(dm, ui);
}

void TF_Setting::showEvent(QShowEvent* e) {
    ensureOpen(this, *m_dm.Type_Of_Vouvher);
    ScreenDialog::showEvent(e);
}

// Insert counts as editing, so a new user not yet posted is saved, cancelled and asked about just
// like a changed one.
bool TF_Setting::editing() const {
    const auto s = m_dm.ABSTable_users->state();
    return s == DatasetState::Edit || s == DatasetState::Insert;
}

void TF_Setting::append() {
    guarded(this, [this] { m_dm.ABSTable_users->append(); });
}

void TF_Setting::edit() {
    guarded(this, [this] { m_dm.ABSTable_users->edit(); });
}

// Any answer but Yes leaves the row in edit with the typed password still in its box, so the user
// can go on. The success message appears only when the post and the commit both went through.
void TF_Setting::save() {
    if (!editing()) return;
    if (m_ui.confirm(kSaveQuestion, Buttons::YesNo) != Answer::Yes) return;
    if (postUser()) m_ui.inform(kSaved);
}

// usersChanged() stores the hash while post() is running, so an error in either step skips the
// commit. The result is then false, and callers must not go on as if the row were saved.
bool TF_Setting::postUser() {
    // The row and a new password's hash land together.
    return guarded(this, [this] {
        data::Transaction tx(m_dm.connection());
        m_dm.ABSTable_users->post();
        tx.commit();
    });
}

// The Close button, Escape and the window's own close button reach this through reject().
// Returning without the base call keeps the window open, which happens on Cancel, on a failed
// question and on a failed post.
void TF_Setting::done(int r) {
    data::Dataset& types = *m_dm.Type_Of_Vouvher;
    const bool typesEditing =
        types.state() == DatasetState::Edit || types.state() == DatasetState::Insert;
    if (editing() || typesEditing) {
        Answer answer = Answer::Cancel;
        if (!guarded(this,
                     [&] { answer = m_ui.confirm(kSaveChangesQuestion, Buttons::YesNoCancel); }))
            return;
        if (answer == Answer::Cancel) return;
        if (answer == Answer::Yes) {
            // The user goes first. If that post succeeds and the one for the types fails, the user
            // stays saved, the window stays open, and the next attempt to close asks about the
            // types alone.
            if (editing() && !postUser()) return;
            if (typesEditing && !guarded(this, [&types] { types.post(); })) return;
        } else {
            // This does nothing when only the types are being edited. Unlike a failed post, a
            // failed cancel does not hold the window open.
            cancel();
            if (typesEditing) guarded(this, [&types] { types.cancel(); });
        }
    }
    ScreenDialog::done(r);
}

void TF_Setting::cancel() {
    if (editing()) guarded(this, [this] { m_dm.ABSTable_users->cancel(); });
}

// A row still being inserted skips the mayDeleteUser() check, since it is not stored yet, and it
// is accepted even when the dataset counts as empty. A stored row needs a session and a yes from
// mayDeleteUser() before the question is asked.
void TF_Setting::remove() {
    data::Dataset& users = *m_dm.ABSTable_users;
    if (!users.active() || (users.isEmpty() && users.state() != DatasetState::Insert)) return;
    // Read before the removal, because afterwards the current row is a different one or none, and
    // the password would be forgotten for the wrong user.
    const std::int64_t id = users.integer("id");
    if (users.state() != DatasetState::Insert) {
        const Session* session = m_session ? m_session() : nullptr;
        if (!session || !mayDeleteUser(m_dm.connection(), *session, m_ui, id)) return;
    }
    if (m_ui.confirm(users.text("UserName") + kDeleteQuestion, Buttons::YesNo) != Answer::Yes)
        return;
    guarded(this, [&] {
        data::Transaction tx(m_dm.connection());
        users.remove();
        forgetUserPassword(m_dm.connection(), id); // the hash goes with the user
        tx.commit();
    });
}

void TF_Setting::mouseDoubleClickEvent(QMouseEvent* e) {
    m_infoCompany->setVisible(!m_infoCompany->isVisible());
    e->accept();
}

// A dismissed prompt gives no code and ends quietly; a code that is returned gets checked, and a
// wrong one is reported.
void TF_Setting::openCompanyInfo() {
    const auto code = m_ui.askText("PasswordDlg", true);
    if (!code) return;
    if (checkCode(m_dm.connection(), Code::CompanyInfo, *code))
        m_ui.showModal("F_infoCompany");
    else
        m_ui.inform(kWrongCode);
}

void TF_Setting::passwordTyped() {
    if (editing()) return;
    bool started = false;
    // The password is no field of the row, so typing it has to put the row into edit explicitly;
    // otherwise there would be no post to carry it. If the edit cannot start, the text is dropped
    // and cannot end up in a later save.
    guarded(this, [&] { started = m_dm.DS_ABSTable_users->beginControlEdit(); });
    if (!started) m_password->clear();
}

// For a typed password "abc", UpdateRecord copies it to m_posting, the change to Browse sets
// m_written and empties the box, and DataChanged stores the hash and resets both. With an empty
// box m_posting stays unset and the old password is kept. After a failed post followed by a
// cancel, m_written does become true, but the scroll that comes next drops the copy before a
// DataChanged can use it.
void TF_Setting::usersChanged(DatasetEvent ev) {
    // A post announces itself with UpdateRecord and, once the row is written, turns to
    // browsing and tells of changed data; a cancel turns to browsing and scrolls instead.
    const bool browsing = m_dm.ABSTable_users->state() == DatasetState::Browse;
    switch (ev) {
    case DatasetEvent::UpdateRecord:
        m_posting.reset();
        if (!m_password->text().isEmpty()) m_posting = m_password->text().toStdString();
        m_written = false;
        return;
    // Returns early so that a field set while the row is being posted does not drop the waiting
    // password at the end of this function.
    case DatasetEvent::FieldChanged:
        return;
    case DatasetEvent::StateChanged:
        // Going into Edit or Insert must not clear the box: passwordTyped() causes that very
        // change right after the first character is typed.
        if (!browsing) return;
        m_written = m_posting.has_value();
        m_password->clear();
        return;
    case DatasetEvent::DataChanged:
        if (m_written && m_posting)
            setUserPassword(m_dm.connection(), m_dm.ABSTable_users->integer("id"), *m_posting);
        break;
    default:
        break;
    }
    m_posting.reset();
    m_written = false;
    // Moving to another user while browsing ends here too, so text typed for one row does not stay
    // beside the next.
    if (browsing) m_password->clear();
}

} // namespace zumraqa::shell::ui
