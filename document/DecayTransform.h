// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "DataType_ResultData.h"
#include "InvParam.h"
#include "PointTransform.h"
#include "SectionResult.h"
#include "StationDecay.h"

#include <QList>
#include <QObject>
#include <QVector>

class Data_Calc;
class DecayEdits;

// What follows the shown station's channel values: its transform inversion
// (resistivity against depth) and the section of its neighbourhood, the
// station's column of the profile replaced by the edited values and gridded
// at the fixed 5 m as Save grids it. Computed with LineProcessor, as the
// line's section is. A change of the values is followed once per turn of the
// event loop however many arrive in it, so that a drag stays responsive.
// GUI-free; GUI thread.
class DecayTransform : public QObject
{
    Q_OBJECT

public:
    // Grid of the section that follows an edit: the one Save writes.
    static constexpr double kGridLengthM = 5.0;

    explicit DecayTransform(DecayEdits *edits, QObject *parent = nullptr);
    ~DecayTransform() override;

    DecayEdits *edits() const { return m_edits; }

    // A station is shown: the edit buffer takes its values and its transform
    // is reported at once (pointTransformed with edited false).
    void showDecay(const StationDecay &decay);
    // The profile of its neighbourhood; the station is the column named
    // pointName (none: the section follows no edit).
    void showNeighbourhood(const SectionResult &section, double pointName);

    // The profile as edited, [channel][station], and the shown station's column.
    const QVector<QVector<double> > &profile() const { return m_profile; }
    const QVector<double> &profileTimes() const { return m_times; }
    const QVector<double> &profileNames() const { return m_names; }
    int stationColumn() const { return m_column; }
    const InvParam &param() const { return m_param; }
    double currentA() const { return m_current; }

    // The edit is settled (a drag released, an undo): the station's transform
    // is reported now, the profile follows, and the section at the next turn.
    void settle();
    // Inverts and grids the neighbourhood now, from the profile as edited.
    void regrid();
    // A change is waiting for the next turn of the event loop.
    bool isQueued() const { return m_queued; }

signals:
    // edited: after a change of the values, not the station as loaded.
    void pointTransformed(const PointTransform &transform, bool edited);
    // The shown station's column of the profile took edited values.
    void profileChanged(const QVector<QVector<double> > &profile);
    void sectionGridded(const QList<DataType_ResultData> &grid, const InvParam &param);

private:
    void queue();
    void followQueued();
    void transformValues();
    void updateProfileColumn();

    DecayEdits *m_edits;
    Data_Calc *m_calc;
    InvParam m_param;
    double m_current = 0.0;
    // The values the last reported transform was computed from.
    QVector<double> m_transformed;
    QVector<QVector<double> > m_profile;
    QVector<double> m_times;
    QVector<double> m_names;
    QVector<double> m_offTimes;
    int m_column = -1;
    bool m_queued = false;
    // The profile holds edited values the gridded section does not show yet.
    bool m_sectionStale = false;
};
