// SPDX-License-Identifier: GPL-3.0-or-later
// A reprocessing's report reaches the user through the main window: the
// project's calibration file exists but cannot be read (here a directory of
// its name), the station is reprocessed without it, and the window says so
// once the command has run.
#include "WorkstationFixture.h"

#include "DataModel_Index.h"
#include "Data_Calc.h"
#include "Data_Line.h"
#include "Data_Point.h"
#include "Form_ProjectIndex.h"
#include "Form_Recordings.h"
#include "KIVO_Collection.h"
#include "SurveyDocument.h"

#include <QDir>
#include <QPushButton>
#include <QTableWidget>
#include <QTreeView>
#include <QUndoStack>

class TestReprocessReport : public QObject
{
    Q_OBJECT

private slots:
    void unreadableCalibrationIsReported();
};

void TestReprocessReport::unreadableCalibrationIsReported()
{
    SurveyPlan plan = WorkstationFixture::smallPlan();
    plan.lines = 1;
    plan.stations = 4;
    plan.recordings = 3;
    WorkstationFixture fx(plan);
    QVERIFY(fx.isReady());
    const QString calibrateNo = plan.calibrateNo;
    QVERIFY(QDir().mkpath(fx.filePath(SurveyWriter::calibrationFileName(plan))));

    MainWindow *window = fx.window();
    window->resize(1280, 900);
    window->show();
    QVERIFY(QTest::qWaitForWindowExposed(window));
    QVERIFY(fx.open());

    DataModel_Index *model = window->dataModelIndex();
    QTreeView *tree = window->projectIndexForm()->treeView();
    const QModelIndex lineIndex = model->index(0, 0);
    tree->expand(lineIndex);
    const QRect rect = tree->visualRect(model->index(1, 0, lineIndex));
    QTest::mouseClick(tree->viewport(), Qt::LeftButton, Qt::NoModifier, rect.center());
    QTest::mouseDClick(tree->viewport(), Qt::LeftButton, Qt::NoModifier, rect.center());
    Data_Point *point = window->document()->lines()->at(0)->refDataPoint()->at(1);
    Form_Recordings *panel = window->recordingsPanel();
    QCOMPARE(panel->station(), point);

    const QString unreadable = Data_Calc::calibrationUnreadableMessage(calibrateNo);
    const auto reportsOfUnreadable = [&fx, &unreadable]() {
        int count = 0;
        for (const ScriptedUserInteraction::Message &m : fx.user().messages)
            count += m.kind == QStringLiteral("information") && m.text == unreadable ? 1 : 0;
        return count;
    };
    const int before = reportsOfUnreadable();

    panel->table()->item(2, Form_Recordings::UseColumn)->setCheckState(Qt::Unchecked);
    QTest::mouseClick(panel->reprocessButton(), Qt::LeftButton);
    QCOMPARE(window->undoStack()->count(), 2);
    // Reported after the command, never from inside it.
    QCOMPARE(reportsOfUnreadable(), before);
    QTRY_COMPARE(reportsOfUnreadable(), before + 1);
    // The run itself succeeded: no warning about it.
    for (const ScriptedUserInteraction::Message &m : fx.user().messages)
        QVERIFY2(m.kind != QStringLiteral("warning"), qPrintable(m.text));
}

QTEST_MAIN(TestReprocessReport)
#include "tst_reprocessreport.moc"
