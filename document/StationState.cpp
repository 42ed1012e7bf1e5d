// SPDX-License-Identifier: GPL-3.0-or-later
#include "StationState.h"

StationState::StationState(QObject *parent) : QObject(parent) {}

void StationState::reset(bool used, double name)
{
    m_used = used;
    m_name = name;
}

void StationState::setUsed(bool used)
{
    // The signal goes out on every call, even when the value does not change.
    m_used = used;
    emit usedChanged(used);
}

void StationState::setName(double name)
{
    m_name = name;
    emit nameChanged(name);
}
