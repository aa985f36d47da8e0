/*
 * Runs the item catalogue's commands on the current row of iTEMS, asking through m_ui where a
 * question or a code is due. The rules for a valid item and for deletion are applied by the
 * dataset handlers of installStockRules(), which post() and remove() set off and which can stop a
 * call with an exception. Changes therefore go through the datasets and are not written by SQL
 * here.
 */
#include "item_catalogue.h"

#include "common/text.h"

#include "data/data_module.h"
#include "data/errors.h"
#include "shell/codes.h"
#include "shell/interaction.h"
#include "stock.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>

namespace zumraqa::stock {

using data::DatasetState;
using data::Value;
using shell::Answer;
using shell::Buttons;

bool ItemCatalogue::editing() const {
    const auto s = m_dm.iTEMS->state();
    return s == DatasetState::Edit || s == DatasetState::Insert;
}

void ItemCatalogue::append() {
    m_dm.iTEMS->append();
}

void ItemCatalogue::edit() {
    m_dm.iTEMS->edit();
}

// Answering no drops the pending changes, and false then means the same as with nothing pending:
// no item was stored.
bool ItemCatalogue::save() {
    if (!editing()) return false;
    if (m_ui.confirm(kSaveQuestion, Buttons::YesNo) == Answer::Yes) {
        m_dm.iTEMS->post();
        return true;
    }
    m_dm.iTEMS->cancel();
    return false;
}

void ItemCatalogue::cancel() {
    if (editing()) m_dm.iTEMS->cancel();
}

bool ItemCatalogue::remove() {
    const auto code = m_ui.askText("PasswordDlg1", true);
    if (!code || !shell::checkCode(m_dm.connection(), shell::Code::Supervisor, *code)) return false;
    data::Dataset& items = *m_dm.iTEMS;
    if (items.isEmpty()) return false;
    if (m_ui.confirm(kDeleteQuestion, Buttons::YesNo) != Answer::Yes) return false;
    // The item and its barcodes go together or not at all.
    data::Transaction tx(m_dm.connection());
    // remove() sets off the beforeDelete and afterDelete handlers, and the latter deletes the
    // barcodes, hence the transaction around this one call.
    items.remove();
    tx.commit();
    return true;
}

bool ItemCatalogue::search() {
    if (m_ui.showModal("F_QUERY_FIND_ITEM") != Answer::Ok) return false;
    data::Dataset& found = *m_dm.ABSQuery_FIND_ITEM_byname;
    if (found.isEmpty()) return false;
    return m_dm.iTEMS->locate("ID", found.value("ID"));
}

bool ItemCatalogue::addBarcode(const std::string& text) {
    const std::string code = common::trimmed(text);
    data::Dataset& items = *m_dm.iTEMS;
    if (code.empty() || items.isEmpty()) return false;
    // The barcode column holds 20 characters: a longer code would be stored cut short.
    if (common::utf8Length(code) > 20) {
        m_ui.warn(kBarcodeTooLong);
        return false;
    }
    if (codeInUse(m_dm.connection(), code)) {
        m_ui.warn(kBarcodeExists);
        return false;
    }
    if (editing()) items.post(); // the barcode belongs to a stored item
    data::Dataset& barcodes = *m_dm.barcode;
    barcodes.append();
    try {
        barcodes.setValue("barcode", Value(code));
        barcodes.post();
    } catch (...) {
        // A refused or failed post would leave the new barcode row pending, so it is dropped
        // before the error goes on.
        barcodes.cancel();
        throw;
    }
    return true;
}

bool ItemCatalogue::applyPriceRate(const std::string& rateText) {
    if (rateText.empty()) {
        m_ui.warn(kRateMissing);
        return false;
    }
    const auto rate = common::parseNumber(rateText);
    if (!rate) {
        m_ui.error("'" + common::trimmed(rateText) + "' is not a valid floating point value");
        return false;
    }
    const auto code = m_ui.askText("PasswordDlg1", true);
    if (!code) return false;
    if (!shell::checkCode(m_dm.connection(), shell::Code::PriceRate, *code)) {
        m_ui.warn(kWrongCode);
        return false;
    }
    data::Dataset& items = *m_dm.iTEMS;
    // The loop moves through the rows, so a pending item is posted first; this happens before the
    // transaction and stays stored if the repricing fails.
    if (editing()) items.post();
    data::Transaction tx(m_dm.connection());
    try {
        for (items.first(); !items.eof(); items.next()) {
            items.edit();
            // A missing price stays missing instead of becoming 0. With rate 1.1 a price of 200
            // becomes 220.
            for (const char* f : {"PRICE_ONE", "PRICE_BOX", "Rate"})
                if (!items.isNull(f)) items.setValue(f, Value(*rate * items.amount(f)));
            items.post();
        }
        tx.commit();
    } catch (...) {
        // The rows already rewritten are rolled back: show the stored prices again.
        items.cancel();
        // A failing refresh is swallowed so that the caller gets the error that stopped the
        // repricing.
        try {
            items.refresh();
        } catch (...) {
        }
        throw;
    }
    items.first();
    return true;
}

} // namespace zumraqa::stock
