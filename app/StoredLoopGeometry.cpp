// SPDX-License-Identifier: GPL-3.0-or-later
#include "StoredLoopGeometry.h"

#include "Data_Project.h"
#include "Data_WorkSet.h"
#include "KIVO_Collection.h"

#include <cmath>

namespace {

bool present(double v) { return std::isfinite(v) && v > 0.0; }

} // namespace

StoredLoopGeometry StoredLoopGeometry::read(LibKIVO *kivo)
{
    StoredLoopGeometry g;
    if (!kivo)
        return g;
    KIVO_Collection<Data_WorkSet> workSets(kivo);
    for (int i = 0; i < workSets.count(); ++i) {
        auto it = workSets.at(i);
        if (it.isEnd())
            continue;
        const Data_WorkSet *w = it.item;
        g.loopSideM = w->sendCoilLen();
        g.loopWidthM = w->sendCoilWidth();
        g.turns = w->sendCoilTurns();
        g.rxAreaM2 = w->recvCoilSize();
        g.gain = w->recvCoilGain();
        g.source = QStringLiteral("work set %1").arg(w->id());
        return g;
    }
    KIVO_Collection<Data_Project> projects(kivo);
    auto p = projects.at(0);
    if (!p.isEnd()) {
        g.loopSideM = p.item->sendCoilLen();
        g.loopWidthM = p.item->sendCoilWidth();
        g.turns = p.item->sendCoilTurns();
        g.rxAreaM2 = p.item->recvCoilSize();
        g.gain = p.item->recvCoilGain();
        g.source = QStringLiteral("project row");
    }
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
