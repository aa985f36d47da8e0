#pragma once

#include <functional>

#include "data/dataset.h"

namespace zumraqa::ui {

// Observes one dataset for as long as it lives and passes every event on. The dataset must
// outlive the watch (the data module outlives its screens).
class DatasetWatch : public data::DatasetObserver {
public:
    using Callback = std::function<void(data::DatasetEvent)>;
    explicit DatasetWatch(Callback callback) : m_callback(std::move(callback)) {}
    ~DatasetWatch() override { watch(nullptr); }
    DatasetWatch(const DatasetWatch&) = delete;
    DatasetWatch& operator=(const DatasetWatch&) = delete;

    void watch(data::Dataset* ds);
    data::Dataset* dataset() const { return m_dataset; }

private:
    void datasetChanged(data::Dataset&, data::DatasetEvent ev) override { m_callback(ev); }

    Callback m_callback;
    data::Dataset* m_dataset = nullptr;
};

} // namespace zumraqa::ui
