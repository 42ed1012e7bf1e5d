// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QVector>

// A short digest of the channel values a model was computed from (table,
// gate times and values, bit for bit). A model whose station gives another
// digest today was computed from channels edited since: it is stale.
class ChannelFingerprint
{
public:
    static QByteArray of(int mode, const QVector<double> &timesUs, const QVector<double> &values);
};
