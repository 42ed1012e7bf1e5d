// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "SurveyPlan.h"

#include <QImage>
#include <QString>

// Pictures of the workstation at work: a generated survey is opened in the
// real main window, a station and then its line are double-clicked and the
// contour map is shown; each view is grabbed as the user would see it, and
// the station's recordings with the one that departs from the others switched
// off (one recording of that station is written with three times the gain).
// Runs in a temporary working directory, so the user's settings files are
// neither read nor written. GUI thread; needs a QApplication.
class ScreenshotSession
{
public:
    struct Pictures
    {
        QImage pointView;     // main window with the point view
        QImage lineView;      // main window with the line view
        QImage contourMap;    // the contour map dialog
        QImage sectionCanvas; // the line view's resistivity section, canvas only
        QImage contourCanvas; // the contour map's canvas only
        QImage recordingsPanel; // the recordings of the station, one switched off
    };

    explicit ScreenshotSession(const SurveyPlan &plan = defaultPlan());

    // Two lines of 24 stations over a conductive body, five recordings each.
    static SurveyPlan defaultPlan();
    // Size of the main window in the pictures.
    static QSize windowSize() { return QSize(1280, 800); }

    // False with errorString() when the survey cannot be written or a view
    // stays empty.
    bool render(Pictures *pictures);
    // Writes point-view.png, line-view.png, contour-map.png and
    // recordings-panel.png into dir.
    bool save(const Pictures &pictures, const QString &dir);

    QString errorString() const { return m_error; }

private:
    bool fail(const QString &text);

    SurveyPlan m_plan;
    QString m_error;
};
