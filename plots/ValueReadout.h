// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QCoreApplication>
#include <QString>

class QPoint;
class QWidget;

// A view that can say what lies under the mouse: a section (station,
// elevation or depth, value) or a decay chart (channel time, value). The
// ReadoutTracker follows the mouse over readoutWidget() and asks readoutAt()
// for the status-bar text. Section views of any kind (the transform section,
// the contour map, a model section) implement it and format their text with
// sectionText() so that all of them read alike.
class ValueReadout
{
    Q_DECLARE_TR_FUNCTIONS(ValueReadout)

public:
    virtual ~ValueReadout();

    // The widget whose mouse positions are read out (a plot canvas, a chart
    // view's viewport).
    virtual QWidget *readoutWidget() const = 0;
    // The text for pos (readoutWidget() coordinates); empty where nothing is
    // drawn.
    virtual QString readoutAt(const QPoint &pos) const = 0;

    // "里程 x m    高程 y m    <quantity> v <unit>" (depth instead of elevation
    // when the vertical axis is depth, given positive downwards); without a
    // finite value the value part is left out.
    static QString sectionText(double stationM, double verticalM, bool elevation, const QString &quantity,
                               double value, const QString &unit);
    // A physical model's cell: "里程 x m    高程 y m    深度 d m    电阻率 v
    // Ω·m", then a note when the cell lies below the DOI. A non-finite
    // station or elevation is left out (the point view knows neither).
    static QString modelText(double stationM, double elevationM, double depthM, double resistivityOhmM,
                             bool belowDoi);
    // "时间 t µs    值 v" for a channel of a decay curve.
    static QString decayText(double timeUs, double value);
    // Texts of the section quantities, translated.
    static QString apparentResistivity();
    static QString resistivity();
    static QString ohmMetre();
};
