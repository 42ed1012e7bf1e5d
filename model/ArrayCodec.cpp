// SPDX-License-Identifier: GPL-3.0-or-later
#include "ArrayCodec.h"

#include <QtEndian>

#include <cstdint>
#include <cstring>

// Copying a double's bits through a quint64 needs both to be eight bytes; the build stops on any
// platform where they are not.
static_assert(sizeof(double) == sizeof(quint64), "binary64 doubles expected");

QByteArray ArrayCodec::encode(const QVector<double> &values)
{
    // Uninitialized is enough because the loop writes all of the 8 * size bytes.
    QByteArray bytes(values.size() * int(sizeof(double)), Qt::Uninitialized);
    uchar *out = reinterpret_cast<uchar *>(bytes.data());
    for (double v : values) {
        quint64 bits;
        // memcpy takes the bit pattern without breaking aliasing rules, and qToBigEndian stores it
        // most significant byte first on any host.
        std::memcpy(&bits, &v, sizeof bits);
        qToBigEndian(bits, out);
        out += sizeof bits;
    }
    return bytes;
}

QVector<double> ArrayCodec::decode(const QByteArray &bytes)
{
    QVector<double> values;
    decodeInto(bytes, values);
    return values;
}

void ArrayCodec::decodeInto(const QByteArray &bytes, QVector<double> &values)
{
    // Integer division drops a partial tail: 20 bytes give 2 values and the last 4 bytes are never
    // read.
    const int count = bytes.size() / int(sizeof(double));
    // The caller's vector is resized in place, so its storage can be reused across calls.
    values.resize(count);
    const uchar *in = reinterpret_cast<const uchar *>(bytes.constData());
    double *out = values.data();
    for (int i = 0; i < count; ++i) {
        const quint64 bits = qFromBigEndian<quint64>(in);
        std::memcpy(out + i, &bits, sizeof bits);
        in += sizeof bits;
    }
}
