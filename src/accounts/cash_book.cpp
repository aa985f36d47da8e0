/*
 * Builds the rows of one payment method with a running balance. The totals before the range make
 * the opening row, and each document within it then moves the balance. Both come from the same
 * method filter, split at the first day, so a document is not counted twice. The run that takes
 * the data module only picks the method and passes it on to the other.
 */
#include "cash_book.h"

#include "common/dates.h"
#include "data/data_module.h"

namespace zumraqa::accounts {

using data::Value;

namespace {

// By DocumentKind.
const char* const kNotes[] = {kNoteSale,    kNoteSupply, kNoteSalesReturn, kCashNotePurchaseReturn,
                              kNoteReceipt, kNotePayment};
// Not the debit side of the account statement: receipts and payments change places, since a
// receipt credits the account but brings money in.
constexpr bool kMoneyIn[] = {true, false, false, true, true, false};

} // namespace

void CashBook::clear() {
    m_method.reset();
    m_rows.clear();
    m_period = {};
}

void CashBook::run(data::DataModule& dm, const std::string& from, const std::string& to) {
    data::Dataset& pay = *dm.Type_Pay;
    // A current row whose id is null counts as no method.
    const bool has = pay.active() && !pay.isEmpty() && !pay.isNull("id");
    run(dm.connection(), has ? std::optional<std::int64_t>(pay.integer("id")) : std::nullopt, from,
        to);
}

void CashBook::run(data::Connection& c, std::optional<std::int64_t> method, const std::string& from,
                   const std::string& to) {
    // Must come before the method is stored, because clear() resets it too.
    clear();
    m_method = method;
    m_period.FromDate = from;
    m_period.ToDate = to;

    std::vector<DatedDocument> documents;
    if (method) {
        const auto before = methodTotalsBefore(c, *method, from);
        for (int k = 0; k < kDocumentKinds; ++k)
            (kMoneyIn[k] ? m_period.v1 : m_period.v2) += before[k];
        documents = documentsBetween(c, methodDocuments(*method), from, to);
    }
    m_period.Balance_before = m_period.v1 - m_period.v2;

    m_rows.reserve(documents.size() + 1);
    // With 500 in and 200 out before the range, the row shows 300 as both Value1 and Balance; a
    // negative balance also stands in Value1. ID_No stays 0, which marks the row as no document.
    StatementRow opening;
    opening.id = 1;
    opening.DateTran = common::addDays(from, -1);
    opening.Value1 = m_period.Balance_before;
    opening.Balance = m_period.Balance_before;
    opening.Notes = kNoteOpeningBalance;
    m_rows.push_back(std::move(opening));

    // The documents come in (date, kind, number) order, all dated on or after the opening row.
    double b = m_period.Balance_before;
    // The balance starts from the opening figure, so the opening row's Value1 is not added again.
    // From 300, a sale of 120 and a payment of 70 give 420 and then 350. A document without an
    // amount is listed but leaves the balance as it was.
    for (auto& d : documents) {
        const auto k = static_cast<int>(d.kind);
        StatementRow r;
        r.id = static_cast<std::int64_t>(m_rows.size()) + 1;
        r.DateTran = std::move(d.date);
        r.ID_No = d.id;
        (kMoneyIn[k] ? r.Value1 : r.Value2) = d.amount;
        r.Notes = kNotes[k];
        b += r.Value1.value_or(0) - r.Value2.value_or(0);
        r.Balance = b;
        m_rows.push_back(std::move(r));
    }
}

} // namespace zumraqa::accounts
