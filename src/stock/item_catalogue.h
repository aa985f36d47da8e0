#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace zumraqa::data {
class DataModule;
}
namespace zumraqa::shell {
class Interaction;
}

namespace zumraqa::stock {

// The operations of the item catalogue over DM.iTEMS and DM.barcode, with the screen's
// questions and messages. Each returns true when it changed something.
class ItemCatalogue {
public:
    ItemCatalogue(data::DataModule& dm, shell::Interaction& ui) : m_dm(dm), m_ui(ui) {}

    void append();
    void edit();
    // Asks before posting the pending item; nothing happens while nothing is pending.
    bool save();
    void cancel();
    // After the supervisor code (a wrong code or a cancelled prompt stops silently) and a
    // question. An item named by invoice lines is refused by the stock rules.
    bool remove();
    // Through the item search: the catalogue moves to the item chosen there.
    bool search();
    // Adds `text` (blanks trimmed) as an extra barcode of the current item unless some item's
    // code or extra barcode is already that code.
    bool addBarcode(const std::string& text);
    // Multiplies the three selling prices of every item by the rate, after the price-rate
    // code; all items change or none.
    bool applyPriceRate(const std::string& rateText);

    static constexpr const char* kSaveQuestion = "هل تريد حفظ البيانات ";
    static constexpr const char* kDeleteQuestion = "do you want to delete this record ?";
    static constexpr const char* kRateMissing = "عفواً يجب ادخال النسبة اولا ً";
    static constexpr const char* kWrongCode = "عفواً .... كلمة المرور غير صحيحة ";
    static constexpr const char* kBarcodeTooLong =
        "عفواً الباركود اطول من 20 حرفاً / a barcode holds at most 20 characters";

private:
    bool editing() const;

    data::DataModule& m_dm;
    shell::Interaction& m_ui;
};

} // namespace zumraqa::stock
