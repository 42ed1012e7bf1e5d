// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "KIVO_BaseObject.h"
#include <QString>

// Survey set-up of a project: coil geometry, numbering and the calibration file id.
class Data_Project : public KIVO_BaseObject
{
    Q_OBJECT
    Q_CLASSINFO("WorkConfig", "DB")
    Q_CLASSINFO("LineNoStart", "DB")
    Q_CLASSINFO("LineNoSetp", "DB")
    Q_CLASSINFO("PointNoStart", "DB")
    Q_CLASSINFO("PointNoStep", "DB")
    Q_CLASSINFO("SendCoil_Len", "DB")
    Q_CLASSINFO("SendCoil_Width", "DB")
    Q_CLASSINFO("SendCoil_Turns", "DB")
    Q_CLASSINFO("RecvCoil_Size", "DB")
    Q_CLASSINFO("RecvCoil_Gain", "DB")
    Q_CLASSINFO("OffTime", "DB")
    Q_CLASSINFO("PointLen_D", "DB")
    Q_CLASSINFO("PointLen_R", "DB")
    Q_CLASSINFO("NOTE", "DB")
    Q_CLASSINFO("CalibrateNo", "DB")
    Q_PROPERTY(int WorkConfig READ workConfig WRITE setWorkConfig)
    Q_PROPERTY(double LineNoStart READ lineNoStart WRITE setLineNoStart)
    Q_PROPERTY(double LineNoSetp READ lineNoSetp WRITE setLineNoSetp)
    Q_PROPERTY(double PointNoStart READ pointNoStart WRITE setPointNoStart)
    Q_PROPERTY(double PointNoStep READ pointNoStep WRITE setPointNoStep)
    Q_PROPERTY(double SendCoil_Len READ sendCoilLen WRITE setSendCoilLen)
    Q_PROPERTY(double SendCoil_Width READ sendCoilWidth WRITE setSendCoilWidth)
    Q_PROPERTY(double SendCoil_Turns READ sendCoilTurns WRITE setSendCoilTurns)
    Q_PROPERTY(double RecvCoil_Size READ recvCoilSize WRITE setRecvCoilSize)
    Q_PROPERTY(double RecvCoil_Gain READ recvCoilGain WRITE setRecvCoilGain)
    Q_PROPERTY(double OffTime READ offTime WRITE setOffTime)
    Q_PROPERTY(double PointLen_D READ pointLenD WRITE setPointLenD)
    Q_PROPERTY(double PointLen_R READ pointLenR WRITE setPointLenR)
    Q_PROPERTY(QString NOTE READ note WRITE setNote)
    Q_PROPERTY(QString CalibrateNo READ calibrateNo WRITE setCalibrateNo)

public:
    // Nothing is read in the constructor; every value holds the default given below until a setter
    // runs.
    explicit Data_Project(LibKIVO *kivo, QObject *parent = nullptr);

    // Getters return the cached member only, so they never touch the database; each one is the
    // READ side of the Q_PROPERTY with the same column name.
    int workConfig() const { return m_workConfig; }
    void setWorkConfig(int value);
    // Line and point numbering are doubles, the same type as Data_Point's NAME, so start and step
    // values may be fractional.
    double lineNoStart() const { return m_lineNoStart; }
    void setLineNoStart(double value);
    double lineNoSetp() const { return m_lineNoSetp; }
    void setLineNoSetp(double value);
    double pointNoStart() const { return m_pointNoStart; }
    void setPointNoStart(double value);
    double pointNoStep() const { return m_pointNoStep; }
    void setPointNoStep(double value);
    // Coil dimensions and turns are plain doubles, and the setters do no range check; zero is the
    // default and stays until something is set.
    double sendCoilLen() const { return m_sendCoilLen; }
    void setSendCoilLen(double value);
    double sendCoilWidth() const { return m_sendCoilWidth; }
    void setSendCoilWidth(double value);
    double sendCoilTurns() const { return m_sendCoilTurns; }
    void setSendCoilTurns(double value);
    double recvCoilSize() const { return m_recvCoilSize; }
    void setRecvCoilSize(double value);
    double recvCoilGain() const { return m_recvCoilGain; }
    void setRecvCoilGain(double value);
    // OffTime is a single project-wide value, held apart from the per-sample detection done by
    // Data_Sample::GetOffTime; nothing in this class links the two.
    double offTime() const { return m_offTime; }
    void setOffTime(double value);
    double pointLenD() const { return m_pointLenD; }
    void setPointLenD(double value);
    double pointLenR() const { return m_pointLenR; }
    void setPointLenR(double value);
    // The text getters return a reference to the member. It stays valid only while this object
    // lives and until the next setNote or setCalibrateNo.
    const QString &note() const { return m_note; }
    void setNote(const QString &value);
    // CalibrateNo is kept as text, so an identifier with leading zeros or letters keeps its exact
    // form.
    const QString &calibrateNo() const { return m_calibrateNo; }
    void setCalibrateNo(const QString &value);

private:
    // WorkConfig is the only integer setting; the other numbers default to 0.0 and both strings
    // default to empty.
    int m_workConfig = 0;
    double m_lineNoStart = 0.0;
    double m_lineNoSetp = 0.0;
    double m_pointNoStart = 0.0;
    double m_pointNoStep = 0.0;
    double m_sendCoilLen = 0.0;
    double m_sendCoilWidth = 0.0;
    double m_sendCoilTurns = 0.0;
    double m_recvCoilSize = 0.0;
    double m_recvCoilGain = 0.0;
    double m_offTime = 0.0;
    double m_pointLenD = 0.0;
    double m_pointLenR = 0.0;
    QString m_note;
    QString m_calibrateNo;
};
