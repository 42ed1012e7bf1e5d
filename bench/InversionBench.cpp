// SPDX-License-Identifier: GPL-3.0-or-later
// orova-bench-inversion: the physical inversion's solvers on synthetic
// central-loop soundings of the real forward model (no project file needed).
//   --ratio                 one station's smooth inversion / one forward response
//   --growth SMALL,LARGE    laterally constrained lines of SMALL and LARGE
//                           stations, each in its own process: time and peak memory
//   --line N                time of an N-station line
//   --full-line N           an N-station line with the full instrument (square
//                           of wire, 40 us fall, 25 Hz repetition) against the
//                           same line with the step-off of the circle, each in
//                           its own process, alternately
//   --max-iterations N      iterations of the lines at most (default: the solver's)
//   --sci LINES,STATIONS    spatially constrained inversion of LINES lines of
//                           STATIONS stations against the same lines inverted one
//                           after the other, each in its own process: time and peak memory
//   --line-child N          internal: invert an N-station line, print the figures
//   --system KIND           internal: the line child's system (square, circle, full)
//   --survey-child L S SCI  internal: L lines of S stations, line by line (SCI 0)
//                           or in one SCI system (SCI 1), print the figures
//   --models FILE           with --survey-child: also write every station's
//                           model (ln rho per layer, one station a line) to FILE,
//                           to compare two versions of the solver
// One line per figure, as orova-bench prints them.
#include "ApparentResistivity.h"
#include "CentralLoopResponse.h"
#include "LateralInversion.h"
#include "LayerGrid.h"
#include "SmoothInversion.h"
#include "SpatialInversion.h"
#include "DelaunayNeighbours.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <memory>
#include <random>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace {

constexpr int kGates = 24;
constexpr int kLayers = 25;
constexpr double kSpacingM = 50.0;
constexpr double kLineGapM = 200.0;

double seconds(std::chrono::steady_clock::time_point since)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
}

long peakResidentKb()
{
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("VmHWM:", 0) == 0)
            return std::atol(line.c_str() + 6);
    return -1;
}

// The systems a line can be inverted with: the square of wire with a step
// turn-off (the benchmarks' default); the idealised circle of its area with a
// step; the full instrument, the square with a 40 us linear fall and the
// bipolar repetition at 25 Hz.
enum class SystemKind { Square, Circle, Full };

// The survey of the benchmarks: 100 m square loop, 10 A, 24 gates from
// 10 us to 10 ms, 1 % Gaussian noise with a 3 % error floor; the soundings
// are inverted in ln V on a 25-layer grid down to the diffusion depth of the
// latest gate in the start model's half-space (as the station tie does).
// The circle and the full instrument share gates from 10 us to 9 ms (with the
// repetition at 25 Hz the gates must end before the next switch-on at 10 ms).
struct Survey {
    LoopSystem loop;
    std::vector<Gate> gates;
    std::shared_ptr<CentralLoopResponse> response;

    explicit Survey(SystemKind kind = SystemKind::Square)
    {
        loop.loopSideM = 100;
        loop.loopWidthM = 100;
        loop.turns = 1;
        loop.rxAreaM2 = 100;
        loop.currentA = 10;
        loop.circularLoop = kind == SystemKind::Circle;
        if (kind == SystemKind::Full) {
            loop.turnOff = TurnOffWaveform::linearRamp(40e-6);
            loop.baseFrequencyHz = 25;
        }
        const double span = kind == SystemKind::Square ? 1000.0 : 900.0;
        for (int k = 0; k < kGates; ++k)
            gates.push_back(Gate{1e-5 * std::pow(span, double(k) / kGates),
                                 1e-5 * std::pow(span, (k + 1.0) / kGates)});
        response = std::make_shared<CentralLoopResponse>(loop, gates);
    }

    // Station s of a line: 100 ohm-m over a 20 ohm-m layer 60 m thick whose
    // top rises and falls between 30 and 70 m with a period of 100 stations,
    // over 300 ohm-m (so a longer line repeats the shorter one's structure).
    LayeredEarth earth(int s) const
    {
        LayeredEarth e;
        const double top = 50.0 + 20.0 * std::sin(2.0 * M_PI * (s % 100) / 100.0);
        e.resistivityOhmM = {100, 20, 300};
        e.thicknessM = {top, 60};
        return e;
    }

    SoundingProblem problem(int s) const
    {
        const std::vector<double> v = response->voltages(earth(s));
        std::mt19937 rng(1000u + unsigned(s));
        std::normal_distribution<double> gauss(0.0, 1.0);
        std::vector<double> noisy(v.size());
        SoundingProblem p;
        p.observed.resize(kGates);
        for (int i = 0; i < kGates; ++i) {
            noisy[std::size_t(i)] = v[std::size_t(i)] * (1 + 0.01 * gauss(rng));
            p.observed[i] = std::log(noisy[std::size_t(i)]);
        }
        p.stdError = Eigen::VectorXd::Constant(kGates, 0.03);
        double start = ApparentResistivity::halfSpaceEstimate(loop, gates, noisy);
        if (!std::isfinite(start) || start <= 0)
            start = 100;
        p.startModel = Eigen::VectorXd::Constant(kLayers, std::log(start));
        const std::vector<double> thickness =
            LayerGrid::thicknesses(kLayers, LayerGrid::diffusionDepthM(gates.back().endS, start));
        const std::shared_ptr<CentralLoopResponse> r = response;
        p.forward = [r, thickness](const Eigen::VectorXd &m, Eigen::MatrixXd *J) {
            LayeredEarth e;
            e.thicknessM = thickness;
            for (Eigen::Index j = 0; j < m.size(); ++j)
                e.resistivityOhmM.push_back(std::exp(m[j]));
            const std::vector<double> v = J ? r->voltages(e, *J) : r->voltages(e);
            Eigen::VectorXd d(Eigen::Index(v.size()));
            for (std::size_t i = 0; i < v.size(); ++i) {
                d[Eigen::Index(i)] = std::log(v[i]);
                if (J)
                    J->row(Eigen::Index(i)) /= v[i];
            }
            return d;
        };
        return p;
    }
};

void figure(const char *name, double value, const char *unit, double floor, const char *floorUnit, double target,
            const std::string &comment)
{
    const double ratio = floor > 0 ? value / floor : 0;
    std::printf("%s: %.3g %s, floor %.3g %s, ratio %.2f (target <= %.2f) %s -- %s\n", name, value, unit, floor,
                floorUnit, ratio, target, ratio <= target ? "met" : "MISSED", comment.c_str());
    std::fflush(stdout);
}

// Smooth inversion of one station against one forward response of the
// inverted model, run alternately, fastest of each kept.
void ratio(int repetitions)
{
    const Survey survey;
    const SoundingProblem p = survey.problem(0);
    SoundingFit fit;
    double inversion = 1e300, forward = 1e300;
    for (int r = 0; r < repetitions; ++r) {
        auto t0 = std::chrono::steady_clock::now();
        fit = SmoothInversion().run(p);
        inversion = std::min(inversion, seconds(t0));
        t0 = std::chrono::steady_clock::now();
        volatile double sink = p.forward(fit.model, nullptr)[0];
        (void)sink;
        forward = std::min(forward, seconds(t0));
    }
    std::ostringstream comment;
    comment << fit.iterations << " iterations, " << fit.jacobianCalls << " forward+Jacobian and " << fit.forwardCalls
            << " forward calls, chi " << fit.chi;
    figure("smooth inversion of one station", inversion * 1e3, "ms", forward * 1e3, "ms", 60, comment.str());
}

// Child: invert one line and print its figures.
int lineChild(int stations, int threads, int maxIterations, SystemKind kind)
{
    const Survey survey(kind);
    std::vector<SoundingProblem> problems;
    problems.reserve(std::size_t(stations));
    for (int s = 0; s < stations; ++s)
        problems.push_back(survey.problem(s));
    const std::vector<double> spacing(std::size_t(std::max(0, stations - 1)), kSpacingM);
    InversionControl control;
    control.threads = threads;
    const auto t0 = std::chrono::steady_clock::now();
    LateralInversion::Settings settings;
    if (maxIterations > 0)
        settings.inversion.maxIterations = maxIterations;
    const LateralInversion::Result result = LateralInversion(settings).run(problems, spacing, control);
    const double elapsed = seconds(t0);
    std::printf("seconds %.6f peak-kb %ld iterations %d chi %.4f converged %d\n", elapsed, peakResidentKb(),
                result.iterations, result.chi, result.converged ? 1 : 0);
    return 0;
}

// Child: a survey of `lines` parallel lines kLineGapM apart, `perLine`
// stations kSpacingM apart on each (the earth of station s of every line is
// that of station s of the benchmark line; the noise differs), inverted line
// after line (LateralInversion) or in one system (SpatialInversion, the
// neighbours from the Delaunay triangulation, included in the time).
int surveyChild(int lines, int perLine, bool sci, int threads, int maxIterations, const std::string &modelsFile)
{
    const Survey survey;
    std::vector<SoundingProblem> problems;
    problems.reserve(std::size_t(lines * perLine));
    for (int l = 0; l < lines; ++l)
        for (int s = 0; s < perLine; ++s)
            problems.push_back(survey.problem(l * 100 + s % 100 + (s / 100) * 100 * lines));
    InversionControl control;
    control.threads = threads;
    InversionSettings inversion;
    if (maxIterations > 0)
        inversion.maxIterations = maxIterations;
    const auto t0 = std::chrono::steady_clock::now();
    int iterations = 0, cross = 0;
    long cg = 0;
    double chi = 0;
    bool converged = true;
    std::vector<Eigen::VectorXd> models;
    long jacobianCalls = 0, forwardCalls = 0;
    auto keepModels = [&](const std::vector<SoundingFit> &fits) {
        for (const SoundingFit &fit : fits) {
            jacobianCalls += fit.jacobianCalls;
            forwardCalls += fit.forwardCalls;
            if (!modelsFile.empty())
                models.push_back(fit.model);
        }
    };
    if (sci) {
        SpatialInversion::Layout layout;
        for (int l = 0; l < lines; ++l)
            for (int s = 0; s < perLine; ++s) {
                layout.line.push_back(l);
                layout.eastingM.push_back(500000.0 + kLineGapM * l);
                layout.northingM.push_back(4000000.0 + kSpacingM * s);
            }
        layout.alongSpacingM.assign(problems.size() - 1, kSpacingM);
        layout.neighbours = DelaunayNeighbours::edges(layout.eastingM, layout.northingM);
        SpatialInversion::Settings settings;
        settings.inversion = inversion;
        const SpatialInversion::Result r = SpatialInversion(settings).run(problems, layout, control);
        iterations = r.iterations;
        chi = r.chi;
        converged = r.converged;
        cross = r.crossTies;
        cg = r.conjugateGradientIterations;
        keepModels(r.stations);
    } else {
        LateralInversion::Settings settings;
        settings.inversion = inversion;
        double sumSq = 0;
        for (int l = 0; l < lines; ++l) {
            // Each line's soundings alone, as a line run holds them.
            std::vector<SoundingProblem> line(problems.begin() + l * perLine, problems.begin() + (l + 1) * perLine);
            const LateralInversion::Result r =
                LateralInversion(settings).run(line, std::vector<double>(std::size_t(perLine - 1), kSpacingM), control);
            iterations = std::max(iterations, r.iterations);
            sumSq += r.chi * r.chi;
            converged = converged && r.converged;
            keepModels(r.stations);
        }
        chi = std::sqrt(sumSq / lines);
    }
    const double elapsed = seconds(t0);
    std::printf("seconds %.6f peak-kb %ld iterations %d chi %.4f converged %d cross %d cg %ld jacobian-calls %ld "
                "forward-calls %ld\n",
                elapsed, peakResidentKb(), iterations, chi, converged ? 1 : 0, cross, cg, jacobianCalls, forwardCalls);
    if (!modelsFile.empty()) {
        // After the figures: the file's buffers must not count in the peak.
        std::FILE *out = std::fopen(modelsFile.c_str(), "w");
        if (!out) {
            std::fprintf(stderr, "orova-bench-inversion: cannot write %s\n", modelsFile.c_str());
            return 2;
        }
        for (const Eigen::VectorXd &m : models) {
            for (Eigen::Index k = 0; k < m.size(); ++k)
                std::fprintf(out, k ? " %.17g" : "%.17g", m[k]);
            std::fprintf(out, "\n");
        }
        std::fclose(out);
    }
    return 0;
}

struct LineRun {
    double seconds = 0;
    double peakMb = 0;
    int iterations = 0;
    double chi = 0;
    int cross = 0;
    long cg = 0;
    long jacobianCalls = 0;
    long forwardCalls = 0;
};

LineRun runSurveyChild(const char *self, int lines, int perLine, bool sci, int threads, int maxIterations)
{
    const std::string command = std::string("'") + self + "' --survey-child " + std::to_string(lines) + " " +
                                std::to_string(perLine) + " " + (sci ? "1" : "0") + " --threads " +
                                std::to_string(threads) + " --max-iterations " + std::to_string(maxIterations);
    FILE *pipe = popen(command.c_str(), "r");
    LineRun run;
    if (!pipe) {
        std::fprintf(stderr, "orova-bench-inversion: cannot start %s\n", command.c_str());
        std::exit(2);
    }
    long kb = 0;
    int converged = 0;
    if (std::fscanf(pipe,
                    "seconds %lf peak-kb %ld iterations %d chi %lf converged %d cross %d cg %ld jacobian-calls %ld "
                    "forward-calls %ld",
                    &run.seconds, &kb, &run.iterations, &run.chi, &converged, &run.cross, &run.cg, &run.jacobianCalls,
                    &run.forwardCalls) != 9) {
        std::fprintf(stderr, "orova-bench-inversion: the survey child reported nothing\n");
        std::exit(2);
    }
    pclose(pipe);
    run.peakMb = double(kb) / 1024.0;
    return run;
}

LineRun runChild(const char *self, int stations, int threads, int maxIterations,
                 const std::string &system = "square")
{
    const std::string command =
        std::string("'") + self + "' --line-child " + std::to_string(stations) + " --threads " + std::to_string(threads) +
        " --max-iterations " + std::to_string(maxIterations) + " --system " + system;
    FILE *pipe = popen(command.c_str(), "r");
    LineRun run;
    if (!pipe) {
        std::fprintf(stderr, "orova-bench-inversion: cannot start %s\n", command.c_str());
        std::exit(2);
    }
    long kb = 0;
    int converged = 0;
    if (std::fscanf(pipe, "seconds %lf peak-kb %ld iterations %d chi %lf converged %d", &run.seconds, &kb,
                    &run.iterations, &run.chi, &converged) != 5) {
        std::fprintf(stderr, "orova-bench-inversion: the %d-station line reported nothing\n", stations);
        std::exit(2);
    }
    pclose(pipe);
    run.peakMb = double(kb) / 1024.0;
    return run;
}

} // namespace

int main(int argc, char *argv[])
{
    int repetitions = 3, threads = 2, lineChildStations = 0, line = 0, small = 0, large = 0, maxIterations = 0;
    int sciLines = 0, sciPerLine = 0, childLines = 0, childPerLine = 0, childSci = -1, fullLine = 0;
    bool doRatio = false;
    std::string modelsFile;
    SystemKind system = SystemKind::Square;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        auto next = [&]() -> std::string {
            if (i + 1 >= argc) {
                std::fprintf(stderr, "orova-bench-inversion: %s needs a value\n", a.c_str());
                std::exit(2);
            }
            return argv[++i];
        };
        if (a == "--ratio")
            doRatio = true;
        else if (a == "--repetitions")
            repetitions = std::max(1, std::atoi(next().c_str()));
        else if (a == "--threads")
            threads = std::max(1, std::atoi(next().c_str()));
        else if (a == "--max-iterations")
            maxIterations = std::max(0, std::atoi(next().c_str()));
        else if (a == "--models")
            modelsFile = next();
        else if (a == "--line-child")
            lineChildStations = std::atoi(next().c_str());
        else if (a == "--line")
            line = std::atoi(next().c_str());
        else if (a == "--full-line")
            fullLine = std::atoi(next().c_str());
        else if (a == "--system") {
            const std::string v = next();
            if (v == "square" || v == "circle" || v == "full") {
                system = v == "square" ? SystemKind::Square : v == "circle" ? SystemKind::Circle : SystemKind::Full;
            } else {
                std::fprintf(stderr, "orova-bench-inversion: --system square|circle|full\n");
                return 2;
            }
        }
        else if (a == "--survey-child") {
            childLines = std::atoi(next().c_str());
            childPerLine = std::atoi(next().c_str());
            childSci = std::atoi(next().c_str());
        } else if (a == "--sci") {
            const std::string v = next();
            if (std::sscanf(v.c_str(), "%d,%d", &sciLines, &sciPerLine) != 2) {
                std::fprintf(stderr, "orova-bench-inversion: --sci LINES,STATIONS\n");
                return 2;
            }
        }
        else if (a == "--growth") {
            const std::string v = next();
            if (std::sscanf(v.c_str(), "%d,%d", &small, &large) != 2) {
                std::fprintf(stderr, "orova-bench-inversion: --growth SMALL,LARGE\n");
                return 2;
            }
        } else {
            std::fprintf(stderr, "orova-bench-inversion: unknown option %s\n", a.c_str());
            return 2;
        }
    }
    if (lineChildStations > 0)
        return lineChild(lineChildStations, threads, maxIterations, system);
    if (childSci >= 0)
        return surveyChild(childLines, childPerLine, childSci == 1, threads, maxIterations, modelsFile);

    std::printf("orova-bench-inversion on %u cores, %d threads\n", std::thread::hardware_concurrency(), threads);
    if (doRatio)
        ratio(repetitions);
    if (line > 0) {
        const LineRun r = runChild(argv[0], line, threads, maxIterations);
        std::printf("laterally constrained line of %d stations: %.1f s, %d iterations, chi %.3f, peak %.1f MB\n", line,
                    r.seconds, r.iterations, r.chi, r.peakMb);
    }
    if (fullLine > 0) {
        // Alternately, the fastest of each kept (the machine's load varies).
        LineRun circle, full;
        circle.seconds = full.seconds = 1e300;
        for (int r = 0; r < repetitions; ++r) {
            const LineRun c = runChild(argv[0], fullLine, threads, maxIterations, "circle");
            const LineRun f = runChild(argv[0], fullLine, threads, maxIterations, "full");
            if (c.seconds < circle.seconds)
                circle = c;
            if (f.seconds < full.seconds)
                full = f;
        }
        // Each system inverts its own data, so the iterations may differ: the
        // time per iteration is the cost of the response itself.
        std::ostringstream comment;
        comment << fullLine << " stations; circle " << circle.iterations << " iterations, chi " << circle.chi
                << "; full instrument " << full.iterations << " iterations, chi " << full.chi << ", peak "
                << full.peakMb << " MB; per iteration " << circle.seconds / std::max(1, circle.iterations) << " s and "
                << full.seconds / std::max(1, full.iterations) << " s, ratio "
                << (full.seconds / std::max(1, full.iterations)) / (circle.seconds / std::max(1, circle.iterations));
        figure("line inversion, full instrument", full.seconds, "s", circle.seconds, "s", 2.0, comment.str());
    }
    if (small > 0 && large > 0) {
        const LineRun a = runChild(argv[0], small, threads, maxIterations);
        const LineRun b = runChild(argv[0], large, threads, maxIterations);
        const double target = 2.2 * double(large) / double(small) / 2.0; // 2.2x for twice the stations
        std::ostringstream tc, mc;
        tc << small << " stations " << a.seconds << " s in " << a.iterations << " iterations, " << large
           << " stations in " << b.iterations << " iterations";
        mc << small << " stations " << a.peakMb << " MB";
        figure("laterally constrained line, time growth", b.seconds, "s", a.seconds, "s", target, tc.str());
        figure("laterally constrained line, peak memory growth", b.peakMb, "MB", a.peakMb, "MB", target, mc.str());
        figure("laterally constrained line, peak memory", b.peakMb, "MB", 300, "MB", 1.0,
               std::to_string(large) + " stations against 300 MB");
    }
    if (sciLines > 0 && sciPerLine > 0) {
        const LineRun lines = runSurveyChild(argv[0], sciLines, sciPerLine, false, threads, maxIterations);
        const LineRun sci = runSurveyChild(argv[0], sciLines, sciPerLine, true, threads, maxIterations);
        std::ostringstream tc, mc;
        tc << sciLines << " lines of " << sciPerLine << " stations; SCI " << sci.iterations << " iterations, chi "
           << sci.chi << ", " << sci.cross << " cross ties, " << sci.cg << " conjugate-gradient steps, "
           << sci.jacobianCalls << " forward+Jacobian and " << sci.forwardCalls << " forward calls; lines at most "
           << lines.iterations << " iterations, chi " << lines.chi << ", " << lines.jacobianCalls
           << " forward+Jacobian and " << lines.forwardCalls << " forward calls";
        mc << "lines one after the other " << lines.peakMb << " MB";
        figure("spatially constrained inversion, time", sci.seconds, "s", lines.seconds, "s", 1.3, tc.str());
        figure("spatially constrained inversion, peak memory", sci.peakMb, "MB", lines.peakMb, "MB", 2.0, mc.str());
    }
    return 0;
}
