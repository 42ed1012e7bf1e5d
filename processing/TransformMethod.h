// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QMetaType>

// How the transform inversion turns a station's channels into a resistivity
// column. The integers are the combo box indexes, the batch tool's --method
// values and the ini files' values, and never change.
enum class TransformMethod {
    ApparentResistivity = 0,
    TunnelFace = 1,
    TransientRelaxation = 2,
};

constexpr int storedValue(TransformMethod method) { return int(method); }

// False for a value that names no method; *method is left alone then.
constexpr bool transformMethodFromStored(int value, TransformMethod *method)
{
    if (value < int(TransformMethod::ApparentResistivity) || value > int(TransformMethod::TransientRelaxation))
        return false;
    *method = TransformMethod(value);
    return true;
}

Q_DECLARE_METATYPE(TransformMethod)
