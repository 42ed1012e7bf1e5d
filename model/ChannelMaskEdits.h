// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QObject>
#include <QVector>

// The channel mask of the station on screen as it is edited: the channels
// (times in microseconds) left out of the physical inversion, against the
// mask the file holds. Part of the station's unsaved edit: changed by undoable
// commands, written by Save (ChannelMaskStore), dropped by a discard that
// undoes the commands. GUI-free; GUI thread.
class ChannelMaskEdits : public QObject
{
    Q_OBJECT

public:
    explicit ChannelMaskEdits(QObject *parent = nullptr);

    // A new station is shown, with the mask the file holds.
    void reset(int pointId = -1, int mode = 0, const QVector<double> &stored = QVector<double>());

    int pointId() const { return m_pointId; }
    int mode() const { return m_mode; }
    const QVector<double> &masked() const { return m_masked; }
    bool isMasked(double timeUs) const;
    // Differs from the file's mask.
    bool isModified() const;

    // Masks or unmasks a channel of station pointId (ignored for another
    // station); emits changed() when the mask changes.
    void setMasked(int pointId, double timeUs, bool masked);
    // The mask was written: it is the file's now.
    void markSaved() { m_stored = m_masked; }

signals:
    void changed();

private:
    int m_pointId = -1;
    int m_mode = 0;
    QVector<double> m_stored;
    QVector<double> m_masked;
};
