// SPDX-License-Identifier: GPL-3.0-or-later
#include "PlotMatrix.h"

#include <QPointer>
#include <QSignalSpy>
#include <QtTest>

#include <qwt_plot.h>
#include <qwt_plot_canvas.h>
#include <qwt_scale_draw.h>
#include <qwt_scale_widget.h>

class tst_PlotMatrix : public QObject
{
    Q_OBJECT

private slots:
    void constructionFillsEveryCell();
    void canvasesStayAlignedWhenLabelsDiffer();
    void rightAxisFollowsLeftAxis();
    void placePlotReplacesAndDeletesTheOldPlot();
    void placePlotIgnoresInvalidCells_data();
    void placePlotIgnoresInvalidCells();

private:
    // The canvas origin is mapped into a common ancestor, so canvases in different cells can be
    // compared in one coordinate system.
    static int canvasLeft(const QwtPlot *plot, const QWidget *ancestor)
    {
        return plot->canvas()->mapTo(ancestor, QPoint(0, 0)).x();
    }
    static int canvasRight(const QwtPlot *plot, const QWidget *ancestor)
    {
        // The right edge is the point one canvas width past the origin, mapped the same way as the
        // left edge.
        return plot->canvas()->mapTo(ancestor, QPoint(plot->canvas()->width(), 0)).x();
    }
};

void tst_PlotMatrix::constructionFillsEveryCell()
{
    // A 2 × 3 matrix must fill all six cells when it is built, before any placePlot call.
    PlotMatrix matrix(2, 3);
    QCOMPARE(matrix.rowCount(), 2);
    QCOMPARE(matrix.columnCount(), 3);
    QSet<QwtPlot *> plots;
    for (int r = 0; r < 2; ++r) {
        for (int c = 0; c < 3; ++c) {
            QwtPlot *plot = matrix.plotAtCell(r, c);
            QVERIFY(plot);
            QCOMPARE(plot->parent(), &matrix);
            auto *canvas = qobject_cast<QFrame *>(plot->canvas());
            QVERIFY(canvas);
            // Every built-in plot is expected to have a sunken styled-panel canvas and a left axis
            // with zero margin.
            QCOMPARE(canvas->frameStyle(), int(QFrame::Sunken | QFrame::StyledPanel));
            QCOMPARE(plot->axisWidget(QwtPlot::yLeft)->margin(), 0);
            plots.insert(plot);
        }
    }
    // Six distinct pointers show that no plot is shared between cells.
    QCOMPARE(plots.size(), 6);
    // Row 2 is one past the last row and row -1 is before the first; both must return null, not
    // crash.
    QVERIFY(!matrix.plotAtCell(2, 0));
    QVERIFY(!matrix.plotAtCell(-1, 0));
}

void tst_PlotMatrix::canvasesStayAlignedWhenLabelsDiffer()
{
    QWidget window;
    PlotMatrix matrix(2, 1, &window);
    QwtPlot *top = matrix.plotAtCell(0, 0);
    QwtPlot *bottom = matrix.plotAtCell(1, 0);
    top->setAxisScale(QwtPlot::yLeft, 0, 1000000);
    bottom->setAxisScale(QwtPlot::yLeft, 0, 1);
    top->replot();
    bottom->replot();

    // Without alignment the two axes would need different widths.
    const double topExtent = [&] {
        // The label extent is measured with a standalone scale draw using the plot's own ticks and
        // font, so the fixture is checked apart from any alignment the matrix applies.
        QwtScaleDraw draw;
        draw.setAlignment(QwtScaleDraw::LeftScale);
        draw.setScaleDiv(top->axisScaleDiv(QwtPlot::yLeft));
        return draw.extent(top->axisWidget(QwtPlot::yLeft)->font());
    }();
    const double bottomExtent = [&] {
        QwtScaleDraw draw;
        draw.setAlignment(QwtScaleDraw::LeftScale);
        draw.setScaleDiv(bottom->axisScaleDiv(QwtPlot::yLeft));
        return draw.extent(bottom->axisWidget(QwtPlot::yLeft)->font());
    }();
    // The extents must differ by at least 5 pixels; otherwise equal canvas edges would not show
    // that alignment happened.
    QVERIFY2(topExtent - bottomExtent >= 5, "fixture must give labels of different widths");

    // Wide, short and tall sizes check that the alignment survives each relayout, not just the
    // first.
    for (const QSize &size : {QSize(500, 400), QSize(820, 300), QSize(350, 600)}) {
        matrix.resize(size);
        window.resize(size);
        window.show();
        // Waiting for exposure makes sure the layout ran with real geometry before canvas
        // positions are read.
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QCoreApplication::processEvents();
        // Equal left and right edges mean both canvases cover the same horizontal span despite
        // their different label widths.
        QCOMPARE(canvasLeft(top, &matrix), canvasLeft(bottom, &matrix));
        QCOMPARE(canvasRight(top, &matrix), canvasRight(bottom, &matrix));
    }

    // A scale change of one plot re-aligns the column.
    bottom->setAxisScale(QwtPlot::yLeft, 0, 100000000);
    // The new upper bound makes the bottom labels wider than the top ones. The replot and event
    // processing let the matrix react before the edges are compared again.
    bottom->replot();
    QCoreApplication::processEvents();
    QCOMPARE(canvasLeft(top, &matrix), canvasLeft(bottom, &matrix));
}

void tst_PlotMatrix::rightAxisFollowsLeftAxis()
{
    PlotMatrix matrix(1, 1);
    QwtPlot *plot = matrix.plotAtCell(0, 0);
    plot->setAxisScale(QwtPlot::yLeft, -40, 15);
    plot->replot();
    matrix.resize(400, 300);
    // A synthetic resize from 300×200 to 400×300 is sent directly, so onResize fires without a
    // shown window.
    QSignalSpy spy(&matrix, &PlotMatrix::onResize);
    QResizeEvent event(QSize(400, 300), QSize(300, 200));
    QCoreApplication::sendEvent(&matrix, &event);
    QVERIFY(spy.count() >= 1);
    // After the resize the right axis carries exactly the left axis bounds, -40 to 15.
    QCOMPARE(plot->axisScaleDiv(QwtPlot::yRight).lowerBound(), -40.0);
    QCOMPARE(plot->axisScaleDiv(QwtPlot::yRight).upperBound(), 15.0);
}

void tst_PlotMatrix::placePlotReplacesAndDeletesTheOldPlot()
{
    PlotMatrix matrix(2, 1);
    // A QPointer turns null when its object is destroyed, so deletion of the replaced plot can be
    // observed without touching a dangling pointer.
    QPointer<QwtPlot> old = matrix.plotAtCell(1, 0);
    auto *plot = new QwtPlot;
    QSignalSpy spy(&matrix, &PlotMatrix::onResize);
    matrix.placePlot(plot, 1, 0);
    // No events are processed before this check, so the old plot must be destroyed during
    // placePlot itself.
    QVERIFY(old.isNull());
    QCOMPARE(matrix.plotAtCell(1, 0), plot);
    QCOMPARE(plot->parent(), &matrix);
    QVERIFY(spy.count() >= 1);

    // Placing the same plot again is a no-op.
    spy.clear();
    matrix.placePlot(plot, 1, 0);
    // Placing the plot already in the cell emits no onResize.
    QCOMPARE(spy.count(), 0);
    QCOMPARE(matrix.plotAtCell(1, 0), plot);

    // The placed plot takes part in the alignment.
    QwtPlot *top = matrix.plotAtCell(0, 0);
    top->setAxisScale(QwtPlot::yLeft, 0, 1000000);
    plot->setAxisScale(QwtPlot::yLeft, 0, 1);
    matrix.resize(400, 400);
    matrix.show();
    QVERIFY(QTest::qWaitForWindowExposed(&matrix));
    top->replot();
    QCoreApplication::processEvents();
    // The foreign plot's canvas lines up with the built-in top plot, although their label widths
    // differ as in the alignment test.
    QCOMPARE(canvasLeft(top, &matrix), canvasLeft(plot, &matrix));

    // A plot deleted by someone else leaves an empty cell, not a dangling one.
    delete plot;
    // After an outside delete, the cell reads as null.
    QVERIFY(!matrix.plotAtCell(1, 0));
    // A relayout after the deletion must run without using the destroyed plot.
    matrix.resize(420, 400);
    QCoreApplication::processEvents();
}

void tst_PlotMatrix::placePlotIgnoresInvalidCells_data()
{
    QTest::addColumn<int>("row");
    QTest::addColumn<int>("column");
    QTest::newRow("negative row") << -1 << 0;
    QTest::newRow("negative column") << 0 << -1;
    // The matrix is 2 × 1, so row 2 and column 1 are each one past the end.
    QTest::newRow("row past the end") << 2 << 0;
    QTest::newRow("column past the end") << 0 << 1;
}

void tst_PlotMatrix::placePlotIgnoresInvalidCells()
{
    QFETCH(int, row);
    QFETCH(int, column);
    PlotMatrix matrix(2, 1);
    QwtPlot *first = matrix.plotAtCell(0, 0);
    QwtPlot *second = matrix.plotAtCell(1, 0);
    // A stack plot is used, and the test expects its parent to stay null. An ignored cell leaves
    // ownership with the caller.
    QwtPlot plot;
    QSignalSpy spy(&matrix, &PlotMatrix::onResize);
    matrix.placePlot(&plot, row, column);
    // No onResize is emitted and both original plots remain in place.
    QCOMPARE(spy.count(), 0);
    QCOMPARE(matrix.plotAtCell(0, 0), first);
    QCOMPARE(matrix.plotAtCell(1, 0), second);
    QVERIFY(plot.parent() == nullptr);
}

// Widgets are created, so a full application object is needed.
QTEST_MAIN(tst_PlotMatrix)
#include "tst_PlotMatrix.moc"
