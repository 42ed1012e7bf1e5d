// SPDX-License-Identifier: GPL-3.0-or-later
#include "SurveyFixture.h"

#include "KIVO_Collection.h"
#include "SampleRowReader.h"

#include <QMetaProperty>
#include <QtTest>

namespace
{

// Builds n evenly rising values from start in steps of 0.25, e.g. ramp(40, -3.0) runs from -3.0 to
// 6.75, so the recv, send and position arrays of a sample all differ from each other.
QVector<double> ramp(int n, double start)
{
    QVector<double> v;
    for (int i = 0; i < n; ++i)
        v << start + 0.25 * i;
    return v;
}

// Reads Data_Sample rows with the stored columns for the listed points, in that order; ahead
// defaults to 3 and threads to 1. The caller owns the returned reader, which the tests hold in a
// unique_ptr.
SampleRowReader *newReader(const SurveyFixture &f, const QVector<int> &pointIds, int ahead = 3, int threads = 1)
{
    return new SampleRowReader(f.path(), QStringLiteral("Data_Sample"),
                               KIVO_Collection<Data_Sample>::storedColumns(), Data_Point::sampleParentColumn(),
                               pointIds, ahead, threads);
}

// Every stored property of two samples, by name, with its two values where they differ.
QStringList differences(const Data_Sample &a, const Data_Sample &b)
{
    QStringList out;
    const QMetaObject &meta = Data_Sample::staticMetaObject;
    // propertyCount includes the properties inherited from base classes, so those are compared as
    // well.
    for (int i = 0; i < meta.propertyCount(); ++i) {
        const QMetaProperty p = meta.property(i);
        const QVariant va = p.read(&a), vb = p.read(&b);
        // A NULL and an empty string compare equal as QVariant values, so nullness is checked on
        // its own; a NULL note read back as empty would otherwise pass.
        if (va != vb || va.isNull() != vb.isNull())
            out << QStringLiteral("%1: %2 / %3").arg(QLatin1String(p.name()), va.toString(), vb.toString());
    }
    return out;
}

} // namespace

// The read-ahead of sample rows on a second connection: the rows it gives
// must fill objects exactly as the session's own load does.
class TestReadAhead : public QObject
{
    Q_OBJECT

private slots:
    void rowsFillTheSameSamples();
    void takeFollowsTheListedOrder_data();
    void takeFollowsTheListedOrder();
    void unreadableFileLeavesTheReadingToTheCaller();
    void mismatchedRowsAreNotAdopted();

private:
    // Two points whose samples were inserted alternately, so that rowid
    // order and insertion order per point matter; returns the point IDs.
    QVector<int> fillTwoPoints(SurveyFixture &f);
};

// Inserts in the order a, b, a, b, a, so point a ends with three samples (plain, empty,
// positioned) and b with two (positioned, plain).
QVector<int> TestReadAhead::fillTwoPoints(SurveyFixture &f)
{
    const int line = f.addLine(1.0);
    const int a = f.addPoint(line, 10.0);
    const int b = f.addPoint(line, 20.0);

    SurveyFixture::Sample plain;
    plain.type = 3;
    plain.startTime = 1234567890123LL;
    plain.sendFs = 1e5;
    plain.recvFs = 2.5e5;
    plain.sampleSendFs = 12.5;
    plain.sampleOffFs = 1e6;
    plain.recv = ramp(40, -3.0);
    plain.send = ramp(16, 1.0);
    plain.soff = SurveyFixture::settledWave();
    f.addSample(a, plain);

    SurveyFixture::Sample positioned = plain;
    positioned.deviceType = 1;
    positioned.recvPos = ramp(40, 10.0);
    f.addSample(b, positioned);

    // Uses no values from plain: empty arrays and zero rates, marked unused with use = 0.
    SurveyFixture::Sample empty; // empty arrays, zero rates, unused
    empty.use = 0;
    f.addSample(a, empty);

    f.addSample(b, plain);
    f.addSample(a, positioned);

    // A note with characters outside Latin-1, and one left NULL.
    QSqlQuery q(f.db());
    // The lowest ID is the first inserted row, plain on point a, so exactly one note is set.
    q.prepare(QStringLiteral("UPDATE Data_Sample SET NOTE = ? WHERE ID = (SELECT MIN(ID) FROM Data_Sample)"));
    q.addBindValue(QStringLiteral("测点备注 ±5%"));
    // A failed update only warns; the comparisons below would then run without the non-Latin-1
    // note.
    if (!q.exec())
        qWarning() << q.lastError().text();
    return {a, b};
}

void TestReadAhead::rowsFillTheSameSamples()
{
    SurveyFixture f;
    QVERIFY(f.isReady());
    const QVector<int> ids = fillTwoPoints(f);
    std::unique_ptr<SampleRowReader> reader(newReader(f, ids));

    for (int id : ids) {
        // Taking in the listed order (a, then b) is what the reader serves from its read-ahead.
        const SampleRowReader::Station station = reader->take(id);
        QVERIFY(station.ok);
        QCOMPARE(station.pointId, id);

        KIVO_Collection<Data_Sample> loaded(f.kivo(), Data_Point::sampleParentColumn(), QString::number(id),
                                            KIVO_Collection<Data_Sample>::WithLazyColumns);
        KIVO_Collection<Data_Sample> adopted(f.kivo(), Data_Point::sampleParentColumn(), QString::number(id),
                                             station.rows);
        // Three samples for the first point and two for the second, as fillTwoPoints inserts them.
        QCOMPARE(loaded.count(), id == ids.first() ? 3 : 2);
        QCOMPARE(adopted.count(), loaded.count());
        for (int i = 0; i < loaded.count(); ++i) {
            const Data_Sample *l = loaded.at(i);
            const Data_Sample *r = adopted.at(i);
            QVERIFY(l && r);
            // Equal IDs at each index show that the adopted rows keep the order of the session's
            // own load.
            QCOMPARE(r->id(), l->id());
            const QStringList diff = differences(*l, *r);
            QVERIFY2(diff.isEmpty(), qPrintable(diff.join(QStringLiteral("; "))));
            // Both hold their arrays as stored, with nothing to write back.
            QVERIFY(r->isLazyLoaded());
            QCOMPARE(r->isModified(), l->isModified());
        }
    }
    // Confirms that the loop above covered both points.
    QCOMPARE(ids.size(), 2);
}

void TestReadAhead::takeFollowsTheListedOrder_data()
{
    QTest::addColumn<int>("ahead");
    QTest::addColumn<int>("threads");
    QTest::addColumn<QVector<int>>("asked"); // indices into the listed points; -1 asks for an unknown one
    QTest::addColumn<QVector<bool>>("given");

    // Each scenario runs with one, two and three reader threads, giving 21 rows.
    for (int threads : {1, 2, 3}) {
        auto row = [threads](const char *name) -> QTestData & {
            return QTest::addRow("%s, %d thread(s)", name, threads);
        };
        row("in order") << 3 << threads << QVector<int>{0, 1, 2} << QVector<bool>{true, true, true};
        row("in order, one ahead") << 1 << threads << QVector<int>{0, 1, 2} << QVector<bool>{true, true, true};
        row("skipping the first") << 1 << threads << QVector<int>{1, 2} << QVector<bool>{true, true};
        // Taking b first passes over a, so a later take of a is refused even though a is a listed
        // point.
        row("back to a passed one") << 2 << threads << QVector<int>{1, 0, 2} << QVector<bool>{true, false, true};
        row("twice the same") << 3 << threads << QVector<int>{0, 0, 1} << QVector<bool>{true, false, true};
        // An unknown ID is refused, but it does not stop the takes of listed points that follow
        // it.
        row("an unknown point") << 3 << threads << QVector<int>{-1, 0, 2} << QVector<bool>{false, true, true};
        row("after the last") << 3 << threads << QVector<int>{2, 1} << QVector<bool>{true, false};
    }
}

void TestReadAhead::takeFollowsTheListedOrder()
{
    QFETCH(int, ahead);
    QFETCH(int, threads);
    QFETCH(QVector<int>, asked);
    QFETCH(QVector<bool>, given);

    SurveyFixture f;
    QVERIFY(f.isReady());
    QVector<int> ids = fillTwoPoints(f);
    // A third point on a new line with no samples: its take succeeds with zero rows.
    ids << f.addPoint(f.addLine(2.0), 30.0); // a point without samples
    std::unique_ptr<SampleRowReader> reader(newReader(f, ids, ahead, threads));

    for (int k = 0; k < asked.size(); ++k) {
        // -1 maps to 999999, an ID that is not among the listed points.
        const int id = asked.at(k) < 0 ? 999999 : ids.at(asked.at(k));
        const SampleRowReader::Station station = reader->take(id);
        QCOMPARE(station.ok, given.at(k));
        QCOMPARE(station.pointId, id);
        // The expected row counts are 3, 2 and 0 by listed index; -1 only occurs in rows that
        // expect failure, so at(-1) is never reached.
        if (station.ok)
            QCOMPARE(station.rows.size(), QVector<int>({3, 2, 0}).at(asked.at(k)));
        else
            QVERIFY(station.rows.isEmpty());
    }
}

void TestReadAhead::unreadableFileLeavesTheReadingToTheCaller()
{
    SurveyFixture f;
    QVERIFY(f.isReady());
    const QVector<int> ids = fillTwoPoints(f);

    // A path that does not exist makes take report failure instead of rows.
    SampleRowReader reader(f.path() + QStringLiteral(".missing"), QStringLiteral("Data_Sample"),
                           KIVO_Collection<Data_Sample>::storedColumns(), Data_Point::sampleParentColumn(), ids);
    const SampleRowReader::Station station = reader.take(ids.first());
    QVERIFY(!station.ok);

    // A table the file does not have fails the statement the same way.
    SampleRowReader wrongTable(f.path(), QStringLiteral("No_Such_Table"),
                               KIVO_Collection<Data_Sample>::storedColumns(), Data_Point::sampleParentColumn(), ids);
    QVERIFY(!wrongTable.take(ids.first()).ok);

    // The point then reads its own rows.
    KIVO_Collection<Data_Line> lines(f.kivo());
    // With no reader, the first point of the first line loads its rows through the session.
    Data_Point *point = lines.at(0)->refDataPoint()->at(0);
    QVERIFY(point);
    QCOMPARE(point->refDataSampleWithArrays()->count(), 3);
    // Two recordings out of three samples; the third is the empty, unused one.
    QCOMPARE(point->GetRecvData().size(), 2);
}

void TestReadAhead::mismatchedRowsAreNotAdopted()
{
    SurveyFixture f;
    QVERIFY(f.isReady());
    const QVector<int> ids = fillTwoPoints(f);
    std::unique_ptr<SampleRowReader> reader(newReader(f, ids));
    QVector<SampleRowReader::Row> rows = reader->take(ids.first()).rows;
    QCOMPARE(rows.size(), 3);
    // Drops one column from the second row, so that row no longer matches the stored columns.
    rows[1].removeLast();

    KIVO_Collection<Data_Line> lines(f.kivo());
    Data_Point *point = lines.at(0)->refDataPoint()->at(0);
    QVERIFY(point);
    // The point refuses the whole set, not just the bad row.
    QVERIFY(!point->adoptSampleRows(rows));
    // Nothing was taken: the point loads its three rows itself.
    QCOMPARE(point->refDataSampleWithArrays()->count(), 3);

    // Once loaded, rows read elsewhere no longer replace them.
    rows[1].append(QVariant());
    QVERIFY(!point->adoptSampleRows(rows));
}

// Runs the tests without a GUI application.
QTEST_GUILESS_MAIN(TestReadAhead)
#include "tst_readahead.moc"
