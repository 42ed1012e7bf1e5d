// SPDX-License-Identifier: GPL-3.0-or-later
// What a chosen row of the index shows, without widgets: a station's decay
// and neighbourhood section, a line's inverted section, in the order the
// views receive them, with the time-window table and grid of the settings.
#include "Data_Calc.h"
#include "LoadedSurvey.h"
#include "SurveyBrowser.h"
#include "SurveyOpening.h"
#include "SurveyProjectPlan.h"
#include "TemporaryWorkingDirectory.h"

#include <QSignalSpy>
#include <QtTest>

#include <memory>

using namespace SurveyProjectPlan;

namespace
{

// A session on a file, the survey opened on it, and the browser over it.
struct OpenedSurvey
{
    LibKIVO session;
    std::unique_ptr<LoadedSurvey> survey;
    SurveyBrowser browser;

    // This succeeds only when the session accepts the file, the survey opens and it has lines. The
    // browser is handed the survey even when opening yields none, so it never keeps a pointer from
    // an earlier file.
    bool open(const QString &fileName)
    {
        if (!session.SetSQLiteName(fileName))
            return false;
        survey = SurveyOpening::open(&session).survey;
        browser.setSurvey(&session, survey.get());
        return survey && survey->lines();
    }
    // The body runs before the members are destroyed. It first detaches the browser, then frees
    // the survey while the session it was opened on still exists. Default member destruction alone
    // would free the survey before the session but leave no step that detaches the browser first.
    ~OpenedSurvey()
    {
        browser.setSurvey(nullptr, nullptr);
        survey.reset();
    }
    // A double-click on the row, the dialog of a line cancelled.
    void doubleClick(int line, int point, int, const InvParam &param)
    {
        // The browser decides what a row activates. A point index of -1 stands for the line row
        // itself, which is how the line tests below reach the inversion path.
        switch (browser.activation(line, point)) {
        case SurveyBrowser::Activation::Station:
            browser.showStation(line, point, param);
            break;
        case SurveyBrowser::Activation::Line:
            browser.invertLine(line, param);
            break;
        case SurveyBrowser::Activation::Nothing:
            break;
        }
    }
};

// Receives every signal of the browser, as the main window does, and keeps
// copies of what it was given.
class Recorder : public QObject
{
    Q_OBJECT

public:
    // Connects to every browser signal the tests observe. allConnected records whether each
    // connect succeeded, so a renamed or mismatched signal shows up as a false flag instead of
    // silently empty recordings.
    explicit Recorder(SurveyBrowser *model)
    {
        const bool links[] = {
            bool(connect(model, &SurveyBrowser::RawDataChanged, this, &Recorder::onRawDecayDataChanged)),
            bool(connect(model, &SurveyBrowser::SectionLineGraph, this, &Recorder::onSectionLineGraph)),
            bool(connect(model, &SurveyBrowser::GraphCoutour, this, &Recorder::onGraphCoutour)),
            bool(connect(model, &SurveyBrowser::Graph2DCoutour, this, &Recorder::onGraph2DCoutour)),
            bool(connect(model, &SurveyBrowser::Graph1DVisiable, this, &Recorder::onFormVisible)),
            bool(connect(model, &SurveyBrowser::DeliverLinePoints, this, &Recorder::on_GetLinePoints)),
            bool(connect(model, &SurveyBrowser::curParamChanged, this, &Recorder::onDataModelIndexParamChanged)),
            bool(connect(model, &SurveyBrowser::DeliverLineInvdataList, this, &Recorder::on_GetLineInvdataList)),
            bool(connect(model, &SurveyBrowser::DeliverLineSectionDataList, this, &Recorder::on_GetSectiondataList)),
            bool(connect(model, &SurveyBrowser::QwtContourPlot, this, &Recorder::onGetContoursData)),
            bool(connect(model, &SurveyBrowser::terrainUnavailable, this, &Recorder::onTerrainUnavailable)),
        };
        // AND-ing the results leaves allConnected true only if all eleven connections were made.
        for (bool link : links)
            allConnected &= link;
    }

    bool allConnected = true;
    // Holds one entry per received signal, in arrival order, so a test can compare the whole
    // emission sequence at once.
    QStringList events;

    QString rawName;
    QVector<double> rawValues, rawTimes, rawConstant;
    double rawCurrent = 0, rawStaName = 0;
    bool rawEnable = false;
    InvParam rawParam;

    QVector<QVector<double> > sectionMatrix;
    QVector<double> sectionTimes, sectionNames, sectionOffTimes;
    double sectionPointName = 0;

    QList<DataType_ResultData> contour;
    QList<double> contourMinTopo;
    InvParam contourParam;

    QList<DataType_ResultData> grid2D;
    QList<double> minTopo2D;
    InvParam param2D;

    bool visible = false;
    // These start at -2, a value no delivered selection uses (-1 already means a line row or no
    // sample), so a test can tell that DeliverLinePoints never arrived.
    int deliveredLine = -2, deliveredPoint = -2, deliveredMode = -2;

    QList<DataType_ResultData> lineResults, lineGrid;
    QVector<QVector<double> > deliveredMatrix;
    QVector<double> deliveredTimes, deliveredNames;
    QList<DataType_ResultData> contourPlot;
    InvParam contourPlotParam, curParam;
    QString terrainProblem;

public slots:
    // Keeps independent copies of each field of the decay, so later emissions or the browser
    // freeing its data cannot change what the test inspects.
    void onRawDecayDataChanged(const StationDecay &decay)
    {
        events << "RawDataChanged";
        rawName = decay.title;
        rawValues = decay.values;
        rawTimes = decay.timesUs;
        rawCurrent = decay.currentA;
        rawParam = decay.param;
        rawEnable = decay.used;
        rawStaName = decay.stationName;
        rawConstant = decay.firstValues;
    }
    // Shares sectionMatrix, sectionTimes and sectionNames with onGraph2DCoutour. Whichever of the
    // two signals arrives last decides what the test reads: the station path fills them here, the
    // line path there.
    void onSectionLineGraph(const SectionResult &section, double pointName)
    {
        events << "SectionLineGraph";
        sectionMatrix = section.matrix;
        sectionTimes = section.times;
        sectionNames = section.names;
        sectionPointName = pointName;
        sectionOffTimes = section.offTimes;
    }
    void onGraphCoutour(const QList<DataType_ResultData> &data, QList<double> mintopolist, InvParam param)
    {
        events << "GraphCoutour";
        contour = data;
        contourMinTopo = mintopolist;
        contourParam = param;
    }
    // Besides the section, this keeps the grid and the per-station minimum topography of the
    // inverted line. The line tests compare these against a direct Data_Calc run and against the
    // other deliveries.
    void onGraph2DCoutour(const SectionResult &section, InvParam param)
    {
        events << "Graph2DCoutour";
        sectionMatrix = section.matrix;
        sectionTimes = section.times;
        sectionNames = section.names;
        grid2D = section.grid;
        minTopo2D = section.minTopo;
        param2D = param;
    }
    void onFormVisible(bool v)
    {
        // The flag is written into the event text, so the order comparison also checks whether the
        // one-dimensional view was shown or hidden.
        events << QStringLiteral("Graph1DVisiable(%1)").arg(v ? "true" : "false");
        visible = v;
    }
    void on_GetLinePoints(const StationSelection &selection)
    {
        events << "DeliverLinePoints";
        deliveredLine = selection.line;
        deliveredPoint = selection.point;
        deliveredMode = selection.mode;
    }
    void onDataModelIndexParamChanged(InvParam param)
    {
        events << "curParamChanged";
        curParam = param;
    }
    void on_GetLineInvdataList(QList<DataType_ResultData> results, QList<DataType_ResultData> grid)
    {
        events << "DeliverLineInvdataList";
        lineResults = results;
        lineGrid = grid;
    }
    void on_GetSectiondataList(const SectionResult &section)
    {
        events << "DeliverLineSectionDataList";
        deliveredMatrix = section.matrix;
        deliveredTimes = section.times;
        deliveredNames = section.names;
    }
    void onGetContoursData(const QList<DataType_ResultData> &data, InvParam param)
    {
        events << "QwtContourPlot";
        contourPlot = data;
        contourPlotParam = param;
    }
    void onTerrainUnavailable(const QString &problem)
    {
        events << "terrainUnavailable";
        terrainProblem = problem;
    }
};

} // namespace

class TestSurveyBrowser : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    // a station
    void pointDoubleClickEmitsInOrder();
    void neighbourhoodIsClipped_data();
    void neighbourhoodIsClipped();
    void pointShowsTheSelectedTable_data();
    void pointShowsTheSelectedTable();
    void pointWithNothingToShowEmitsNothing_data();
    void pointWithNothingToShowEmitsNothing();
    void switchedOffNeighbourhoodOnlyShowsTheDecay();
    void oneStationLine();

    // a line
    void lineDoubleClickInvertsByMethod_data();
    void lineDoubleClickInvertsByMethod();
    void confirmedRecordKeepsTheTurnOff();
    void lineWithoutSectionOnlyPassesTheRecord();

    // settings
    void gridSettingsReachTheSection();

signals:
    // Emitted by the grid-settings test through a real connection to the browser's slot, the way a
    // settings dialog would deliver its choice.
    void gridSettings(GridPattern pattern, double length);

private:
    // Every project is written inside the per-test temporary directory, so data rows never see
    // each other's files.
    QString projectFile(const QString &name = QStringLiteral("survey.OROVA")) const { return m_dir->filePath(name); }

    // Created anew in init and released in cleanup, so each test function and each data row starts
    // with an empty directory.
    std::unique_ptr<OrovaTest::TemporaryWorkingDirectory> m_dir;
};

void TestSurveyBrowser::initTestCase()
{
    // These types travel as signal arguments and through QVariant, so they are registered once
    // before any test connects or spies on them.
    qRegisterMetaType<InvParam>();
    qRegisterMetaType<TEMSampleMODES>();
    qRegisterMetaType<GridPattern>();
}

void TestSurveyBrowser::init()
{
    m_dir = std::make_unique<OrovaTest::TemporaryWorkingDirectory>();
    QVERIFY(m_dir->isValid());
}

void TestSurveyBrowser::cleanup()
{
    m_dir.reset();
}

void TestSurveyBrowser::pointDoubleClickEmitsInOrder()
{
    // One line named 3.0 with stations 100, 105 and 110. The middle station, the one
    // double-clicked, is given two samples, yet the station row still shows its decay and not a
    // sample.
    ProjectPlan plan;
    plan.lines = {LinePlan{3.0, 0, 0, stationsNamed({100.0, 105.0, 110.0})}};
    plan.lines[0].stations[1].samples = 2;
    QVERIFY(writeProject(projectFile(), plan));

    OpenedSurvey project;
    QVERIFY(project.open(projectFile()));
    Recorder recorder(&project.browser);
    const InvParam param = workingParam();
    // Selecting a row only moves the browser's current position. The check below proves that
    // nothing is emitted until the row is activated.
    project.browser.select(0, 1, -1);
    QVERIFY(recorder.events.isEmpty());
    project.doubleClick(0, 1, -1, param);

    QCOMPARE(recorder.events, (QStringList{"RawDataChanged", "SectionLineGraph", "GraphCoutour",
                                           "Graph1DVisiable(true)", "DeliverLinePoints"}));
    QCOMPARE(recorder.rawName, QStringLiteral("3线 105点"));
    QVERIFY(!recorder.rawValues.isEmpty());
    QCOMPARE(recorder.rawTimes.size(), recorder.rawValues.size());
    // firstValues equals the shown values, so a view that keeps a copy of the first decay starts
    // from the same data.
    QCOMPARE(recorder.rawConstant, recorder.rawValues);
    QCOMPARE(recorder.rawCurrent, kCurrent);
    QVERIFY(recorder.rawEnable);
    QCOMPARE(recorder.rawStaName, 105.0);
    // The decay's parameters carry the turn-off time advanced by 5, while the section below still
    // lists the plain kTurnOff for each station.
    QCOMPARE(recorder.rawParam.CurOffTime, kTurnOff + 5.0);
    QCOMPARE(recorder.rawParam.BaseResistivity, param.BaseResistivity);

    QCOMPARE(recorder.sectionNames, (QVector<double>{100.0, 105.0, 110.0}));
    QCOMPARE(recorder.sectionOffTimes, (QVector<double>{kTurnOff, kTurnOff, kTurnOff}));
    QCOMPARE(recorder.sectionPointName, 105.0);
    QCOMPARE(recorder.sectionTimes, recorder.rawTimes);
    QCOMPARE(recorder.sectionMatrix.size(), recorder.rawTimes.size());
    // Rows of the section matrix are time channels and columns are stations. Column 1 is station
    // 105, and it holds the absolute value of each decay sample.
    for (int k = 0; k < recorder.rawValues.size(); ++k)
        QCOMPARE(recorder.sectionMatrix[k][1], std::abs(recorder.rawValues[k]));

    QVERIFY(!recorder.contour.isEmpty());
    // One minimum-topography value is delivered per station of the section, here three.
    QCOMPARE(recorder.contourMinTopo.size(), 3);
    QCOMPARE(recorder.contourParam.CurOffTime, kTurnOff + 5.0);
    QVERIFY(recorder.visible);
    QCOMPARE(recorder.deliveredLine, 0);
    QCOMPARE(recorder.deliveredPoint, 1);
    QCOMPARE(recorder.deliveredMode, int(SAMPLE_OV18));

    // The sample index stays -1 because the row activated was the station itself, not one of its
    // two samples.
    QCOMPARE(project.browser.currentLine(), 0);
    QCOMPARE(project.browser.currentPoint(), 1);
    QCOMPARE(project.browser.currentSample(), -1);
}

// With 40 stations the section spans up to ten stations on each side, clipped to the line. For
// example, point 3 gives 0 to 13 and point 30 gives 20 to 39, since 40 is past the end.
void TestSurveyBrowser::neighbourhoodIsClipped_data()
{
    QTest::addColumn<int>("point");
    QTest::addColumn<int>("first");
    QTest::addColumn<int>("last");
    QTest::newRow("near the start") << 3 << 0 << 13;
    QTest::newRow("inside") << 15 << 5 << 25;
    QTest::newRow("near the end") << 30 << 20 << 39;
    QTest::newRow("last") << 39 << 29 << 39;
}

void TestSurveyBrowser::neighbourhoodIsClipped()
{
    QFETCH(int, point);
    QFETCH(int, first);
    QFETCH(int, last);

    ProjectPlan plan;
    // Forty stations are generated from the same start name and step that rangeOfNames uses below,
    // so expected names can be built from indices alone.
    plan.lines = {LinePlan{1.0, 0, 0, evenlySpaced(40, 1000.0, 20.0)}};
    QVERIFY(writeProject(projectFile(), plan));

    OpenedSurvey project;
    QVERIFY(project.open(projectFile()));
    Recorder recorder(&project.browser);
    project.doubleClick(0, point, -1, workingParam());

    QCOMPARE(recorder.sectionNames, rangeOfNames(first, last, 1000.0, 20.0));
    // Clipping also limits the topography list: point 39 gives 39 - 29 + 1 = 11 entries.
    QCOMPARE(recorder.contourMinTopo.size(), last - first + 1);
    QCOMPARE(recorder.deliveredPoint, point);
}

void TestSurveyBrowser::pointShowsTheSelectedTable_data()
{
    QTest::addColumn<int>("mode");
    QTest::newRow("OROVA-18") << int(SAMPLE_OV18);
    QTest::newRow("10 per decade") << int(SAMPLE_LOG10);
    QTest::newRow("20 per decade") << int(SAMPLE_LOG20);
}

void TestSurveyBrowser::pointShowsTheSelectedTable()
{
    QFETCH(int, mode);

    ProjectPlan plan;
    plan.lines = {LinePlan{1.0, 0, 0, stationsNamed({10.0, 20.0})}};
    QVERIFY(writeProject(projectFile(), plan));

    OpenedSurvey project;
    QVERIFY(project.open(projectFile()));
    // The time-window table is switched before the click. mode() is checked first, so a failure
    // points at the setting rather than at the emitted data.
    project.browser.onTimeWindowAlgorithmChanged(static_cast<TEMSampleMODES>(mode));
    QCOMPARE(int(project.browser.mode()), mode);

    Recorder recorder(&project.browser);
    InvParam param = workingParam();
    // A start time of 500 drops every earlier channel from the decay and the section.
    param.startTime = 500.0;
    project.doubleClick(0, 0, -1, param);

    // The stored blobs hold three arrays per table. Values sit at index 3 * mode and times at 3 *
    // mode + 2, so the expectation is rebuilt from the file itself.
    const StoredPoint stored = readPoints(projectFile()).value(10.0);
    QVector<double> times;
    QVector<double> values;
    const QVector<double> allTimes = decode(stored.blobs[3 * mode + 2]);
    const QVector<double> allValues = decode(stored.blobs[3 * mode]);
    for (int i = 0; i < allTimes.size(); ++i) {
        // A channel is kept when its time is at or after the start time, the same inclusive cut
        // expected of the browser.
        if (allTimes[i] >= 500.0) {
            times << allTimes[i];
            values << allValues[i];
        }
    }
    // At least one channel must fall before 500. Otherwise the comparison below would pass without
    // testing the cut at all.
    QVERIFY(times.size() < allTimes.size());
    QCOMPARE(recorder.rawTimes, times);
    QCOMPARE(recorder.rawValues, values);
    QCOMPARE(recorder.sectionTimes, times);
    QCOMPARE(recorder.deliveredMode, mode);
}

void TestSurveyBrowser::pointWithNothingToShowEmitsNothing_data()
{
    QTest::addColumn<double>("startTime");
    QTest::addColumn<int>("pointType");
    QTest::addColumn<int>("isSampled");
    // Three ways for the clicked station to have no decay: every channel is earlier than the start
    // time, the station's TYPE is 1, or the station is flagged as already sampled.
    QTest::newRow("start time above every channel") << 2.0e6 << 0 << -1;
    QTest::newRow("time-series station") << 0.0 << 1 << -1;
    QTest::newRow("never processed") << 0.0 << 0 << 1; // marked done, so never extracted
}

void TestSurveyBrowser::pointWithNothingToShowEmitsNothing()
{
    QFETCH(double, startTime);
    QFETCH(int, pointType);
    QFETCH(int, isSampled);

    ProjectPlan plan;
    plan.lines = {LinePlan{1.0, 0, 0, stationsNamed({10.0, 20.0, 30.0})}};
    // Only the middle station is altered. Its neighbours stay ordinary, so any signal would reveal
    // that the browser ignored the altered station's state.
    plan.lines[0].stations[1].type = pointType;
    plan.lines[0].stations[1].isSampled = isSampled;
    QVERIFY(writeProject(projectFile(), plan));

    OpenedSurvey project;
    QVERIFY(project.open(projectFile()));
    Recorder recorder(&project.browser);
    InvParam param = workingParam();
    param.startTime = startTime;
    project.doubleClick(0, 1, -1, param);
    QVERIFY2(recorder.events.isEmpty(), qPrintable(recorder.events.join(',')));
    // Even with nothing emitted, the click still moves the current point to the clicked station.
    QCOMPARE(project.browser.currentPoint(), 1);
}

void TestSurveyBrowser::switchedOffNeighbourhoodOnlyShowsTheDecay()
{
    ProjectPlan plan;
    plan.lines = {LinePlan{1.0, 0, 0, stationsNamed({10.0, 20.0})}};
    // Switching every station off leaves no neighbourhood to build, so only the decay itself,
    // marked unused, is sent.
    for (StationPlan &s : plan.lines[0].stations)
        s.use = 0;
    QVERIFY(writeProject(projectFile(), plan));

    OpenedSurvey project;
    QVERIFY(project.open(projectFile()));
    Recorder recorder(&project.browser);
    project.doubleClick(0, 1, -1, workingParam());
    QCOMPARE(recorder.events, QStringList{"RawDataChanged"});
    QVERIFY(!recorder.rawEnable);
    QCOMPARE(recorder.rawStaName, 20.0);
}

void TestSurveyBrowser::oneStationLine()
{
    ProjectPlan plan;
    plan.lines = {LinePlan{4.0, 0, 0, stationsNamed({50.0})}};
    QVERIFY(writeProject(projectFile(), plan));

    OpenedSurvey project;
    QVERIFY(project.open(projectFile()));
    Recorder recorder(&project.browser);

    // The line row of a one-station line opens nothing.
    QCOMPARE(project.browser.activation(0, -1), SurveyBrowser::Activation::Nothing);
    project.browser.invertLine(0, workingParam());
    QVERIFY2(recorder.events.isEmpty(), qPrintable(recorder.events.join(',')));

    // Its station runs the point path with a section of one station.
    project.doubleClick(0, 0, -1, workingParam());
    QCOMPARE(recorder.events, (QStringList{"RawDataChanged", "SectionLineGraph", "GraphCoutour",
                                           "Graph1DVisiable(true)", "DeliverLinePoints"}));
    QCOMPARE(recorder.sectionNames, QVector<double>{50.0});

    // Rows that do not exist do nothing.
    recorder.events.clear();
    QCOMPARE(project.browser.activation(1, 0), SurveyBrowser::Activation::Nothing);
    QCOMPARE(project.browser.activation(-1, -1), SurveyBrowser::Activation::Nothing);
    project.browser.showStation(1, 0, workingParam());
    project.browser.invertLine(-1, workingParam());
    QVERIFY(recorder.events.isEmpty());
}

void TestSurveyBrowser::lineDoubleClickInvertsByMethod_data()
{
    QTest::addColumn<int>("method");
    QTest::newRow("apparent resistivity") << 0;
    QTest::newRow("tunnel face") << 1;
    QTest::newRow("transient relaxation") << 2;
}

void TestSurveyBrowser::lineDoubleClickInvertsByMethod()
{
    QFETCH(int, method);

    ProjectPlan plan;
    LinePlan line{2.0, 0, 0, evenlySpaced(6, 100.0, 10.0)};
    // Amplitudes rise from 1.0 by 0.3 per station, to 2.5 at the sixth, so stations differ and the
    // inversion has a real lateral change to resolve.
    for (int i = 0; i < line.stations.size(); ++i)
        line.stations[i].amplitude = 1.0 + 0.3 * i;
    plan.lines = {line};
    QVERIFY(writeProject(projectFile(), plan));

    OpenedSurvey project;
    QVERIFY(project.open(projectFile()));
    Recorder recorder(&project.browser);
    InvParam param = workingParam();
    param.InvMethod = static_cast<TransformMethod>(method);
    project.doubleClick(0, -1, -1, param);

    // The line path first reports the parameters it will use, then the section with grid, hides
    // the one-dimensional view, and finally delivers results, section and contour data.
    QCOMPARE(recorder.events,
             (QStringList{"curParamChanged", "Graph2DCoutour", "Graph1DVisiable(false)",
                          "DeliverLineInvdataList", "DeliverLineSectionDataList", "QwtContourPlot"}));
    QCOMPARE(storedValue(recorder.curParam.InvMethod), method);
    // The turn-off time reaches the views exactly as the caller passed it.
    QCOMPARE(recorder.curParam.CurOffTime, param.CurOffTime); // handed on unchanged
    QCOMPARE(recorder.sectionNames, rangeOfNames(0, 5, 100.0, 10.0));
    QCOMPARE(recorder.deliveredNames, recorder.sectionNames);
    QCOMPARE(recorder.deliveredMatrix, recorder.sectionMatrix);
    QCOMPARE(recorder.lineGrid.size(), recorder.grid2D.size());
    QCOMPARE(recorder.contourPlot.size(), recorder.grid2D.size());
    QVERIFY(!recorder.grid2D.isEmpty());
    QCOMPARE(recorder.lineResults.size(), 6);

    // The per-station results are those of the method's own driver.
    Data_Calc calc;
    QList<DataType_ResultData> expected;
    InvParam copy = param;
    const QVector<double> offTimes(6, kTurnOff);
    // Method 1 uses the tunnel-face driver, which takes no turn-off times. The others use
    // invertLine with kTurnOff for each of the six stations. The run is fed the emitted section,
    // so the results must match what the browser computed.
    const QList<double> expectedMinTopo = method == 1
        ? calc.invertLineTunnelFace(recorder.sectionMatrix, recorder.sectionTimes, recorder.sectionNames,
                                    kCurrent, expected, copy)
        : calc.invertLine(recorder.sectionMatrix, recorder.sectionTimes, recorder.sectionNames, kCurrent,
                          expected, copy, offTimes);
    QCOMPARE(recorder.minTopo2D, expectedMinTopo);
    for (int k = 0; k < expected.size(); ++k) {
        QCOMPARE(recorder.lineResults[k].pointName, expected[k].pointName);
        QCOMPARE(recorder.lineResults[k].depthList, expected[k].depthList);
        QCOMPARE(recorder.lineResults[k].resistivityList, expected[k].resistivityList);
    }
}

void TestSurveyBrowser::confirmedRecordKeepsTheTurnOff()
{
    ProjectPlan plan;
    plan.lines = {LinePlan{2.0, 0, 0, evenlySpaced(4, 100.0, 10.0)}};
    QVERIFY(writeProject(projectFile(), plan));

    OpenedSurvey project;
    QVERIFY(project.open(projectFile()));
    Recorder recorder(&project.browser);

    // The edited parameters change the method, the minimum topography and the turn-off time, to
    // 999.
    InvParam edited = workingParam();
    edited.InvMethod = TransformMethod::ApparentResistivity;
    edited.MinTopo = 150.0;
    edited.CurOffTime = 999.0;
    // confirmedParam takes the method and MinTopo from the edited record but keeps the working
    // record's turn-off time. The 999 never reaches the views, as the checks below show.
    const InvParam confirmed = SurveyBrowser::confirmedParam(workingParam(), edited);
    project.browser.invertLine(0, confirmed);

    QCOMPARE(recorder.curParam.InvMethod, TransformMethod::ApparentResistivity);
    QCOMPARE(recorder.curParam.MinTopo, 150.0);
    QCOMPARE(recorder.curParam.CurOffTime, workingParam().CurOffTime);
    QCOMPARE(recorder.param2D.InvMethod, TransformMethod::ApparentResistivity);
    QCOMPARE(recorder.contourPlotParam.MinTopo, 150.0);
}

void TestSurveyBrowser::lineWithoutSectionOnlyPassesTheRecord()
{
    ProjectPlan plan;
    plan.lines = {LinePlan{2.0, 0, 0, evenlySpaced(3, 100.0, 10.0)}};
    QVERIFY(writeProject(projectFile(), plan));

    OpenedSurvey project;
    QVERIFY(project.open(projectFile()));
    Recorder recorder(&project.browser);
    InvParam param = workingParam();
    // With no channel at or after the start time there is no section. The line path then reports
    // only the parameters and stops.
    param.startTime = 2.0e6; // no channel of any station is that late
    project.doubleClick(0, -1, -1, param);
    QCOMPARE(recorder.events, (QStringList{"curParamChanged"}));

    // An unknown method still shows the (empty) section but delivers nothing.
    recorder.events.clear();
    param.startTime = 0.0;
    // Method 5 has no driver. The section is still emitted, but with an empty grid and without the
    // three delivery signals.
    param.InvMethod = static_cast<TransformMethod>(5);
    project.doubleClick(0, -1, -1, param);
    QCOMPARE(recorder.events, (QStringList{"curParamChanged", "Graph2DCoutour", "Graph1DVisiable(false)"}));
    QVERIFY(recorder.grid2D.isEmpty());
}

void TestSurveyBrowser::gridSettingsReachTheSection()
{
    ProjectPlan plan;
    plan.lines = {LinePlan{2.0, 0, 0, evenlySpaced(4, 100.0, 10.0)}};
    QVERIFY(writeProject(projectFile(), plan));

    OpenedSurvey project;
    QVERIFY(project.open(projectFile()));
    // A freshly opened survey starts with a fixed grid of length 5.
    QCOMPARE(project.browser.gridPattern(), FixedGrid);
    QCOMPARE(project.browser.gridLength(), 5.0);

    Recorder recorder(&project.browser);
    project.doubleClick(0, -1, -1, workingParam());
    // value(0) yields an empty result when the grid is empty, so fixedLevels would be 0. The later
    // check on coarseLevels then fails rather than crashing.
    const int fixedLevels = recorder.grid2D.value(0).depthList.size();

    QVERIFY(connect(this, &TestSurveyBrowser::gridSettings, &project.browser,
                    &SurveyBrowser::ongetCurrentGridSettings));
    // Keeping the fixed pattern but raising the length to 50 must give fewer depth levels in the
    // first grid station than the length of 5 did.
    emit gridSettings(FixedGrid, 50.0);
    QCOMPARE(project.browser.gridLength(), 50.0);
    project.doubleClick(0, -1, -1, workingParam());
    const int coarseLevels = recorder.grid2D.value(0).depthList.size();
    QVERIFY2(coarseLevels > 0 && coarseLevels < fixedLevels,
             qPrintable(QStringLiteral("%1 vs %2").arg(coarseLevels).arg(fixedLevels)));
}

QTEST_GUILESS_MAIN(TestSurveyBrowser)
#include "tst_surveybrowser.moc"
