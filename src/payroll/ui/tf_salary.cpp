/*
 * Puts a row of command buttons over a grid bound to the salary dataset, and previews the
 * certificate of the current row. Salary changes go through the payroll object, except for
 * cancelling, which acts on the dataset itself; these calls run inside guarded, whose result says
 * whether the next step may follow. Buttons, grid, preview and closing all share the dataset's
 * current row and edit state, so a pending row has to be saved before a preview and settled before
 * the screen closes.
 */
#include "tf_salary.h"

#include "data/data_module.h"
#include "payroll/payroll.h"
#include "payroll/payroll_reports.h"
#include "shell/ui/screen_look.h"
#include "ui/db_grid.h"
#include "ui/guard.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

namespace zumraqa::payroll::ui {

using data::DatasetState;
using zumraqa::ui::guarded;

namespace {
// Insert counts as well as Edit, so a new row not yet posted is pending just like a changed one.
bool editing(const data::Dataset& d) {
    return d.state() == DatasetState::Edit || d.state() == DatasetState::Insert;
}
} // namespace

// The data module, interaction, payroll and viewer are held by reference, so they must outlive the
// screen.
TF_Salary::TF_Salary(data::DataModule& dm, shell::Interaction& ui, Payroll& payroll,
                     const ReportViewer& viewer, QWidget* parent)
    : ScreenDialog(QStringLiteral("F_Salary"), QStringLiteral("المرتبات"), parent), m_dm(dm),
      m_ui(ui), m_payroll(payroll), m_viewer(viewer) {
    setLayoutDirection(Qt::RightToLeft);

    struct Command {
        const char16_t* name;
        const char16_t* caption;
        std::function<void(TF_Salary&)> action;
    };
    const Command commands[] = {
        {u"B_append", u"اضافة",
         [](TF_Salary& s) {
             // Focus moves to the grid only when the append went through; after a failure it stays
             // where it was.
             if (guarded(&s, [&] { s.m_payroll.appendSalary(); })) s.m_grid->setFocus();
         }},
        {u"B_edit", u"تعديل",
         [](TF_Salary& s) {
             if (guarded(&s, [&] { s.m_payroll.editSalary(); })) s.m_grid->setFocus();
         }},
        {u"B_Save", u"حفظ", [](TF_Salary& s) { guarded(&s, [&] { s.m_payroll.saveSalary(); }); }},
        {u"B_Delete", u"حذف",
         [](TF_Salary& s) { guarded(&s, [&] { s.m_payroll.deleteSalary(); }); }},
        // Drops what is being typed in the current row.
        {u"B_cancel", u"تراجع",
         [](TF_Salary& s) {
             data::Dataset& d = *s.m_dm.ABSTable_salary;
             // With the dataset closed or no row pending, the button does nothing.
             if (d.active() && editing(d)) guarded(&s, [&] { d.cancel(); });
         }},
        // The register's one print is the certificate.
        {u"B_Print", u"طباعة", [](TF_Salary& s) { s.previewCertificate(); }},
        {u"B_Close", u"اغلاق", [](TF_Salary& s) { s.reject(); }},
        {u"Button1", u"شهادة مرتب ", [](TF_Salary& s) { s.previewCertificate(); }},
    };
    auto* top = new QHBoxLayout;
    for (const Command& c : commands) {
        QPushButton* b = addButton(QString::fromUtf16(c.name), QString::fromUtf16(c.caption));
        b->setMinimumHeight(34);
        top->addWidget(b);
        // The action is copied into the connection because the commands array is local and gone by
        // the time a button is clicked.
        connect(b, &QPushButton::clicked, this, [this, action = c.action] { action(*this); });
    }
    top->addStretch();

    m_grid = new zumraqa::ui::DBGrid(dm.Ds_ABSTable_salary, this);
    m_grid->setObjectName(QStringLiteral("DBGrid1"));
    std::vector<zumraqa::ui::DatasetModel::Column> columns;
    // Each pair is a dataset field and its title, listed in column order; the field names must
    // match those of the salary dataset.
    for (auto [f, title] : {std::pair{u"id", u"الرقم "},
                            {u"emp_id", u"الرقم الوظيفي"},
                            {u"emp_name", u"اسم الموظف"},
                            {u"idnation", u"الرقم الوطني"},
                            {u"idaccbank", u"رقم حساب المصرف"},
                            {u"bank", u"المصرف"},
                            {u"m", u"الشهر"},
                            {u"y", u"السنة"},
                            {u"datetran", u"التاريخ"},
                            {u"BASIC", u"المرتب الاساسي"},
                            {u"TAMAN", u"ضمان اجتماعي"},
                            {u"TATHAMAN", u"التضامن اجتماعي"},
                            {u"JAHAD", u"ضريبة الجهاد"},
                            {u"RAAUISAHUA", u"رعاية الصحية"},
                            {u"TOT_CUT", u"اجمالي الخصميات"},
                            {u"NET_TOT", u"صافي المرتب"},
                            {u"DisplaySalaryText", u"المرتب بالحروف"}})
        columns.emplace_back(QString::fromUtf16(f), QString::fromUtf16(title));
    m_grid->setColumns(std::move(columns));
    m_grid->setFitToContents(QStringLiteral("emp_name"));
    m_grid->setFitToContents(QStringLiteral("DisplaySalaryText"));
    // Ctrl+Delete in the grid deletes as the Delete button does, with the same question.
    m_grid->setConfirmDelete([this] {
        // The payroll deletes the row here, so the grid is answered false whether or not that
        // succeeded.
        guarded(this, [this] { m_payroll.deleteSalary(); });
        return false;
    });

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(m_grid, 1);
    resize(1200, 700);
    setWindowState(Qt::WindowMaximized);
}

void TF_Salary::previewCertificate() {
    data::Dataset& d = *m_dm.ABSTable_salary;
    // Starts true because a row that isn't being edited needs no saving; the preview stops if
    // guarded fails or saveSalary returns false.
    bool saved = true;
    if (!guarded(this,
                 [&] {
                     m_payroll.salariesShowing();
                     if (editing(d)) saved = m_payroll.saveSalary();
                 }) ||
        !saved)
        return;
    // Checked after the save, so a first row just typed into an empty register counts.
    if (d.isEmpty()) {
        m_ui.warn(kNoSuchSalary);
        return;
    }
    reports::ReportData data;
    // The id is read after the save, and the viewer opens only if the data was gathered without
    // failure.
    if (guarded(this, [&] { data = salaryCertificateData(m_dm, d.integer("id")); }))
        m_viewer(this, kSalaryCertificateTemplate, std::move(data));
}

void TF_Salary::done(int r) {
    // A false result returns before the base class is reached, which keeps the screen open with
    // its pending row.
    if (!shell::ui::settleEdits(this, m_ui, {m_dm.ABSTable_salary})) return;
    ScreenDialog::done(r);
}

void TF_Salary::showEvent(QShowEvent* e) {
    // The result is ignored, so the screen still appears when this call fails.
    guarded(this, [this] { m_payroll.salariesShowing(); });
    ScreenDialog::showEvent(e);
}

} // namespace zumraqa::payroll::ui
