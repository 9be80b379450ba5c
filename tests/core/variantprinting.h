#pragma once

#include "variant.h"

#include <QMetaType>
#include <QtTest>

Q_DECLARE_METATYPE(Variant)

// Lets QCOMPARE print both sides of a failed comparison with their kinds, which is
// most of what goes wrong in the playback fields.
inline char *toString(const Variant &v)
{
    return qstrdup(v.toString().c_str());
}

// The stored kinds, shorter to read in the tables than the factory calls.
inline Variant empty()
{
    return Variant();
}
inline Variant i16(std::int16_t v)
{
    return Variant::int16(v);
}
inline Variant i32(std::int32_t v)
{
    return Variant::int32(v);
}
inline Variant f32(float v)
{
    return Variant::single(v);
}
