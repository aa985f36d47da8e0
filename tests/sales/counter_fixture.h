#pragma once

// What the counter's tests share: every invoice header and line as stored, to compare before
// and after a key that should change nothing.

#include "data/data_module.h"

#include <string>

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

} // namespace screen_test
