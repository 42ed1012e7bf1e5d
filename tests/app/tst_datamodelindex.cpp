// SPDX-License-Identifier: GPL-3.0-or-later
// The index tree over an opened survey: its rows and labels, the reset that
// tells the views, renamed stations, and emptying it on close.
#include "DataModel_Index.h"
#include "LoadedSurvey.h"
#include "SurveyOpening.h"
#include "SurveyProjectPlan.h"
#include "TemporaryWorkingDirectory.h"

#include <QSignalSpy>
#include <QtTest>

#include <ctime>
#include <memory>

using namespace SurveyProjectPlan;

namespace
{

// A session, the survey opened on it and the tree over its lines; closed in
// the order the main window uses.
struct OpenedProject
{
    // Declared first, so it is destroyed last: members go in reverse order of declaration, after
    // the destructor body has already cleared the model and dropped the survey.
    LibKIVO session;
    std::unique_ptr<LoadedSurvey> survey;
    DataModel_Index model;

    // Returns false only when the session refuses the file name. A survey that fails to open still
    // returns true, and the model is then given nullptr for its lines.
    bool open(const QString &fileName)
    {
        if (!session.SetSQLiteName(fileName))
            return false;
        survey = SurveyOpening::open(&session).survey;
        // setLines runs on every successful open, even without a survey, so the spies in the tests
        // see one open as exactly one reset.
        model.setLines(survey ? survey->lines() : nullptr);
        return true;
    }
    // The model is emptied while the survey that supplied its lines still exists; only then is the
    // survey released.
    ~OpenedProject()
    {
        model.clear();
        survey.reset();
    }

    // line is a top-level row. A point of 0 or more goes down to that child row under the line,
    // and the default -1 reads the line row itself.
    QString label(int line, int point = -1) const
    {
        QModelIndex idx = model.index(line, 0);
        if (point >= 0)
            idx = model.index(point, 0, idx);
        return model.data(idx, Qt::DisplayRole).toString();
    }
};

} // namespace

class TestDataModelIndex : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void rowsAreLabelledLinesAndStations();
    void projectWithoutRowsLeavesTheTreeEmpty();
    void timeSeriesLinesShowLocalTimes();
    void changedNameUpdatesThePointRow();
    void clearEmptiesTheTreeAndNewLinesStartAfresh();

private:
    // The path lies in the temporary working directory that init creates afresh for each test
    // function.
    QString projectFile(const QString &name = QStringLiteral("survey.OROVA")) const { return m_dir->filePath(name); }

    std::unique_ptr<OrovaTest::TemporaryWorkingDirectory> m_dir;
};

// tzset makes the C library re-read TZ after it changes, so local-time conversion really uses UTC
// when the time labels are formatted.
void TestDataModelIndex::initTestCase()
{
    // Local time labels are checked against UTC.
    qputenv("TZ", "UTC");
    tzset();
}

void TestDataModelIndex::init()
{
    m_dir = std::make_unique<OrovaTest::TemporaryWorkingDirectory>();
    QVERIFY(m_dir->isValid());
}

void TestDataModelIndex::cleanup()
{
    m_dir.reset();
}

// A line row shows its name and its station count ("7 (1点)"), and a line without stations still
// gets a row, labelled "12.5 (0点)". Station rows are sorted ascending with one decimal, whatever
// order they were written in: 120, 100, 110, 105 and 115 come back as 100.0 to 120.0.
void TestDataModelIndex::rowsAreLabelledLinesAndStations()
{
    ProjectPlan plan;
    LinePlan one{7.0, 0, 2, stationsNamed({90.0})};
    LinePlan five{3.0, 0, 1, stationsNamed({120.0, 100.0, 110.0, 105.0, 115.0})};
    LinePlan none{12.5, 0, 9, {}};
    plan.lines = {one, five, none};
    QVERIFY(writeProject(projectFile(), plan));

    OpenedProject project;
    QSignalSpy reset(&project.model, &QAbstractItemModel::modelReset);
    QSignalSpy changed(&project.model, &DataModel_Index::modelChange);
    QVERIFY(project.open(projectFile()));

    // The spies are attached before open, so the single reset and single modelChange come from
    // that one setLines call.
    QCOMPARE(reset.count(), 1);
    QCOMPARE(changed.count(), 1);
    QCOMPARE(project.model.rowCount(), 3);
    QCOMPARE(project.label(0), QStringLiteral("7 (1点)"));
    QCOMPARE(project.label(1), QStringLiteral("3 (5点)"));
    QCOMPARE(project.label(2), QStringLiteral("12.5 (0点)"));
    QStringList points;
    for (int p = 0; p < 5; ++p)
        points << project.label(1, p);
    QCOMPARE(points, (QStringList{"100.0", "105.0", "110.0", "115.0", "120.0"}));
    QCOMPARE(project.model.headerData(0, Qt::Horizontal).toString(), QStringLiteral("工程"));
}

// The plan is written without its project row. Its line then yields no rows and no modelChange,
// but the column header is still there.
void TestDataModelIndex::projectWithoutRowsLeavesTheTreeEmpty()
{
    ProjectPlan plan;
    plan.withProject = false;
    plan.lines = {LinePlan{1.0, 0, 0, stationsNamed({10.0, 20.0})}};
    QVERIFY(writeProject(projectFile(), plan));

    OpenedProject project;
    QSignalSpy changed(&project.model, &DataModel_Index::modelChange);
    QVERIFY(project.open(projectFile()));
    QCOMPARE(project.model.rowCount(), 0);
    QCOMPARE(changed.count(), 0);
    QCOMPARE(project.model.headerData(0, Qt::Horizontal).toString(), QStringLiteral("工程"));
}

// Here the station names are millisecond time stamps and are shown as local date and time with
// milliseconds. The .123 is the remainder of the first value, and the second value, 59 877 ms
// later, is labelled 59.877 s later.
void TestDataModelIndex::timeSeriesLinesShowLocalTimes()
{
    ProjectPlan plan;
    LinePlan series{5.0, 1, 0, stationsNamed({1700000000123.0, 1700000060000.0})};
    series.stations[0].type = 1; // never processed
    plan.lines = {series};
    QVERIFY(writeProject(projectFile(), plan));

    OpenedProject project;
    QVERIFY(project.open(projectFile()));
    QCOMPARE(project.label(0), QStringLiteral("5 (2点)"));
    QCOMPARE(project.label(0, 0), QStringLiteral("2023.11.14 22:13:20.123"));
    QCOMPARE(project.label(0, 1), QStringLiteral("2023.11.14 22:14:20.000"));
}

// getChangedNameID(line, point, value) renames one station row. 120.25 is shown with one decimal
// as "120.3", while the neighbouring row keeps "115.0". Only the renamed row's index is reported,
// in one dataChanged.
void TestDataModelIndex::changedNameUpdatesThePointRow()
{
    ProjectPlan plan;
    plan.lines = {LinePlan{7.0, 0, 0, stationsNamed({100.0})},
                  LinePlan{3.0, 0, 0, evenlySpaced(5, 100.0, 5.0)}};
    QVERIFY(writeProject(projectFile(), plan));

    OpenedProject project;
    QVERIFY(project.open(projectFile()));
    QSignalSpy changed(&project.model, &QAbstractItemModel::dataChanged);

    project.model.getChangedNameID(1, 4, 120.25);
    QCOMPARE(project.label(1, 4), QStringLiteral("120.3"));
    QCOMPARE(project.label(1, 3), QStringLiteral("115.0"));
    QCOMPARE(changed.count(), 1);
    QCOMPARE(changed.at(0).at(0).value<QModelIndex>(), project.model.index(4, 0, project.model.index(1, 0)));

    // Rows that do not exist are ignored.
    project.model.getChangedNameID(1, 5, 1.0);
    project.model.getChangedNameID(2, 0, 1.0);
    project.model.getChangedNameID(-1, 0, 1.0);
    QCOMPARE(changed.count(), 1);
}

// Clearing takes all rows away in one rowsRemoved. Clearing an empty tree emits none. Calling
// setLines over shown lines first removes them, which raises the removal count from 1 to 2.
void TestDataModelIndex::clearEmptiesTheTreeAndNewLinesStartAfresh()
{
    ProjectPlan first;
    first.lines = {LinePlan{1.0, 0, 0, stationsNamed({1.0, 2.0})}, LinePlan{2.0, 0, 0, {}}};
    QVERIFY(writeProject(projectFile(QStringLiteral("a.OROVA")), first));
    ProjectPlan second;
    second.lines = {LinePlan{9.0, 0, 2, stationsNamed({5.0, 6.0, 7.0})}};
    QVERIFY(writeProject(projectFile(QStringLiteral("b.OROVA")), second));

    DataModel_Index model;
    QSignalSpy removed(&model, &QAbstractItemModel::rowsRemoved);
    {
        LibKIVO session;
        QVERIFY(session.SetSQLiteName(projectFile(QStringLiteral("a.OROVA"))));
        std::unique_ptr<LoadedSurvey> survey = SurveyOpening::open(&session).survey;
        model.setLines(survey->lines());
        QCOMPARE(model.rowCount(), 2);
        // The model is cleared inside the block, before its session and survey go out of scope.
        model.clear();
    }
    QCOMPARE(model.rowCount(), 0);
    QCOMPARE(removed.count(), 1);

    // Clearing an empty tree notifies nothing.
    model.clear();
    QCOMPARE(removed.count(), 1);

    LibKIVO session;
    QVERIFY(session.SetSQLiteName(projectFile(QStringLiteral("b.OROVA"))));
    std::unique_ptr<LoadedSurvey> survey = SurveyOpening::open(&session).survey;
    model.setLines(survey->lines());
    QCOMPARE(model.rowCount(), 1);
    QCOMPARE(model.data(model.index(0, 0), Qt::DisplayRole).toString(), QStringLiteral("9 (3点)"));
    // Lines shown over other lines replace them.
    model.setLines(survey->lines());
    QCOMPARE(model.rowCount(), 1);
    QCOMPARE(removed.count(), 2);
    // model was declared before survey and session, so it outlives them; clearing it here comes
    // before the survey is destroyed.
    model.clear();
}

QTEST_GUILESS_MAIN(TestDataModelIndex)
#include "tst_datamodelindex.moc"
