/*
 * Builds the employees file: boxes and a grid on the current employee above, and a page with that
 * employee's salary statement below. Buttons, Enter and the month ellipsis mostly call the shared
 * Payroll object, which changes the module's datasets; the boxes and grids are bound to the same
 * datasets through its data sources. Calls that may throw are wrapped in guarded, and a following
 * step such as moving the focus or opening the preview waits for its success. Showing the screen
 * opens the datasets, and closing it goes through done(), which can keep it open while edits are
 * unsettled.
 */
#include "tf_employee.h"

#include "data/data_module.h"
#include "payroll/payroll.h"
#include "payroll/payroll_reports.h"
#include "shell/ui/screen_look.h"
#include "ui/db_date_edit.h"
#include "ui/db_edit.h"
#include "ui/db_grid.h"
#include "ui/db_lookup_combo_box.h"
#include "ui/db_navigator.h"
#include "ui/guard.h"

#include <QDate>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QPainter>
#include <QPushButton>
#include <QStyledItemDelegate>
#include <QTabWidget>
#include <QVBoxLayout>

namespace zumraqa::payroll::ui {

using data::DatasetState;
using zumraqa::ui::guarded;

namespace {

// Edit and Insert are the two states that hold a row not yet posted; every other state counts as
// not editing.
bool editing(const data::Dataset& d) {
    return d.state() == DatasetState::Edit || d.state() == DatasetState::Insert;
}

// The statement's dollar amounts show two decimals with thousands separators.
constexpr const char* kDollarFields[] = {"Advance (USD)",       "Deductions (USD)",
                                         "Payments (USD)",      "Sick Leave (USD)",
                                         "Salary Trnsfr (USD)", "Net Salary (USD)"};

// The statement grid's columns: the usual ones first, then the rest of the table's fields.
constexpr const char* kStatementColumns[] = {"MONTHS",
                                             "WORKING DAYS",
                                             "SALARY",
                                             "OVERTIME",
                                             "ADVANCE",
                                             "DEDUCTION",
                                             "SICK LEAVE",
                                             "HOLIDAY PAYMENT",
                                             "FUNDS",
                                             "TRANSACTIONS",
                                             "REMARKS",
                                             "month121",
                                             "year121",
                                             "id",
                                             "id_m",
                                             "Overtime (Hrs)",
                                             "$ Rate(1USD =)",
                                             "Advance (USD)",
                                             "Deductions (USD)",
                                             "Deductions (Days)",
                                             "Deductions_Date",
                                             "Payments (L.D)",
                                             "Payments (USD)",
                                             "Payments_Date",
                                             "Sick Leave (Days)",
                                             "Sick Leave (USD)",
                                             "Salary Trnsfr (USD)",
                                             "Salary Trnsfr_Date",
                                             "Net Salary (USD)"};

// The month column shows a month by its name and year ("March, 2026"). Everything but the
// painting is the grid's own delegate: its editors, its storing and its ellipsis.
class MonthColumn : public QStyledItemDelegate {
public:
    // itemDelegate() gives the delegate of the whole view, which setting this one on a column does
    // not replace, so it stays available to forward to. The grid is the parent and deletes this
    // object.
    explicit MonthColumn(zumraqa::ui::DBGrid* grid)
        : QStyledItemDelegate(grid), m_grid(grid), m_base(grid->itemDelegate()) {}

    // The model hands over day/month/year text: "01/03/2026" is shown as "March, 2026". Text that
    // does not parse that way, an empty month included, is shown unchanged. The English locale is
    // fixed, so the month's name does not follow the user's language.
    QString displayText(const QVariant& value, const QLocale&) const override {
        const QString text = value.toString();
        const QDate d = QDate::fromString(text, QStringLiteral("dd/MM/yyyy"));
        return d.isValid() ? QLocale(QLocale::English).toString(d, QStringLiteral("MMMM, yyyy"))
                           : text;
    }

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override {
        // Only the current row carries the button, so the other rows keep the full cell for their
        // text.
        if (index.row() != m_grid->datasetModel()->currentRow()) {
            QStyledItemDelegate::paint(painter, option, index);
            return;
        }
        // The ellipsis button sits at the end of the current row's cell.
        const QRect cell = option.rect;
        // The button is square up to 24 pixels: a cell 20 high gets a width of 20, one 30 high
        // gets 24.
        const int w = qMin(cell.height(), 24);
        const bool rtl = option.direction == Qt::RightToLeft;
        // QRect::right() is the last pixel inside the cell, hence the + 1. With a cell from 0 to
        // 99 and a width of 20, the button starts at 80 and ends at 99. In a right-to-left layout
        // it sits at the left edge instead.
        const QRect button = rtl ? QRect(cell.left(), cell.top(), w, cell.height())
                                 : QRect(cell.right() - w + 1, cell.top(), w, cell.height());
        QStyleOptionViewItem text = option;
        // The text loses the same width on the same side, so in the example it keeps 0 to 79 and a
        // long month name is not drawn under the button.
        text.rect = rtl ? cell.adjusted(w, 0, 0, 0) : cell.adjusted(0, 0, -w, 0);
        QStyledItemDelegate::paint(painter, text, index);
        // This is a drawing, not a widget. What a press does hangs on the grid's ellipsisClicked
        // signal, connected in buildStatementPage().
        QStyleOptionButton b;
        b.rect = button;
        b.text = QStringLiteral("\u2026");
        b.state = QStyle::State_Enabled | QStyle::State_Raised;
        b.direction = option.direction;
        m_grid->style()->drawControl(QStyle::CE_PushButton, &b, painter, m_grid);
    }

    // This and the four overrides below hand the whole life of an editor to the grid's own
    // delegate. They belong together: an editor made by one delegate should also be filled, read,
    // placed and destroyed by it.
    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                          const QModelIndex& index) const override {
        return m_base->createEditor(parent, option, index);
    }
    void destroyEditor(QWidget* editor, const QModelIndex& index) const override {
        m_base->destroyEditor(editor, index);
    }
    void setEditorData(QWidget* editor, const QModelIndex& index) const override {
        m_base->setEditorData(editor, index);
    }
    void setModelData(QWidget* editor, QAbstractItemModel* model,
                      const QModelIndex& index) const override {
        m_base->setModelData(editor, model, index);
    }
    void updateEditorGeometry(QWidget* editor, const QStyleOptionViewItem& option,
                              const QModelIndex& index) const override {
        m_base->updateEditorGeometry(editor, option, index);
    }

private:
    zumraqa::ui::DBGrid* m_grid;
    // Borrowed, not owned. It is read once in the constructor, so giving the grid another delegate
    // later would leave this one forwarding to the old one.
    QAbstractItemDelegate* m_base;
};

} // namespace

// --- the list editors ---

TF_NamedList::TF_NamedList(const QString& objectName, const QString& caption, data::Dataset& list,
                           const QString& field, const QString& title, shell::Interaction& ui,
                           QWidget* parent)
    : ListEditor(objectName, caption, list,
                 {{QStringLiteral("id"), QStringLiteral("ID")}, {field, title}}, ui, parent) {
    // English first, as the employees file that opens it.
    setLayoutDirection(Qt::LeftToRight);
    // The id is shown but cannot be typed over; the name column stays open for typing.
    grid().setColumnReadOnly(QStringLiteral("id"), true);
}

// --- the employees file ---

TF_Employee::TF_Employee(data::DataModule& dm, shell::Interaction& ui, Payroll& payroll,
                         const ReportViewer& viewer, QWidget* parent)
    : ScreenDialog(QStringLiteral("F_Employee"), QStringLiteral("Employee"), parent), m_dm(dm),
      m_ui(ui), m_payroll(payroll), m_viewer(viewer) {
    // The screen's captions are English first.
    setLayoutDirection(Qt::LeftToRight);
    // The format is set on the module's field, not on a control of this screen, so both the panel
    // and the grid below take it from there. An amount of 1234.5 is meant to read 1,234.50.
    for (const char* f : kDollarFields)
        dm.Employee_Salary->fieldDef(f).displayFormat = "#,##0.00";
    data::DataSource* employees = dm.Ds_Employee;

    auto* bar = new QMenuBar(this);
    bar->setObjectName(QStringLiteral("MainMenu1"));
    auto* file = bar->addMenu(QStringLiteral("F&ile"));
    file->setObjectName(QStringLiteral("File1"));
    QAction* nation = file->addAction(QStringLiteral("Na&tion"));
    nation->setObjectName(QStringLiteral("Nation1"));
    // The list window is made on the first click and opened modally; nations() hands back the same
    // window afterwards.
    connect(nation, &QAction::triggered, this, [this] { nations().exec(); });
    QAction* jobsAction = file->addAction(QStringLiteral("J&obs"));
    jobsAction->setObjectName(QStringLiteral("Jobs1"));
    connect(jobsAction, &QAction::triggered, this, [this] { jobs().exec(); });

    // --- the employee's commands ---
    const Command employeeCommands[] = {
        {u"B_append", u"اضافة New",
         [](TF_Employee& s) {
             // The focus moves only if guarded succeeds. The box is found by the object name that
             // addBox composes below, so renaming the box's class or the field would break this
             // lookup.
             if (guarded(&s, [&] { s.m_payroll.appendEmployee(); }))
                 s.findChild<QWidget*>(QStringLiteral("DBEdit_NameEmp"))->setFocus();
         }},
        {u"B_edit", u"تعديل Edit",
         [](TF_Employee& s) {
             guarded(&s, [&] {
                 // The datasets are opened first, because a row cannot be put into edit in a
                 // closed dataset. The edit itself goes straight to the dataset, without a Payroll
                 // operation in between.
                 s.m_payroll.employeesShowing();
                 s.m_dm.Employee->edit();
             });
         }},
        {u"B_Save", u"حفظ Save",
         [](TF_Employee& s) { guarded(&s, [&] { s.m_payroll.saveEmployee(); }); }},
        {u"B_cancel", u"تراجع Cancel",
         [](TF_Employee& s) {
             data::Dataset& d = *s.m_dm.Employee;
             // With nothing being typed, or with the dataset closed, the button does nothing.
             if (d.active() && editing(d)) guarded(&s, [&] { d.cancel(); });
         }},
        {u"B_Delete", u"حذف Delete",
         [](TF_Employee& s) { guarded(&s, [&] { s.m_payroll.deleteEmployee(); }); }},
        {u"B_Print", u"طباعة Print", [](TF_Employee& s) { s.previewStatement(); }},
        {u"B_Close", u"اغلاق Close", [](TF_Employee& s) { s.reject(); }},
    };
    QHBoxLayout* top = commandRow(employeeCommands, this);

    // --- the employee's boxes ---
    auto* boxes = new QGridLayout;
    int row = 0;
    // Names each box after its class without namespaces, plus its field: zumraqa::ui::DBEdit on
    // NameEmp becomes "DBEdit_NameEmp". The label is made the box's buddy, and row advances by one
    // with each box.
    auto addBox = [&](const QString& label, QWidget* box, const QString& field) {
        box->setObjectName(
            QString::fromLatin1(box->metaObject()->className()).section(QStringLiteral("::"), -1) +
            u'_' + field);
        auto* l = new QLabel(label, this);
        l->setBuddy(box);
        boxes->addWidget(l, row, 0);
        boxes->addWidget(box, row++, 1);
    };
    auto edit = [&](const char* label, const char* field) {
        const QString f = QString::fromLatin1(field);
        addBox(QString::fromLatin1(label), new zumraqa::ui::DBEdit(employees, f, this), f);
    };
    auto date = [&](const char* label, const char* field) {
        const QString f = QString::fromLatin1(field);
        addBox(QString::fromLatin1(label), new zumraqa::ui::DBDateEdit(employees, f, this), f);
    };
    auto list = [&](const char* label, const char* field) {
        const QString f = QString::fromLatin1(field);
        addBox(QString::fromLatin1(label), new zumraqa::ui::DBLookupComboBox(employees, f, this),
               f);
    };
    edit("Emp ID", "Emp_ID");
    edit("Emply Name", "NameEmp");
    date("Brithdate", "Brithdate");
    date("Salary Update Date", "Date_Update_SALARY");
    edit("Basic Salary", "Salary_Basic");
    list("Job", "Lookup_job");
    list("Nation", "Lookup_Nation");
    // After seven boxes row is 7, an empty row. Giving it the stretch makes it take the spare
    // height, so the boxes stay together at the top.
    boxes->setRowStretch(row, 1);
    boxes->setColumnMinimumWidth(1, 260);

    m_employees = new zumraqa::ui::DBGrid(employees, this);
    m_employees->setObjectName(QStringLiteral("DBGrid1"));
    std::vector<zumraqa::ui::DatasetModel::Column> columns;
    // The first entry is spelled out as std::pair so that the type of the list can be deduced; the
    // braced entries after it are converted to that type.
    for (auto [f, title] : {std::pair{"id", "ID"},
                            {"Emp_ID", "Emp ID"},
                            {"NameEmp", "Emply Name"},
                            {"Brithdate", "Brithdate"},
                            {"ID_Nation", "Nation No"},
                            {"ID_JOB", "Job No"},
                            {"Date_Update_SALARY", "Salary Update Date"},
                            {"Salary_Basic", "Basic Salary"},
                            {"Lookup_job", "Job"},
                            {"Lookup_Nation", "Nation"}})
        columns.emplace_back(QString::fromLatin1(f), QString::fromLatin1(title));
    m_employees->setColumns(std::move(columns));
    m_employees->setFitToContents(QStringLiteral("NameEmp"));
    // Ctrl+Delete deletes as the Delete button does: refused while the employee has a
    // statement, asked otherwise.
    m_employees->setConfirmDelete([this] {
        // The grid gets false whatever happened, so it does not delete the row itself:
        // deleteEmployee has by then done the whole job, with its check and its question.
        // Returning true would lead to a second deletion.
        guarded(this, [this] { m_payroll.deleteEmployee(); });
        return false;
    });

    auto* upper = new QHBoxLayout;
    upper->addLayout(boxes);
    upper->addWidget(m_employees, 1);

    m_pages = new QTabWidget(this);
    m_pages->setObjectName(QStringLiteral("PageControl1"));
    // Building the page also sets m_statement, which the statement commands and the event filter
    // use.
    m_pages->addTab(buildStatementPage(), QStringLiteral("SALARY STATEMENT"));

    auto* layout = new QVBoxLayout(this);
    layout->setMenuBar(bar);
    layout->addLayout(top);
    // The stretches of 2 here and 3 for the pages share the spare height as two fifths and three
    // fifths.
    layout->addLayout(upper, 2);
    layout->addWidget(m_pages, 3);
    // The window opens maximized; this size is for when the user restores it.
    resize(1200, 700);
    setWindowState(Qt::WindowMaximized);
}

// Makes one button per command, in the order of the list, and packs them at the start of the row.
// The owner is the widget the buttons should live in, either this dialog or a page of it.
QHBoxLayout* TF_Employee::commandRow(std::span<const Command> commands, QWidget* owner) {
    auto* row = new QHBoxLayout;
    for (const Command& c : commands) {
        QPushButton* b = addButton(QString::fromUtf16(c.name), QString::fromUtf16(c.caption));
        // A button for the statement page is moved under that page, so that it is shown and hidden
        // together with its tab.
        if (owner != this) b->setParent(owner);
        b->setMinimumHeight(30);
        row->addWidget(b);
        // The action is copied into the connection. The commands are local arrays of the callers
        // and are gone by the time a button is clicked, so a reference into the span would dangle.
        connect(b, &QPushButton::clicked, this, [this, action = c.action] { action(*this); });
    }
    row->addStretch();
    return row;
}

QWidget* TF_Employee::buildStatementPage() {
    auto* page = new QWidget(this);
    page->setObjectName(QStringLiteral("TabSheet1"));
    data::DataSource* statement = m_dm.Ds_Employee_Salary;

    const Command commands[] = {
        {u"B_insert_Employee_Salary", u"اضافة New",
         [](TF_Employee& s) {
             // m_statement is still unset while this table is written. The action runs on a click,
             // when the page is complete.
             if (guarded(&s, [&] { s.m_payroll.insertStatement(); })) s.m_statement->setFocus();
         }},
        {u"B_Edit_Employee_Salary", u"تعديل Edit",
         [](TF_Employee& s) { guarded(&s, [&] { s.m_payroll.editStatement(); }); }},
        {u"B_Save_Employee_Salary", u"حفظ Save",
         [](TF_Employee& s) { guarded(&s, [&] { s.m_payroll.saveStatement(); }); }},
        {u"B_Cancel_Employee_Salary", u"تراجع Cancel",
         [](TF_Employee& s) { guarded(&s, [&] { s.m_payroll.cancelStatement(); }); }},
        {u"B_Delete_Employee_Salary", u"حذف Delete",
         [](TF_Employee& s) { guarded(&s, [&] { s.m_payroll.deleteStatement(); }); }},
        {u"B_Print_Employee_Salary", u"طباعة Print", [](TF_Employee& s) { s.previewStatement(); }},
        {u"B_Close_Employee_Salary", u"اغلاق Close", [](TF_Employee& s) { s.reject(); }},
    };
    QHBoxLayout* toolbar = commandRow(commands, page);

    // --- the panel of the current statement row ---
    auto* panel = new QFrame(page);
    panel->setObjectName(QStringLiteral("Panel1"));
    panel->setFrameShape(QFrame::StyledPanel);
    auto* boxes = new QGridLayout(panel);
    boxes->setContentsMargins(6, 4, 6, 4);
    boxes->setVerticalSpacing(3);
    constexpr int kPerRow = 6;
    int at = 0;
    // Lays label and box pairs out from left to right, six pairs and so twelve grid columns to a
    // row. The eighth pair has at = 7: row 1, label in column 2, box in column 3. The label is
    // returned so that a caller can hide it together with its box.
    auto place = [&](const QString& label, QWidget* box) {
        auto* l = new QLabel(label, panel);
        l->setBuddy(box);
        box->setMinimumWidth(90);
        boxes->addWidget(l, at / kPerRow, 2 * (at % kPerRow));
        boxes->addWidget(box, at / kPerRow, 2 * (at % kPerRow) + 1);
        ++at;
        return l;
    };
    for (auto [label, field] : {std::pair{"Basic Salary (USD)", "SALARY"},
                                {"Working Days", "WORKING DAYS"},
                                {"Overtime (Hrs)", "Overtime (Hrs)"},
                                {"Overtime (USD)", "OVERTIME"},
                                {"$ Rate(1USD =)", "$ Rate(1USD =)"},
                                {"Advance (L.D)", "ADVANCE"},
                                {"Advance (USD)", "Advance (USD)"},
                                {"Deductions (Days)", "Deductions (Days)"},
                                {"Deductions (USD)", "Deductions (USD)"},
                                {"Date(DD.MM.YEAR)", "Deductions_Date"},
                                {"Payments (L.D)", "Payments (L.D)"},
                                {"Payments (USD)", "Payments (USD)"},
                                {"Date(DD.MM.YEAR)", "Payments_Date"},
                                {"Sick Leave (Days)", "Sick Leave (Days)"},
                                {"Sick Leave (USD)", "Sick Leave (USD)"},
                                {"Salary Trnsfr (USD)", "Salary Trnsfr (USD)"},
                                {"Date(DD.MM.YEAR)", "Salary Trnsfr_Date"},
                                {"Net Salary (USD)", "Net Salary (USD)"}}) {
        const QString f = QString::fromLatin1(field);
        QWidget* box = nullptr;
        // The end of the field's name decides the kind of box: "Payments_Date" gets a date box,
        // "Payments (USD)" a plain one. A new date field without that ending would get the plain
        // box.
        if (f.endsWith(QStringLiteral("_Date"))) {
            box = new zumraqa::ui::DBDateEdit(statement, f, panel);
            box->setObjectName(QStringLiteral("DBDateEdit_") + f);
        } else {
            box = new zumraqa::ui::DBEdit(statement, f, panel);
            box->setObjectName(QStringLiteral("DBEdit_") + f);
        }
        place(QString::fromLatin1(label), box);
    }
    // Kept out of sight: nothing of the statement is theirs to show.
    for (auto [label, name] : {std::pair{"Balance Increment", "Edit_BalanceIncrement"},
                               {"Balance Holiday", "Edit_BalanceHoliday"},
                               {"Paid Salary (USD)", "Edit_PaidSalary"}}) {
        // These are plain line edits bound to no field. They take places after the 18 bound boxes,
        // in a fourth row that stays empty to the eye because label and box are both hidden.
        auto* box = new QLineEdit(panel);
        box->setObjectName(QString::fromLatin1(name));
        QLabel* l = place(QString::fromLatin1(label), box);
        l->hide();
        box->hide();
    }

    // --- the statement grid ---
    m_statement = new zumraqa::ui::DBGrid(statement, page);
    m_statement->setObjectName(QStringLiteral("DBGrid2"));
    std::vector<zumraqa::ui::DatasetModel::Column> columns;
    // The fields' own names are the statement's titles.
    for (const char* f : kStatementColumns)
        columns.emplace_back(QString::fromLatin1(f), QString::fromLatin1(f));
    // Room for the longest month's name and the ellipsis button.
    columns.front().width =
        m_statement->fontMetrics().horizontalAdvance(QStringLiteral("September, 2026")) + 44;
    // The column order is that of kStatementColumns. MONTHS has to stay first there, because both
    // the width set on the front column and the delegate set on column 0 below are meant for it.
    m_statement->setColumns(std::move(columns));
    m_statement->setEllipsis(QStringLiteral("MONTHS"));
    auto* months = new MonthColumn(m_statement);
    // The view does not take ownership of a column delegate; the grid deletes this one because it
    // is its parent.
    m_statement->setItemDelegateForColumn(0, months);
    // The signal names the field whose ellipsis was pressed, and only MONTHS leads to the date
    // picker and a new statement row.
    connect(m_statement, &zumraqa::ui::DBGrid::ellipsisClicked, this, [this](const QString& field) {
        if (field == QStringLiteral("MONTHS")) guarded(this, [this] { m_payroll.newMonth(); });
    });
    m_statement->setConfirmDelete([this] {
        // As in the employees grid, Payroll asks and deletes, and false stops the grid from
        // deleting on its own.
        guarded(this, [this] { m_payroll.deleteStatement(); });
        return false;
    });
    // Enter in the statement fills the working days and posts: with no cell open here, and
    // after the grid has posted the cell being typed.
    m_statement->installEventFilter(this);
    // An open editor reports to the delegate of its column, so closing a MONTHS cell is signalled
    // by the month delegate and closing another cell by the grid's. Both must be watched, or Enter
    // would work in only some columns. The view connected itself to the month delegate when that
    // was set above, so its handling of the signal comes before this one.
    for (QAbstractItemDelegate* d :
         {m_statement->itemDelegate(), static_cast<QAbstractItemDelegate*>(months)})
        connect(d, &QAbstractItemDelegate::closeEditor, this,
                [this](QWidget*, QAbstractItemDelegate::EndEditHint hint) {
                    // Qt's delegates give the SubmitModelCache hint for Enter; Tab, Escape and
                    // loss of focus close an editor with other hints. If the dataset is still
                    // editing, the row was not posted, for instance because its dollar rate was
                    // refused, and the working days are left alone until it is.
                    if (hint == QAbstractItemDelegate::SubmitModelCache &&
                        !editing(*m_dm.Employee_Salary))
                        fillWorkingDays();
                });

    auto* layout = new QVBoxLayout(page);
    layout->setContentsMargins(4, 4, 4, 4);
    layout->addLayout(toolbar);
    layout->addWidget(panel);
    layout->addWidget(m_statement, 1);
    return page;
}

// Handles Enter pressed on the statement grid itself. indexWidget returns the editor open in the
// current cell, and while there is one the key belongs to it; the closeEditor connection covers
// that case. An empty grid has no valid current cell and so no editor, which lets its keys through
// to the checks below.
bool TF_Employee::eventFilter(QObject* watched, QEvent* e) {
    if (watched == m_statement && e->type() == QEvent::KeyPress &&
        !m_statement->indexWidget(m_statement->currentIndex())) {
        auto* k = static_cast<QKeyEvent*>(e);
        const bool enter = k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter;
        // Enter on the number pad arrives with KeypadModifier set. Without masking it out, that
        // key would fail both comparisons with the modifiers below.
        const auto mods = k->modifiers() & ~Qt::KeypadModifier;
        if (enter && mods == Qt::NoModifier) {
            fillWorkingDays();
            // Returning true ends the key here, so the grid does not act on the same Enter as
            // well.
            return true;
        }
        // An empty statement has no row to carry the ellipsis: Ctrl+Enter still presses it.
        if (enter && mods == Qt::ControlModifier && m_statement->datasetModel()->rowCount() == 0) {
            // Only an empty statement takes this path. With rows present, Ctrl+Enter falls through
            // to the grid.
            guarded(this, [this] { m_payroll.newMonth(); });
            return true;
        }
    }
    return ScreenDialog::eventFilter(watched, e);
}

// Shared by the two ways Enter can arrive, from the grid with no cell open and from an editor that
// has just closed, so both give the same result and report failures alike.
void TF_Employee::fillWorkingDays() {
    guarded(this, [this] { m_payroll.fillWorkingDays(); });
}

void TF_Employee::previewStatement() {
    data::Dataset& e = *m_dm.Employee;
    // The datasets are opened before the employee is looked at, since the checks below read the
    // current row. If opening fails, guarded has dealt with it and nothing more is shown.
    if (!guarded(this, [this] { m_payroll.employeesShowing(); })) return;
    // An empty table has no employee, and one still being inserted is not stored yet, so there is
    // no id to print a statement for. The id is tested for null before it is read as a number
    // below.
    if (e.isEmpty() || e.state() == DatasetState::Insert || e.isNull("id")) {
        m_ui.warn(kNoSuchEmployee);
        return;
    }
    reports::ReportData data;
    // The data is collected under guarded, because salaryStatementData throws when the employee is
    // not found. The viewer is reached only with complete data, which is moved into it.
    if (guarded(this, [&] { data = salaryStatementData(m_dm, e.integer("id")); }))
        m_viewer(this, kSalaryStatementTemplate, std::move(data));
}

// Made on the first call and kept. The screen is its parent, so Qt deletes the list together with
// the screen.
TF_NamedList& TF_Employee::nations() {
    if (!m_nations)
        m_nations =
            new TF_NamedList(QStringLiteral("F_Nation"), QStringLiteral("Nation"), *m_dm.nation,
                             QStringLiteral("nation"), QStringLiteral("Nation"), m_ui, this);
    return *m_nations;
}

// Works as nations() does, on the job dataset and its job field.
TF_NamedList& TF_Employee::jobs() {
    if (!m_jobs)
        m_jobs = new TF_NamedList(QStringLiteral("F_Jobs"), QStringLiteral("Jobs"), *m_dm.job,
                                  QStringLiteral("job"), QStringLiteral("Job"), m_ui, this);
    return *m_jobs;
}

// B_Close ends here too, since QDialog's reject calls done. When settleEdits answers false, the
// base is not called and the screen stays open with what was typed. The statement is listed before
// the employee it belongs to.
void TF_Employee::done(int r) {
    if (!shell::ui::settleEdits(this, m_ui, {m_dm.Employee_Salary, m_dm.Employee})) return;
    ScreenDialog::done(r);
}

void TF_Employee::showEvent(QShowEvent* e) {
    // Runs on each showing, not just the first, because the screen is kept between uses. The
    // datasets are opened before the base class handles the event; if that fails, guarded deals
    // with it and the window still appears.
    guarded(this, [this] { m_payroll.employeesShowing(); });
    ScreenDialog::showEvent(e);
}

} // namespace zumraqa::payroll::ui
