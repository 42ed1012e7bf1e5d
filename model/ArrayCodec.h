// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QVector>

// Encodes arrays of doubles as stored in the project database: IEEE-754
// binary64 values, most significant byte first, back to back, no header.
// Byte-identical to writing each value with a default QDataStream.
class ArrayCodec
{
public:
    static QByteArray encode(const QVector<double> &values);

    // Decodes every whole 8-byte value; a trailing partial value is ignored.
    static QVector<double> decode(const QByteArray &bytes);
    static void decodeInto(const QByteArray &bytes, QVector<double> &values);
};
