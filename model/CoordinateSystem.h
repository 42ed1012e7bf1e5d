// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QString>

// The projected coordinate systems the station coordinates may be given in,
// looked up in the EPSG registry through GDAL's OSR (PROJ's database): only
// projected systems whose axes are in metres, since the maps, the gridding
// and the 3D export take eastings and northings as metres.
class CoordinateSystem
{
public:
    // "EPSG:32615" (case and spaces free) or a bare "32615"; false otherwise.
    static bool parseEpsg(const QString &text, int *code);
    // True when the code names a projected system in metres; its name in
    // *name. Otherwise false with a one-line reason (also when GDAL cannot
    // be loaded: GdalLibrary).
    static bool validate(int epsg, QString *name, QString *error);
    // The system as WKT (for GDAL's writers); empty when unknown or when
    // GDAL cannot be loaded.
    static QByteArray wkt(int epsg);
};
