// Reads the binary PPM (P6) pictures that povray writes with +FP.
#pragma once

#include "palette.h"

#include <string>
#include <vector>

namespace framefile {

struct RgbImage
{
    int width = 0;
    int height = 0;
    std::vector<Rgb> pixels; // top row first, as povray writes them
};

// Throws std::runtime_error naming the file and what is wrong with it.
RgbImage readPpm(const std::string &path);
RgbImage parsePpm(const std::vector<std::uint8_t> &bytes, const std::string &name);

// Averages each factor x factor block into one pixel, in linear light: a pixel half
// covered by a part then looks half as bright as the part, as the eye sees an edge
// (averaged as sRGB numbers it comes out much darker, and edges look thin and
// stepped). Rounds to nearest. Throws std::runtime_error when the sides are not
// multiples of the factor.
RgbImage shrink(const RgbImage &image, int factor);

} // namespace framefile
