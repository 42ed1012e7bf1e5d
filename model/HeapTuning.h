// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Settings of the C library's allocator for the whole process.
class HeapTuning
{
public:
    // Freed memory stays in the heap for reuse instead of going back to the
    // system at once. Processing a station allocates and frees some hundred
    // kilobytes of arrays, and every redraw of a plot an image of its
    // canvas' size (about 1 MB; a drag step draws four). With glibc's
    // defaults such blocks are returned (munmap, heap trimming) and the next
    // one faults every page in afresh, which cost more than a station's own
    // work and about a third of a drag step. Blocks below 16 MiB now come
    // from the heap, and up to 64 MiB of free memory stays there. Safe to
    // call more than once and from any thread; does nothing outside glibc.
    static void keepFreedMemoryForReuse();
};
