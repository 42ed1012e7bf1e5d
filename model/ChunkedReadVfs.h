// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// A SQLite VFS for connections that only read: it passes everything to the
// default VFS, but reads the main database file in chunks of 1 MiB and
// serves the pages SQLite asks for from them. A survey's recordings fill
// long runs of overflow pages that SQLite reads one page (a few kilobytes)
// per system call; reading them in chunks saves most of those calls.
//
// The chunks are forgotten whenever the connection's lock on the file drops
// or is taken afresh, and on any write, so a chunk is only used while the
// file cannot change under the connection's read transaction. No memory
// mapping: the memory used is two chunks per open file.
class ChunkedReadVfs
{
public:
    // The name to pass to sqlite3_open_v2, registered on first use; null
    // when SQLite has no default VFS to build on.
    static const char *name();
};
