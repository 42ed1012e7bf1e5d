// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// What a line or station row records, from its stored TYPE column. A
// time-series station repeats one sounding over time: its NAME is a
// millisecond timestamp, it is never processed at load, opened in the point
// view or put into a line section. The stored integers never change.
enum class StationKind {
    Sounding = 0,
    TimeSeries = 1,
};

// Any stored TYPE other than 1 has always been read as an ordinary sounding.
constexpr StationKind stationKindFromStored(int type)
{
    return type == int(StationKind::TimeSeries) ? StationKind::TimeSeries : StationKind::Sounding;
}
