// A sales return of one line: a line of a shown invoice copied into its return, checked
// against what the invoice sold and what was returned, posted with the return's total
// rewritten, and the item's stock read after; against the same read, insert, total update and
// stock sum done by bare SQL in one transaction. Both write into a copy of $ZUMRAQA_BENCH_DB
// made beside it and removed afterwards, so the file measured stays as it was.
#include "bench_registry.h"
#include "bench_support.h"
#include "data/data_module.h"
#include "sales/sales.h"
#include "sales/sales_returns.h"
#include "shell/interaction.h"
#include "stock/stock.h"

#include <benchmark/benchmark.h>
#include <chrono>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace zumraqa::bench {
namespace {

using data::Value;
using Clock = std::chrono::steady_clock;

constexpr int kInvoices = 200; // the latest invoices whose lines come back, each once

// Ids only: the header's, the line's own and the item's. The item is always set, since the query
// leaves out lines without one.
struct SalesLine {
    std::int64_t invoice, line, item;
};

std::vector<SalesLine> latestLines(data::Connection& c) {
    std::vector<SalesLine> out;
    // Sorted by invoice, then line, so the lines of one invoice follow each other. Both benchmarks
    // rely on this to start a new return only when the invoice changes.
    auto st =
        c.prepare("SELECT L.id_m, L.id, L.id_item FROM d_z L WHERE L.id_m IN "
                  "(SELECT id FROM Looksys ORDER BY id DESC LIMIT :n) AND L.id_item IS NOT NULL "
                  "ORDER BY L.id_m, L.id");
    st->bind("n", Value(kInvoices));
    while (st->step())
        out.push_back({st->column(0).toInt(), st->column(1).toInt(), st->column(2).toInt()});
    return out;
}

void returnLineDataModule(benchmark::State& state) {
    // Declared first and so destroyed last: the copy outlasts the data module that works on it.
    DatabaseCopy copy(".returns-bench");
    data::DataModule dm(copy.open());
    dm.create();
    shell::ScriptedInteraction ui;
    // Answers the item search with Cancel, so that dialog cannot bring another item into the run.
    ui.onModal("F_QUERY_FIND_ITEM", [] { return shell::Answer::Cancel; });
    sales::Sales sales(dm, ui, [] { return std::int64_t{1}; });
    sales::SalesReturns returns(dm, ui, sales, [] { return std::int64_t{1}; });
    sales.showing();
    returns.showing();
    stock::MovementReader stockReader(dm.connection());
    const auto lines = latestLines(dm.connection());
    if (lines.empty()) {
        state.SkipWithError("no sales lines");
        return;
    }
    std::vector<double> ms;
    std::size_t i = 0;
    std::int64_t shown = 0;
    for (auto _ : state) {
        const SalesLine& l = lines[i++ % lines.size()];
        // shown starts at 0, so the first line always makes a return. With lines of invoices 7, 7
        // and 9, returns start at passes 0 and 2, and again at pass 3, when the index wraps round
        // to 7. None of this is timed.
        if (l.invoice != shown) {
            // The invoice chosen and its return made: the user's steps before the line.
            sales.header().locate("id", integer(l.invoice));
            returns.addForShownInvoice();
            shown = l.invoice;
        }
        // copySalesLine takes no argument, so the line has to be made current here, before the
        // clock starts.
        sales.lines().locate("id", integer(l.line));
        const auto t0 = Clock::now();
        const bool ok = returns.copySalesLine();
        // Inside the timed span: the stock is read after the line is posted, as in the bare
        // version.
        const auto m = stockReader.read(l.item);
        const double d = millisecondsSince(t0);
        benchmark::DoNotOptimize(m);
        // A refusal ends the run and carries the last message shown to the user, if there was one.
        // The time of the refused pass is not recorded.
        if (!ok) {
            const std::string why = ui.shown().empty() ? std::string() : ui.shown().back().text;
            state.SkipWithError(("return line refused: " + why).c_str());
            break;
        }
        // The library wants seconds and d is in milliseconds: 2.5 ms is passed as 0.0025.
        state.SetIterationTime(d / 1e3);
        ms.push_back(d);
    }
    percentiles(state, ms);
}

void returnLineBareSql(benchmark::State& state) {
    // Again declared before the connection and the statements, so that it is destroyed after them.
    DatabaseCopy copy(".returns-bench");
    auto conn = copy.open();
    auto& c = *conn;
    const auto lines = latestLines(c);
    if (lines.empty()) {
        state.SkipWithError("no sales lines");
        return;
    }
    // The return takes its payment method from the invoice, keeps the invoice's id in no_doc and
    // starts with a total of 0.
    auto header = c.prepare(
        "INSERT INTO Looksys2 (idDisplay, dateTran, TimeTran, notes, user_id, no_doc, Tot) "
        "SELECT idDisplay, date('now'), time('now'), 'r', 1, id, 0 FROM Looksys WHERE id = :i");
    auto read =
        c.prepare("SELECT items, id_item, Qty, Price, ID_uNIT, CAP FROM d_z WHERE id = :id");
    auto insert =
        c.prepare("INSERT INTO d_z2 (id_m, items, id_item, Qty, Price, Amount, ID_uNIT, CAP) "
                  "VALUES (:m, :n, :i, :q, :p, :a, :u, :c)");
    // :m stands in two places but is bound once. total() gives 0.0, not NULL, for a return without
    // lines.
    auto total = c.prepare(
        "UPDATE Looksys2 SET Tot = (SELECT total(Amount) FROM d_z2 WHERE id_m = :m) WHERE id = :m");
    std::string stockSql = "SELECT ";
    // One expression per table, joined by commas, all against the same ITEMS row, so a single step
    // yields all four movements of the item.
    const char* tables[] = {"d_z", "d_z1", "d_z2", "d_z3"};
    for (int t = 0; t < 4; ++t)
        stockSql += std::string(t ? ", " : "") +
                    stock::movementSql(tables[t], "I.ID", "I.UNIT_ONE", "I.UNIT_BOX", "I.CAP");
    stockSql += " FROM ITEMS I WHERE I.ID = :item";
    auto stockSum = c.prepare(stockSql);
    std::vector<double> ms;
    std::size_t i = 0;
    std::int64_t shown = 0, returnId = 0;
    for (auto _ : state) {
        const SalesLine& l = lines[i++ % lines.size()];
        if (l.invoice != shown) {
            // The header has its own transaction, committed before the clock starts, since making
            // the return is not part of the measured step.
            data::Transaction tx(c);
            header->bind("i", integer(l.invoice));
            header->step();
            header->reset();
            // Has to be read before the next insert on this connection, which would replace it.
            // Each line up to the next change of invoice goes under this id.
            returnId = c.lastInsertId();
            tx.commit();
            shown = l.invoice;
        }
        const auto t0 = Clock::now();
        {
            // Covers the read, the insert and the new total; the block ends before the stock is
            // summed, so the commit is timed and the sum sees committed rows.
            data::Transaction tx(c);
            read->bind("id", integer(l.line));
            read->step();
            // The values are taken out before the reset, after which the statement no longer
            // stands on the row.
            const data::Row row = readRow(*read);
            read->reset();
            // row follows the column order of the SELECT: 0 name, 1 item, 2 quantity, 3 price, 4
            // unit, 5 CAP. A change there must be repeated here.
            insert->bind("m", integer(returnId));
            insert->bind("n", row[0]);
            insert->bind("i", row[1]);
            insert->bind("q", row[2]);
            insert->bind("p", row[3]);
            // Worked out anew from quantity and price and not copied from the sale: 3 at 2.5 gives
            // 7.5.
            insert->bind("a", Value(row[2].toDouble() * row[3].toDouble()));
            insert->bind("u", row[4]);
            insert->bind("c", row[5]);
            insert->step();
            insert->reset();
            total->bind("m", integer(returnId));
            total->step();
            total->reset();
            tx.commit();
        }
        stockSum->bind("item", integer(l.item));
        stockSum->step();
        const data::Row sums = readRow(*stockSum);
        stockSum->reset();
        benchmark::DoNotOptimize(sums);
        const double d = millisecondsSince(t0);
        state.SetIterationTime(d / 1e3);
        ms.push_back(d);
    }
    percentiles(state, ms);
}

void registerReturnsBenchmarks() {
    registerManualTime("ReturnLine/dm", returnLineDataModule, 500);
    registerManualTime("ReturnLine/bare_sql", returnLineBareSql, 500);
}

// The two names must match those registered above, since the pair is given by name. The goal is 5
// ms, and 0 sets no goal for the ratio.
const bool registered =
    addBenchmarks(registerReturnsBenchmarks, {{"A return of one line with its total and stock",
                                               "ReturnLine/dm", "ReturnLine/bare_sql", 5, 0}});

} // namespace
} // namespace zumraqa::bench
