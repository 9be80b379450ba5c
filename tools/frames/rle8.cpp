/*
 * Encodes indexed pictures as bottom-up BI_RLE8 bitmap files, and reads and writes whole files.
 * encodeLine scans a row for repeats, sending runs of two or more through appendEncodedRuns and
 * the single pixels between them through appendLiterals. encodeBmp joins the rows with their end
 * codes and puts the file header, info header and palette before them.
 */
#include "rle8.h"

#include "palette.h"

#include <algorithm>
#include <fstream>
#include <iterator>
#include <stdexcept>

namespace framefile {

namespace {

constexpr int kMaxRun = 255;
constexpr int kMinAbsolute = 4;
constexpr int kMaxAbsolute = 254;

void appendEncodedRuns(std::vector<std::uint8_t> &out, int count, std::uint8_t index)
{
    // Counts above 255 are split: a run of 450 becomes 255 then 195. A count of 0 writes nothing.
    while (count > 0) {
        const int n = std::min(count, kMaxRun);
        out.push_back(std::uint8_t(n));
        out.push_back(index);
        count -= n;
    }
}

// A stretch of pixels where no two neighbours repeat. Whatever does not fit the even
// 4..254 absolute runs goes out as encoded runs of one, which never need padding.
void appendLiterals(std::vector<std::uint8_t> &out, const std::uint8_t *p, int count)
{
    while (count >= kMinAbsolute) {
        int n = std::min(count, kMaxAbsolute);
        // Absolute lengths 0 to 2 would read as the end-of-line, end-of-bitmap and delta escapes,
        // and an odd length would need a fill byte. Rounding down to even keeps each absolute run
        // between 4 and 254. For example, seven literals go out as an absolute run of six plus an
        // encoded run of one.
        n &= ~1;
        out.push_back(0);
        out.push_back(std::uint8_t(n));
        out.insert(out.end(), p, p + n);
        p += n;
        count -= n;
    }
    for (int i = 0; i < count; ++i)
        appendEncodedRuns(out, 1, p[i]);
}

void put16(std::vector<std::uint8_t> &out, std::uint16_t v)
{
    out.push_back(std::uint8_t(v));
    out.push_back(std::uint8_t(v >> 8));
}

void put32(std::vector<std::uint8_t> &out, std::uint32_t v)
{
    put16(out, std::uint16_t(v));
    put16(out, std::uint16_t(v >> 16));
}

} // namespace

std::vector<std::uint8_t> encodeLine(const std::uint8_t *line, int width)
{
    std::vector<std::uint8_t> out;
    int literalStart = 0;
    int x = 0;
    while (x < width) {
        int end = x + 1;
        // end stops at the first pixel that differs from line[x]. Single pixels only advance x and
        // stay in the pending literal stretch.
        while (end < width && line[end] == line[x])
            ++end;
        if (end - x >= 2) {
            appendLiterals(out, line + literalStart, x - literalStart);
            appendEncodedRuns(out, end - x, line[x]);
            literalStart = end;
        }
        x = end;
    }
    appendLiterals(out, line + literalStart, width - literalStart);
    return out;
}

std::vector<std::uint8_t> encodeBmp(const IndexedImage &image)
{
    if (image.width <= 0 || image.height <= 0 ||
        image.pixels.size() != std::size_t(image.width) * std::size_t(image.height))
        throw std::runtime_error("encodeBmp: picture size does not match its pixels");

    std::vector<std::uint8_t> data;
    // Rows go out bottom row first, since a positive height in the info header marks a bottom-up
    // bitmap.
    for (int row = image.height - 1; row >= 0; --row) {
        const auto line = encodeLine(&image.pixels[std::size_t(row) * image.width], image.width);
        data.insert(data.end(), line.begin(), line.end());
        data.push_back(0);
        data.push_back(row == 0 ? 1 : 0); // end of bitmap replaces the last end of line
    }

    const std::uint32_t fileSize = kPixelDataOffset + std::uint32_t(data.size());
    std::vector<std::uint8_t> out;
    out.reserve(fileSize);
    out.push_back('B');
    out.push_back('M');
    put32(out, fileSize);
    put16(out, 0);
    put16(out, 0);
    put32(out, kPixelDataOffset);

    // The 40-byte info header holds width, height, one plane, 8 bits, the compression code, the
    // RLE data size, zero resolution, 256 colours used and 0 important.
    put32(out, 40);
    put32(out, std::uint32_t(image.width));
    put32(out, std::uint32_t(image.height));
    put16(out, 1);
    put16(out, 8);
    put32(out, 1); // BI_RLE8
    put32(out, std::uint32_t(data.size()));
    put32(out, 0);
    put32(out, 0);
    put32(out, 256);
    put32(out, 0);

    for (const Rgb &c : palette()) {
        // Palette entries are stored as blue, green, red, then a zero byte.
        out.push_back(c.b);
        out.push_back(c.g);
        out.push_back(c.r);
        out.push_back(0);
    }
    out.insert(out.end(), data.begin(), data.end());
    return out;
}

void writeFile(const std::string &path, const std::vector<std::uint8_t> &bytes)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char *>(bytes.data()), std::streamsize(bytes.size()));
    if (!out)
        throw std::runtime_error(path + ": cannot write");
}

std::vector<std::uint8_t> readFile(const std::string &path)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        throw std::runtime_error(path + ": cannot open");
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

} // namespace framefile
