// SPDX-License-Identifier: GPL-3.0-or-later
// libFuzzer entry: sounding files (gated soundings of any receiver) as
// orova-batch invert --soundings and forward read them.
#include "FuzzMain.h"
#include "TextFileHarness.h"

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    fuzzSetUp(argc, argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    runSoundingFileHarness(data, size);
    return 0;
}
