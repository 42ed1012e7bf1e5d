// SPDX-License-Identifier: GPL-3.0-or-later
#include "FigureExport.h"

#include "Dialog_FigureExport.h"
#include "UserInteraction.h"

#include <QAction>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QGraphicsLayout>
#include <QGraphicsScene>
#include <QImage>
#include <QPainter>
#include <QPdfWriter>
#include <QPointer>
#include <QSvgGenerator>
#include <QtCharts/QChart>
#include <QtCharts/QChartView>

#include <qwt_plot.h>
#include <qwt_plot_renderer.h>

#include <cmath>

namespace {

// Used for every conversion between millimetres and inches, e.g. by pixelSize, the chart's layout
// size and the PNG's dots per metre.
constexpr double kMmPerInch = 25.4;
// The chart is laid out at the screen's reference resolution, so that its
// fonts keep their point sizes on paper; the painter then scales it.
constexpr double kLayoutDpi = 96.0;
// addSaveAction stores the figure's name on the widget under this property, and figureName reads
// it back.
const char *const kFigureNameProperty = "orovaFigureName";

// Translates in the "FigureExport" context, the same one the QT_TRANSLATE_NOOP filter strings use,
// so tr(filters[...]) finds their translations.
QString tr(const char *text)
{
    return QCoreApplication::translate("FigureExport", text);
}

// Sets *error only when a pointer is given and always returns false, so callers can write "return
// fail(...)".
bool fail(QString *error, const QString &message)
{
    if (error)
        *error = message;
    return false;
}

// Lays the chart out for size (scene units), paints it on painter's device
// into target, and gives it back its own size.
void paintChart(QtCharts::QChartView *view, QPainter *painter, const QRectF &target, const QSizeF &size)
{
    QtCharts::QChart *chart = view->chart();
    // The on-screen size is kept so the view gets its own layout back once the export is painted.
    const QSizeF shown = chart->size();
    chart->resize(size);
    if (QGraphicsLayout *layout = chart->layout()) {
        // Invalidating and then activating makes the layout take the new size at once, before the
        // scene is rendered.
        layout->invalidate();
        layout->activate();
    }
    painter->setRenderHint(QPainter::Antialiasing);
    painter->setRenderHint(QPainter::TextAntialiasing);
    // A chart without a background brush is painted on white, so a PNG has no transparent areas.
    painter->fillRect(target, chart->backgroundBrush().style() == Qt::NoBrush ? QBrush(Qt::white)
                                                                                : chart->backgroundBrush());
    // The source is the chart's scene rectangle at the layout size, stretched onto the target. For
    // example, 160 × 100 mm at 300 dpi is a 604.7 × 378.0 layout painted into 1890 × 1181 pixels,
    // about 3.1 times larger.
    view->scene()->render(painter, target, QRectF(chart->scenePos(), size), Qt::IgnoreAspectRatio);
    chart->resize(shown);
    if (QGraphicsLayout *layout = chart->layout()) {
        layout->invalidate();
        layout->activate();
    }
}

bool renderChart(QtCharts::QChartView *view, const QString &fileName, const FigureExport::Options &options,
                 QString *error)
{
    // 160 mm / 25.4 × 96 = 604.7 scene units of width.
    const QSizeF layoutSize = options.sizeMm / kMmPerInch * kLayoutDpi;
    const QSize pixels = FigureExport::pixelSize(options.sizeMm, options.dpi);
    switch (options.format) {
    case FigureExport::Png: {
        QImage image(pixels, QImage::Format_ARGB32);
        image.fill(Qt::white);
        {
            QPainter painter(&image);
            paintChart(view, &painter, QRectF(QPointF(0, 0), QSizeF(pixels)), layoutSize);
        }
        // At 300 dpi: 300 / 25.4 × 1000 = 11811.02, stored as 11811 dots per metre.
        const int dotsPerMeter = qRound(options.dpi / kMmPerInch * 1000.0);
        image.setDotsPerMeterX(dotsPerMeter);
        image.setDotsPerMeterY(dotsPerMeter);
        if (!image.save(fileName, "PNG"))
            return fail(error, tr("无法写入文件：%1").arg(fileName));
        return true;
    }
    case FigureExport::Svg: {
        // A vector picture at the layout's own resolution: the generator
        // sizes text from its resolution, so drawing the 96-dpi layout into a
        // canvas of the chosen dpi would enlarge the text a second time. The
        // size in millimetres is the same either way.
        const QSize layoutPixels = layoutSize.toSize();
        QSvgGenerator svg;
        svg.setFileName(fileName);
        // Size, view box and resolution all match the 96-dpi layout, so one SVG unit is one layout
        // unit.
        svg.setSize(layoutPixels);
        svg.setViewBox(QRect(QPoint(0, 0), layoutPixels));
        svg.setResolution(int(kLayoutDpi));
        svg.setTitle(view->chart()->title());
        QPainter painter;
        if (!painter.begin(&svg))
            return fail(error, tr("无法写入文件：%1").arg(fileName));
        paintChart(view, &painter, QRectF(QPointF(0, 0), QSizeF(layoutPixels)), layoutSize);
        painter.end();
        break;
    }
    case FigureExport::Pdf: {
        QPdfWriter pdf(fileName);
        pdf.setResolution(options.dpi);
        // The page is exactly the figure's size with no margins, so the chart fills the whole
        // page.
        pdf.setPageSize(QPageSize(options.sizeMm, QPageSize::Millimeter));
        pdf.setPageMargins(QMarginsF(0, 0, 0, 0));
        pdf.setTitle(view->chart()->title());
        QPainter painter;
        if (!painter.begin(&pdf))
            return fail(error, tr("无法写入文件：%1").arg(fileName));
        // pdf.width() and pdf.height() are in device units at the chosen dpi, so the chart is
        // scaled to the page just as it is for PNG.
        const QRectF page(0, 0, pdf.width(), pdf.height());
        paintChart(view, &painter, page, layoutSize);
        painter.end();
        break;
    }
    }
    // Only SVG and PDF reach this point. A missing or empty file counts as a failure, because
    // ending those painters gave no result to check.
    if (!QFileInfo(fileName).isFile() || QFileInfo(fileName).size() == 0)
        return fail(error, tr("无法写入文件：%1").arg(fileName));
    return true;
}

bool renderQwt(QwtPlot *plot, const QString &fileName, const FigureExport::Options &options, QString *error)
{
    // QwtPlotRenderer reports nothing: a file that is not there afterwards
    // (or still the old one) is the only sign of failure.
    QFile::remove(fileName);
    QwtPlotRenderer renderer;
    // Backgrounds are kept, so the figure is not saved with transparent areas.
    renderer.setDiscardFlag(QwtPlotRenderer::DiscardBackground, false);
    renderer.setDiscardFlag(QwtPlotRenderer::DiscardCanvasBackground, false);
    // The format is passed as its suffix, and the size is given in millimetres with the resolution
    // in dpi.
    renderer.renderDocument(plot, fileName, FigureExport::suffix(options.format), options.sizeMm, options.dpi);
    if (!QFileInfo(fileName).isFile() || QFileInfo(fileName).size() == 0)
        return fail(error, tr("无法写入文件：%1").arg(fileName));
    return true;
}

} // namespace

QSize FigureExport::pixelSize(const QSizeF &sizeMm, int dpi)
{
    // 160 × 100 mm at 300 dpi gives 1889.76 × 1181.10, rounded to 1890 × 1181.
    return QSize(qRound(sizeMm.width() / kMmPerInch * dpi), qRound(sizeMm.height() / kMmPerInch * dpi));
}

FigureExport::Format FigureExport::formatOfFile(const QString &fileName)
{
    // Lower-cased, so "fig.PDF" gives Pdf; a missing or unknown suffix gives Png.
    const QString s = QFileInfo(fileName).suffix().toLower();
    if (s == QLatin1String("svg"))
        return Svg;
    if (s == QLatin1String("pdf"))
        return Pdf;
    return Png;
}

QString FigureExport::suffix(Format format)
{
    // Png falls out of the switch to the final return.
    switch (format) {
    case Svg:
        return QStringLiteral("svg");
    case Pdf:
        return QStringLiteral("pdf");
    case Png:
        break;
    }
    return QStringLiteral("png");
}

bool FigureExport::render(QWidget *plot, const QString &fileName, const Options &options, QString *error)
{
    // The negated comparisons also refuse a NaN width or height.
    if (!(options.sizeMm.width() > 0.0) || !(options.sizeMm.height() > 0.0) || options.dpi <= 0)
        return fail(error, tr("图像尺寸或分辨率无效。"));
    if (auto *qwt = qobject_cast<QwtPlot *>(plot))
        return renderQwt(qwt, fileName, options, error);
    if (auto *chart = qobject_cast<QtCharts::QChartView *>(plot)) {
        // A view without a chart or scene has nothing to render.
        if (!chart->chart() || !chart->scene())
            return fail(error, tr("没有可保存的图像。"));
        return renderChart(chart, fileName, options, error);
    }
    return fail(error, tr("没有可保存的图像。"));
}

QString FigureExport::figureName(const QWidget *plot)
{
    // An empty string for a null widget, or for one whose property was never set.
    return plot ? plot->property(kFigureNameProperty).toString() : QString();
}

QAction *FigureExport::addSaveAction(QWidget *plot, const QString &figureName)
{
    // The lambda reads this property when it is triggered rather than capturing the name.
    plot->setProperty(kFigureNameProperty, figureName);
    auto *action = new QAction(tr("保存图像…"), plot);
    action->setObjectName(QStringLiteral("actionSaveFigure"));
    action->setToolTip(tr("将%1保存为 PNG、SVG 或 PDF 文件").arg(figureName));
    // If the widget has been destroyed, the guarded pointer is null and the trigger does nothing.
    QPointer<QWidget> target(plot);
    QObject::connect(action, &QAction::triggered, plot, [target]() {
        if (target)
            saveInteractively(target, FigureExport::figureName(target));
    });
    plot->addAction(action);
    // The widget's actions become its context menu, so every action added to it appears there.
    plot->setContextMenuPolicy(Qt::ActionsContextMenu);
    return action;
}

void FigureExport::saveInteractively(QWidget *plot, const QString &figureName)
{
    // The last choices are offered again; the first time the figure's
    // on-screen size at the screen's resolution.
    static Options last;
    static bool chosen = false;
    Options options = last;
    if (!chosen && plot->width() > 0 && plot->height() > 0) {
        // At 96 dpi a pixel is 0.2646 mm, so a 600 × 400 widget proposes 159 × 106 mm. The max
        // guards against a logical dpi of zero.
        const double mmPerPixel = kMmPerInch / std::max(1, plot->logicalDpiX());
        options.sizeMm = QSizeF(std::round(plot->width() * mmPerPixel), std::round(plot->height() * mmPerPixel));
    }

    Dialog_FigureExport dialog(plot->window());
    dialog.setWindowTitle(tr("保存图像 - %1").arg(figureName));
    dialog.setOptions(options);
    // A cancelled dialog leaves the last options and the first-time flag as they were.
    if (dialog.exec() != QDialog::Accepted)
        return;
    options = dialog.options();
    last = options;
    chosen = true;

    // Indexed by Format, so the order must stay Png, Svg, Pdf.
    static const char *const filters[] = {QT_TRANSLATE_NOOP("FigureExport", "PNG 图像 (*.png)"),
                                          QT_TRANSLATE_NOOP("FigureExport", "SVG 矢量图 (*.svg)"),
                                          QT_TRANSLATE_NOOP("FigureExport", "PDF 文档 (*.pdf)")};
    // Starts at the working directory and then follows the folder of each chosen file.
    static QString lastDir = QDir::currentPath();
    const QString proposed = QDir(lastDir).filePath(figureName + QLatin1Char('.') + suffix(options.format));
    QString fileName = UserInteraction::instance()->getSaveFileName(plot->window(), tr("保存图像"), proposed,
                                                                   tr(filters[options.format]));
    if (fileName.isEmpty())
        return;
    // A name typed without a suffix gets the suffix of the format chosen in the dialog.
    if (QFileInfo(fileName).suffix().isEmpty())
        fileName += QLatin1Char('.') + suffix(options.format);
    lastDir = QFileInfo(fileName).path();
    // The file's own suffix decides when it names another of the formats.
    const QString typed = QFileInfo(fileName).suffix().toLower();
    // Only the three known suffixes override the dialog's choice. "x.jpg" keeps the chosen format,
    // where formatOfFile alone would give Png.
    if (typed == QLatin1String("png") || typed == QLatin1String("svg") || typed == QLatin1String("pdf"))
        options.format = formatOfFile(fileName);

    QString error;
    // A failure is shown to the user with the message render gave.
    if (!render(plot, fileName, options, &error))
        UserInteraction::instance()->critical(plot->window(), tr("保存图像"), error);
}
