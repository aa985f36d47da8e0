/*
 * Shows the invoice lines of one item through four queries that differ only in name and table,
 * built by one lambda in the constructor. open() or showItem() has to run before rows can be read,
 * and showItem() is what gives the queries their item. The fifth query holds the items and serves
 * the other four as lookup source, so it is opened first and closed last.
 */
#include "item_movement.h"

#include "stock.h"

namespace zumraqa::stock {

using data::FieldType;
using data::QueryDataset;

ItemMovement::ItemMovement(data::Connection& c) {
    m_q5 = std::make_unique<QueryDataset>(c, "ABSQuery5", "Select *\nFrom items");
    m_q5->setKeyedLookup({"ID"}, "Select *\nFrom items where ID = :k0");
    auto lines = [&](const char* name, const char* table) {
        // Qty in pieces, so that the lines add up to the balance; the quantity and the unit
        // as the line was entered beside it.
        auto q = std::make_unique<QueryDataset>(
            c, name,
            "Select L.id_item, " + piecesSql("L", "I.UNIT_ONE", "I.UNIT_BOX", "I.CAP") +
                " as Qty, L.id_m, L.Qty as Qty_Entered, U.unit as unit\nfrom " + table +
                " L\nleft join ITEMS I on I.ID = L.id_item\nleft join Unit_Item U on U.id = L.ID_uNIT"
                "\nwhere L.id_item=:id121\norder by L.id");
        q->setFieldType("id_item", FieldType::Integer);
        q->setFieldType("Qty", FieldType::Float);
        q->setFieldType("id_m", FieldType::Integer);
        q->setFieldType("Qty_Entered", FieldType::Float);
        q->setFieldType("unit", FieldType::Text);
        // A comparison with null matches no row, so the query opens empty until an item is set.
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
        // Reopening runs the query with the new item, and reads the lines again when the same item
        // is shown twice.
        q->close();
        q->setParam("id121", data::Value(static_cast<long long>(itemId)));
        q->open();
    }
}

} // namespace zumraqa::stock
