// SPDX-License-Identifier: GPL-3.0-or-later
#include "Data_Project.h"

// Only hands kivo and parent to KIVO_BaseObject; every field starts from its in-class default in
// the header, which is zero or an empty string.
Data_Project::Data_Project(LibKIVO *kivo, QObject *parent) : KIVO_BaseObject(kivo, parent) {}

// Each setter stores the value and then reports the change by its column name. The new value is
// not compared with the old one, so setting the same value still calls dataChange.
void Data_Project::setWorkConfig(int value)
{
    m_workConfig = value;
    dataChange(QStringLiteral("WorkConfig"));
}

void Data_Project::setLineNoStart(double value)
{
    m_lineNoStart = value;
    dataChange(QStringLiteral("LineNoStart"));
}

// The string passed to dataChange must stay spelled exactly as the Q_PROPERTY and Q_CLASSINFO
// name, here LineNoSetp, and not as the C++ member is spelled.
void Data_Project::setLineNoSetp(double value)
{
    m_lineNoSetp = value;
    dataChange(QStringLiteral("LineNoSetp"));
}

void Data_Project::setPointNoStart(double value)
{
    m_pointNoStart = value;
    dataChange(QStringLiteral("PointNoStart"));
}

void Data_Project::setPointNoStep(double value)
{
    m_pointNoStep = value;
    dataChange(QStringLiteral("PointNoStep"));
}

// Column names with an underscore, such as SendCoil_Len, differ from the setter names, so renaming
// one side means editing the other side with it.
void Data_Project::setSendCoilLen(double value)
{
    m_sendCoilLen = value;
    dataChange(QStringLiteral("SendCoil_Len"));
}

void Data_Project::setSendCoilWidth(double value)
{
    m_sendCoilWidth = value;
    dataChange(QStringLiteral("SendCoil_Width"));
}

void Data_Project::setSendCoilTurns(double value)
{
    m_sendCoilTurns = value;
    dataChange(QStringLiteral("SendCoil_Turns"));
}

void Data_Project::setRecvCoilSize(double value)
{
    m_recvCoilSize = value;
    dataChange(QStringLiteral("RecvCoil_Size"));
}

void Data_Project::setRecvCoilGain(double value)
{
    m_recvCoilGain = value;
    dataChange(QStringLiteral("RecvCoil_Gain"));
}

void Data_Project::setOffTime(double value)
{
    m_offTime = value;
    dataChange(QStringLiteral("OffTime"));
}

void Data_Project::setPointLenD(double value)
{
    m_pointLenD = value;
    dataChange(QStringLiteral("PointLen_D"));
}

void Data_Project::setPointLenR(double value)
{
    m_pointLenR = value;
    dataChange(QStringLiteral("PointLen_R"));
}

void Data_Project::setNote(const QString &value)
{
    m_note = value;
    dataChange(QStringLiteral("NOTE"));
}

void Data_Project::setCalibrateNo(const QString &value)
{
    m_calibrateNo = value;
    dataChange(QStringLiteral("CalibrateNo"));
}
