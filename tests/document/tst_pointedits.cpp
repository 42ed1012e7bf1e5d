// SPDX-License-Identifier: GPL-3.0-or-later
// The shown station's edits in the document, without widgets: a drag's
// values through the undo history, the transform and section that follow
// them (once per turn of the event loop, gridded as Save grids it), the
// recordings' pending USE and a reprocessing undone to the stored bytes.
#include "Data_Calc.h"
#include "Data_CalcTimeWindow.h"
#include "Data_Line.h"
#include "Data_Point.h"
#include "Data_Project.h"
#include "Data_Sample.h"
#include "Data_WorkSet.h"
#include "DecayEditCommand.h"
#include "DecayEdits.h"
#include "DecayTransform.h"
#include "GridPattern.h"
#include "KIVO_Collection.h"
#include "LibKIVO.h"
#include "LineProcessor.h"
#include "PointProcessor.h"
#include "RecordingUseCommand.h"
#include "RecordingUseEdits.h"
#include "ReprocessStationCommand.h"
#include "StationState.h"
#include "SurveyDocument.h"
#include "SurveyPlan.h"
#include "SurveyWriter.h"
#include "TEMSampleMODES.h"

#include <QSignalSpy>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTemporaryDir>
#include <QUndoStack>
#include <QtTest>

#include <memory>

namespace
{

const QVector<double> kTimes = {100, 200, 400, 800, 1600};
const QVector<double> kValues = {1e-3, 4e-4, 1e-4, 3e-5, 8e-6};

InvParam pointParam()
{
    InvParam p;
    p.ConstraintParam = 1.0;
    p.BaseResistivity = 100.0;
    p.MinTopo = 100.0;
    p.SmoothParam = 1.0;
    p.InvMethod = TransformMethod::TransientRelaxation;
    p.startTime = 100.0;
    return p;
}

StationDecay decayOf(const QVector<double> &values, const QVector<double> &times)
{
    StationDecay decay;
    decay.values = values;
    decay.timesUs = times;
    decay.firstValues = values;
    decay.currentA = 10.0;
    decay.param = pointParam();
    return decay;
}

QVector<double> scaled(QVector<double> values, int channel, double factor)
{
    values[channel] *= factor;
    return values;
}

// A generated survey of one line, every station processed as a first open
// processes it (no calibration file), opened in a session of its own.
class ProcessedSurvey
{
public:
    explicit ProcessedSurvey(int recordings = 2)
    {
        m_plan.lines = 1;
        m_plan.stations = 5;
        m_plan.recordings = recordings;
        m_path = m_dir.filePath(QStringLiteral("survey.OROVA"));
        QString error;
        if (!SurveyWriter::write(m_plan, m_path, &error)) {
            qWarning() << error;
            return;
        }
        // The file as generated, before any processing.
        if (!QFile::copy(m_path, unprocessedPath()))
            return;
        if (!open(m_path, &m_kivo, &m_lines))
            return;
        Data_Calc calc;
        Data_CalcTimeWindow timeWindow;
        PointProcessor processor(&calc, &timeWindow);
        for (int i = 0; i < points()->count(); ++i) {
            if (processor.process(point(i)) != PointProcessor::Processed)
                return;
        }
        m_ready = true;
    }

    static bool open(const QString &path, std::unique_ptr<LibKIVO> *kivo,
                     std::unique_ptr<KIVO_Collection<Data_Line> > *lines)
    {
        kivo->reset(new LibKIVO);
        if (!(*kivo)->SetSQLiteName(path))
            return false;
        for (const QMetaObject &meta : {Data_Project::staticMetaObject, Data_Line::staticMetaObject,
                                        Data_Point::staticMetaObject, Data_Sample::staticMetaObject,
                                        Data_WorkSet::staticMetaObject})
            (*kivo)->RegisterObject(meta);
        lines->reset(new KIVO_Collection<Data_Line>(kivo->get()));
        return (*lines)->count() > 0;
    }

    bool isReady() const { return m_ready; }
    QString path() const { return m_path; }
    QString unprocessedPath() const { return m_dir.filePath(QStringLiteral("unprocessed.OROVA")); }
    LibKIVO *kivo() const { return m_kivo.get(); }
    KIVO_Collection<Data_Line> *lines() const { return m_lines.get(); }
    Data_Line *line() const { return m_lines->at(0); }
    KIVO_Collection<Data_Point> *points() const { return line()->refDataPoint(); }
    Data_Point *point(int i) const { return points()->at(i); }

    // The station's decay and section as the index tree hands them to the
    // point view.
    StationDecay decay(int i, const InvParam &param) const
    {
        StationDecay decay;
        point(i)->GetChannelData(SAMPLE_OV18, decay.values, decay.timesUs, decay.firstValues, param.startTime);
        decay.currentA = point(i)->GetMeanCurrent();
        decay.param = param;
        decay.param.CurOffTime = point(i)->GetMeanOffTime() + 5.0;
        decay.used = point(i)->use() != 0;
        decay.stationName = point(i)->name();
        return decay;
    }

private:
    QTemporaryDir m_dir;
    SurveyPlan m_plan;
    QString m_path;
    std::unique_ptr<LibKIVO> m_kivo;
    std::unique_ptr<KIVO_Collection<Data_Line> > m_lines;
    bool m_ready = false;
};

// Every column of every Data_Point and Data_Sample row, read through SQL.
QVector<QVariantList> rows(const QString &path, const QString &table)
{
    QVector<QVariantList> result;
    const QString name = QStringLiteral("rows-%1").arg(table);
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        db.setDatabaseName(path);
        if (db.open()) {
            QSqlQuery q(db);
            q.exec(QStringLiteral("SELECT * FROM %1 ORDER BY ID").arg(table));
            while (q.next()) {
                QVariantList row;
                for (int c = 0; c < q.record().count(); ++c)
                    row << q.value(c);
                result << row;
            }
        }
    }
    QSqlDatabase::removeDatabase(name);
    return result;
}

// The nine channel columns of a station.
QVector<QByteArray> channelBlobs(const QString &path, int pointId)
{
    QVector<QByteArray> blobs;
    const QString name = QStringLiteral("blobs");
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        db.setDatabaseName(path);
        if (db.open()) {
            QSqlQuery q(db);
            q.prepare(QStringLiteral(
                "SELECT DATA_RECV_OV18, DATA_RECV_OV18RAW, DATA_TIMERECV_OV18, DATA_RECV_LOG10, "
                "DATA_RECV_LOG10RAW, DATA_TIMERECV_LOG10, DATA_RECV_LOG20, DATA_RECV_LOG20RAW, "
                "DATA_TIMERECV_LOG20 FROM Data_Point WHERE ID = ?"));
            q.addBindValue(pointId);
            if (q.exec() && q.next()) {
                for (int c = 0; c < 9; ++c)
                    blobs << q.value(c).toByteArray();
            }
        }
    }
    QSqlDatabase::removeDatabase(name);
    return blobs;
}

QVector<double> gridValues(const QList<DataType_ResultData> &grid)
{
    QVector<double> values;
    for (const DataType_ResultData &r : grid)
        values << r.pointName << r.depthList << r.resistivityList;
    return values;
}

} // namespace

class TestPointEdits : public QObject
{
    Q_OBJECT

private slots:
    void dragsMergeAndUndo();
    void transformFollowsOncePerTurn();
    void profileColumnTakesTheEdits_data();
    void profileColumnTakesTheEdits();
    void editedSectionIsTheOneSaveGrids();
    void pendingUseFollowsTheFile();
    void reprocessUndoRestoresTheStoredBytes();
};

// Moves of one drag are one command; undo and redo put the values before and
// after back into the buffer; another drag is another command.
void TestPointEdits::dragsMergeAndUndo()
{
    SurveyDocument document;
    DecayEdits *edits = document.decayEdits();
    document.decayTransform()->showDecay(decayOf({-1e-3, 4e-4, 1e-4}, {100, 200, 400, 800}));
    // Three channels (the times are cut to the values), shown as magnitudes.
    QCOMPARE(edits->values(), (QVector<double>{1e-3, 4e-4, 1e-4}));
    QCOMPARE(edits->timesUs(), (QVector<double>{100, 200, 400}));
    QSignalSpy changed(edits, &DecayEdits::changed);
    QUndoStack *stack = document.undoStack();

    const QVector<double> loaded = edits->values();
    QVector<double> step = loaded;
    for (double factor : {1.2, 1.5, 2.0}) {
        const QVector<double> before = step;
        step = scaled(loaded, 1, factor);
        stack->push(new DecayEditCommand(edits, before, step, 1, QStringLiteral("drag")));
    }
    QCOMPARE(stack->count(), 1);
    QCOMPARE(changed.count(), 3);
    QCOMPARE(edits->values(), scaled(loaded, 1, 2.0));
    QCOMPARE(edits->editedCount(), 1);

    stack->push(new DecayEditCommand(edits, step, scaled(step, 2, 0.5), 2, QStringLiteral("drag 2")));
    QCOMPARE(stack->count(), 2);
    QCOMPARE(edits->editedCount(), 2);

    stack->undo();
    QCOMPARE(edits->values(), scaled(loaded, 1, 2.0));
    stack->undo();
    QCOMPARE(edits->values(), loaded);
    QCOMPARE(edits->editedCount(), 0);
    stack->redo();
    QCOMPARE(edits->values(), scaled(loaded, 1, 2.0));
    QCOMPARE(changed.last().at(0).value<QVector<double> >(), scaled(loaded, 1, 2.0));

    // Values of another length are not the shown station's: refused.
    edits->setValues({1.0});
    QCOMPARE(edits->values(), scaled(loaded, 1, 2.0));
}

// Many changes within one turn of the event loop (a fast drag) give one
// transform, of the latest values.
void TestPointEdits::transformFollowsOncePerTurn()
{
    SurveyDocument document;
    DecayTransform *transform = document.decayTransform();
    QSignalSpy transformed(transform, &DecayTransform::pointTransformed);
    transform->showDecay(decayOf(kValues, kTimes));
    QCOMPARE(transformed.count(), 1);
    QCOMPARE(transformed.last().at(1).toBool(), false);

    for (double factor : {1.5, 2.0, 3.0})
        document.decayEdits()->setValues(scaled(kValues, 2, factor));
    QCOMPARE(transformed.count(), 1);
    QVERIFY(transform->isQueued());
    QCoreApplication::processEvents();
    QCOMPARE(transformed.count(), 2);
    QCOMPARE(transformed.last().at(1).toBool(), true);

    // The transform of those values, computed without the document.
    QVector<double> resistivities, depths;
    Data_Calc().invertPoint(scaled(kValues, 2, 3.0), kTimes, 10.0, resistivities, depths, pointParam());
    const PointTransform shown = transformed.last().at(0).value<PointTransform>();
    QVERIFY(!resistivities.isEmpty());
    QCOMPARE(shown.resistivities, resistivities);
    QCOMPARE(shown.depths, depths);

    // Nothing new: the next turn computes nothing.
    QCoreApplication::processEvents();
    QCOMPARE(transformed.count(), 2);
}

void TestPointEdits::profileColumnTakesTheEdits_data()
{
    QTest::addColumn<QVector<double> >("names");
    QTest::addColumn<double>("pointName");
    QTest::addColumn<int>("column");
    QTest::addColumn<int>("channels");

    QTest::newRow("in the middle") << QVector<double>{100, 110, 120} << 110.0 << 1 << 5;
    QTest::newRow("at the end") << QVector<double>{100, 110, 120} << 120.0 << 2 << 5;
    QTest::newRow("fewer profile channels") << QVector<double>{100, 110} << 100.0 << 0 << 3;
    QTest::newRow("station not in the profile") << QVector<double>{100, 120} << 110.0 << -1 << 5;
}

// The station's column of the profile holds the edited values channel by
// channel as far as both reach; the section follows only a changed profile.
void TestPointEdits::profileColumnTakesTheEdits()
{
    QFETCH(QVector<double>, names);
    QFETCH(double, pointName);
    QFETCH(int, column);
    QFETCH(int, channels);

    SectionResult section;
    for (int i = 0; i < channels; ++i) {
        QVector<double> row;
        for (int j = 0; j < names.size(); ++j)
            row << 1e-3 / (j + 1) / (i + 1);
        section.matrix << row;
    }
    section.times = kTimes.mid(0, channels);
    section.names = names;
    section.offTimes = QVector<double>(names.size(), 20.0);

    SurveyDocument document;
    DecayTransform *transform = document.decayTransform();
    transform->showDecay(decayOf(kValues, kTimes));
    transform->showNeighbourhood(section, pointName);
    QCOMPARE(transform->stationColumn(), column);
    QSignalSpy gridded(transform, &DecayTransform::sectionGridded);
    QSignalSpy profile(transform, &DecayTransform::profileChanged);

    const QVector<double> edited = scaled(kValues, 0, 4.0);
    document.decayEdits()->setValues(edited);
    QCoreApplication::processEvents();

    QVector<QVector<double> > expected = section.matrix;
    if (column >= 0) {
        for (int i = 0; i < channels; ++i)
            expected[i][column] = edited[i];
    }
    QCOMPARE(transform->profile(), expected);
    QCOMPARE(profile.count(), column >= 0 ? 1 : 0);
    QCOMPARE(gridded.count(), column >= 0 ? 1 : 0);
}

// After a drag the section the document grids is the one the line's
// processing computes from the file once the drag is saved: the same
// neighbourhood, read back, inverted and gridded at the fixed 5 m. The
// station's transform is that of the saved values.
void TestPointEdits::editedSectionIsTheOneSaveGrids()
{
    ProcessedSurvey survey;
    QVERIFY(survey.isReady());
    const int station = 2;
    InvParam param = pointParam();
    param.startTime = 80.0;
    SurveyDocument document;
    document.setProject(survey.kivo(), survey.lines());
    document.select({0, station, SAMPLE_OV18});
    Data_Calc calc;
    const StationDecay decay = survey.decay(station, param);
    QVERIFY(decay.values.size() > 5);
    const SectionResult shown = LineProcessor(&calc).processNeighbourhood(
        survey.line(), station, decay.currentA, decay.param, SAMPLE_OV18, FixedGrid, DecayTransform::kGridLengthM);
    QVERIFY(shown.hasSection());

    DecayTransform *transform = document.decayTransform();
    transform->showDecay(decay);
    transform->showNeighbourhood(shown, decay.stationName);
    document.stationState()->reset(decay.used, decay.stationName);
    QSignalSpy gridded(transform, &DecayTransform::sectionGridded);
    QSignalSpy transformed(transform, &DecayTransform::pointTransformed);

    const QVector<double> before = document.decayEdits()->values();
    const QVector<double> after = scaled(before, before.size() / 2, 3.0);
    document.undoStack()->push(new DecayEditCommand(document.decayEdits(), before, after, 1, QStringLiteral("drag")));
    QCoreApplication::processEvents();
    QCOMPARE(gridded.count(), 1);
    QCOMPARE(transformed.count(), 1);

    const StationEdits edits = document.stationEdits();
    QCOMPARE(edits.shownValues, after);
    QCOMPARE(edits.startTimeUs, param.startTime);
    QVERIFY(document.saveStation(edits).saved);

    std::unique_ptr<LibKIVO> kivo;
    std::unique_ptr<KIVO_Collection<Data_Line> > lines;
    QVERIFY(ProcessedSurvey::open(survey.path(), &kivo, &lines));
    Data_Line *line = lines->at(0);
    Data_Point *point = line->refDataPoint()->at(station);
    QVector<double> savedValues, savedTimes, raw;
    point->GetChannelData(SAMPLE_OV18, savedValues, savedTimes, raw, param.startTime);
    QCOMPARE(savedValues, after);

    const SectionResult saved = LineProcessor(&calc).processNeighbourhood(
        line, station, decay.currentA, decay.param, SAMPLE_OV18, FixedGrid, DecayTransform::kGridLengthM);
    const QList<DataType_ResultData> grid = gridded.last().at(0).value<QList<DataType_ResultData> >();
    QVERIFY(!grid.isEmpty());
    QCOMPARE(gridValues(grid), gridValues(saved.grid));
    QVERIFY2(gridValues(grid) != gridValues(shown.grid), qPrintable(QString::number(transform->stationColumn())));

    QVector<double> resistivities, depths;
    calc.invertPoint(savedValues, savedTimes, decay.currentA, resistivities, depths, decay.param);
    QCOMPARE(transformed.last().at(0).value<PointTransform>().resistivities, resistivities);
}

// A switch is pending until the file holds the same USE; a switch back is no
// switch; another project forgets them.
void TestPointEdits::pendingUseFollowsTheFile()
{
    SurveyDocument document;
    RecordingUseEdits *use = document.recordingUse();
    QSignalSpy changed(use, &RecordingUseEdits::changed);
    // Recordings 7 and 8 of the shown station, 9 of one shown before.
    for (int id : {7, 8, 9})
        use->noteStored(id, true);

    document.undoStack()->push(new RecordingUseCommand(use, 7, false, QStringLiteral("off")));
    QVERIFY(use->isPending(7));
    QCOMPARE(use->used(7, true), false);
    QCOMPARE(use->used(8, true), true);
    document.undoStack()->push(new RecordingUseCommand(use, 9, false, QStringLiteral("off")));
    QCOMPARE(use->pending(), (QMap<int, bool>{{7, false}, {9, false}}));
    QCOMPARE(changed.count(), 2);

    document.undoStack()->undo();
    document.undoStack()->undo();
    QVERIFY(use->pending().isEmpty());
    document.undoStack()->redo();
    QVERIFY(use->isPending(7));
    // The file now holds what was switched: nothing is pending.
    use->noteStored(7, false);
    QVERIFY(!use->isPending(7));

    document.undoStack()->push(new RecordingUseCommand(use, 8, false, QStringLiteral("off")));
    document.closeProject();
    QVERIFY(use->pending().isEmpty());
    QVERIFY(use->stored().isEmpty());
}

// Reprocessing with a recording switched off writes the station as a first
// open of a copy with that recording off writes it; undo puts back every byte
// of the station and its samples and the pending switch, redo the
// reprocessed bytes.
void TestPointEdits::reprocessUndoRestoresTheStoredBytes()
{
    ProcessedSurvey survey(3);
    QVERIFY(survey.isReady());
    const int station = 1;
    Data_Point *point = survey.point(station);
    KIVO_Collection<Data_Sample> *samples = point->refDataSample();
    QVERIFY(samples && samples->count() == 3);
    const int offSample = samples->at(1)->id();

    // The reference: the file as generated, the sample off before its
    // first open, the station processed as that open processes it.
    QVector<QByteArray> reference;
    {
        const QString name = QStringLiteral("switch-off");
        {
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
            db.setDatabaseName(survey.unprocessedPath());
            QVERIFY(db.open());
            QSqlQuery q(db);
            q.prepare(QStringLiteral("UPDATE Data_Sample SET USE = 0 WHERE ID = ?"));
            q.addBindValue(offSample);
            QVERIFY(q.exec());
        }
        QSqlDatabase::removeDatabase(name);
        std::unique_ptr<LibKIVO> kivo;
        std::unique_ptr<KIVO_Collection<Data_Line> > lines;
        QVERIFY(ProcessedSurvey::open(survey.unprocessedPath(), &kivo, &lines));
        Data_Calc calc;
        Data_CalcTimeWindow timeWindow;
        Data_Point *copyPoint = lines->at(0)->refDataPoint()->at(station);
        QCOMPARE(PointProcessor(&calc, &timeWindow).process(copyPoint), PointProcessor::Processed);
        reference = channelBlobs(survey.unprocessedPath(), point->id());
    }
    QCOMPARE(reference.size(), 9);

    const QVector<QVariantList> pointsBefore = rows(survey.path(), QStringLiteral("Data_Point"));
    const QVector<QVariantList> samplesBefore = rows(survey.path(), QStringLiteral("Data_Sample"));
    const QVector<QByteArray> blobsBefore = channelBlobs(survey.path(), point->id());
    QVERIFY(blobsBefore != reference);

    SurveyDocument document;
    document.setProject(survey.kivo(), survey.lines());
    RecordingUseEdits *use = document.recordingUse();
    QSignalSpy reports(use, &RecordingUseEdits::reprocessed);
    QSignalSpy replaced(use, &RecordingUseEdits::channelsReplaced);
    QUndoStack *stack = document.undoStack();
    for (int i = 0; i < 3; ++i)
        use->noteStored(samples->at(i)->id(), true);
    stack->push(new RecordingUseCommand(use, offSample, false, QStringLiteral("off")));
    QCOMPARE(rows(survey.path(), QStringLiteral("Data_Sample")), samplesBefore);

    Data_Calc calc;
    Data_CalcTimeWindow timeWindow;
    QMap<int, int> sampleUse;
    for (int i = 0; i < 3; ++i)
        sampleUse.insert(samples->at(i)->id(), use->used(samples->at(i)->id(), true) ? 1 : 0);
    stack->push(new ReprocessStationCommand(use, point, sampleUse, &calc, &timeWindow, QStringLiteral("reprocess")));
    QCOMPARE(stack->count(), 2);
    QCOMPARE(reports.count(), 1);
    const StationReprocessReport report = reports.last().at(0).value<StationReprocessReport>();
    QCOMPARE(report.outcome, int(PointProcessor::Processed));
    QCOMPARE(report.pointId, point->id());
    QVERIFY(!report.calibrationUnreadable);
    QCOMPARE(replaced.count(), 1);
    QVERIFY(use->pending().isEmpty());

    const QVector<QByteArray> reprocessed = channelBlobs(survey.path(), point->id());
    QCOMPARE(reprocessed, reference);
    const QVector<QVariantList> pointsAfter = rows(survey.path(), QStringLiteral("Data_Point"));

    stack->undo();
    QCOMPARE(rows(survey.path(), QStringLiteral("Data_Point")), pointsBefore);
    QCOMPARE(rows(survey.path(), QStringLiteral("Data_Sample")), samplesBefore);
    QCOMPARE(use->pending(), (QMap<int, bool>{{offSample, false}}));
    QCOMPARE(replaced.count(), 2);

    stack->redo();
    QCOMPARE(rows(survey.path(), QStringLiteral("Data_Point")), pointsAfter);
    QVERIFY(use->pending().isEmpty());
    // The redo does not run the pipeline again: no second report.
    QCOMPARE(reports.count(), 1);

    stack->undo();
    stack->undo();
    QVERIFY(use->pending().isEmpty());
    QCOMPARE(rows(survey.path(), QStringLiteral("Data_Point")), pointsBefore);
    QCOMPARE(rows(survey.path(), QStringLiteral("Data_Sample")), samplesBefore);
}

QTEST_GUILESS_MAIN(TestPointEdits)
#include "tst_pointedits.moc"
