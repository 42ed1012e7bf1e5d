// SPDX-License-Identifier: GPL-3.0-or-later
#include "SurveyFixture.h"

#include "Data_Calc.h"
#include "KIVO_Collection.h"

#include <QMetaProperty>
#include <QSqlRecord>
#include <QtTest>

namespace
{

using Columns = QList<QPair<QString, QString>>; // name, declared SQL type

// These are the nine per-mode blob columns, current, raw and time for OV18, LOG10 and LOG20, in
// the order both the Data_Point table and its properties list them.
QStringList blobNames()
{
    return {QStringLiteral("DATA_RECV_OV18"),     QStringLiteral("DATA_RECV_OV18RAW"),
            QStringLiteral("DATA_TIMERECV_OV18"), QStringLiteral("DATA_RECV_LOG10"),
            QStringLiteral("DATA_RECV_LOG10RAW"), QStringLiteral("DATA_TIMERECV_LOG10"),
            QStringLiteral("DATA_RECV_LOG20"),    QStringLiteral("DATA_RECV_LOG20RAW"),
            QStringLiteral("DATA_TIMERECV_LOG20")};
}

// This parses "NAME TYPE, NAME TYPE, ..." into pairs. SkipEmptyParts drops empty items, and each
// item must be exactly a name and a type separated by one space, or parts.at(1) goes out of range.
Columns columnsOf(const QString &columnList)
{
    Columns out;
    const QStringList items = columnList.split(QLatin1Char(','), Qt::SkipEmptyParts);
    for (const QString &item : items) {
        const QStringList parts = item.trimmed().split(QLatin1Char(' '));
        out.append({parts.at(0), parts.at(1)});
    }
    return out;
}

// The persistent properties of a class (those with a DB class-info entry).
QStringList persistentNames(const QMetaObject &meta)
{
    QStringList names;
    // Class-info entries whose value is "DB" name the persistent properties, and they are returned
    // in class-info declaration order.
    for (int i = 0; i < meta.classInfoCount(); ++i) {
        if (QLatin1String(meta.classInfo(i).value()) == QLatin1String("DB"))
            names << QLatin1String(meta.classInfo(i).name());
    }
    return names;
}

// A distinct value for property number i of the given type.
QVariant sampleValue(int type, int i)
{
    // Each value depends on i, so two columns swapped in storage would read back wrong. The
    // long-long value is beyond 32 bits, so narrowing it to int would show. For example, i = 3
    // gives 10, 3.5 and "it's 3%".
    switch (type) {
    case QMetaType::Int:
        return 7 + i;
    case QMetaType::LongLong:
        return qlonglong(1000000000000LL + i);
    case QMetaType::Double:
        return 0.5 + i;
    case QMetaType::QString:
        return QStringLiteral("it's %1%").arg(i);
    case QMetaType::QByteArray:
        return ArrayCodec::encode({double(i), -0.25 * i});
    default:
        return QVariant();
    }
}

} // namespace

class TestEntities : public QObject
{
    Q_OBJECT

private slots:
    void tableColumnsFollowClassInfo_data();
    void tableColumnsFollowClassInfo();
    void indexes_data();
    void indexes();
    void propertyDeclarationOrder_data();
    void propertyDeclarationOrder();
    void initialValues_data();
    void initialValues();
    void appendedPointStoresInitialState();
    void everyPropertyRoundTrips();
    void writesMarkModifiedButReadsAndResetDoNot();
    void lazyColumnsLoadOnlyOnUpdate();
    void childCollectionsFollowTheParentKey();
    void setCalcReachesEverySample();

private:
    template <class T> void roundTrip();
};

void TestEntities::tableColumnsFollowClassInfo_data()
{
    QTest::addColumn<QString>("table");
    QTest::addColumn<QString>("columns");

    // Project and WorkSet share these five coil columns. The trailing ", " lets the string be
    // joined to what follows.
    const QString reals = QStringLiteral("SendCoil_Len REAL, SendCoil_Width REAL, SendCoil_Turns REAL, "
                                         "RecvCoil_Size REAL, RecvCoil_Gain REAL, ");
    // The column lists are compared in order, so a column moved within a table fails the test just
    // as a missing one does.
    QTest::newRow("project") << "Data_Project"
                             << QStringLiteral(
                                    "ID INTEGER, WorkConfig INTEGER, LineNoStart REAL, LineNoSetp REAL, "
                                    "PointNoStart REAL, PointNoStep REAL, ") +
                                    reals +
                                    QStringLiteral(
                                        "OffTime REAL, PointLen_D REAL, PointLen_R REAL, NOTE TEXT, "
                                        "CalibrateNo TEXT");
    QTest::newRow("workset") << "Data_WorkSet"
                             << QStringLiteral("ID INTEGER, WorkConfig INTEGER, ") + reals +
                                    QStringLiteral("NOTE TEXT");
    QTest::newRow("line")
        << "Data_Line"
        << "ID INTEGER, NAME REAL, TYPE INTEGER, USE INTEGER, NOTE TEXT, SampleMode INTEGER";
    QString point = QStringLiteral("ID INTEGER, NAME REAL, USE INTEGER, NOTE TEXT, TYPE INTEGER, "
                                   "IsSampled INTEGER, IsCalibrated INTEGER, ");
    for (const QString &blob : blobNames())
        point += blob + QStringLiteral(" BLOB, ");
    point += QStringLiteral("Data_LineID INTEGER");
    // In the table, Data_LineID comes after the blobs, while among the properties it comes before
    // them. Table column order is therefore not property order.
    QTest::newRow("point: Data_LineID last") << "Data_Point" << point;
    QTest::newRow("sample: lazy blobs keep their place")
        << "Data_Sample"
        << "ID INTEGER, StartTime INTEGER, DeviceType INTEGER, TYPE INTEGER, PERIOD INTEGER, DATA_RECV BLOB, "
           "DATA_RECV_POS BLOB, DATA_RECV_LEN BLOB, DATA_SEND BLOB, DATA_SOFF BLOB, SendFs REAL, "
           "SampleSendFs REAL, SampleOffFs REAL, RecvFs REAL, USE INTEGER, NOTE TEXT, Data_PointID INTEGER, "
           "Data_WorkSetID INTEGER";
}

void TestEntities::tableColumnsFollowClassInfo()
{
    QFETCH(QString, table);
    QFETCH(QString, columns);
    SurveyFixture f;
    QVERIFY(f.isReady());

    QSqlQuery q(f.db());
    // table_info returns one row per column in table order, with the columns name, type and pk.
    QVERIFY(q.exec(QStringLiteral("PRAGMA table_info(%1)").arg(table)));
    Columns actual;
    QString keyColumn;
    while (q.next()) {
        actual.append(
            {q.value(QStringLiteral("name")).toString(), q.value(QStringLiteral("type")).toString()});
        // If more than one column had pk 1, keyColumn would keep the last one. The compare below
        // expects the key to be ID alone.
        if (q.value(QStringLiteral("pk")).toInt() == 1)
            keyColumn = q.value(QStringLiteral("name")).toString();
    }
    QCOMPARE(actual, columnsOf(columns));
    QCOMPARE(keyColumn, QStringLiteral("ID"));
}

void TestEntities::indexes_data()
{
    QTest::addColumn<QString>("table");
    QTest::addColumn<QStringList>("expected");
    // Every table has an index on ID, and Point and Sample also have one on their parent key
    // column.
    QTest::newRow("project") << "Data_Project" << QStringList{"IDX_Data_Project_ID_"};
    QTest::newRow("workset") << "Data_WorkSet" << QStringList{"IDX_Data_WorkSet_ID_"};
    QTest::newRow("line") << "Data_Line" << QStringList{"IDX_Data_Line_ID_"};
    QTest::newRow("point") << "Data_Point"
                           << QStringList{"IDX_Data_Point_Data_LineID_", "IDX_Data_Point_ID_"};
    QTest::newRow("sample") << "Data_Sample"
                            << QStringList{"IDX_Data_Sample_Data_PointID_", "IDX_Data_Sample_ID_"};
}

void TestEntities::indexes()
{
    QFETCH(QString, table);
    QFETCH(QStringList, expected);
    SurveyFixture f;
    QVERIFY(f.isReady());

    QSqlQuery q(f.db());
    // ORDER BY name makes the list independent of the order in which the indexes were created.
    q.prepare(
        QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'index' AND tbl_name = ? ORDER BY name"));
    q.addBindValue(table);
    QVERIFY(q.exec());
    QStringList names;
    while (q.next())
        names << q.value(0).toString();
    QCOMPARE(names, expected);
}

void TestEntities::propertyDeclarationOrder_data()
{
    QTest::addColumn<QString>("className");
    QTest::addColumn<QStringList>("expected");

    QStringList point{"ID", "NAME", "USE", "NOTE", "TYPE", "IsSampled", "IsCalibrated", "Data_LineID"};
    point << blobNames() << QStringLiteral("REF_Data_Sample");
    QTest::newRow("line") << "Data_Line"
                          << QStringList{"ID", "NAME", "TYPE", "USE", "NOTE", "SampleMode", "REF_Data_Point"};
    QTest::newRow("point") << "Data_Point" << point;
    QTest::newRow("sample")
        << "Data_Sample"
        << QStringList{"ID",           "StartTime",    "DeviceType",    "TYPE",          "PERIOD",
                       "SendFs",       "RecvFs",       "DATA_RECV",     "DATA_RECV_POS", "DATA_RECV_LEN",
                       "SampleSendFs", "DATA_SEND",    "SampleOffFs",   "DATA_SOFF",     "USE",
                       "NOTE",         "Data_PointID", "Data_WorkSetID"};
}

void TestEntities::propertyDeclarationOrder()
{
    QFETCH(QString, className);
    QFETCH(QStringList, expected);
    // Only three class names are told apart; any other name falls back to Data_Sample.
    const QMetaObject *meta = className == QLatin1String("Data_Line")    ? &Data_Line::staticMetaObject
                              : className == QLatin1String("Data_Point") ? &Data_Point::staticMetaObject
                                                                         : &Data_Sample::staticMetaObject;
    QStringList names;
    // propertyCount includes inherited properties. QObject's objectName is skipped, so any other
    // inherited property would have to appear in the expected list.
    for (int i = 0; i < meta->propertyCount(); ++i) {
        const QString name = QLatin1String(meta->property(i).name());
        if (name != QLatin1String("objectName"))
            names << name;
    }
    QCOMPARE(names, expected);

    // The child collections are resettable so the base class can create them.
    for (int i = meta->propertyOffset(); i < meta->propertyCount(); ++i) {
        const QMetaProperty p = meta->property(i);
        if (QLatin1String(p.name()).startsWith(QLatin1String("REF_")))
            QVERIFY(p.isResettable() && !p.isWritable());
    }
}

void TestEntities::initialValues_data()
{
    QTest::addColumn<QString>("className");
    QTest::addColumn<QStringList>("minusOne");
    // An empty list means every numeric persistent property starts at 0.
    QTest::newRow("project") << "Data_Project" << QStringList{};
    QTest::newRow("workset") << "Data_WorkSet" << QStringList{};
    QTest::newRow("line") << "Data_Line" << QStringList{};
    QTest::newRow("point") << "Data_Point" << QStringList{"IsSampled", "IsCalibrated"};
    QTest::newRow("sample") << "Data_Sample" << QStringList{"Data_PointID", "Data_WorkSetID"};
}

void TestEntities::initialValues()
{
    QFETCH(QString, className);
    QFETCH(QStringList, minusOne);
    SurveyFixture f;
    QVERIFY(f.isReady());

    std::unique_ptr<KIVO_BaseObject> object;
    if (className == QLatin1String("Data_Project"))
        object.reset(new Data_Project(f.kivo()));
    else if (className == QLatin1String("Data_WorkSet"))
        object.reset(new Data_WorkSet(f.kivo()));
    else if (className == QLatin1String("Data_Line"))
        object.reset(new Data_Line(f.kivo()));
    else if (className == QLatin1String("Data_Point"))
        object.reset(new Data_Point(f.kivo()));
    else
        object.reset(new Data_Sample(f.kivo()));

    const QStringList names = persistentNames(*object->metaObject());
    // A lookup that found nothing would let the loop pass with no checks, so at least two names
    // are required.
    QVERIFY(names.size() > 1);
    for (const QString &name : names) {
        const QVariant value = object->property(name.toLatin1().constData());
        QVERIFY2(value.isValid(), qPrintable(name));
        const QByteArray what = (className + QLatin1Char('.') + name).toLatin1();
        // Text and blob properties must start empty. Every other type is compared as a double with
        // 0, or with -1 for the listed names.
        switch (value.userType()) {
        case QMetaType::QString:
        case QMetaType::QByteArray:
            QVERIFY2(value.toByteArray().isEmpty(), what.constData());
            break;
        default:
            QVERIFY2(value.toDouble() == (minusOne.contains(name) ? -1.0 : 0.0), what.constData());
        }
    }
    // Setting the initial values in the constructor must not count as a change.
    QVERIFY(!object->isModified());
}

void TestEntities::appendedPointStoresInitialState()
{
    SurveyFixture f;
    QVERIFY(f.isReady());
    const int lineId = f.addLine(3.0);

    // The collection loads the only Data_Line row, so at(0) is the line just inserted.
    KIVO_Collection<Data_Line> lines(f.kivo());
    Data_Line *line = lines.at(0);
    QVERIFY(line);
    // Appending through the line's child collection creates a row that already carries the line's
    // key.
    Data_Point *pos = line->refDataPoint()->append();
    QVERIFY(pos);
    QCOMPARE(pos->dataLineId(), lineId);

    QSqlQuery q(f.db());
    // The row is read back with plain SQL, so the check sees what was stored rather than the
    // object in memory.
    q.prepare(
        QStringLiteral("SELECT Data_LineID, IsSampled, IsCalibrated, USE FROM Data_Point WHERE ID = ?"));
    q.addBindValue(pos->id());
    QVERIFY(q.exec() && q.next());
    QCOMPARE(q.value(0).toInt(), lineId);
    // IsSampled and IsCalibrated are stored as -1, matching initialValues. USE is stored as 0,
    // while the fixture's addPoint default is 1.
    QCOMPARE(q.value(1).toInt(), -1);
    QCOMPARE(q.value(2).toInt(), -1);
    QCOMPARE(q.value(3).toInt(), 0);
}

// Every persistent property except ID is written through the property system and committed. The
// collection is then destroyed, and a second collection reads the row back and compares each
// value.
template <class T> void TestEntities::roundTrip()
{
    SurveyFixture f;
    QVERIFY(f.isReady());
    const QMetaObject &meta = T::staticMetaObject;
    const QStringList names = persistentNames(meta);
    {
        KIVO_Collection<T> written(f.kivo());
        T *pos = written.append();
        QVERIFY(pos);
        for (int i = 0; i < names.size(); ++i) {
            // ID is skipped because it is the key assigned when the row is appended.
            if (names.at(i) == QLatin1String("ID"))
                continue;
            // The value depends on the property's position in `names`, so the write here and the
            // compare below pick the same value.
            const QMetaProperty p = meta.property(meta.indexOfProperty(names.at(i).toLatin1().constData()));
            QVERIFY2(p.write(pos, sampleValue(p.userType(), i)), p.name());
        }
        QVERIFY(pos->isModified());
        pos->commit();
        QVERIFY(!pos->isModified());
    }

    KIVO_Collection<T> read(f.kivo());
    QCOMPARE(read.count(), 1);
    T *object = read.at(0);
    QVERIFY(object);
    // Classes with a DATA_RECV class-info entry hold columns that are only loaded on update(), so
    // those columns are loaded before comparing. update() is skipped if they are already loaded.
    if (object->isLazyLoaded() == false && meta.indexOfClassInfo("DATA_RECV") >= 0)
        object->update();
    for (int i = 0; i < names.size(); ++i) {
        if (names.at(i) == QLatin1String("ID"))
            continue;
        const QMetaProperty p = meta.property(meta.indexOfProperty(names.at(i).toLatin1().constData()));
        QCOMPARE(p.read(object), sampleValue(p.userType(), i));
    }
}

void TestEntities::everyPropertyRoundTrips()
{
    roundTrip<Data_Project>();
    roundTrip<Data_WorkSet>();
    roundTrip<Data_Line>();
    roundTrip<Data_Point>();
    roundTrip<Data_Sample>();
}

void TestEntities::writesMarkModifiedButReadsAndResetDoNot()
{
    SurveyFixture f;
    QVERIFY(f.isReady());
    // Sample mode 2 is nonzero, so the reset below visibly changes it.
    f.addLine(12.0, 2);

    KIVO_Collection<Data_Line> lines(f.kivo());
    Data_Line *line = lines.at(0);
    QVERIFY(line);
    QCOMPARE(line->sampleMode(), 2);
    QCOMPARE(line->name(), 12.0);
    // Reading every persistent property must leave the object unmodified.
    for (const QString &name : persistentNames(Data_Line::staticMetaObject))
        line->property(name.toLatin1().constData());
    QVERIFY(!line->isModified());

    // Resetting goes through the property system as the base class does it.
    const QMetaProperty mode =
        Data_Line::staticMetaObject.property(Data_Line::staticMetaObject.indexOfProperty("SampleMode"));
    QVERIFY(mode.isResettable());
    // The reset sets SampleMode back to 0 but is not counted as a change.
    QVERIFY(mode.reset(line));
    QCOMPARE(line->sampleMode(), 0);
    QVERIFY(!line->isModified());

    const int key = line->id();
    // Changing the key is not counted as a change. The original key is restored so that the commit
    // below targets the row that exists.
    line->setID(key + 100);
    QVERIFY(!line->isModified());
    line->setID(key);

    line->setSampleMode(1);
    QVERIFY(line->isModified());
    line->commit();
    QSqlQuery q(f.db());
    // There is only one line, so an unfiltered SELECT reads the committed row.
    QVERIFY(q.exec(QStringLiteral("SELECT SampleMode FROM Data_Line")) && q.next());
    QCOMPARE(q.value(0).toInt(), 1);

    // Each lazily loaded column counts as loaded once the program writes it.
    SurveyFixture g;
    QVERIFY(g.isReady());
    const int point = g.addPoint(g.addLine(1.0), 1.0);
    g.addSample(point, {});
    const QStringList lazy{"DATA_RECV", "DATA_RECV_POS", "DATA_RECV_LEN", "DATA_SEND", "DATA_SOFF"};
    // A new collection is loaded for each name, because once one column is written the sample
    // already reports itself as loaded and the next check would prove nothing.
    for (const QString &name : lazy) {
        KIVO_Collection<Data_Sample> samples(g.kivo());
        Data_Sample *sample = samples.at(0);
        QVERIFY(sample && !sample->isLazyLoaded());
        sample->setProperty(name.toLatin1().constData(), ArrayCodec::encode({1.0}));
        QVERIFY2(sample->isModified() && sample->isLazyLoaded(), qPrintable(name));
    }
}

void TestEntities::lazyColumnsLoadOnlyOnUpdate()
{
    SurveyFixture f;
    QVERIFY(f.isReady());
    const int point = f.addPoint(f.addLine(1.0), 1.0);
    // Each array holds different numbers, so a mix-up between columns would show after update().
    SurveyFixture::Sample s;
    s.deviceType = 1;
    s.sendFs = 2500.0;
    s.recv = {1.0, 2.0};
    s.recvPos = {3.0, 4.0};
    s.send = {5.0};
    s.soff = {6.0};
    f.addSample(point, s);

    KIVO_Collection<Data_Sample> samples(f.kivo());
    Data_Sample *sample = samples.at(0);
    QVERIFY(sample);
    QCOMPARE(sample->deviceType(), 1);
    QCOMPARE(sample->sendFs(), 2500.0);
    QCOMPARE(sample->dataPointId(), point);
    // The scalar columns are already loaded, but the array columns stay empty until update(),
    // although the row holds data.
    QVERIFY(sample->dataRecv().isEmpty());
    QVERIFY(sample->dataRecvPos().isEmpty());
    QVERIFY(sample->dataSend().isEmpty());
    QVERIFY(sample->dataSoff().isEmpty());

    sample->update();
    QCOMPARE(ArrayCodec::decode(sample->dataRecv()), QVector<double>({1.0, 2.0}));
    QCOMPARE(ArrayCodec::decode(sample->dataRecvPos()), QVector<double>({3.0, 4.0}));
    QCOMPARE(ArrayCodec::decode(sample->dataSend()), QVector<double>({5.0}));
    QCOMPARE(ArrayCodec::decode(sample->dataSoff()), QVector<double>({6.0}));
}

void TestEntities::childCollectionsFollowTheParentKey()
{
    SurveyFixture f;
    QVERIFY(f.isReady());
    // The line with no points is inserted first, and the checks below expect lines.at(0) to be
    // that line.
    const int empty = f.addLine(1.0);
    const int first = f.addLine(2.0);
    const int second = f.addLine(3.0);
    Q_UNUSED(empty);
    // Line first's points are inserted with one of line second's in between, so only the
    // Data_LineID filter gives two points here.
    const int p1 = f.addPoint(first, 101.0);
    f.addPoint(second, 201.0);
    const int p3 = f.addPoint(first, 102.0);
    // Samples are inserted for p3, p1, then p3 again, so p3 ends up with two samples that are not
    // next to each other.
    f.addSample(p3, {});
    f.addSample(p1, {});
    f.addSample(p3, {});

    KIVO_Collection<Data_Line> lines(f.kivo());
    QCOMPARE(lines.count(), 3);

    Data_Line *lineWithout = lines.at(0);
    QVERIFY(lineWithout->refDataPoint());
    QCOMPARE(lineWithout->refDataPoint()->count(), 0);
    // Asking for an index past the end of an empty collection gives null.
    QVERIFY(!lineWithout->refDataPoint()->at(0));

    Data_Line *line = lines.at(1);
    KIVO_Collection<Data_Point> *points = line->refDataPoint();
    QVERIFY(points);
    // Repeated calls return the same collection, so it is built once and then kept.
    QCOMPARE(line->refDataPoint(), points); // created once
    QCOMPARE(points->count(), 2);
    QCOMPARE(points->at(0)->name(), 101.0);
    QCOMPARE(points->at(1)->name(), 102.0);
    QCOMPARE(points->at(0)->refDataSample()->count(), 1);
    QCOMPARE(points->at(1)->refDataSample()->count(), 2);
    // The second sample of p3 is the last one inserted, and it carries p3's key.
    QCOMPARE(points->at(1)->refDataSample()->at(1)->dataPointId(), p3);
}

void TestEntities::setCalcReachesEverySample()
{
    SurveyFixture f;
    QVERIFY(f.isReady());
    const int line = f.addLine(1.0);
    for (int p = 0; p < 3; ++p) {
        // Point p gets p samples, so the three points have 0 + 1 + 2 = 3 samples in all.
        const int point = f.addPoint(line, p);
        for (int s = 0; s < p; ++s)
            f.addSample(point, {});
    }

    KIVO_Collection<Data_Line> lines(f.kivo());
    Data_Line *l = lines.at(0);
    Data_Calc shared;
    // Setting the calc on the line reaches every point and sample loaded through its collections,
    // which the loop below checks one by one.
    l->setCalc(&shared);
    QCOMPARE(l->calc(), &shared);

    KIVO_Collection<Data_Point> *points = l->refDataPoint();
    QCOMPARE(points->count(), 3);
    int samples = 0;
    for (int p = 0; p < points->count(); ++p) {
        Data_Point *point = points->at(p);
        QCOMPARE(point->calc(), &shared);
        for (int s = 0; s < point->refDataSample()->count(); ++s, ++samples)
            QCOMPARE(point->refDataSample()->at(s)->calc(), &shared);
    }
    // The count proves the loop visited all three samples and did not pass with nothing to check.
    QCOMPARE(samples, 3);

    // Before the shared instance arrives a sample detects with its own.
    Data_Sample fresh(f.kivo());
    // A sample made on its own, outside any line, still has a non-null calc of its own.
    QVERIFY(fresh.calc() != nullptr);
    QVERIFY(fresh.calc() != &shared);
}

QTEST_GUILESS_MAIN(TestEntities)
#include "tst_entities.moc"
