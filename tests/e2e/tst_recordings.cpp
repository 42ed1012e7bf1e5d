// SPDX-License-Identifier: GPL-3.0-or-later
// The recordings panel in the real main window: switch a recording off,
// reprocess the station, compare its stored channels with the stack of the
// remaining recordings processed independently on a copy of the project, and
// undo.
#include "WorkstationFixture.h"

#include "DataModel_Index.h"
#include "SurveyDocument.h"
#include "Data_Calc.h"
#include "Data_CalcTimeWindow.h"
#include "Data_Line.h"
#include "Data_Point.h"
#include "Data_Project.h"
#include "Data_Sample.h"
#include "Data_WorkSet.h"
#include "Form_1DGraph.h"
#include "Form_ProjectIndex.h"
#include "Form_Recordings.h"
#include "KIVO_Collection.h"
#include "LibKIVO.h"
#include "PointProcessor.h"

#include <QDockWidget>
#include <QPushButton>
#include <QTableWidget>
#include <QTreeView>
#include <QUndoStack>
#include <QtCharts/QLineSeries>
#include <QtCharts/QScatterSeries>

#include <cmath>

namespace {

// Four recordings per station is the count that the table rows, the chart series and the stored
// USE vectors are checked against below.
SurveyPlan recordingsPlan()
{
    SurveyPlan plan;
    plan.lines = 1;
    plan.stations = 6;
    plan.recordings = 4;
    // The system's own transient, so that the calibration file matters.
    plan.selfTransient = true;
    return plan;
}

// The station processed on its first open in a copy of the project where only
// the used samples keep USE 1: the nine channel columns.
QVector<QByteArray> firstOpenOfCopy(const QString &copy, int pointId, const QVector<int> &offSampleIds,
                                    const QString &calibrateNo)
{
    // Any failure returns this empty vector, so the caller's check for nine columns fails instead
    // of comparing partial data.
    QVector<QByteArray> blobs;
    LibKIVO kivo;
    // Works on the copy only, through its own LibKIVO instance, so the project the window has open
    // is not touched.
    if (!kivo.SetSQLiteName(copy))
        return blobs;
    kivo.RegisterObject(Data_Project::staticMetaObject);
    kivo.RegisterObject(Data_Line::staticMetaObject);
    kivo.RegisterObject(Data_Point::staticMetaObject);
    kivo.RegisterObject(Data_Sample::staticMetaObject);
    kivo.RegisterObject(Data_WorkSet::staticMetaObject);
    // One UPDATE per switched-off sample, straight in the copy's table; an empty list leaves every
    // sample used, and a failed query gives up with no columns.
    for (int id : offSampleIds) {
        QSqlQuery q(*kivo.Database());
        q.prepare(QStringLiteral("UPDATE Data_Sample SET USE = 0 WHERE ID = ?"));
        q.addBindValue(id);
        if (!q.exec())
            return blobs;
    }
    Data_Calc calc;
    Data_CalcTimeWindow timeWindow;
    QVector<double> calTimes, calValues;
    // Anything other than CalibrationLoaded gives no columns, since the plan's transient makes the
    // calibration part of the expected result.
    if (calc.loadCalibration(calTimes, calValues, calibrateNo) != Data_Calc::CalibrationLoaded)
        return blobs;
    PointProcessor processor(&calc, &timeWindow);
    processor.setCalibration(calTimes, calValues);
    // The collection is filtered on the station's ID and must hold exactly that one point before
    // it is processed.
    KIVO_Collection<Data_Point> points(&kivo, QStringLiteral("ID"), QString::number(pointId));
    if (points.count() != 1 || processor.process(points.at(0)) != PointProcessor::Processed)
        return blobs;
    Data_Point *p = points.at(0);
    if (p->isCalibrated() != 1)
        return blobs;
    // Ov18, Log10 and Log20, each as value, raw and time columns; this order must match the stored
    // blobs that the test compares it with.
    return {p->dataRecvOv18(),  p->dataRecvOv18Raw(),  p->dataTimeRecvOv18(),
            p->dataRecvLog10(), p->dataRecvLog10Raw(), p->dataTimeRecvLog10(),
            p->dataRecvLog20(), p->dataRecvLog20Raw(), p->dataTimeRecvLog20()};
}

// Reads the USE flag of each of a station's samples, in ID order, over a separate read-only
// connection; it returns an empty vector if the file does not open or the query fails.
QVector<int> storedSampleUse(const QString &path, int pointId)
{
    QVector<int> use;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("e2e-use"));
        db.setDatabaseName(path);
        db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_READONLY"));
        if (db.open()) {
            QSqlQuery q(db);
            q.prepare(QStringLiteral("SELECT USE FROM Data_Sample WHERE Data_PointID = ? ORDER BY ID"));
            q.addBindValue(pointId);
            if (q.exec()) {
                while (q.next())
                    use << q.value(0).toInt();
            }
        }
        db.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("e2e-use"));
    return use;
}

} // namespace

class TestRecordings : public QObject
{
    Q_OBJECT

private slots:
    void switchOffReprocessAndUndo();
};

void TestRecordings::switchOffReprocessAndUndo()
{
    const SurveyPlan plan = recordingsPlan();
    WorkstationFixture fx(plan);
    QVERIFY(fx.isReady());
    // The calibration file is written before the project is copied and opened, so both the window
    // and the reference run can load it.
    QVERIFY(SurveyWriter(plan).writeCalibration(fx.filePath(SurveyWriter::calibrationFileName(plan))));
    const QString copy = fx.filePath(QStringLiteral("reference.OROVA"));
    // The copy is taken before the window first opens the project, so the reference is processed
    // from the same unprocessed state.
    QVERIFY(QFile::copy(fx.projectPath(), copy));

    MainWindow *window = fx.window();
    window->resize(1280, 900);
    window->show();
    QVERIFY(QTest::qWaitForWindowExposed(window));
    QVERIFY(fx.open());

    // The panel's edits go on the window's edit history.
    Form_Recordings *panel = window->recordingsPanel();
    QVERIFY(panel);
    QUndoStack *undo = window->undoStack();
    QVERIFY(undo);
    QCOMPARE(panel->undoStack(), undo);

    // Double-click the fourth station of the line.
    DataModel_Index *model = window->dataModelIndex();
    QTreeView *tree = window->projectIndexForm()->treeView();
    const QModelIndex lineIndex = model->index(0, 0);
    tree->expand(lineIndex);
    // Row 3 under the first line is the fourth station; the document lookup below uses the same
    // indices.
    const QModelIndex pointIndex = model->index(3, 0, lineIndex);
    tree->scrollTo(pointIndex);
    const QRect rect = tree->visualRect(pointIndex);
    // A click, then the double-click and a release, make up a full double-click as the operator
    // gives it.
    QTest::mouseClick(tree->viewport(), Qt::LeftButton, Qt::NoModifier, rect.center());
    QTest::mouseDClick(tree->viewport(), Qt::LeftButton, Qt::NoModifier, rect.center());
    QTest::mouseRelease(tree->viewport(), Qt::LeftButton, Qt::NoModifier, rect.center());

    Data_Point *point = window->document()->lines()->at(0)->refDataPoint()->at(3);
    QVERIFY(point);
    const int pointId = point->id();
    const double lineName = window->document()->lines()->at(0)->name();
    // The pair of line name and station name is the key of the map that readStations returns.
    const auto key = qMakePair(lineName, point->name());
    QVERIFY(window->recordingsDock()->isVisible());
    QCOMPARE(panel->station(), point);
    QTableWidget *table = panel->table();
    QCOMPARE(table->rowCount(), plan.recordings);
    QCOMPARE(panel->recordingSeries().size(), plan.recordings);
    QVERIFY(panel->stackSeries());
    QVERIFY(panel->recordings().isCalibrated());

    // Each channel's standard error is drawn on the decay chart.
    Form_1DGraph *pointView = window->pointView();
    QVERIFY(!pointView->errorBars().isEmpty());

    // A snapshot of the file before any edit, for checking that switching a recording off writes
    // nothing.
    const StoredStations original = readStations(fx.projectPath());
    QVERIFY(original.contains(key));

    // --- switch the second recording off in the list: the file is untouched ---
    const int offRow = 1;
    // The sample ID is taken while the row is still used; the reference run switches the same
    // sample off in the copy.
    const int offSample = panel->recordings().recording(offRow).sampleId;
    table->item(offRow, Form_Recordings::UseColumn)->setCheckState(Qt::Unchecked);
    QVERIFY(!panel->isUsed(offRow));
    QCOMPARE(panel->pendingCount(), 1);
    QCOMPARE(undo->count(), 1);
    QVERIFY(window->isWindowModified());
    // The station name is formatted with one decimal, and the recording number is one-based: row 1
    // is recording 2.
    QCOMPARE(undo->undoText(), QStringLiteral("停用测点 %1 的记录 2").arg(point->name(), 0, 'f', 1));
    QCOMPARE(readStations(fx.projectPath()), original);
    // All four flags in the file are still 1 while the switch is only pending.
    QCOMPARE(storedSampleUse(fx.projectPath(), pointId), QVector<int>(plan.recordings, 1));
    QPen offPen = panel->recordingSeries().at(offRow)->pen();
    QCOMPARE(offPen.color(), QColor(165, 165, 165));

    // --- an edit saved earlier: the confirmation names it; Cancel changes nothing ---
    {
        // Stores an earlier edit outside the undo stack: the third value of the first channel is
        // scaled by 1.5 and committed to the file, which the undo count of 1 at the check below
        // confirms.
        QVector<double> values, times, raw;
        point->GetChannelData(0, values, times, raw, 0.0);
        values[2] *= 1.5;
        point->SetEditedChannelValues(0, values);
        point->commit();
    }
    // This is the state that undoing the reprocessing must bring back, edit included.
    const StoredStations edited = readStations(fx.projectPath());
    const int messagesBefore = fx.user().messages.size();
    // The queued answer is used by the confirmation that the button asks.
    fx.user().questionAnswers.enqueue(QMessageBox::Cancel);
    QTest::mouseClick(panel->reprocessButton(), Qt::LeftButton);
    QCOMPARE(fx.user().messages.size(), messagesBefore + 1);
    QCOMPARE(fx.user().messages.last().kind, QStringLiteral("question"));
    QVERIFY2(fx.user().messages.last().text.contains(QStringLiteral("已保存的编辑值 1 个")),
             qPrintable(fx.user().messages.last().text));
    QCOMPARE(readStations(fx.projectPath()), edited);
    QCOMPARE(undo->count(), 1);

    // --- Yes: the station is reprocessed from the three used recordings ---
    fx.user().questionAnswers.enqueue(QMessageBox::Yes);
    QTest::mouseClick(panel->reprocessButton(), Qt::LeftButton);
    QCOMPARE(fx.user().messages.size(), messagesBefore + 2);
    QCOMPARE(fx.user().messages.last().kind, QStringLiteral("question"));
    // Reprocessing is the second command, and it takes up the pending switch.
    QCOMPARE(undo->count(), 2);
    QCOMPARE(panel->pendingCount(), 0);

    // With offRow 1 and four recordings, the expected flags are 1, 0, 1, 1.
    QVector<int> expectedUse(plan.recordings, 1);
    expectedUse[offRow] = 0;
    QCOMPARE(storedSampleUse(fx.projectPath(), pointId), expectedUse);
    const StoredStations reprocessed = readStations(fx.projectPath());
    const QVector<QByteArray> reference =
        firstOpenOfCopy(copy, pointId, {offSample}, plan.calibrateNo);
    QCOMPARE(reference.size(), 9);
    // The stored channels equal, byte for byte, those of the copy processed with the same sample
    // off.
    QCOMPARE(reprocessed.value(key).blobs, reference);
    QVERIFY(reprocessed.value(key).blobs != original.value(key).blobs);
    // Every other station is as it was.
    for (auto it = original.cbegin(); it != original.cend(); ++it) {
        if (it.key() != key)
            QCOMPARE(reprocessed.value(it.key()), it.value());
    }
    // The point view shows the new channels again, with their error bars.
    QVERIFY(pointView->isVisible());
    // The chart plots magnitudes, so the first decoded value is compared through fabs.
    const QVector<double> newValues = SurveyWriter::decode(reference.at(0));
    QCOMPARE(pointView->decayPoints()->count(), newValues.size());
    QCOMPARE(pointView->decayPoints()->at(0).y(), std::fabs(newValues.at(0)));
    QVERIFY(!pointView->errorBars().isEmpty());
    QVERIFY(!panel->isUsed(offRow));

    // --- undo the reprocessing: channels (RAW included) and USE flags as before ---
    undo->undo();
    QCOMPARE(readStations(fx.projectPath()), edited);
    QCOMPARE(storedSampleUse(fx.projectPath(), pointId), QVector<int>(plan.recordings, 1));
    QCOMPARE(panel->pendingCount(), 1);
    QVERIFY(!panel->isUsed(offRow));
    // Redo writes the reprocessed state again.
    undo->redo();
    QCOMPARE(readStations(fx.projectPath()).value(key).blobs, reference);
    // Undo both: the switch is gone too.
    undo->undo();
    undo->undo();
    QCOMPARE(panel->pendingCount(), 0);
    QVERIFY(panel->isUsed(offRow));
    QCOMPARE(table->item(offRow, Form_Recordings::UseColumn)->checkState(), Qt::Checked);
    QCOMPARE(readStations(fx.projectPath()), edited);
    // Unmodified, because the 1.5 edit was committed outside the stack and everything on the stack
    // has been undone.
    QVERIFY(!window->isWindowModified());
}

QTEST_MAIN(TestRecordings)
#include "tst_recordings.moc"
