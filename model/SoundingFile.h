// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "GatedSounding.h"

#include <QString>
#include <QStringList>
#include <QVector>

// A sounding file as read: its soundings in file order and every line of the
// text, so that it can be written back with other data in one column and
// everything else (comments, the other columns' text, quoting) as it was.
//
// The format: UTF-8 CSV with a header row; lines starting with '#' are
// comments; the column order is free and unknown columns are carried along.
// One row per gate; the rows of one sounding are consecutive and repeat its
// sounding columns.
//   sounding columns: sounding, x_m, y_m, elevation_m (0), config (central,
//     offset, coincident), tx_side_m, tx_width_m (= side), tx_turns (1),
//     rx_x_m, rx_y_m (0), ramp_us (0 = step), base_frequency_hz (0 = one
//     turn-off), lowpass_hz (0 = none);
//   gate columns: gate_open_us, gate_close_us (the window after time zero),
//     dbdt (V/(A m^2)), std (same unit, > 0), use (1/0, default 1).
struct SoundingFile
{
    struct Line
    {
        QString text;        // as read, without the line end
        QStringList fields;  // a data row's fields as read (quotes kept); empty for other lines
        int sounding = -1;   // a data row: index into soundings; else -1
        int gate = -1;       // a data row: its gate within the sounding
    };

    QString fileName;
    QVector<Line> lines;
    int headerLine = -1;     // index into lines
    QStringList columns;     // header names, trimmed and lower case
    QVector<GatedSounding> soundings;
    QStringList notes;       // what the reader left out of the inversion, one line each

    int column(const QString &name) const { return columns.indexOf(name); }
};
