// SPDX-License-Identifier: GPL-3.0-or-later
#include "Form_2DGraph.h"
#include "Form_Graph.h"
#include "MisfitProfilePlot.h"
#include "ModelSectionPlot.h"
#include "Graph_IsoLine.h"
#include "PlotMatrix.h"

#include <QGridLayout>
#include <QToolButton>
#include <QtTest>

#include <qwt_plot_canvas.h>
#include <qwt_plot_curve.h>
#include <qwt_plot_spectrogram.h>
#include <qwt_scale_widget.h>
#include <qwt_scale_div.h>
#include <qwt_scale_engine.h>
#include <qwt_symbol.h>
#include <qwt_text_label.h>

// Stands in for the coordinator: emits the line result with the signature
// the main window connects to the line view.
class LineSender : public QObject
{
    Q_OBJECT
signals:
    // The signal carries one whole line plus its inversion parameters. Both objects live in the
    // test's thread, so the connection made in init runs the form's slot inside the emit, and the
    // form has redrawn before send returns.
    void Graph2DCoutour(const SectionResult &section, InvParam param);
};

namespace {

// Raw inputs that a test can change before send copies them. matrix is indexed [channel][station],
// times holds one entry per channel, and names, section and bottoms hold one entry per station.
struct Line
{
    QVector<QVector<double> > matrix;
    QVector<double> times;
    QVector<double> names;
    QList<DataType_ResultData> section;
    QList<double> bottoms;
};

// channels x stations of decaying values, stations first..first + 10 * (n - 1).
Line makeLine(int channels, int stations, double first)
{
    // For makeLine(4, 6, 100) this gives names 100, 110, …, 150 and bottoms -30 … -35. Each
    // station gets 8 depths 0 … -35 with resistivity 50 + 20·l + 7·s. The matrix holds
    // 1e-2/(c+1)/(s+1), so matrix[1][2] = 1e-2/6 ≈ 1.67e-3, and every value is positive for the
    // logarithmic profile axis.
    Line line;
    for (int s = 0; s < stations; ++s) {
        line.names.append(first + 10.0 * s);
        DataType_ResultData r;
        r.pointName = line.names.last();
        for (int l = 0; l < 8; ++l) {
            r.depthList.append(-5.0 * l);
            r.resistivityList.append(50.0 + 20.0 * l + 7.0 * s);
        }
        line.section.append(r);
        // Station s sits at -30 - s, so station 3 sits at -33.
        // drawsOneCurvePerChannelAndTheSection reads that value back from the station marks as
        // (130, -33).
        line.bottoms.append(-30.0 - s);
    }
    for (int c = 0; c < channels; ++c) {
        line.times.append(10.0 * (c + 1));
        QVector<double> row;
        for (int s = 0; s < stations; ++s)
            row.append(1e-2 / (c + 1) / (s + 1));
        line.matrix.append(row);
    }
    return line;
}

// Keeps only plot-curve items, in the plot's item order. The static_cast holds because itemList is
// filtered by the curve rtti.
QList<QwtPlotCurve *> curvesOf(const QwtPlot *plot)
{
    QList<QwtPlotCurve *> curves;
    for (QwtPlotItem *item : plot->itemList(QwtPlotItem::Rtti_PlotCurve))
        curves.append(static_cast<QwtPlotCurve *>(item));
    return curves;
}

} // namespace

class tst_Form_2DGraph : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void constructionStacksProfileAboveSection();
    void drawsOneCurvePerChannelAndTheSection();
    void xScaleSpansTruncatedStationNames();
    void secondLineReplacesTheFirst();
    void lineWithoutChannelsStillDrawsTheSection();
    void shortInputListsDrawWhatTheyHold();
    void graphFormOffersAGridLayout();
    void sectionSwitchShowsItsWholeTexts();
    void canvasesAlignedBesideAColourBar();
    void misfitProfileUnderTheModelSection();

private:
    // Copies the Line field by field into a SectionResult. grid takes the per-station depth and
    // resistivity records and minTopo takes the bottoms. It then emits, so each call redraws the
    // form once.
    void send(Line &line, InvParam param = InvParam())
    {
        SectionResult section;
        section.matrix = line.matrix;
        section.times = line.times;
        section.names = line.names;
        section.grid = line.section;
        section.minTopo = line.bottoms;
        emit m_sender->Graph2DCoutour(section, param);
    }

    // Both objects are created fresh in init and deleted in cleanup, so no test sees state left by
    // another.
    Form_2DGraph *m_form = nullptr;
    LineSender *m_sender = nullptr;
};

void tst_Form_2DGraph::init()
{
    m_form = new Form_2DGraph;
    m_sender = new LineSender;
    // The test fails here if the slot's signature no longer matches the signal.
    QVERIFY(connect(m_sender, &LineSender::Graph2DCoutour, m_form, &Form_2DGraph::onGraph2DCoutour));
}

void tst_Form_2DGraph::cleanup()
{
    delete m_sender;
    delete m_form;
}

void tst_Form_2DGraph::constructionStacksProfileAboveSection()
{
    QCOMPARE(m_form->objectName(), QStringLiteral("Form_2DGraph"));
    // Designer defaults: the object name and the initial size the form is built with.
    QCOMPARE(m_form->size(), QSize(606, 505));
    PlotMatrix *matrix = m_form->plotMatrix();
    // The profile sits in row 0 of the plot matrix, above the apparent-resistivity section in row
    // 1 of the same column.
    QCOMPARE(matrix->plotAtCell(0, 0), m_form->profilePlot());
    QCOMPARE(matrix->plotAtCell(1, 0), static_cast<QwtPlot *>(m_form->isoLine()));
    QVERIFY(m_form->profilePlot()->itemList(QwtPlotItem::Rtti_PlotGrid).size() == 1);
    // The profile's y axis is logarithmic, which is why the fixture's channel values must stay
    // positive.
    QVERIFY(dynamic_cast<QwtLogScaleEngine *>(m_form->profilePlot()->axisScaleEngine(QwtPlot::yLeft)));
    QVERIFY(dynamic_cast<QwtLinearScaleEngine *>(m_form->profilePlot()->axisScaleEngine(QwtPlot::xBottom)));
}

void tst_Form_2DGraph::drawsOneCurvePerChannelAndTheSection()
{
    Line line = makeLine(4, 6, 100);
    send(line);

    const QList<QwtPlotCurve *> profile = curvesOf(m_form->profilePlot());
    QCOMPARE(profile.size(), 4);
    for (int c = 0; c < 4; ++c) {
        QCOMPARE(int(profile[c]->dataSize()), 6);
        // Curve c has one point per station at (station name, matrix value). For c = 1 this is
        // (120, 1e-2/6).
        QCOMPARE(profile[c]->sample(2), QPointF(line.names[2], line.matrix[c][2]));
        QCOMPARE(profile[c]->pen().color(), QColor(Qt::green));
    }
    QCOMPARE(m_form->profilePlot()->title().text(), QStringLiteral("原始数据剖面图"));
    // The profile's y range is fixed at 1e-9 … 1 and does not follow the data.
    QCOMPARE(m_form->profilePlot()->axisScaleDiv(QwtPlot::yLeft).lowerBound(), 1e-9);
    QCOMPARE(m_form->profilePlot()->axisScaleDiv(QwtPlot::yLeft).upperBound(), 1.0);

    const QList<QwtPlotCurve *> marks = curvesOf(m_form->isoLine());
    // The section holds one curve: dots only, with a 3×3 symbol and one point per station at
    // (name, bottom).
    QCOMPARE(marks.size(), 1);
    QCOMPARE(marks[0]->style(), QwtPlotCurve::NoCurve);
    QCOMPARE(marks[0]->symbol()->size(), QSize(3, 3));
    QCOMPARE(int(marks[0]->dataSize()), 6);
    QCOMPARE(marks[0]->sample(3), QPointF(130, -33));

    QwtPlotSpectrogram *spectrogram = m_form->isoLine()->spectrogram();
    QCOMPARE(spectrogram->plot(), static_cast<QwtPlot *>(m_form->isoLine()));
    // The spectrogram's x interval spans the first to the last station, 100 … 150.
    QCOMPARE(spectrogram->data()->interval(Qt::XAxis).minValue(), 100.0);
    QCOMPARE(spectrogram->data()->interval(Qt::XAxis).maxValue(), 150.0);
}

void tst_Form_2DGraph::xScaleSpansTruncatedStationNames()
{
    Line line = makeLine(2, 3, 0);
    // The names are unsorted and fractional. The x scale runs from the smallest name, 100, to the
    // largest, 350.5, cut to 350.
    line.names = {100.0, 350.5, 220.7};
    send(line);
    const QwtScaleDiv &div = m_form->profilePlot()->axisScaleDiv(QwtPlot::xBottom);
    QCOMPARE(div.lowerBound(), 100.0);
    QCOMPARE(div.upperBound(), 350.0);
}

void tst_Form_2DGraph::secondLineReplacesTheFirst()
{
    Line first = makeLine(5, 6, 100);
    send(first);
    Line second = makeLine(3, 4, 500);
    send(second);
    const QList<QwtPlotCurve *> profile = curvesOf(m_form->profilePlot());
    // Drawing a second line removes the first line's curves: 3 remain, and each starts at the new
    // line's first station, 500.
    QCOMPARE(profile.size(), 3);
    for (QwtPlotCurve *curve : profile)
        QCOMPARE(curve->sample(0).x(), 500.0);
    QCOMPARE(curvesOf(m_form->isoLine()).size(), 1);
    // profileCurves() reports 4 here while the plot holds 3 curves, so the accessor's count and
    // the plot's curve count are not the same quantity.
    QCOMPARE(m_form->profileCurves().size(), 4);
    QCOMPARE(m_form->profilePlot()->axisScaleDiv(QwtPlot::xBottom).lowerBound(), 500.0);
}

void tst_Form_2DGraph::lineWithoutChannelsStillDrawsTheSection()
{
    // With zero channels there are no profile curves, but the title and x scale are still set. The
    // upper bound 50 is 10 + 10·(5 − 1).
    Line line = makeLine(0, 5, 10);
    send(line);
    QCOMPARE(curvesOf(m_form->profilePlot()).size(), 0);
    QCOMPARE(m_form->profilePlot()->title().text(), QStringLiteral("原始数据剖面图"));
    QCOMPARE(m_form->profilePlot()->axisScaleDiv(QwtPlot::xBottom).upperBound(), 50.0);
    QCOMPARE(curvesOf(m_form->isoLine()).size(), 1);
    // Even without channels the section's colour (z) interval is valid, so the spectrogram has a
    // range to map.
    QVERIFY(m_form->isoLine()->spectrogram()->data()->interval(Qt::ZAxis).isValid());
}

void tst_Form_2DGraph::shortInputListsDrawWhatTheyHold()
{
    Line line = makeLine(3, 6, 100);
    // Three channels, but only rows 0 (6 values) and 1 (4 values) are kept. The curve count
    // follows times, and channel 2 gets an empty curve. The marks follow bottoms, which gives 2
    // points for 6 stations.
    line.bottoms = {-10, -20};
    line.matrix[1].resize(4);
    line.matrix.removeLast(); // channel 2 has no row at all
    send(line);
    const QList<QwtPlotCurve *> profile = curvesOf(m_form->profilePlot());
    QCOMPARE(profile.size(), 3);
    QCOMPARE(int(profile[0]->dataSize()), 6);
    QCOMPARE(int(profile[1]->dataSize()), 4);
    QCOMPARE(int(profile[2]->dataSize()), 0);
    QCOMPARE(int(curvesOf(m_form->isoLine()).at(0)->dataSize()), 2);

    // An empty section draws an empty line.
    Line empty;
    // A default Line has every list empty. No profile curves remain, and the marks curve stays in
    // the section with 0 points.
    send(empty);
    QCOMPARE(curvesOf(m_form->profilePlot()).size(), 0);
    QCOMPARE(int(curvesOf(m_form->isoLine()).at(0)->dataSize()), 0);
}

// The switch's buttons are as wide as their texts after every switch, also
// for texts longer than the Chinese ones it was first laid out for.
void tst_Form_2DGraph::sectionSwitchShowsItsWholeTexts()
{
    // Texts and titles as long as the English ones, set before the form is
    // first shown, as the translated ones are.
    m_form->transformSectionButton()->setText(QStringLiteral("Transform section"));
    // The texts are set before the first show and the button holder is resized to fit them,
    // matching the state the form is in when translations apply.
    m_form->modelSectionButton()->setText(QStringLiteral("Model section"));
    m_form->isoLine()->setTitle(QStringLiteral("Apparent resistivity section (a transform, not a model)"));
    m_form->modelPlot()->setTitle(QStringLiteral("Physical inversion model section (3 stations' models are stale)"));
    m_form->modelSectionButton()->parentWidget()->adjustSize(); // as the form sizes it for its texts
    m_form->resize(900, 700);
    m_form->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_form));
    // As first shown (the transform section), then switched back and forth.
    for (int step = 0; step < 4; ++step) {
        // Step 0 checks the section as first shown (transform). Steps 1 to 3 switch model,
        // transform, model.
        const bool model = step % 2 == 1;
        if (step > 0)
            m_form->showModelSection(model);
        QCoreApplication::processEvents();
        for (QToolButton *b : {m_form->transformSectionButton(), m_form->modelSectionButton()}) {
            // After each switch, every button must be at least as wide as its size hint, so no
            // text is cut.
            QVERIFY2(b->width() >= b->sizeHint().width(),
                     qPrintable(QStringLiteral("%1: %2 px of %3").arg(b->text()).arg(b->width()).arg(b->sizeHint().width())));
        }
        // The title is drawn beside the buttons, not under them.
        QwtPlot *lower = model ? static_cast<QwtPlot *>(m_form->modelPlot()) : m_form->isoLine();
        QwtTextLabel *title = lower->titleLabel();
        // A title wider than its room wraps within it.
        const int textWidth =
            std::min(title->text().textSize(title->font()).toSize().width(), title->contentsRect().width());
        const int textLeft = title->mapTo(lower, title->contentsRect().center()).x() - textWidth / 2;
        QWidget *buttons = m_form->modelSectionButton()->parentWidget();
        // The buttons and the title are compared in the same coordinates because the button holder
        // is a child of the shown section plot.
        QCOMPARE(buttons->parentWidget(), static_cast<QWidget *>(lower));
        QVERIFY2(textLeft >= buttons->geometry().right(),
                 qPrintable(QStringLiteral("title from %1 px, buttons to %2 px").arg(textLeft).arg(buttons->geometry().right())));
    }
}

// The sections carry a colour bar on the right, the profile none: the
// canvases still start and end at the same pixels, station for station.
void tst_Form_2DGraph::canvasesAlignedBesideAColourBar()
{
    m_form->resize(900, 700);
    m_form->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_form));
    Line line = makeLine(4, 6, 100);
    send(line);
    // Both section kinds carry a colour bar on yRight. Both canvases are mapped into form
    // coordinates and must match the profile's canvas within 1 px on the left and 2 px on the
    // right.
    for (bool model : {false, true}) {
        m_form->showModelSection(model);
        QCoreApplication::processEvents();
        QwtPlot *lower = model ? static_cast<QwtPlot *>(m_form->modelPlot()) : m_form->isoLine();
        QVERIFY(lower->axisWidget(QwtPlot::yRight)->isColorBarEnabled());
        const QRect top(m_form->profilePlot()->canvas()->mapTo(m_form, QPoint(0, 0)),
                        m_form->profilePlot()->canvas()->size());
        const QRect bottom(lower->canvas()->mapTo(m_form, QPoint(0, 0)), lower->canvas()->size());
        QVERIFY2(std::abs(top.left() - bottom.left()) <= 1 && std::abs(top.right() - bottom.right()) <= 2,
                 qPrintable(QStringLiteral("profile %1..%2, section %3..%4")
                                .arg(top.left()).arg(top.right()).arg(bottom.left()).arg(bottom.right())));
    }
}

// Under the model section, and only there: the misfit of the line's
// models, station for station under the section's columns, with a gap at
// the stations without a model; saved with the section's figures.
void tst_Form_2DGraph::misfitProfileUnderTheModelSection()
{
    m_form->resize(900, 700);
    m_form->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_form));
    Line line = makeLine(4, 6, 100);
    send(line);
    QVector<StationModel> models;
    // Five of the six stations get a model: 120 has none. 140 is the only station marked not
    // converged, with misfit 5.0.
    for (double station : {100.0, 110.0, 130.0, 140.0, 150.0}) {
        StationModel m;
        m.pointId = int(station);
        m.stationName = station;
        m.topsM = {0.0, 30.0};
        m.resistivityOhmM = {80.0, 20.0};
        m.doiM = 120.0;
        m.misfit = station == 140.0 ? 5.0 : 1.1;
        m.converged = station != 140.0;
        models.append(m);
    }
    m_form->setLineModels(models, QVector<QPointF>());
    MisfitProfilePlot *misfit = m_form->misfitPlot();
    // The misfit profile keeps one slot for every station of the drawn line, 6, including 120
    // without a model.
    QCOMPARE(misfit->profile().stations().size(), 6);
    QVERIFY(!misfit->profile().stations().at(2).hasModel()); // 120: no model
    // Two curves, consistent with the gap at 120 splitting the modelled stations into 100–110 and
    // 130–150.
    QCOMPARE(misfit->runCurves().size(), 2);

    // Switching off, on and off again shows that the misfit plot and its figure entry follow the
    // model section each time. The figures hold either the model plot or the transform section,
    // never both.
    for (bool model : {false, true, false}) {
        m_form->showModelSection(model);
        QCoreApplication::processEvents();
        QCOMPARE(misfit->isVisible(), model);
        QCOMPARE(m_form->figures().contains(misfit), model);
        QCOMPARE(m_form->figures().contains(m_form->modelPlot()), model);
        QCOMPARE(m_form->figures().contains(m_form->isoLine()), !model);
    }
    m_form->showModelSection(true);
    QCoreApplication::processEvents();
    // Axis alignment runs from the event loop, so the geometry is read only after events have been
    // processed.
    QTest::qWait(50); // the matrix aligns the axes from the event loop
    ModelSectionPlot *section = m_form->modelPlot();
    QCOMPARE(misfit->axisScaleDiv(QwtPlot::xBottom), section->axisScaleDiv(QwtPlot::xBottom));
    const QRect above(section->canvas()->mapTo(m_form, QPoint(0, 0)), section->canvas()->size());
    const QRect below(misfit->canvas()->mapTo(m_form, QPoint(0, 0)), misfit->canvas()->size());
    QVERIFY2(std::abs(above.left() - below.left()) <= 1 && std::abs(above.right() - below.right()) <= 2,
             qPrintable(QStringLiteral("section %1..%2, misfit %3..%4")
                            .arg(above.left()).arg(above.right()).arg(below.left()).arg(below.right())));
    // The misfit canvas starts below the model section's canvas, not beside or over it.
    QVERIFY(below.top() > above.bottom());
    // A station lies at the same pixel in both.
    QCOMPARE(qRound(misfit->transform(QwtPlot::xBottom, 130.0)), qRound(section->transform(QwtPlot::xBottom, 130.0)));
}

void tst_Form_2DGraph::graphFormOffersAGridLayout()
{
    // Form_Graph is created on the stack, and a widget deletes its children when it is destroyed.
    Form_Graph graph;
    QVERIFY(graph.gridLayout());
    QCOMPARE(graph.layout(), static_cast<QLayout *>(graph.gridLayout()));
    QCOMPARE(graph.gridLayout()->count(), 0);
    graph.gridLayout()->addWidget(m_form);
    QCOMPARE(m_form->parentWidget(), &graph);
    graph.gridLayout()->removeWidget(m_form);
    // m_form is taken back out of graph before graph is destroyed. Otherwise graph would delete it
    // and cleanup would delete it a second time.
    m_form->setParent(nullptr);
}

// QTEST_MAIN creates the application and runs each private slot, calling init before and cleanup
// after every test.
QTEST_MAIN(tst_Form_2DGraph)
#include "tst_Form_2DGraph.moc"
