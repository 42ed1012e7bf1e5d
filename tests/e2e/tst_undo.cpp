// SPDX-License-Identifier: GPL-3.0-or-later
// Editing that forgives, in the real main window on a generated survey:
// channel drags undone and redone through the 编辑 menu's actions, the
// window's mark of unsaved edits, and the question a double-click, Close or
// quitting asks while the shown station has unsaved edits.
#include "WorkstationFixture.h"

#include "Chart.h"
#include "ChartView.h"
#include "DataModel_Index.h"
#include "SurveyDocument.h"
#include "Data_Line.h"
#include "Data_Point.h"
#include "Form_1DGraph.h"
#include "Form_Control.h"
#include "Form_ProjectIndex.h"
#include "KIVO_Collection.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QMenuBar>
#include <QPushButton>
#include <QTreeView>
#include <QUndoStack>
#include <QtCharts/QLogValueAxis>
#include <QtCharts/QScatterSeries>

#include <cmath>

namespace {

// Channel values as the decay chart shows them: decoded and made absolute.
QVector<double> magnitudes(const QByteArray &blob)
{
    QVector<double> v = SurveyWriter::decode(blob);
    for (double &x : v)
        x = std::fabs(x);
    return v;
}

// The y values of the decay points, in channel order, so they can be compared with magnitudes().
QVector<double> shownValues(Form_1DGraph *view)
{
    QVector<double> v;
    for (const QPointF &p : view->decayPoints()->pointsVector())
        v << p.y();
    return v;
}

} // namespace

class TestUndo : public QObject
{
    Q_OBJECT

private slots:
    // Each test function gets a new fixture and window, so it starts from the generated project
    // with an empty undo stack.
    void init();
    void cleanup();

    void dragUndoRedoUndoSaveStoresTheOriginal();
    void modifiedMarkFollowsTheSavedState();
    void useAndRenameAreUndoable();
    void guardOnDoubleClick_data();
    void guardOnDoubleClick();
    void guardOnCloseAndQuit();

private:
    // Double-clicks station `point` of line `line` in the index view.
    void doubleClickStation(int line, int point);
    // Drags a channel of the shown decay upwards with the mouse; returns its index.
    int dragChannel();
    QAction *action(const char *name) const { return m_fx->action(name); }
    // Takes the first Form_1DGraph found under the window.
    Form_1DGraph *pointView() const { return m_fx->window()->findChild<Form_1DGraph *>(); }
    StoredStation stored(int line, int point) const;

    // Held by pointer so that cleanup can destroy the window and the fixture and init can build
    // new ones.
    std::unique_ptr<WorkstationFixture> m_fx;
};

void TestUndo::init()
{
    m_fx.reset(new WorkstationFixture);
    QVERIFY(m_fx->isReady());
    MainWindow *window = m_fx->window();
    window->resize(1280, 800);
    window->show();
    QVERIFY(QTest::qWaitForWindowExposed(window));
    QVERIFY(m_fx->open());
}

void TestUndo::cleanup()
{
    m_fx.reset();
}

// Reads the file afresh on each call and finds the station by the names the document gives it; a
// missing key yields a default StoredStation.
StoredStation TestUndo::stored(int line, int point) const
{
    Data_Line *l = m_fx->window()->document()->lines()->at(line);
    const double station = l->refDataPoint()->at(point)->name();
    return readStations(m_fx->projectPath()).value(qMakePair(l->name(), station));
}

void TestUndo::doubleClickStation(int line, int point)
{
    DataModel_Index *model = m_fx->window()->dataModelIndex();
    QTreeView *tree = m_fx->window()->projectIndexForm()->treeView();
    const QModelIndex lineIndex = model->index(line, 0);
    tree->expand(lineIndex);
    const QModelIndex index = model->index(point, 0, lineIndex);
    QVERIFY(index.isValid());
    tree->scrollTo(index);
    const QRect rect = tree->visualRect(index);
    QWidget *viewport = tree->viewport();
    QTest::mouseClick(viewport, Qt::LeftButton, Qt::NoModifier, rect.center());
    QTest::mouseDClick(viewport, Qt::LeftButton, Qt::NoModifier, rect.center());
    QTest::mouseRelease(viewport, Qt::LeftButton, Qt::NoModifier, rect.center());
}

// Searches from the middle channel back to the first, taking the first point inside the x range
// and at least a factor of ten inside the y range; for 20 points it tries 10 down to 0 and returns
// -1 if none fits.
int TestUndo::dragChannel()
{
    Form_1DGraph *view = pointView();
    const QVector<QPointF> shown = view->decayPoints()->pointsVector();
    auto *xAxis = view->decayAxisX();
    auto *yAxis = view->decayAxisY();
    int channel = -1;
    for (int i = shown.size() / 2; i >= 0 && channel < 0; --i) {
        const QPointF p = shown.at(i);
        if (p.x() > xAxis->min() && p.x() < xAxis->max() && p.y() > yAxis->min() * 10 && p.y() < yAxis->max() / 10)
            channel = i;
    }
    if (channel < 0)
        return -1;
    Chart *chart = view->chart();
    ChartView *chartView = view->chartView();
    QWidget *viewport = chartView->viewport();
    // Data point to chart position, then to scene, then to viewport pixels, which is where the
    // mouse events go.
    const QPoint from =
        chartView->mapFromScene(chart->mapToScene(chart->mapToPosition(shown.at(channel), view->decayPoints())));
    QTest::mousePress(viewport, Qt::LeftButton, Qt::NoModifier, from);
    // Several moves of one drag: they make one command.
    for (int dy : {10, 20, 30, 40}) {
        const QPoint to = from - QPoint(0, dy);
        QMouseEvent move(QEvent::MouseMove, to, viewport->mapToGlobal(to), Qt::NoButton, Qt::LeftButton,
                         Qt::NoModifier);
        QCoreApplication::sendEvent(viewport, &move);
    }
    QTest::mouseRelease(viewport, Qt::LeftButton, Qt::NoModifier, from - QPoint(0, 40));
    return channel;
}

void TestUndo::dragUndoRedoUndoSaveStoresTheOriginal()
{
    doubleClickStation(0, 3);
    Form_1DGraph *view = pointView();
    QVERIFY(view && view->isVisible());
    const StoredStation before = stored(0, 3);
    const QVector<double> original = shownValues(view);
    // Before any edit, the chart shows exactly the magnitudes of the stored first column.
    QCOMPARE(original, magnitudes(before.blobs.at(0)));
    // The inversion points are flattened into x, y pairs; only their count is compared after the
    // undo.
    const QVector<double> originalInversion = [&] {
        QVector<double> v;
        for (const QPointF &p : view->invPoints()->pointsVector())
            v << p.x() << p.y();
        return v;
    }();

    QUndoStack *stack = m_fx->window()->undoStack();
    QCOMPARE(view->undoStack(), stack);
    QAction *undo = action("actionUndo");
    QAction *redo = action("actionRedo");
    QVERIFY(undo && redo);
    QCOMPARE(undo->shortcut(), QKeySequence(QKeySequence::Undo));
    QCOMPARE(redo->shortcut(), QKeySequence(QKeySequence::Redo));
    // With an empty stack, Undo starts disabled.
    QVERIFY(!undo->isEnabled());

    const int channel = dragChannel();
    QVERIFY(channel >= 0);
    const QVector<double> dragged = shownValues(view);
    QVERIFY(dragged.at(channel) > 2.0 * original.at(channel));
    QCOMPARE(stack->count(), 1); // four moves, one command
    QVERIFY(undo->isEnabled());
    // The command's text carries the channel number counted from 1.
    QVERIFY2(undo->text().startsWith(QStringLiteral("撤销 拖动通道 %1").arg(channel + 1)), qPrintable(undo->text()));

    undo->trigger();
    QCOMPARE(shownValues(view), original);
    // The point is inverted and the profile redrawn from the restored values.
    QCOMPARE(view->editedValues(), original);
    // The section matrix is indexed by channel, then by station.
    QCOMPARE(view->sectionMatrix().at(channel).at(view->currentStationIndex()), original.at(channel));
    QVERIFY(redo->text().startsWith(QStringLiteral("重做 拖动通道")));

    redo->trigger();
    QCOMPARE(shownValues(view), dragged);
    QCOMPARE(view->sectionMatrix().at(channel).at(view->currentStationIndex()), dragged.at(channel));

    undo->trigger();
    QCOMPARE(shownValues(view), original);
    QVector<double> inversion;
    for (const QPointF &p : view->invPoints()->pointsVector())
        inversion << p.x() << p.y();
    QCOMPARE(inversion.size(), originalInversion.size());

    // Saving after the final undo must store the original values; every column after the first,
    // and the USE flag, must be byte-equal to before.
    action("actionSave")->trigger();
    const StoredStation after = stored(0, 3);
    QCOMPARE(magnitudes(after.blobs.at(0)), original);
    for (int c = 1; c < channelColumns().size(); ++c)
        QVERIFY2(after.blobs.at(c) == before.blobs.at(c), qPrintable(channelColumns().at(c)));
    QCOMPARE(after.use, before.use);
}

void TestUndo::modifiedMarkFollowsTheSavedState()
{
    MainWindow *window = m_fx->window();
    doubleClickStation(1, 2);
    QVERIFY(!window->isWindowModified());
    // Qt replaces the [*] placeholder in the title with the window's modified mark.
    QVERIFY(window->windowTitle().endsWith(QStringLiteral("[*]")));

    const int channel = dragChannel();
    QVERIFY(channel >= 0);
    QVERIFY(window->isWindowModified());
    action("actionUndo")->trigger();
    QVERIFY(!window->isWindowModified()); // back at the stored state
    action("actionRedo")->trigger();
    QVERIFY(window->isWindowModified());

    // Saving moves the clean point to the redone state, so undoing past it counts as an unsaved
    // edit.
    action("actionSave")->trigger();
    QVERIFY(!window->isWindowModified());
    const QVector<double> saved = magnitudes(stored(1, 2).blobs.at(0));
    QCOMPARE(saved, shownValues(pointView()));
    // Undoing behind the save is an unsaved edit again, redoing returns to it.
    action("actionUndo")->trigger();
    QVERIFY(window->isWindowModified());
    action("actionRedo")->trigger();
    QVERIFY(!window->isWindowModified());
}

void TestUndo::useAndRenameAreUndoable()
{
    MainWindow *window = m_fx->window();
    doubleClickStation(0, 1);
    Form_Control *control = pointView()->controlForm();
    auto *use = control->findChild<QCheckBox *>(QStringLiteral("checkBox"));
    QVERIFY(use && use->isChecked());
    const double name = control->stationName();

    QTest::mouseClick(use, Qt::LeftButton);
    QVERIFY(!control->pointUsed());
    QVERIFY(window->isWindowModified());
    QVERIFY2(action("actionUndo")->text().startsWith(QStringLiteral("撤销 停用测点")),
             qPrintable(action("actionUndo")->text()));

    // Renaming is enabled by its checkbox, given the old name plus 5 and applied with the button.
    control->findChild<QCheckBox *>(QStringLiteral("chbox_ChangeName"))->click();
    auto *edit = control->findChild<QLineEdit *>();
    edit->setText(QString::number(name + 5));
    control->findChild<QPushButton *>(QStringLiteral("pushButton"))->click();
    QCOMPARE(control->stationName(), name + 5);
    QVERIFY(action("actionUndo")->text().startsWith(QStringLiteral("撤销 修改点号")));

    // Undo runs in reverse order: first the rename, then the switch-off.
    action("actionUndo")->trigger();
    QCOMPARE(control->stationName(), name);
    action("actionUndo")->trigger();
    QVERIFY(control->pointUsed());
    QVERIFY(use->isChecked());
    QVERIFY(!window->isWindowModified());

    action("actionRedo")->trigger();
    action("actionRedo")->trigger();
    QVERIFY(!use->isChecked());
    QCOMPARE(control->stationName(), name + 5);
    // After the save, the station is found under its new name, with USE 0 and still sampled.
    action("actionSave")->trigger();
    Data_Line *line = window->document()->lines()->at(0);
    const StoredStation renamed = readStations(m_fx->projectPath()).value(qMakePair(line->name(), name + 5));
    QCOMPARE(renamed.use, 0);
    QCOMPARE(renamed.isSampled, 1);
}

void TestUndo::guardOnDoubleClick_data()
{
    QTest::addColumn<int>("answer");
    QTest::newRow("Save") << int(QMessageBox::Save);
    QTest::newRow("Discard") << int(QMessageBox::Discard);
    QTest::newRow("Cancel") << int(QMessageBox::Cancel);
}

// A double-click on another station while the shown one has unsaved edits.
void TestUndo::guardOnDoubleClick()
{
    QFETCH(int, answer);
    MainWindow *window = m_fx->window();
    doubleClickStation(0, 2);
    const StoredStation before = stored(0, 2);
    const int channel = dragChannel();
    QVERIFY(channel >= 0);
    const QVector<double> dragged = shownValues(pointView());

    // The answer is queued before the double-click and the message list is cleared, so exactly one
    // question is counted.
    m_fx->user().questionAnswers.enqueue(QMessageBox::StandardButton(answer));
    m_fx->user().messages.clear();
    doubleClickStation(0, 5);

    QCOMPARE(m_fx->user().messages.size(), 1);
    QCOMPARE(m_fx->user().messages.first().kind, QStringLiteral("question"));
    QVERIFY2(m_fx->user().messages.first().text.contains(QStringLiteral("未保存")),
             qPrintable(m_fx->user().messages.first().text));
    const StoredStation after = stored(0, 2);
    // Save and Discard both move to station 5 and empty the stack; only Save writes the dragged
    // values to the file.
    switch (answer) {
    case QMessageBox::Save:
        QCOMPARE(magnitudes(after.blobs.at(0)), dragged);
        QCOMPARE(window->currentPoint(), 5);
        QVERIFY(!window->isWindowModified());
        QCOMPARE(window->undoStack()->count(), 0);
        break;
    case QMessageBox::Discard:
        QVERIFY(after == before);
        QCOMPARE(window->currentPoint(), 5);
        QVERIFY(!window->isWindowModified());
        QCOMPARE(window->undoStack()->count(), 0);
        break;
    default:
        // Everything as it was: the station, its edits and their history.
        QVERIFY(after == before);
        QCOMPARE(window->currentPoint(), 2);
        QCOMPARE(shownValues(pointView()), dragged);
        QVERIFY(window->isWindowModified());
        QCOMPARE(window->undoStack()->count(), 1);
        {
            // The tree marks the station on screen, not the one refused.
            const QModelIndex current = window->projectIndexForm()->treeView()->currentIndex();
            QCOMPARE(current.row(), 2);
            QCOMPARE(current.parent().row(), 0);
        }
        break;
    }
}

void TestUndo::guardOnCloseAndQuit()
{
    MainWindow *window = m_fx->window();
    doubleClickStation(1, 4);
    const StoredStation before = stored(1, 4);
    QVERIFY(dragChannel() >= 0);
    const QVector<double> dragged = shownValues(pointView());

    // Close, cancelled: the project stays open with its edits.
    m_fx->user().questionAnswers.enqueue(QMessageBox::Cancel);
    // Close, cancelled, keeps the session, the shown station and its dragged values.
    action("actionClose")->trigger();
    QVERIFY(window->session());
    QVERIFY(pointView()->isVisible());
    QCOMPARE(shownValues(pointView()), dragged);

    // Quitting, cancelled: the window stays.
    m_fx->user().questionAnswers.enqueue(QMessageBox::Cancel);
    // close() returns false when the question is cancelled.
    QVERIFY(!window->close());
    QVERIFY(window->isVisible());

    // Quitting, saved: the edits reach the file and the window goes.
    m_fx->user().questionAnswers.enqueue(QMessageBox::Save);
    QVERIFY(window->close());
    QCOMPARE(magnitudes(stored(1, 4).blobs.at(0)), dragged);
    QVERIFY(!(stored(1, 4) == before));
    int questions = 0;
    for (const auto &m : m_fx->user().messages)
        questions += m.kind == QLatin1String("question");
    // Three questions in all: the cancelled Close, the cancelled quit and the quit that saves.
    QCOMPARE(questions, 3);
}

QTEST_MAIN(TestUndo)
#include "tst_undo.moc"
