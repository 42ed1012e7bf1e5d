// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "StationModel.h"

#include <QColor>
#include <QFontMetricsF>
#include <QImage>
#include <QPointF>
#include <QRectF>
#include <QString>
#include <QVector>

class QPainter;

// Draws the layered-earth models of a line as a section: each station's
// layers as a column between the midpoints to its neighbours, coloured by
// resistivity on a logarithmic scale (colour bar with 1-3-10 ticks), the part
// below each station's depth of investigation under a white veil and the DOI
// as a line, depth downwards from the surface. Draws into any QPainter (a
// widget, a QImage, a printer); needs no widget. Not a QObject: no signals.
class ModelSectionRenderer
{
public:
    ModelSectionRenderer();

    // Models in line order (ascending station number).
    void setModels(const QVector<StationModel> &models);
    // Colour range in ohm-m; non-positive values take the models' range
    // widened to the 1-3-10 ticks around it.
    void setResistivityRange(double minOhmM, double maxOhmM);
    // Depth shown (m); <= 0 takes 1.3 times the deepest DOI.
    void setMaxDepth(double depthM);
    void setTitle(const QString &title) { m_title = title; }
    // Terrain (mileage, elevation m): the columns hang from it and the
    // vertical axis reads elevation; empty or unusable: depth from 0 m.
    void setTerrain(const QVector<QPointF> &terrain);
    bool hasTerrain() const { return !m_surfaceM.isEmpty(); }
    // Surface elevation of model s (0 without terrain).
    double surfaceOf(int s) const;
    // Opacity of the white veil below the DOI (0..1).
    void setVeilOpacity(double opacity) { m_veil = opacity; }

    double minResistivity() const;
    double maxResistivity() const;
    double maxDepth() const;

    // Colour of a resistivity on the current scale (clamped to it).
    QColor colourFor(double resistivityOhmM) const;
    // The 1-3-10 ticks inside the current range.
    QVector<double> ticks() const;

    // The plotting area (inside the axes) for a target rectangle, and the
    // mapping of station number and depth into it.
    QRectF plotArea(const QRectF &target) const;
    double xOf(double station, const QRectF &area) const;
    double yOf(double depthM, const QRectF &area) const; // below the highest surface
    double yAt(int station, double depthM, const QRectF &area) const;

    // Where the colour bar's title is written in target, for text of those
    // metrics: above the bar, inside the picture.
    QRectF colourBarTitleRect(const QRectF &target, const QFontMetricsF &metrics) const;
    static QString colourBarTitle();

    void render(QPainter *painter, const QRectF &target) const;
    QImage image(int width, int height) const;
    // False with a one-line reason.
    bool save(const QString &fileName, int width, int height, QString *error) const;

private:
    QVector<StationModel> m_models;
    double m_minOhmM = 0.0, m_maxOhmM = 0.0;
    double m_maxDepthM = 0.0;
    QVector<QPointF> m_terrain;
    QVector<double> m_surfaceM; // per model, with terrain only
    double m_veil = 0.6;
    QString m_title;
};
