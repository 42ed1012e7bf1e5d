// SPDX-License-Identifier: GPL-3.0-or-later
#include "ChunkedReadVfs.h"

#include <sqlite3.h>

#include <algorithm>
#include <cstring>
#include <mutex>

namespace {

constexpr int maxWindows = 16;

// How a VFS keeps its chunks.
struct Layout {
    const char *name;
    int chunkBytes;
    int windowCount;
    // Aligned: a chunk covers [k * chunkBytes, (k + 1) * chunkBytes) and the
    // least recently used one is replaced. Otherwise a chunk starts at the
    // page asked for and the chunks are replaced in turn.
    bool aligned;
    // Aligned only: a chunk is read whole at this miss within it; the misses
    // before are read as asked. A chunk of which only a page or two is
    // wanted then costs no more than those pages.
    int missesToRead;
};

// Forward runs: the recordings of consecutive stations.
const Layout forwardLayout = {"orova-chunked-read", 1 << 20, 2, false, 1};
// A walk over the whole file's structure: the overflow chains of the
// recordings are read in runs of a few pages, run after run backwards
// through the file, each run after the page that holds its row; later the
// walk comes back for single pages, one or two per chunk. Aligned chunks
// serve the runs on either side of a jump; single pages are read alone.
const Layout scatteredLayout = {"orova-chunked-scattered-read", 128 << 10, maxWindows, true, 3};

constexpr int maxMisses = 64;

// A chunk not read whole, and how often a page of it was asked for.
struct Miss {
    sqlite3_int64 start = -1;
    int count = 0;
    unsigned long long used = 0;
};

struct Window {
    char *data = nullptr;
    sqlite3_int64 start = -1; // -1: holds nothing
    int length = 0;
    unsigned long long used = 0; // the file's read count at the last use
};

// The file as SQLite sees it; the default VFS's file follows it in the same
// allocation (szOsFile covers both).
struct ChunkedFile {
    sqlite3_file base;
    sqlite3_file *real;
    const Layout *layout;
    bool chunked; // the main database file
    Window windows[maxWindows];
    int replaceNext;
    unsigned long long reads;
    Miss misses[maxMisses];
    // The windows' memory, one block for all of them: allocated at the first
    // chunk read, freed at the close (one mapping, not one per window).
    char *block;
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
    for (Miss &m : f->misses)
        m.start = -1;
}

// Counts a miss within the chunk at start; true when the chunk is to be
// read whole now.
bool readWhole(ChunkedFile *f, sqlite3_int64 start)
{
    if (f->layout->missesToRead <= 1)
        return true;
    Miss *slot = &f->misses[0];
    for (Miss &m : f->misses) {
        if (m.start == start) {
            slot = &m;
            break;
        }
        if (slot->start >= 0 && (m.start < 0 || m.used < slot->used))
            slot = &m;
    }
    if (slot->start != start) {
        slot->start = start;
        slot->count = 0;
    }
    slot->used = f->reads;
    if (++slot->count < f->layout->missesToRead)
        return false;
    slot->start = -1;
    return true;
}

int fileClose(sqlite3_file *file)
{
    ChunkedFile *f = chunkedFile(file);
    sqlite3_free(f->block);
    f->block = nullptr;
    for (Window &w : f->windows)
        w.data = nullptr;
    return f->real->pMethods ? f->real->pMethods->xClose(f->real) : SQLITE_OK;
}

// The window that holds [offset, offset + amount), or null.
Window *windowWith(ChunkedFile *f, int amount, sqlite3_int64 offset)
{
    for (int i = 0; i < f->layout->windowCount; ++i) {
        Window &w = f->windows[i];
        if (w.start >= 0 && offset >= w.start && offset + amount <= w.start + w.length)
            return &w;
    }
    return nullptr;
}

// The window to fill next: in turn, or the least recently used.
Window &windowToReplace(ChunkedFile *f)
{
    const int count = f->layout->windowCount;
    if (!f->layout->aligned) {
        Window &w = f->windows[f->replaceNext];
        f->replaceNext = (f->replaceNext + 1) % count;
        return w;
    }
    Window *oldest = &f->windows[0];
    for (int i = 1; i < count && oldest->start >= 0; ++i) {
        Window &w = f->windows[i];
        if (w.start < 0 || w.used < oldest->used)
            oldest = &w;
    }
    return *oldest;
}

int fileRead(sqlite3_file *file, void *buffer, int amount, sqlite3_int64 offset)
{
    ChunkedFile *f = chunkedFile(file);
    sqlite3_file *real = f->real;
    const int chunkBytes = f->layout->chunkBytes;
    if (!f->chunked || amount <= 0 || amount > chunkBytes / 2 || offset < 0)
        return real->pMethods->xRead(real, buffer, amount, offset);

    ++f->reads;
    if (Window *w = windowWith(f, amount, offset)) {
        w->used = f->reads;
        std::memcpy(buffer, w->data + (offset - w->start), size_t(amount));
        return SQLITE_OK;
    }

    const sqlite3_int64 start = f->layout->aligned ? offset - offset % chunkBytes : offset;
    // A request across an aligned chunk's end is read as asked.
    if (offset + amount > start + chunkBytes || !readWhole(f, start))
        return real->pMethods->xRead(real, buffer, amount, offset);
    if (!f->block) {
        f->block = static_cast<char *>(sqlite3_malloc64(sqlite3_uint64(chunkBytes) * f->layout->windowCount));
        if (!f->block)
            return real->pMethods->xRead(real, buffer, amount, offset);
        for (int i = 0; i < f->layout->windowCount; ++i)
            f->windows[i].data = f->block + sqlite3_int64(i) * chunkBytes;
    }
    Window &w = windowToReplace(f);
    w.start = -1;
    const int rc = real->pMethods->xRead(real, w.data, chunkBytes, start);
    int length = 0;
    if (rc == SQLITE_OK) {
        length = chunkBytes;
    } else if (rc == SQLITE_IOERR_SHORT_READ) {
        // The end of the file: only the bytes before it are data.
        sqlite3_int64 size = 0;
        if (real->pMethods->xFileSize(real, &size) == SQLITE_OK && size > start)
            length = int(std::min<sqlite3_int64>(chunkBytes, size - start));
    }
    if (start + length < offset + amount) // an error, or a request past the end: as the file answers it
        return real->pMethods->xRead(real, buffer, amount, offset);
    w.start = start;
    w.length = length;
    w.used = f->reads;
    std::memcpy(buffer, w.data + (offset - start), size_t(amount));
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
    // In WAL mode the connection keeps its shared lock on the file between
    // transactions, and a checkpoint may write pages meanwhile; each read
    // transaction begins with a lock in the shared memory, so the chunks are
    // forgotten there.
    forget(chunkedFile(file));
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

int vfsOpen(sqlite3_vfs *vfs, const char *name, sqlite3_file *file, int flags, int *outFlags)
{
    ChunkedFile *f = chunkedFile(file);
    f->base.pMethods = nullptr;
    f->real = reinterpret_cast<sqlite3_file *>(f + 1);
    f->layout = static_cast<const Layout *>(vfs->pAppData);
    f->chunked = (flags & SQLITE_OPEN_MAIN_DB) != 0;
    for (Window &w : f->windows)
        w = Window();
    for (Miss &m : f->misses)
        m = Miss();
    f->block = nullptr;
    f->replaceNext = 0;
    f->reads = 0;
    const int rc = g_real->xOpen(g_real, name, f->real, flags, outFlags);
    // SQLite closes the file through these methods whenever the default
    // VFS left its own set, even after a failed open.
    if (f->real->pMethods)
        f->base.pMethods = &g_methods;
    return rc;
}

void setUpMethods()
{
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
}

// Everything but opening files is the default VFS's own.
bool registerVfs(sqlite3_vfs *vfs, const Layout &layout)
{
    *vfs = *g_real;
    vfs->pNext = nullptr;
    vfs->szOsFile = int(sizeof(ChunkedFile)) + g_real->szOsFile;
    vfs->zName = layout.name;
    vfs->pAppData = const_cast<Layout *>(&layout);
    vfs->xOpen = vfsOpen;
    return sqlite3_vfs_register(vfs, 0) == SQLITE_OK;
}

sqlite3_vfs g_scatteredVfs;
bool g_forwardRegistered = false;
bool g_scatteredRegistered = false;

void registerAll()
{
    g_real = sqlite3_vfs_find(nullptr);
    if (!g_real)
        return;
    setUpMethods();
    g_forwardRegistered = registerVfs(&g_vfs, forwardLayout);
    g_scatteredRegistered = registerVfs(&g_scatteredVfs, scatteredLayout);
}

std::once_flag g_once;

} // namespace

const char *ChunkedReadVfs::name()
{
    std::call_once(g_once, registerAll);
    return g_forwardRegistered ? g_vfs.zName : nullptr;
}

const char *ChunkedReadVfs::scatteredName()
{
    std::call_once(g_once, registerAll);
    return g_scatteredRegistered ? g_scatteredVfs.zName : nullptr;
}
