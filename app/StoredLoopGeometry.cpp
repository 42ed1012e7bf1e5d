// SPDX-License-Identifier: GPL-3.0-or-later
#include "StoredLoopGeometry.h"

#include "LoopGeometryLookup.h"

#include <cmath>

namespace {

bool present(double v) { return std::isfinite(v) && v > 0.0; }

} // namespace

StoredLoopGeometry StoredLoopGeometry::read(LibKIVO *kivo)
{
    StoredLoopGeometry g;
    if (!kivo)
        return g;
    // The rows the physical inversion resolves a station's loop from, so
    // that the dialog shows what a run would use.
    LoopGeometryLookup::Row row;
    QString source;
    if (!LoopGeometryLookup(kivo, PhysicalInversionSettings()).projectGeometry(&row, &source))
        return g;
    g.loopSideM = row.len;
    g.loopWidthM = row.width;
    g.turns = row.turns;
    g.rxAreaM2 = row.area;
    g.gain = row.gain;
    g.source = source;
    return g;
}

QStringList StoredLoopGeometry::missingFields() const
{
    QStringList missing;
    if (!present(loopSideM))
        missing << QStringLiteral("SendCoil_Len");
    if (!present(loopWidthM))
        missing << QStringLiteral("SendCoil_Width");
    if (!present(turns))
        missing << QStringLiteral("SendCoil_Turns");
    if (!present(rxAreaM2))
        missing << QStringLiteral("RecvCoil_Size");
    return missing;
}
