// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cpl_conv.h>
#include <cpl_error.h>
#include <cpl_string.h>
#include <gdal.h>
#include <ogr_api.h>
#include <ogr_srs_api.h>

// The GDAL functions the coordinate check and the GIS export call, as one
// table of pointers that the module orova-gdal fills (GdalLibrary loads it).
// Each pointer has the type of the function it stands for, so a call through
// the table is checked by the compiler exactly as a direct call is.
#define OROVA_GDAL_FUNCTIONS(X)                                                                                      \
    X(CPLErrorReset)                                                                                                 \
    X(CPLFree)                                                                                                       \
    X(CPLGetLastErrorMsg)                                                                                            \
    X(CPLGetLastErrorType)                                                                                           \
    X(CPLPopErrorHandler)                                                                                            \
    X(CPLPushErrorHandler)                                                                                           \
    X(CPLQuietErrorHandler)                                                                                          \
    X(CSLDestroy)                                                                                                    \
    X(CSLSetNameValue)                                                                                               \
    X(GDALAllRegister)                                                                                               \
    X(GDALClose)                                                                                                     \
    X(GDALCreate)                                                                                                    \
    X(GDALDatasetCommitTransaction)                                                                                  \
    X(GDALDatasetCreateLayer)                                                                                        \
    X(GDALDatasetStartTransaction)                                                                                   \
    X(GDALGetDriverByName)                                                                                           \
    X(GDALGetRasterBand)                                                                                             \
    X(GDALRasterIO)                                                                                                  \
    X(GDALSetDescription)                                                                                            \
    X(GDALSetGeoTransform)                                                                                           \
    X(GDALSetProjection)                                                                                             \
    X(GDALSetRasterNoDataValue)                                                                                      \
    X(OGR_F_Create)                                                                                                  \
    X(OGR_F_Destroy)                                                                                                 \
    X(OGR_F_GetFieldIndex)                                                                                           \
    X(OGR_F_SetFieldDouble)                                                                                          \
    X(OGR_F_SetFieldInteger)                                                                                         \
    X(OGR_F_SetFieldNull)                                                                                            \
    X(OGR_F_SetGeometryDirectly)                                                                                     \
    X(OGR_Fld_Create)                                                                                                \
    X(OGR_Fld_Destroy)                                                                                               \
    X(OGR_G_AddPoint_2D)                                                                                             \
    X(OGR_G_CreateGeometry)                                                                                          \
    X(OGR_G_SetPoint_2D)                                                                                             \
    X(OGR_L_CreateFeature)                                                                                           \
    X(OGR_L_CreateField)                                                                                             \
    X(OGR_L_GetLayerDefn)                                                                                            \
    X(OSRDestroySpatialReference)                                                                                    \
    X(OSRExportToWkt)                                                                                                \
    X(OSRGetLinearUnits)                                                                                             \
    X(OSRGetName)                                                                                                    \
    X(OSRImportFromEPSG)                                                                                             \
    X(OSRIsProjected)                                                                                                \
    X(OSRNewSpatialReference)                                                                                        \
    X(OSRSetAxisMappingStrategy)

// The table the module hands back: an int size first, then one function pointer per name in
// OROVA_GDAL_FUNCTIONS, in list order. The program and the module must both be built from this
// header, since each pointer is found by its position in the struct. The size field is read before
// any pointer: load() compares it with sizeof(GdalApi) and refuses the table when they differ, so
// a name added or removed on one side only is caught before any call. Code reaches GDAL only
// through these members, e.g. gdal.GDALClose(h), so nothing here needs GDAL at link time.
struct GdalApi {
    // sizeof(GdalApi) as the module was built: a module from another build
    // of the table is refused rather than called.
    int size;
// Turns one name into a member of the same name whose type is a pointer to that GDAL function:
// X(CPLFree) becomes decltype(&::CPLFree) CPLFree;. The :: picks the global function declared by
// the GDAL headers included above, not the member being declared, and decltype needs only the
// declaration, not the function's code. Because the type comes from the declaration, a call
// through the member with wrong arguments fails to compile. A function passed as a value, as
// CPLQuietErrorHandler is passed to CPLPushErrorHandler, is also taken from the table rather than
// named directly.
#define OROVA_GDAL_POINTER(name) decltype(&::name) name;
    // Expands the list once into the members, in list order, so the list alone fixes both which
    // functions exist and where each sits in the struct; moving a name shifts every slot that
    // follows it. The helper macro is undefined right after, so its short name does not reach
    // files that include this header. Adding a function the program needs is a one-line change to
    // the list, after which the module has to be rebuilt from the same header to fill the new
    // slot.
    OROVA_GDAL_FUNCTIONS(OROVA_GDAL_POINTER)
#undef OROVA_GDAL_POINTER
};

// The module's one exported function.
#define OROVA_GDAL_ENTRY "orovaGdalApi"
extern "C" {
using OrovaGdalEntry = const GdalApi *(*)();
}
