// SPDX-License-Identifier: GPL-3.0-or-later
#include "BackupCopy.h"

#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

// Large enough that the system calls cost nothing next to the data, small
// enough that a cancel is seen within a few milliseconds.
constexpr size_t kPiece = 4u << 20;

// Reads errno, so it must be called right after the failing system call, before anything else can
// change errno.
QString systemError(const char *what)
{
    return QStringLiteral("%1: %2").arg(QLatin1String(what), QString::fromLocal8Bit(std::strerror(errno)));
}

// An open file descriptor, closed on every path.
struct Fd {
    // -1 means "nothing to close"; the destructor skips it.
    int fd = -1;
    explicit Fd(int f) : fd(f) {}
    ~Fd()
    {
        if (fd >= 0)
            ::close(fd);
    }
    // Clears fd before closing, so the destructor never closes the same descriptor a second time.
    // Unlike the destructor, it reports whether close succeeded.
    bool closeChecked()
    {
        const int f = fd;
        fd = -1;
        return ::close(f) == 0;
    }
};

bool canceled(const BackupCopy::Progress *progress)
{
    // A null progress is never canceled. A relaxed load is enough because only the flag itself is
    // read.
    return progress && progress->cancel.load(std::memory_order_relaxed);
}

// Copies by plain reads and writes, from the current offsets on.
bool copyByReading(int in, int out, BackupCopy::Progress *progress, bool *stopped, QString *error)
{
    // One 4 MiB buffer (4 << 20 = 4194304 bytes) is reused for every piece.
    std::vector<char> buffer(kPiece);
    for (;;) {
        if (canceled(progress)) {
            *stopped = true;
            return false;
        }
        const ssize_t n = ::read(in, buffer.data(), buffer.size());
        // A read interrupted by a signal is retried rather than reported.
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0) {
            *error = systemError("read");
            return false;
        }
        // End of file: everything has been copied.
        if (n == 0)
            return true;
        // write may take fewer bytes than asked; the loop continues from the offset written so far
        // until the whole piece is out.
        for (ssize_t written = 0; written < n;) {
            const ssize_t w = ::write(out, buffer.data() + written, size_t(n - written));
            if (w < 0 && errno == EINTR)
                continue;
            // A write of 0 bytes is treated as failure as well, so the loop cannot spin without
            // progress.
            if (w <= 0) {
                *error = systemError("write");
                return false;
            }
            written += w;
        }
        // Progress counts a piece only after all of it is written.
        if (progress)
            progress->done.fetch_add(n, std::memory_order_relaxed);
    }
}

// Copies inside the kernel. False with *fallback set when the kernel or the
// file systems cannot, before anything was copied.
bool copyInKernel(int in, int out, BackupCopy::Progress *progress, bool *fallback, bool *stopped, QString *error)
{
    bool first = true;
    for (;;) {
        if (canceled(progress)) {
            *stopped = true;
            return false;
        }
        // Null offsets make the call use and advance both descriptors' own file offsets. Each call
        // moves at most one 4 MiB piece, so cancel is checked between pieces.
        const ssize_t n = ::copy_file_range(in, nullptr, out, nullptr, kPiece, 0);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0) {
            // The listed codes lead to the read/write fallback only on the first call, when no
            // byte has moved yet. After any piece has been copied, every error is a real failure.
            if (first && (errno == ENOSYS || errno == EXDEV || errno == EINVAL || errno == EOPNOTSUPP
                          || errno == EPERM || errno == EBADF)) {
                *fallback = true;
                return false;
            }
            *error = systemError("copy_file_range");
            return false;
        }
        // 0 bytes copied means the end of the source.
        if (n == 0)
            return true;
        first = false;
        if (progress)
            progress->done.fetch_add(n, std::memory_order_relaxed);
    }
}

} // namespace

BackupCopy::Outcome BackupCopy::copy(const QString &source, const QString &backup, Progress *progress,
                                     QString *error)
{
    QString reason;
    // Every failure path goes through fail(), so the optional error receives the latest reason, or
    // an empty string if none was set.
    auto fail = [&](Outcome outcome) {
        if (error)
            *error = reason;
        return outcome;
    };

    Fd in(::open(QFile::encodeName(source).constData(), O_RDONLY | O_CLOEXEC));
    if (in.fd < 0) {
        reason = systemError("open");
        return fail(Failed);
    }
    struct stat info {};
    // Only a regular file is copied. A directory, device or pipe is refused even though open
    // succeeded.
    if (::fstat(in.fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        reason = QStringLiteral("not a regular file");
        return fail(Failed);
    }
    if (progress) {
        // total is set before the copy starts, so a reader sees the size before done begins to
        // grow.
        progress->total.store(info.st_size);
        progress->done.store(0);
    }

    // The temporary file sits beside the backup, in the same directory, so the final rename stays
    // on one file system. mkostemp replaces the six X's with a unique suffix.
    QByteArray temporary = QFile::encodeName(backup) + ".XXXXXX";
    Fd out(::mkostemp(temporary.data(), O_CLOEXEC));
    if (out.fd < 0) {
        reason = systemError("create");
        return fail(Failed);
    }
    // The backup is the instrument's data: readable like the project.
    ::fchmod(out.fd, info.st_mode & 0666);

    bool stopped = false;
    bool fallback = false;
    bool copied = copyInKernel(in.fd, out.fd, progress, &fallback, &stopped, &reason);
    // After a refused first call nothing was transferred. Both offsets are rewound and done is
    // reset so the progress starts over at 0.
    if (!copied && fallback) {
        ::lseek(in.fd, 0, SEEK_SET);
        ::lseek(out.fd, 0, SEEK_SET);
        if (progress)
            progress->done.store(0);
        copied = copyByReading(in.fd, out.fd, progress, &stopped, &reason);
    }
    // Durable before it gets its name: a backup that exists is whole.
    if (copied && ::fsync(out.fd) != 0) {
        reason = systemError("fsync");
        copied = false;
    }
    // closeChecked() runs first, so the descriptor is closed on every path before the unlink
    // below. Its error is kept only if nothing failed earlier, so the first reason wins.
    if (!out.closeChecked() && copied) {
        reason = systemError("close");
        copied = false;
    }
    // A cancel that arrives after the last piece still discards the finished copy.
    if (copied && canceled(progress))
        stopped = true;
    // The temporary file is removed on failure and on cancel, so the backup name is never created.
    if (!copied || stopped) {
        ::unlink(temporary.constData());
        return fail(stopped ? Canceled : Failed);
    }
    // rename replaces any existing backup in one step, so readers see either the old file or the
    // complete new one.
    if (::rename(temporary.constData(), QFile::encodeName(backup).constData()) != 0) {
        reason = systemError("rename");
        ::unlink(temporary.constData());
        return fail(Failed);
    }
    // The new name itself must survive a power cut.
    Fd directory(::open(QFile::encodeName(QFileInfo(backup).absolutePath()).constData(),
                        O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    // If the directory cannot be opened, the backup is still reported as Written; only the extra
    // flush of the directory entry is skipped.
    if (directory.fd >= 0)
        ::fsync(directory.fd);
    return Written;
}
