// SPDX-License-Identifier: GPL-3.0-or-later
#include "Data_WorkSet.h"

// All fields start at the header's defaults (zero numbers, empty note); kivo and parent go
// unchanged to KIVO_BaseObject.
Data_WorkSet::Data_WorkSet(LibKIVO *kivo, QObject *parent) : KIVO_BaseObject(kivo, parent) {}

void Data_WorkSet::setWorkConfig(int value)
{
    m_workConfig = value;
    // Each setter stores the value first and then calls dataChange with the Q_PROPERTY name, not
    // the member name; it does so even when the new value equals the old one.
    dataChange(QStringLiteral("WorkConfig"));
}

void Data_WorkSet::setSendCoilLen(double value)
{
    m_sendCoilLen = value;
    dataChange(QStringLiteral("SendCoil_Len"));
}

void Data_WorkSet::setSendCoilWidth(double value)
{
    m_sendCoilWidth = value;
    dataChange(QStringLiteral("SendCoil_Width"));
}

void Data_WorkSet::setSendCoilTurns(double value)
{
    m_sendCoilTurns = value;
    dataChange(QStringLiteral("SendCoil_Turns"));
}

void Data_WorkSet::setRecvCoilSize(double value)
{
    m_recvCoilSize = value;
    dataChange(QStringLiteral("RecvCoil_Size"));
}

void Data_WorkSet::setRecvCoilGain(double value)
{
    m_recvCoilGain = value;
    dataChange(QStringLiteral("RecvCoil_Gain"));
}

void Data_WorkSet::setNote(const QString &value)
{
    m_note = value;
    dataChange(QStringLiteral("NOTE"));
}
