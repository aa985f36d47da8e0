/*
 * Moves the registration from the old dataset to the new; null only unregisters.
 */
#include "dataset_watch.h"

namespace zumraqa::ui {

void DatasetWatch::watch(data::Dataset* ds) {
    if (ds == m_dataset) return;
    if (m_dataset) m_dataset->removeObserver(this);
    m_dataset = ds;
    if (m_dataset) m_dataset->addObserver(this);
}

} // namespace zumraqa::ui
