// SPDX-License-Identifier: GPL-3.0-or-later
#include "SoundingForward.h"

#include "CentralLoopResponse.h"

#include <cmath>

// Turns a layer string into a LayeredEarth and predicts every gate of a sounding file for it.
// parseEarth() reads comma-separated items top down: each item but the last is RHO:THICK, and the
// last is the half-space RHO, so "100:20,10" gives resistivities [100, 10] and thickness [20].
// predict() builds a CentralLoopResponse from each sounding's system and gates. It returns values
// per sounding in file order, or nothing at all when any gate lacks a finite value.
bool SoundingForward::parseEarth(const QString &text, LayeredEarth *earth, QString *error)
{
    *earth = LayeredEarth();
    const QStringList items = text.split(QLatin1Char(','));
    for (int i = 0; i < items.size(); ++i) {
        const QStringList parts = items.at(i).split(QLatin1Char(':'));
        const bool last = i + 1 == items.size();
        // The last item has no thickness, so its flag starts true and thick stays 0.
        bool okRho = false, okThick = last;
        const double rho = parts.value(0).trimmed().toDouble(&okRho);
        const double thick = last ? 0.0 : parts.value(1).trimmed().toDouble(&okThick);
        const int expected = last ? 1 : 2;
        // `!(x > 0.0)` also rejects NaN; an empty text gives one empty item whose RHO fails, so an
        // earth has at least one layer.
        if (parts.size() != expected || !okRho || !okThick || !std::isfinite(rho) || !(rho > 0.0)
            || !std::isfinite(thick) || (!last && !(thick > 0.0))) {
            *error = QStringLiteral("--model: layer %1 (\"%2\") must be %3 with positive numbers")
                         .arg(i + 1)
                         .arg(items.at(i), last ? QStringLiteral("RHO (the half-space)") : QStringLiteral("RHO:THICK"));
            *earth = LayeredEarth();
            return false;
        }
        earth->resistivityOhmM.push_back(rho);
        if (!last)
            earth->thicknessM.push_back(thick);
    }
    return true;
}

bool SoundingForward::predict(const SoundingFile &file, const LayeredEarth &earth, QVector<QVector<double>> *dbdt,
                              QString *error)
{
    dbdt->clear();
    if (!CentralLoopResponse::isValidEarth(earth)) {
        *error = QStringLiteral("the layered earth is not valid");
        return false;
    }
    for (const GatedSounding &s : file.soundings) {
        const CentralLoopResponse response(s.system, s.gates);
        // An invalid response gives an empty vector, so its first gate fails below.
        const std::vector<double> v = response.isValid() ? response.voltages(earth) : std::vector<double>();
        QVector<double> values;
        for (int g = 0; g < s.gateCount(); ++g) {
            // A response shorter than the gate count gives NaN for the missing gates, which is
            // reported like any other non-finite value.
            const double value = g < int(v.size()) ? v[std::size_t(g)] : std::nan("");
            if (!std::isfinite(value)) {
                *error = QStringLiteral("sounding \"%1\" (line %2): the forward model gives no value for its gate "
                                        "of line %3")
                             .arg(s.name)
                             .arg(s.lines.value(0))
                             .arg(s.lines.value(g));
                // The cleared output means a failure never leaves predictions for only some
                // soundings.
                dbdt->clear();
                return false;
            }
            values.append(value);
        }
        dbdt->append(values);
    }
    return true;
}
