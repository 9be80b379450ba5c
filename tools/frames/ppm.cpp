/*
 * Parses binary P6 pictures and shrinks them by block averaging. readPpm loads the whole file and
 * hands its bytes to parsePpm. parsePpm reads width, height and maxval through readHeaderNumber,
 * which shares one position cursor, so each call resumes where the last one stopped; it then
 * copies the raster. shrink accepts any image whose sides divide by the factor and averages in
 * linear light through the palette's sRGB conversions.
 */
#include "ppm.h"

#include <array>
#include <fstream>
#include <iterator>
#include <stdexcept>

namespace framefile {

namespace {

// Header fields are separated by whitespace and may be interleaved with # comments.
int readHeaderNumber(const std::vector<std::uint8_t> &bytes, std::size_t &pos,
                     const std::string &name)
{
    // Skips blanks and # comments until it reaches a digit or any other byte. A comment stops at
    // its newline, which the next pass of the loop then consumes as a blank.
    for (;;) {
        if (pos >= bytes.size())
            throw std::runtime_error(name + ": PPM header ends early");
        const char c = char(bytes[pos]);
        if (c == '#') {
            while (pos < bytes.size() && bytes[pos] != '\n')
                ++pos;
        } else if (c == ' ' || c == '\t' || c == '\n' || c == '\r') {
            ++pos;
        } else {
            break;
        }
    }
    long value = 0;
    bool any = false;
    while (pos < bytes.size() && bytes[pos] >= '0' && bytes[pos] <= '9') {
        value = value * 10 + (bytes[pos] - '0');
        // Capping each number at one million keeps value within int and keeps the later width
        // times height product modest.
        if (value > 1'000'000)
            throw std::runtime_error(name + ": PPM header number too large");
        ++pos;
        any = true;
    }
    if (!any)
        throw std::runtime_error(name + ": PPM header has a non-number at byte " +
                                 std::to_string(pos));
    return int(value);
}

} // namespace

RgbImage parsePpm(const std::vector<std::uint8_t> &bytes, const std::string &name)
{
    if (bytes.size() < 2 || bytes[0] != 'P' || bytes[1] != '6')
        throw std::runtime_error(name + ": not a binary PPM (P6)");
    std::size_t pos = 2;
    RgbImage img;
    img.width = readHeaderNumber(bytes, pos, name);
    img.height = readHeaderNumber(bytes, pos, name);
    const int maxValue = readHeaderNumber(bytes, pos, name);
    if (maxValue != 255)
        throw std::runtime_error(name + ": only 8-bit PPM is supported, maxval is " +
                                 std::to_string(maxValue));
    // readHeaderNumber stops on the first non-digit after maxval, so pos sits on that separator.
    // Stepping over exactly one byte keeps a raster whose first byte happens to equal a blank
    // code.
    ++pos; // the single whitespace byte before the raster
    const std::size_t count = std::size_t(img.width) * std::size_t(img.height);
    // A 1350x1500 render holds 2,025,000 pixels, so it needs 6,075,000 raster bytes after the
    // header. Any bytes beyond those are ignored.
    if (bytes.size() < pos + 3 * count)
        throw std::runtime_error(name + ": PPM raster is truncated");
    img.pixels.resize(count);
    for (std::size_t i = 0; i < count; ++i, pos += 3)
        img.pixels[i] = {bytes[pos], bytes[pos + 1], bytes[pos + 2]};
    return img;
}

RgbImage readPpm(const std::string &path)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        throw std::runtime_error(path + ": cannot open");
    std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)),
                                    std::istreambuf_iterator<char>());
    return parsePpm(bytes, path);
}

RgbImage shrink(const RgbImage &image, int factor)
{
    if (factor < 1 || image.width % factor != 0 || image.height % factor != 0)
        throw std::runtime_error("a " + std::to_string(image.width) + "x" +
                                 std::to_string(image.height) + " picture does not shrink by " +
                                 std::to_string(factor));
    RgbImage out{image.width / factor, image.height / factor, {}};
    out.pixels.reserve(std::size_t(out.width) * std::size_t(out.height));
    const int samples = factor * factor;
    // Linear values for all 256 channel levels are computed once per call, so the inner loop only
    // looks them up instead of calling pow for each sample.
    std::array<double, 256> light{};
    for (int v = 0; v < 256; ++v)
        light[std::size_t(v)] = srgbToLinear(std::uint8_t(v));
    for (int y = 0; y < out.height; ++y) {
        for (int x = 0; x < out.width; ++x) {
            double sum[3] = {0, 0, 0};
            for (int sy = 0; sy < factor; ++sy) {
                const Rgb *row =
                    &image.pixels[std::size_t(y * factor + sy) * std::size_t(image.width) +
                                  std::size_t(x * factor)];
                for (int sx = 0; sx < factor; ++sx) {
                    sum[0] += light[row[sx].r];
                    sum[1] += light[row[sx].g];
                    sum[2] += light[row[sx].b];
                }
            }
            // Example with factor 3: a block of four white and five black samples sums to 4 in
            // linear light and averages 0.444. That comes back as 178, where averaging the sRGB
            // numbers would give 113.
            out.pixels.push_back({linearToSrgb(sum[0] / samples), linearToSrgb(sum[1] / samples),
                                  linearToSrgb(sum[2] / samples)});
        }
    }
    return out;
}

} // namespace framefile
