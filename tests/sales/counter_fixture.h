#pragma once

// What the counter's tests share: every invoice header and line as stored, to compare before
// and after a key that should change nothing; the controls Tab stops at round the sales screen.

#include "data/data_module.h"

#include <QWidget>
#include <algorithm>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace screen_test {

inline std::string invoiceSnapshot(zumraqa::data::DataModule& dm) {
    std::string out;
    auto st = dm.connection().prepare("SELECT id, StNo, NameSt, codebody, idDisplay, "
                                      "id_master, ok, Tot, idCar FROM Looksys ORDER BY id");
    while (st->step())
        for (int c = 0; c < 9; ++c)
            out += st->column(c).toString() + "|";
    auto lines = dm.connection().prepare("SELECT id, id_m, id_item, Qty, Price, ID_uNIT, "
                                         "id_lab, Date_Delivered FROM d_z ORDER BY id");
    while (lines->step())
        for (int c = 0; c < 8; ++c)
            out += lines->column(c).toString() + "|";
    return out;
}

// Tab round the sales screen from the barcode box (the controls it went through in `seen`)
// stops once at every control of a sale, each grid crossed in one key.
inline void expectEachSaleControlOnce(const std::vector<QWidget*>& seen) {
    auto visits = [&](const char* name) {
        return std::count_if(seen.begin(), seen.end(), [&](QWidget* w) {
            return w && w->objectName() == QLatin1String(name);
        });
    };
    for (const char* name : {"NumberBox1", "CheckBox1", "RzDBGrid2", "SMDBGrid1", "B_Save",
                             "B_Lock", "B_Print", "B_CustList", "B_append", "no_voucher"})
        EXPECT_EQ(visits(name), 1) << name;
}

} // namespace screen_test
