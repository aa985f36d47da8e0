// QR symbols as PNG files, without Qt and without a display.
#include "cli.h"
#include "peripherals/png_writer.h"
#include "peripherals/qr_code.h"

#include <charconv>

namespace zumraqa::cli {
namespace {

// Turns one text into a QR symbol and writes it as a greyscale PNG. The registered verb calls
// runQr, which checks the arguments, encodes the text to a matrix of modules and expands that to
// pixels. The file is written only after all this, so a bad option or a text the mode cannot carry
// leaves no file behind. Numeric options pass through wholeNumber, which throws UsageError for
// anything outside its inclusive range.
int wholeNumber(const std::string& text, const char* option, int min, int max) {
    int v = 0;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
    // from_chars stops at the first character it cannot use, so "12x" yields 12 with end short of
    // the text's end and is refused. A number too big for int sets ec.
    if (ec != std::errc() || end != text.data() + text.size() || text.empty() || v < min || v > max)
        throw UsageError(std::string("--") + option + " takes a whole number from " +
                         std::to_string(min) + " to " + std::to_string(max));
    return v;
}

int runQr(Context& ctx) {
    const std::string text = ctx.args.at(0, "TEXT");
    if (ctx.args.positional().size() > 1)
        throw UsageError("one TEXT only (quote it if it has blanks)");
    const auto png = ctx.args.option("png");
    if (!png) throw UsageError("missing --png FILE");
    // The result is dereferenced unchecked, so the bounds 0 to 5 given to wholeNumber must stay
    // within the indexes qrModeFromIndex knows.
    const auto mode =
        *peripherals::qrModeFromIndex(wholeNumber(ctx.args.option("mode", "0"), "mode", 0, 5));
    // The generator's rule: not an integer counts as 4, outside 0 to 100 keeps the default.
    const int quietZone = peripherals::quietZoneFrom(ctx.args.option("quiet-zone", "4"),
                                                     peripherals::kDefaultQuietZone);
    const int scale = wholeNumber(ctx.args.option("scale", "1"), "scale", 1, 64);

    const auto matrix = peripherals::encodeQr(text, mode, quietZone);
    // An empty matrix is how encodeQr reports failure. Returning here comes before writeFile, so
    // nothing is created.
    if (matrix.empty()) {
        ctx.ui->warn(std::string("no symbol: the text cannot be encoded in the mode ") +
                     peripherals::qrModeName(mode));
        return kExitRefused;
    }
    // One side serves as width and height. 29 rows at scale 4 give 116 pixels, and qrPixels must
    // get the same scale or the buffer would not fit the size.
    const int side = matrix.rows() * scale;
    peripherals::writeFile(
        *png, peripherals::encodeGreyPng(side, side, peripherals::qrPixels(matrix, scale)));
    ctx.printObject({{"rows", data::Value(matrix.rows())},
                     {"columns", data::Value(matrix.columns())},
                     {"width", data::Value(side)},
                     {"file", data::Value(*png)}});
    return kExitOk;
}

const Registrar qr{
    {"qr",
     "write the QR code of a text to a PNG file (level L, black on white)",
     "qr TEXT --png FILE [--mode N] [--quiet-zone N] [--scale N]\n"
     "  --mode        0 Auto (default), 1 Numeric, 2 Alphanumeric, 3 ISO-8859-1,\n"
     "                4 UTF-8 without BOM, 5 UTF-8 with BOM\n"
     "  --quiet-zone  light modules on every side, 0 to 100 (default 4; not a number\n"
     "                counts as 4, a number outside 0 to 100 keeps 4)\n"
     "  --scale       pixels per module, 1 to 64 (default 1)\n"
     "A text the mode cannot carry writes no file and exits with status 1.",
     {"png", "mode", "quiet-zone", "scale"},
     {},
     runQr}};

} // namespace
} // namespace zumraqa::cli
