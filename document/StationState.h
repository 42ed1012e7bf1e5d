// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QObject>

// The shown station's USE and name as edited, part of its unsaved edit: set
// when the station is shown, changed by the user's switches and renames
// (through undoable commands), written by Save. Views draw it from the
// signals. GUI-free; GUI thread.
class StationState : public QObject
{
    Q_OBJECT

public:
    explicit StationState(QObject *parent = nullptr);

    bool used() const { return m_used; }
    double name() const { return m_name; }

    // A station is shown with the state the file holds; no signal.
    void reset(bool used, double name);
    // An edit or its undo; each call is reported.
    void setUsed(bool used);
    void setName(double name);

signals:
    void usedChanged(bool used);
    void nameChanged(double name);

private:
    bool m_used = false;
    double m_name = 0.0;
};
