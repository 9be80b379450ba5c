// Turns a shaded render into palette indexes with the help of a flat-colour identity
// render of the same picture, which tells which colour family each pixel belongs to.
#pragma once

#include "palette.h"
#include "ppm.h"
#include "rle8.h"

#include <cstdint>
#include <vector>

namespace framefile {

// Both passes render this many times the frame's size in each direction. The shaded
// render is averaged down to the frame; the identity render is kept at full size,
// so each frame pixel sees every part that covers any of its subsamples.
inline constexpr int kIdentityScale = 3;

// The colour families of the scene; the identity render paints each in a flat code
// colour (see assets/scene/assembly.pov, Identity).
enum class Family {
    Background,
    Red,
    Section, // cut faces: the dark end of the red ramp only
    Green,
    Blue,
    Yellow,
    Cyan,
    Grey,
    GreyGreen,
};
inline constexpr int kFamilyCount = 9;

// The family painted in this identity code colour; throws std::runtime_error for a
// colour that is no code, which means the scene and this list disagree.
Family familyOfCode(Rgb code);

// The entries a family may shade with: its own ramp and the cube entries of the same
// hue, never entry 40 and none above 244.
const std::vector<std::uint8_t> &familyEntries(Family family);

// The entries a family keeps to where it meets another part: its ramp and the pure
// cube entries of its hue, without the pale tints.
const std::vector<std::uint8_t> &familyEdgeEntries(Family family);

// Each pixel takes the entry nearest its shaded colour among the entries of the
// families present in its identity subsamples, so an anti-aliased edge between red
// and blue lands on a red or a blue, never on magenta. Throws std::runtime_error if
// the sizes do not match.
IndexedImage mapWithFamilies(const RgbImage &shaded, const RgbImage &identity);

} // namespace framefile
