/*
 * Gives each test a supply invoice ready to drive without a screen: scripted answers stand in for
 * the dialogs, and callbacks supply the user, the clock and the unit. SetUp() brings the invoice
 * object up and then stores the two items. The helpers make a saved invoice or prepare the answer
 * of the item search. Invoice and helpers work on the same datasets of the data module, so the row
 * a helper leaves current is the one the next call sees.
 */
#pragma once

#include "sales/supply.h"
#include "shell/interaction.h"
#include "support/test_support.h"

#include <gtest/gtest.h>
#include <memory>

// A fresh database, its data module, scripted dialogs and the supply invoice on a fixed day,
// with two items: a pen (piece 2, box 20 of 12) and a notebook (piece 5, no box).
class SupplyFixture : public ::testing::Test {
protected:
    static constexpr std::int64_t kUser = 1;

    zumraqa::test::TestDatabase db;
    // The order of the members matters: this is made from db, and s, which is given both this and
    // ui, comes later and so is destroyed before them.
    std::unique_ptr<zumraqa::data::DataModule> dm = db.dataModule();
    zumraqa::shell::ScriptedInteraction ui;
    // Read through a callback at each call, as is `unit`, so a test can change either halfway.
    std::string today = "2026-12-13";
    int unit = 0;
    std::unique_ptr<zumraqa::sales::Supply> s;
    std::int64_t pen = 0, book = 0;

    void SetUp() override {
        s = std::make_unique<zumraqa::sales::Supply>(
            *dm, ui, [] { return kUser; },
            zumraqa::sales::Clock{[this] { return today; }, [] { return std::string("09:30:00"); }});
        s->setUnitChoice([this] { return unit; });
        s->created();
        s->showing();
        zumraqa::test::exec(c(),
                            "INSERT INTO ITEMS (ID_ITEM, ITEM, PRICE_ONE, PRICE_BOX, UNIT_ONE, UNIT_BOX, CAP) "
                            "VALUES ('101', 'قلم', 2, 20, 1, 2, 12)");
        pen = c().lastInsertId();
        zumraqa::test::exec(c(), "INSERT INTO ITEMS (ID_ITEM, ITEM, PRICE_ONE, UNIT_ONE) VALUES ('202', 'دفتر', 5, 1)");
        book = c().lastInsertId();
    }

    zumraqa::data::Connection& c() { return dm->connection(); }
    zumraqa::data::TableDataset& header() { return s->header(); }
    zumraqa::data::TableDataset& lines() { return s->lines(); }

    // Binds the id only when the statement names it, so the same helper serves statements without
    // a parameter.
    zumraqa::data::Value stored(const std::string& sql, std::int64_t id = 0) {
        std::vector<std::pair<std::string, zumraqa::data::Value>> p;
        if (sql.find(":id") != std::string::npos) p.push_back({"id", zumraqa::data::Value(static_cast<long long>(id))});
        return zumraqa::data::queryScalar(c(), sql, p);
    }
    double tot(std::int64_t id) { return stored("SELECT Tot FROM Looksys1 WHERE id = :id", id).toDouble(); }

    // A new supply invoice paid by `pay` (the current payment-method row), on `supplier`
    // when given, at `rate` when given.
    std::int64_t newSupply(int pay = 1, std::int64_t supplier = 0, const std::string& rate = "") {
        // locate() needs an open table, and the row it stops on is the payment method create() is
        // to use.
        if (!dm->Type_Pay->active()) dm->Type_Pay->open();
        EXPECT_TRUE(dm->Type_Pay->locate("id", zumraqa::data::Value(pay)));
        EXPECT_TRUE(s->create());
        if (supplier) {
            // Registered before chooseSupplier(), which opens the dialog. The handler acts as the
            // user: it searches with "%", which matches any name, stands on the account and
            // answers OK.
            ui.onModal("F_SearchByNameAcc", [this, supplier] {
                auto& find = *dm->ABSQuery_find;
                find.close();
                find.setParam("s121", zumraqa::data::Value("%"));
                find.open();
                find.locate("no_st", zumraqa::data::Value(static_cast<long long>(supplier)));
                return zumraqa::shell::Answer::Ok;
            });
            s->chooseSupplier();
        }
        if (!rate.empty()) {
            EXPECT_TRUE(s->setRate(rate));
        }
        s->save();
        return header().integer("id");
    }

    // The item search answers OK standing on the item.
    void openItemSearchOn(std::int64_t item) {
        ui.onModal("F_QUERY_FIND_ITEM", [this, item] {
            auto& q = *dm->ABSQuery_FIND_ITEM_byname;
            q.close();
            q.open();
            q.locate("ID", zumraqa::data::Value(static_cast<long long>(item)));
            return zumraqa::shell::Answer::Ok;
        });
    }
};
