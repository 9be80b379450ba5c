// Writes indexed pictures as BI_RLE8 bitmap files, using only the codes the frames use:
// encoded runs, even absolute runs, end of line and end of bitmap.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace framefile {

inline constexpr int kFrameWidth = 450;
inline constexpr int kFrameHeight = 500;
inline constexpr std::uint32_t kPixelDataOffset = 14 + 40 + 4 * 256;

struct IndexedImage
{
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> pixels; // top row first
};

// The RLE8 codes for one line, without its end-of-line or end-of-bitmap code.
// Absolute runs are always of even length 4..254 so no fill byte is ever needed.
std::vector<std::uint8_t> encodeLine(const std::uint8_t *line, int width);

// The complete file: headers, palette, and the bottom-up RLE8 stream.
std::vector<std::uint8_t> encodeBmp(const IndexedImage &image);

// Throws std::runtime_error if the file cannot be written.
void writeFile(const std::string &path, const std::vector<std::uint8_t> &bytes);
std::vector<std::uint8_t> readFile(const std::string &path);

} // namespace framefile
