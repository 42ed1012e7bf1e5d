// SPDX-License-Identifier: GPL-3.0-or-later
#include "ModelSectionGrid.h"

#include "ModelSectionData.h"

#include <QIODevice>

#include <cmath>

QVector<ModelSectionGrid::Node> ModelSectionGrid::sample(const ModelSectionData &data, double spacingM)
{
    QVector<Node> nodes;
    if (data.isEmpty() || !(spacingM > 0.0) || !std::isfinite(spacingM))
        return nodes;
    // The index ranges cover the whole multiples of the spacing that lie inside the section. For
    // example, xMin 12, xMax 47 and spacing 10 give ceil(1.2) = 2 and floor(4.7) = 4, so the nodes
    // sit at x = 20, 30 and 40.
    const long i0 = long(std::ceil(data.xMin() / spacingM));
    const long i1 = long(std::floor(data.xMax() / spacingM));
    const long j0 = long(std::ceil(data.bottomM() / spacingM));
    const long j1 = long(std::floor(data.topM() / spacingM));
    // A spacing far too fine for the section would make a file nobody can open.
    if (double(i1 - i0 + 1) * double(j1 - j0 + 1) > 5e7)
        return nodes;
    // Elevation indices run from j1 downwards, so the rows come out from the top down. Nodes whose
    // resistivity is not finite are dropped.
    for (long j = j1; j >= j0; --j) {
        const double z = double(j) * spacingM;
        for (long i = i0; i <= i1; ++i) {
            const double x = double(i) * spacingM;
            const double rho = data.resistivityAt(x, z);
            if (std::isfinite(rho))
                nodes.append({x, z, rho, data.belowDoi(x, z)});
        }
    }
    return nodes;
}

bool ModelSectionGrid::write(QIODevice *out, const ModelSectionData &data, double spacingM)
{
    QByteArray text("x,elevation_m,resistivity_ohm_m,below_doi\n");
    for (const Node &n : sample(data, spacingM)) {
        text += QByteArray::number(n.x, 'g', 10) + ',' + QByteArray::number(n.elevationM, 'g', 10) + ','
            + QByteArray::number(n.resistivityOhmM, 'g', 8) + ',' + (n.belowDoi ? '1' : '0') + '\n';
    }
    // The export succeeds only when the device accepts the whole buffer in this one write. A short
    // write counts as a failure.
    return out->write(text) == text.size();
}
