#include "item_movement.h"

namespace zumraqa::stock {

using data::FieldType;
using data::QueryDataset;

ItemMovement::ItemMovement(data::Connection& c) {
    m_q5 = std::make_unique<QueryDataset>(c, "ABSQuery5", "Select *\nFrom items");
    m_q5->setKeyedLookup({"ID"}, "Select *\nFrom items where ID = :k0");
    auto lines = [&](const char* name, const char* table) {
        auto q = std::make_unique<QueryDataset>(c, name,
                                                std::string("Select id_item,Qty,id_m\nfrom ") +
                                                    table + "\nwhere id_item=:id121");
        q->setFieldType("id_item", FieldType::Integer);
        q->setFieldType("Qty", FieldType::Float);
        q->setFieldType("id_m", FieldType::Integer);
        q->setParam("id121", data::Value());
        q->addLookupField("Lookup_item", FieldType::Text, 55, {"id_item"}, *m_q5, {"ID"}, "ITEM");
        return q;
    };
    m_q1 = lines("ABSQuery1", "D_z");
    m_q2 = lines("ABSQuery2", "D_z1");
    m_q3 = lines("ABSQuery3", "D_z2");
    m_q4 = lines("ABSQuery4", "D_z3");
}

ItemMovement::~ItemMovement() {
    for (auto* q : {m_q1.get(), m_q2.get(), m_q3.get(), m_q4.get(), m_q5.get()})
        q->close();
}

void ItemMovement::open() {
    for (auto* q : {m_q5.get(), m_q1.get(), m_q2.get(), m_q3.get(), m_q4.get()})
        q->open();
}

void ItemMovement::showItem(std::int64_t itemId) {
    m_q5->open();
    for (auto* q : {m_q1.get(), m_q2.get(), m_q3.get(), m_q4.get()}) {
        q->close();
        q->setParam("id121", data::Value(static_cast<long long>(itemId)));
        q->open();
    }
}

} // namespace zumraqa::stock
