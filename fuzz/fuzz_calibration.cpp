// SPDX-License-Identifier: GPL-3.0-or-later
// libFuzzer entry: calibration files, loaded from a scratch working directory.
#include "FuzzMain.h"
#include "TextFileHarness.h"

#include <QDir>

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    if (!QDir::setCurrent(fuzzSetUp(argc, argv)))
        std::abort();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    runCalibrationHarness(data, size);
    return 0;
}
