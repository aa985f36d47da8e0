#include "sales_returns.h"

namespace zumraqa::sales {

std::string returnNote(const std::string& invoiceDate, std::int64_t invoiceId) {
    return kReturnNotePrefix + invoiceDate + std::to_string(invoiceId);
}

SalesReturns::SalesReturns(data::DataModule& dm, shell::Interaction& ui, Sales& sales,
                           std::function<std::int64_t()> userId, Clock clock)
    : m_dm(dm), m_ui(ui), m_sales(sales), m_userId(std::move(userId)), m_clock(std::move(clock)) {
    m_unitChoice = [] { return 0; };
}
SalesReturns::~SalesReturns() = default;
void SalesReturns::showing() {}
bool SalesReturns::posted() const { return false; }
std::optional<std::int64_t> SalesReturns::invoiceOf() { return std::nullopt; }
bool SalesReturns::addForShownInvoice() { return false; }
bool SalesReturns::copySalesLine() { return false; }
bool SalesReturns::addItem() { return false; }
bool SalesReturns::postLine() { return false; }
bool SalesReturns::deleteLine() { return false; }
bool SalesReturns::post() { return false; }
bool SalesReturns::deleteReturn() { return false; }
void SalesReturns::atomically(const std::function<void()>& f) { f(); }

} // namespace zumraqa::sales
