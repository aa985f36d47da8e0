/*
 * Writes titles and rows to a one-sheet, right-to-left .xlsx file with libxlsxwriter. Column
 * widths are gathered while the cells are written and applied at the end. Failure to create or
 * close the workbook is thrown as a runtime_error.
 */
#include "xlsx_export.h"

#include <algorithm>
#include <stdexcept>
#include <xlsxwriter.h>

namespace zumraqa::stock {

namespace {
// Counts characters and not bytes by skipping UTF-8 continuation bytes, which have the form
// 10xxxxxx. Three Arabic letters take six bytes and count as 3.
std::size_t displayWidth(const std::string& s) {
    std::size_t n = 0;
    for (unsigned char c : s)
        n += (c & 0xC0) != 0x80;
    return n;
}
} // namespace

void writeXlsx(const std::string& path, const std::vector<std::string>& titles,
               const std::vector<std::vector<data::Value>>& rows,
               const std::function<void(long long, long long)>& progress) {
    lxw_workbook* book = workbook_new(path.c_str());
    if (!book) throw std::runtime_error("cannot write the spreadsheet " + path);
    lxw_worksheet* sheet = workbook_add_worksheet(book, nullptr);
    worksheet_right_to_left(sheet);
    lxw_format* bold = workbook_add_format(book);
    format_set_bold(bold);
    std::vector<std::size_t> widths(titles.size());
    for (std::size_t c = 0; c < titles.size(); ++c) {
        worksheet_write_string(sheet, 0, static_cast<lxw_col_t>(c), titles[c].c_str(), bold);
        widths[c] = displayWidth(titles[c]);
    }
    const auto total = static_cast<long long>(rows.size());
    for (std::size_t r = 0; r < rows.size(); ++r) {
        const auto row = static_cast<lxw_row_t>(r + 1);
        // Both limits matter: a short row leaves its last cells blank, and values beyond the
        // titles are dropped, which keeps widths[c] in range.
        for (std::size_t c = 0; c < titles.size() && c < rows[r].size(); ++c) {
            const data::Value& v = rows[r][c];
            const auto col = static_cast<lxw_col_t>(c);
            // A null leaves the cell blank, so it cannot be mistaken for a zero.
            if (v.isNull()) continue;
            if (v.isInt() || v.isReal()) {
                worksheet_write_number(sheet, row, col, v.toDouble(), nullptr);
                widths[c] = std::max(widths[c], v.toString().size());
            } else {
                const std::string s = v.toString();
                worksheet_write_string(sheet, row, col, s.c_str(), nullptr);
                widths[c] = std::max(widths[c], displayWidth(s));
            }
        }
        // Reports the first row, then every 500th after it, and the last: 1200 rows give 1, 501,
        // 1001 and 1200. The function may be empty.
        if (progress && (r % 500 == 0 || r + 1 == rows.size()))
            progress(static_cast<long long>(r + 1), total);
    }
    // Two characters of room are added after the cap of 60, so a width of 10 becomes 12 and one of
    // 90 becomes 62.
    for (std::size_t c = 0; c < widths.size(); ++c)
        worksheet_set_column(sheet, static_cast<lxw_col_t>(c), static_cast<lxw_col_t>(c),
                             static_cast<double>(std::min<std::size_t>(widths[c], 60) + 2),
                             nullptr);
    // The file is put together and saved here, so a full disk or a locked file shows up only now.
    // The call also frees the workbook, which must not be used afterwards.
    const lxw_error e = workbook_close(book);
    if (e != LXW_NO_ERROR)
        throw std::runtime_error("cannot write the spreadsheet " + path + ": " + lxw_strerror(e));
}

} // namespace zumraqa::stock
