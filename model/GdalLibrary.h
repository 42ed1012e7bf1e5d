// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

struct GdalApi;

// GDAL, loaded on first use. The programs do not link GDAL: loading it and
// the libraries it needs would cost every start tens of milliseconds, for the
// few sessions that check a coordinate system or write a GIS file. The
// module orova-gdal, which links it, lies in the folder "orova" beside the
// persistence library (in the build tree as installed) and stays loaded once
// opened. Thread-safe.
class GdalLibrary
{
public:
    // GDAL's functions; null with the reason in *error when the module cannot
    // be loaded (the reason is kept and given again on later calls).
    static const GdalApi *api(QString *error);

    // Where api() looks for the module.
    static QString modulePath();

    // The table of the module at fileName, loaded now; null with the reason.
    // Exposed so that a broken module's handling can be tried.
    static const GdalApi *load(const QString &fileName, QString *error);
};
