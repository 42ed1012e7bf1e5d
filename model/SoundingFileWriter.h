// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "SoundingFile.h"

#include <QByteArray>
#include <QString>
#include <QVector>

// Writes a sounding file back as it was read, with new data in the dbdt
// column: comments, blank lines, the header and every other field keep the
// text they had (quotes and blanks included); only the line ends become "\n".
// A file read without a dbdt column gets one, appended as the last column.
class SoundingFileWriter
{
public:
    // dbdt[s][g] for gate g of sounding s (V/(A m^2)); every value must be
    // finite. Empty on mismatched sizes or a non-finite value.
    static QByteArray text(const SoundingFile &file, const QVector<QVector<double>> &dbdt);
    // Writes the text atomically; false with *error, and nothing written,
    // when it cannot.
    static bool write(const QString &fileName, const SoundingFile &file, const QVector<QVector<double>> &dbdt,
                      QString *error);
    // 10 significant digits, as the other tables of the batch tool.
    static QString number(double value);
};
