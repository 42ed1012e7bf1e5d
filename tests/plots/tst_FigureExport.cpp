// SPDX-License-Identifier: GPL-3.0-or-later
// Figures saved from a Qwt plot, the resistivity section (with its colour
// map) and a Qt Charts view, in each of the three formats.
#include "FigureExport.h"
#include "Graph_IsoLine.h"

#include <QFile>
#include <QImage>
#include <QPainter>
#include <QSvgRenderer>
#include <QTemporaryDir>
#include <QXmlStreamReader>
#include <QtCharts/QChart>
#include <QtCharts/QChartView>
#include <QtCharts/QLineSeries>
#include <QtCharts/QLogValueAxis>
#include <QtTest>

#include <qwt_plot.h>
#include <qwt_plot_curve.h>

#include <memory>

// Registers Format with the meta-type system so it can serve as a QTest data column and be read
// with QFETCH.
Q_DECLARE_METATYPE(FigureExport::Format)

namespace {

// A Qwt plot with a title and a four-point curve, sized 500 x 300.
std::unique_ptr<QWidget> makeQwtPlot()
{
    auto plot = std::make_unique<QwtPlot>();
    plot->setTitle(QStringLiteral("原始数据剖面图"));
    auto *curve = new QwtPlotCurve;
    curve->setSamples(QVector<double>{100, 120, 140, 160}, QVector<double>{3, 1, 4, 1});
    curve->attach(plot.get());
    plot->resize(500, 300);
    // Replotting draws the curve immediately, before any export reads the widget.
    plot->replot();
    return plot;
}

// Four stations 20 units apart, each with six depths down to -25 and values rising with station
// and depth, drawn as a resistivity section.
std::unique_ptr<QWidget> makeSection()
{
    auto plot = std::make_unique<Graph_IsoLine>();
    QList<DataType_ResultData> stations;
    for (int s = 0; s < 4; ++s) {
        DataType_ResultData r;
        r.pointName = 100 + 20 * s;
        for (int i = 0; i < 6; ++i) {
            r.depthList << -5.0 * i;
            r.resistivityList << 50.0 + 10 * s + 3 * i;
        }
        stations << r;
    }
    plot->drawSection(stations, InvParam(), true);
    plot->resize(500, 300);
    return plot;
}

// A Qt Charts line series on logarithmic axes. All x and y values are positive, which log axes
// need.
std::unique_ptr<QWidget> makeChart()
{
    auto *chart = new QtCharts::QChart;
    chart->setTitle(QStringLiteral("3线 110点"));
    auto *series = new QtCharts::QLineSeries;
    for (int i = 1; i <= 20; ++i)
        series->append(50.0 * i, 1e-3 / (i * i));
    chart->addSeries(series);
    auto *x = new QtCharts::QLogValueAxis;
    auto *y = new QtCharts::QLogValueAxis;
    chart->addAxis(x, Qt::AlignBottom);
    chart->addAxis(y, Qt::AlignLeft);
    series->attachAxis(x);
    series->attachAxis(y);
    auto view = std::make_unique<QtCharts::QChartView>(chart);
    view->resize(400, 300);
    return view;
}

// Share of pixels in rect that are not (nearly) white.
double inkIn(const QImage &image, const QRect &rect)
{
    int ink = 0, all = 0;
    for (int y = rect.top(); y <= rect.bottom(); y += 2) {
        for (int x = rect.left(); x <= rect.right(); x += 2) {
            ++all;
            // A grey level below 200 counts as ink, so white and very light pixels do not.
            if (qGray(image.pixel(x, y)) < 200)
                ++ink;
        }
    }
    // An empty rectangle yields 0 instead of dividing by zero.
    return all ? double(ink) / all : 0.0;
}

} // namespace

class tst_FigureExport : public QObject
{
    Q_OBJECT

private slots:
    void pixelSize();
    void eachPlotInEachFormat_data();
    void eachPlotInEachFormat();
    void chartKeepsItsSizeOnScreen();
    void svgTextAsLargeAsInPng_data();
    void svgTextAsLargeAsInPng();
    void refusesWhatItCannotDraw();
};

void tst_FigureExport::pixelSize()
{
    // 25.4 mm is one inch, so at 300 dpi it gives 300 pixels; 100 mm at 254 dpi gives 1000 pixels.
    QCOMPARE(FigureExport::pixelSize(QSizeF(25.4, 50.8), 300), QSize(300, 600));
    QCOMPARE(FigureExport::pixelSize(QSizeF(100, 50.8), 254), QSize(1000, 508));
    // The format is taken from the file suffix, and an upper-case suffix still counts.
    QCOMPARE(FigureExport::formatOfFile(QStringLiteral("a/b.SVG")), FigureExport::Svg);
    QCOMPARE(FigureExport::formatOfFile(QStringLiteral("b.pdf")), FigureExport::Pdf);
    QCOMPARE(FigureExport::formatOfFile(QStringLiteral("b.png")), FigureExport::Png);
}

void tst_FigureExport::eachPlotInEachFormat_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<FigureExport::Format>("format");
    // Nine rows: each of the three plot kinds in PNG, SVG and PDF.
    for (const char *kind : {"qwt plot", "section", "chart"}) {
        QTest::newRow(qPrintable(QStringLiteral("%1, png").arg(kind))) << kind << FigureExport::Png;
        QTest::newRow(qPrintable(QStringLiteral("%1, svg").arg(kind))) << kind << FigureExport::Svg;
        QTest::newRow(qPrintable(QStringLiteral("%1, pdf").arg(kind))) << kind << FigureExport::Pdf;
    }
}

void tst_FigureExport::eachPlotInEachFormat()
{
    QFETCH(QString, kind);
    QFETCH(FigureExport::Format, format);
    // Any kind other than the first two builds the chart.
    std::unique_ptr<QWidget> plot =
        kind == QLatin1String("qwt plot") ? makeQwtPlot() : kind == QLatin1String("section") ? makeSection() : makeChart();

    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString file = dir.filePath(QStringLiteral("figure.") + FigureExport::suffix(format));
    FigureExport::Options options;
    options.format = format;
    options.sizeMm = QSizeF(100.0, 50.8);
    options.dpi = 254; // 10 dots per millimetre: 1000 x 508 pixels
    QString error;
    QVERIFY2(FigureExport::render(plot.get(), file, options, &error), qPrintable(error));

    QFile f(file);
    QVERIFY(f.open(QIODevice::ReadOnly));
    const QByteArray bytes = f.readAll();
    QVERIFY(!bytes.isEmpty());
    switch (format) {
    case FigureExport::Png: {
        QImage image;
        QVERIFY(image.loadFromData(bytes, "PNG"));
        QCOMPARE(image.size(), QSize(1000, 508));
        // 254 dpi is 10000 dots per metre, which the PNG must record.
        QCOMPARE(image.dotsPerMeterX(), 10000);
        // Drawn over the whole figure, not in a corner of it.
        QVERIFY(inkIn(image, QRect(0, 0, 500, 254)) > 0.002);
        QVERIFY(inkIn(image, QRect(500, 254, 500, 254)) > 0.002);
        break;
    }
    case FigureExport::Svg: {
        QXmlStreamReader xml(bytes);
        bool svgRoot = false;
        int elements = 0;
        while (!xml.atEnd()) {
            if (xml.readNext() == QXmlStreamReader::StartElement) {
                // Only the first start element is checked for the `svg` name.
                if (elements++ == 0)
                    svgRoot = xml.name() == QLatin1String("svg");
            }
        }
        QVERIFY2(!xml.hasError(), qPrintable(xml.errorString()));
        QVERIFY(svgRoot);
        // More than ten elements rules out an SVG that has a root but nothing drawn in it.
        QVERIFY(elements > 10);
        QSvgRenderer svg(bytes);
        QVERIFY(svg.isValid());
        break;
    }
    case FigureExport::Pdf:
        // A PDF must begin with its header and end with its end-of-file marker.
        QVERIFY(bytes.startsWith("%PDF"));
        QVERIFY(bytes.trimmed().endsWith("%%EOF"));
        break;
    }
}

void tst_FigureExport::svgTextAsLargeAsInPng_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<int>("dpi");
    // Two plot kinds at 96 and 300 dpi give four rows.
    for (const char *kind : {"qwt plot", "chart"}) {
        for (int dpi : {96, 300}) {
            QTest::newRow(qPrintable(QStringLiteral("%1, %2 dpi").arg(kind).arg(dpi))) << kind << dpi;
        }
    }
}

// Qt's own SVG renderer draws the exported SVG as the PNG export draws the
// figure: the title's ink is as tall in both (it was three times as tall in
// the SVG, with the labels overlapping).
void tst_FigureExport::svgTextAsLargeAsInPng()
{
    QFETCH(QString, kind);
    QFETCH(int, dpi);
    std::unique_ptr<QWidget> plot = kind == QLatin1String("qwt plot") ? makeQwtPlot() : makeChart();
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    FigureExport::Options options;
    options.sizeMm = QSizeF(120.0, 80.0);
    options.dpi = dpi;
    options.format = FigureExport::Png;
    QString error;
    const QString png = dir.filePath(QStringLiteral("f.png")), svg = dir.filePath(QStringLiteral("f.svg"));
    QVERIFY2(FigureExport::render(plot.get(), png, options, &error), qPrintable(error));
    options.format = FigureExport::Svg;
    QVERIFY2(FigureExport::render(plot.get(), svg, options, &error), qPrintable(error));

    const QImage fromPng(png);
    QSvgRenderer renderer(svg);
    QVERIFY(renderer.isValid());
    // The SVG is rendered at the PNG's pixel size onto white, so both titles are measured on the
    // same grid.
    QImage fromSvg(fromPng.size(), QImage::Format_ARGB32);
    fromSvg.fill(Qt::white);
    {
        QPainter painter(&fromSvg);
        renderer.render(&painter);
    }
    // The title: the first band of rows with ink from the top, up to the
    // first blank row after it.
    const auto titleHeight = [](const QImage &image) {
        int first = -1;
        // The title is searched for in the top third of the image and the middle half of its
        // columns.
        for (int y = 0; y < image.height() / 3; ++y) {
            bool ink = false;
            for (int x = image.width() / 4; x < 3 * image.width() / 4 && !ink; ++x)
                ink = qGray(image.pixel(x, y)) < 128;
            if (ink && first < 0)
                first = y;
            if (!ink && first >= 0)
                return y - first;
        }
        // Returns -1 when no band of ink ends within the searched rows.
        return -1;
    };
    const int inPng = titleHeight(fromPng), inSvg = titleHeight(fromSvg);
    QVERIFY2(inPng > 0 && inSvg > 0, qPrintable(QStringLiteral("%1 / %2").arg(inPng).arg(inSvg)));
    // The tolerance is 20% of the PNG height, and never less than 2 pixels. For example, a title
    // 30 pixels tall allows 24 to 36.
    QVERIFY2(std::abs(inSvg - inPng) <= std::max(2, inPng / 5),
             qPrintable(QStringLiteral("title %1 px high in the PNG, %2 px in the SVG").arg(inPng).arg(inSvg)));
}

// Exporting at 300 x 200 mm must leave the on-screen chart's size and plot area as they were.
void tst_FigureExport::chartKeepsItsSizeOnScreen()
{
    std::unique_ptr<QWidget> view = makeChart();
    view->show();
    QVERIFY(QTest::qWaitForWindowExposed(view.get()));
    auto *chart = static_cast<QtCharts::QChartView *>(view.get())->chart();
    const QSizeF shown = chart->size();
    const QRectF plotArea = chart->plotArea();
    QTemporaryDir dir;
    FigureExport::Options options;
    options.sizeMm = QSizeF(300, 200);
    QVERIFY(FigureExport::render(view.get(), dir.filePath(QStringLiteral("big.png")), options));
    QCOMPARE(chart->size(), shown);
    QCOMPARE(chart->plotArea(), plotArea);
}

void tst_FigureExport::refusesWhatItCannotDraw()
{
    QTemporaryDir dir;
    QWidget plain;
    QString error;
    // A plain QWidget is none of the supported plot kinds, so rendering fails and fills in the
    // error text.
    QVERIFY(!FigureExport::render(&plain, dir.filePath(QStringLiteral("x.png")), FigureExport::Options(), &error));
    QVERIFY(!error.isEmpty());
    std::unique_ptr<QWidget> plot = makeQwtPlot();
    // A target in a directory that does not exist must fail.
    QVERIFY(!FigureExport::render(plot.get(), dir.filePath(QStringLiteral("missing/dir/x.png")),
                                  FigureExport::Options(), &error));
    FigureExport::Options zero;
    // A resolution of 0 must be refused.
    zero.dpi = 0;
    QVERIFY(!FigureExport::render(plot.get(), dir.filePath(QStringLiteral("x.png")), zero, &error));
}

// Creates the application object and runs every test slot; the moc include serves the Q_OBJECT
// class declared in this file.
QTEST_MAIN(tst_FigureExport)
#include "tst_FigureExport.moc"
