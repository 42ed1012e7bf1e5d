// SPDX-License-Identifier: GPL-3.0-or-later
#include "ChunkedReadVfs.h"

#include <sqlite3.h>

#include <algorithm>
#include <cstring>
#include <mutex>

namespace {

constexpr int chunkBytes = 1 << 20;
constexpr int windowCount = 2;

struct Window {
    char *data = nullptr;
    sqlite3_int64 start = -1; // -1: holds nothing
    int length = 0;
};

// The file as SQLite sees it; the default VFS's file follows it in the same
// allocation (szOsFile covers both).
struct ChunkedFile {
    sqlite3_file base;
    sqlite3_file *real;
    bool chunked; // the main database file
    Window windows[windowCount];
    int replaceNext;
};

sqlite3_vfs g_vfs;
sqlite3_vfs *g_real = nullptr;
sqlite3_io_methods g_methods;

ChunkedFile *chunkedFile(sqlite3_file *file)
{
    return reinterpret_cast<ChunkedFile *>(file);
}

sqlite3_file *realFile(sqlite3_file *file)
{
    return chunkedFile(file)->real;
}

void forget(ChunkedFile *f)
{
    for (Window &w : f->windows)
        w.start = -1;
}

int fileClose(sqlite3_file *file)
{
    ChunkedFile *f = chunkedFile(file);
    for (Window &w : f->windows) {
        sqlite3_free(w.data);
        w.data = nullptr;
    }
    return f->real->pMethods ? f->real->pMethods->xClose(f->real) : SQLITE_OK;
}

int fileRead(sqlite3_file *file, void *buffer, int amount, sqlite3_int64 offset)
{
    ChunkedFile *f = chunkedFile(file);
    sqlite3_file *real = f->real;
    if (!f->chunked || amount <= 0 || amount > chunkBytes / 2)
        return real->pMethods->xRead(real, buffer, amount, offset);

    for (const Window &w : f->windows) {
        if (w.start >= 0 && offset >= w.start && offset + amount <= w.start + w.length) {
            std::memcpy(buffer, w.data + (offset - w.start), size_t(amount));
            return SQLITE_OK;
        }
    }

    // Pages are read forward: the next chunk starts at the page asked for.
    Window &w = f->windows[f->replaceNext];
    f->replaceNext = (f->replaceNext + 1) % windowCount;
    w.start = -1;
    if (!w.data)
        w.data = static_cast<char *>(sqlite3_malloc(chunkBytes));
    if (!w.data)
        return real->pMethods->xRead(real, buffer, amount, offset);
    const int rc = real->pMethods->xRead(real, w.data, chunkBytes, offset);
    int length = 0;
    if (rc == SQLITE_OK) {
        length = chunkBytes;
    } else if (rc == SQLITE_IOERR_SHORT_READ) {
        // The end of the file: only the bytes before it are data.
        sqlite3_int64 size = 0;
        if (real->pMethods->xFileSize(real, &size) == SQLITE_OK && size > offset)
            length = int(std::min<sqlite3_int64>(chunkBytes, size - offset));
    }
    if (length < amount) // an error, or a request past the end: as the file answers it
        return real->pMethods->xRead(real, buffer, amount, offset);
    w.start = offset;
    w.length = length;
    std::memcpy(buffer, w.data, size_t(amount));
    return SQLITE_OK;
}

int fileWrite(sqlite3_file *file, const void *buffer, int amount, sqlite3_int64 offset)
{
    forget(chunkedFile(file));
    return realFile(file)->pMethods->xWrite(realFile(file), buffer, amount, offset);
}

int fileTruncate(sqlite3_file *file, sqlite3_int64 size)
{
    forget(chunkedFile(file));
    return realFile(file)->pMethods->xTruncate(realFile(file), size);
}

int fileSync(sqlite3_file *file, int flags)
{
    return realFile(file)->pMethods->xSync(realFile(file), flags);
}

int fileSize(sqlite3_file *file, sqlite3_int64 *size)
{
    return realFile(file)->pMethods->xFileSize(realFile(file), size);
}

int fileLock(sqlite3_file *file, int level)
{
    // A fresh shared lock starts a read transaction: the file may have
    // changed since the chunks were read.
    if (level == SQLITE_LOCK_SHARED)
        forget(chunkedFile(file));
    return realFile(file)->pMethods->xLock(realFile(file), level);
}

int fileUnlock(sqlite3_file *file, int level)
{
    if (level == SQLITE_LOCK_NONE)
        forget(chunkedFile(file));
    return realFile(file)->pMethods->xUnlock(realFile(file), level);
}

int fileCheckReservedLock(sqlite3_file *file, int *result)
{
    return realFile(file)->pMethods->xCheckReservedLock(realFile(file), result);
}

int fileControl(sqlite3_file *file, int op, void *arg)
{
    return realFile(file)->pMethods->xFileControl(realFile(file), op, arg);
}

int fileSectorSize(sqlite3_file *file)
{
    return realFile(file)->pMethods->xSectorSize(realFile(file));
}

int fileDeviceCharacteristics(sqlite3_file *file)
{
    return realFile(file)->pMethods->xDeviceCharacteristics(realFile(file));
}

int fileShmMap(sqlite3_file *file, int region, int size, int extend, void volatile **memory)
{
    sqlite3_file *real = realFile(file);
    if (real->pMethods->iVersion < 2)
        return SQLITE_IOERR_SHMMAP;
    return real->pMethods->xShmMap(real, region, size, extend, memory);
}

int fileShmLock(sqlite3_file *file, int offset, int n, int flags)
{
    sqlite3_file *real = realFile(file);
    if (real->pMethods->iVersion < 2)
        return SQLITE_IOERR_SHMLOCK;
    return real->pMethods->xShmLock(real, offset, n, flags);
}

void fileShmBarrier(sqlite3_file *file)
{
    sqlite3_file *real = realFile(file);
    if (real->pMethods->iVersion >= 2)
        real->pMethods->xShmBarrier(real);
}

int fileShmUnmap(sqlite3_file *file, int deleteFlag)
{
    sqlite3_file *real = realFile(file);
    if (real->pMethods->iVersion < 2)
        return SQLITE_OK;
    return real->pMethods->xShmUnmap(real, deleteFlag);
}

// Every page goes through xRead: no memory-mapped pages.
int fileFetch(sqlite3_file *, sqlite3_int64, int, void **pages)
{
    *pages = nullptr;
    return SQLITE_OK;
}

int fileUnfetch(sqlite3_file *, sqlite3_int64, void *)
{
    return SQLITE_OK;
}

int vfsOpen(sqlite3_vfs *, const char *name, sqlite3_file *file, int flags, int *outFlags)
{
    ChunkedFile *f = chunkedFile(file);
    f->base.pMethods = nullptr;
    f->real = reinterpret_cast<sqlite3_file *>(f + 1);
    f->chunked = (flags & SQLITE_OPEN_MAIN_DB) != 0;
    for (Window &w : f->windows)
        w = Window();
    f->replaceNext = 0;
    const int rc = g_real->xOpen(g_real, name, f->real, flags, outFlags);
    // SQLite closes the file through these methods whenever the default
    // VFS left its own set, even after a failed open.
    if (f->real->pMethods)
        f->base.pMethods = &g_methods;
    return rc;
}

bool registerVfs()
{
    g_real = sqlite3_vfs_find(nullptr);
    if (!g_real)
        return false;
    g_methods = sqlite3_io_methods{};
    g_methods.iVersion = 3;
    g_methods.xClose = fileClose;
    g_methods.xRead = fileRead;
    g_methods.xWrite = fileWrite;
    g_methods.xTruncate = fileTruncate;
    g_methods.xSync = fileSync;
    g_methods.xFileSize = fileSize;
    g_methods.xLock = fileLock;
    g_methods.xUnlock = fileUnlock;
    g_methods.xCheckReservedLock = fileCheckReservedLock;
    g_methods.xFileControl = fileControl;
    g_methods.xSectorSize = fileSectorSize;
    g_methods.xDeviceCharacteristics = fileDeviceCharacteristics;
    g_methods.xShmMap = fileShmMap;
    g_methods.xShmLock = fileShmLock;
    g_methods.xShmBarrier = fileShmBarrier;
    g_methods.xShmUnmap = fileShmUnmap;
    g_methods.xFetch = fileFetch;
    g_methods.xUnfetch = fileUnfetch;

    // Everything but opening files is the default VFS's own.
    g_vfs = *g_real;
    g_vfs.pNext = nullptr;
    g_vfs.szOsFile = int(sizeof(ChunkedFile)) + g_real->szOsFile;
    g_vfs.zName = "orova-chunked-read";
    g_vfs.xOpen = vfsOpen;
    return sqlite3_vfs_register(&g_vfs, 0) == SQLITE_OK;
}

} // namespace

const char *ChunkedReadVfs::name()
{
    static std::once_flag once;
    static bool registered = false;
    std::call_once(once, [] { registered = registerVfs(); });
    return registered ? g_vfs.zName : nullptr;
}
