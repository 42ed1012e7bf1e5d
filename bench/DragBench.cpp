// SPDX-License-Identifier: GPL-3.0-or-later
// orova-bench-drag: dragging a channel in the point view of the workstation,
// offscreen, on a station in the middle of a 1000-station line. Every step is
// one real mouse move sent to the decay chart's viewport; a step ends when
// the event loop has nothing left to do: the value changed, the station and
// its neighbourhood of 21 stations inverted again, and the decay chart, the
// inversion chart, the profile and the section painted. Targets: median
// <= 16 ms, 95th percentile <= 33 ms.
#include "BenchTimer.h"

#include "Chart.h"
#include "ChartView.h"
#include "DataModel_Index.h"
#include "Form_1DGraph.h"
#include "Form_ProjectIndex.h"
#include "Graph_IsoLine.h"
#include "HeapTuning.h"
#include "MainWindow.h"
#include "UserInteraction.h"

#include <QAction>
#include <QApplication>
#include <QCommandLineParser>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QMouseEvent>
#include <QSet>
#include <QSettings>
#include <QTemporaryDir>
#include <QTextStream>
#include <QTreeView>
#include <QtCharts/QLogValueAxis>
#include <QtCharts/QScatterSeries>

#include <qwt_plot.h>
#include <qwt_plot_canvas.h>

#include <gsl/gsl_errno.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace {

void print(const QString &text)
{
    // The temporary QTextStream flushes when it is destroyed at the end of the statement, so each
    // line appears at once.
    QTextStream(stdout) << text << '\n';
}

[[noreturn]] void fail(const QString &why)
{
    // Any failure ends the process with status 1 and its reason on stderr, and nothing is reported
    // on stdout.
    QTextStream(stderr) << "orova-bench-drag: " << why << '\n';
    std::exit(1);
}

// Answers the Open dialog with the bench's copy; refuses nothing else.
class ScriptedOpen : public UserInteraction
{
public:
    // Installed as UserInteraction's instance while the window is open. The Open dialog receives
    // the copy's path, a save dialog gets an empty name, and warnings and errors are collected in
    // messages so main can fail on them.
    explicit ScriptedOpen(const QString &file) : m_file(file) {}
    QString getOpenFileName(QWidget *, const QString &, const QString &, const QString &) override { return m_file; }
    QString getSaveFileName(QWidget *, const QString &, const QString &, const QString &) override { return {}; }
    void information(QWidget *, const QString &, const QString &) override {}
    void warning(QWidget *, const QString &, const QString &t) override { messages << t; }
    void critical(QWidget *, const QString &, const QString &t) override { messages << t; }
    // Closing after the drag: its edits are discarded.
    QMessageBox::StandardButton question(QWidget *, const QString &, const QString &, QMessageBox::StandardButtons,
                                         QMessageBox::StandardButton) override
    {
        // Every question is answered Discard, which lets actionClose close the survey without
        // saving it.
        return QMessageBox::Discard;
    }
    QStringList messages;

private:
    QString m_file;
};

// Counts the paints of the four plots of the point view and every event the
// application handles, so that a step can run the event loop until it is idle.
class StepWatch : public QObject
{
public:
    // The filter sits on the whole application, so every event delivered to any object is counted,
    // not only the events of the plots.
    explicit StepWatch(const QSet<QObject *> &plots) : m_plots(plots) { qApp->installEventFilter(this); }
    ~StepWatch() override { qApp->removeEventFilter(this); }

    int events = 0;
    QSet<QObject *> painted;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        ++events;
        if (event->type() == QEvent::Paint && m_plots.contains(watched))
            painted.insert(watched);
        // Returns false so each event still reaches its target after being counted.
        return false;
    }

private:
    QSet<QObject *> m_plots;
};

// Runs the event loop until a pass handles no event at all.
void runUntilIdle(StepWatch &watch)
{
    // Idle means a pass of posted events plus processEvents added nothing to the event count. The
    // limit of 200 passes keeps a steady stream of events from hanging the bench; the step then
    // simply ends after the last pass.
    for (int pass = 0; pass < 200; ++pass) {
        const int before = watch.events;
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents(QEventLoop::AllEvents);
        if (watch.events == before)
            return;
    }
}

// Opens a station the way a user does: expand the line, scroll the station's row into view and
// double-click it in the project tree.
void doubleClickStation(MainWindow &window, int line, int point)
{
    DataModel_Index *model = window.dataModelIndex();
    QTreeView *tree = window.projectIndexForm()->treeView();
    const QModelIndex lineIndex = model->index(line, 0);
    tree->expand(lineIndex);
    const QModelIndex index = model->index(point, 0, lineIndex);
    if (!index.isValid())
        fail(QStringLiteral("the line has no station %1").arg(point));
    tree->scrollTo(index);
    // Lets the tree lay out after scrolling, so visualRect gives the row's current place.
    QCoreApplication::processEvents();
    const QRect rect = tree->visualRect(index);
    QWidget *viewport = tree->viewport();
    const QPoint at = rect.center();
    // Press, release, double-click, release is the sequence Qt delivers for a real double click.
    // Each release carries no held buttons.
    auto send = [&](QEvent::Type type) {
        QMouseEvent event(type, at, viewport->mapToGlobal(at), Qt::LeftButton,
                          type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(viewport, &event);
    };
    send(QEvent::MouseButtonPress);
    send(QEvent::MouseButtonRelease);
    send(QEvent::MouseButtonDblClick);
    send(QEvent::MouseButtonRelease);
}

// Interpolates between the two ranks around p * (n - 1). For 300 values and p = 0.95 the rank is
// 284.05, so the result is the 285th smallest value plus 5 % of the gap to the 286th. The vector
// is taken by copy because it gets sorted.
double percentile(std::vector<double> values, double p)
{
    std::sort(values.begin(), values.end());
    const double rank = p * (values.size() - 1);
    const size_t low = size_t(rank);
    const size_t high = std::min(low + 1, values.size() - 1);
    return values[low] + (rank - low) * (values[high] - values[low]);
}

} // namespace

int main(int argc, char *argv[])
{
    // The workstation's process, as its main() sets it up.
    HeapTuning::keepFreedMemoryForReuse();
    // Set before QApplication is built, since the platform plugin is chosen then. The bench runs
    // without a display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    // Silences every Qt message, so stdout carries only the report lines.
    qInstallMessageHandler([](QtMsgType, const QMessageLogContext &, const QString &) {});
    QApplication app(argc, argv);
    // GSL's default handler aborts on an error. Turning it off lets the inversion return error
    // codes instead.
    gsl_set_error_handler_off();

    QCommandLineParser parser;
    parser.addHelpOption();
    parser.addOptions({
        {QStringLiteral("survey"), QStringLiteral("An unprocessed survey whose first line has the stations."),
         QStringLiteral("file")},
        {QStringLiteral("steps"), QStringLiteral("Mouse moves of the drag (default 300)."), QStringLiteral("n")},
        {QStringLiteral("picture"), QStringLiteral("Saves the window after the last move."), QStringLiteral("png")},
    });
    parser.process(app);
    const QString survey = parser.value(QStringLiteral("survey"));
    if (survey.isEmpty() || !QFile::exists(survey))
        fail(QStringLiteral("--survey names no file"));
    const int steps = parser.isSet(QStringLiteral("steps")) ? parser.value(QStringLiteral("steps")).toInt() : 300;

    QTemporaryDir dir;
    // The drag works on a copy in a temporary folder, so its edits never touch the given survey.
    const QString copy = dir.filePath(QStringLiteral("drag.OROVA"));
    if (!QFile::copy(survey, copy))
        fail(QStringLiteral("cannot copy the survey"));
    const QString previous = QDir::currentPath();
    // The temporary folder becomes the working directory, so the relative settings files written
    // and read below live there. The previous directory is restored after the window is gone.
    QDir::setCurrent(dir.path());
    {
        // Working values of the section inversion (target depth 300 m), as a
        // surveyor sets them; without a target depth a station yields nothing.
        QSettings ini(QStringLiteral("parameters.ini"), QSettings::IniFormat);
        ini.setValue(QStringLiteral("ConstraintParam"), 1.0);
        ini.setValue(QStringLiteral("SmoothParam"), 1.0);
        ini.setValue(QStringLiteral("BaseResistivity"), 100.0);
        ini.setValue(QStringLiteral("MinTopo"), 300.0);
        ini.setValue(QStringLiteral("startTime"), 0.0);
        ini.setValue(QStringLiteral("endTime"), 10000.0);
    }

    std::vector<double> stepMs;
    int stations = 0;
    {
        // The window lives in this block so it is destroyed before the working directory is
        // restored.
        MainWindow window;
        window.resize(1600, 1000);
        window.show();
        // A few event passes let the shown window lay out and paint before the survey is opened.
        for (int i = 0; i < 10; ++i)
            QCoreApplication::processEvents();
        ScriptedOpen open(copy);
        UserInteraction::setInstance(&open);
        // trigger runs the open synchronously through ScriptedOpen. An empty messages list and a
        // session afterwards mean the survey loaded.
        window.findChild<QAction *>(QStringLiteral("actionOpen"))->trigger();
        if (!open.messages.isEmpty() || !window.session())
            fail(QStringLiteral("the workstation did not open the survey: %1").arg(open.messages.join(' ')));

        DataModel_Index *model = window.dataModelIndex();
        // Stations are the child rows of the first line. Fewer than 21 could not fill the
        // neighbourhood that is inverted again on each move.
        stations = model->rowCount(model->index(0, 0));
        if (stations < 21)
            fail(QStringLiteral("the first line has only %1 stations").arg(stations));
        // The middle station, so its neighbourhood lies well inside the line: station 500 of 1000.
        doubleClickStation(window, 0, stations / 2);
        for (int i = 0; i < 20; ++i)
            QCoreApplication::processEvents();

        Form_1DGraph *view = window.pointView();
        if (!view || !view->isVisible() || !view->decayPoints())
            fail(QStringLiteral("the point view did not show the station"));
        const QVector<QPointF> shown = view->decayPoints()->pointsVector();
        auto *xAxis = view->decayAxisX();
        auto *yAxis = view->decayAxisY();
        int channel = -1;
        // Searches downward from the middle channel for the first point strictly inside both axes.
        // The y value must also stay a factor of 10 away from each bound of the axis.
        for (int i = shown.size() / 2; i >= 0 && channel < 0; --i) {
            const QPointF p = shown.at(i);
            if (p.x() > xAxis->min() && p.x() < xAxis->max() && p.y() > yAxis->min() * 10
                && p.y() < yAxis->max() / 10)
                channel = i;
        }
        if (channel < 0)
            fail(QStringLiteral("no channel of the station lies inside the decay chart"));

        ChartView *chartView = view->chartView();
        QWidget *viewport = chartView->viewport();
        // The channel's point is mapped to a chart position, then to the scene, then to view
        // pixels. That pixel is where the press must land to grab the marker.
        const QPoint from = chartView->mapFromScene(
            view->chart()->mapToScene(view->chart()->mapToPosition(shown.at(channel), view->decayPoints())));
        const QSet<QObject *> plots = {viewport, view->invChartView()->viewport(), view->profilePlot()->canvas(),
                                       view->isoLine()->canvas()};
        // The watch is installed before the press, so the press's events count towards its idle
        // check.
        StepWatch watch(plots);
        if (parser.isSet(QStringLiteral("picture")))
            window.grab().save(parser.value(QStringLiteral("picture")).replace(QStringLiteral(".png"), QStringLiteral("-before.png")));

        QMouseEvent press(QEvent::MouseButtonPress, from, viewport->mapToGlobal(from), Qt::LeftButton,
                          Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(viewport, &press);
        runUntilIdle(watch);

        // Up and down by a few pixels at a time, as a hand moves a marker.
        QSet<QObject *> paintedEveryStep = plots;
        QElapsedTimer clock;
        for (int s = 0; s < steps; ++s) {
            const int phase = s % 40;
            // A 40-move cycle. Over phases 0 to 19, dy climbs 3, 6, ..., 60; over phases 20 to 39
            // it falls 57, ..., 0. The pointer therefore rises up to 60 px above the press point
            // and comes back.
            const int dy = 3 * (phase < 20 ? phase + 1 : 39 - phase);
            const QPoint to = from - QPoint(0, dy);
            // Cleared before each move, so painted holds only this step's paints.
            watch.painted.clear();
            clock.start();
            QMouseEvent move(QEvent::MouseMove, to, viewport->mapToGlobal(to), Qt::NoButton, Qt::LeftButton,
                             Qt::NoModifier);
            QCoreApplication::sendEvent(viewport, &move);
            runUntilIdle(watch);
            // The step time spans the move and all the work it sets off until idle, in
            // milliseconds.
            stepMs.push_back(clock.nsecsElapsed() / 1e6);
            // An intersection: a plot stays in the set only if it painted at every step.
            paintedEveryStep &= watch.painted;
        }
        if (parser.isSet(QStringLiteral("picture")))
            window.grab().save(parser.value(QStringLiteral("picture")));
        // Releases at the starting point, then drains the loop so the release's work finishes
        // before the checks and the close.
        QMouseEvent release(QEvent::MouseButtonRelease, from, viewport->mapToGlobal(from), Qt::LeftButton,
                            Qt::NoButton, Qt::NoModifier);
        QCoreApplication::sendEvent(viewport, &release);
        runUntilIdle(watch);
        // Fails with the class names of the parents of the plots that missed at least one step.
        if (paintedEveryStep.size() != plots.size()) {
            QStringList missing;
            for (QObject *plot : plots) {
                if (!paintedEveryStep.contains(plot))
                    missing << QString::fromLatin1(plot->parent() ? plot->parent()->metaObject()->className() : "?");
            }
            fail(QStringLiteral("not repainted at every step: %1 (station index %2)")
                     .arg(missing.join(QStringLiteral(", ")))
                     .arg(view->currentStationIndex()));
        }

        // Closing passes through the question answered Discard, so the copy is not saved. The
        // instance is then reset before the ScriptedOpen goes out of scope.
        window.findChild<QAction *>(QStringLiteral("actionClose"))->trigger();
        UserInteraction::setInstance(nullptr);
    }
    QDir::setCurrent(previous);

    const double median = percentile(stepMs, 0.5);
    const double p95 = percentile(stepMs, 0.95);
    // Each figure's floor is the fixed time limit and its target ratio is 1. So met means at or
    // under 16 ms for the median and 33 ms for the 95th percentile: a median of 12 ms gives a
    // ratio of 0.75, which is met.
    for (const auto &[name, value, floor] :
         {std::make_tuple(QStringLiteral("drag step, median"), median, 16.0),
          std::make_tuple(QStringLiteral("drag step, 95th percentile"), p95, 33.0)}) {
        BenchFigure figure;
        figure.name = QStringLiteral("%1 (%2-station line, %3 moves)").arg(name).arg(stations).arg(steps);
        figure.value = value;
        figure.floor = floor;
        figure.target = 1.0;
        figure.unit = QStringLiteral("ms");
        figure.comment = QStringLiteral("floor: %1 ms; slowest step %2 ms")
                             .arg(floor)
                             .arg(*std::max_element(stepMs.begin(), stepMs.end()), 0, 'f', 1);
        print(figure.line());
    }
    return 0;
}
