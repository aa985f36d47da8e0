/*
 * Loads items from CSV into ITEMS: parseCsv() cuts the text into records, and importItems() maps
 * the first record to columns, then checks and inserts the others one by one. A bad header throws
 * before anything is written, whereas a bad row is only noted in the result and the run goes on.
 * All inserts share one prepared statement and one transaction, so an exception in between leaves
 * none of the rows committed.
 */
#include "item_import.h"

#include "common/text.h"

#include "data/schema.h"
#include "item_catalogue.h"
#include "stock.h"

#include <algorithm>
#include <cmath>
#include <iterator>
#include <optional>
#include <set>
#include <stdexcept>

namespace zumraqa::stock {

using data::Value;

std::vector<CsvRecord> parseCsv(std::istream& in) {
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // A byte order mark would otherwise become part of the first column name and make it unknown.
    if (text.rfind("\xEF\xBB\xBF", 0) == 0) text.erase(0, 3);
    std::vector<CsvRecord> out;
    CsvRecord rec;
    std::string field;
    bool quoted = false, any = false;
    int line = 1;
    rec.line = 1;
    auto endField = [&] {
        rec.fields.push_back(field);
        field.clear();
    };
    auto endRecord = [&] {
        endField();
        // Blank lines are no rows.
        if (!(rec.fields.size() == 1 && rec.fields[0].empty())) out.push_back(rec);
        // The line end was counted before this call, so `line` is already the line on which the
        // next record starts.
        rec = CsvRecord{};
        rec.line = line;
        any = false;
    };
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char ch = text[i];
        if (quoted) {
            if (ch == '"') {
                // A doubled quote inside quotes stands for one quote: "a""b" gives a"b.
                if (i + 1 < text.size() && text[i + 1] == '"') {
                    field += '"';
                    ++i;
                } else {
                    quoted = false;
                }
            } else {
                if (ch == '\n') ++line;
                field += ch;
            }
            continue;
        }
        any = true;
        // A carriage return outside quotes is dropped, so files with CRLF and LF line ends read
        // alike.
        if (ch == '"')
            quoted = true;
        else if (ch == ',')
            endField();
        else if (ch == '\r')
            continue;
        else if (ch == '\n') {
            ++line;
            endRecord();
        } else
            field += ch;
    }
    // The last record may lack a line end.
    if (any || !field.empty() || !rec.fields.empty()) endRecord();
    return out;
}

namespace {

enum class Kind { Text, Number, Integer };
// `size` is the most characters a Text column takes; the other kinds leave it 0 and unread.
struct Column {
    const char* name;
    Kind kind;
    int size;
};
// These names go into the INSERT as column and parameter names, so the SQL text does not contain a
// name as typed in the file.
constexpr Column kColumns[] = {
    {"ID_ITEM", Kind::Text, 30},
    {"ITEM", Kind::Text, 45},
    {"COST", Kind::Number, 0},
    {"PRICE_ONE", Kind::Number, 0},
    {"PRICE_BOX", Kind::Number, 0},
    {"Rate", Kind::Number, 0},
    {"UNIT_ONE", Kind::Integer, 0},
    {"UNIT_BOX", Kind::Integer, 0},
    {"CAP", Kind::Number, 0},
    {"Balance_First", Kind::Number, 0},
    {"Type_Currency", Kind::Integer, 0},
};

} // namespace

ImportResult importItems(data::Connection& c, std::istream& csv) {
    const std::vector<CsvRecord> records = parseCsv(csv);
    ImportResult result;
    if (records.empty()) return result;

    // Which catalogue column each CSV column fills.
    std::vector<const Column*> map;
    bool hasName = false;
    for (const std::string& h : records[0].fields) {
        const std::string name = common::trimmed(h);
        const Column* col = nullptr;
        // Case is ignored, and `col` points into kColumns, so two spellings of one column are
        // found as duplicates below.
        for (const Column& k : kColumns)
            if (data::iequals(name, k.name)) col = &k;
        if (!col) throw ImportError("unknown column '" + name + "' in the first row");
        if (std::find(map.begin(), map.end(), col) != map.end())
            throw ImportError("the column " + name + " is named twice");
        hasName = hasName || std::string(col->name) == "ITEM";
        map.push_back(col);
    }
    if (!hasName) throw ImportError("the first row names no ITEM column");

    std::set<std::int64_t> units;
    {
        auto st = c.prepare("SELECT id FROM Unit_Item");
        while (st->step())
            units.insert(st->column(0).toInt());
    }

    // A header of ITEM,COST gives INSERT INTO ITEMS (ITEM, COST) VALUES (:ITEM, :COST).
    std::string sql = "INSERT INTO ITEMS (", values;
    for (const Column* col : map) {
        sql += std::string(values.empty() ? "" : ", ") + col->name;
        values += std::string(values.empty() ? ":" : ", :") + col->name;
    }
    sql += ") VALUES (" + values + ")";

    data::Transaction tx(c);
    auto insert = c.prepare(sql);
    std::set<std::string> codesInFile;
    for (std::size_t r = 1; r < records.size(); ++r) {
        const CsvRecord& rec = records[r];
        auto reject = [&](std::string why) {
            result.rejected.push_back({rec.line, std::move(why)});
        };
        if (rec.fields.size() != map.size()) {
            reject("expected " + std::to_string(map.size()) + " fields, found " +
                   std::to_string(rec.fields.size()));
            continue;
        }
        std::vector<Value> vals;
        std::optional<std::string> why;
        std::string code;
        // The first problem ends the loop and can leave `vals` shorter than `map`; later steps use
        // `vals` only when no problem was found.
        for (std::size_t i = 0; i < map.size() && !why; ++i) {
            const Column& col = *map[i];
            const std::string t = common::trimmed(rec.fields[i]);
            const std::string name = col.name;
            if (col.kind == Kind::Text) {
                if (name == "ITEM" && t.empty())
                    why = "the item name is empty";
                else if (common::utf8Length(t) > static_cast<std::size_t>(col.size))
                    why = name + " is longer than " + std::to_string(col.size) + " characters";
                if (name == "ID_ITEM") code = t;
                vals.push_back(t.empty() && name == "ID_ITEM" ? Value() : Value(t));
                continue;
            }
            if (t.empty()) {
                vals.push_back(Value());
                continue;
            }
            const auto n = common::parseNumber(t);
            if (!n) {
                why = name + " is not a number: '" + t + "'";
            } else if (col.kind == Kind::Integer) {
                // 3.0 is taken as 3 and 2.5 is refused. The 9e15 bound lies below 2^53, up to
                // which a double holds whole numbers exactly.
                if (*n != std::floor(*n) || std::fabs(*n) > 9e15)
                    why = name + " is not a whole number: '" + t + "'";
                else if ((name == "UNIT_ONE" || name == "UNIT_BOX") &&
                         !units.count(static_cast<std::int64_t>(*n)))
                    why = "no unit " + t + " in the units list";
                vals.push_back(Value(static_cast<long long>(*n)));
            } else {
                vals.push_back(Value(*n));
            }
        }
        if (!why) {
            // The bounds and text rules every item is stored under, whichever way it comes.
            const std::string problem = itemProblem([&](const char* field) -> std::optional<Value> {
                // A column the file does not have yields nullopt, which itemProblem() passes over.
                for (std::size_t i = 0; i < map.size(); ++i)
                    if (data::iequals(map[i]->name, field)) return vals[i];
                return std::nullopt;
            });
            if (!problem.empty()) why = problem;
        }
        if (!why && !code.empty() && (codesInFile.count(code) || codeInUse(c, code)))
            why = "the code " + code + " belongs to another item or barcode already";
        if (why) {
            reject(*why);
            continue;
        }
        // The statement is reused, so the previous row's state and values are cleared first.
        insert->reset();
        insert->clearBindings();
        for (std::size_t i = 0; i < map.size(); ++i)
            insert->bind(map[i]->name, vals[i]);
        insert->step();
        // Only stored rows claim their code, so a later row may use the code of a rejected one.
        if (!code.empty()) codesInFile.insert(code);
        ++result.stored;
    }
    insert.reset();
    tx.commit();
    return result;
}

} // namespace zumraqa::stock
