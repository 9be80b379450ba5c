// The player's fixed 256-colour palette and the mapping of rendered colours onto it.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

namespace framefile {

struct Rgb
{
    std::uint8_t r = 0, g = 0, b = 0;
    friend bool operator==(const Rgb &, const Rgb &) = default;
};

inline constexpr int kPaletteSize = 256;
// Entry 40 is a second black from the colour cube; background must always use entry 0.
inline constexpr int kSecondBlack = 40;
// Entries above this, the cube's last eleven colours, are never used in a frame:
// red 255 and green 204 with blue 51 to 255 (orange, peach, pinks), then red and
// green 255 with blue 0 to 255 (yellow, pale yellows, white).
inline constexpr int kHighestUsedEntry = 244;

const std::array<Rgb, kPaletteSize> &palette();

// One sRGB channel to linear light (0 to 1) and back, rounded to nearest.
double srgbToLinear(std::uint8_t v);
std::uint8_t linearToSrgb(double light);

struct Lab
{
    double l = 0, a = 0, b = 0;
};
Lab toLab(Rgb c);

// Nearest of the given entries by CIELAB distance (no dithering); nearness in RGB
// would turn shaded grey-green into grey. The first entry wins a tie.
std::uint8_t nearestEntry(Rgb c, const std::vector<std::uint8_t> &entries);

} // namespace framefile
