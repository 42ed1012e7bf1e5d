// SPDX-License-Identifier: GPL-3.0-or-later
#include "StationCoordinateCsv.h"

#include "CoordinateSystem.h"
#include "GdalLibrary.h"
#include "StationCoordinateStore.h"
#include "SurveyStations.h"

#include <QCoreApplication>
#include <QFile>
#include <QHash>
#include <QLocale>
#include <QRegularExpression>
#include <QSaveFile>

#include <algorithm>
#include <cmath>

namespace
{

// This is the full header; a header of only the first four names is also accepted and makes every
// row four fields wide.
const QStringList kColumns = {QStringLiteral("line"), QStringLiteral("station"), QStringLiteral("easting_m"),
                              QStringLiteral("northing_m"), QStringLiteral("elevation_m")};

// Prefixes a message with the file's 1-based line number, the form of every per-row error.
QString at(int lineNumber, const QString &text)
{
    return QCoreApplication::translate("StationCoordinateCsv", "第 %1 行：%2").arg(lineNumber).arg(text);
}

// Drops one pair of enclosing double quotes and trims inside them; a comma inside quotes has
// already been split by the caller.
QString unquote(QString field)
{
    field = field.trimmed();
    if (field.size() >= 2 && field.startsWith(QLatin1Char('"')) && field.endsWith(QLatin1Char('"')))
        field = field.mid(1, field.size() - 2).trimmed();
    return field;
}

// The C locale makes '.' the decimal point whatever the user's locale; NaN and infinity are
// rejected, and *value is left untouched on failure.
bool finiteNumber(const QString &field, double *value)
{
    bool ok = false;
    const double v = QLocale::c().toDouble(field, &ok);
    if (!ok || !std::isfinite(v))
        return false;
    *value = v;
    return true;
}

QString number(double value)
{
    // Shortest text that reads back as the same double: the round trip is exact.
    return QString::number(value, 'g', QLocale::FloatingPointShortest);
}

} // namespace

QString StationCoordinateCsv::header()
{
    return kColumns.join(QLatin1Char(','));
}

StationCoordinateCsv::Parsed StationCoordinateCsv::parse(const QByteArray &text,
                                                         const SurveyStations &stations, int epsgOverride)
{
    // Matches "# crs:" in any case, with optional blanks; capture 1 is everything after the colon.
    static const QRegularExpression crsLine(QStringLiteral("^#\\s*crs\\s*:(.*)$"),
                                            QRegularExpression::CaseInsensitiveOption);
    Parsed result;
    QString content = QString::fromUtf8(text);
    // A byte order mark would otherwise stick to the first field and break the header check.
    if (content.startsWith(QChar(0xFEFF)))
        content.remove(0, 1);
    // Splitting on '\n' also serves CRLF files, because trimming each row drops the '\r'.
    const QStringList lines = content.split(QLatin1Char('\n'));

    int fileEpsg = 0, crsLineNumber = 0, expectedFields = 0;
    bool seenRow = false;
    QHash<int, int> rowOfPoint; // point ID -> file line of its first row
    for (int i = 0; i < lines.size(); ++i) {
        const int lineNumber = i + 1;
        const QString row = lines.at(i).trimmed();
        if (row.isEmpty())
            continue;
        if (row.startsWith(QLatin1Char('#'))) {
            const QRegularExpressionMatch match = crsLine.match(row);
            if (!match.hasMatch())
                continue;
            // Only the first crs line counts; each later one is an error that points back at it.
            if (crsLineNumber > 0) {
                result.errors << at(lineNumber,
                                    QCoreApplication::translate("StationCoordinateCsv", "第二个坐标系行（第一个在第 %1 行）")
                                        .arg(crsLineNumber));
                continue;
            }
            crsLineNumber = lineNumber;
            // The command line's code wins: a wrong header line is then moot.
            if (!CoordinateSystem::parseEpsg(match.captured(1), &fileEpsg) && epsgOverride <= 0)
                result.errors << at(
                    lineNumber,
                    QCoreApplication::translate("StationCoordinateCsv", "“%1”不是 EPSG 代码（EPSG:N）").arg(match.captured(1).trimmed()));
            continue;
        }
        QStringList fields = row.split(QLatin1Char(','));
        for (QString &field : fields)
            field = unquote(field);
        // Only the first data-like row may be a header, and it is one when its first field is not
        // a number: "line" makes a header, "1" a data row.
        if (!seenRow) {
            seenRow = true;
            QStringList names;
            for (const QString &field : fields)
                names << field.toLower();
            bool isNumber = false;
            fields.value(0).toDouble(&isNumber);
            if (!isNumber) {
                // Names are lowered first, so "Line,Station,..." passes; a wrong header is
                // reported but the rows are still checked.
                if (names != kColumns && names != kColumns.mid(0, 4))
                    result.errors << at(lineNumber,
                                        QCoreApplication::translate("StationCoordinateCsv", "表头必须是“%1”").arg(header()));
                // A four-name header fixes every row at four fields; any other header, wrong ones
                // included, expects five.
                expectedFields = names.size() == 4 ? 4 : 5;
                continue;
            }
        }
        // Without a header, each row picks its own width: four fields means no elevation, and any
        // other count is checked against five.
        const int wanted = expectedFields > 0 ? expectedFields : (fields.size() == 4 ? 4 : 5);
        if (fields.size() != wanted) {
            result.errors << at(lineNumber, QCoreApplication::translate("StationCoordinateCsv", "有 %1 个字段，应为 %2 个（%3）")
                                                .arg(fields.size())
                                                .arg(wanted)
                                                .arg(kColumns.mid(0, wanted).join(QLatin1Char(','))));
            continue;
        }
        // A row's problems are joined into one message, so a bad easting and an unknown station
        // are both reported.
        QStringList problems;
        StationCoordinate c;
        if (!finiteNumber(fields.at(2), &c.eastingM))
            problems << QCoreApplication::translate("StationCoordinateCsv", "东坐标“%1”不是数值").arg(fields.at(2));
        if (!finiteNumber(fields.at(3), &c.northingM))
            problems << QCoreApplication::translate("StationCoordinateCsv", "北坐标“%1”不是数值").arg(fields.at(3));
        // An empty elevation leaves elevationM NaN, which means no elevation.
        if (wanted == 5 && !fields.at(4).isEmpty() && !finiteNumber(fields.at(4), &c.elevationM))
            problems << QCoreApplication::translate("StationCoordinateCsv", "高程“%1”不是数值").arg(fields.at(4));
        QString notFound;
        // A negative ID comes with find()'s own reason in notFound, which goes first in the row's
        // message.
        c.pointId = stations.find(fields.at(0), fields.at(1), &notFound);
        if (c.pointId < 0) {
            problems.prepend(notFound);
        } else if (rowOfPoint.contains(c.pointId)) {
            problems.prepend(QCoreApplication::translate("StationCoordinateCsv", "测线 %1 测点 %2 出现两次（第一次在第 %3 行）")
                                 .arg(fields.at(0), fields.at(1))
                                 .arg(rowOfPoint.value(c.pointId)));
        } else {
            rowOfPoint.insert(c.pointId, lineNumber);
        }
        if (!problems.isEmpty()) {
            result.errors << at(lineNumber, problems.join(QCoreApplication::translate("StationCoordinateCsv", "；")));
            continue;
        }
        result.coordinates.append(c);
    }

    // The caller's code takes precedence over the file's.
    result.epsg = epsgOverride > 0 ? epsgOverride : fileEpsg;
    if (result.epsg <= 0) {
        // A crs line that failed to parse has already been reported, so only a file with no crs
        // line gets this message.
        if (crsLineNumber == 0)
            result.errors << QCoreApplication::translate("StationCoordinateCsv", "没有坐标系：请给出“# crs: EPSG:N”行或 --crs EPSG:N");
    } else {
        QString problem;
        if (!GdalLibrary::api(&problem))
            result.errors << problem; // not the file's fault: no line to point at
        else if (!CoordinateSystem::validate(result.epsg, nullptr, &problem))
            result.errors << (epsgOverride > 0 || crsLineNumber == 0
                                  ? QCoreApplication::translate("StationCoordinateCsv", "--crs：%1").arg(problem)
                                  : at(crsLineNumber, problem));
    }
    // A file with only comments, blanks or a header passes every other check and would otherwise
    // import nothing without complaint.
    if (result.coordinates.isEmpty() && result.errors.isEmpty())
        result.errors << QCoreApplication::translate("StationCoordinateCsv", "文件中没有测点坐标");
    // Any error empties the coordinates, so no caller can import part of a file.
    if (!result.errors.isEmpty())
        result.coordinates.clear();
    return result;
}

bool StationCoordinateCsv::importFile(QSqlDatabase db, const QString &fileName, int epsgOverride,
                                      QStringList *errors, int *imported)
{
    errors->clear();
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly)) {
        *errors << QCoreApplication::translate("StationCoordinateCsv", "无法读取 %1：%2").arg(fileName, file.errorString());
        return false;
    }
    SurveyStations stations;
    QString error;
    // The survey's stations are read first because every row is resolved against them.
    if (!stations.read(db, &error)) {
        *errors << error;
        return false;
    }
    const Parsed parsed = parse(file.readAll(), stations, epsgOverride);
    if (!parsed.errors.isEmpty()) {
        *errors = parsed.errors;
        return false;
    }
    if (!StationCoordinateStore::replace(db, parsed.coordinates, parsed.epsg, &error)) {
        *errors << error;
        return false;
    }
    if (imported)
        *imported = parsed.coordinates.size();
    return true;
}

QByteArray StationCoordinateCsv::format(const QVector<StationCoordinate> &coordinates, int epsg,
                                        const SurveyStations &stations)
{
    // Indexing by point ID makes each station a single look-up; for a duplicate ID the last
    // coordinate wins.
    QHash<int, StationCoordinate> byPoint;
    for (const StationCoordinate &c : coordinates)
        byPoint.insert(c.pointId, c);
    // The crs line and the header come first, which is why exportFile() subtracts two lines.
    QByteArray text = QStringLiteral("# crs: EPSG:%1\n").arg(epsg).toUtf8() + header().toUtf8() + '\n';
    // The survey's order (lines, then stations, as the tree lists them).
    for (const SurveyStations::Line &line : stations.lines()) {
        // Only stations of the survey that have a coordinate get a row; coordinates of other
        // points are not written.
        for (const SurveyStations::Station &station : line.stations) {
            const auto it = byPoint.constFind(station.pointId);
            if (it == byPoint.constEnd())
                continue;
            // An absent elevation gives an empty fifth field, which parse() reads back as no
            // elevation.
            const QStringList row = {SurveyStations::label(line.name), SurveyStations::label(station.name),
                                     number(it->eastingM), number(it->northingM),
                                     it->hasElevation() ? number(it->elevationM) : QString()};
            text += row.join(QLatin1Char(',')).toUtf8() + '\n';
        }
    }
    return text;
}

bool StationCoordinateCsv::exportFile(const QSqlDatabase &db, const QString &fileName, QString *error,
                                      int *exported)
{
    QHash<int, StationCoordinate> byPoint;
    int epsg = 0;
    SurveyStations stations;
    if (!StationCoordinateStore::load(db, &byPoint, &epsg, error) || !stations.read(db, error))
        return false;
    // This empty check also covers load() succeeding on a project with no tables or no stored
    // system.
    if (byPoint.isEmpty()) {
        *error = QCoreApplication::translate("StationCoordinateCsv", "工程中没有测点坐标");
        return false;
    }
    // The hash order is arbitrary; format() reorders the rows by the survey.
    const QByteArray text = format(byPoint.values().toVector(), epsg, stations);
    QSaveFile file(fileName);
    if (!file.open(QIODevice::WriteOnly) || file.write(text) != text.size() || !file.commit()) {
        *error = QCoreApplication::translate("StationCoordinateCsv", "无法写入 %1：%2").arg(fileName, file.errorString());
        return false;
    }
    if (exported)
        *exported = int(std::count(text.cbegin(), text.cend(), '\n')) - 2;
    return true;
}
