// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "InversionControl.h"
#include "InversionSettings.h"
#include "SoundingFit.h"
#include "SoundingProblem.h"

#include <string>
#include <utility>
#include <vector>

// Spatially constrained inversion (SCI) of the soundings of several lines in
// one system (Viezzoli, Christiansen, Auken & Sorensen 2008, Quasi-3D
// modeling of airborne TEM data by spatially constrained inversion,
// Geophysics 73(3), F105-F113): every station's ln rho is regularised
// vertically and tied layer by layer to its natural neighbours, the pairs of
// stations that share an edge of the Delaunay triangulation of the station
// positions. Along a line the ties are those of LateralInversion (station s
// to s + 1, spacing as given); every other neighbour pair is tied with the
// same law of distance d (m, between the positions):
//     weight = lateralWeight * d_ref / max(d, minSpacingFraction * d_ref),
// d_ref the reference spacing (by default the median along-line spacing, so
// that the along-line ties weigh exactly what they weigh in a line run).
// One regularisation weight lambda for all stations, chosen by the Occam
// search on the survey's chi; see OccamSolver for the linear algebra (linear
// in the number of stations).
class SpatialInversion
{
public:
    struct Settings
    {
        InversionSettings inversion;
        double lateralWeight = 1.0;
        double referenceSpacingM = 0.0; // <= 0: the median along-line spacing
        double minSpacingFraction = 0.1;
    };

    // Where the soundings are: line[s] names the line of sounding s (the
    // soundings of one line consecutive, in line order), alongSpacingM[s]
    // the spacing (m, > 0) between s and s + 1 where both are on one line
    // (ignored elsewhere; size = soundings - 1), eastingM/northingM the
    // positions (m, projected), neighbours the natural-neighbour pairs
    // (indices into the soundings, e.g. the edges of a Delaunay
    // triangulation). Pairs of consecutive stations of one line are along-
    // line ties already and are not tied twice.
    struct Layout
    {
        std::vector<int> line;
        std::vector<double> alongSpacingM;
        std::vector<double> eastingM;
        std::vector<double> northingM;
        std::vector<std::pair<int, int>> neighbours;
    };

    struct Result
    {
        std::vector<SoundingFit> stations; // one per input sounding, in input order
        double chi = 0;
        double lambda = 0;
        int iterations = 0;
        bool converged = false;
        bool canceled = false;
        int alongTies = 0;                 // ties between consecutive stations of a line
        int crossTies = 0;                 // all other neighbour ties
        long conjugateGradientIterations = 0;
        std::string message;
    };

    SpatialInversion();
    explicit SpatialInversion(Settings settings);

    const Settings &settings() const { return m_settings; }

    // Mismatched sizes (layout against soundings, different layer counts)
    // return start models with a message, as LateralInversion does.
    Result run(const std::vector<SoundingProblem> &soundings, const Layout &layout,
               const InversionControl &control = {}) const;

private:
    Settings m_settings;
};
