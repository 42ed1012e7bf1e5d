// SPDX-License-Identifier: GPL-3.0-or-later
#include "ArrayCodec.h"

#include <QDataStream>
#include <QtTest>

#include <cmath>
#include <cstring>
#include <limits>

namespace
{

// This is the reference encoding. With default settings, QDataStream writes each double as eight
// bytes in big-endian order, one after another.
QByteArray streamed(const QVector<double> &values)
{
    QByteArray bytes;
    QDataStream out(&bytes, QIODevice::WriteOnly);
    for (double v : values)
        out << v;
    return bytes;
}

// Comparing raw bytes makes a NaN equal to itself and tells 0.0 from -0.0, which == cannot do.
bool sameBits(double a, double b)
{
    return std::memcmp(&a, &b, sizeof a) == 0;
}

} // namespace

class TestArrayCodec : public QObject
{
    Q_OBJECT

private slots:
    void encodesKnownBytes();
    void matchesDataStream_data();
    void matchesDataStream();
    void ignoresTrailingPartialValue_data();
    void ignoresTrailingPartialValue();
};

void TestArrayCodec::encodesKnownBytes()
{
    // Sixteen bytes, that is two eight-byte values. Fixed bytes pin the layout without depending
    // on QDataStream.
    const QByteArray expected = QByteArray::fromHex("3FF0000000000000C004000000000000");
    QCOMPARE(ArrayCodec::encode({1.0, -2.5}), expected);
    QCOMPARE(ArrayCodec::decode(expected), QVector<double>({1.0, -2.5}));
    // Empty input gives empty output in both directions.
    QVERIFY(ArrayCodec::encode({}).isEmpty());
    QVERIFY(ArrayCodec::decode(QByteArray()).isEmpty());
}

void TestArrayCodec::matchesDataStream_data()
{
    QTest::addColumn<QVector<double>>("values");
    const double inf = std::numeric_limits<double>::infinity();
    QTest::newRow("single") << QVector<double>{3.25};
    // The two zeros compare equal with ==, so only the bit comparison below can tell them apart.
    QTest::newRow("signed zeros") << QVector<double>{0.0, -0.0};
    QTest::newRow("extremes") << QVector<double>{std::numeric_limits<double>::max(),
                                                 std::numeric_limits<double>::lowest(),
                                                 std::numeric_limits<double>::denorm_min(), 1e-300};
    QTest::newRow("non-finite") << QVector<double>{inf, -inf, std::numeric_limits<double>::quiet_NaN()};
    QVector<double> ramp;
    for (int i = 0; i < 1000; ++i)
        ramp << std::sin(i * 0.37) * std::pow(10.0, i % 30 - 15);
    QTest::newRow("long decay-like ramp") << ramp;
}

void TestArrayCodec::matchesDataStream()
{
    QFETCH(QVector<double>, values);

    const QByteArray reference = streamed(values);
    const QByteArray encoded = ArrayCodec::encode(values);
    QCOMPARE(encoded, reference);

    // Read back bit for bit (NaN included) and against the stream reader.
    const QVector<double> decoded = ArrayCodec::decode(reference);
    // The sizes are checked first so that the indexing in the loop stays in range.
    QCOMPARE(decoded.size(), values.size());
    QDataStream in(reference);
    for (int i = 0; i < values.size(); ++i) {
        double streamedValue = 0.0;
        in >> streamedValue;
        QVERIFY2(sameBits(decoded[i], values[i]), qPrintable(QStringLiteral("index %1").arg(i)));
        QVERIFY(sameBits(decoded[i], streamedValue));
    }
}

void TestArrayCodec::ignoresTrailingPartialValue_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QVector<double>>("expected");
    const QByteArray two = QByteArray::fromHex("3FF0000000000000C004000000000000");
    // Seven bytes is less than one value, so nothing is decoded.
    QTest::newRow("shorter than one value") << QByteArray::fromHex("3FF00000000000") << QVector<double>{};
    // Seventeen bytes decode to two values, and the one extra byte is dropped.
    QTest::newRow("one byte over") << (two + QByteArray(1, '\x7f')) << QVector<double>{1.0, -2.5};
    QTest::newRow("seven bytes over")
        << (two + QByteArray::fromHex("40000000000000")) << QVector<double>{1.0, -2.5};
}

void TestArrayCodec::ignoresTrailingPartialValue()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QVector<double>, expected);
    QCOMPARE(ArrayCodec::decode(bytes), expected);

    // decodeInto replaces what the output held before.
    QVector<double> out{9.0, 9.0, 9.0, 9.0, 9.0};
    ArrayCodec::decodeInto(bytes, out);
    QCOMPARE(out, expected);
}

QTEST_GUILESS_MAIN(TestArrayCodec)
#include "tst_arraycodec.moc"
