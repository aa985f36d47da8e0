/*
 * Builds data-bound widgets over test rows, brings them into several states and saves a PNG of
 * each. The pictures are not compared with anything; the tests fail only on a null grab, a failed
 * save or one of the few explicit expectations. Rows are written straight through the connection,
 * so the dataset is refreshed afterwards, and the window must be active before clicks and keys are
 * sent. Each dataset edit or insert is cancelled before the next state.
 */
#include <QBuffer>
#include <QDir>
#include <QFormLayout>
#include <QHeaderView>
#include <QLabel>
#include <QVBoxLayout>

#include "ui/db_check_box.h"
#include "ui/db_date_edit.h"
#include "ui/db_edit.h"
#include "ui/db_image.h"
#include "ui/db_lookup_combo_box.h"
#include "ui/db_memo.h"
#include "ui/db_navigator.h"
#include "ui/db_text.h"
#include "ui_test_support.h"

using namespace zumraqa;

namespace {

using FormTest = test::UiTest;

// A failed ASSERT here returns from save() only: the test is marked failed, but its remaining
// steps still run. A second grab with the same name replaces the first.
void save(QWidget& w, const char* name) {
    QDir().mkpath(QStringLiteral(ZUMRAQA_GRAB_DIR));
    const QPixmap shot = w.grab();
    ASSERT_FALSE(shot.isNull());
    ASSERT_TRUE(shot.save(QStringLiteral(ZUMRAQA_GRAB_DIR "/%1.png").arg(QString::fromUtf8(name))));
}

} // namespace

// A small account card made of the widgets, right to left, grabbed in the states a user
// sees (browsing, editing a row, inserting one) for looking at.
TEST_F(FormTest, AccountCardRightToLeft) {
    addAccounts({"شركة النور للتجارة", "محمد عبد السلام", "مؤسسة الأمل", "خالد Co."});
    // For no_st 3 this gives the date 2024-03-13 and the mobile number 093703701. The date holds
    // for one-digit numbers only: 10 would give 2024-010-110.
    test::exec(dm->connection(), "UPDATE STUDENT SET DATECREATE = '2024-0' || no_st || '-1' || no_st, "
                                 "mobile_st = '09' || (no_st * 1234567), address = 'طرابلس - شارع عمر المختار'");
    test::exec(dm->connection(), "UPDATE STUDENT SET type_class = 7 WHERE no_st = 3");
    dm->ABSTable_Accounts->refresh();
    QImage logo(120, 80, QImage::Format_RGB32);
    logo.fill(QColor(0x2e, 0x7d, 0x32));
    const QByteArray bytes = [&] {
        QByteArray b;
        QBuffer buf(&b);
        buf.open(QIODevice::WriteOnly);
        logo.save(&buf, "PNG");
        return b;
    }();
    test::exec(dm->connection(), "UPDATE STUDENT SET pic = :p WHERE no_st = 2",
               {{"p", data::Value(data::Blob(bytes.begin(), bytes.end()))}});
    // The picture was written behind the dataset's back, so the rows are read once more.
    dm->ABSTable_Accounts->refresh();

    // Owns the widgets below as their parent. As a local it is destroyed before the fixture's data
    // module, whose data sources the widgets use.
    QWidget form;
    form.setLayoutDirection(Qt::RightToLeft);
    form.setWindowTitle(u"الحسابات"_s);
    auto* column = new QVBoxLayout(&form);
    auto* navigator = new ui::DBNavigator(dm->DS_Accounts, &form);
    column->addWidget(navigator);
    auto* grid = new ui::DBGrid(dm->DS_Accounts, &form);
    grid->setColumns({{u"no_st"_s, u"رقم الحساب"_s},
                      {u"name_st"_s, u"الحساب"_s},
                      {u"DATECREATE"_s, u"تاريخ فتح الحساب"_s},
                      {u"Lookup_Type_Account"_s, u"الحساب الرئيسي"_s},
                      {u"Lookup_Account"_s, u"الحساب الرئيسي له"_s},
                      {u"mobile_st"_s, u"رقم النقال"_s}});
    grid->setEllipsis(u"Lookup_Account"_s);
    grid->setMinimumHeight(150);
    column->addWidget(grid);
    auto* fields = new QFormLayout;
    fields->addRow(u"رقم الحساب"_s, new ui::DBText(dm->DS_Accounts, u"no_st"_s, &form));
    fields->addRow(u"الحساب"_s, new ui::DBEdit(dm->DS_Accounts, u"name_st"_s, &form));
    fields->addRow(u"تاريخ فتح الحساب"_s, new ui::DBDateEdit(dm->DS_Accounts, u"DATECREATE"_s, &form));
    fields->addRow(u"الحساب الرئيسي"_s, new ui::DBLookupComboBox(dm->DS_Accounts, u"Lookup_Type_Account"_s, &form));
    fields->addRow(u"العنوان"_s, new ui::DBMemo(dm->DS_Accounts, u"address"_s, &form));
    // Bound to the users source, unlike the other fields, which show the current account.
    fields->addRow(u"الصلاحيات"_s, new ui::DBCheckBox(dm->DS_ABSTable_users, u"ADMIN"_s, u"مدير النظام Admin"_s, &form));
    auto* picture = new ui::DBImage(dm->DS_Accounts, u"pic"_s, &form);
    picture->setStretch(true);
    picture->setFixedSize(160, 100);
    fields->addRow(u"الصورة"_s, picture);
    column->addLayout(fields);
    form.resize(820, 640);
    test::showActive(form);

    // Right to left: the first column is the rightmost one.
    EXPECT_GT(grid->visualRect(grid->model()->index(0, 0)).x(), grid->visualRect(grid->model()->index(0, 1)).x());

    // Makes the second account current, so the edit below changes that row.
    test::clickCell(*grid, 1, 1);
    save(form, "account_card_browse");
    dm->ABSTable_Accounts->edit();
    dm->ABSTable_Accounts->setValue("name_st", data::Value("محمد عبد السلام الورفلي"));
    save(form, "account_card_edit");
    // Drops the unposted name, so the insert starts from Browse.
    dm->ABSTable_Accounts->cancel();
    dm->ABSTable_Accounts->append();
    save(form, "account_card_insert");
    dm->ABSTable_Accounts->cancel();
    test::clickCell(*grid, 2, 1);
    grid->setFocus();
    test::typeText(u"مؤسسة الأمل للاستيراد"_s);
    // Leaves the name cell within the same row, then F2 asks for an editor on the date cell.
    test::clickCell(*grid, 2, 2);
    QTest::keyClick(grid, Qt::Key_F2);
    save(form, "account_card_grid_editing");
    // Sent to the focused widget rather than to the grid, since an open cell editor holds the
    // focus.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    EXPECT_EQ(dm->ABSTable_Accounts->state(), data::DatasetState::Browse);
    // The fixture collects errors reported by widgets without failing, so they must be checked
    // here.
    EXPECT_TRUE(errors.empty());
}

// The item list with its amounts, stock lookups and calculated balance.
TEST_F(FormTest, ItemListWithAmounts) {
    // The tuples must all deduce to the same type for the braced list to compile, so a whole price
    // is written 18.0, not 18.
    for (auto [code, name, price] : {std::tuple{"6281001", "زيت زيتون 1 لتر", 32.5}, std::tuple{"6281002", "أرز بسمتي", 1250.75},
                                     std::tuple{"6281003", "سكر 5 كغ", 18.0}})
        test::addItem(dm->connection(), code, name, price);
    dm->iTEMS->open();
    dm->iTEMS->refresh();
    dm->iTEMS->fieldDef("PRICE_ONE").displayFormat = "#,##0.00";
    dm->iTEMS->fieldDef("PRICE_ONE").alignment = data::Alignment::Right;
    ui::DBGrid grid(dm->Ds_iTEMS);
    grid.setLayoutDirection(Qt::RightToLeft);
    grid.setColumns({{u"ID_ITEM"_s, u"رقم الصنف"_s}, {u"ITEM"_s, u"الصنف"_s}, {u"PRICE_ONE"_s, u"السعر"_s}, {u"Balance"_s}});
    grid.setRowSelect(true);
    grid.resize(560, 180);
    test::showActive(grid);
    // Row 1, column 2 is the price of the second item: 1250.75 shown with a thousands separator
    // and two decimals.
    EXPECT_EQ(test::cellText(grid, 1, 2), "1,250.75");
    save(grid, "item_list");
}
