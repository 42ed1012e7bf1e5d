// SPDX-License-Identifier: GPL-3.0-or-later
// orova-bench-models: the physical models in the windows. Two figures:
// - the GUI thread's longest gap between two processed events while a
//   laterally constrained inversion of a 500-station line runs through the
//   window's controller (target < 100 ms);
// - switching the line view's lower plot to the model section of a
//   1000-station line against redrawing its transform section (target <= 3x).
#include "BenchTimer.h"
#include "CentralLoopResponse.h"
#include "Form_2DGraph.h"
#include "Graph_IsoLine.h"
#include "LayerGrid.h"
#include "LayeredEarth.h"
#include "ModelSectionPlot.h"
#include "PhysicalInversionController.h"
#include "PhysicalInversionRunner.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QElapsedTimer>
#include <QTextStream>
#include <QTimer>
#include <QWidget>

#include <gsl/gsl_errno.h>

#include <algorithm>
#include <cmath>

namespace {

// The temporary QTextStream is destroyed at the end of the statement, which flushes the text and
// the newline to stdout straight away.
void print(const QString &text)
{
    QTextStream(stdout) << text << '\n';
}

// A line of stations 25 m apart over 100 ohm-m with a 20 ohm-m layer that
// thickens along the line; 24 gates from 12 us to 8 ms, 3 % errors.
LineInversionJob syntheticLine(int stations)
{
    // The job asks for a lateral inversion both in its settings and on the job itself, so both
    // flags are set.
    LineInversionJob job;
    job.settings.lateral = true;
    job.lateral = true;
    job.lineId = 1;
    job.thicknessM = LayerGrid::thicknesses(job.settings.layers, 400.0);
    LoopSystem loop;
    loop.loopSideM = 100.0;
    loop.loopWidthM = 100.0;
    loop.turns = 1;
    loop.rxAreaM2 = 5000.0;
    loop.currentA = 10.0;
    std::vector<Gate> gates;
    QVector<double> times;
    for (int i = 0; i < 24; ++i) {
        // Gate centres are spaced logarithmically, t = 12e-6 · (8e-3 / 12e-6)^(i / 23). For i = 0
        // this is 12 us and for i = 23 it is 8 ms, a factor of about 1.33 per gate. Each gate
        // spans ±7 % around t, and the times are kept in microseconds.
        const double t = 12e-6 * std::pow(8e-3 / 12e-6, i / 23.0);
        gates.push_back({t * 0.93, t * 1.07});
        times.append(t * 1e6);
    }
    // The loop and the gates are the same at every station, so one response object computes all
    // the synthetic voltages.
    const CentralLoopResponse response(loop, gates);
    for (int s = 0; s < stations; ++s) {
        LayeredEarth earth;
        // The second layer grows from 30 m at the first station to 70 m at the last. With 500
        // stations, station 250 gets 30 + 40·250/499 ≈ 50.0 m. The std::max keeps a one-station
        // line from dividing by zero.
        const double thickness = 30.0 + 40.0 * s / std::max(1, stations - 1);
        earth.resistivityOhmM = {100.0, 20.0, 300.0};
        earth.thicknessM = {40.0, thickness};
        const std::vector<double> volts = response.voltages(earth);
        StationSounding sounding;
        sounding.pointId = s + 1;
        // The station name holds the position along the line, 25 m per station.
        sounding.stationName = 25.0 * s;
        sounding.timesUs = times;
        sounding.gates = gates;
        sounding.loop = loop;
        sounding.gain = 11.0;
        for (double v : volts) {
            // Each observation goes through the sounding's own toChannel, and its error is 3 % of
            // that same converted value.
            sounding.observed.append(sounding.toChannel(v));
            sounding.stdError.append(0.03 * sounding.toChannel(v));
        }
        job.soundings.append(sounding);
    }
    return job;
}

BenchFigure guiGaps(int stations)
{
    // The controller is parented to a shown window so it runs as it would in the application.
    QWidget window;
    window.resize(800, 600);
    window.show();
    PhysicalInversionController controller(&window);
    const LineInversionJob job = syntheticLine(stations);

    QElapsedTimer clock;
    clock.start();
    qint64 last = clock.elapsed();
    qint64 longest = 0;
    // A timer that fires whenever the event loop turns: the gap between
    // two of its calls is the longest the GUI went without processing events.
    QTimer tick;
    // An interval of 0 makes the timer fire on every pass of the event loop. A pass that blocks
    // for a long time therefore shows up as a long gap.
    tick.setInterval(0);
    QObject::connect(&tick, &QTimer::timeout, [&]() {
        const qint64 now = clock.elapsed();
        longest = std::max(longest, now - last);
        last = now;
    });
    QString message;
    LineInversionResult result;
    // Only the last finished line's result is kept; the integer argument is ignored.
    QObject::connect(&controller, &PhysicalInversionController::lineFinished,
                     [&result](int, const LineInversionResult &r) { result = r; });
    tick.start();
    // The clock is restarted here so that building the job and the widgets is not counted as a
    // gap.
    last = clock.elapsed();
    // If the job does not start, the function returns a default BenchFigure and no gap is
    // measured.
    if (!controller.startJob(job, &message)) {
        print(QStringLiteral("the line inversion did not start: %1").arg(message));
        return BenchFigure();
    }
    QElapsedTimer run;
    run.start();
    // The tick only fires inside these processEvents calls. The longest gap is therefore the
    // longest stretch in which the GUI thread did not return to the event loop before the
    // controller stopped running.
    while (controller.isLineRunning())
        QCoreApplication::processEvents(QEventLoop::AllEvents);
    tick.stop();
    print(QStringLiteral("LCI of %1 stations: %2 s, %3 iterations, line chi %4, %5 models")
              .arg(stations)
              .arg(run.elapsed() / 1000.0, 0, 'f', 1)
              .arg(result.iterations)
              .arg(result.lineChi, 0, 'f', 2)
              .arg(result.models.size()));
    BenchFigure f;
    f.name = QStringLiteral("GUI gap during a %1-station LCI").arg(stations);
    // The 100 ms limit is given as the floor with a ratio target of 1, in milliseconds.
    f.value = double(longest);
    f.floor = 100.0;
    f.target = 1.0;
    f.unit = QStringLiteral("ms");
    f.comment = QStringLiteral("longest time between two processed GUI events, against 100 ms");
    return f;
}

BenchFigure sectionSwitch(int stations, int repetitions)
{
    Form_2DGraph form;
    form.resize(1400, 800);
    form.show();
    // One pass of the event loop lays out and paints the form before the section data is loaded.
    QCoreApplication::processEvents();

    // The transform section as a line double-click delivers it: one record
    // per grid column, 60 depths each.
    QList<DataType_ResultData> grid;
    // Transform records are 10 m apart, each with 60 depths from 0 to -295 m. Resistivity swings
    // between 50 and 150 ohm-m.
    QVector<StationModel> models;
    // The 28 model layers use the same layer grid call as the inversion job, with 400.0 as its
    // second argument.
    const std::vector<double> thickness = LayerGrid::thicknesses(28, 400.0);
    for (int s = 0; s < stations; ++s) {
        DataType_ResultData r;
        r.pointName = 10.0 * s;
        for (int k = 0; k < 60; ++k) {
            r.depthList.append(-5.0 * k);
            r.resistivityList.append(100.0 + 50.0 * std::sin(0.01 * s + 0.1 * k));
        }
        grid.append(r);
        StationModel m;
        m.pointId = s + 1;
        m.stationName = r.pointName;
        double top = 0.0;
        // Tops accumulate the thicknesses. If fewer than 28 thicknesses come back, the remaining
        // tops repeat the last depth. Resistivities range from 100/3 to 300 ohm-m.
        for (int k = 0; k < 28; ++k) {
            m.topsM.append(top);
            m.resistivityOhmM.append(100.0 * std::pow(3.0, std::sin(0.02 * s + 0.3 * k)));
            if (k < int(thickness.size()))
                top += thickness[std::size_t(k)];
        }
        // The depth of investigation varies between 200 and 300 m along the line.
        m.doiM = 250.0 + 50.0 * std::sin(0.05 * s);
        models.append(m);
    }
    InvParam param;
    form.isoLine()->drawSection(grid, param, true);
    // The models go in with an empty point list as the second argument.
    form.setLineModels(models, QVector<QPointF>());
    QCoreApplication::processEvents();

    // The first lambda is timed and the second is the floor. The third runs between runs and
    // switches back to the transform section, so every timed run starts with the same switch.
    // grab() forces the visible plot to render, so painting is part of each figure.
    const BenchTimer::Pair pair = BenchTimer::measure(
        repetitions,
        [&form]() {
            form.showModelSection(true);
            form.modelPlot()->grab();
        },
        [&form]() {
            form.isoLine()->replot();
            form.isoLine()->grab();
        },
        [&form]() { form.showModelSection(false); });
    // The switch passes if it takes at most 3 times as long as the transform redraw.
    return BenchFigure::timed(QStringLiteral("switch to the model section, %1 stations").arg(stations), pair, 3.0,
                              QStringLiteral("floor: a redraw of the transform section"));
}

} // namespace

int main(int argc, char *argv[])
{
    // The program runs offscreen unless the caller chose a platform.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // With the GSL error handler off, GSL errors return codes instead of aborting the process.
    gsl_set_error_handler_off();
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Times the physical models in the windows."));
    parser.addHelpOption();
    parser.addOptions({
        {QStringLiteral("lci-stations"), QStringLiteral("Stations of the LCI line (default 500, 0 leaves it out)."),
         QStringLiteral("n")},
        {QStringLiteral("section-stations"), QStringLiteral("Stations of the switched section (default 1000)."),
         QStringLiteral("n")},
        {QStringLiteral("repetitions"), QStringLiteral("Timed runs per figure (default 5)."), QStringLiteral("n")},
    });
    parser.process(app);
    // A missing or non-numeric value converts to 0, which becomes 1 repetition.
    const int repetitions = std::max(1, parser.value(QStringLiteral("repetitions")).toInt());
    // A count of 0 or 1 skips that figure, because both figures below require more than one
    // station.
    const int lci = parser.isSet(QStringLiteral("lci-stations")) ? parser.value(QStringLiteral("lci-stations")).toInt() : 500;
    const int section = parser.isSet(QStringLiteral("section-stations"))
        ? parser.value(QStringLiteral("section-stations")).toInt()
        : 1000;

    QList<BenchFigure> figures;
    if (section > 1) {
        figures.append(sectionSwitch(section, repetitions));
        print(figures.last().line());
    }
    if (lci > 1) {
        figures.append(guiGaps(lci));
        print(figures.last().line());
    }
    // A figure counts as missed when met() is false. The exit code stays 0 either way.
    const int missed = int(std::count_if(figures.cbegin(), figures.cend(), [](const BenchFigure &f) { return !f.met(); }));
    print(QStringLiteral("%1 figures, %2 met, %3 missed").arg(figures.size()).arg(figures.size() - missed).arg(missed));
    return 0;
}
