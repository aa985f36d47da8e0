#pragma once

#include "data/database.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace zumraqa::shell {
class Interaction;
}

namespace zumraqa::demo {

// Fast loading of many rows into a new database file: the non-unique indexes of the
// loaded tables are dropped and rebuilt afterwards from their own stored definitions, the
// documents' running totals by method and month (data::methodTotalsKept) summed afterwards,
// the file is written without a rollback journal or syncs, and the work is committed in
// large batches. finish() puts the file back to its normal settings; a load that does not
// finish leaves a file that must be thrown away.
class DemoBulkLoad {
public:
    DemoBulkLoad(data::Connection& c, const std::vector<std::string>& tables);
    ~DemoBulkLoad();
    DemoBulkLoad(const DemoBulkLoad&) = delete;
    DemoBulkLoad& operator=(const DemoBulkLoad&) = delete;

    // Counts one written row; commits the batch when it is full.
    void rowWritten() {
        if (++m_inBatch >= kRowsPerCommit) commitBatch();
    }
    // Commits, rebuilds the dropped indexes (reporting them through `ui`) and restores
    // the normal journal and sync settings.
    void finish(shell::Interaction* ui);

    static constexpr std::int64_t kRowsPerCommit = 200000;

private:
    struct Index {
        std::string name, sql;
    };
    void commitBatch();
    void restoreSettings();

    data::Connection& m_conn;
    std::string m_journalMode, m_synchronous, m_cacheSize;
    std::vector<Index> m_dropped;
    std::optional<data::Transaction> m_tx;
    std::int64_t m_inBatch = 0;
    bool m_finished = false;
};

} // namespace zumraqa::demo
