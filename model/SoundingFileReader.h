// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "SoundingFile.h"

#include <QByteArray>
#include <QString>

// Reads a sounding file (format in SoundingFile.h) and checks every value.
// A malformed file gives one error that names the line and the column, and
// no soundings. GUI-free, no state.
class SoundingFileReader
{
public:
    enum class Purpose {
        Inversion, // dbdt and std are required and checked
        Forward,   // only the system and the gates are read: dbdt and std may be absent or hold anything
    };

    // False with *error ("line N, column \"name\": ...") when the file cannot be used.
    static bool read(const QString &fileName, Purpose purpose, SoundingFile *file, QString *error);
    static bool parse(const QByteArray &text, Purpose purpose, SoundingFile *file, QString *error);

    // Splits one CSV line into its fields as written (double quotes kept);
    // false when a quoted field is not closed.
    static bool splitFields(const QString &line, QStringList *fields);
    // The value of a field: trimmed, the quotes of a quoted field removed.
    static QString unquoted(const QString &field);
};
