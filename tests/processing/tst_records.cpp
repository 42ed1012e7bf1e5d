// SPDX-License-Identifier: GPL-3.0-or-later
// Value records and selectors travelling between engines, dialogs and views.
#include "DataType_ResultData.h"
#include "GridPattern.h"
#include "InvParam.h"
#include "SampleRecord.h"
#include "TEMSampleMODES.h"

#include <QSignalSpy>
#include <QtTest>

// Emits every record type the program sends through signals.
class RecordSender : public QObject
{
    Q_OBJECT

signals:
    // Each signal passes a record by value or by const reference. QSignalSpy stores the arguments
    // as QVariant, so these types must be declared metatypes for the later value<T>() calls to
    // work.
    void paramChanged(InvParam param);
    void modeChanged(TEMSampleMODES mode);
    void gridChanged(GridPattern pattern, double length);
    void resultsReady(const QList<DataType_ResultData> &results);
    void recordsReady(const QList<SampleRecord> &records);
};

// Receives the same by signature text, as the program connects them.
class RecordReceiver : public QObject
{
    Q_OBJECT

public:
    InvParam param;
    // Starts at SAMPLE_OV18, which is 0, so the SAMPLE_LOG10 delivered in stringConnections shows
    // up as a change.
    TEMSampleMODES mode = SAMPLE_OV18;

public slots:
    // Goes through assignKeepingOffTime rather than operator=, so the receiver's own CurOffTime
    // survives. stringConnections relies on this: 8 stays and the sender's 99 is dropped.
    void onParam(InvParam p) { assignKeepingOffTime(param, p); }
    void onMode(TEMSampleMODES m) { mode = m; }
};

class TestRecords : public QObject
{
    Q_OBJECT

private slots:
    void enumerationValues();
    void invParamDefaults();
    void copyRule();
    void signalsCarryRecords();
    void stringConnections();
};

// Reordering or inserting enumerators shifts these integers, and every stored selector and combo
// index with them. These checks catch that.
void TestRecords::enumerationValues()
{
    // Combo box indexes and database column selectors.
    QCOMPARE(int(SAMPLE_OV18), 0);
    QCOMPARE(int(SAMPLE_LOG10), 1);
    QCOMPARE(int(SAMPLE_LOG20), 2);
    QCOMPARE(int(FixedGrid), 0);
    QCOMPARE(int(RecursiveGrid), 1);
}

void TestRecords::invParamDefaults()
{
    // Every default initializer is checked field by field. Changing any one of them fails here
    // before it silently changes what a fresh dialog shows.
    const InvParam p;
    QCOMPARE(p.InvMethod, TransformMethod::TransientRelaxation);
    QCOMPARE(p.TopoUsed, false);
    QVERIFY(p.TopoFile.isEmpty());
    QVERIFY(p.TopoPoints.isEmpty());
    QCOMPARE(p.LevelingMethod, 0);
    QCOMPARE(p.LevelingUsed, false);
    QCOMPARE(p.startPoint, -1.0);
    QCOMPARE(p.endPoint, -1.0);
    QCOMPARE(p.CurOffTime, 0.0);
    QCOMPARE(p.ConstraintParam, 0.0);

    // The result and sample records start with a zero point name or start time and empty lists.
    const DataType_ResultData r;
    QCOMPARE(r.pointName, 0.0);
    QVERIFY(r.depthList.isEmpty() && r.resistivityList.isEmpty());
    const SampleRecord s;
    QCOMPARE(s.startTime, 0LL);
    QVERIFY(s.times.isEmpty() && s.values.isEmpty());
}

// Dialog and main-window hand-overs keep the receiver's turn-off time; a plain
// copy takes the sender's.
void TestRecords::copyRule()
{
    // Every field gets a non-default value. A field that the assignment left out would then keep
    // the receiver's default and fail its comparison.
    InvParam sender;
    sender.ConstraintParam = 1.5;
    sender.SmoothParam = 2;
    sender.MinTopo = 300;
    sender.TopoUsed = true;
    sender.TopoFile = QStringLiteral("topo.dat");
    sender.TopoPoints = {QPointF(1, 10), QPointF(2, 20)};
    sender.InvMethod = TransformMethod::TunnelFace;
    sender.CurOffTime = 425;
    sender.BaseResistivity = 100;
    sender.startTime = 80;
    sender.endTime = 9000;
    sender.LevelingMethod = 2;
    sender.LevelingUsed = true;
    sender.startPoint = 10;
    sender.endPoint = 90;

    // The receiver's 17 differs from the sender's 425. Afterwards only CurOffTime may still hold
    // the receiver's value, and every other field must equal the sender's.
    InvParam receiver;
    receiver.CurOffTime = 17;
    assignKeepingOffTime(receiver, sender);
    QCOMPARE(receiver.CurOffTime, 17.0);
    QCOMPARE(receiver.ConstraintParam, 1.5);
    QCOMPARE(receiver.SmoothParam, 2.0);
    QCOMPARE(receiver.MinTopo, 300.0);
    QCOMPARE(receiver.TopoUsed, true);
    QCOMPARE(receiver.TopoFile, QStringLiteral("topo.dat"));
    QCOMPARE(receiver.TopoPoints, sender.TopoPoints);
    QCOMPARE(receiver.InvMethod, TransformMethod::TunnelFace);
    QCOMPARE(receiver.BaseResistivity, 100.0);
    QCOMPARE(receiver.startTime, 80.0);
    QCOMPARE(receiver.endTime, 9000.0);
    QCOMPARE(receiver.LevelingMethod, 2);
    QCOMPARE(receiver.LevelingUsed, true);
    QCOMPARE(receiver.startPoint, 10.0);
    QCOMPARE(receiver.endPoint, 90.0);

    // Plain operator= copies CurOffTime as well, giving 425, so the keep-off-time rule lives only
    // in assignKeepingOffTime.
    InvParam full;
    full = sender;
    QCOMPARE(full.CurOffTime, 425.0);
}

void TestRecords::signalsCarryRecords()
{
    // Sender and spies live on the same thread, so the spies record each emit synchronously and
    // the counts can be read right after the emits.
    RecordSender sender;
    QSignalSpy paramSpy(&sender, &RecordSender::paramChanged);
    QSignalSpy modeSpy(&sender, &RecordSender::modeChanged);
    QSignalSpy gridSpy(&sender, &RecordSender::gridChanged);
    QSignalSpy resultSpy(&sender, &RecordSender::resultsReady);
    QSignalSpy recordSpy(&sender, &RecordSender::recordsReady);
    QVERIFY(paramSpy.isValid() && modeSpy.isValid() && gridSpy.isValid());
    QVERIFY(resultSpy.isValid() && recordSpy.isValid());

    InvParam p;
    p.MinTopo = 55;
    // A non-empty QPointF list checks that container members survive the QVariant round trip, not
    // only scalars.
    p.TopoPoints = {QPointF(3, 4)};
    emit sender.paramChanged(p);
    emit sender.modeChanged(SAMPLE_LOG20);
    emit sender.gridChanged(RecursiveGrid, 1.5);
    DataType_ResultData r;
    r.pointName = 12;
    r.depthList = {0, -5};
    r.resistivityList = {100, 200};
    emit sender.resultsReady({r});
    SampleRecord s;
    s.type = 3;
    s.times = {10, 20};
    s.values = {1, 2};
    // 1234567890123 is far above 2^31, so a 32-bit field or conversion would show up as a
    // different start time.
    s.startTime = 1234567890123LL;
    emit sender.recordsReady({s});

    QCOMPARE(paramSpy.count(), 1);
    // Unpacks the first argument of the first recorded emission from the QVariant the spy stored.
    const InvParam gotParam = paramSpy.at(0).at(0).value<InvParam>();
    QCOMPARE(gotParam.MinTopo, 55.0);
    QCOMPARE(gotParam.TopoPoints, p.TopoPoints);
    QCOMPARE(modeSpy.at(0).at(0).value<TEMSampleMODES>(), SAMPLE_LOG20);
    QCOMPARE(gridSpy.at(0).at(0).value<GridPattern>(), RecursiveGrid);
    QCOMPARE(gridSpy.at(0).at(1).toDouble(), 1.5);
    const auto results = resultSpy.at(0).at(0).value<QList<DataType_ResultData> >();
    QCOMPARE(results.size(), 1);
    QCOMPARE(results.at(0).pointName, 12.0);
    QCOMPARE(results.at(0).resistivityList, r.resistivityList);
    const auto records = recordSpy.at(0).at(0).value<QList<SampleRecord> >();
    QCOMPARE(records.size(), 1);
    QCOMPARE(records.at(0).startTime, 1234567890123LL);
    QCOMPARE(records.at(0).values, s.values);
}

// Connections by signature text (and queued ones, which look the types up by
// the same names) find the record types.
void TestRecords::stringConnections()
{
    RecordSender sender;
    RecordReceiver receiver;
    receiver.param.CurOffTime = 8;
    // SIGNAL and SLOT match by normalized signature text, so connect returns false unless the type
    // names written here match the declared ones exactly.
    QVERIFY(connect(&sender, SIGNAL(paramChanged(InvParam)), &receiver, SLOT(onParam(InvParam))));
    QVERIFY(connect(&sender, SIGNAL(modeChanged(TEMSampleMODES)), &receiver,
                    SLOT(onMode(TEMSampleMODES))));
    InvParam p;
    p.CurOffTime = 99;
    p.BaseResistivity = 250;
    emit sender.paramChanged(p);
    emit sender.modeChanged(SAMPLE_LOG10);
    QCOMPARE(receiver.param.BaseResistivity, 250.0);
    // 8, not the emitted 99, because onParam keeps the receiver's turn-off time.
    QCOMPARE(receiver.param.CurOffTime, 8.0);
    QCOMPARE(receiver.mode, SAMPLE_LOG10);
}

// Creates a QCoreApplication, with no GUI, and runs every private slot of TestRecords in
// declaration order.
QTEST_GUILESS_MAIN(TestRecords)
#include "tst_records.moc"
