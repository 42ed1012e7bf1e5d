// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "MainWindow.h"
#include "ScriptedUserInteraction.h"
#include "SurveyPlan.h"
#include "SurveyWriter.h"

#include <QAction>
#include <QDir>
#include <QMap>
#include <QSettings>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QVariant>
#include <QVector>
#include <QtTest>

#include <memory>

// One station as stored in a project file.
struct StoredStation
{
    int isSampled = 0;
    int use = 0;
    // One byte array per name in channelColumns(), at the same index; readStations fills it from
    // query column 4 onward.
    QVector<QByteArray> blobs; // the nine channel columns, in column order

    // Two stations are equal only if both flags match and every channel blob matches at the same
    // index, so equal bytes in different columns still differ.
    bool operator==(const StoredStation &o) const
    {
        return isSampled == o.isSampled && use == o.use && blobs == o.blobs;
    }
};

// (line name, station name) -> stored station.
using StoredStations = QMap<QPair<double, double>, StoredStation>;

inline const QStringList &channelColumns()
{
    // Built once on first call and shared by every later call, so each read selects and stores the
    // channels in one fixed order.
    static const QStringList columns = {
        QStringLiteral("DATA_RECV_OV18"),  QStringLiteral("DATA_RECV_OV18RAW"),  QStringLiteral("DATA_TIMERECV_OV18"),
        QStringLiteral("DATA_RECV_LOG10"), QStringLiteral("DATA_RECV_LOG10RAW"), QStringLiteral("DATA_TIMERECV_LOG10"),
        QStringLiteral("DATA_RECV_LOG20"), QStringLiteral("DATA_RECV_LOG20RAW"), QStringLiteral("DATA_TIMERECV_LOG20")};
    return columns;
}

// Reads every station of a project file through a read-only connection of its own.
inline StoredStations readStations(const QString &path)
{
    // Each call registers a new connection name (e2e-read-1, e2e-read-2, …), so a read never
    // reuses a name that is still registered.
    static int counter = 0;
    const QString name = QStringLiteral("e2e-read-%1").arg(++counter);
    StoredStations result;
    {
        // The handle lives only in this inner block, so it is destroyed before removeDatabase
        // below, which Qt requires for the connection to be removed while unused.
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        db.setDatabaseName(path);
        db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_READONLY"));
        // If the file cannot be opened, the result is an empty map rather than an error, so
        // callers see zero stations.
        if (db.open()) {
            QSqlQuery q(db);
            // The join turns "p.%1" into "p.DATA_RECV_OV18, p.DATA_RECV_OV18RAW, …"; columns 0–3
            // are line name, station name, IsSampled and USE, and the channels start at 4.
            q.exec(QStringLiteral("SELECT l.NAME, p.NAME, p.IsSampled, p.USE, p.%1 FROM Data_Point p "
                                  "JOIN Data_Line l ON l.ID = p.Data_LineID")
                       .arg(channelColumns().join(QStringLiteral(", p."))));
            while (q.next()) {
                StoredStation s;
                s.isSampled = q.value(2).toInt();
                s.use = q.value(3).toInt();
                for (int c = 0; c < channelColumns().size(); ++c)
                    s.blobs << q.value(4 + c).toByteArray();
                // Names are keyed as doubles; a second row with the same line and station pair
                // overwrites the first.
                result.insert(qMakePair(q.value(0).toDouble(), q.value(1).toDouble()), s);
            }
        }
        db.close();
    }
    QSqlDatabase::removeDatabase(name);
    return result;
}

// A temporary working directory with usable inversion parameters, a generated
// project in it, the scripted user and the real main window.
class WorkstationFixture
{
public:
    explicit WorkstationFixture(const SurveyPlan &plan = smallPlan())
        : m_plan(plan)
    {
        // Without a temporary directory the fixture stays not ready and m_previousDir stays empty,
        // so the destructor leaves the current directory alone.
        if (!m_dir.isValid())
            return;
        m_previousDir = QDir::currentPath();
        // The relative parameters.ini below is written here, because the process-wide current
        // directory now points into the temporary directory.
        QDir::setCurrent(m_dir.path());
        {
            // Working values for the section inversion; without them the
            // target depth is 0 and a line yields no results.
            QSettings ini(QStringLiteral("parameters.ini"), QSettings::IniFormat);
            ini.setValue(QStringLiteral("ConstraintParam"), 1.0);
            ini.setValue(QStringLiteral("SmoothParam"), 1.0);
            ini.setValue(QStringLiteral("BaseResistivity"), 100.0);
            ini.setValue(QStringLiteral("MinTopo"), 300.0);
            ini.setValue(QStringLiteral("startTime"), 0.0);
            ini.setValue(QStringLiteral("endTime"), 10000.0);
        }
        m_projectPath = m_dir.filePath(QStringLiteral("survey.OROVA"));
        QString error;
        // On failure no window is made and isReady() stays false; window(), action() and open()
        // need a ready fixture.
        if (!SurveyWriter::write(m_plan, m_projectPath, &error)) {
            qWarning() << "survey not written:" << error;
            return;
        }
        m_window.reset(new MainWindow);
        m_ready = true;
    }

    ~WorkstationFixture()
    {
        // The window goes before the old directory is restored and before the temporary directory
        // is removed with the members.
        m_window.reset();
        if (!m_previousDir.isEmpty())
            QDir::setCurrent(m_previousDir);
    }

    static SurveyPlan smallPlan()
    {
        SurveyPlan plan;
        // Two lines of eight stations: 16 stations in all.
        plan.lines = 2;
        plan.stations = 8;
        plan.recordings = 2;
        return plan;
    }

    bool isReady() const { return m_ready; }
    MainWindow *window() const { return m_window.get(); }
    ScriptedUserInteraction &user() { return m_user; }
    const SurveyPlan &plan() const { return m_plan; }
    QString projectPath() const { return m_projectPath; }
    QString filePath(const QString &name) const { return m_dir.filePath(name); }
    // Returns null when no child action has that object name.
    QAction *action(const char *name) const { return m_window->findChild<QAction *>(QLatin1String(name)); }

    // Opens the project through the Open action, answering its file dialog.
    bool open()
    {
        // Queued before the trigger so the scripted user answers the file dialog that Open raises;
        // success means the window holds a session afterwards.
        m_user.openAnswers.enqueue(m_projectPath);
        action("actionOpen")->trigger();
        return m_window->session() != nullptr;
    }

private:
    QTemporaryDir m_dir;
    QString m_previousDir;
    SurveyPlan m_plan;
    QString m_projectPath;
    ScriptedUserInteraction m_user;
    std::unique_ptr<MainWindow> m_window;
    bool m_ready = false;
};
