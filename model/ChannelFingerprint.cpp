// SPDX-License-Identifier: GPL-3.0-or-later
#include "ChannelFingerprint.h"

#include "ArrayCodec.h"

#include <QCryptographicHash>

QByteArray ChannelFingerprint::of(int mode, const QVector<double> &timesUs, const QVector<double> &values)
{
    QCryptographicHash hash(QCryptographicHash::Sha1);
    // The mode goes in as decimal text and both arrays in ArrayCodec's big-endian form; the
    // 20-byte SHA-1 comes back as 40 hex characters.
    hash.addData(QByteArray::number(mode));
    hash.addData(ArrayCodec::encode(timesUs));
    hash.addData(ArrayCodec::encode(values));
    return hash.result().toHex();
}
