// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <QVector>

class LibKIVO;

// The masked channels of the stations: channels a user left out of the
// physical inversion (they stay stored and drawn). Kept in the project file in
// a table of its own, Data_ChannelMask (one row per station and time-window
// table: the masked channel times in microseconds as an ArrayCodec blob),
// created when the first mask is saved; the survey tables are never written.
// Caller's thread only (the session's).
class ChannelMaskStore
{
public:
    explicit ChannelMaskStore(LibKIVO *kivo);

    // The masked channel times of a station's table; empty when none (also
    // when the file has no such table).
    QVector<double> load(int pointId, int mode) const;
    // Replaces them (an empty list removes the row). False with a reason
    // when the file refused the write.
    bool save(int pointId, int mode, const QVector<double> &timesUs, QString *error = nullptr);

    // Whether timeUs is one of maskedUs (to a millionth of it).
    static bool contains(const QVector<double> &maskedUs, double timeUs);

private:
    bool hasTable() const;

    LibKIVO *m_kivo;
};
