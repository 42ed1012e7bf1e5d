// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "LayeredEarth.h"
#include "PhysicalInversionSettings.h"
#include "TurnOffSource.h"

#include <QByteArray>
#include <QDateTime>
#include <QVector>

#include <cmath>
#include <limits>

// The layered-earth model of one station as computed and stored: layers top
// down (tops in m below the station's surface, positive down; the last layer
// is a half-space), resistivities in ohm-m, depth of investigation (m),
// misfit chi, and the gates it fitted in channel units. A plain value record
// for the views, the exports and the store.
struct StationModel
{
    int pointId = -1;
    int lineId = -1;
    int mode = 0;
    double stationName = 0.0;
    PhysicalInversionSettings settings;

    QVector<double> topsM;
    QVector<double> resistivityOhmM;
    double doiM = 0.0;
    double misfit = 0.0;
    bool converged = false;
    int iterations = 0;
    bool lateral = false;
    double rampUs = 0.0; // length of the turn-off fall the model was computed with (0: a step)
    TurnOffSource turnOffSource = TurnOffSource::Unknown;

    QVector<double> timesUs;
    QVector<double> observed;
    QVector<double> predicted;
    QVector<double> stdError;

    QDateTime computedAt;
    QByteArray fingerprint;
    bool stale = false; // channels edited after the model was computed (set on load)

    int layerCount() const { return resistivityOhmM.size(); }

    // The layers as a layered earth: thicknesses from the tops.
    LayeredEarth earth() const
    {
        LayeredEarth e;
        e.resistivityOhmM.assign(resistivityOhmM.cbegin(), resistivityOhmM.cend());
        for (int k = 0; k + 1 < topsM.size(); ++k)
            e.thicknessM.push_back(topsM.at(k + 1) - topsM.at(k));
        return e;
    }
    // Takes the layers of an earth; the tops are summed from the surface
    // down (a thickness beyond the last layer is not used).
    void setEarth(const LayeredEarth &e)
    {
        topsM.clear();
        resistivityOhmM.clear();
        double top = 0.0;
        for (std::size_t k = 0; k < e.resistivityOhmM.size(); ++k) {
            topsM.append(top);
            resistivityOhmM.append(e.resistivityOhmM[k]);
            if (k < e.thicknessM.size())
                top += e.thicknessM[k];
        }
    }
    bool isValid() const
    {
        return !resistivityOhmM.isEmpty() && topsM.size() == resistivityOhmM.size();
    }
    // Bottom of layer i; NaN for the last layer (a half-space).
    double bottomM(int i) const
    {
        return i + 1 < topsM.size() ? topsM.at(i + 1) : std::numeric_limits<double>::quiet_NaN();
    }
    // Resistivity at a depth (m, positive down); NaN outside the model.
    double resistivityAt(double depthM) const
    {
        if (!isValid() || !(depthM >= 0.0))
            return std::numeric_limits<double>::quiet_NaN();
        int k = 0;
        while (k + 1 < topsM.size() && topsM.at(k + 1) <= depthM)
            ++k;
        return resistivityOhmM.at(k);
    }
};
