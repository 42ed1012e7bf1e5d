// SPDX-License-Identifier: GPL-3.0-or-later
// The module that links GDAL: it hands out the table of GDAL's functions,
// filled by the linker, and does nothing else.
#include "GdalApi.h"

extern "C" __attribute__((visibility("default"))) const GdalApi *orovaGdalApi()
{
    static const GdalApi api = {
        int(sizeof(GdalApi)),
#define OROVA_GDAL_ADDRESS(name) &::name,
        OROVA_GDAL_FUNCTIONS(OROVA_GDAL_ADDRESS)
#undef OROVA_GDAL_ADDRESS
    };
    return &api;
}
