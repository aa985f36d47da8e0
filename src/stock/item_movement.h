#pragma once

#include "data/query_dataset.h"

#include <cstdint>
#include <memory>

namespace zumraqa::stock {

// Every invoice line of one item, one query per kind of line (sales, supply, sales returns,
// purchase returns), each with the item's name looked up in the catalogue.
class ItemMovement {
public:
    explicit ItemMovement(data::Connection& c);
    ~ItemMovement();

    data::QueryDataset& sales() { return *m_q1; }           // ABSQuery1
    data::QueryDataset& supply() { return *m_q2; }          // ABSQuery2
    data::QueryDataset& salesReturns() { return *m_q3; }    // ABSQuery3
    data::QueryDataset& purchaseReturns() { return *m_q4; } // ABSQuery4
    data::QueryDataset& items() { return *m_q5; }           // ABSQuery5

    // Opens every query; without an item the line queries hold no rows.
    void open();
    // Reads the lines of the item anew.
    void showItem(std::int64_t itemId);

private:
    std::unique_ptr<data::QueryDataset> m_q5, m_q1, m_q2, m_q3, m_q4;
};

} // namespace zumraqa::stock
