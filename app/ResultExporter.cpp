// SPDX-License-Identifier: GPL-3.0-or-later
#include "ResultExporter.h"

#include <QFile>
#include <QFileInfo>
#include <QTextStream>

#include <cmath>

namespace {

// Values at or below this are the grid's "no data" fill.
constexpr double kGridFloor = 1e-18;

QString gNumber(double value)
{
    return QString::number(value, 'g', 6);
}

// The stream's default double notation is %g with 6 significant digits.
void writeResults(QTextStream &out, const QList<DataType_ResultData> &results, bool dropEmptyCells)
{
    for (const DataType_ResultData &r : results) {
        // A record whose vectors disagree in length is written up to the shorter.
        const int n = std::min(r.depthList.size(), r.resistivityList.size());
        for (int j = 0; j < n; ++j) {
            const double rho = r.resistivityList.at(j);
            // NaN fails the comparison and is dropped with the fill values.
            if (dropEmptyCells && !(rho > kGridFloor))
                continue;
            out << r.pointName << ',' << r.depthList.at(j) << ',' << rho << '\n';
        }
    }
}

void writeRawSection(QTextStream &out, const ResultExporter::ExportData &data)
{
    // The header speaks the interface's language (as written, Chinese).
    out << ResultExporter::tr("时间(us)\\点号(m)");
    for (double name : data.pointNameList)
        out << ',' << gNumber(name);
    out << '\n';

    for (int i = 0; i < data.recvTimeArray.size(); ++i) {
        out << gNumber(data.recvTimeArray.at(i));
        const QVector<double> row = i < data.recvDataMatrix.size() ? data.recvDataMatrix.at(i) : QVector<double>();
        for (int j = 0; j < data.pointNameList.size(); ++j) {
            // A short matrix row would otherwise read out of bounds; its missing cells stay empty.
            out << ',';
            if (j < row.size())
                out << gNumber(row.at(j));
        }
        out << '\n';
    }
}

} // namespace

ResultExporter::Format ResultExporter::formatFor(const QString &fileName)
{
    const QString suffix = QFileInfo(fileName).completeSuffix();
    if (suffix.contains(QLatin1String("1d.dat")))
        return OneDimensional;
    if (suffix.contains(QLatin1String("2d.dat")))
        return TwoDimensional;
    if (suffix == QLatin1String("raw.dat"))
        return RawSection;
    return NoFormat;
}

QString ResultExporter::title()
{
    return tr("导出数据");
}

ResultExporter::Outcome ResultExporter::write(const QString &fileName, const ExportData &data)
{
    Outcome outcome;
    QFile file(fileName);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Text)) {
        outcome.status = CannotOpen;
        outcome.message = tr("导出文件不能打开");
        return outcome;
    }

    QTextStream out(&file);
    // The raw header is Chinese; pin the encoding so a C locale cannot turn it into '?'.
    out.setCodec("UTF-8");

    QString success;
    switch (formatFor(fileName)) {
    case OneDimensional:
        writeResults(out, data.lineInvDataList, false);
        success = tr("保存数据成功");
        break;
    case TwoDimensional:
        writeResults(out, data.lineInv2dDataList, true);
        success = tr("二维反演数据保存成功");
        break;
    case RawSection:
        writeRawSection(out, data);
        success = tr("剖面数据保存成功");
        break;
    case NoFormat:
        break;
    }

    out.flush();
    const bool streamOk = out.status() == QTextStream::Ok;
    const bool flushed = file.flush();
    const bool fileOk = file.error() == QFileDevice::NoError;
    const QString reason = file.errorString();
    file.close();

    if (!streamOk || !flushed || !fileOk) {
        outcome.status = WriteFailed;
        outcome.message = tr("导出文件写入失败：%1").arg(reason);
        return outcome;
    }
    if (success.isEmpty()) {
        outcome.status = NotWritten;
        return outcome;
    }
    outcome.status = Written;
    outcome.message = success;
    return outcome;
}
