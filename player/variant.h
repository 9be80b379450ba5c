#pragma once

#include <cstdint>
#include <string>

// A playback field holds one of these: nothing yet, a 16-bit or 32-bit integer, or
// a single-precision float. The player depends on the kinds, not only the numbers:
// a copy must bring back an empty value as empty, and the frame delay counts in the
// kind of its bound, so a fractional bound is never rounded to a whole number.
class Variant
{
public:
    enum class Kind { Empty, Int16, Int32, Single };

    Variant() = default;
    static Variant int16(std::int16_t v) { return Variant(Kind::Int16, v, 0.0f); }
    static Variant int32(std::int32_t v) { return Variant(Kind::Int32, v, 0.0f); }
    static Variant single(float v) { return Variant(Kind::Single, 0, v); }

    Kind kind() const { return tag; }
    bool isEmpty() const { return tag == Kind::Empty; }

    // Integer value; empty counts as 0. Only meaningful for the integer kinds.
    std::int32_t toInt() const { return intValue; }
    // Numeric value of any kind, empty as 0.
    double toDouble() const;

    // Sums, differences and remainders only ever meet 16-bit integers and empty
    // values here, and give 16-bit integers.
    friend Variant operator+(const Variant &a, const Variant &b);
    friend Variant operator-(const Variant &a, const Variant &b);
    // Remainder truncated toward zero: it takes the sign of the left operand.
    friend Variant operator%(const Variant &a, const Variant &b);

    // Compares an integer or empty value with a constant: empty equals 0 and
    // nothing else.
    bool equals(std::int16_t constant) const { return toInt() == constant; }

    // "y >= this" with the two singles compared exactly; empty counts as 0.
    bool notAbove(float y) const { return y >= static_cast<float>(toDouble()); }

    // The delay count with this value as its bound: a counter starts at 0 and
    // calls step() once for every value not above the bound, so a whole bound b
    // gives b + 1 steps, 12.7 gives 13 and a negative bound none. Every step is a
    // real increment and comparison; nothing is skipped, since the count is the delay.
    // The counter is wider than the bound's kind: the same number of steps for every
    // bound the player meets, and no counter that stops short of a large bound (a
    // single-precision counter sticks at 2^24 and would never pass it).
    template <typename Step> void count(Step &&step) const
    {
        if (tag == Kind::Single) {
            const double end = singleValue;
            for (double c = 0; c <= end; c += 1)
                step();
        } else {
            const std::int64_t end = intValue;
            for (std::int64_t c = 0; c <= end; ++c)
                step();
        }
    }

    // Same kind and same value; an empty value equals only an empty value.
    friend bool operator==(const Variant &a, const Variant &b)
    {
        return a.tag == b.tag && a.intValue == b.intValue && a.singleValue == b.singleValue;
    }

    std::string toString() const;

private:
    Variant(Kind kind, std::int32_t i, float f) : tag(kind), intValue(i), singleValue(f) {}

    Kind tag = Kind::Empty;
    std::int32_t intValue = 0;
    float singleValue = 0.0f;
};
