// SPDX-License-Identifier: GPL-3.0-or-later
#include "RecordingGain.h"

#include "SurveyWriter.h"

#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>
#include <QVector>

bool RecordingGain::scaleFirstRecording(const QString &project, double lineName, double stationName, double factor,
                                        QString *error)
{
    // One fixed connection name; removeDatabase below needs every QSqlDatabase and QSqlQuery on it
    // destroyed, which is why they live in the inner block.
    const QString connection = QStringLiteral("recording-gain");
    QString problem;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), connection);
        db.setDatabaseName(project);
        if (!db.open()) {
            problem = db.lastError().text();
        } else {
            QSqlQuery q(db);
            // Line and station are matched by their NAME columns, bound as doubles; the lowest
            // sample ID counts as the station's first recording.
            q.prepare(QStringLiteral("SELECT s.ID, s.DATA_RECV FROM Data_Sample s "
                                     "JOIN Data_Point p ON p.ID = s.Data_PointID "
                                     "JOIN Data_Line l ON l.ID = p.Data_LineID WHERE l.NAME = ? AND p.NAME = ? "
                                     "ORDER BY s.ID LIMIT 1"));
            q.addBindValue(lineName);
            q.addBindValue(stationName);
            if (!q.exec()) {
                problem = q.lastError().text();
            } else if (!q.next()) {
                problem = QStringLiteral("no recording of station %1 on line %2").arg(stationName).arg(lineName);
            } else {
                const int id = q.value(0).toInt();
                // Values are decoded, scaled and encoded again with the writer's own format, so
                // the blob stays readable by the workstation; a factor of 3.0 turns 0.2 into 0.6.
                QVector<double> values = SurveyWriter::decode(q.value(1).toByteArray());
                for (double &v : values)
                    v *= factor;
                QSqlQuery update(db);
                update.prepare(QStringLiteral("UPDATE Data_Sample SET DATA_RECV = ? WHERE ID = ?"));
                update.addBindValue(SurveyWriter::encode(values));
                update.addBindValue(id);
                // An update that succeeds but touches no row, e.g. because the row vanished in
                // between, is still reported as a failure.
                if (!update.exec())
                    problem = update.lastError().text();
                else if (update.numRowsAffected() != 1)
                    problem = QStringLiteral("recording %1 was not rewritten").arg(id);
            }
        }
        db.close();
    }
    // Outside the block: at this point db and both queries have been destroyed, so the connection
    // can be removed without a warning.
    QSqlDatabase::removeDatabase(connection);
    // A null error pointer only drops the reason; the return value still reports the failure.
    if (!problem.isEmpty() && error)
        *error = problem;
    return problem.isEmpty();
}
