// SPDX-License-Identifier: GPL-3.0-or-later
#include "SurveyStations.h"

#include <QCoreApplication>
#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>

#include <cmath>

namespace
{

// A match is either the tree's label of the number or the same value parsed from the text, both
// trimmed. Example: "3" and "3.0" both match 3, but "3x" matches nothing.
bool sameNumber(const QString &text, double name)
{
    bool ok = false;
    const double value = text.trimmed().toDouble(&ok);
    return SurveyStations::label(name) == text.trimmed() || (ok && value == name);
}

} // namespace

QString SurveyStations::label(double name)
{
    // The tree holds the number itself; this is how a view displays it.
    return QVariant(name).toString();
}

bool SurveyStations::read(const QSqlDatabase &db, QString *error)
{
    // Both containers are emptied first. A failed read therefore leaves no lines or station
    // lookups from an earlier read.
    m_lines.clear();
    m_byPoint.clear();
    QSqlQuery q(db);
    if (!q.exec(QStringLiteral("SELECT ID, NAME FROM Data_Line ORDER BY ID"))) {
        if (error)
            *error = QCoreApplication::translate("SurveyStations", "无法读取测线：%1").arg(q.lastError().text());
        return false;
    }
    // Maps a line ID to its index in m_lines. Lines with a non-finite NAME are left out, so their
    // stations are dropped below as well.
    QHash<int, int> lineIndex;
    while (q.next()) {
        Line line;
        line.lineId = q.value(0).toInt();
        line.name = q.value(1).toDouble();
        if (!std::isfinite(line.name))
            continue;
        lineIndex.insert(line.lineId, m_lines.size());
        m_lines.append(line);
    }
    if (!q.exec(QStringLiteral("SELECT ID, NAME, Data_LineID, USE FROM Data_Point ORDER BY ID"))) {
        m_lines.clear();
        if (error)
            *error = QCoreApplication::translate("SurveyStations", "无法读取测点：%1").arg(q.lastError().text());
        return false;
    }
    while (q.next()) {
        Station station;
        station.pointId = q.value(0).toInt();
        station.name = q.value(1).toDouble();
        // A NULL USE counts as used; otherwise any nonzero value does.
        station.used = q.value(3).isNull() || q.value(3).toInt() != 0;
        // -1 when the point's line ID was not read; such a point is skipped.
        const int li = lineIndex.value(q.value(2).toInt(), -1);
        if (li < 0 || !std::isfinite(station.name))
            continue;
        // The station index is taken before the append, so it is the position of the station
        // appended next.
        m_byPoint.insert(station.pointId, qMakePair(li, m_lines[li].stations.size()));
        m_lines[li].stations.append(station);
    }
    return true;
}

// The first line in ID order whose name matches wins, so a later line with the same number is
// never found.
const SurveyStations::Line *SurveyStations::findLine(const QString &text) const
{
    for (const Line &line : m_lines) {
        if (sameNumber(text, line.name))
            return &line;
    }
    return nullptr;
}

int SurveyStations::find(const QString &lineText, const QString &stationText, QString *error) const
{
    const Line *line = findLine(lineText);
    if (!line) {
        if (error)
            *error = QCoreApplication::translate("SurveyStations", "工程中没有测线 %1").arg(lineText.trimmed());
        return -1;
    }
    int found = -1;
    // All stations are scanned, not just up to the first match, so that two stations with the same
    // number are reported as an error instead of returning either one.
    for (const Station &station : line->stations) {
        if (!sameNumber(stationText, station.name))
            continue;
        if (found >= 0) {
            if (error)
                *error = QCoreApplication::translate("SurveyStations", "测线 %1 有两个测点 %2")
                             .arg(label(line->name), stationText.trimmed());
            return -1;
        }
        found = station.pointId;
    }
    if (found < 0 && error)
        *error = QCoreApplication::translate("SurveyStations", "测线 %1 没有测点 %2").arg(label(line->name), stationText.trimmed());
    return found;
}

bool SurveyStations::locate(int pointId, double *lineName, double *stationName) const
{
    const auto it = m_byPoint.constFind(pointId);
    if (it == m_byPoint.constEnd())
        return false;
    // The stored indices stay valid only while m_lines is unchanged since the last read.
    const Line &line = m_lines.at(it->first);
    *lineName = line.name;
    *stationName = line.stations.at(it->second).name;
    return true;
}
