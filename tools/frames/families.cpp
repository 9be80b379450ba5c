#include "families.h"

#include <array>
#include <stdexcept>
#include <string>
#include <unordered_map>

namespace framefile {

namespace {

struct Code
{
    Rgb colour;
    Family family;
};

// Flat emission colours in the scene's identity textures, as povray writes them
// (linear 0.5 comes out as 188 after the sRGB output curve).
constexpr std::array<Code, kFamilyCount> kCodes = {{
    {{0, 0, 0}, Family::Background},
    {{255, 0, 0}, Family::Red},
    {{188, 0, 0}, Family::Section},
    {{0, 255, 0}, Family::Green},
    {{0, 0, 255}, Family::Blue},
    {{255, 255, 0}, Family::Yellow},
    {{0, 255, 255}, Family::Cyan},
    {{255, 255, 255}, Family::Grey},
    {{188, 255, 188}, Family::GreyGreen},
}};

int cubeEntry(int r, int g, int b)
{
    return 40 + 36 * r + 6 * g + b;
}

// A ramp's own entries plus every cube entry whose channels order the same way as the
// hue's: for red each (r, g, b) with r > g = b, so shadows run through darker reds and
// highlights through paler ones without leaving the hue. `order` gives each channel's
// rank in the hue (1 for the channels that lead, 0 for the others); leading channels
// are equal and above the equal trailing ones.
std::vector<std::uint8_t> hueEntries(int firstRampEntry, int rampLength, std::array<int, 3> order,
                                     bool withTints = true)
{
    std::vector<std::uint8_t> e;
    for (int i = 0; i < rampLength; ++i)
        e.push_back(std::uint8_t(firstRampEntry + i));
    const bool grey = order[0] == order[1] && order[1] == order[2];
    for (int hi = 1; hi <= 5; ++hi) {
        for (int lo = 0; lo <= (grey || !withTints ? 0 : hi - 1); ++lo) {
            const int r = order[0] ? hi : lo, g = order[1] ? hi : lo, b = order[2] ? hi : lo;
            const int entry = cubeEntry(r, g, b);
            if (entry <= kHighestUsedEntry)
                e.push_back(std::uint8_t(entry));
        }
    }
    return e;
}

struct Entries
{
    std::array<std::vector<std::uint8_t>, kFamilyCount> all;
    std::array<std::vector<std::uint8_t>, kFamilyCount> atEdges;
};

Entries buildEntries()
{
    struct Hue
    {
        Family family;
        int firstRampEntry;
        int rampLength;
        std::array<int, 3> order;
    };
    constexpr Hue hues[] = {
        {Family::Red, 1, 6, {1, 0, 0}},   {Family::Green, 7, 6, {0, 1, 0}},
        {Family::Blue, 13, 6, {0, 0, 1}}, {Family::Yellow, 19, 5, {1, 1, 0}},
        {Family::Cyan, 24, 5, {0, 1, 1}}, {Family::Grey, 34, 6, {1, 1, 1}},
    };

    // Where two parts meet, a mix of their colours lies nearer the pale tints of
    // either than its pure shades (red and blue give a pink-grey or a lavender), so
    // edges between parts keep to the pure shades.
    Entries entries;
    auto &e = entries.all;
    auto &edge = entries.atEdges;
    for (const Hue &h : hues) {
        e[int(h.family)] = hueEntries(h.firstRampEntry, h.rampLength, h.order);
        edge[int(h.family)] = hueEntries(h.firstRampEntry, h.rampLength, h.order, false);
    }
    e[int(Family::Background)] = edge[int(Family::Background)] = {0};
    // Cut faces sit right beside the lit red needles and pad and must stay clearly
    // darker than them: the three darkest reds only.
    e[int(Family::Section)] = edge[int(Family::Section)] = {1, std::uint8_t(cubeEntry(1, 0, 0)), 2};
    // No ramp of its own: the cube's (a, a + 51, a) line, and two steps of green only
    // in the light, where they read as a highlight; a dark shade two steps green
    // reads as bright green, the stem's family.
    for (int k = 0; k <= 4; ++k)
        e[int(Family::GreyGreen)].push_back(std::uint8_t(cubeEntry(k, k + 1, k)));
    edge[int(Family::GreyGreen)] = e[int(Family::GreyGreen)];
    for (int k = 2; k <= 3; ++k)
        e[int(Family::GreyGreen)].push_back(std::uint8_t(cubeEntry(k, k + 2, k)));
    return entries;
}

const Entries &entries()
{
    static const Entries built = buildEntries();
    return built;
}

} // namespace

Family familyOfCode(Rgb code)
{
    for (const Code &c : kCodes)
        if (c.colour == code)
            return c.family;
    throw std::runtime_error("identity render holds (" + std::to_string(code.r) + ", " +
                             std::to_string(code.g) + ", " + std::to_string(code.b) +
                             "), which is no family's code colour");
}

const std::vector<std::uint8_t> &familyEntries(Family family)
{
    return entries().all[int(family)];
}

const std::vector<std::uint8_t> &familyEdgeEntries(Family family)
{
    return entries().atEdges[int(family)];
}

IndexedImage mapWithFamilies(const RgbImage &shaded, const RgbImage &identity)
{
    if (identity.width != shaded.width * kIdentityScale ||
        identity.height != shaded.height * kIdentityScale)
        throw std::runtime_error(
            "identity render is " + std::to_string(identity.width) + "x" +
            std::to_string(identity.height) + ", expected " + std::to_string(kIdentityScale) +
            " times " + std::to_string(shaded.width) + "x" + std::to_string(shaded.height));

    // Renders repeat the same few (families, colour) pairs a great deal.
    std::unordered_map<std::uint64_t, std::uint8_t> cache;
    std::unordered_map<unsigned, std::vector<std::uint8_t>> candidatesOf;

    IndexedImage out{shaded.width, shaded.height, {}};
    out.pixels.reserve(shaded.pixels.size());
    for (int y = 0; y < shaded.height; ++y) {
        for (int x = 0; x < shaded.width; ++x) {
            unsigned families = 0;
            for (int sy = 0; sy < kIdentityScale; ++sy) {
                const Rgb *row = &identity.pixels[std::size_t(y * kIdentityScale + sy) *
                                                  std::size_t(identity.width)];
                for (int sx = 0; sx < kIdentityScale; ++sx)
                    families |= 1u << int(familyOfCode(row[x * kIdentityScale + sx]));
            }
            const Rgb c = shaded.pixels[std::size_t(y) * std::size_t(shaded.width) + x];
            const std::uint64_t key = (std::uint64_t(families) << 24) | (std::uint64_t(c.r) << 16) |
                                      (std::uint64_t(c.g) << 8) | c.b;
            auto it = cache.find(key);
            if (it == cache.end()) {
                auto &candidates = candidatesOf[families];
                if (candidates.empty()) {
                    const unsigned parts = families & ~(1u << int(Family::Background));
                    const bool partsMeet = (parts & (parts - 1)) != 0;
                    for (int f = 0; f < kFamilyCount; ++f)
                        if (families & (1u << f)) {
                            const auto &e =
                                partsMeet ? familyEdgeEntries(Family(f)) : familyEntries(Family(f));
                            candidates.insert(candidates.end(), e.begin(), e.end());
                        }
                }
                it = cache.emplace(key, nearestEntry(c, candidates)).first;
            }
            out.pixels.push_back(it->second);
        }
    }
    return out;
}

} // namespace framefile
