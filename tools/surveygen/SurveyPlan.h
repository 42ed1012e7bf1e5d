// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "EarthModel.h"

#include <QString>
#include <QtGlobal>

// Everything that defines a generated survey. The defaults make a small
// project that is quick to write (2 lines x 6 stations x 2 recordings x 300
// values over a 100 ohm-m half-space with a conductive body under the middle
// stations). Units: times in microseconds, lengths in metres, current in amperes.
struct SurveyPlan
{
    enum EarthKind {
        HalfSpaceEarth, // closed form, fast; the body lowers the half-space resistivity
        LayeredEarth    // Laplace-domain layered solution; the body is an extra layer
    };

    // --- sizes and randomness ---
    int lines = 2;
    int stations = 6;    // per line
    int recordings = 2;  // Data_Sample rows per station
    int values = 300;    // receiver values per recording (log-spaced; ignored with uniformSampling)
    // Every sample of the receiver's 1.6 us clock up to recordEnd, each the
    // mean of the decay over its own 1.6 us: a window's mean of samples is then
    // the mean of the decay over the window, and the noise is drawn once per
    // twentieth of a decade of time (about one channel) instead of per sample.
    // The physical surveys use this.
    bool uniformSampling = false;
    quint64 seed = 1;

    // --- numbering of lines and stations (station number = mileage in metres) ---
    double lineNoStart = 1.0;
    double lineNoStep = 1.0;
    double pointNoStart = 100.0;
    double pointNoStep = 20.0;
    double lineSpacing = 50.0;

    // --- transmitter ---
    double loopSide = 200.0;  // square loop, m (modelled as its square of wire)
    double loopTurns = 1.0;
    double current = 10.0;    // amplitude of the bipolar current wave
    int periodMs = 160;       // +I, off, -I, off: a quarter each
    int sendSamples = 400;    // samples of DATA_SEND over one period (multiple of 8)

    // --- receiver ---
    // Recorded value = receiverGain * V with the receiver voltage
    // V = receiverArea * dBz/dt (volts) plus 11 times the self transient; the
    // workstation divides by 11 and subtracts the calibration, so a processed
    // value is receiverGain * V / 11 (README, units).
    double receiverArea = 40.0;  // effective area, m^2
    double receiverGain = 11.0;
    double fullScale = 10.0;     // recorded values are clipped to +-fullScale
    double recordEnd = 20000.0;  // last receiver sample after turn-off
    double recvFs = 625000.0;    // nominal receiver rate (the 1.6 us grid)
    double noise = 0.02;         // relative (multiplicative) noise, standard deviation
    double noiseFloor = 0.0;     // additive noise of the processed values, standard deviation

    // --- the transmitter current's turn-off, recorded as DATA_SOFF (amperes) ---
    // The current holds its level, falls linearly over rampUs and is off;
    // the decays are the response to exactly that fall (SurveyWriter).
    double offFs = 1000000.0;    // 1 us samples
    int offSamples = 0;          // 0: the fall and 400 samples for the detector to settle
    int offFallSample = 80;      // first sample of the falling edge
    double rampUs = -1.0;        // length of the fall; < 0: turnOffRampUs()'s estimate for the loop

    // --- earth ---
    EarthKind earth = HalfSpaceEarth;
    EarthModel host = EarthModel::halfSpace(100.0);
    bool body = true;
    double bodyResistivity = 10.0;
    double bodyCentre = 0.5;     // along the line, 0 = first station, 1 = last
    double bodyHalfWidth = 0.25; // same unit; a cosine taper to the edges
    bool bodySharpEdges = false; // the full body out to its half width, no taper
    double bodyTop = 40.0;       // layered earth only: depth of the body's top
    double bodyThickness = 40.0; // layered earth only

    // --- calibration: the system's own transient, recorded with every sample
    // and described by the calibration file "calibrate-<calibrateNo>" ---
    bool selfTransient = false;
    QString calibrateNo = QStringLiteral("0001");
    double selfTransientAmplitude = 0.05; // processed units at t = 0 (capped, see SurveyWriter)
    double selfTransientTau = 30.0;       // decay time, microseconds

    // --- topography (mileage = station number) ---
    double baseElevation = 100.0;
    double relief = 20.0;

    bool isValid(QString *error = nullptr) const;

    double loopRadius() const;
    // The fall's length, us: rampUs, or when that is negative the time a
    // transmitter that clamps the loop at kClampVolts takes to drive its
    // current to zero, tau = L I / V, with the inductance of the square loop
    // of round wire of radius kWireRadiusM, N^2 (2 mu0 s / pi)(ln(s / a) - 0.774)
    // (Grover 1946, the square): about 43 us for a 100 m loop at 10 A,
    // 91 us for 200 m. Clamped to 5..1000 us.
    double turnOffRampUs() const;
    // Samples of the fall in DATA_SOFF (at least one: a drop between two samples).
    int offRampSamples() const;
    int offSampleCount() const;
    double lineName(int line) const;
    double stationName(int station) const;
    // 0 outside the body, 1 at its centre.
    double bodyWeight(int station) const;
    EarthModel stationModel(int station) const;
    double stationElevation(int station) const;
    double selfTransientAt(double t) const; // processed units, t in microseconds
};
