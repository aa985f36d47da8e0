/*
 * Prepares a connection for mass inserts and undoes that afterwards. The constructor saves three
 * settings, drops the plain indexes and opens a transaction, which commitBatch() replaces each
 * time a batch is full. finish() commits the last batch, runs the saved index statements, rebuilds
 * the totals and restores the settings.
 */
#include "demo_bulk_load.h"

#include "data/schema.h"
#include "shell/interaction.h"

namespace zumraqa::demo {

using shell::Interaction;

DemoBulkLoad::DemoBulkLoad(data::Connection& c, const std::vector<std::string>& tables)
    : m_conn(c) {
    m_journalMode = data::queryScalar(m_conn, "PRAGMA journal_mode").toString();
    m_synchronous = data::queryScalar(m_conn, "PRAGMA synchronous").toString();
    m_cacheSize = data::queryScalar(m_conn, "PRAGMA cache_size").toString();
    // journal_mode answers with a row, which execute() discards.
    m_conn.execute(
        "PRAGMA journal_mode = OFF; PRAGMA synchronous = OFF; PRAGMA cache_size = -262144");
    // Unique indexes are stored as CREATE UNIQUE INDEX, so the pattern passes them by and they
    // stay in force during the load.
    auto st = m_conn.prepare(
        "SELECT name, sql FROM sqlite_master WHERE type = 'index' AND lower(tbl_name) = "
        "lower(:t) AND sql LIKE 'CREATE INDEX %' ORDER BY name");
    for (const auto& t : tables) {
        st->reset();
        st->bind("t", data::Value(t));
        while (st->step())
            m_dropped.push_back({st->column(0).toString(), st->column(1).toString()});
    }
    for (const auto& ix : m_dropped)
        m_conn.execute("DROP INDEX " + data::Connection::quote(ix.name));
    // The documents' running totals by method and month are summed once at the end rather
    // than kept row by row.
    data::dropMethodTotals(m_conn);
    // Opened last, because SQLite does not change the synchronous setting inside a transaction.
    m_tx.emplace(m_conn);
}

DemoBulkLoad::~DemoBulkLoad() {
    if (m_finished) return;
    // The open transaction has to end before the settings can change back. Dropped indexes are not
    // rebuilt on this path, and an exception must not leave a destructor.
    m_tx.reset();
    try {
        restoreSettings();
    } catch (...) {
    }
}

void DemoBulkLoad::commitBatch() {
    m_tx->commit();
    m_tx.emplace(m_conn);
    m_inBatch = 0;
}

void DemoBulkLoad::finish(Interaction* ui) {
    m_tx->commit();
    m_tx.reset();
    const std::string caption = "بناء الفهارس / building indexes";
    const auto total = static_cast<long long>(m_dropped.size());
    long long done = 0;
    for (const auto& ix : m_dropped) {
        if (ui) ui->progress(caption, done, total);
        m_conn.execute(ix.sql);
        ++done;
    }
    if (ui && total) {
        ui->progress(caption, total, total);
        ui->progress(caption, 0, 0);
    }
    data::rebuildMethodTotals(m_conn);
    restoreSettings();
    m_finished = true;
}

void DemoBulkLoad::restoreSettings() {
    // PRAGMA takes no parameters; the values are the engine's own answers read above.
    m_conn.execute("PRAGMA journal_mode = " + m_journalMode + "; PRAGMA synchronous = " +
                   m_synchronous + "; PRAGMA cache_size = " + m_cacheSize);
}

} // namespace zumraqa::demo
