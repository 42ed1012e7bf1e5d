// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QSizeF>
#include <QString>

class QAction;
class QWidget;

// Saves a plot as it is shown (title, axes, labels, colour bar) to a PNG,
// SVG or PDF file at a chosen physical size and resolution. Qwt plots are
// drawn by QwtPlotRenderer, Qt Charts views by their own scene rendering,
// with the chart laid out for the figure's size. GUI thread only.
class FigureExport
{
public:
    enum Format { Png, Svg, Pdf };

    struct Options
    {
        Format format = Png;
        QSizeF sizeMm = QSizeF(160.0, 100.0); // width and height of the figure
        int dpi = 300;                        // raster resolution, dots per inch
    };

    // Pixel size of a figure of sizeMm at dpi (rounded to whole pixels).
    static QSize pixelSize(const QSizeF &sizeMm, int dpi);
    // Format of a file name's suffix; Png when it has none of the three.
    static Format formatOfFile(const QString &fileName);
    static QString suffix(Format format);

    // Writes the figure of plot (a QwtPlot or a QChartView) to fileName.
    // False, with a message in *error, when the widget is neither or the
    // file cannot be written.
    static bool render(QWidget *plot, const QString &fileName, const Options &options, QString *error = nullptr);

    // Adds a "save figure" entry to plot's context menu and returns its
    // action; figureName names the plot in dialogs and default file names.
    static QAction *addSaveAction(QWidget *plot, const QString &figureName);
    // Asks for format, size and resolution, then for the file, and writes it;
    // failures are reported through the user-interaction seam.
    static void saveInteractively(QWidget *plot, const QString &figureName);
    // The name given to addSaveAction, or an empty string.
    static QString figureName(const QWidget *plot);
};
