/*
 * Validates indexed BMP frame files and decodes their RLE8 pixel data. checkBmpFile first rejects
 * a file too short for the headers and palette. It then collects every header and palette
 * mismatch, plus at most one stream problem from walkStream, which decodes the stream as it checks
 * it. checkFrameFile adds rules on the decoded pixels, but only when the file itself passes.
 * decodeBmp runs the whole check again and then walks the stream a second time to return the
 * picture. Header, palette and stream problems all begin with the byte offset they concern.
 */
#include "checker.h"

#include "palette.h"

#include <cstdio>

namespace framefile {

namespace {

std::uint32_t get16(const std::vector<std::uint8_t> &b, std::size_t at)
{
    // Little-endian, as BMP fields are stored; the caller keeps `at + 1` inside the buffer.
    return std::uint32_t(b[at]) | std::uint32_t(b[at + 1]) << 8;
}

std::uint32_t get32(const std::vector<std::uint8_t> &b, std::size_t at)
{
    return get16(b, at) | get16(b, at + 2) << 16;
}

std::string at(std::size_t offset)
{
    return "byte " + std::to_string(offset) + ": ";
}

std::string at(std::size_t offset, int line)
{
    return "byte " + std::to_string(offset) + ", line " + std::to_string(line) + ": ";
}

struct HeaderField
{
    std::size_t offset;
    int size;
    const char *name;
    std::int64_t expected;
    bool isSigned = false; // a negative height would mean a top-down picture
};

void checkHeaders(const std::vector<std::uint8_t> &b, std::vector<std::string> &problems)
{
    if (b[0] != 'B' || b[1] != 'M') {
        char got[64];
        std::snprintf(got, sizeof got, "bfType is 0x%02x 0x%02x, expected \"BM\"", b[0], b[1]);
        problems.push_back(at(0) + got);
    }
    // bfSize must equal the actual file length, and biSizeImage must equal the number of bytes
    // after the pixel data offset.
    const std::int64_t n = std::int64_t(b.size());
    const HeaderField fields[] = {
        {2, 4, "bfSize", n},
        {6, 2, "bfReserved1", 0},
        {8, 2, "bfReserved2", 0},
        {10, 4, "bfOffBits", kPixelDataOffset},
        {14, 4, "biSize", 40},
        {18, 4, "biWidth", kFrameWidth, true},
        {22, 4, "biHeight", kFrameHeight, true},
        {26, 2, "biPlanes", 1},
        {28, 2, "biBitCount", 8},
        {30, 4, "biCompression", 1},
        {34, 4, "biSizeImage", n - std::int64_t(kPixelDataOffset)},
        {38, 4, "biXPelsPerMeter", 0},
        {42, 4, "biYPelsPerMeter", 0},
        {46, 4, "biClrUsed", 256},
        {50, 4, "biClrImportant", 0},
    };
    for (const auto &f : fields) {
        const std::uint32_t raw = f.size == 2 ? get16(b, f.offset) : get32(b, f.offset);
        // Signed fields are read as 32-bit two's complement, so a stored 0xFFFFFE0C shows as -500
        // rather than 4294966796.
        const std::int64_t value = f.isSigned ? std::int64_t(std::int32_t(raw)) : std::int64_t(raw);
        if (value != f.expected)
            problems.push_back(at(f.offset) + f.name + " is " + std::to_string(value) +
                               ", expected " + std::to_string(f.expected));
    }
    // The palette entries follow the 54 header bytes, four bytes each, in blue, green, red,
    // reserved order; every mismatching entry is reported, not only the first.
    for (int i = 0; i < kPaletteSize; ++i) {
        const std::size_t o = 54 + 4 * std::size_t(i);
        const Rgb want = palette()[i];
        if (b[o] != want.b || b[o + 1] != want.g || b[o + 2] != want.r || b[o + 3] != 0) {
            char text[128];
            std::snprintf(text, sizeof text,
                          "palette entry %d is (r %d, g %d, b %d, reserved %d), expected "
                          "(r %d, g %d, b %d, reserved 0)",
                          i, b[o + 2], b[o + 1], b[o], b[o + 3], want.r, want.g, want.b);
            problems.push_back(at(o) + text);
        }
    }
}

// Walks the stream code by code. Stops at the first problem, since what follows a broken
// code cannot be read reliably. Fills `image` (top row first) as it goes.
std::optional<std::string> walkStream(const std::vector<std::uint8_t> &b, IndexedImage &image)
{
    const int w = kFrameWidth, h = kFrameHeight;
    // The image is reset to the frame size with every pixel at entry 0 before decoding, so a
    // stream that stops early leaves the rest at entry 0.
    image = {w, h, std::vector<std::uint8_t>(std::size_t(w) * h, 0)};
    std::size_t pos = kPixelDataOffset;
    int line = 1; // data line, 1 = bottom line of the picture
    int x = 0;
    auto put = [&](std::uint8_t index) {
        image.pixels[std::size_t(h - line) * w + std::size_t(x++)] = index;
    };
    auto crossing = [&](std::size_t codeAt, int count) -> std::optional<std::string> {
        // A run that exactly reaches the end of the line is allowed: from x = 440, a run of 10
        // pixels ends at 450, while a run of 11 is refused.
        if (x + count <= w)
            return std::nullopt;
        return at(codeAt, line) + "run of " + std::to_string(count) + " pixels from pixel " +
               std::to_string(x) + " crosses the end of the line (450 pixels)";
    };
    for (;;) {
        const std::size_t codeAt = pos;
        // Every code is two bytes, and the stream must close with an end-of-bitmap code before the
        // data runs out.
        if (pos + 2 > b.size())
            return at(codeAt, line) + "data ends without end of bitmap";
        const std::uint8_t first = b[pos], second = b[pos + 1];
        pos += 2;
        // A non-zero first byte starts an encoded run: `first` copies of the palette index in
        // `second`.
        if (first != 0) {
            if (auto e = crossing(codeAt, first))
                return e;
            for (int i = 0; i < first; ++i)
                put(second);
            continue;
        }
        switch (second) {
        case 0: // end of line
            // The last line must be closed by an end-of-bitmap code, not by an end-of-line code.
            if (line == h)
                return at(codeAt, line) + "end of line before end of bitmap on the last line";
            // Every line must be filled completely; a short line is not padded out.
            if (x != w)
                return at(codeAt, line) + "end of line after " + std::to_string(x) +
                       " pixels, expected 450";
            ++line;
            x = 0;
            continue;
        case 1: // end of bitmap
            if (line != h)
                return at(codeAt, line) + "end of bitmap on line " + std::to_string(line) +
                       ", expected on line 500";
            if (x != w)
                return at(codeAt, line) + "end of bitmap after " + std::to_string(x) +
                       " pixels, expected 450";
            // Nothing may follow the end-of-bitmap code.
            if (pos != b.size())
                return at(pos) + std::to_string(b.size() - pos) +
                       " bytes after end of bitmap, expected it to end the file";
            return std::nullopt;
        case 2:
            return at(codeAt, line) + "delta code (0x00 0x02) is not allowed";
        default: {
            // 0, 1 and 2 are escapes, so an even count here is already 4..254.
            const int n = second;
            if (n % 2 != 0)
                return at(codeAt, line) + "absolute run of odd length " + std::to_string(n) +
                       " (needs a fill byte), allowed are even lengths 4 to 254";
            // The length is checked before the literal bytes are read, so the copy stays inside
            // the file.
            if (pos + std::size_t(n) > b.size())
                return at(codeAt, line) + "absolute run of " + std::to_string(n) +
                       " pixels runs past the end of the file";
            if (auto e = crossing(codeAt, n))
                return e;
            for (int i = 0; i < n; ++i)
                put(b[pos + std::size_t(i)]);
            pos += std::size_t(n);
        }
        }
    }
}

} // namespace

std::vector<std::string> checkBmpFile(const std::vector<std::uint8_t> &bytes)
{
    std::vector<std::string> problems;
    // checkHeaders and walkStream read the fixed header and palette offsets without bounds checks,
    // so a shorter file is stopped here.
    if (bytes.size() < kPixelDataOffset) {
        problems.push_back(at(bytes.size()) + "file is " + std::to_string(bytes.size()) +
                           " bytes, shorter than the 1078 bytes of headers and palette");
        return problems;
    }
    checkHeaders(bytes, problems);
    IndexedImage image;
    // Stream problems are added after any header problems, and the stream is walked even when the
    // headers are wrong.
    if (auto e = walkStream(bytes, image))
        problems.push_back(*e);
    return problems;
}

std::vector<std::string> checkFrameFile(const std::vector<std::uint8_t> &bytes)
{
    auto problems = checkBmpFile(bytes);
    if (!problems.empty())
        return problems;
    // checkBmpFile has already found no problem, so decodeBmp yields an image here.
    const IndexedImage image = *decodeBmp(bytes);
    for (int x = 0; x < image.width; ++x) {
        if (image.pixels[std::size_t(x)] != 0) {
            problems.push_back("line 500 (top row), pixel " + std::to_string(x) + ": entry " +
                               std::to_string(image.pixels[std::size_t(x)]) +
                               ", the top row must be background (entry 0)");
            break;
        }
    }
    for (std::size_t i = 0; i < image.pixels.size(); ++i) {
        if (image.pixels[i] == kSecondBlack) {
            const int row = int(i) / image.width;
            problems.push_back("line " + std::to_string(image.height - row) + ", pixel " +
                               std::to_string(int(i) % image.width) +
                               ": entry 40 (second black) is used; background must be entry 0");
            break;
        }
    }
    return problems;
}

std::optional<IndexedImage> decodeBmp(const std::vector<std::uint8_t> &bytes, std::string *problem)
{
    const auto problems = checkBmpFile(bytes);
    if (!problems.empty()) {
        if (problem)
            *problem = problems.front();
        return std::nullopt;
    }
    IndexedImage image;
    // The result is ignored because the check above already walked these same bytes without a
    // problem.
    walkStream(bytes, image);
    return image;
}

} // namespace framefile
