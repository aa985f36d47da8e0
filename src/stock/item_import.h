#pragma once

#include "data/database.h"

#include <istream>
#include <stdexcept>
#include <string>
#include <vector>

namespace zumraqa::stock {

// The file cannot be read as an item list (its first row); nothing was stored. Failures of
// the database itself (a full disk) are data::DatabaseError, not this.
class ImportError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

struct ImportRejection {
    int line = 0; // line of the file where the row starts
    std::string reason;
};

struct ImportResult {
    int stored = 0;
    std::vector<ImportRejection> rejected;
};

// Reads items from CSV text (UTF-8, comma separated, fields in double quotes where they hold
// commas, quotes or line ends). The first row names the columns by the catalogue's field
// names: ITEM is required; ID_ITEM, COST, PRICE_ONE, PRICE_BOX, Rate, UNIT_ONE, UNIT_BOX,
// CAP, Balance_First and Type_Currency may follow in any order. Every row is checked (a
// name, sizes, numbers, known units, a code no item or barcode has yet nor an earlier row
// of the file, names as valid text and numbers within the bounds of itemProblem()); the good
// rows are stored in one transaction and each rejected row is reported with its reason. A
// header that names an unknown column throws ImportError.
ImportResult importItems(data::Connection& c, std::istream& csv);

// Splits CSV text into records of fields, with the line each record starts on.
struct CsvRecord {
    int line = 0;
    std::vector<std::string> fields;
};
std::vector<CsvRecord> parseCsv(std::istream& in);

} // namespace zumraqa::stock
