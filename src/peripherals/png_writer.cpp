/*
 * Encodes 8-bit greyscale pixels as a PNG in memory and writes byte buffers to disk. The encoder
 * emits the signature, then the header, one compressed data chunk and the end chunk, in the order
 * the format requires. Failures in either step are thrown as exceptions.
 */
#include "png_writer.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <stdexcept>
#include <zlib.h>

namespace zumraqa::peripherals {
namespace {

// Most significant byte first, as PNG requires: 300 becomes 00 00 01 2C.
void put32(std::vector<std::uint8_t>& out, std::uint32_t v) {
    for (int shift = 24; shift >= 0; shift -= 8)
        out.push_back(static_cast<std::uint8_t>(v >> shift));
}

void chunk(std::vector<std::uint8_t>& out, const char type[4],
           const std::vector<std::uint8_t>& data) {
    put32(out, static_cast<std::uint32_t>(data.size()));
    // Marked after the length is written, since the CRC covers type and data but not the length;
    // an empty chunk still gets a CRC over its four type letters.
    const std::size_t start = out.size();
    out.insert(out.end(), type, type + 4);
    out.insert(out.end(), data.begin(), data.end());
    const uLong crc = crc32(0L, out.data() + start, static_cast<uInt>(out.size() - start));
    put32(out, static_cast<std::uint32_t>(crc));
}

} // namespace

std::vector<std::uint8_t> encodeGreyPng(int width, int height,
                                        const std::vector<std::uint8_t>& pixels) {
    // Widening before the multiplication keeps the product out of int range limits; a 3 by 2 image
    // needs exactly 6 bytes.
    if (width < 1 || height < 1 || pixels.size() != static_cast<std::size_t>(width) * height)
        throw std::invalid_argument("a PNG needs at least one pixel and one byte per pixel");
    std::vector<std::uint8_t> out = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};

    std::vector<std::uint8_t> header;
    put32(header, static_cast<std::uint32_t>(width));
    put32(header, static_cast<std::uint32_t>(height));
    header.insert(header.end(),
                  {8, 0, 0, 0, 0}); // 8-bit greyscale, deflate, no filter, no interlace
    chunk(out, "IHDR", header);

    // Each scanline starts with its filter type (0, none).
    std::vector<std::uint8_t> raw;
    // One extra byte per row for the filter type: 3 by 2 pixels take (3 + 1) * 2 = 8 bytes.
    raw.reserve(static_cast<std::size_t>(width + 1) * height);
    for (int y = 0; y < height; ++y) {
        raw.push_back(0);
        const auto row = pixels.begin() + static_cast<std::ptrdiff_t>(y) * width;
        raw.insert(raw.end(), row, row + width);
    }
    // Starts as the worst-case size; compress2 overwrites it with the length actually used, to
    // which the buffer is then cut.
    uLongf packedSize = compressBound(static_cast<uLong>(raw.size()));
    std::vector<std::uint8_t> packed(packedSize);
    if (compress2(packed.data(), &packedSize, raw.data(), static_cast<uLong>(raw.size()),
                  Z_BEST_COMPRESSION) != Z_OK)
        throw std::runtime_error("zlib could not compress the image");
    packed.resize(packedSize);
    chunk(out, "IDAT", packed);
    chunk(out, "IEND", {});
    return out;
}

void writeFile(const std::string& path, const std::vector<std::uint8_t>& bytes) {
    std::unique_ptr<std::FILE, int (*)(std::FILE*)> f(std::fopen(path.c_str(), "wb"), std::fclose);
    if (!f) throw std::runtime_error("cannot write " + path + ": " + std::strerror(errno));
    // Flushing here brings out errors in buffered data while the handle is still owned.
    if (std::fwrite(bytes.data(), 1, bytes.size(), f.get()) != bytes.size() ||
        std::fflush(f.get()) != 0)
        throw std::runtime_error("cannot write " + path + ": " + std::strerror(errno));
    // Ownership is released first so the deleter can't close the file twice, and closing by hand
    // lets a late error be reported.
    if (std::fclose(f.release()) != 0)
        throw std::runtime_error("cannot write " + path + ": " + std::strerror(errno));
}

} // namespace zumraqa::peripherals
