// SPDX-License-Identifier: GPL-3.0-or-later
// libFuzzer entry: recording blobs through decoding, stacking, preparation,
// calibration and channel extraction.
#include "BlobHarness.h"
#include "FuzzMain.h"

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    fuzzSetUp(argc, argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    runBlobHarness(data, size);
    return 0;
}
