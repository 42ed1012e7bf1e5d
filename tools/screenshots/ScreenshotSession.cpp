// SPDX-License-Identifier: GPL-3.0-or-later
#include "ScreenshotSession.h"

#include "DataModel_Index.h"
#include "Dialog_Contours.h"
#include "Form_1DGraph.h"
#include "Form_2DGraph.h"
#include "Form_ProjectIndex.h"
#include "Form_Recordings.h"
#include "Graph_IsoLine.h"
#include "MainWindow.h"
#include "QContourPlot.h"
#include "RecordingGain.h"
#include "ScreenshotInteraction.h"
#include "SurveyWriter.h"

#include <QUndoStack>

#include <qwt_plot_canvas.h>

#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QDockWidget>
#include <QDir>
#include <QEventLoop>
#include <QSettings>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTimer>
#include <QTreeView>

#include <memory>

namespace {

// Lets layouts, deferred shows and replots settle: the application's event
// loop runs for the given time.
void settle(int milliseconds = 200)
{
    // The nested loop handles pending events, including deferred shows and replots, until the
    // single-shot timer quits it; with the default this is 200 ms.
    QEventLoop loop;
    QTimer::singleShot(milliseconds, &loop, &QEventLoop::quit);
    loop.exec();
}

// Restores the working directory when the session ends.
class WorkingDirectory
{
public:
    // The previous directory is read before the change, so the destructor goes back there even
    // when render returns early through fail.
    explicit WorkingDirectory(const QString &dir)
        : m_previous(QDir::currentPath())
    {
        QDir::setCurrent(dir);
    }
    ~WorkingDirectory() { QDir::setCurrent(m_previous); }

private:
    QString m_previous;
};

// The user's answer to a modal dialog that the next call opens: close it
// without changing anything.
void rejectNextModal()
{
    // A zero timer fires only once the event loop runs again, which is inside the modal dialog's
    // own loop once the next call has opened it; if no QDialog is then modal, nothing is closed.
    QTimer::singleShot(0, []() {
        if (auto *dialog = qobject_cast<QDialog *>(QApplication::activeModalWidget()))
            dialog->reject();
    });
}

QImage grabCanvas(QwtPlot *plot)
{
    // A missing plot or canvas gives a null image instead of a crash.
    return plot && plot->canvas() ? plot->canvas()->grab().toImage() : QImage();
}

} // namespace

ScreenshotSession::ScreenshotSession(const SurveyPlan &plan)
    : m_plan(plan)
{
}

SurveyPlan ScreenshotSession::defaultPlan()
{
    // Fields not set here keep the SurveyPlan defaults.
    SurveyPlan plan;
    plan.lines = 2;
    plan.stations = 24;
    plan.recordings = 5;
    plan.seed = 7;
    return plan;
}

bool ScreenshotSession::fail(const QString &text)
{
    // The text is kept for errorString(); returning false lets callers write "return fail(...)".
    m_error = text;
    return false;
}

bool ScreenshotSession::render(Pictures *pictures)
{
    // Cleared first, so a failure from an earlier call is not reported after a success.
    m_error.clear();
    QTemporaryDir work;
    if (!work.isValid())
        return fail(QStringLiteral("no temporary directory: %1").arg(work.errorString()));
    // Declared after work, so it is destroyed first: the working directory is left before the
    // temporary directory is removed.
    WorkingDirectory cwd(work.path());
    {
        // The inversion settings a field crew would use for this survey.
        QSettings ini(QStringLiteral("parameters.ini"), QSettings::IniFormat);
        // A relative file name resolves against the working directory, so these values land in the
        // temporary directory; the block ends the QSettings object so they are written before the
        // survey is opened.
        ini.setValue(QStringLiteral("ConstraintParam"), 1.0);
        ini.setValue(QStringLiteral("SmoothParam"), 1.0);
        ini.setValue(QStringLiteral("BaseResistivity"), 100.0);
        ini.setValue(QStringLiteral("MinTopo"), 300.0);
        ini.setValue(QStringLiteral("startTime"), 0.0);
        ini.setValue(QStringLiteral("endTime"), 10000.0);
    }
    const QString project = work.filePath(QStringLiteral("survey.OROVA"));
    QString error;
    if (!SurveyWriter::write(m_plan, project, &error))
        return fail(QStringLiteral("survey not written: %1").arg(error));
    // The pictured station is the thirteenth of the first line.
    const int station = qMin(12, m_plan.stations - 1);
    QString gainError;
    // The gain fault goes into the same station that is pictured below, so its recordings panel
    // has an outlier to switch off.
    if (!RecordingGain::scaleFirstRecording(project, m_plan.lineName(0), m_plan.stationName(station), 3.0, &gainError))
        return fail(QStringLiteral("the recording of the pictured station could not be changed: %1").arg(gainError));

    ScreenshotInteraction interaction(project);
    // Declared after interaction, so the installation ends before the object it points to is
    // destroyed.
    const ScopedUserInteraction installed(&interaction);

    // The window is declared after interaction and cwd, so on every early return it is destroyed
    // before either of them.
    auto window = std::make_unique<MainWindow>();
    window->resize(windowSize());
    window->show();
    settle();
    // If the open action asks through the installed interaction, it receives project without
    // showing a dialog.
    window->findChild<QAction *>(QStringLiteral("actionOpen"))->trigger();
    if (!window->session())
        return fail(QStringLiteral("the project did not open"));

    DataModel_Index *model = window->dataModelIndex();
    QTreeView *tree = window->projectIndexForm()->treeView();
    if (model->rowCount() == 0)
        return fail(QStringLiteral("the project has no lines"));
    const QModelIndex line = model->index(0, 0);
    // The station's row is a child of the line's row, at the same index as in the plan.
    const QModelIndex point = model->index(station, 0, line);
    if (!point.isValid())
        return fail(QStringLiteral("the first line has no stations"));

    // A station, as double-clicked in the index view.
    tree->expand(line);
    tree->setCurrentIndex(point);
    tree->scrollTo(point);
    // Emitting the signal runs the same handler as a real double-click without synthesizing mouse
    // events.
    emit tree->doubleClicked(point);
    settle();
    auto *pointView = window->findChild<Form_1DGraph *>();
    if (!pointView || !pointView->isVisible())
        return fail(QStringLiteral("the point view is not shown"));
    pictures->pointView = window->grab().toImage();

    // Its recordings, the one with the wrong gain switched off in the list
    // (pending until the station is reprocessed).
    Form_Recordings *recordings = window->recordingsPanel();
    if (!recordings || !window->recordingsDock()->isVisible() || recordings->table()->rowCount() == 0)
        return fail(QStringLiteral("the recordings panel is not shown"));
    // Row 0 holds the recording scaled above, as both are first by order; the undo further down
    // reverses this change.
    recordings->setRecordingUsed(0, false);
    recordings->table()->selectRow(0);
    settle();
    pictures->recordingsPanel = window->recordingsDock()->grab().toImage();
    // Taken back, so that leaving the station does not ask about it.
    window->undoStack()->undo();

    // Its line: the coordinator asks for the parameters first.
    tree->setCurrentIndex(line);
    // Armed before the emit, because the emit does not return while the parameter dialog's modal
    // loop runs; the zero timer fires inside that loop and rejects it.
    rejectNextModal();
    emit tree->doubleClicked(line);
    settle();
    auto *lineView = window->findChild<Form_2DGraph *>();
    if (!lineView || !lineView->isVisible())
        return fail(QStringLiteral("the line view is not shown"));
    pictures->lineView = window->grab().toImage();
    pictures->sectionCanvas = grabCanvas(lineView->isoLine());

    // The dialog is checked before settle, since it must be visible at once after the trigger.
    window->findChild<QAction *>(QStringLiteral("actionDisplayContours"))->trigger();
    auto *contours = window->findChild<Dialog_Contours *>();
    if (!contours || !contours->isVisible())
        return fail(QStringLiteral("the contour map is not shown"));
    settle();
    pictures->contourMap = contours->grab().toImage();
    pictures->contourCanvas = grabCanvas(contours->contourPlot());
    // The window is destroyed here, while the interaction and the working directory it may still
    // use are alive.
    contours->hide();
    window.reset();
    return true;
}

bool ScreenshotSession::save(const Pictures &pictures, const QString &dir)
{
    // mkpath also succeeds when dir already exists.
    if (!QDir().mkpath(dir))
        return fail(QStringLiteral("cannot create %1").arg(dir));
    const QDir out(dir);
    const QList<QPair<QString, QImage> > files = {{QStringLiteral("point-view.png"), pictures.pointView},
                                                  {QStringLiteral("line-view.png"), pictures.lineView},
                                                  {QStringLiteral("contour-map.png"), pictures.contourMap},
                                                  {QStringLiteral("recordings-panel.png"), pictures.recordingsPanel}};
    for (const auto &file : files) {
        // A null picture stops the save at that file; files written before it stay on disk.
        if (file.second.isNull() || !file.second.save(out.filePath(file.first), "PNG"))
            return fail(QStringLiteral("cannot write %1").arg(out.filePath(file.first)));
    }
    return true;
}
