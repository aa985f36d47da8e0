// Report datasets over the data module's own datasets, on a real database.
#include "report_test_support.h"
#include "reports/layout.h"
#include "support/test_support.h"

#include <gtest/gtest.h>

namespace zumraqa::reports {
namespace {

TEST(ReportData, DataModuleDatasetsPrintUnderTheirPublishedNames) {
    zumraqa::test::TestDatabase db;
    auto conn = db.connect();
    // The table is emptied first so that the row inserted next is its only one and the header can
    // print no other company.
    zumraqa::test::exec(*conn, "delete from infoCompany");
    zumraqa::test::exec(
        *conn, "insert into infoCompany (CompanyName, Address, Telephone) values (:n, :a, :t)",
        {{"n", data::Value("شركة النور")},
         {"a", data::Value("مصراتة")},
         {"t", data::Value("091 555")}});
    // Ids run from 700 to 704 and prices from 2.5 to 12.5 in steps of 2.5, so a printed row tells
    // which record it came from.
    for (int i = 0; i < 5; ++i)
        zumraqa::test::addItem(*conn, "70" + std::to_string(i), "صنف " + std::to_string(i),
                               2.5 * (i + 1));
    auto dm = db.dataModule();
    dm->infoCompany->refresh();
    dm->iTEMS->refresh();
    // Positions count from zero, so row 2 is the item with i = 2. Moving off the first row lets
    // the checks below tell the current row from the start of the table.
    dm->iTEMS->moveTo(2);

    ReportData data;
    data.add(companyInfoDataset(*dm->infoCompany));
    data.add(adaptDataset(QStringLiteral("frxDBitems"), *dm->iTEMS, RowScope::AllRows));
    EXPECT_EQ(dm->iTEMS->recNo(), 2); // the shared current row stays where it was

    ReportTemplate t = test::inlineTemplate(QStringLiteral(R"({"bands": [
      {"type": "pageHeader", "height": 10, "objects": [
        {"type": "text", "x": 0, "y": 0, "w": 100, "h": 5,
         "text": "[frxDBinfoCompany.\"الشركة\"] - [frxDBinfoCompany.\"العنوان\"] - [frxDBitems.\"ITEM\"]"}]},
      {"type": "masterData", "dataset": "frxDBitems", "height": 5, "objects": [
        {"type": "text", "x": 0, "y": 0, "w": 100, "h": 5,
         "text": "[LINE] [frxDBitems.\"ID_ITEM\"] [frxDBitems.\"PRICE_ONE\"]"}]}]})"));
    QStringList texts = layoutReport(t, data).texts(0);
    // One header text and five band rows.
    ASSERT_EQ(texts.size(), 6);
    // Outside its band a dataset prints its current row.
    EXPECT_EQ(texts[0], QStringLiteral("شركة النور - مصراتة - صنف 2"));
    EXPECT_EQ(texts[1], QStringLiteral("1 700 2.5"));
    EXPECT_EQ(texts[5], QStringLiteral("5 704 12.5"));
}

} // namespace
} // namespace zumraqa::reports
