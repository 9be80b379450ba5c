/*
 * Defines the Variant members that the header only declares: the numeric value of any kind, the
 * sum, difference and remainder that the playback passes use, and a printable form that names the
 * kind. Each operator reads its operands with toInt, so an empty operand counts as 0, and it
 * truncates the result to a 16-bit integer.
 */
#include "variant.h"

#include <cstdio>

double Variant::toDouble() const
{
    switch (tag) {
    case Kind::Empty:
        return 0.0;
    case Kind::Int16:
    case Kind::Int32:
        return intValue;
    case Kind::Single:
        return singleValue;
    }
    return 0.0;
}

Variant operator+(const Variant &a, const Variant &b)
{
    return Variant::int16(static_cast<std::int16_t>(a.toInt() + b.toInt()));
}

Variant operator-(const Variant &a, const Variant &b)
{
    return Variant::int16(static_cast<std::int16_t>(a.toInt() - b.toInt()));
}

// For example, with l at 14, (14 + 14) % 15 gives 13, which is one frame back.
Variant operator%(const Variant &a, const Variant &b)
{
    // C++ integer % truncates toward zero, which is the rule wanted here.
    return Variant::int16(static_cast<std::int16_t>(a.toInt() % b.toInt()));
}

std::string Variant::toString() const
{
    char buf[48];
    switch (tag) {
    case Kind::Empty:
        return "Empty";
    case Kind::Int16:
        std::snprintf(buf, sizeof buf, "Int16(%d)", intValue);
        return buf;
    case Kind::Int32:
        std::snprintf(buf, sizeof buf, "Int32(%d)", intValue);
        return buf;
    case Kind::Single:
        std::snprintf(buf, sizeof buf, "Single(%.9g)", static_cast<double>(singleValue));
        return buf;
    }
    return "?";
}
