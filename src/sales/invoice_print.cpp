#include "invoice_print.h"

#include "sales.h"

#include "common/dates.h"
#include "common/text.h"
#include "data/data_module.h"
#include "data/database.h"
#include "peripherals/png_writer.h"
#include "peripherals/qr_code.h"

#include <cmath>
#include <cstdio>

namespace zumraqa::sales {

using data::Value;

std::string shortDate(const std::string& stored) { return common::shortDate(stored); }

std::string plainNumber(const Value& v) {
    if (v.isNull()) return {};
    if (v.isInt()) return std::to_string(v.toInt());
    const double d = v.toDouble();
    if (d == std::floor(d) && std::fabs(d) < 1e15) {
        char buf[32];
        std::snprintf(buf, sizeof buf, "%.0f", d);
        return buf;
    }
    // Fifteen significant digits, as a double is shown when nothing else is asked.
    char buf[40];
    std::snprintf(buf, sizeof buf, "%.15g", d);
    return buf;
}

std::string invoiceQrText(const std::string& customerName, const std::string& invoiceId,
                          const std::string& dateText, const Value& tot) {
    return common::trimmed("namecustomer:" + common::trimmed(customerName) + "Invoice.No: " +
                           common::trimmed(invoiceId) + " Date :" + dateText + " Total" + plainNumber(tot));
}

std::vector<std::uint8_t> invoiceQrPng(const std::string& text) {
    const auto m = peripherals::encodeQr(text, peripherals::QrMode::Auto, peripherals::kDefaultQuietZone);
    if (m.empty()) return {};
    return peripherals::encodeGreyPng(m.columns(), m.rows(), peripherals::qrPixels(m, 1));
}

InvoiceQr currentInvoiceQr(const data::Dataset& header) {
    if (!header.active() || header.isEmpty()) return {};
    InvoiceQr qr;
    qr.text = invoiceQrText(header.text("NameSt"), header.text("id"), shortDate(header.text("dateTran")),
                            header.value("Tot"));
    qr.png = invoiceQrPng(qr.text);
    return qr;
}

void InvoicePrint::showing() {
    m_hasRow = false;
    m_row = {};
}

void InvoicePrint::prepare(Sales& s) {
    auto& dm = s.dm();
    auto& h = s.header();
    const std::string name = common::trimmed(h.text("NameSt"));
    double bal = 0, balNow = 0;
    std::string date;
    m_statement.clear();
    if (!name.empty()) {
        const std::string today = s.clock().today();
        const std::string from = common::addDays(today, -30);
        const Value account = h.value("StNo");
        // The statement screen stands on the find query's row: put it on the invoice's own
        // account, whatever other names the pattern also matches.
        auto& find = *dm.ABSQuery_find;
        find.close();
        find.setParam("s121", Value("%" + name + "%"));
        find.open();
        const bool found = !account.isNull() && find.locate("no_st", account);
        if (s.statementRefresh()) s.statementRefresh()(name);
        if (found) {
            m_statement.run(dm.connection(), account.toInt(), find.amount("bal"), from, today);
        } else if (!account.isNull()) {
            // The name was changed since the account was chosen: the account still counts.
            const std::vector<std::pair<std::string, Value>> p{{"a", account}};
            if (data::queryScalar(dm.connection(), "SELECT count(*) FROM STUDENT WHERE no_st = :a", p).toInt() > 0)
                m_statement.run(dm.connection(), account.toInt(),
                                data::queryScalar(dm.connection(), "SELECT bal FROM STUDENT WHERE no_st = :a", p)
                                    .toDouble(),
                                from, today);
        }
        bal = m_statement.bal121();
        balNow = m_statement.bal121_now();
        date = m_statement.date121();
    }

    // A zero balance blanks its line, so no earlier print's figure is left on this one.
    m_hasRow = true;
    m_row.Balance = bal != 0 ? Value(bal) : Value();
    m_row.Date_last = bal != 0 && !date.empty() ? Value(date) : Value();
    m_row.outBal = bal != 0 ? kOutstandingLabel : "";
    m_row.Balance_now = balNow != 0 ? Value(balNow) : Value();
    m_row.outBal_now = balNow != 0 ? kGrossTotalLabel : "";
    const InvoiceQr qr = currentInvoiceQr(h);
    m_row.LOGO = qr.png;

    // The header is saved with the lines' sum; a posted invoice is final and is not written.
    if (!h.active() || h.isEmpty()) return;
    auto& sum = s.sum();
    if (sum.active())
        sum.refresh();
    else
        sum.open();
    const bool editing =
        h.state() == data::DatasetState::Edit || h.state() == data::DatasetState::Insert;
    if (editing || (!s.posted() && h.amount("Tot") != sum.amount("s"))) s.save();
}

} // namespace zumraqa::sales
