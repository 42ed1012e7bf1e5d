// SPDX-License-Identifier: GPL-3.0-or-later
// The survey document without widgets: one selection, the save of the shown
// station's edits into the project file (exactly the columns it owns), a
// refused write reported in the result, and closing forgetting everything.
#include "ChannelMaskEdits.h"
#include "ChannelMaskStore.h"
#include "KIVO_Collection.h"
#include "StationRenameCommand.h"
#include "StationState.h"
#include "StationUseCommand.h"
#include "SurveyDocument.h"
#include "TEMSampleMODES.h"

#include "../model/SurveyFixture.h"

#include <QSignalSpy>
#include <QUndoCommand>
#include <QUndoStack>
#include <QtTest>

namespace
{

// Indexed by table: the SAMPLE_OV18, SAMPLE_LOG10 and SAMPLE_LOG20 values are used directly as
// indices into this list and into StoredPoint's arrays.
const char *const kModeSuffix[] = {"OV18", "LOG10", "LOG20"};

// Five channels for each of the three tables: times, shown values and raw values, in parallel
// arrays.
struct StoredPoint {
    QVector<double> times[3];
    QVector<double> values[3];
    QVector<double> raw[3];
};

StoredPoint storedPoint()
{
    StoredPoint s;
    // Each table has its own channel times. Counting channels before a start time gives the
    // keptInFront numbers of the save tests, e.g. OV18 has 82.54 and 90.85 before 100.
    s.times[0] = {82.54042, 90.85176, 100, 112.8838, 127.4275};
    s.times[1] = {80, 100, 125.8925, 158.4893, 199.5262};
    s.times[2] = {80, 89.12509, 100, 112.2018, 125.8925};
    for (int m = 0; m < 3; ++m) {
        for (int i = 0; i < 5; ++i) {
            // Value i of table m is (m + 1) * 1e-3 / (i + 1); for example LOG10 channel 2 is 2e-3
            // / 3. Raw values are 1.1 times larger, so a write to the wrong column changes bytes
            // visibly.
            s.values[m].append((m + 1) * 1e-3 / (i + 1));
            s.raw[m].append((m + 1) * 1.1e-3 / (i + 1));
        }
    }
    return s;
}

// One line (NAME 3, SampleMode 0) holding one point (NAME 110, USE 1) with
// channel arrays in all three modes.
int addStoredPoint(SurveyFixture &fixture, const StoredPoint &s)
{
    // Builds parallel column and value lists, then appends the three encoded arrays of each table.
    // The returned point ID is used to read the row back.
    const int line = fixture.addLine(3, 0);
    QStringList columns = {QStringLiteral("NAME"), QStringLiteral("USE"), QStringLiteral("TYPE"),
                           QStringLiteral("IsSampled"), QStringLiteral("Data_LineID")};
    QVariantList values = {110.0, 1, 0, 1, line};
    for (int m = 0; m < 3; ++m) {
        const QString suffix = QLatin1String(kModeSuffix[m]);
        columns << QStringLiteral("DATA_RECV_") + suffix << QStringLiteral("DATA_RECV_%1RAW").arg(suffix)
                << QStringLiteral("DATA_TIMERECV_") + suffix;
        values << ArrayCodec::encode(s.values[m]) << ArrayCodec::encode(s.raw[m])
               << ArrayCodec::encode(s.times[m]);
    }
    return fixture.insert(QStringLiteral("Data_Point"), columns, values);
}

QVariant column(const QSqlDatabase &db, const QString &table, const QString &name, int id)
{
    QSqlQuery q(db);
    // The table and column names are spliced into the text, and only the ID is bound. An invalid
    // QVariant comes back when the query fails or no row matches.
    q.prepare(QStringLiteral("SELECT %1 FROM %2 WHERE ID = ?").arg(name, table));
    q.addBindValue(id);
    if (!q.exec() || !q.next())
        return QVariant();
    return q.value(0);
}

// Every channel column of the point, by name.
QMap<QString, QByteArray> channelColumns(const QSqlDatabase &db, int pointId)
{
    QMap<QString, QByteArray> result;
    for (const char *suffix : kModeSuffix) {
        const QString s = QLatin1String(suffix);
        for (const QString &name :
             {QStringLiteral("DATA_RECV_") + s, QStringLiteral("DATA_RECV_%1RAW").arg(s),
              QStringLiteral("DATA_TIMERECV_") + s})
            result.insert(name, column(db, QStringLiteral("Data_Point"), name, pointId).toByteArray());
    }
    return result;
}

// What the point view shows from startTime on, each value doubled: the
// edit buffer a drag of every channel leaves.
StationEdits doubledFrom(Data_Point *point, int mode, double startTime, bool used = true, double name = 110)
{
    QVector<double> values, times, raw;
    // GetChannelData is given the start time, so only the channels from that time on are doubled.
    // This matches what the view would hand back after a drag.
    point->GetChannelData(mode, values, times, raw, startTime);
    StationEdits edits;
    for (double v : values)
        edits.shownValues.append(2 * v);
    edits.startTimeUs = startTime;
    edits.used = used;
    edits.name = name;
    return edits;
}

} // namespace

class TestSurveyDocument : public QObject
{
    Q_OBJECT

private slots:
    void selectionIsOneValue();
    void selectedStationFollowsTheLines_data();
    void selectedStationFollowsTheLines();
    void saveWritesOnlyTheModeColumn_data();
    void saveWritesOnlyTheModeColumn();
    void saveWritesStateAndRenamedName();
    void saveWithoutAValidPoint_data();
    void saveWithoutAValidPoint();
    void saveReportsARefusedWrite_data();
    void saveReportsARefusedWrite();
    void saveWritesTheEditedMask();
    void closeForgetsHistoryMaskAndSelection();
    void switchAndRenameUndoOnTheState();
};

void TestSurveyDocument::selectionIsOneValue()
{
    SurveyDocument document;
    // The spy counts each selectionChanged, so repeated identical selections can be shown to emit
    // nothing.
    QSignalSpy changed(&document, &SurveyDocument::selectionChanged);
    QVERIFY(!document.selection().hasStation());

    document.select({2, 5, SAMPLE_LOG20});
    QCOMPARE(changed.count(), 1);
    QCOMPARE(changed.at(0).at(0).value<StationSelection>(), (StationSelection{2, 5, SAMPLE_LOG20}));
    QVERIFY(document.selection().hasStation());

    // The same station again is no change; another table is.
    document.select({2, 5, SAMPLE_LOG20});
    QCOMPARE(changed.count(), 1);
    document.select({2, 5, SAMPLE_LOG10});
    QCOMPARE(changed.count(), 2);
    QCOMPARE(document.selection().mode, int(SAMPLE_LOG10));
}

void TestSurveyDocument::selectedStationFollowsTheLines_data()
{
    QTest::addColumn<int>("line");
    QTest::addColumn<int>("point");
    QTest::addColumn<bool>("lineFound");
    QTest::addColumn<bool>("pointFound");

    QTest::newRow("the station") << 0 << 0 << true << true;
    QTest::newRow("point past the end") << 0 << 1 << true << false;
    QTest::newRow("negative point") << 0 << -1 << true << false;
    QTest::newRow("line past the end") << 1 << 0 << false << false;
    QTest::newRow("negative line") << -1 << 0 << false << false;
}

void TestSurveyDocument::selectedStationFollowsTheLines()
{
    QFETCH(int, line);
    QFETCH(int, point);
    QFETCH(bool, lineFound);
    QFETCH(bool, pointFound);

    SurveyFixture fixture;
    QVERIFY(fixture.isReady());
    const int pointId = addStoredPoint(fixture, storedPoint());
    KIVO_Collection<Data_Line> lines(fixture.kivo());
    SurveyDocument document;
    // Selecting before a project is set must not resolve anything, because there are no lines to
    // index.
    document.select({line, point, SAMPLE_OV18});
    // Without the project's lines nothing is selected.
    QVERIFY(!document.selectedLine());
    document.setProject(fixture.kivo(), &lines);
    // Once the lines are known, the stored selection is resolved by index. Out-of-range or
    // negative indices yield null pointers instead of clamping.
    QCOMPARE(document.selectedLine() != nullptr, lineFound);
    QCOMPARE(document.selectedPoint() != nullptr, pointFound);
    if (pointFound)
        QCOMPARE(document.selectedPoint()->id(), pointId);
}

void TestSurveyDocument::saveWritesOnlyTheModeColumn_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<double>("startTime");
    QTest::addColumn<int>("keptInFront"); // stored channels earlier than startTime

    // keptInFront counts stored channels before the start time. LOG10 has only 80 before 100.
    // LOG20 from 112 keeps 80, 89.1 and 100. A start of 0 keeps none.
    QTest::newRow("OV18") << int(SAMPLE_OV18) << 100.0 << 2;
    QTest::newRow("LOG10") << int(SAMPLE_LOG10) << 100.0 << 1;
    QTest::newRow("LOG20") << int(SAMPLE_LOG20) << 100.0 << 2;
    QTest::newRow("LOG20 from a later start") << int(SAMPLE_LOG20) << 112.0 << 3;
    QTest::newRow("LOG10 with every channel shown") << int(SAMPLE_LOG10) << 0.0 << 0;
    // Mode 5 is outside the three tables. Its keptInFront is never used because the test returns
    // before building an expectation.
    QTest::newRow("unknown mode stores no values") << 5 << 100.0 << -1;
}

void TestSurveyDocument::saveWritesOnlyTheModeColumn()
{
    QFETCH(int, mode);
    QFETCH(double, startTime);
    QFETCH(int, keptInFront);

    SurveyFixture fixture;
    QVERIFY(fixture.isReady());
    const StoredPoint stored = storedPoint();
    const int pointId = addStoredPoint(fixture, stored);
    const QMap<QString, QByteArray> before = channelColumns(fixture.db(), pointId);

    KIVO_Collection<Data_Line> lines(fixture.kivo());
    SurveyDocument document;
    document.setProject(fixture.kivo(), &lines);
    document.select({0, 0, mode});
    Data_Line *line = document.selectedLine();
    QVERIFY(line);
    line->db_ref();
    Data_Point *point = document.selectedPoint();
    QVERIFY(point);

    // Unknown modes show LOG10's channels here, just to have something to edit.
    const int shownMode = mode <= 2 ? mode : int(SAMPLE_LOG10);
    const StationEdits edits = doubledFrom(point, shownMode, startTime);
    QVERIFY(!edits.shownValues.isEmpty());

    QSignalSpy renamed(&document, &SurveyDocument::stationRenamed);
    const StationSaveResult result = document.saveStation(edits);
    QVERIFY2(result.saved, qPrintable(result.message));
    // Saving emits stationRenamed even though the name stays 110.
    QCOMPARE(renamed.count(), 1);

    // The line's SampleMode takes the selected mode, even the unknown 5.
    QCOMPARE(
        column(fixture.db(), QStringLiteral("Data_Line"), QStringLiteral("SampleMode"), line->id()).toInt(),
        mode);
    const QMap<QString, QByteArray> after = channelColumns(fixture.db(), pointId);
    const QString edited =
        mode <= 2 ? QStringLiteral("DATA_RECV_%1").arg(QLatin1String(kModeSuffix[mode])) : QString();
    // Every channel column other than the one belonging to the shown table must be byte-identical.
    // For mode 5 no column is exempt.
    for (auto it = before.cbegin(); it != before.cend(); ++it) {
        if (it.key() != edited)
            QVERIFY2(after.value(it.key()) == it.value(), qPrintable(it.key() + QStringLiteral(" changed")));
    }
    if (edited.isEmpty())
        return;

    // The written column keeps the stored values before the start time and replaces the rest with
    // the edited ones. For LOG20 from 112, that is three stored values followed by two doubled
    // ones.
    QVector<double> expected = stored.values[mode].mid(0, keptInFront) + edits.shownValues;
    const QVector<double> written = ArrayCodec::decode(after.value(edited));
    QCOMPARE(written, expected);
    // Still parallel to the stored channel times.
    QCOMPARE(written.size(), stored.times[mode].size());
}

void TestSurveyDocument::saveWritesStateAndRenamedName()
{
    SurveyFixture fixture;
    QVERIFY(fixture.isReady());
    const int pointId = addStoredPoint(fixture, storedPoint());
    KIVO_Collection<Data_Line> lines(fixture.kivo());
    SurveyDocument document;
    document.setProject(fixture.kivo(), &lines);
    document.select({0, 0, SAMPLE_OV18});
    document.selectedLine()->db_ref();

    // No shown values are set, so this save changes only USE and NAME, not channel data.
    StationEdits edits;
    edits.startTimeUs = 100;
    edits.used = false;
    edits.name = 1005;
    QSignalSpy renamed(&document, &SurveyDocument::stationRenamed);
    QVERIFY(document.saveStation(edits).saved);
    QCOMPARE(renamed.count(), 1);
    // The rename signal carries the line index, the point index and the new name.
    QCOMPARE(renamed.at(0).at(0).toInt(), 0);
    QCOMPARE(renamed.at(0).at(1).toInt(), 0);
    QCOMPARE(renamed.at(0).at(2).toDouble(), 1005.0);
    QCOMPARE(column(fixture.db(), QStringLiteral("Data_Point"), QStringLiteral("NAME"), pointId).toDouble(),
             1005.0);
    QCOMPARE(column(fixture.db(), QStringLiteral("Data_Point"), QStringLiteral("USE"), pointId).toInt(), 0);

    // Switching the point back on and saving again stores USE 1.
    edits.used = true;
    QVERIFY(document.saveStation(edits).saved);
    QCOMPARE(column(fixture.db(), QStringLiteral("Data_Point"), QStringLiteral("USE"), pointId).toInt(), 1);
    QCOMPARE(column(fixture.db(), QStringLiteral("Data_Point"), QStringLiteral("NAME"), pointId).toDouble(),
             1005.0);
}

// When the selection does not resolve to a point, saving still reports success with no message.
// lineWritten marks the rows where the line index alone resolves, so the line's SampleMode is
// updated.
void TestSurveyDocument::saveWithoutAValidPoint_data()
{
    QTest::addColumn<bool>("withLines");
    QTest::addColumn<int>("line");
    QTest::addColumn<int>("point");
    QTest::addColumn<bool>("lineWritten");

    QTest::newRow("no lines") << false << 0 << 0 << false;
    QTest::newRow("line index past the end") << true << 1 << 0 << false;
    QTest::newRow("negative line index") << true << -1 << 0 << false;
    QTest::newRow("point index past the end") << true << 0 << 1 << true;
    QTest::newRow("negative point index") << true << 0 << -1 << true;
}

void TestSurveyDocument::saveWithoutAValidPoint()
{
    QFETCH(bool, withLines);
    QFETCH(int, line);
    QFETCH(int, point);
    QFETCH(bool, lineWritten);

    SurveyFixture fixture;
    QVERIFY(fixture.isReady());
    const int pointId = addStoredPoint(fixture, storedPoint());
    const QMap<QString, QByteArray> before = channelColumns(fixture.db(), pointId);
    KIVO_Collection<Data_Line> lines(fixture.kivo());
    SurveyDocument document;
    document.setProject(fixture.kivo(), withLines ? &lines : nullptr);
    document.select({line, point, SAMPLE_LOG20});

    StationEdits edits;
    edits.shownValues = {1, 2, 3};
    edits.startTimeUs = 100;
    edits.used = false;
    edits.name = 999;
    QSignalSpy renamed(&document, &SurveyDocument::stationRenamed);
    const StationSaveResult result = document.saveStation(edits);
    QVERIFY(result.saved);
    QVERIFY(result.message.isEmpty());

    QCOMPARE(renamed.count(), 0);
    // The line row with ID 1 holds LOG20 only when a line was resolved, and keeps its initial 0
    // otherwise.
    QCOMPARE(column(fixture.db(), QStringLiteral("Data_Line"), QStringLiteral("SampleMode"), 1).toInt(),
             lineWritten ? int(SAMPLE_LOG20) : 0);
    QCOMPARE(channelColumns(fixture.db(), pointId), before);
    QCOMPARE(column(fixture.db(), QStringLiteral("Data_Point"), QStringLiteral("NAME"), pointId).toDouble(),
             110.0);
    QCOMPARE(column(fixture.db(), QStringLiteral("Data_Point"), QStringLiteral("USE"), pointId).toInt(), 1);
}

void TestSurveyDocument::saveReportsARefusedWrite_data()
{
    QTest::addColumn<bool>("readOnly");
    QTest::newRow("read-only file") << true;
    QTest::newRow("locked database") << false;
}

void TestSurveyDocument::saveReportsARefusedWrite()
{
    QFETCH(bool, readOnly);

    SurveyFixture fixture;
    QVERIFY(fixture.isReady());
    const StoredPoint stored = storedPoint();
    const int pointId = addStoredPoint(fixture, stored);
    const QMap<QString, QByteArray> before = channelColumns(fixture.db(), pointId);

    // A second session on the same file, as the program would have it open.
    LibKIVO session;
    // The second session opens the file either read-only or with a busy timeout of 0. With the
    // timeout at 0, a locked file fails the write at once instead of waiting.
    session.SetConnectOptions(readOnly ? QStringLiteral("QSQLITE_OPEN_READONLY")
                                       : QStringLiteral("QSQLITE_BUSY_TIMEOUT=0"));
    QVERIFY(session.SetSQLiteName(fixture.path()));
    // The object types are registered before the collection reads the file, so the count below
    // sees the one line.
    session.RegisterObject(Data_Project::staticMetaObject);
    session.RegisterObject(Data_Line::staticMetaObject);
    session.RegisterObject(Data_Point::staticMetaObject);
    session.RegisterObject(Data_Sample::staticMetaObject);
    session.RegisterObject(Data_WorkSet::staticMetaObject);
    KIVO_Collection<Data_Line> lines(&session);
    QCOMPARE(lines.count(), 1);
    SurveyDocument document;
    document.setProject(&session, &lines);
    document.select({0, 0, SAMPLE_LOG10});
    document.selectedLine()->db_ref();
    const StationEdits edits = doubledFrom(document.selectedPoint(), SAMPLE_LOG10, 100);

    QSqlQuery lock(fixture.db());
    // An exclusive transaction on the fixture's own connection locks the file against the
    // document's session until the rollback below.
    if (!readOnly)
        QVERIFY(lock.exec(QStringLiteral("BEGIN EXCLUSIVE")));

    QSignalSpy renamed(&document, &SurveyDocument::stationRenamed);
    const StationSaveResult refused = document.saveStation(edits);
    if (!readOnly)
        QVERIFY(lock.exec(QStringLiteral("ROLLBACK")));

    // A refused save reports failure with a message, emits no rename and leaves every channel
    // column as it was.
    QVERIFY(!refused.saved);
    QVERIFY(!refused.message.isEmpty());
    QCOMPARE(renamed.count(), 0);
    QCOMPARE(channelColumns(fixture.db(), pointId), before);

    // Once the file accepts writes again, saving the same edits succeeds.
    if (!readOnly) {
        QVERIFY(document.saveStation(edits).saved);
        // LOG10 has one channel before 100, so one stored value stays in front of the doubled
        // ones.
        const QVector<double> expected = stored.values[SAMPLE_LOG10].mid(0, 1) + edits.shownValues;
        QCOMPARE(ArrayCodec::decode(
                     channelColumns(fixture.db(), pointId).value(QStringLiteral("DATA_RECV_LOG10"))),
                 expected);
    }
}

void TestSurveyDocument::saveWritesTheEditedMask()
{
    SurveyFixture fixture;
    QVERIFY(fixture.isReady());
    const int pointId = addStoredPoint(fixture, storedPoint());
    KIVO_Collection<Data_Line> lines(fixture.kivo());
    SurveyDocument document;
    document.setProject(fixture.kivo(), &lines);
    document.select({0, 0, SAMPLE_LOG10});
    document.selectedLine()->db_ref();

    ChannelMaskEdits *mask = document.maskEdits();
    // The mask edits start empty for this point and table. Channel 125.8925, a LOG10 time, is then
    // masked, making the buffer modified while nothing is yet stored.
    mask->reset(pointId, SAMPLE_LOG10, {});
    mask->setMasked(pointId, 125.8925, true);
    QVERIFY(mask->isModified());
    QVERIFY(ChannelMaskStore(fixture.kivo()).load(pointId, SAMPLE_LOG10).isEmpty());

    StationEdits edits;
    // Only the unchanged name is set, so the save has no channel values to write, yet it must
    // still store the mask.
    edits.name = 110;
    const StationSaveResult result = document.saveStation(edits);
    QVERIFY2(result.saved, qPrintable(result.message));
    QCOMPARE(ChannelMaskStore(fixture.kivo()).load(pointId, SAMPLE_LOG10), QVector<double>({125.8925}));
    // After a successful save the mask buffer counts as unmodified, since the store now matches
    // it.
    QVERIFY(!mask->isModified());
}

void TestSurveyDocument::closeForgetsHistoryMaskAndSelection()
{
    SurveyFixture fixture;
    QVERIFY(fixture.isReady());
    const int pointId = addStoredPoint(fixture, storedPoint());
    KIVO_Collection<Data_Line> lines(fixture.kivo());
    SurveyDocument document;
    document.setProject(fixture.kivo(), &lines);
    document.select({0, 0, SAMPLE_OV18});
    // Leaves a selection, a modified mask and an unclean history behind, so the close has
    // something to forget in each.
    document.maskEdits()->reset(pointId, SAMPLE_OV18, {});
    document.maskEdits()->setMasked(pointId, 100, true);
    document.undoStack()->push(new QUndoCommand(QStringLiteral("edit")));
    QVERIFY(!document.undoStack()->isClean());

    QSignalSpy changed(&document, &SurveyDocument::selectionChanged);
    document.closeProject();
    // Closing emits exactly one selectionChanged, for the selection cleared. The session, history
    // and mask point (-1) are reset with it.
    QCOMPARE(changed.count(), 1);
    QVERIFY(!document.selection().hasStation());
    QVERIFY(!document.selectedPoint());
    QVERIFY(!document.session());
    QCOMPARE(document.undoStack()->count(), 0);
    QVERIFY(!document.maskEdits()->isModified());
    QCOMPARE(document.maskEdits()->pointId(), -1);
}

void TestSurveyDocument::switchAndRenameUndoOnTheState()
{
    SurveyDocument document;
    StationState *state = document.stationState();
    QUndoStack *history = document.undoStack();
    state->reset(true, 110);
    QSignalSpy used(state, &StationState::usedChanged);
    QSignalSpy named(state, &StationState::nameChanged);

    // The user's switch and rename are applied, then pushed: the push does
    // not apply them a second time.
    state->setUsed(false);
    // The command receives the new and old values but does not apply them again on push. Each spy
    // therefore counts only the direct set, one emission each.
    history->push(new StationUseCommand(state, false, 110));
    state->setName(1005);
    history->push(new StationRenameCommand(state, 110, 1005));
    QCOMPARE(used.count(), 1);
    QCOMPARE(named.count(), 1);
    // The undo text of the latest command names both the old and the new point name.
    QCOMPARE(history->undoText(), QStringLiteral("修改点号 110 → 1005"));

    history->undo();
    QCOMPARE(state->name(), 110.0);
    QCOMPARE(named.last().first().toDouble(), 110.0);
    // The second undo reverses the switch, returning to the state the history was clean at.
    history->undo();
    QVERIFY(state->used());
    QCOMPARE(used.last().first().toBool(), true);
    // Back where the file is: a discard to the clean index ends here too.
    QVERIFY(history->isClean());

    history->redo();
    history->redo();
    QVERIFY(!state->used());
    QCOMPARE(state->name(), 1005.0);
    // Each spy counts the direct set, the undo and the redo. For used that is false, true, false:
    // three emissions.
    QCOMPARE(used.count(), 3);
    QCOMPARE(named.count(), 3);
}

QTEST_GUILESS_MAIN(TestSurveyDocument)
#include "tst_surveydocument.moc"
