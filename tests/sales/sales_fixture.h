/*
 * Gives sales tests a real database with the user, the clock and the dialogs replaced by values
 * the test controls. SetUp builds the sales operations on the data module and opens their screen;
 * a test then scripts its dialogs, drives `s`, and reads results from the datasets or straight
 * from the tables. A derived fixture has to run this SetUp before using `s`.
 */
#pragma once

#include "sales/sales.h"
#include "shell/interaction.h"
#include "support/test_support.h"

#include <gtest/gtest.h>
#include <memory>

// A fresh database, its data module, scripted dialogs and the sales operations on a fixed day.
class SalesFixture : public ::testing::Test {
protected:
    static constexpr std::int64_t kUser = 1;

    zumraqa::test::TestDatabase db;
    // Declaration order matters: `dm` is made from `db`, and `s` is built on `dm` and `ui`, so it
    // comes last and is destroyed first.
    std::unique_ptr<zumraqa::data::DataModule> dm = db.dataModule();
    zumraqa::shell::ScriptedInteraction ui;
    // Read through a lambda on each call, so a test can move the day after SetUp; `unit` works the
    // same way.
    std::string today = "2026-12-13";
    int unit = 0;
    std::unique_ptr<zumraqa::sales::Sales> s;

    void SetUp() override {
        s = std::make_unique<zumraqa::sales::Sales>(
            *dm, ui, [] { return kUser; },
            zumraqa::sales::Clock{[this] { return today; },
                                  [] { return std::string("10:11:12"); }});
        s->setUnitChoice([this] { return unit; });
        s->showing();
    }

    zumraqa::data::Connection& c() { return dm->connection(); }
    zumraqa::data::TableDataset& header() { return s->header(); }
    zumraqa::data::TableDataset& lines() { return s->lines(); }

    // Returns a single value, binding `id` only when the SQL contains `:id`; otherwise the
    // argument is ignored.
    zumraqa::data::Value stored(const std::string& sql, std::int64_t id = 0) {
        return zumraqa::data::queryScalar(
            c(), sql,
            sql.find(":id") != std::string::npos
                ? std::vector<std::pair<std::string,
                                        zumraqa::data::Value>>{{"id",
                                                                zumraqa::data::Value(
                                                                    static_cast<long long>(id))}}
                : std::vector<std::pair<std::string, zumraqa::data::Value>>{});
    }
    double tot(std::int64_t id) {
        return stored("SELECT Tot FROM Looksys WHERE id = :id", id).toDouble();
    }

    // A new invoice paid by `pay`, the item search cancelled at its end.
    std::int64_t newInvoice(int pay) {
        // Paying on account (4) also opens the customer list, which the caller must script
        // beforehand. Script any other item search after this call, since the Cancel set here
        // would take its place.
        ui.onModal("F_Type_of_voucher", [] { return zumraqa::shell::Answer::Ok; });
        ui.onModal("F_type_pay", [this, pay] {
            dm->Type_Pay->locate("id", zumraqa::data::Value(pay));
            return zumraqa::shell::Answer::Ok;
        });
        ui.onModal("F_QUERY_FIND_ITEM", [] { return zumraqa::shell::Answer::Cancel; });
        EXPECT_TRUE(s->create());
        return header().integer("id");
    }

    // The item search answers OK standing on the item.
    void openItemSearchOn(std::int64_t item) {
        ui.onModal("F_QUERY_FIND_ITEM", [this, item] {
            auto& q = *dm->ABSQuery_FIND_ITEM_byname;
            // Reopening runs the query again, so items inserted since it was last open can be
            // found. `item` is the row id, not the ID_ITEM code.
            q.close();
            q.open();
            q.locate("ID", zumraqa::data::Value(static_cast<long long>(item)));
            return zumraqa::shell::Answer::Ok;
        });
    }
};
