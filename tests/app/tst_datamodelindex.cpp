// SPDX-License-Identifier: GPL-3.0-or-later
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

#include <cmath>
#include <ctime>
#include <memory>

#include "ArrayCodec.h"
#include "DataModel_Index.h"
#include "Data_Calc.h"
#include "Data_CalcTimeWindow.h"
#include "Data_Line.h"
#include "Data_Point.h"
#include "Data_Project.h"
#include "Data_Sample.h"
#include "Data_WorkSet.h"
#include "Dialog_InvParameters.h"
#include "KIVO_Collection.h"
#include "LibKIVO.h"
#include "PointProcessor.h"
#include "ProcessingFeedback.h"
#include "UserInteraction.h"

namespace {

// ---------------------------------------------------------------------------
// Project files built through the entity classes.

struct StationPlan
{
    double name = 0.0;
    int use = 1;
    int type = 0;
    int isSampled = -1;
    int isCalibrated = -1;
    int sampleUse = 1;   // USE of every sample of the station
    int samples = 1;     // number of samples
    double amplitude = 1.0;
};

struct LinePlan
{
    double name = 0.0;
    int type = 0;
    int sampleMode = 0;
    QVector<StationPlan> stations;
};

QVector<StationPlan> stationsNamed(const QVector<double> &names)
{
    QVector<StationPlan> stations;
    for (double name : names) {
        StationPlan s;
        s.name = name;
        stations.append(s);
    }
    return stations;
}

QVector<StationPlan> evenlySpaced(int count, double first, double step)
{
    QVector<double> names;
    for (int i = 0; i < count; ++i)
        names.append(first + i * step);
    return stationsNamed(names);
}

constexpr double kSampleOffFs = 100000.0; // a settled waveform gives 20 us
constexpr double kTurnOff = 20.0;
constexpr double kCurrent = 10.0;

void addSample(KIVO_Collection<Data_Sample> *samples, const StationPlan &plan, int index)
{
    Data_Sample *sample = samples->append().item;
    QVector<double> recv;
    for (int i = 0; i < 2000; ++i) {
        const double t = 10.0 * (i + 1);
        recv.append(plan.amplitude * (1.0 + 0.01 * index) * 1.0e6 * std::pow(t, -1.5));
    }
    QVector<double> send(16, kCurrent);
    for (int i = 8; i < 16; ++i)
        send[i] = -kCurrent;
    sample->setDeviceType(0);
    sample->setDataRecv(ArrayCodec::encode(recv));
    sample->setDataSend(ArrayCodec::encode(send));
    sample->setDataSoff(ArrayCodec::encode(QVector<double>(20, 0.0)));
    sample->setSampleOffFs(kSampleOffFs);
    sample->setRecvFs(100000.0);
    sample->setSendFs(100000.0);
    sample->setUse(plan.sampleUse);
    sample->commit();
}

struct ProjectPlan
{
    bool withProject = true;
    bool withWorkSet = true;
    QString calibrateNo = QStringLiteral("C1");
    QVector<LinePlan> lines;
};

bool writeProject(const QString &fileName, const ProjectPlan &plan)
{
    LibKIVO session;
    if (!session.SetSQLiteName(fileName))
        return false;
    session.RegisterObject(Data_Project::staticMetaObject);
    session.RegisterObject(Data_Line::staticMetaObject);
    session.RegisterObject(Data_Point::staticMetaObject);
    session.RegisterObject(Data_Sample::staticMetaObject);
    session.RegisterObject(Data_WorkSet::staticMetaObject);
    session.transaction();
    {
        KIVO_Collection<Data_Project> projects(&session);
        if (plan.withProject) {
            Data_Project *project = projects.append().item;
            project->setCalibrateNo(plan.calibrateNo);
            project->commit();
        }
        KIVO_Collection<Data_WorkSet> workSets(&session);
        if (plan.withWorkSet)
            workSets.append();

        KIVO_Collection<Data_Line> lines(&session);
        for (const LinePlan &linePlan : plan.lines) {
            Data_Line *line = lines.append().item;
            line->setName(linePlan.name);
            line->setType(linePlan.type);
            line->setSampleMode(linePlan.sampleMode);
            line->commit();
            for (const StationPlan &stationPlan : linePlan.stations) {
                Data_Point *point = line->refDataPoint()->append().item;
                point->setName(stationPlan.name);
                point->setUse(stationPlan.use);
                point->setType(stationPlan.type);
                point->setIsSampled(stationPlan.isSampled);
                point->setIsCalibrated(stationPlan.isCalibrated);
                point->commit();
                for (int s = 0; s < stationPlan.samples; ++s)
                    addSample(point->refDataSample(), stationPlan, s);
            }
        }
    }
    session.commit();
    return true;
}

void writeCalibration(const QString &calibrateNo)
{
    QFile file(QStringLiteral("calibrate-") + calibrateNo);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Text));
    file.write("1.6, 1.0\n5000, 1.0\n");
}

// ---------------------------------------------------------------------------
// Reading the file back through a connection of its own, so only what was
// committed is seen.

struct StoredPoint
{
    int isSampled = 0;
    int isCalibrated = 0;
    QVector<QByteArray> blobs; // nine, in the order of kBlobColumns
};

const QStringList kBlobColumns{
    "DATA_RECV_OV18",  "DATA_RECV_OV18RAW",  "DATA_TIMERECV_OV18",
    "DATA_RECV_LOG10", "DATA_RECV_LOG10RAW", "DATA_TIMERECV_LOG10",
    "DATA_RECV_LOG20", "DATA_RECV_LOG20RAW", "DATA_TIMERECV_LOG20"};

QMap<double, StoredPoint> readPoints(const QString &fileName)
{
    QMap<double, StoredPoint> points;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("probe"));
        db.setDatabaseName(fileName);
        if (db.open()) {
            QSqlQuery query(db);
            query.exec(QStringLiteral("SELECT NAME, IsSampled, IsCalibrated, %1 FROM Data_Point")
                           .arg(kBlobColumns.join(QStringLiteral(", "))));
            while (query.next()) {
                StoredPoint p;
                p.isSampled = query.value(1).toInt();
                p.isCalibrated = query.value(2).toInt();
                for (int c = 0; c < kBlobColumns.size(); ++c)
                    p.blobs.append(query.value(3 + c).toByteArray());
                points.insert(query.value(0).toDouble(), p);
            }
        }
    }
    QSqlDatabase::removeDatabase(QStringLiteral("probe"));
    return points;
}

int countRows(const QString &fileName, const QString &table)
{
    int rows = -1;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("probe"));
        db.setDatabaseName(fileName);
        if (db.open()) {
            QSqlQuery query(db);
            if (query.exec(QStringLiteral("SELECT COUNT(*) FROM %1").arg(table)) && query.next())
                rows = query.value(0).toInt();
        }
    }
    QSqlDatabase::removeDatabase(QStringLiteral("probe"));
    return rows;
}

void execOnFile(const QString &fileName, const QString &sql, const QVariantList &values)
{
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("probe"));
        db.setDatabaseName(fileName);
        QVERIFY(db.open());
        QSqlQuery query(db);
        QVERIFY(query.prepare(sql));
        for (const QVariant &v : values)
            query.addBindValue(v);
        QVERIFY2(query.exec(), qPrintable(query.lastError().text()));
    }
    QSqlDatabase::removeDatabase(QStringLiteral("probe"));
}

// ---------------------------------------------------------------------------
// A session with a coordinator on it; closed in the order the main window uses.

struct OpenedProject
{
    LibKIVO session;
    DataModel_Index model;

    bool open(const QString &fileName, ProcessingFeedback *feedback = nullptr)
    {
        if (!session.SetSQLiteName(fileName))
            return false;
        model.openProject(&session, feedback);
        return true;
    }
    ~OpenedProject() { model.closeProject(); }

    QString label(int line, int point = -1) const
    {
        QModelIndex idx = model.index(line, 0);
        if (point >= 0)
            idx = model.index(point, 0, idx);
        return model.data(idx, Qt::DisplayRole).toString();
    }
};

// Answers message boxes and records them.
class RecordingInteraction : public UserInteraction
{
public:
    RecordingInteraction() { UserInteraction::setInstance(this); }
    ~RecordingInteraction() override { UserInteraction::setInstance(nullptr); }

    QString getOpenFileName(QWidget *, const QString &, const QString &, const QString &) override { return {}; }
    QString getSaveFileName(QWidget *, const QString &, const QString &, const QString &) override { return {}; }
    void information(QWidget *parent, const QString &title, const QString &text) override
    {
        messages << text;
        titles << title;
        withParent |= parent != nullptr;
    }
    void warning(QWidget *, const QString &, const QString &text) override { messages << text; }
    void critical(QWidget *, const QString &, const QString &text) override { messages << text; }

    QStringList messages;
    QStringList titles;
    bool withParent = false;
};

// Receives every signal of the coordinator, as the main window does, and
// keeps copies of what it was given.
class Recorder : public QObject
{
    Q_OBJECT

public:
    explicit Recorder(DataModel_Index *model)
    {
        const bool links[] = {
            bool(connect(model, &DataModel_Index::modelChange, this, &Recorder::onModelChange)),
            bool(connect(model, &DataModel_Index::RawDataChanged, this, &Recorder::onRawDecayDataChanged)),
            bool(connect(model, &DataModel_Index::SectionLineGraph, this, &Recorder::onSectionLineGraph)),
            bool(connect(model, &DataModel_Index::GraphCoutour, this, &Recorder::onGraphCoutour)),
            bool(connect(model, &DataModel_Index::Graph2DCoutour, this, &Recorder::onGraph2DCoutour)),
            bool(connect(model, &DataModel_Index::Graph1DVisiable, this, &Recorder::onFormVisible)),
            bool(connect(model, &DataModel_Index::DeliverLinePoints, this, &Recorder::on_GetLinePoints)),
            bool(connect(model, &DataModel_Index::curParamChanged, this, &Recorder::onDataModelIndexParamChanged)),
            bool(connect(model, &DataModel_Index::DeliverLineInvdataList, this, &Recorder::on_GetLineInvdataList)),
            bool(connect(model, &DataModel_Index::DeliverLineSectionDataList, this, &Recorder::on_GetSectiondataList)),
            bool(connect(model, &DataModel_Index::QwtContourPlot, this, &Recorder::onGetContoursData)),
            bool(connect(model, &DataModel_Index::InvPARAMDialogChanged, this, &Recorder::onParamSettingChanged)),
        };
        for (bool link : links)
            allConnected &= link;
    }

    bool allConnected = true;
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
    int deliveredLine = -2, deliveredPoint = -2, deliveredMode = -2;

    QList<DataType_ResultData> lineResults, lineGrid;
    QVector<QVector<double> > deliveredMatrix;
    QVector<double> deliveredTimes, deliveredNames;
    QList<DataType_ResultData> contourPlot;
    InvParam contourPlotParam, curParam, dialogParam;

public slots:
    void onModelChange() { events << "modelChange"; }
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
    void onSectionLineGraph(const SectionResult &section, double pointName)
    {
        events << "SectionLineGraph";
        sectionMatrix = section.matrix;
        sectionTimes = section.times;
        sectionNames = section.names;
        sectionPointName = pointName;
        sectionOffTimes = section.offTimes;
    }
    void onGraphCoutour(QList<DataType_ResultData> &data, QList<double> mintopolist, InvParam param)
    {
        events << "GraphCoutour";
        contour = data;
        contourMinTopo = mintopolist;
        contourParam = param;
    }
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
    void onGetContoursData(QList<DataType_ResultData> &data, InvParam param)
    {
        events << "QwtContourPlot";
        contourPlot = data;
        contourPlotParam = param;
    }
    void onParamSettingChanged(InvParam param)
    {
        events << "InvPARAMDialogChanged";
        dialogParam = param;
    }
};

InvParam workingParam()
{
    InvParam p;
    p.ConstraintParam = 1.0;
    p.SmoothParam = 1.0;
    p.MinTopo = 300.0;
    p.BaseResistivity = 100.0;
    p.startTime = 0.0;
    p.endTime = 10000.0;
    p.InvMethod = TransformMethod::TransientRelaxation;
    p.CurOffTime = -7.0;
    return p;
}

// Answers the coordinator's parameters dialog as soon as it runs.
void answerDialog(DataModel_Index &model, bool confirm, const InvParam &edited = InvParam())
{
    Dialog_InvParameters *dialog = model.invParamDialog();
    QTimer::singleShot(0, dialog, [dialog, confirm, edited]() {
        if (confirm) {
            emit dialog->ParametersChanged(edited);
            dialog->accept();
        } else {
            dialog->reject();
        }
    });
}

bool isSubsetOf(const QVector<double> &times, const QVector<double> &table)
{
    for (double t : times) {
        if (!table.contains(t))
            return false;
    }
    return true;
}

QVector<double> decode(const QByteArray &bytes)
{
    return ArrayCodec::decode(bytes);
}

QVector<double> rangeOfNames(int first, int last, double start, double step)
{
    QVector<double> names;
    for (int i = first; i <= last; ++i)
        names.append(start + i * step);
    return names;
}

} // namespace

class TestDataModelIndex : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    // loading
    void loadBuildsLabelledTreeAndProcessesOnce();
    void missingRowsAreInsertedAndLeaveTheTreeEmpty_data();
    void missingRowsAreInsertedAndLeaveTheTreeEmpty();
    void calibrationIsAppliedOnce();
    void unreadableCalibrationIsReportedAndSkipped();
    void stationsThatCannotBeProcessedAreLeftForLater();
    void timeSeriesLinesShowLocalTimes();
    void changedNameUpdatesThePointRow();
    void closeEmptiesTheTreeAndReopenStartsAfresh();
    void feedbackCountsAndCancelKeepsWholeStations();
    void processedStationsDropTheirWaveforms();
    void readAheadStoresWhatAStationByStationPassStores();

    // point path
    void pointDoubleClickEmitsInOrder();
    void neighbourhoodIsClipped_data();
    void neighbourhoodIsClipped();
    void pointShowsTheSelectedTable_data();
    void pointShowsTheSelectedTable();
    void pointWithNothingToShowEmitsNothing_data();
    void pointWithNothingToShowEmitsNothing();
    void switchedOffNeighbourhoodOnlyShowsTheDecay();
    void oneStationLine();

    // line path
    void lineDoubleClickInvertsByMethod_data();
    void lineDoubleClickInvertsByMethod();
    void confirmedDialogChangesTheRecordButNotTheTurnOff();
    void lineWithoutSectionOnlyPassesTheRecord();

    // settings slots
    void gridSettingsReachTheSection();

signals:
    void gridSettings(GridPattern pattern, double length);

private:
    QString projectFile(const QString &name = QStringLiteral("survey.OROVA")) const
    {
        return m_dir->filePath(name);
    }

    std::unique_ptr<QTemporaryDir> m_dir;
    QString m_previousDir;
};

void TestDataModelIndex::initTestCase()
{
    // Local time labels are checked against UTC.
    qputenv("TZ", "UTC");
    tzset();
    qRegisterMetaType<InvParam>();
    qRegisterMetaType<TEMSampleMODES>();
    qRegisterMetaType<GridPattern>();
}

void TestDataModelIndex::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    m_previousDir = QDir::currentPath();
    // The calibration file and parameters.ini live in the working directory.
    QVERIFY(QDir::setCurrent(m_dir->path()));
}

void TestDataModelIndex::cleanup()
{
    QDir::setCurrent(m_previousDir);
    m_dir.reset();
}

void TestDataModelIndex::loadBuildsLabelledTreeAndProcessesOnce()
{
    ProjectPlan plan;
    LinePlan one{7.0, 0, 2, stationsNamed({90.0})};
    LinePlan five{3.0, 0, 1, stationsNamed({120.0, 100.0, 110.0, 105.0, 115.0})};
    LinePlan none{12.5, 0, 9, {}};
    plan.lines = {one, five, none};
    QVERIFY(writeProject(projectFile(), plan));

    {
        OpenedProject project;
        Recorder recorder(&project.model);
        QVERIFY(recorder.allConnected);
        QSignalSpy reset(&project.model, &QAbstractItemModel::modelReset);
        ProcessingFeedback feedback;
        QVERIFY(project.open(projectFile(), &feedback));

        QCOMPARE(recorder.events, QStringList{"modelChange"});
        QCOMPARE(reset.count(), 1);
        QCOMPARE(project.model.rowCount(), 3);
        QCOMPARE(project.label(0), QStringLiteral("7 (1点)"));
        QCOMPARE(project.label(1), QStringLiteral("3 (5点)"));
        QCOMPARE(project.label(2), QStringLiteral("12.5 (0点)"));
        QStringList points;
        for (int p = 0; p < 5; ++p)
            points << project.label(1, p);
        QCOMPARE(points, (QStringList{"100.0", "105.0", "110.0", "115.0", "120.0"}));
        QCOMPARE(project.model.headerData(0, Qt::Horizontal).toString(), QStringLiteral("工程"));
        // The last line whose table number is 0, 1 or 2 sets the table in use.
        QCOMPARE(project.model.temMode(), SAMPLE_LOG10);
        QCOMPARE(feedback.total(), 6);
        QCOMPARE(feedback.progress(), 6);
    }

    const QMap<double, StoredPoint> stored = readPoints(projectFile());
    QCOMPARE(stored.size(), 6);
    Data_CalcTimeWindow tables;
    const QVector<QVector<double> > tableOf{tables.windowsOV18(), tables.windowsLog10(), tables.windowsLog20()};
    for (auto it = stored.cbegin(); it != stored.cend(); ++it) {
        const StoredPoint &p = it.value();
        QCOMPARE(p.isSampled, 1);
        for (int mode = 0; mode < 3; ++mode) {
            const QVector<double> values = decode(p.blobs[3 * mode]);
            const QVector<double> times = decode(p.blobs[3 * mode + 2]);
            QVERIFY2(!values.isEmpty(), qPrintable(kBlobColumns[3 * mode]));
            QCOMPARE(values.size(), times.size());
            QCOMPARE(p.blobs[3 * mode + 1], p.blobs[3 * mode]); // first-extracted copy
            QVERIFY2(isSubsetOf(times, tableOf[mode]), qPrintable(kBlobColumns[3 * mode + 2]));
            for (double v : values)
                QVERIFY(v >= 0.0);
        }
    }

    // A second open finds nothing to do, even after the samples changed.
    execOnFile(projectFile(), QStringLiteral("UPDATE Data_Sample SET DATA_RECV = ?"),
               {ArrayCodec::encode(QVector<double>(2000, 1.0))});
    {
        OpenedProject project;
        ProcessingFeedback feedback;
        QVERIFY(project.open(projectFile(), &feedback));
        QCOMPARE(feedback.total(), 0);
        QCOMPARE(project.label(1), QStringLiteral("3 (5点)"));
    }
    const QMap<double, StoredPoint> again = readPoints(projectFile());
    for (auto it = stored.cbegin(); it != stored.cend(); ++it)
        QCOMPARE(again.value(it.key()).blobs, it.value().blobs);
}

void TestDataModelIndex::missingRowsAreInsertedAndLeaveTheTreeEmpty_data()
{
    QTest::addColumn<bool>("withProject");
    QTest::addColumn<bool>("withWorkSet");
    QTest::addColumn<int>("workSetRowsAfter");
    // Without a project row the load stops before the work sets are read.
    QTest::newRow("neither row") << false << false << 0;
    QTest::newRow("no project row") << false << true << 1;
    QTest::newRow("no work-set row") << true << false << 1;
}

void TestDataModelIndex::missingRowsAreInsertedAndLeaveTheTreeEmpty()
{
    QFETCH(bool, withProject);
    QFETCH(bool, withWorkSet);
    QFETCH(int, workSetRowsAfter);

    ProjectPlan plan;
    plan.withProject = withProject;
    plan.withWorkSet = withWorkSet;
    plan.lines = {LinePlan{1.0, 0, 0, stationsNamed({10.0, 20.0})}};
    QVERIFY(writeProject(projectFile(), plan));

    {
        OpenedProject project;
        Recorder recorder(&project.model);
        QVERIFY(project.open(projectFile()));
        QCOMPARE(project.model.rowCount(), 0);
        QVERIFY(recorder.events.isEmpty());
        QVERIFY(!project.model.lineCollection());
        QCOMPARE(project.model.headerData(0, Qt::Horizontal).toString(), QStringLiteral("工程"));
    }
    QCOMPARE(countRows(projectFile(), QStringLiteral("Data_Project")), 1);
    QCOMPARE(countRows(projectFile(), QStringLiteral("Data_WorkSet")), workSetRowsAfter);
    // Nothing was processed.
    for (const StoredPoint &p : readPoints(projectFile()))
        QCOMPARE(p.isSampled, -1);
}

void TestDataModelIndex::calibrationIsAppliedOnce()
{
    // Two identical stations; the second one counts as calibrated already.
    ProjectPlan plan;
    StationPlan due;
    due.name = 1.0;
    StationPlan done = due;
    done.name = 2.0;
    done.isCalibrated = 1;
    plan.lines = {LinePlan{1.0, 0, 0, {due, done}}};

    // Reference: without a calibration file both come out alike.
    QVERIFY(writeProject(projectFile(QStringLiteral("plain.OROVA")), plan));
    {
        OpenedProject project;
        QVERIFY(project.open(projectFile(QStringLiteral("plain.OROVA"))));
    }
    const QMap<double, StoredPoint> plain = readPoints(projectFile(QStringLiteral("plain.OROVA")));
    QCOMPARE(plain.value(1.0).blobs, plain.value(2.0).blobs);
    QCOMPARE(plain.value(1.0).isCalibrated, -1);

    writeCalibration(plan.calibrateNo);
    QVERIFY(writeProject(projectFile(), plan));
    RecordingInteraction interaction;
    {
        OpenedProject project;
        QVERIFY(project.open(projectFile()));
    }
    QVERIFY(interaction.messages.isEmpty());
    const QMap<double, StoredPoint> stored = readPoints(projectFile());
    QCOMPARE(stored.value(1.0).isCalibrated, 1);
    QCOMPARE(stored.value(2.0).isCalibrated, 1);
    // Only the station still due was corrected, and only its early channels.
    QCOMPARE(stored.value(2.0).blobs, plain.value(2.0).blobs);
    const QVector<double> calibrated = decode(stored.value(1.0).blobs[0]);
    const QVector<double> uncalibrated = decode(plain.value(1.0).blobs[0]);
    QCOMPARE(calibrated.size(), uncalibrated.size());
    QVERIFY(calibrated.first() != uncalibrated.first());
    QCOMPARE(calibrated.last(), uncalibrated.last());

    // A station processed again later is not corrected a second time.
    execOnFile(projectFile(), QStringLiteral("UPDATE Data_Point SET IsSampled = -1"), {});
    {
        OpenedProject project;
        QVERIFY(project.open(projectFile()));
    }
    const QMap<double, StoredPoint> reprocessed = readPoints(projectFile());
    QCOMPARE(reprocessed.value(1.0).isSampled, 1);
    QCOMPARE(reprocessed.value(1.0).blobs, plain.value(1.0).blobs);
}

void TestDataModelIndex::unreadableCalibrationIsReportedAndSkipped()
{
    ProjectPlan plan;
    plan.calibrateNo = QStringLiteral("X7");
    plan.lines = {LinePlan{1.0, 0, 0, stationsNamed({1.0, 2.0})}};
    QVERIFY(writeProject(projectFile(), plan));
    // A directory of that name exists but cannot be read as a file.
    QVERIFY(QDir().mkdir(QStringLiteral("calibrate-X7")));

    RecordingInteraction interaction;
    {
        OpenedProject project;
        QVERIFY(project.open(projectFile()));
        QCOMPARE(project.model.rowCount(), 1);
    }
    QCOMPARE(interaction.messages,
             QStringList{QStringLiteral("标定文件-calibrate-X7无法打开，将不会对数据进行标定 !")});
    QCOMPARE(interaction.titles, QStringList{QString()});
    QVERIFY(!interaction.withParent);
    for (const StoredPoint &p : readPoints(projectFile())) {
        QCOMPARE(p.isSampled, 1);
        QCOMPARE(p.isCalibrated, -1);
    }
}

void TestDataModelIndex::stationsThatCannotBeProcessedAreLeftForLater()
{
    ProjectPlan plan;
    StationPlan normal;
    normal.name = 1.0;
    StationPlan unusedSamples = normal;
    unusedSamples.name = 2.0;
    unusedSamples.sampleUse = 0;
    StationPlan noSamples = normal;
    noSamples.name = 3.0;
    noSamples.samples = 0;
    StationPlan timeStation = normal;
    timeStation.name = 4.0;
    timeStation.type = 1;
    plan.lines = {LinePlan{1.0, 0, 0, {normal, unusedSamples, noSamples, timeStation}}};
    QVERIFY(writeProject(projectFile(), plan));

    ProcessingFeedback feedback;
    {
        OpenedProject project;
        QVERIFY(project.open(projectFile(), &feedback));
        QCOMPARE(project.label(0), QStringLiteral("1 (4点)"));
    }
    QCOMPARE(feedback.total(), 3); // the TYPE 1 station is never due
    const QMap<double, StoredPoint> stored = readPoints(projectFile());
    QCOMPARE(stored.value(1.0).isSampled, 1);
    for (double name : {2.0, 3.0, 4.0}) {
        QCOMPARE(stored.value(name).isSampled, -1);
        for (const QByteArray &blob : stored.value(name).blobs)
            QVERIFY(blob.isEmpty());
    }

    // Tried again at the next open.
    ProcessingFeedback second;
    {
        OpenedProject project;
        QVERIFY(project.open(projectFile(), &second));
    }
    QCOMPARE(second.total(), 2);
}

void TestDataModelIndex::timeSeriesLinesShowLocalTimes()
{
    ProjectPlan plan;
    LinePlan series{5.0, 1, 0, stationsNamed({1700000000123.0, 1700000060000.0})};
    series.stations[0].type = 1; // never processed
    plan.lines = {series};
    QVERIFY(writeProject(projectFile(), plan));

    OpenedProject project;
    QVERIFY(project.open(projectFile()));
    QCOMPARE(project.label(0), QStringLiteral("5 (2点)"));
    QCOMPARE(project.label(0, 0), QStringLiteral("2023.11.14 22:13:20.123"));
    QCOMPARE(project.label(0, 1), QStringLiteral("2023.11.14 22:14:20.000"));
}

void TestDataModelIndex::changedNameUpdatesThePointRow()
{
    ProjectPlan plan;
    plan.lines = {LinePlan{7.0, 0, 0, stationsNamed({100.0})},
                  LinePlan{3.0, 0, 0, evenlySpaced(5, 100.0, 5.0)}};
    QVERIFY(writeProject(projectFile(), plan));

    OpenedProject project;
    QVERIFY(project.open(projectFile()));
    QSignalSpy changed(&project.model, &QAbstractItemModel::dataChanged);

    project.model.getChangedNameID(1, 4, 120.25);
    QCOMPARE(project.label(1, 4), QStringLiteral("120.3"));
    QCOMPARE(project.label(1, 3), QStringLiteral("115.0"));
    QCOMPARE(changed.count(), 1);
    QCOMPARE(changed.at(0).at(0).value<QModelIndex>(), project.model.index(4, 0, project.model.index(1, 0)));

    // Rows that do not exist are ignored.
    project.model.getChangedNameID(1, 5, 1.0);
    project.model.getChangedNameID(2, 0, 1.0);
    project.model.getChangedNameID(-1, 0, 1.0);
    QCOMPARE(changed.count(), 1);
}

void TestDataModelIndex::closeEmptiesTheTreeAndReopenStartsAfresh()
{
    ProjectPlan first;
    first.lines = {LinePlan{1.0, 0, 0, stationsNamed({1.0, 2.0})}, LinePlan{2.0, 0, 0, {}}};
    QVERIFY(writeProject(projectFile(QStringLiteral("a.OROVA")), first));
    ProjectPlan second;
    second.lines = {LinePlan{9.0, 0, 2, stationsNamed({5.0, 6.0, 7.0})}};
    QVERIFY(writeProject(projectFile(QStringLiteral("b.OROVA")), second));

    DataModel_Index model;
    QSignalSpy removed(&model, &QAbstractItemModel::rowsRemoved);
    {
        LibKIVO session;
        QVERIFY(session.SetSQLiteName(projectFile(QStringLiteral("a.OROVA"))));
        model.openProject(&session);
        QCOMPARE(model.rowCount(), 2);
        model.closeProject();
    }
    QCOMPARE(model.rowCount(), 0);
    QCOMPARE(removed.count(), 1);
    QVERIFY(!model.lineCollection());
    QVERIFY(!model.projectCollection());
    QVERIFY(!model.workSetCollection());

    // Closing an empty tree notifies nothing.
    model.closeProject();
    QCOMPARE(removed.count(), 1);

    LibKIVO session;
    QVERIFY(session.SetSQLiteName(projectFile(QStringLiteral("b.OROVA"))));
    model.openProject(&session);
    QCOMPARE(model.rowCount(), 1);
    QCOMPARE(model.data(model.index(0, 0), Qt::DisplayRole).toString(), QStringLiteral("9 (3点)"));
    QCOMPARE(model.temMode(), SAMPLE_LOG20);
    model.closeProject();
}

void TestDataModelIndex::feedbackCountsAndCancelKeepsWholeStations()
{
    ProjectPlan plan;
    plan.lines = {LinePlan{1.0, 0, 0, evenlySpaced(3, 10.0, 10.0)},
                  LinePlan{2.0, 0, 0, evenlySpaced(3, 100.0, 10.0)}};
    QVERIFY(writeProject(projectFile(), plan));

    ProcessingFeedback feedback;
    QList<int> reported;
    connect(&feedback, &ProcessingFeedback::progressChanged, &feedback, [&](int progress, int total) {
        reported << progress;
        QCOMPARE(total, 6);
        if (progress == 2)
            feedback.cancel();
    });
    {
        OpenedProject project;
        Recorder recorder(&project.model);
        QVERIFY(project.open(projectFile(), &feedback));
        // The tree is complete whatever was processed.
        QCOMPARE(project.label(1), QStringLiteral("2 (3点)"));
        QCOMPARE(recorder.events, QStringList{"modelChange"});
    }
    QCOMPARE(reported, (QList<int>{0, 1, 2}));

    const QMap<double, StoredPoint> stored = readPoints(projectFile());
    int processed = 0;
    for (const StoredPoint &p : stored) {
        bool allBlobs = true;
        bool noBlob = true;
        for (const QByteArray &blob : p.blobs) {
            allBlobs &= !blob.isEmpty();
            noBlob &= blob.isEmpty();
        }
        if (p.isSampled == 1) {
            QVERIFY(allBlobs);
            ++processed;
        } else {
            QCOMPARE(p.isSampled, -1);
            QVERIFY(noBlob);
        }
    }
    QCOMPARE(processed, 2);
    QCOMPARE(stored.value(10.0).isSampled, 1);
    QCOMPARE(stored.value(20.0).isSampled, 1);

    ProcessingFeedback rest;
    {
        OpenedProject project;
        QVERIFY(project.open(projectFile(), &rest));
    }
    QCOMPARE(rest.total(), 4);
    QCOMPARE(rest.progress(), 4);
    for (const StoredPoint &p : readPoints(projectFile()))
        QCOMPARE(p.isSampled, 1);
}

void TestDataModelIndex::processedStationsDropTheirWaveforms()
{
    ProjectPlan plan;
    plan.lines = {LinePlan{1.0, 0, 0, stationsNamed({1.0, 2.0})}};
    plan.lines[0].stations[0].samples = 3;
    QVERIFY(writeProject(projectFile(), plan));

    OpenedProject project;
    QVERIFY(project.open(projectFile()));
    Data_Line *line = project.model.lineCollection()->at(0).item;
    for (int p = 0; p < 2; ++p) {
        Data_Point *point = line->refDataPoint()->at(p).item;
        QCOMPARE(point->isSampled(), 1);
        KIVO_Collection<Data_Sample> *samples = point->refDataSample();
        QCOMPARE(samples->count(), p == 0 ? 3 : 1);
        for (int s = 0; s < samples->count(); ++s) {
            Data_Sample *sample = samples->at(s).item;
            QVERIFY(!sample->isLazyLoaded());
            QVERIFY(sample->dataRecv().isEmpty());
            // They still read back on demand, with the shared detector.
            QVERIFY(point->calc());
            QCOMPARE(sample->calc(), point->calc());
        }
        QCOMPARE(point->GetMeanCurrent(), kCurrent);
        QCOMPARE(point->GetMeanOffTime(), kTurnOff);
    }
}

void TestDataModelIndex::readAheadStoresWhatAStationByStationPassStores()
{
    // Stations of differing sample counts and amplitudes, names out of
    // order, stations that are not due in between, and a calibration.
    ProjectPlan plan;
    LinePlan first{1.0, 0, 0, stationsNamed({130.0, 100.0, 120.0, 110.0})};
    LinePlan second{2.0, 0, 1, evenlySpaced(5, 200.0, 5.0)};
    for (int i = 0; i < first.stations.size(); ++i) {
        first.stations[i].samples = 1 + i;
        first.stations[i].amplitude = 1.0 + 0.37 * i;
    }
    first.stations[2].isSampled = 1; // already processed
    second.stations[1].type = 1;     // never processed
    second.stations[3].samples = 4;
    second.stations[3].sampleUse = 0;
    second.stations[4].samples = 3;
    plan.lines = {first, second};
    writeCalibration(plan.calibrateNo);
    QVERIFY(writeProject(projectFile(), plan));
    const QString reference = projectFile(QStringLiteral("reference.OROVA"));
    QVERIFY(QFile::copy(projectFile(), reference));

    {
        OpenedProject project;
        QVERIFY(project.open(projectFile()));
    }

    // The same stations, one after the other, each reading its own rows.
    {
        LibKIVO session;
        QVERIFY(session.SetSQLiteName(reference));
        for (const QMetaObject *meta : {&Data_Project::staticMetaObject, &Data_Line::staticMetaObject,
                                        &Data_Point::staticMetaObject, &Data_Sample::staticMetaObject,
                                        &Data_WorkSet::staticMetaObject})
            session.RegisterObject(*meta);
        Data_Calc calc(nullptr);
        Data_CalcTimeWindow tables(nullptr);
        QVector<double> calTimes, calValues;
        QCOMPARE(calc.loadCalibration(calTimes, calValues, plan.calibrateNo), Data_Calc::CalibrationLoaded);
        PointProcessor processor(&calc, &tables);
        processor.setCalibration(calTimes, calValues);
        session.transaction();
        KIVO_Collection<Data_Line> lines(&session);
        for (int i = 0; i < lines.count(); ++i) {
            Data_Line *line = lines.at(i).item;
            KIVO_Collection<Data_Point> *points = line->refDataPoint();
            points->setOrderBy(QStringLiteral("NAME"));
            line->setCalc(&calc);
            for (int j = 0; j < points->count(); ++j)
                processor.process(points->at(j).item, line->name());
        }
        session.commit();
    }

    const QMap<double, StoredPoint> stored = readPoints(projectFile());
    const QMap<double, StoredPoint> expected = readPoints(reference);
    QCOMPARE(stored.size(), 9);
    QCOMPARE(stored.keys(), expected.keys());
    int processed = 0;
    for (auto it = expected.cbegin(); it != expected.cend(); ++it) {
        const StoredPoint &p = stored.value(it.key());
        QCOMPARE(p.isSampled, it.value().isSampled);
        QCOMPARE(p.isCalibrated, it.value().isCalibrated);
        QVERIFY2(p.blobs == it.value().blobs, qPrintable(QString::number(it.key())));
        if (p.isSampled == 1 && !p.blobs.first().isEmpty())
            ++processed;
    }
    // All but the station processed before, the TYPE 1 station and the one
    // whose samples are all unused.
    QCOMPARE(processed, 6);
}

void TestDataModelIndex::pointDoubleClickEmitsInOrder()
{
    ProjectPlan plan;
    plan.lines = {LinePlan{3.0, 0, 0, stationsNamed({100.0, 105.0, 110.0})}};
    plan.lines[0].stations[1].samples = 2;
    QVERIFY(writeProject(projectFile(), plan));

    OpenedProject project;
    QVERIFY(project.open(projectFile()));
    Recorder recorder(&project.model);
    const InvParam param = workingParam();
    project.model.onIndexClicked(0, 1, -1);
    QVERIFY(recorder.events.isEmpty());
    project.model.onIndexDoubleClicked(0, 1, -1, param);

    QCOMPARE(recorder.events, (QStringList{"RawDataChanged", "SectionLineGraph", "GraphCoutour",
                                           "Graph1DVisiable(true)", "DeliverLinePoints"}));
    QCOMPARE(recorder.rawName, QStringLiteral("3线 105点"));
    QVERIFY(!recorder.rawValues.isEmpty());
    QCOMPARE(recorder.rawTimes.size(), recorder.rawValues.size());
    QCOMPARE(recorder.rawConstant, recorder.rawValues);
    QCOMPARE(recorder.rawCurrent, kCurrent);
    QVERIFY(recorder.rawEnable);
    QCOMPARE(recorder.rawStaName, 105.0);
    QCOMPARE(recorder.rawParam.CurOffTime, kTurnOff + 5.0);
    QCOMPARE(recorder.rawParam.BaseResistivity, param.BaseResistivity);

    QCOMPARE(recorder.sectionNames, (QVector<double>{100.0, 105.0, 110.0}));
    QCOMPARE(recorder.sectionOffTimes, (QVector<double>{kTurnOff, kTurnOff, kTurnOff}));
    QCOMPARE(recorder.sectionPointName, 105.0);
    QCOMPARE(recorder.sectionTimes, recorder.rawTimes);
    QCOMPARE(recorder.sectionMatrix.size(), recorder.rawTimes.size());
    for (int k = 0; k < recorder.rawValues.size(); ++k)
        QCOMPARE(recorder.sectionMatrix[k][1], std::abs(recorder.rawValues[k]));

    QVERIFY(!recorder.contour.isEmpty());
    QCOMPARE(recorder.contourMinTopo.size(), 3);
    QCOMPARE(recorder.contourParam.CurOffTime, kTurnOff + 5.0);
    QVERIFY(recorder.visible);
    QCOMPARE(recorder.deliveredLine, 0);
    QCOMPARE(recorder.deliveredPoint, 1);
    QCOMPARE(recorder.deliveredMode, int(SAMPLE_OV18));

    QCOMPARE(project.model.currentLineIndex(), 0);
    QCOMPARE(project.model.currentPointIndex(), 1);
    QCOMPARE(project.model.currentSampleIndex(), -1);
    // The record is taken over whole, turn-off time included.
    QCOMPARE(project.model.invParam().CurOffTime, param.CurOffTime);
}

void TestDataModelIndex::neighbourhoodIsClipped_data()
{
    QTest::addColumn<int>("point");
    QTest::addColumn<int>("first");
    QTest::addColumn<int>("last");
    QTest::newRow("near the start") << 3 << 0 << 13;
    QTest::newRow("inside") << 15 << 5 << 25;
    QTest::newRow("near the end") << 30 << 20 << 39;
    QTest::newRow("last") << 39 << 29 << 39;
}

void TestDataModelIndex::neighbourhoodIsClipped()
{
    QFETCH(int, point);
    QFETCH(int, first);
    QFETCH(int, last);

    ProjectPlan plan;
    plan.lines = {LinePlan{1.0, 0, 0, evenlySpaced(40, 1000.0, 20.0)}};
    QVERIFY(writeProject(projectFile(), plan));

    OpenedProject project;
    QVERIFY(project.open(projectFile()));
    Recorder recorder(&project.model);
    project.model.onIndexDoubleClicked(0, point, -1, workingParam());

    QCOMPARE(recorder.sectionNames, rangeOfNames(first, last, 1000.0, 20.0));
    QCOMPARE(recorder.contourMinTopo.size(), last - first + 1);
    QCOMPARE(recorder.deliveredPoint, point);
}

void TestDataModelIndex::pointShowsTheSelectedTable_data()
{
    QTest::addColumn<int>("mode");
    QTest::newRow("OROVA-18") << int(SAMPLE_OV18);
    QTest::newRow("10 per decade") << int(SAMPLE_LOG10);
    QTest::newRow("20 per decade") << int(SAMPLE_LOG20);
}

void TestDataModelIndex::pointShowsTheSelectedTable()
{
    QFETCH(int, mode);

    ProjectPlan plan;
    plan.lines = {LinePlan{1.0, 0, 0, stationsNamed({10.0, 20.0})}};
    QVERIFY(writeProject(projectFile(), plan));

    OpenedProject project;
    QVERIFY(project.open(projectFile()));
    project.model.onTimeWindowAlgorithmChanged(static_cast<TEMSampleMODES>(mode));
    QCOMPARE(int(project.model.temMode()), mode);

    Recorder recorder(&project.model);
    InvParam param = workingParam();
    param.startTime = 500.0;
    project.model.onIndexDoubleClicked(0, 0, -1, param);

    const StoredPoint stored = readPoints(projectFile()).value(10.0);
    QVector<double> times;
    QVector<double> values;
    const QVector<double> allTimes = decode(stored.blobs[3 * mode + 2]);
    const QVector<double> allValues = decode(stored.blobs[3 * mode]);
    for (int i = 0; i < allTimes.size(); ++i) {
        if (allTimes[i] >= 500.0) {
            times << allTimes[i];
            values << allValues[i];
        }
    }
    QVERIFY(times.size() < allTimes.size());
    QCOMPARE(recorder.rawTimes, times);
    QCOMPARE(recorder.rawValues, values);
    QCOMPARE(recorder.sectionTimes, times);
    QCOMPARE(recorder.deliveredMode, mode);
}

void TestDataModelIndex::pointWithNothingToShowEmitsNothing_data()
{
    QTest::addColumn<double>("startTime");
    QTest::addColumn<int>("pointType");
    QTest::addColumn<int>("isSampled");
    QTest::newRow("start time above every channel") << 2.0e6 << 0 << -1;
    QTest::newRow("time-series station") << 0.0 << 1 << -1;
    QTest::newRow("never processed") << 0.0 << 0 << 1; // marked done, so never extracted
}

void TestDataModelIndex::pointWithNothingToShowEmitsNothing()
{
    QFETCH(double, startTime);
    QFETCH(int, pointType);
    QFETCH(int, isSampled);

    ProjectPlan plan;
    plan.lines = {LinePlan{1.0, 0, 0, stationsNamed({10.0, 20.0, 30.0})}};
    plan.lines[0].stations[1].type = pointType;
    plan.lines[0].stations[1].isSampled = isSampled;
    QVERIFY(writeProject(projectFile(), plan));

    OpenedProject project;
    QVERIFY(project.open(projectFile()));
    Recorder recorder(&project.model);
    InvParam param = workingParam();
    param.startTime = startTime;
    project.model.onIndexDoubleClicked(0, 1, -1, param);
    QVERIFY2(recorder.events.isEmpty(), qPrintable(recorder.events.join(',')));
    QCOMPARE(project.model.currentPointIndex(), 1);
}

void TestDataModelIndex::switchedOffNeighbourhoodOnlyShowsTheDecay()
{
    ProjectPlan plan;
    plan.lines = {LinePlan{1.0, 0, 0, stationsNamed({10.0, 20.0})}};
    for (StationPlan &s : plan.lines[0].stations)
        s.use = 0;
    QVERIFY(writeProject(projectFile(), plan));

    OpenedProject project;
    QVERIFY(project.open(projectFile()));
    Recorder recorder(&project.model);
    project.model.onIndexDoubleClicked(0, 1, -1, workingParam());
    QCOMPARE(recorder.events, QStringList{"RawDataChanged"});
    QVERIFY(!recorder.rawEnable);
    QCOMPARE(recorder.rawStaName, 20.0);
}

void TestDataModelIndex::oneStationLine()
{
    ProjectPlan plan;
    plan.lines = {LinePlan{4.0, 0, 0, stationsNamed({50.0})}};
    QVERIFY(writeProject(projectFile(), plan));

    OpenedProject project;
    QVERIFY(project.open(projectFile()));
    Recorder recorder(&project.model);

    // The line row of a one-station line opens nothing.
    answerDialog(project.model, false);
    project.model.onIndexDoubleClicked(0, -1, -1, workingParam());
    QVERIFY2(recorder.events.isEmpty(), qPrintable(recorder.events.join(',')));

    // Its station runs the point path with a section of one station.
    project.model.onIndexDoubleClicked(0, 0, -1, workingParam());
    QCOMPARE(recorder.events, (QStringList{"RawDataChanged", "SectionLineGraph", "GraphCoutour",
                                           "Graph1DVisiable(true)", "DeliverLinePoints"}));
    QCOMPARE(recorder.sectionNames, QVector<double>{50.0});

    // Rows that do not exist do nothing.
    recorder.events.clear();
    project.model.onIndexDoubleClicked(1, 0, -1, workingParam());
    project.model.onIndexDoubleClicked(-1, -1, -1, workingParam());
    QVERIFY(recorder.events.isEmpty());
}

void TestDataModelIndex::lineDoubleClickInvertsByMethod_data()
{
    QTest::addColumn<int>("method");
    QTest::newRow("apparent resistivity") << 0;
    QTest::newRow("tunnel face") << 1;
    QTest::newRow("transient relaxation") << 2;
}

void TestDataModelIndex::lineDoubleClickInvertsByMethod()
{
    QFETCH(int, method);

    ProjectPlan plan;
    LinePlan line{2.0, 0, 0, evenlySpaced(6, 100.0, 10.0)};
    for (int i = 0; i < line.stations.size(); ++i)
        line.stations[i].amplitude = 1.0 + 0.3 * i;
    plan.lines = {line};
    QVERIFY(writeProject(projectFile(), plan));

    OpenedProject project;
    QVERIFY(project.open(projectFile()));
    Recorder recorder(&project.model);
    InvParam param = workingParam();
    param.InvMethod = static_cast<TransformMethod>(method);
    answerDialog(project.model, false);
    project.model.onIndexDoubleClicked(0, -1, -1, param);

    QCOMPARE(recorder.events,
             (QStringList{"InvPARAMDialogChanged", "curParamChanged", "Graph2DCoutour", "Graph1DVisiable(false)",
                          "DeliverLineInvdataList", "DeliverLineSectionDataList", "QwtContourPlot"}));
    QCOMPARE(storedValue(recorder.dialogParam.InvMethod), method);
    QCOMPARE(storedValue(recorder.curParam.InvMethod), method);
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

void TestDataModelIndex::confirmedDialogChangesTheRecordButNotTheTurnOff()
{
    ProjectPlan plan;
    plan.lines = {LinePlan{2.0, 0, 0, evenlySpaced(4, 100.0, 10.0)}};
    QVERIFY(writeProject(projectFile(), plan));

    OpenedProject project;
    QVERIFY(project.open(projectFile()));
    Recorder recorder(&project.model);

    InvParam edited = workingParam();
    edited.InvMethod = TransformMethod::ApparentResistivity;
    edited.MinTopo = 150.0;
    edited.CurOffTime = 999.0;
    answerDialog(project.model, true, edited);
    project.model.onIndexDoubleClicked(0, -1, -1, workingParam());

    QCOMPARE(recorder.curParam.InvMethod, TransformMethod::ApparentResistivity);
    QCOMPARE(recorder.curParam.MinTopo, 150.0);
    QCOMPARE(recorder.curParam.CurOffTime, workingParam().CurOffTime);
    QCOMPARE(recorder.param2D.InvMethod, TransformMethod::ApparentResistivity);
    QCOMPARE(recorder.contourPlotParam.MinTopo, 150.0);
    QCOMPARE(project.model.invParam().MinTopo, 150.0);
}

void TestDataModelIndex::lineWithoutSectionOnlyPassesTheRecord()
{
    ProjectPlan plan;
    plan.lines = {LinePlan{2.0, 0, 0, evenlySpaced(3, 100.0, 10.0)}};
    QVERIFY(writeProject(projectFile(), plan));

    OpenedProject project;
    QVERIFY(project.open(projectFile()));
    Recorder recorder(&project.model);
    InvParam param = workingParam();
    param.startTime = 2.0e6; // no channel of any station is that late
    answerDialog(project.model, false);
    project.model.onIndexDoubleClicked(0, -1, -1, param);
    QCOMPARE(recorder.events, (QStringList{"InvPARAMDialogChanged", "curParamChanged"}));

    // An unknown method still shows the (empty) section but delivers nothing.
    recorder.events.clear();
    param.startTime = 0.0;
    param.InvMethod = static_cast<TransformMethod>(5);
    answerDialog(project.model, false);
    project.model.onIndexDoubleClicked(0, -1, -1, param);
    QCOMPARE(recorder.events, (QStringList{"InvPARAMDialogChanged", "curParamChanged", "Graph2DCoutour",
                                           "Graph1DVisiable(false)"}));
    QVERIFY(recorder.grid2D.isEmpty());
}

void TestDataModelIndex::gridSettingsReachTheSection()
{
    ProjectPlan plan;
    plan.lines = {LinePlan{2.0, 0, 0, evenlySpaced(4, 100.0, 10.0)}};
    QVERIFY(writeProject(projectFile(), plan));

    OpenedProject project;
    QVERIFY(project.open(projectFile()));
    QCOMPARE(project.model.gridPattern(), FixedGrid);
    QCOMPARE(project.model.gridLength(), 5.0);

    Recorder recorder(&project.model);
    answerDialog(project.model, false);
    project.model.onIndexDoubleClicked(0, -1, -1, workingParam());
    const int fixedLevels = recorder.grid2D.value(0).depthList.size();

    QVERIFY(connect(this, &TestDataModelIndex::gridSettings, &project.model,
                    &DataModel_Index::ongetCurrentGridSettings));
    emit gridSettings(FixedGrid, 50.0);
    QCOMPARE(project.model.gridLength(), 50.0);
    answerDialog(project.model, false);
    project.model.onIndexDoubleClicked(0, -1, -1, workingParam());
    const int coarseLevels = recorder.grid2D.value(0).depthList.size();
    QVERIFY2(coarseLevels > 0 && coarseLevels < fixedLevels,
             qPrintable(QStringLiteral("%1 vs %2").arg(coarseLevels).arg(fixedLevels)));
}

QTEST_MAIN(TestDataModelIndex)
#include "tst_datamodelindex.moc"
