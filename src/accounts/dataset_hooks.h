#pragma once

// Inside the accounts library only: how the chart and the journal attach their rules to the
// data module's shared datasets.

#include "data/dataset.h"

#include <functional>
#include <utility>
#include <vector>

namespace zumraqa::accounts {

// Rules attached to a shared dataset's handlers beside those other objects attached: each one
// runs after the handler it found in its slot (an around-post runs inside the one it found).
// restore() (and the destructor) puts back what each slot held before; rules attached to the
// same slot afterwards go with it, so objects sharing a dataset are released in the reverse
// order of their making.
class DatasetHooks {
public:
    using Handler = std::function<void(data::Dataset&)>;
    using Around = std::function<void(data::Dataset&, const std::function<void()>&)>;

    DatasetHooks() = default;
    DatasetHooks(const DatasetHooks&) = delete;
    DatasetHooks& operator=(const DatasetHooks&) = delete;
    ~DatasetHooks() { restore(); }

    void add(Handler& slot, Handler rule) {
        m_handlers.emplace_back(&slot, slot);
        if (Handler previous = slot)
            slot = [previous, rule](data::Dataset& d) {
                previous(d);
                rule(d);
            };
        else
            slot = std::move(rule);
    }

    void around(Around& slot, Around rule) {
        m_arounds.emplace_back(&slot, slot);
        if (Around previous = slot)
            slot = [previous, rule](data::Dataset& d, const std::function<void()>& post) {
                previous(d, [&] { rule(d, post); });
            };
        else
            slot = std::move(rule);
    }

    void restore() {
        for (auto it = m_handlers.rbegin(); it != m_handlers.rend(); ++it)
            *it->first = std::move(it->second);
        for (auto it = m_arounds.rbegin(); it != m_arounds.rend(); ++it)
            *it->first = std::move(it->second);
        m_handlers.clear();
        m_arounds.clear();
    }

private:
    std::vector<std::pair<Handler*, Handler>> m_handlers;
    std::vector<std::pair<Around*, Around>> m_arounds;
};

} // namespace zumraqa::accounts
