// SPDX-License-Identifier: GPL-3.0-or-later
#include "BlobHarness.h"

#include "ArrayCodec.h"
#include "Data_Calc.h"
#include "Data_CalcTimeWindow.h"
#include "Data_Point.h"
#include "Data_Sample.h"
#include "FuzzCheck.h"
#include "FuzzInput.h"
#include "TEMSampleMODES.h"

#include <QList>
#include <QVector>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

// This compares bit patterns, so a NaN matches an identical NaN and 0.0 differs from -0.0, unlike
// ==.
bool sameBits(double a, double b)
{
    return std::memcmp(&a, &b, sizeof a) == 0;
}

// A blob of the array encoding, most of the time close to what the
// instrument writes (ramps of plausible numbers) so that the processing gets
// past its preconditions, sometimes raw bytes, with odd trailing bytes.
QByteArray makeBlob(FuzzInput &in)
{
    QByteArray blob;
    // Kind 0 gives up to 2047 raw bytes, kind 1 a ramp, kind 2 a ramp with up to three values
    // replaced, and kind 3 leaves the blob empty.
    const uint8_t kind = in.byte() % 4;
    if (kind == 0) {
        blob = in.bytes(in.word() % 2048);
    } else if (kind == 1 || kind == 2) {
        const int n = in.word() % 1200;
        // The int8_t casts make the start and step signed, so ramps can fall. Example: bytes 5 and
        // 2 give start 50.0 and step 0.5, producing 50, 50.5, 51.
        const double start = double(int8_t(in.byte())) * 10.0;
        const double step = double(int8_t(in.byte())) / 4.0;
        QVector<double> values(n);
        for (int i = 0; i < n; ++i)
            values[i] = start + step * i;
        if (kind == 2) {
            // The n > 0 guard keeps the modulo below from dividing by zero when the ramp is empty.
            for (int k = in.byte() % 4; k > 0 && n > 0; --k) {
                const int at = in.word() % n;
                values[at] = in.rawDouble();
            }
        }
        blob = ArrayCodec::encode(values);
    }
    // When bit 7 of the tail byte is set, 0 to 7 extra bytes are appended, so the blob size need
    // not be a multiple of 8.
    const uint8_t tail = in.byte();
    if (tail & 0x80)
        blob += in.bytes(tail & 7);
    return blob;
}

// Picks below 200 take one of the eight listed rates by pick % 8; picks 200 to 255 take a raw
// double of any bit pattern. Example: pick 13 gives index 5, which is 1e-300.
double makeRate(FuzzInput &in)
{
    static const double rates[] = {100000.0, 500000.0, 625000.0, 0.0, -100000.0, 1e-300,
                                   INFINITY, NAN};
    const uint8_t pick = in.byte();
    if (pick >= 200)
        return in.rawDouble();
    return rates[pick % (sizeof rates / sizeof rates[0])];
}

// Decoding takes whole 8-byte values and drops a partial tail; re-encoding must give back exactly
// those leading bytes. Example: a 20-byte blob decodes to 2 values, which re-encode to
// blob.left(16).
void checkCodec(const QByteArray &blob)
{
    const QVector<double> values = ArrayCodec::decode(blob);
    FUZZ_CHECK(values.size() == blob.size() / 8);
    const QByteArray again = ArrayCodec::encode(values);
    FUZZ_CHECK(again == blob.left(values.size() * 8));
}

void checkChannels(const QVector<double> &times, const QVector<double> &values,
                   const QVector<double> &table)
{
    FUZZ_CHECK(times.size() == values.size());
    // The cursor only moves forward, so each channel time must appear in the table after the
    // previous one. A time missing from the table, a repeat, or an out-of-order time runs the
    // cursor past the end.
    int cursor = 0;
    for (double t : times) {
        FUZZ_CHECK(t >= Data_CalcTimeWindow::MinChannelTime);
        // Channel times are entries of the table, in table order, each once.
        while (cursor < table.size() && !sameBits(table.at(cursor), t))
            ++cursor;
        FUZZ_CHECK(cursor < table.size());
        ++cursor;
    }
}

} // namespace

// The calculators are static, so they are built once per process and reused by every input.
void runBlobHarness(const uint8_t *data, size_t size)
{
    FuzzInput in(data, size);
    static Data_Calc calc;
    static Data_CalcTimeWindow windows;

    // Each input builds 1 to 3 records.
    const int recordCount = 1 + in.byte() % 3;
    QList<SampleRecord> records;
    QVector<double> offTimes;
    QByteArray firstRecv;
    QByteArray firstPos;
    for (int r = 0; r < recordCount; ++r) {
        const int deviceType = in.byte() % 3; // 2 stands for any other device
        const QByteArray recv = makeBlob(in);
        const QByteArray pos = makeBlob(in);
        const QByteArray send = makeBlob(in);
        const QByteArray soff = makeBlob(in);
        const double offFs = makeRate(in);
        for (const QByteArray *blob : {&recv, &pos, &send, &soff})
            checkCodec(*blob);
        // The first record's receiver and position blobs are kept for the point check at the end.
        if (r == 0) {
            firstRecv = recv;
            firstPos = pos;
        }

        Data_Sample sample(nullptr);
        sample.setDeviceType(deviceType);
        sample.setDataRecv(recv);
        sample.setDataRecvPos(pos);
        sample.setDataSend(send);
        sample.setDataSoff(soff);
        sample.setSampleOffFs(offFs);
        sample.setRecvFs(makeRate(in));
        sample.setCalc(&calc);

        const SampleRecord record = sample.GetRecord();
        FUZZ_CHECK(record.values.size() == recv.size() / 8);
        // Device type 1 takes its times from the position blob. The other types get a 10 us grid
        // (10, 20, 30 and so on), with one time per value.
        if (deviceType == 1) {
            FUZZ_CHECK(record.times.size() == pos.size() / 8);
        } else {
            FUZZ_CHECK(record.times.size() == record.values.size());
            for (int i = 0; i < record.times.size(); ++i)
                FUZZ_CHECK(record.times.at(i) == 10.0 * (i + 1));
        }
        records.append(record);

        const double current = sample.GetSendCurrent();
        if (send.size() / 8 < 8)
            FUZZ_CHECK(!std::isfinite(current)); // no averaging window: unknown
        const double offTime = sample.GetOffTime();
        // With 5 or fewer off-time values the off time must be exactly zero.
        if (soff.size() / 8 <= 5)
            FUZZ_CHECK(offTime == 0.0);
        offTimes.append(offTime);
    }

    QVector<double> values;
    QVector<double> times;
    calc.stackRecords(records, values, times);
    // The stack keeps the first L values and times, L the shortest array of
    // all records, so every stacked value is a true mean.
    int shortest = records.first().values.size();
    // Example: records with 100 and 80 values and 100 and 90 times give shortest = 80.
    for (const SampleRecord &record : records)
        shortest = std::min({shortest, int(record.values.size()), int(record.times.size())});
    FUZZ_CHECK(values.size() == shortest);
    FUZZ_CHECK(times.size() == shortest);

    // The mean of the per-record off times; there is always at least one record, so the division
    // is safe.
    double offTime = 0.0;
    for (double t : offTimes)
        offTime += t;
    offTime /= offTimes.size();

    const int before = times.size();
    // prepareDecay must keep the length difference between times and values, and must never
    // lengthen them.
    const int lengthGap = times.size() - values.size();
    calc.prepareDecay(values, times, offTime);
    FUZZ_CHECK(times.size() - values.size() == lengthGap);
    FUZZ_CHECK(times.size() <= before);
    // The !(v < 0) form rejects negative values but lets NaN through.
    for (double v : values)
        FUZZ_CHECK(!(v < 0.0));
    if (times.size() < before) {
        // Cut and re-based: on the 1.6 us grid, starting at 1.6, at least
        // 0.8 apart (checked where the arithmetic is exact enough to tell).
        FUZZ_CHECK(!(times.first() < 1.6));
        for (int j = 1; j < times.size(); ++j) {
            const double a = times.at(j - 1);
            const double b = times.at(j);
            // The spacing is checked only for finite values below 1e12.
            if (std::isfinite(a) && std::isfinite(b) && std::fabs(a) < 1e12 && std::fabs(b) < 1e12)
                FUZZ_CHECK(b - a >= 0.8);
        }
    }

    // A fixed five-point calibration table. Applying it must keep the value count unchanged.
    const QVector<double> calTimes = {1.6, 10.0, 100.0, 1000.0, 2999.0};
    const QVector<double> calValues = {0.5, 0.2, 0.01, 0.001, 0.0001};
    const int valueCount = values.size();
    calc.applyCalibration(0.0, values, times, calTimes, calValues);
    FUZZ_CHECK(values.size() == valueCount);

    // Each sampler gets its own copies, since it rewrites both arrays in place into channels.
    QVector<double> t0 = times, v0 = values;
    windows.sampleOV18(t0, v0);
    checkChannels(t0, v0, windows.windowsOV18());
    QVector<double> t1 = times, v1 = values;
    windows.sampleLog10(t1, v1);
    checkChannels(t1, v1, windows.windowsLog10());
    QVector<double> t2 = times, v2 = values;
    windows.sampleLog20(t2, v2);
    checkChannels(t2, v2, windows.windowsLog20());

    // Channel arrays read back from a point: parallel after the cut at minTime
    // whatever lengths the three stored arrays have.
    Data_Point point(nullptr);
    // Values come from the first record, times from its position blob, and the raw array from a
    // fresh blob, so the three arrays can differ in length.
    point.setDataRecvOv18(firstRecv);
    point.setDataRecvOv18Raw(makeBlob(in));
    point.setDataTimeRecvOv18(firstPos);
    // The int16_t cast spans -32768 to 32767, so negative cut times are tried too.
    const double minTime = double(int16_t(in.word()));
    QVector<double> cv, ct, craw;
    point.GetChannelData(SAMPLE_OV18, cv, ct, craw, minTime);
    for (double t : ct)
        FUZZ_CHECK(!(t < minTime));
    // The cut can drop entries but can never produce more than the stored arrays hold.
    FUZZ_CHECK(ct.size() <= firstPos.size() / 8);
    FUZZ_CHECK(cv.size() <= firstRecv.size() / 8);
}
