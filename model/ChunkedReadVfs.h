// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// SQLite VFSs for connections that mostly read: they pass everything to the
// default VFS, but read the main database file in chunks and serve the pages
// SQLite asks for from them. A survey's recordings fill long runs of
// overflow pages that SQLite reads one page (a few kilobytes) per system
// call; reading them in chunks saves most of those calls.
//
// The chunks are forgotten whenever the connection's lock on the file drops
// or is taken afresh, and on any write, so a chunk is only used while the
// file cannot change under the connection's read transaction. No memory
// mapping: the memory used is a few chunks per open file.
class ChunkedReadVfs
{
public:
    // For reading forward: two chunks of 1 MiB, each starting at the page
    // asked for. The name to pass to sqlite3_open_v2, registered on first
    // use; null when SQLite has no default VFS to build on.
    static const char *name();
    // For walks that jump back and forth between nearby runs of pages, as a
    // structure check of the whole file does: sixteen chunks of 128 KiB on
    // 128 KiB boundaries, the least recently used one replaced.
    static const char *scatteredName();
};
