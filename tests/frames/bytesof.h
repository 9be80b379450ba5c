// Byte strings spelled as lists of small integers, for hand-written RLE8 codes.
#pragma once

#include <QByteArray>

#include <initializer_list>

inline QByteArray bytesOf(std::initializer_list<int> values)
{
    QByteArray b;
    for (int v : values)
        b.append(char(v));
    return b;
}
