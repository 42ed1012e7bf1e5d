// SPDX-License-Identifier: GPL-3.0-or-later
#include "LoopGeometryLookup.h"

#include "Data_Point.h"
#include "Data_Project.h"
#include "Data_Sample.h"
#include "Data_WorkSet.h"
#include "KIVO_Collection.h"

#include <QStringList>

#include <algorithm>
#include <cmath>

namespace {

// The setting wins when it is a finite positive number; a zero, negative or NaN setting means no
// override and the stored value is used, e.g. a loopSideM of 0 with a stored length of 100 gives
// 100.
double positiveOr(double value, double fallback) { return std::isfinite(value) && value > 0.0 ? value : fallback; }

} // namespace

LoopGeometryLookup::LoopGeometryLookup(LibKIVO *kivo, const PhysicalInversionSettings &settings)
    : m_settings(settings)
{
    // Without a database handle nothing is read: no work sets and no project row, so pick finds
    // nothing and only the settings can supply a geometry.
    if (!kivo)
        return;
    KIVO_Collection<Data_WorkSet> workSets(kivo);
    for (const Data_WorkSet *w : workSets) {
        // A later work set with the same id replaces the earlier row, while m_firstWorkSet keeps
        // the id of the first work set the collection yields.
        m_workSets.insert(w->id(), Row{w->sendCoilLen(), w->sendCoilWidth(), w->sendCoilTurns(), w->recvCoilSize(),
                                       w->recvCoilGain()});
        if (m_firstWorkSet < 0)
            m_firstWorkSet = w->id();
    }
    KIVO_Collection<Data_Project> projects(kivo);
    if (!projects.isEmpty()) {
        // Only the first project row is read, however many the collection holds.
        const Data_Project *p = *projects.begin();
        m_hasProject = true;
        m_project = Row{p->sendCoilLen(), p->sendCoilWidth(), p->sendCoilTurns(), p->recvCoilSize(), p->recvCoilGain()};
    }
}

bool LoopGeometryLookup::pick(int workSetId, Row *row, QString *source) const
{
    // Order of choice: the named work set, then the first work set read, then the project row.
    if (m_workSets.contains(workSetId)) {
        *row = m_workSets.value(workSetId);
        *source = QStringLiteral("work set %1").arg(workSetId);
        return true;
    }
    if (m_firstWorkSet >= 0) {
        *row = m_workSets.value(m_firstWorkSet);
        *source = QStringLiteral("work set %1").arg(m_firstWorkSet);
        return true;
    }
    if (m_hasProject) {
        *row = m_project;
        *source = QStringLiteral("project row");
        return true;
    }
    *source = QStringLiteral("no work set or project row");
    return false;
}

bool LoopGeometryLookup::resolve(Data_Point *point, LoopSystem *loop, double *gain, QString *error) const
{
    // The work set of the station's first used sample.
    int workSetId = -1;
    // workSetId stays -1 when there is no point, no samples or no sample in use, which sends pick
    // on to the first work set.
    KIVO_Collection<Data_Sample> *samples = point ? point->refDataSample() : nullptr;
    if (samples) {
        const auto used = std::find_if(samples->begin(), samples->end(), [](const Data_Sample *s) { return s->use() != 0; });
        if (used != samples->end())
            workSetId = (*used)->dataWorkSetId();
    }
    Row row;
    QString source;
    // The result is not checked: when pick finds nothing, row keeps its zeros, so each required
    // value must then come from the settings or it lands in the missing list.
    pick(workSetId, &row, &source);

    const double len = positiveOr(m_settings.loopSideM, row.len);
    const double width = positiveOr(m_settings.loopWidthM, row.width);
    const double turns = positiveOr(m_settings.turns, row.turns);
    const double area = positiveOr(m_settings.rxAreaM2, row.area);
    // The gain is not required: a missing one falls back to 1 below instead of failing the lookup.
    const double g = positiveOr(m_settings.gain, row.gain);

    QStringList missing;
    if (!(std::isfinite(len) && len > 0.0))
        missing << QStringLiteral("SendCoil_Len");
    if (!(std::isfinite(width) && width > 0.0))
        missing << QStringLiteral("SendCoil_Width");
    if (!(std::isfinite(turns) && turns > 0.0))
        missing << QStringLiteral("SendCoil_Turns");
    if (!(std::isfinite(area) && area > 0.0))
        missing << QStringLiteral("RecvCoil_Size");
    if (!missing.isEmpty()) {
        if (error)
            *error = QStringLiteral("no usable loop geometry in the %1: %2 missing or <= 0")
                         .arg(source, missing.join(QStringLiteral(", ")));
        return false;
    }
    if (loop) {
        loop->loopSideM = len;
        loop->loopWidthM = width;
        // Turns are rounded to a whole count of at least 1: 2.4 gives 2, 0.4 gives 1.
        loop->turns = std::max(1, int(std::lround(turns)));
        loop->rxAreaM2 = area;
    }
    if (gain)
        *gain = std::isfinite(g) && g > 0.0 ? g : 1.0;
    return true;
}
