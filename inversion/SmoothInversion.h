// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "InversionControl.h"
#include "InversionSettings.h"
#include "SoundingFit.h"
#include "SoundingProblem.h"

// Smooth (Occam) inversion of one sounding: the model is ln rho per layer,
// regularised by the vertical first differences of ln rho, and the
// regularisation weight lambda is chosen at every Gauss-Newton iteration by a
// 1-D search (Constable, Parker & Constable 1987, Geophysics 52(3) 289-300):
// the smoothest model whose linearised chi reaches the iteration's goal, else
// the smoothest of those within a few percent of the least chi. A line search
// (step halving) on the true forward guards the nonlinear step. The model
// stays within minResistivityOhmM..maxResistivityOhmM: a step is clamped at
// the bounds, and a layer already at a bound whose step points outward is
// held there while the step of the others is solved again without it.
//
// It stops at the target misfit (after at most smoothingIterations that only
// smooth the model at that misfit), when the misfit stops improving, at
// maxIterations or on cancel; the best model seen is returned with the
// status of the stop (a run in which no step lowered the misfit of the
// start model has failed and returns none). No NaN or
// infinity ever leaves run(): a forward that throws or returns non-finite
// values counts as a failed trial step.
//
// Thread-safe: run() is const and keeps its state on the stack; separate
// soundings may be inverted in parallel (the forward calls must allow it).
class SmoothInversion
{
public:
    explicit SmoothInversion(InversionSettings settings = {});

    const InversionSettings &settings() const { return m_settings; }

    // Inverts one sounding. control.progress and control.isCanceled are used
    // between iterations; control.threads is not (one sounding, one thread).
    // An unusable problem (no layers, no forward, mismatched sizes) fails:
    // status Failed, no model, and a message.
    SoundingFit run(const SoundingProblem &problem, const InversionControl &control = {}) const;

private:
    InversionSettings m_settings;
};
