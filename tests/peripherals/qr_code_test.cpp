/*
 * Follows a QR code from text to picture: a text and a mode become a module matrix, the matrix
 * becomes grey pixels at a chosen scale, and the pixels become PNG bytes in a file. Where content
 * matters, the file is read back with the external zbarimg decoder, so the carried bytes are
 * compared and not only the size. A text that cannot be encoded gives an empty matrix, which is
 * why emptiness or size is asserted before a matrix is drawn or indexed. The last test drives the
 * command-line program, where failures appear as exit statuses.
 */
#include "peripherals/png_writer.h"
#include "peripherals/qr_code.h"
#include "support/test_support.h"
#include "zbar.h"

#include <fstream>
#include <gtest/gtest.h>

using namespace zumraqa;
using peripherals::QrMode;

namespace {

// Mixes Latin and Arabic letters. ISO-8859-1 has no Arabic, so Auto has to end up in UTF-8 for
// this text.
const std::string kArabicInvoice =
    "namecustomer:محمد عبد الله الزمرقيInvoice.No: 15 Date :01/02/2025 Total150";

// The file name is fixed, so a second call with the same directory overwrites the first picture.
// The side comes from rows() alone, which relies on the matrix being square.
std::string writePng(const test::TempDir& dir, const peripherals::QrMatrix& m, int scale = 4) {
    const std::string path = dir.file("qr.png");
    const int side = m.rows() * scale;
    peripherals::writeFile(path,
                           peripherals::encodeGreyPng(side, side, peripherals::qrPixels(m, scale)));
    return path;
}

} // namespace

TEST(QrCode, SymbolsOfEveryModeDecodeToTheBytesTheModeCarries) {
    struct Case {
        std::string text;
        QrMode mode;
        // The exact bytes expected from the decoder, which differ from text when the mode
        // re-encodes it: é is two bytes in the UTF-8 source but the single byte E9 in ISO-8859-1.
        std::string bytes;
    };
    const Case cases[] = {
        {"Hello world", QrMode::Auto, "Hello world"},
        {"0123456789012345", QrMode::Numeric, "0123456789012345"},
        {"INVOICE 15 $%*+-./:", QrMode::Alphanumeric, "INVOICE 15 $%*+-./:"},
        {"Café Zürich", QrMode::Iso88591, "Caf\xE9 Z\xFCrich"},
        {"Café Zürich", QrMode::Auto, "Caf\xE9 Z\xFCrich"},
        {kArabicInvoice, QrMode::Utf8, kArabicInvoice},
        {kArabicInvoice, QrMode::Utf8Bom, "\xEF\xBB\xBF" + kArabicInvoice},
        {kArabicInvoice, QrMode::Auto, kArabicInvoice},
    };
    test::TempDir dir;
    for (const Case& c : cases) {
        const auto m = peripherals::encodeQr(c.text, c.mode, 4);
        // Stops before an empty matrix could be turned into a picture with no pixels.
        ASSERT_FALSE(m.empty()) << c.text;
        EXPECT_EQ(test::zbarDecode(writePng(dir, m)), c.bytes)
            << c.text << " in " << peripherals::qrModeName(c.mode);
    }
}

TEST(QrCode, AutoTakesTheSmallestModeThatCarriesTheText) {
    // Numeric packs 3 digits in 10 bits: 41 digits still fit the 21 x 21 symbol, bytes would not.
    EXPECT_EQ(peripherals::encodeQr(std::string(41, '7'), QrMode::Auto, 0).rows(), 21);
    // At the lowest error correction version 2 holds 32 bytes and version 3 holds 53, so 41 bytes
    // need version 3: 21 + 2 x 4 = 29 modules.
    EXPECT_EQ(peripherals::encodeQr(std::string(41, '7'), QrMode::Iso88591, 0).rows(), 29);
    // These 23 characters fit version 1 as alphanumeric (25 at most) but not as bytes (17 at
    // most), so 21 rows show that Auto did not fall back to bytes.
    EXPECT_EQ(peripherals::encodeQr("HELLO WORLD 12345 ABCDE", QrMode::Auto, 0).rows(), 21);
}

TEST(QrCode, TheQuietZoneIsLightModulesOnEverySide) {
    const auto bare = peripherals::encodeQr("Hello world", QrMode::Auto, 0);
    const auto framed = peripherals::encodeQr("Hello world", QrMode::Auto, 4);
    ASSERT_EQ(bare.rows(), 21);
    ASSERT_EQ(bare.columns(), 21);
    ASSERT_EQ(framed.rows(), 29);
    ASSERT_EQ(framed.columns(), 29);
    EXPECT_TRUE(bare.dark(0, 0)) << "no white margin: the finder pattern starts at the edge";
    for (int r = 0; r < 29; ++r)
        for (int c = 0; c < 29; ++c) {
            // The test on inside comes first in the && below, so bare is read only at 0 to 20 and
            // never outside its 21 x 21 modules.
            const bool inside = r >= 4 && r < 25 && c >= 4 && c < 25;
            ASSERT_EQ(framed.dark(r, c), inside && bare.dark(r - 4, c - 4)) << r << "," << c;
        }
    // 100 is the widest quiet zone accepted: 21 + 2 x 100 = 221. Values outside 0 to 100, such as
    // 101 and -1, give the default margin of 4, hence 21 + 2 x 4 = 29.
    EXPECT_EQ(peripherals::encodeQr("Hello world", QrMode::Auto, 100).rows(), 221);
    EXPECT_EQ(peripherals::encodeQr("Hello world", QrMode::Auto, 101).rows(), 29)
        << "the encoder keeps its 4";
    EXPECT_EQ(peripherals::encodeQr("Hello world", QrMode::Auto, -1).rows(), 29);
}

TEST(QrCode, TheTypedQuietZone) {
    struct Case {
        const char* text;
        int previous, expected;
    };
    // Two kinds of bad input part ways here. Text that does not read as an integer gives 4
    // whatever came before, and so does a number too long for an int; an integer outside 0 to 100
    // keeps the previous value. Leading blanks and a plus sign are accepted.
    const Case cases[] = {{"0", 4, 0},  {"4", 0, 4},    {"100", 4, 100}, {"abc", 0, 4},
                          {"", 7, 4},   {"5x", 7, 4},   {"150", 0, 0},   {"101", 7, 7},
                          {"-1", 7, 7}, {" 12", 4, 12}, {"+3", 4, 3},    {"99999999999", 7, 4}};
    for (const Case& c : cases)
        EXPECT_EQ(peripherals::quietZoneFrom(c.text, c.previous), c.expected)
            << '"' << c.text << '"';
}

TEST(QrCode, ATextTheModeCannotCarryGivesNoSymbol) {
    // The two long texts are each one character over what version 40 holds at the lowest error
    // correction: 7089 digits or 2953 bytes.
    const std::pair<std::string, QrMode> cases[] = {
        {"Hello world", QrMode::Numeric},
        {"12a", QrMode::Numeric},
        {"hello", QrMode::Alphanumeric}, // lower case is not in the alphanumeric set
        {"محمد", QrMode::Iso88591},
        {"", QrMode::Auto},
        {"\xFF\xFE", QrMode::Utf8},                // not UTF-8
        {std::string(7090, '1'), QrMode::Numeric}, // beyond version 40
        {std::string(2954, 'x'), QrMode::Iso88591},
    };
    for (auto& [text, mode] : cases)
        EXPECT_TRUE(peripherals::encodeQr(text, mode, 4).empty())
            << text.substr(0, 20) << " in " << peripherals::qrModeName(mode);
    // Each version adds 4 modules to a side, so version 40 has 21 + 39 x 4 = 177.
    EXPECT_EQ(peripherals::encodeQr(std::string(7089, '1'), QrMode::Numeric, 0).rows(), 177)
        << "the largest symbol";
}

TEST(QrCode, ThePreviewFillsTheSmallerSideFromTheTopLeftCorner) {
    struct Case {
        int areaW, areaH, bmpW, bmpH, w, h;
    };
    const Case cases[] = {
        {100, 300, 29, 29, 100, 100}, // tall: the width rules, the strip below stays white
        {400, 150, 29, 29, 150, 150}, // wide: the height rules
        {200, 200, 25, 25, 200, 200}, // square: the height rules
        {230, 242, 25, 25, 229, 229}, // 230 / 25 x 25 falls just short of 230 and is truncated
        {50, 300, 29, 29, 50, 50},
    };
    for (const Case& c : cases) {
        const auto r = peripherals::qrPreviewRect(c.areaW, c.areaH, c.bmpW, c.bmpH);
        // The result is optional, so it must be checked before the dereferences below.
        ASSERT_TRUE(r);
        EXPECT_EQ(r->width, c.w) << c.areaW << "x" << c.areaH;
        EXPECT_EQ(r->height, c.h) << c.areaW << "x" << c.areaH;
    }
    // A bitmap with a zero side has no scale to compute, so no rectangle comes back, even if only
    // the height is zero.
    EXPECT_FALSE(peripherals::qrPreviewRect(100, 100, 0, 0));
    EXPECT_FALSE(peripherals::qrPreviewRect(100, 100, 29, 0));
}

TEST(QrCode, PngFilesArePureBlackOnWhiteAtTheAskedScale) {
    const auto m = peripherals::encodeQr("Hello world", QrMode::Auto, 4);
    const auto px = peripherals::qrPixels(m, 3);
    // 21 modules plus a margin of 4 on both sides make 29, and 29 x 3 = 87 pixels a side.
    ASSERT_EQ(px.size(), 87u * 87u);
    for (auto p : px)
        ASSERT_TRUE(p == 0 || p == 255);
    EXPECT_EQ(px[0], 255);
    // Pixels lie row by row, so the index is y * 87 + x. The margin takes 4 x 3 = 12 pixels, and
    // the first symbol module covers 12 to 14 in both directions; the next check reads its
    // opposite corner.
    EXPECT_EQ(px[12 * 87 + 12], 0) << "the finder's corner module, 3 x 3 pixels from (12, 12)";
    EXPECT_EQ(px[14 * 87 + 14], 0);
    const auto png = peripherals::encodeGreyPng(87, 87, px);
    // A PNG signature starts with one non-text byte, followed by the letters PNG at positions 1 to
    // 3.
    EXPECT_EQ(std::string(png.begin() + 1, png.begin() + 4), "PNG");
    EXPECT_THROW(peripherals::writeFile("/nonexistent-folder/qr.png", png), std::runtime_error);
}

TEST(QrCode, TheCommandLineWritesTheSymbol) {
    test::TempDir dir;
    const std::string png = dir.file("invoice.png");
    // Mode numbers count from 0 for Auto, so 4 is UTF-8 without BOM; with a BOM the decoded bytes
    // would start with three more.
    auto r = test::runProgram(ZUMRAQA_CLI,
                              {"qr", kArabicInvoice, "--png", png, "--mode", "4", "--scale", "3"});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(test::zbarDecode(png), kArabicInvoice);

    r = test::runProgram(ZUMRAQA_CLI,
                         {"--json", "qr", "Hello world", "--png", png, "--quiet-zone", "0"});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.out.find("\"rows\": 21"), std::string::npos) << r.out;
    // The typed quiet zone is no integer, so it counts as 4 and the run reports 29 rows instead of
    // failing.
    r = test::runProgram(ZUMRAQA_CLI,
                         {"--json", "qr", "Hello world", "--png", png, "--quiet-zone", "abc"});
    EXPECT_NE(r.out.find("\"rows\": 29"), std::string::npos) << r.out;

    const std::string none = dir.file("none.png");
    // Letters under Numeric cannot be encoded: status 1, a message naming the mode, and no file
    // left behind.
    r = test::runProgram(ZUMRAQA_CLI, {"qr", "Hello world", "--png", none, "--mode", "1"});
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("Numeric"), std::string::npos) << r.err;
    EXPECT_FALSE(std::filesystem::exists(none));

    // Status 2 stands for unusable arguments: a mode past the last one, a scale of zero, or no
    // output path. An output file that cannot be written gives 3 instead.
    EXPECT_EQ(test::runProgram(ZUMRAQA_CLI, {"qr", "x", "--png", none, "--mode", "6"}).status, 2);
    EXPECT_EQ(test::runProgram(ZUMRAQA_CLI, {"qr", "x", "--png", none, "--scale", "0"}).status, 2);
    EXPECT_EQ(test::runProgram(ZUMRAQA_CLI, {"qr", "x"}).status, 2);
    EXPECT_EQ(
        test::runProgram(ZUMRAQA_CLI, {"qr", "x", "--png", "/nonexistent-folder/x.png"}).status, 3);
}
