/*
 * Builds the main window from a table of commands and lets the logged-in user's rights decide
 * which of them can be used. Each entry becomes a button, and the File menu clicks those buttons,
 * so both ways meet in runCommand(). When the window is activated with a login pending, the login
 * dialog opens; success creates the session and applies its rights, and failure asks for the
 * program to end. runCommand() checks the screen once more and hands its name to the opener. A
 * second table holds the shortcuts, for key lookups and the help text.
 */
#include "tf_main.h"

#include "data/data_module.h"
#include "data/dataset.h"
#include "shell/interaction.h"
#include "tf_login.h"

#include <QApplication>
#include <QDateTime>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenuBar>
#include <QPainter>
#include <QPushButton>
#include <QScreen>
#include <QStyle>
#include <QTimer>
#include <QVBoxLayout>

namespace zumraqa::shell::ui {

namespace {
// The size the main window takes when it is not maximised, if the screen has room for it.
constexpr QSize kNormalSize(1100, 700);
} // namespace

// Entries give column, button name, caption, screen and right. The column must be 1 or 2, since it
// indexes the two button layouts; a null right leaves the button enabled before and after login.
// The cash button shares the right B_Account_Sheet with the account sheet button. The table must
// outlive the window, because the click handlers keep references to its entries.
const std::vector<Command>& mainCommands() {
    static const std::vector<Command> commands = {
        {1, "B_items", "الاصناف  Items  ", "F_item", "B_items"},
        {1, "B_buy", "التوريد    Supply", "F_LOOKSYS1", "B_buy"},
        {1, "B_Sales", "المبيعات      Sales", "F_LOOKSYS", "B_Sales"},
        {1, "SettingCar", "بيانات الشركة Company Info", "F_infoCompany", nullptr},
        {1, "B_out_money", "المدفوعات Payments", "F_Out_Money", "B_out_money"},
        {1, "B_in_money", "  المقبوضات   Receipts", "F_in_money", "B_in_money"},
        {1, "B_Accounts", "الحسابات Accounts ", "F_Accounts", "B_Accounts"},
        {1, "B_TreeAccounts", "دليل الحسابات  Accounts ", "F_TreeAccounts", nullptr},
        {1, "B_cashMoney", "النقدية   Cash Money", "F_rent_item", "B_Account_Sheet"},
        {1, "B_cLOSE", "اغلاق       Close ", "", nullptr},
        {2, "B_Reports", "التقارير Reports", "F_Report", "B_Reports"},
        {2, "B_Setting", "اعدادات Setting ", "F_Setting", "B_Setting"},
        {2, "B_Account_Sheet", "كشف الحساب Account Sheet", "F_Accounts_Sheets", "B_Account_Sheet"},
        {2, "B_Backup", "النسخ الاحتياطي  Backup", "F_BACKUP", "ADMIN"},
        {2, "B_Scan", "ماسحة ضوئية  Scan ", "SCANER_ARC_F", "B_Scan"},
        {2, "B_Emp", "الموظفين Employee", "F_Employee", "B_emp"},
        {2, "B_Salary", "المرتبات Salary", "F_Salary", "B_Salary"},
        {2, "B_Query", "الاستفسارات Queries", "F_Query", nullptr},
        {2, "B_RENT", "القيود اليومية", "F_TranAccounting", nullptr},
        {2, "B_about", "حول About", "F_About", nullptr},
    };
    return commands;
}

// Each entry holds a screen, a key, the control it acts on (empty when none is named) and a
// description. Entries of one screen must stay together, as shortcutListText() starts a new
// heading whenever the screen changes.
const std::vector<Shortcut>& shortcuts() {
    static const std::vector<Shortcut> list = {
        {"F_main", "Enter", "", "يفتح شاشة الزر المحدد / opens the screen of the focused button"},
        {"F_LOOKSYS", "F1", "N8", "اضافة فاتورة / new invoice"},
        {"F_LOOKSYS", "F2", "edit1", "تعديل فاتورة / edit the invoice"},
        {"F_LOOKSYS", "F3", "B_CustList", "قائمة الزبائن / customer list"},
        {"F_LOOKSYS", "F4", "NumberBox1", "الكمية / quantity box"},
        {"F_LOOKSYS", "F5", "N20", "اضافة صنف جديد / add an item"},
        {"F_LOOKSYS", "F6", "N21_Delete", "حذف صنف / delete the line"},
        {"F_LOOKSYS", "F8", "B_Save", "حفظ / save"},
        {"F_LOOKSYS", "F9", "B_Lock", "ترحيل الفاتورة / post the invoice"},
        {"F_LOOKSYS", "F12", "B_Print", "طباعة / print"},
        {"F_LOOKSYS", "*3 Enter", "SearchBox1",
         "في خانة الباركود: كمية الصنف التالي 3 / in the barcode box: quantity 3 for the next "
         "scan"},
        {"F_LOOKSYS", "Ctrl+Tab", "", "التنقل داخل الجدول / moves between the cells of a grid"},
        {"F_LOOKSYS", "Tab", "", "التنقل بين العناصر / moves between the controls"},
    };
    return list;
}

// Returns the first match, so F_LOOKSYS with B_Save gives F8, and an empty string for an unknown
// pair. The std::string conversions make == compare the text; two bare char pointers would compare
// addresses.
QString shortcutKey(const char* screen, const char* control) {
    for (const Shortcut& s : shortcuts())
        if (std::string(s.screen) == screen && std::string(s.control) == control)
            return QString::fromUtf8(s.key);
    return {};
}

std::string shortcutListText() {
    std::string text;
    std::string screen;
    for (const Shortcut& s : shortcuts()) {
        if (screen != s.screen) {
            screen = s.screen;
            // A group after the first is set off by a blank line. A screen other than F_main takes
            // the sales invoice heading, so a third screen would need a heading of its own here.
            text += std::string(text.empty() ? "" : "\n") +
                    (screen == "F_main" ? "الشاشة الرئيسية / main window"
                                        : "فاتورة المبيعات / sales invoice") +
                    ":\n";
        }
        text += std::string("  ") + s.key + "  " + s.what + "\n";
    }
    return text;
}

namespace {

QString q(const char* s) {
    return QString::fromUtf8(s);
}

// The clock of the bottom panel.
class AnalogClock : public QWidget {
public:
    explicit AnalogClock(QWidget* parent) : QWidget(parent) {
        setObjectName(QStringLiteral("scGPClock1"));
        setMinimumSize(64, 64);
        auto* t = new QTimer(this);
        connect(t, &QTimer::timeout, this, qOverload<>(&QWidget::update));
        t->start(1000);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const int side = qMin(width(), height());
        // The origin moves to the centre and the shorter side becomes 200 units, so the figures
        // below hold at any size: the dial has a radius of 94 units out of the 100 available.
        p.translate(width() / 2.0, height() / 2.0);
        p.scale(side / 200.0, side / 200.0);
        p.setPen(QPen(QColor(0x2b, 0x57, 0x9a), 4));
        p.setBrush(Qt::white);
        p.drawEllipse(QPointF(0, 0), 94, 94);
        // Twelve turns of 30 degrees make a full circle, which leaves the painter upright again
        // for the hands.
        for (int i = 0; i < 12; ++i) {
            p.drawLine(0, -84, 0, -76);
            p.rotate(30);
        }
        const QTime now = QTime::currentTime();
        // Angles run clockwise from twelve o'clock. save() and restore() keep one hand's turn from
        // adding to the next.
        auto hand = [&](double angle, int length, int width, QColor c) {
            p.save();
            p.rotate(angle);
            p.setPen(QPen(c, width, Qt::SolidLine, Qt::RoundCap));
            p.drawLine(0, 8, 0, -length);
            p.restore();
        };
        // At 15:30 this is 30 * (3 + 0.5) = 105 degrees, so the hour hand stands halfway between 3
        // and 4; the minute hand is then at 180.
        hand(30.0 * (now.hour() % 12 + now.minute() / 60.0), 48, 7, QColor(0x20, 0x20, 0x20));
        hand(6.0 * (now.minute() + now.second() / 60.0), 70, 5, QColor(0x20, 0x20, 0x20));
        hand(6.0 * now.second(), 78, 2, QColor(0xc0, 0x30, 0x30));
    }
};

// The centre picture: a quiet wallpaper with the system's name.
class Wallpaper : public QWidget {
public:
    explicit Wallpaper(QWidget* parent) : QWidget(parent) {
        setObjectName(QStringLiteral("scImage1"));
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        QLinearGradient g(0, 0, 0, height());
        g.setColorAt(0, QColor(0xee, 0xf3, 0xfa));
        g.setColorAt(1, QColor(0xc9, 0xd8, 0xee));
        p.fillRect(rect(), g);
        QFont f = font();
        f.setPointSize(22);
        f.setBold(true);
        p.setFont(f);
        p.setPen(QColor(0x2b, 0x57, 0x9a));
        p.drawText(rect(), Qt::AlignCenter, QStringLiteral("الزمرقة"));
    }
};

} // namespace

// The login dialog is made once and kept with the window, so its count of failures carries over
// from one login to the next.
TF_main::TF_main(data::DataModule& dm, Interaction& ui, QWidget* parent)
    : QMainWindow(parent), m_dm(dm), m_ui(ui), m_login(std::make_unique<TF_LOGIN>(dm, ui, this)) {
    setObjectName(QStringLiteral("F_main"));
    setWindowTitle(QStringLiteral("الزمرقة لنطم المالية"));
    setToolTip(QStringLiteral("منظومة المبيعات وتابعة المخزون "));
    setLayoutDirection(Qt::RightToLeft);

    auto* central = new QWidget(this);
    auto* outer = new QVBoxLayout(central);
    auto* title = new QLabel(QStringLiteral("نظام المبيعات وادارة الحسابات .."), central);
    title->setObjectName(QStringLiteral("pnlTitel"));
    title->setAlignment(Qt::AlignCenter);
    title->setStyleSheet(QStringLiteral(
        "QLabel { background: #2b579a; color: white; font-size: 18pt; padding: 10px; }"));
    outer->addWidget(title);

    auto* middle = new QHBoxLayout;
    QVBoxLayout* columns[2] = {new QVBoxLayout, new QVBoxLayout};
    for (const auto& c : mainCommands()) {
        auto* b = new QPushButton(q(c.caption), central);
        b->setObjectName(q(c.button));
        b->setMinimumHeight(38);
        b->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
        // Enter on the focused button opens its screen, as a click does.
        b->setAutoDefault(true);
        columns[c.column - 1]->addWidget(b);
        connect(b, &QPushButton::clicked, this, [this, &c] { runCommand(c); });
        // Employees and salaries are shown to users who hold their rights (after login).
        if (std::string(c.button) == "B_Emp" || std::string(c.button) == "B_Salary")
            b->setVisible(false);
    }
    middle->addLayout(columns[0]);
    middle->addWidget(new Wallpaper(central), 1);
    middle->addLayout(columns[1]);
    outer->addLayout(middle, 1);

    auto* bottom = new QWidget(central);
    bottom->setObjectName(QStringLiteral("Panel4"));
    auto* bl = new QHBoxLayout(bottom);
    bl->addStretch();
    bl->addWidget(new AnalogClock(bottom));
    bl->addStretch();
    bottom->setFixedHeight(90);
    outer->addWidget(bottom);
    setCentralWidget(central);

    // The File menu opens the screens of the same names.
    QMenu* file = menuBar()->addMenu(QStringLiteral("&File ملف"));
    const std::pair<const char*, const char*> items[] = {
        {"&الاصناف", "B_items"},       {"ال&توريد", "B_buy"},
        {"ال&مبيعات", "B_Sales"},      {"&دليل السيارات", "SettingCar"},
        {"الم&دفوعات", "B_out_money"}, {"المقبو&ضات", "B_in_money"},
        {"ال&حسابات", "B_Accounts"},   {"&ِشجرة الحسابات", "B_TreeAccounts"},
        {"النقدي&ة", "B_cashMoney"}};
    for (auto& [caption, button] : items) {
        QAction* a = file->addAction(q(caption));
        connect(a, &QAction::triggered, this, [this, button = QString::fromUtf8(button)] {
            // Clicking the button keeps its checks in force: while the button is disabled for want
            // of a right, the menu item does nothing.
            if (auto* b = findChild<QPushButton*>(button); b && b->isEnabled()) b->click();
        });
    }
    QMenu* help = menuBar()->addMenu(QStringLiteral("&Help مساعدة"));
    help->setObjectName(QStringLiteral("N_Help"));
    QAction* keys = help->addAction(q(kShortcutsTitle));
    keys->setObjectName(QStringLiteral("N_Shortcuts"));
    connect(keys, &QAction::triggered, this, [this] { m_ui.inform(shortcutListText()); });
    // Until a user logs in, no command that a right governs can be used.
    for (const auto& c : mainCommands())
        if (c.right) findChild<QPushButton*>(q(c.button))->setEnabled(false);

    // The window opens maximised; restored, it keeps a size that shows its buttons and the
    // picture, within the screen it opens on and centred there.
    if (const QScreen* s = screen()) {
        const QRect avail = s->availableGeometry();
        // On an available area of 1024 x 740 the 1100 x 700 window becomes 1024 x 700.
        const QSize normal = kNormalSize.boundedTo(avail.size());
        setGeometry(QStyle::alignedRect(Qt::LeftToRight, Qt::AlignCenter, normal, avail));
    }
}

// Defined here, where TF_LOGIN is complete, since deleting it through a std::unique_ptr needs the
// full type.
TF_main::~TF_main() = default;

bool TF_main::event(QEvent* e) {
    if (e->type() == QEvent::WindowActivate && m_loginPending) {
        // Cleared first, because the window is activated again when the login dialog closes and
        // would otherwise ask a second time.
        m_loginPending = false;
        // After the activation has been handled, so the dialog opens over a painted window.
        QTimer::singleShot(0, this, [this] {
            if (!login()) emit endRequested();
        });
    }
    return QMainWindow::event(e);
}

bool TF_main::login() {
    // False covers a cancel as well as too many failures, and leaves any earlier session in place.
    // The loggedIn() test guards the dereference below.
    if (m_login->exec() != QDialog::Accepted || !m_login->loggedIn()) return false;
    // A new login replaces the session, so pointers to the earlier one are no longer valid. It has
    // to be set before applyRights(), which reads it.
    m_session = std::make_unique<Session>(m_dm.connection(), *m_login->loggedIn());
    applyRights();
    return true;
}

// Needs a session. Commands without a right are skipped and keep their state; B_Emp and B_Salary
// are hidden, not just disabled, when the right is missing.
void TF_main::applyRights() {
    for (const auto& c : mainCommands()) {
        if (!c.right) continue;
        auto* b = findChild<QPushButton*>(q(c.button));
        const bool on = m_session->has(c.right);
        b->setEnabled(on);
        if (std::string(c.button) == "B_Emp" || std::string(c.button) == "B_Salary")
            b->setVisible(on);
    }
}

// Buttons without a right can be clicked before any login, so the session handed to
// screenRefusal() may be null. A non-empty refusal text is shown and nothing opens.
void TF_main::runCommand(const Command& c) {
    const std::string button = c.button;
    // Close has an empty screen name, so it is dealt with before the screen checks.
    if (button == "B_cLOSE") {
        if (m_ui.confirm(kCloseQuestion, Buttons::YesNo) == Answer::Yes) emit endRequested();
        return;
    }
    // The core decides, as it does for every other way into the screen.
    if (const std::string refusal = screenRefusal(m_session.get(), c.screen); !refusal.empty()) {
        m_ui.warn(refusal);
        return;
    }
    // The cash book takes the caption of the button that opens it.
    for (QWidget* w : QApplication::topLevelWidgets())
        if (button == "B_cashMoney" && w->objectName() == QStringLiteral("F_rent_item"))
            w->setWindowTitle(q(c.caption));
    // An empty opener is tested before the call, since calling an empty std::function throws. An
    // opener that returns false leads to the same message.
    if (!m_opener || !m_opener(c.screen)) m_ui.warn(kNotAvailable);
}

} // namespace zumraqa::shell::ui
