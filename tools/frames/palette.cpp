/*
 * Builds the player's 256-entry palette once and maps colours onto a chosen set of its entries by
 * nearest CIELAB distance. palette() caches buildPalette's result in a function static, and
 * nearestEntry caches the Lab form of every entry the same way, so both are built on first use and
 * shared by every later call.
 */
#include "palette.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace framefile {

namespace {

// Ramp levels: the red, green, blue and grey ramps use all six, and the yellow, cyan and magenta
// ramps use only the first five.
constexpr std::array<std::uint8_t, 6> kLevels = {26, 77, 128, 179, 230, 243};

std::array<Rgb, kPaletteSize> buildPalette()
{
    std::array<Rgb, kPaletteSize> p{};
    // Entry 0 stays the zero-initialised black. The ramps fill entries 1 to 39 (6+6+6+5+5+5+6), so
    // the cube starts at entry 40 with its own black. Cube colour (51r, 51g, 51b) lands at 40 +
    // 36r + 6g + b; for example, r 5, g 4, b 1 gives 245, the first unused entry.
    int n = 1;
    // The pure ramps first, then the 6 x 6 x 6 colour cube.
    for (int i = 0; i < 6; ++i)
        p[n++] = {kLevels[i], 0, 0};
    for (int i = 0; i < 6; ++i)
        p[n++] = {0, kLevels[i], 0};
    for (int i = 0; i < 6; ++i)
        p[n++] = {0, 0, kLevels[i]};
    for (int i = 0; i < 5; ++i)
        p[n++] = {kLevels[i], kLevels[i], 0};
    for (int i = 0; i < 5; ++i)
        p[n++] = {0, kLevels[i], kLevels[i]};
    for (int i = 0; i < 5; ++i)
        p[n++] = {kLevels[i], 0, kLevels[i]};
    for (int i = 0; i < 6; ++i)
        p[n++] = {kLevels[i], kLevels[i], kLevels[i]};
    for (int r = 0; r < 6; ++r)
        for (int g = 0; g < 6; ++g)
            for (int b = 0; b < 6; ++b)
                p[n++] = {std::uint8_t(51 * r), std::uint8_t(51 * g), std::uint8_t(51 * b)};
    return p;
}

double labF(double t)
{
    constexpr double d = 6.0 / 29.0;
    return t > d * d * d ? std::cbrt(t) : t / (3 * d * d) + 4.0 / 29.0;
}

double distanceSquared(const Lab &x, const Lab &y)
{
    const double dl = x.l - y.l, da = x.a - y.a, db = x.b - y.b;
    return dl * dl + da * da + db * db;
}

} // namespace

double srgbToLinear(std::uint8_t v)
{
    const double c = v / 255.0;
    return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
}

std::uint8_t linearToSrgb(double light)
{
    const double l = std::clamp(light, 0.0, 1.0);
    const double c = l <= 0.0031308 ? 12.92 * l : 1.055 * std::pow(l, 1 / 2.4) - 0.055;
    return std::uint8_t(std::lround(c * 255));
}

const std::array<Rgb, kPaletteSize> &palette()
{
    static const auto p = buildPalette();
    return p;
}

Lab toLab(Rgb c)
{
    const double r = srgbToLinear(c.r), g = srgbToLinear(c.g), b = srgbToLinear(c.b);
    // sRGB primaries, D65 white.
    const double x = (0.4124564 * r + 0.3575761 * g + 0.1804375 * b) / 0.95047;
    const double y = (0.2126729 * r + 0.7151522 * g + 0.0721750 * b);
    const double z = (0.0193339 * r + 0.1191920 * g + 0.9503041 * b) / 1.08883;
    const double fx = labF(x), fy = labF(y), fz = labF(z);
    return {116 * fy - 16, 500 * (fx - fy), 200 * (fy - fz)};
}

std::uint8_t nearestEntry(Rgb c, const std::vector<std::uint8_t> &entries)
{
    static const auto labs = [] {
        std::array<Lab, kPaletteSize> l{};
        for (int i = 0; i < kPaletteSize; ++i)
            l[i] = toLab(palette()[i]);
        return l;
    }();
    const Lab lab = toLab(c);
    // An empty list yields 0. Only a strictly smaller distance replaces best, so the earliest of
    // tied entries is kept.
    std::uint8_t best = entries.empty() ? 0 : entries.front();
    double bestDistance = std::numeric_limits<double>::max();
    for (std::uint8_t i : entries) {
        const double d = distanceSquared(lab, labs[i]);
        if (d < bestDistance) {
            bestDistance = d;
            best = i;
        }
    }
    return best;
}

} // namespace framefile
