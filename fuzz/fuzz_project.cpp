// SPDX-License-Identifier: GPL-3.0-or-later
// libFuzzer entry: first-time processing of a mutated small survey.
#include "FuzzMain.h"
#include "ProjectHarness.h"

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    if (!ProjectHarness::setUp(fuzzSetUp(argc, argv)))
        std::abort();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    ProjectHarness::run(data, size);
    return 0;
}
