// SPDX-License-Identifier: GPL-3.0-or-later
// orova-batch's program links no widget library (no message boxes, no file
// choosers): while no instance is set, questions go to a batch instance,
// which answers without a user. The module of the line commands links the
// widget library's fallback instead.
#include "BatchInteraction.h"

UserInteraction *UserInteraction::fallback()
{
    static BatchInteraction batchInteraction;
    return &batchInteraction;
}
