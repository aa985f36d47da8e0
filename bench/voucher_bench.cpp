// A receipt saved as the receipts screen saves one: a new voucher, its account and amount
// typed, stored, and the three receipt totals (all, cash, banks) read again after the post;
// against the same row inserted and the three total queries run as written, one sum each, by
// bare SQL (the vouchers work the three out in one pass by payment method, so they may well be
// the faster). Both write into a copy of $ZUMRAQA_BENCH_DB made beside it and removed
// afterwards, so the file measured stays as it was.
#include "accounts/vouchers.h"
#include "bench_registry.h"
#include "bench_support.h"
#include "data/data_module.h"
#include "shell/interaction.h"

#include <benchmark/benchmark.h>
#include <chrono>
#include <memory>
#include <string>
#include <vector>

namespace zumraqa::bench {
namespace {

using data::Value;
using Clock = std::chrono::steady_clock;

constexpr int kAccounts = 200; // the accounts paying in, in turn

std::vector<std::int64_t> someAccounts(data::Connection& c) {
    std::vector<std::int64_t> out;
    auto st = c.prepare("SELECT no_st FROM STUDENT ORDER BY no_st LIMIT :n");
    st->bind("n", Value(kAccounts));
    while (st->step())
        out.push_back(st->column(0).toInt());
    return out;
}

// The amount typed for a receipt: a few amounts in turn, as a clerk types them.
std::string amountOf(std::size_t i) {
    return std::to_string(50 + static_cast<int>(i % 11) * 25) + ".250";
}

// A method in turn: mostly cash, some by bank, now and then method 42.
std::int64_t methodOf(std::size_t i) {
    return i % 5 == 4 ? 42 : i % 3 == 2 ? 2 : 1;
}

void receiptSaveDataModule(benchmark::State& state) {
    DatabaseCopy copy(".voucher-bench");
    data::DataModule dm(copy.open());
    dm.create();
    shell::ScriptedInteraction ui;
    // The account comes typed: the account search that "New" opens is cancelled.
    ui.onModal("F_SearchByNameAcc", [] { return shell::Answer::Cancel; });
    accounts::Vouchers receipts(
        dm, ui, accounts::VoucherKind::Receipt, [] { return std::int64_t{1}; },
        [] { return true; });
    receipts.created();
    receipts.showing();
    const auto accounts = someAccounts(dm.connection());
    if (accounts.empty()) {
        state.SkipWithError("no accounts");
        return;
    }
    std::vector<double> ms;
    std::size_t i = 0;
    for (auto _ : state) {
        const std::int64_t account = accounts[i % accounts.size()];
        const std::string amount = amountOf(i);
        const std::int64_t method = methodOf(i);
        ++i;
        const auto t0 = Clock::now();
        const bool ok = receipts.create() && receipts.setAccount(account) &&
                        receipts.setPayType(method) && receipts.setAmount(amount) &&
                        receipts.store();
        const double d = millisecondsSince(t0);
        if (!ok) {
            const std::string why = ui.shown().empty() ? std::string() : ui.shown().back().text;
            state.SkipWithError(("receipt refused: " + why).c_str());
            break;
        }
        benchmark::DoNotOptimize(receipts.totals().all);
        state.SetIterationTime(d / 1e3);
        ms.push_back(d);
    }
    state.counters["receipts"] = static_cast<double>(
        data::queryScalar(dm.connection(), "SELECT count(*) FROM in_money").toInt());
    percentiles(state, ms);
}

// The row stored in one transaction, then the three total queries as the data module holds
// them, each read to its end.
void receiptSaveBareSql(benchmark::State& state) {
    DatabaseCopy copy(".voucher-bench");
    auto conn = copy.open();
    auto& c = *conn;
    const auto accounts = someAccounts(c);
    if (accounts.empty()) {
        state.SkipWithError("no accounts");
        return;
    }
    auto insert = c.prepare("INSERT INTO in_money (no_st, value1, TranDate, Type_Pay, USer_id) "
                            "VALUES (:a, :v, date('now'), :p, 1)");
    std::vector<std::unique_ptr<data::Statement>> totals;
    for (const char* sql :
         {"Select Sum(Value1) as sum121\nfrom in_money",
          "Select Sum(Value1) as sum121\nfrom in_money\nWhere Type_Pay=1",
          "Select Sum(Value1) as sum121\nfrom in_money\nWhere ( Type_Pay<>1)and(type_pay<>42)"})
        totals.push_back(c.prepare(sql));
    std::vector<double> ms;
    std::size_t i = 0;
    for (auto _ : state) {
        const std::int64_t account = accounts[i % accounts.size()];
        const double amount = std::stod(amountOf(i));
        const std::int64_t method = methodOf(i);
        ++i;
        const auto t0 = Clock::now();
        {
            data::Transaction tx(c);
            insert->bind("a", integer(account));
            insert->bind("v", Value(amount));
            insert->bind("p", integer(method));
            insert->step();
            insert->reset();
            tx.commit();
        }
        {
            const ReadTransaction reading(c);
            for (auto& st : totals) {
                benchmark::DoNotOptimize(readRows(*st, 1));
                st->reset();
            }
        }
        const double d = millisecondsSince(t0);
        state.SetIterationTime(d / 1e3);
        ms.push_back(d);
    }
    percentiles(state, ms);
}

void registerVoucherBenchmarks() {
    registerManualTime("ReceiptSave/dm", receiptSaveDataModule, 300);
    registerManualTime("ReceiptSave/bare_sql", receiptSaveBareSql, 300);
}

const bool registered =
    addBenchmarks(registerVoucherBenchmarks, {{"A receipt saved with its three totals refreshed",
                                               "ReceiptSave/dm", "ReceiptSave/bare_sql", 20, 0}});

} // namespace
} // namespace zumraqa::bench
