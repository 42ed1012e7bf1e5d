// SPDX-License-Identifier: GPL-3.0-or-later
#include "HeapTuning.h"

#include <cstdlib> // defines __GLIBC__ on glibc
#include <mutex>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

void HeapTuning::keepFreedMemoryForReuse()
{
#if defined(__GLIBC__)
    static std::once_flag tuned;
    std::call_once(tuned, [] {
        // Setting either threshold ends glibc's own adjustment of both: a
        // trim threshold alone would pin the mmap threshold at 128 KiB.
        mallopt(M_MMAP_THRESHOLD, 16 * 1024 * 1024);
        mallopt(M_TRIM_THRESHOLD, 64 * 1024 * 1024);
    });
#endif
}
