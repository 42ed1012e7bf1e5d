// SPDX-License-Identifier: GPL-3.0-or-later
// libFuzzer entry: topography files as the parameters dialog reads them.
#include "FuzzMain.h"
#include "TextFileHarness.h"

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    fuzzSetUp(argc, argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    runTopographyHarness(data, size);
    return 0;
}
