// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "KIVO_BaseObject.h"
#include <QString>

// Instrument set-up a sample was recorded with; stored only.
class Data_WorkSet : public KIVO_BaseObject
{
    Q_OBJECT
    Q_CLASSINFO("WorkConfig", "DB")
    Q_CLASSINFO("SendCoil_Len", "DB")
    Q_CLASSINFO("SendCoil_Width", "DB")
    Q_CLASSINFO("SendCoil_Turns", "DB")
    Q_CLASSINFO("RecvCoil_Size", "DB")
    Q_CLASSINFO("RecvCoil_Gain", "DB")
    Q_CLASSINFO("NOTE", "DB")
    Q_PROPERTY(int WorkConfig READ workConfig WRITE setWorkConfig)
    Q_PROPERTY(double SendCoil_Len READ sendCoilLen WRITE setSendCoilLen)
    Q_PROPERTY(double SendCoil_Width READ sendCoilWidth WRITE setSendCoilWidth)
    Q_PROPERTY(double SendCoil_Turns READ sendCoilTurns WRITE setSendCoilTurns)
    Q_PROPERTY(double RecvCoil_Size READ recvCoilSize WRITE setRecvCoilSize)
    Q_PROPERTY(double RecvCoil_Gain READ recvCoilGain WRITE setRecvCoilGain)
    Q_PROPERTY(QString NOTE READ note WRITE setNote)

public:
    explicit Data_WorkSet(LibKIVO *kivo, QObject *parent = nullptr);

    // Each getter and setter pair backs the Q_PROPERTY of the same spelling. That spelling also
    // names a Q_CLASSINFO entry "DB" and is the string the setter hands to dataChange, so renaming
    // a property means changing all three in step.
    int workConfig() const { return m_workConfig; }
    void setWorkConfig(int value);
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
    // Returns a reference to the member itself: it reflects a later setNote and must not be kept
    // beyond the object's life.
    const QString &note() const { return m_note; }
    void setNote(const QString &value);

private:
    // Zero defaults: a freshly built set-up reads 0 for every number and an empty note until a
    // setter or the property system writes it.
    int m_workConfig = 0;
    double m_sendCoilLen = 0.0;
    double m_sendCoilWidth = 0.0;
    double m_sendCoilTurns = 0.0;
    double m_recvCoilSize = 0.0;
    double m_recvCoilGain = 0.0;
    QString m_note;
};
