// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QCoreApplication>
#include <QString>
#include <QStringList>

#include <atomic>

// Decides whether a file can be opened as a project before anything is
// written to it or next to it. Project files come from the field: truncated
// by a full card, half-copied, edited by other tools. Only a readable,
// writable SQLite file that holds the five survey tables is opened; every
// other file is refused unchanged, so that neither the tables of the
// workstation nor a backup copy are ever added to something that is not a
// project.
//
// The inspection reads the file through its own short-lived connection. It
// writes nothing to the file: the only write it tries is rolled back before
// it reaches the file. A journal that an interrupted program left behind is
// rolled back by SQLite on the first read, as any later open would do.
class ProjectFileCheck
{
    Q_DECLARE_TR_FUNCTIONS(ProjectFileCheck)

public:
    enum Verdict {
        Usable,
        Missing,      // no file at that path
        NotAFile,     // a directory or a device
        Unreadable,   // the file cannot be read
        Empty,        // zero bytes: an interrupted copy, not a project
        NotDatabase,  // not an SQLite file
        Damaged,      // an SQLite file that is truncated or corrupt
        NotProject,   // a database without any of the survey tables
        BadStructure, // some survey tables missing, or a table without its key
        ReadOnly,     // the file or its directory cannot be written
        InUse         // another program holds a lock on the file
    };

    struct Result {
        Verdict verdict = Missing;
        QString detail; // what was found, for the log and the message
        bool usable() const { return verdict == Usable; }
    };

    // busyTimeoutMs: how long to wait for another program's lock. A cancel
    // flag set from another thread interrupts the inspection within
    // milliseconds; its verdict then means nothing. Nothing is written
    // either way.
    static Result inspect(const QString &fileName, int busyTimeoutMs = 3000,
                          const std::atomic<bool> *cancel = nullptr);
    // The text shown to the user when a file is refused.
    static QString message(const Result &result, const QString &fileName);
    // The tables every project file holds.
    static QStringList surveyTables();
    // The verdict's name, for logs and tests.
    static const char *verdictName(Verdict verdict);
};
