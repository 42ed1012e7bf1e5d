// SPDX-License-Identifier: GPL-3.0-or-later
// The physical inversion in the real main window: a line run in the
// background with its progress dialog, the model section against the stored
// models, a canceled run that leaves every station its old or its new model,
// and a drag that re-inverts one station alone.
#include "WorkstationFixture.h"

#include "Chart.h"
#include "ChannelMaskStore.h"
#include "DataModel_Index.h"
#include "SurveyBrowser.h"
#include "SurveyDocument.h"
#include "Data_Line.h"
#include "Data_Point.h"
#include "Form_1DGraph.h"
#include "Form_2DGraph.h"
#include "Form_ProjectIndex.h"
#include "KIVO_Collection.h"
#include "ModelSectionItem.h"
#include "ModelSectionPlot.h"
#include "PhysicalInversionController.h"
#include "ResistivityColorScale.h"
#include "StationModelOverlay.h"
#include "StationModelStore.h"

#include <QApplication>
#include <QDialog>
#include <QLineEdit>
#include <QRadioButton>
#include <QSpinBox>
#include <QProgressDialog>
#include <QPushButton>
#include <QFileInfo>
#include <QTimer>
#include <QToolButton>
#include <QTreeView>
#include <QUndoStack>
#include <QMessageBox>
#include <QtCharts/QScatterSeries>

#include <qwt_scale_map.h>

#include <algorithm>
#include <cmath>
#include <functional>

namespace {

// 100 ohm-m over a 20 ohm-m layer (40-80 m) over 300 ohm-m, consistent loop
// geometry, little noise, small enough for seconds per run.
SurveyPlan layeredPlan(int stations)
{
    SurveyPlan plan;
    plan.lines = 1;
    plan.stations = stations;
    plan.recordings = 2;
    plan.values = 300;
    plan.earth = SurveyPlan::LayeredEarth;
    plan.host = EarthModel::halfSpace(100.0);
    plan.body = true;
    plan.bodyResistivity = 20.0;
    plan.bodyCentre = 0.5;
    plan.bodyHalfWidth = 10.0; // the layer under every station
    plan.bodyTop = 40.0;
    plan.bodyThickness = 40.0;
    plan.loopSide = 100.0;
    plan.noise = 0.01;
    plan.recordEnd = 10000.0;
    return plan;
}

void doubleClickRow(QTreeView *tree, const QModelIndex &index)
{
    tree->scrollTo(index);
    const QRect rect = tree->visualRect(index);
    QWidget *viewport = tree->viewport();
    QTest::mouseClick(viewport, Qt::LeftButton, Qt::NoModifier, rect.center());
    QTest::mouseDClick(viewport, Qt::LeftButton, Qt::NoModifier, rect.center());
    QTest::mouseRelease(viewport, Qt::LeftButton, Qt::NoModifier, rect.center());
}

// A line double-click asks for the transforms' parameters first: accepted as shown.
void doubleClickLine(QTreeView *tree, const QModelIndex &index)
{
    QTimer::singleShot(0, []() {
        if (auto *dialog = qobject_cast<QDialog *>(QApplication::activeModalWidget()))
            dialog->accept();
    });
    doubleClickRow(tree, index);
}

QHash<int, StationModel> storedModels(MainWindow *window, Data_Line *line)
{
    StationModelStore store(window->session());
    return store.loadLine(line->id(), int(window->document()->browser()->mode()));
}

bool sameModel(const StationModel &a, const StationModel &b)
{
    return a.computedAt == b.computedAt && a.topsM == b.topsM && a.resistivityOhmM == b.resistivityOhmM
        && a.predicted == b.predicted && a.stdError == b.stdError && a.doiM == b.doiM && a.misfit == b.misfit;
}

} // namespace

class TestPhysicalInversion : public QObject
{
    Q_OBJECT

private slots:
    void runSectionCancelAndDrag();
};

void TestPhysicalInversion::runSectionCancelAndDrag()
{
    WorkstationFixture fx(layeredPlan(8));
    QVERIFY(fx.isReady());
    MainWindow *window = fx.window();
    window->resize(1280, 800);
    window->show();
    QVERIFY(QTest::qWaitForWindowExposed(window));
    QVERIFY(fx.open());

    DataModel_Index *index = window->dataModelIndex();
    QTreeView *tree = window->projectIndexForm()->treeView();
    Data_Line *line = window->document()->lines()->at(0);
    const int stations = line->refDataPoint()->count();
    doubleClickLine(tree, index->index(0, 0));
    Form_2DGraph *lineView = window->lineView();
    QVERIFY(lineView->isVisible());
    QVERIFY(storedModels(window, line).isEmpty());

    // Fewer layers than the default keep the test quick.
    QTimer::singleShot(0, []() {
        if (auto *dialog = qobject_cast<QDialog *>(QApplication::activeModalWidget())) {
            dialog->findChild<QSpinBox *>(QStringLiteral("spinBox_Layers"))->setValue(16);
            dialog->accept();
        }
    });
    fx.action("actionPhysicalInversion_Setting")->trigger();
    QCOMPARE(window->physicalSettings().layers, 16);

    // --- the run: off the GUI thread, behind a window-modal progress dialog ---
    QAction *run = fx.action("actionPhysicalInversion_Run");
    QVERIFY(run);
    PhysicalInversionController *controller = window->physicalController();
    run->trigger();
    QVERIFY2(fx.user().messages.isEmpty(),
             qPrintable(fx.user().messages.isEmpty() ? QString() : fx.user().messages.first().text));
    QVERIFY(controller->isLineRunning());
    QVERIFY(controller->progressDialog());
    QCOMPARE(controller->progressDialog()->windowModality(), Qt::WindowModal);
    QTRY_VERIFY_WITH_TIMEOUT(!controller->isLineRunning(), 120000);
    QTRY_VERIFY(!controller->progressDialog());

    const QHash<int, StationModel> first = storedModels(window, line);
    QCOMPARE(first.size(), stations);
    QCOMPARE(window->lineModels().size(), stations);
    // After the run the line view shows its models.
    QVERIFY(lineView->isModelSectionShown());

    // --- export: the success is told once every file is written, the models' too ---
    {
        const QString base = fx.filePath(QStringLiteral("line1"));
        QStringList presentAtMessage;
        fx.user().onMessage = [&](const ScriptedUserInteraction::Message &) {
            for (const char *ending : {".1d.dat", ".model.csv", ".fit.csv", ".model.xyz"}) {
                if (QFileInfo::exists(base + QLatin1String(ending)))
                    presentAtMessage << QLatin1String(ending);
            }
        };
        fx.user().saveAnswers.enqueue(base + QStringLiteral(".1d.dat"));
        fx.action("actionExport")->trigger();
        fx.user().onMessage = nullptr;
        QCOMPARE(fx.user().messages.size(), 1);
        QCOMPARE(fx.user().messages.first().text, QStringLiteral("保存数据成功"));
        QCOMPARE(presentAtMessage, (QStringList{".1d.dat", ".model.csv", ".fit.csv", ".model.xyz"}));
        QFile xyz(base + QStringLiteral(".model.xyz"));
        QVERIFY(xyz.open(QIODevice::ReadOnly));
        QCOMPARE(xyz.readLine().trimmed(), QByteArray("x,elevation_m,resistivity_ohm_m,below_doi"));
        fx.user().messages.clear();
    }

    // --- the switch: the transform section and back to the model section ---
    lineView->transformSectionButton()->click();
    QVERIFY(!lineView->isModelSectionShown());
    QVERIFY(!lineView->modelPlot()->isVisible());
    lineView->modelSectionButton()->click();
    QVERIFY(lineView->isModelSectionShown());
    ModelSectionPlot *plot = lineView->modelPlot();
    QVERIFY(plot->isVisible());

    // --- drawn colours against the stored models, read from the file ---
    plot->replot();
    const QImage image = plot->canvas()->grab().toImage();
    const QwtScaleMap xMap = plot->canvasMap(QwtPlot::xBottom);
    const QwtScaleMap yMap = plot->canvasMap(QwtPlot::yLeft);
    const ResistivityColorScale &scale = plot->colorScale();
    int checked = 0;
    for (const StationModel &m : first) {
        // Three depths above the DOI, away from layer boundaries by a pixel or more.
        for (double fraction : {0.1, 0.4, 0.7}) {
            const double depth = fraction * m.doiM;
            // The end stations lie on the canvas' edges: a few pixels in, still their columns.
            const int px = std::clamp(int(std::lround(xMap.transform(m.stationName))), 3, image.width() - 4);
            const int py = int(std::lround(yMap.transform(-depth)));
            const double above = yMap.invTransform(py - 2), below = yMap.invTransform(py + 2);
            if (m.resistivityAt(-above) != m.resistivityAt(-below) || !image.rect().contains(px, py))
                continue;
            const QColor expected = scale.color(m.resistivityAt(depth));
            const QColor got = image.pixelColor(px, py);
            QVERIFY2(std::abs(got.red() - expected.red()) <= 2 && std::abs(got.green() - expected.green()) <= 2
                         && std::abs(got.blue() - expected.blue()) <= 2,
                     qPrintable(QStringLiteral("station %1 depth %2: %3 instead of %4")
                                    .arg(m.stationName).arg(depth).arg(got.name(), expected.name())));
            ++checked;
        }
    }
    QVERIFY2(checked >= stations, qPrintable(QString::number(checked)));

    // --- a second run with other settings, canceled half-way ---
    // Through the settings dialog, as the user changes them.
    QTimer::singleShot(0, []() {
        if (auto *dialog = qobject_cast<QDialog *>(QApplication::activeModalWidget())) {
            dialog->findChild<QRadioButton *>(QStringLiteral("radioButton_Single"))->setChecked(true);
            dialog->findChild<QSpinBox *>(QStringLiteral("spinBox_Layers"))->setValue(12);
            dialog->findChild<QLineEdit *>(QStringLiteral("lineEdit_NoiseFloor"))->setText(QStringLiteral("5"));
            dialog->accept();
        }
    });
    fx.action("actionPhysicalInversion_Setting")->trigger();
    QCOMPARE(window->physicalSettings().layers, 12);
    QVERIFY(!window->physicalSettings().lateral);

    run->trigger();
    QVERIFY(controller->isLineRunning());
    QPointer<QProgressDialog> progress = controller->progressDialog();
    QVERIFY(progress);
    QTRY_VERIFY_WITH_TIMEOUT(progress->labelText().contains(QStringLiteral("已完成 1/"))
                                 || progress->labelText().contains(QStringLiteral("已完成 2/")),
                             60000);
    QElapsedTimer cancelClock;
    cancelClock.start();
    // The user's click: the button emits the dialog's canceled().
    QPushButton *cancel = progress->findChild<QPushButton *>();
    QVERIFY(cancel);
    cancel->click();
    QTRY_VERIFY_WITH_TIMEOUT(!progress || !progress->isVisible(), 1000);
    QTRY_VERIFY_WITH_TIMEOUT(!controller->isLineRunning(), 30000);
    qInfo() << "canceled run ended" << cancelClock.elapsed() << "ms after Cancel";

    const QHash<int, StationModel> second = storedModels(window, line);
    QCOMPARE(second.size(), stations);
    int renewed = 0;
    for (auto it = second.cbegin(); it != second.cend(); ++it) {
        const StationModel &now = it.value();
        const StationModel &old = first.value(it.key());
        if (sameModel(now, old))
            continue;
        // A new model throughout: its layers, its errors and its time.
        ++renewed;
        QCOMPARE(now.layerCount(), 12);
        QCOMPARE(now.topsM.size(), 12);
        QCOMPARE(now.predicted.size(), now.observed.size());
        QVERIFY(now.computedAt > old.computedAt);
        QVERIFY(!now.lateral);
        for (int i = 0; i < now.stdError.size(); ++i)
            QVERIFY(now.stdError[i] >= 0.05 * std::fabs(now.observed[i]) * 0.999);
    }
    qInfo() << renewed << "of" << stations << "stations renewed before the cancel";
    QVERIFY(renewed >= 1);
    QVERIFY2(renewed < stations, "the run ended before the cancel: nothing was tested");

    // --- a drag on a station's decay re-inverts that station alone ---
    const QModelIndex lineIndex = index->index(0, 0);
    tree->expand(lineIndex);
    const int pointRow = 3;
    doubleClickRow(tree, index->index(pointRow, 0, lineIndex));
    Form_1DGraph *pointView = window->pointView();
    QVERIFY(pointView->isVisible());
    QVERIFY(pointView->modelOverlay()->hasModel());
    QVERIFY(pointView->modelOverlay()->predictedSeries());
    QVERIFY(!pointView->errorBars().isEmpty());
    const int pointId = line->refDataPoint()->at(pointRow)->id();
    const StationModel beforeDrag = pointView->modelOverlay()->model();
    QCOMPARE(beforeDrag.pointId, pointId);
    const QHash<int, StationModel> others = storedModels(window, line);

    // Three drag steps of one channel, as the chart reports them while the hand moves.
    QtCharts::QScatterSeries *points = pointView->decayPoints();
    const int channel = points->count() / 2;
    const QPointF start = points->at(channel);
    // Each step as the chart reports it: the moved points (one undoable
    // drag), then the end of the move.
    const auto dragStep = [pointView](int channel, double value, int drag) {
        QtCharts::QScatterSeries *series = pointView->decayPoints();
        const QVector<QPointF> before = series->pointsVector();
        series->replace(channel, QPointF(before.at(channel).x(), value));
        emit pointView->chart()->editSeriesDragged(before, series->pointsVector(), drag, false);
        emit pointView->chart()->onMouseMoveComplete();
        QCoreApplication::processEvents();
    };
    for (double factor : {1.5, 2.0, 3.0})
        dragStep(channel, start.y() * factor, 1001);
    QTRY_VERIFY_WITH_TIMEOUT(!controller->isStationRunning(), 30000);
    QTRY_VERIFY(pointView->modelOverlay()->model().computedAt > beforeDrag.computedAt);
    // The model of unsaved values is part of the unsaved edit: the file's
    // models, the dragged station's included, are as they were.
    const auto fileUnchanged = [&](const QHash<int, StationModel> &expected) {
        const QHash<int, StationModel> now = storedModels(window, line);
        if (now.size() != expected.size())
            return false;
        for (auto it = now.cbegin(); it != now.cend(); ++it) {
            if (!sameModel(it.value(), expected.value(it.key())))
                return false;
        }
        return true;
    };
    QVERIFY(fileUnchanged(others));
    const StationModel dragged = pointView->modelOverlay()->model();
    QCOMPARE(dragged.pointId, pointId);
    // The latest drag won: the model fitted the value of the last step.
    bool sawLast = false;
    for (int i = 0; i < dragged.timesUs.size(); ++i) {
        if (std::fabs(dragged.timesUs[i] - start.x()) < 1e-6 * start.x())
            sawLast = std::fabs(dragged.observed[i] - 3.0 * start.y()) < 1e-9 * start.y();
    }
    QVERIFY(sawLast);

    // Undo brings back the file's values and their model; redo the drag's
    // model, both at once, without a new computation.
    QUndoStack *undo = window->undoStack();
    undo->undo();
    QVERIFY(!controller->isStationRunning());
    QVERIFY(sameModel(pointView->modelOverlay()->model(), beforeDrag));
    undo->redo();
    QVERIFY(!controller->isStationRunning());
    QVERIFY(sameModel(pointView->modelOverlay()->model(), dragged));
    QVERIFY(fileUnchanged(others));

    // Save writes the channels and their model.
    fx.action("actionSave")->trigger();
    QHash<int, StationModel> saved = others;
    saved.insert(pointId, dragged);
    QVERIFY(fileUnchanged(saved));

    // Another drag, discarded when another station is opened: the file
    // keeps the saved model, and the station shows it again.
    points = pointView->decayPoints();
    const QPointF again = points->at(channel);
    dragStep(channel, again.y() * 0.2, 1002);
    QTRY_VERIFY_WITH_TIMEOUT(!controller->isStationRunning(), 30000);
    QTRY_VERIFY(pointView->modelOverlay()->model().computedAt > dragged.computedAt);
    QVERIFY(fileUnchanged(saved));
    fx.user().questionAnswers.enqueue(QMessageBox::Discard);
    doubleClickRow(tree, index->index(pointRow + 1, 0, lineIndex));
    QVERIFY(fx.user().questionAnswers.isEmpty());
    QVERIFY(fileUnchanged(saved));
    doubleClickRow(tree, index->index(pointRow, 0, lineIndex));
    QVERIFY(sameModel(pointView->modelOverlay()->model(), dragged));
    QVERIFY(!pointView->modelOverlay()->model().stale);

    // --- a masked channel: drawn hollow, left out of the model, undoable, saved ---
    points = pointView->decayPoints();
    const int drawn = points->count();
    const double maskedTime = points->at(channel).x();
    const auto hasGate = [maskedTime](const StationModel &m) {
        for (double t : m.timesUs)
            if (std::fabs(t - maskedTime) < 1e-6 * maskedTime)
                return true;
        return false;
    };
    QVERIFY(hasGate(dragged));
    pointView->toggleChannelMask(channel);
    QCOMPARE(pointView->decayPoints()->count(), drawn);
    QCOMPARE(pointView->maskedPoints()->count(), 1);
    QCOMPARE(pointView->maskedPoints()->at(0), points->at(channel));
    QVERIFY(window->isWindowModified());
    QTRY_VERIFY_WITH_TIMEOUT(!controller->isStationRunning(), 30000);
    QTRY_VERIFY(pointView->modelOverlay()->model().computedAt > dragged.computedAt);
    const StationModel masked = pointView->modelOverlay()->model();
    QVERIFY(!hasGate(masked));
    QCOMPARE(masked.timesUs.size(), dragged.timesUs.size() - 1);
    QVERIFY(fileUnchanged(saved));
    QVERIFY(ChannelMaskStore(window->session()).load(pointId, int(window->document()->browser()->mode())).isEmpty());
    undo->undo();
    QCOMPARE(pointView->maskedPoints()->count(), 0);
    QVERIFY(sameModel(pointView->modelOverlay()->model(), dragged));
    undo->redo();
    QCOMPARE(pointView->maskedPoints()->count(), 1);
    QVERIFY(sameModel(pointView->modelOverlay()->model(), masked));
    fx.action("actionSave")->trigger();
    QVERIFY(!window->isWindowModified());
    const QVector<double> storedMask = ChannelMaskStore(window->session()).load(pointId, int(window->document()->browser()->mode()));
    QCOMPARE(storedMask.size(), 1);
    QCOMPARE(storedMask.first(), maskedTime);
    saved.insert(pointId, masked);
    QVERIFY(fileUnchanged(saved));
    // Shown again from the file: still hollow, and its model is not stale.
    doubleClickRow(tree, index->index(pointRow + 1, 0, lineIndex));
    doubleClickRow(tree, index->index(pointRow, 0, lineIndex));
    QCOMPARE(pointView->maskedPoints()->count(), 1);
    QVERIFY(sameModel(pointView->modelOverlay()->model(), masked));
    QVERIFY(!pointView->modelOverlay()->model().stale);
}

QTEST_MAIN(TestPhysicalInversion)
#include "tst_physicalinversion.moc"
