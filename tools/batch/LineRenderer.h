// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "DataType_ResultData.h"
#include "InvParam.h"
#include "SectionResult.h"

#include <QList>
#include <QObject>
#include <QString>
#include <QVector>

// Draws a computed line with the workstation's own views, without a display:
// the line view (profile above section) and the contour map dialog, each
// grabbed into a PNG file. Needs a QApplication (the offscreen platform will do).
class LineRenderer : public QObject
{
    Q_OBJECT

public:
    explicit LineRenderer(QObject *parent = nullptr);

    // Size of the line view picture in pixels; the contour dialog sizes itself.
    void setSectionSize(int width, int height);

    // False with the name of the file that could not be written.
    bool render(const SectionResult &section, const InvParam &param, const QString &sectionPng,
                const QString &contourPng, QString *error);

signals:
    // Same signature as the coordinator's line signal, so the line view is fed
    // through the connection it is built for.
    void Graph2DCoutour(const SectionResult &section, InvParam param);

private:
    int m_width = 1400;
    int m_height = 900;
};
