#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace zumraqa::peripherals {

// A PNG file (8-bit greyscale) of width x height pixels given one byte each, row by row.
std::vector<std::uint8_t> encodeGreyPng(int width, int height,
                                        const std::vector<std::uint8_t>& pixels);

// Writes the bytes to a file; throws std::runtime_error naming the file when it cannot.
void writeFile(const std::string& path, const std::vector<std::uint8_t>& bytes);

} // namespace zumraqa::peripherals
