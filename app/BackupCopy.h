// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

#include <atomic>

// The one-time backup copy of a project file, made before the file is first
// changed. The copy goes to a temporary file in the backup's directory, is
// flushed to the disk and only then renamed to its name (and the directory
// entry flushed), so a backup that exists is complete and durable: a failed,
// cancelled or killed copy leaves at most a temporary "<backup>.XXXXXX",
// never a partial backup that a later open would take for the real one.
//
// The data move inside the kernel (copy_file_range: no copy through user
// memory, a reflink where the file system shares extents); where that is
// not available, in 4 MiB reads and writes. Thread-safe: one copy per call,
// progress and cancel through atomics another thread may read and set.
class BackupCopy
{
public:
    enum Outcome { Written, Failed, Canceled };

    struct Progress {
        std::atomic<qint64> done{0};  // bytes copied so far
        std::atomic<qint64> total{0}; // size of the source
        std::atomic<bool> cancel{false};
    };

    // Copies source to backup; error (optional) receives the system's reason.
    static Outcome copy(const QString &source, const QString &backup, Progress *progress = nullptr,
                        QString *error = nullptr);
};
