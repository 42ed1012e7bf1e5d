// SPDX-License-Identifier: GPL-3.0-or-later
// orova-bench: the workstation's costly paths on generated surveys, each
// measured side by side with its floor (bench/run.sh generates the surveys
// and runs it). One line per figure: value, floor, ratio and target.
#include "BareSqlite.h"
#include "BenchTimer.h"

#include "LoadedSurvey.h"
#include "Data_Calc.h"
#include "Data_GridFilter.h"
#include "Data_Line.h"
#include "Data_Point.h"
#include "Data_Project.h"
#include "Data_Sample.h"
#include "Data_WorkSet.h"
#include "Dialog_Contours.h"
#include "Graph_IsoLineData.h"
#include "GridPattern.h"
#include "KIVO_Collection.h"
#include "LibKIVO.h"
#include "LineProcessor.h"
#include "MainWindow.h"
#include "ProjectOpener.h"
#include "SurveyOpening.h"
#include "TEMSampleMODES.h"
#include "UserInteraction.h"

#include <QApplication>
#include <QAction>
#include <QCommandLineParser>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProgressDialog>
#include <QRegularExpression>
#include <QSet>
#include <QTimer>
#include <QMetaClassInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QTextStream>

#include <gsl/gsl_errno.h>
#include <gsl/gsl_spline.h>

#include <nanoflann.hpp>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <iterator>
#include <fcntl.h>
#include <memory>
#include <unistd.h>

namespace {

// Every section raster is 1200 × 700 = 840000 pixels, in the real path and in its floors alike.
constexpr int RasterWidth = 1200;
constexpr int RasterHeight = 700;

// Installed in main, this handler drops every Qt log message for the whole run.
void quietMessages(QtMsgType, const QMessageLogContext &, const QString &) {}

void print(const QString &text)
{
    // The flush keeps each figure line in order with stderr output and with the output of child
    // processes.
    std::printf("%s\n", text.toLocal8Bit().constData());
    std::fflush(stdout);
}

[[noreturn]] void fail(const QString &text)
{
    std::fprintf(stderr, "orova-bench: %s\n", text.toLocal8Bit().constData());
    // Exit code 2 tells a failed run apart from a run that finished with missed figures, which
    // returns 0.
    std::exit(2);
}

// A session and the survey loaded on one project file, as the Open action
// makes them.
struct OpenProject {
    std::unique_ptr<LibKIVO> session;
    std::unique_ptr<LoadedSurvey> model;

    void create(const QString &path)
    {
        // The survey is dropped before the session it was opened on, and only then is a new
        // session made.
        model.reset();
        session.reset();
        session = std::make_unique<LibKIVO>();
        if (!session->SetSQLiteName(path))
            fail(QStringLiteral("cannot open %1").arg(path));
    }
    // This requires create() first: the survey is loaded from the current session.
    void open() { model = SurveyOpening::open(session.get()).survey; }
    void reset()
    {
        model.reset();
        session.reset();
    }
    Data_Line *line(int index) const
    {
        const KIVO_Collection<Data_Line> *lines = model ? model->lines() : nullptr;
        // The result is null when nothing is open or the index is outside the lines, so callers
        // test it.
        return lines && index >= 0 && index < std::distance(lines->begin(), lines->end()) ? *(lines->begin() + index)
                                                                                          : nullptr;
    }
};

void copyFresh(const QString &from, const QString &to)
{
    // QFile::copy does not overwrite an existing file, so the old copy is removed first.
    QFile::remove(to);
    if (!QFile::copy(from, to))
        fail(QStringLiteral("cannot copy %1").arg(from));
    // Written out before any timing starts: the first commit on the copy
    // must not pay for flushing the whole file.
    const int fd = ::open(QFile::encodeName(to).constData(), O_RDONLY);
    // If the copy cannot be opened for reading, the flush is skipped without an error.
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
}

InvParam lineParameters()
{
    // Every section in the bench is built with these parameters, so the timed path, its floor and
    // both growth sizes compare like with like.
    InvParam p;
    p.ConstraintParam = 1.0;
    p.SmoothParam = 1.0;
    p.MinTopo = 300.0;
    p.BaseResistivity = 100.0;
    p.InvMethod = TransformMethod::TransientRelaxation;
    return p;
}

// The non-lazy columns of one entity, as its collections select them.
QStringList selectedColumns(const QMetaObject &meta)
{
    QStringList columns;
    QStringList lazy;
    for (int i = 0; i < meta.classInfoCount(); ++i) {
        const QMetaClassInfo info = meta.classInfo(i);
        // Class info entries whose value is "DB" name stored columns, and those with "DB_GetOnUse"
        // name lazy ones. A name listed both ways is removed, so it is not selected.
        if (qstrcmp(info.value(), "DB") == 0)
            columns.append(QString::fromLatin1(info.name()));
        else if (qstrcmp(info.value(), "DB_GetOnUse") == 0)
            lazy.append(QString::fromLatin1(info.name()));
    }
    for (const QString &name : qAsConst(lazy))
        columns.removeAll(name);
    return columns;
}

// Sample objects whose recording arrays are in memory.
int samplesHoldingArrays(const OpenProject &project)
{
    int holding = 0;
    KIVO_Collection<Data_Line> *lines = project.model ? project.model->lines() : nullptr;
    for (int l = 0; lines && l < lines->count(); ++l) {
        KIVO_Collection<Data_Point> *points = lines->at(l)->refDataPoint();
        for (int p = 0; points && p < points->count(); ++p) {
            KIVO_Collection<Data_Sample> *samples = points->at(p)->refDataSample();
            for (int s = 0; samples && s < samples->count(); ++s) {
                const Data_Sample *sample = samples->at(s);
                // A sample counts if it is marked lazy-loaded or already holds either array. Null
                // collections are skipped.
                if (sample->isLazyLoaded() || !sample->dataRecv().isEmpty() || !sample->dataSoff().isEmpty())
                    ++holding;
            }
        }
    }
    return holding;
}

// First open of an unprocessed survey: tree pass and processing of every
// station, against reading and decoding every recording array of the file.
BenchFigure firstProcessing(const QString &survey, const QString &work, int repetitions)
{
    OpenProject project;
    // The floor reads the original survey, which stays unprocessed. Only the copy is processed.
    BareSqlite bare(survey);
    if (!bare.isOpen())
        fail(QStringLiteral("cannot read %1").arg(survey));
    const QString copy = work + QStringLiteral("/processing.OROVA");
    // Before each run, the previous session is closed and a fresh unprocessed copy is made and
    // opened. Each timed open then processes every station again, and the copy and fsync stay
    // outside the timing.
    const BenchTimer::Pair pair = BenchTimer::measure(
        repetitions, [&] { project.open(); }, [&] { bare.readRecordingBlobs(); },
        [&] {
            project.reset();
            copyFresh(survey, copy);
            project.create(copy);
        });
    // The last session is closed so that the copy file is released.
    project.reset();

    // First-time processing passes if it takes at most 1.3 times the floor.
    return BenchFigure::timed(QStringLiteral("first-time processing"), pair, 1.3,
                              QStringLiteral("floor: read and decode every recording array"));
}

// Later open of a processed survey: the tree only.
BenchFigure laterOpen(const QString &processed, int repetitions)
{
    BareSqlite bare(processed);
    // The floor selects, per table, exactly the non-lazy columns the collections of each entity
    // select.
    const QList<QPair<QString, QStringList>> tables = {
        {QStringLiteral("Data_Project"), selectedColumns(Data_Project::staticMetaObject)},
        {QStringLiteral("Data_WorkSet"), selectedColumns(Data_WorkSet::staticMetaObject)},
        {QStringLiteral("Data_Line"), selectedColumns(Data_Line::staticMetaObject)},
        {QStringLiteral("Data_Point"), selectedColumns(Data_Point::staticMetaObject)},
        {QStringLiteral("Data_Sample"), selectedColumns(Data_Sample::staticMetaObject)},
    };
    OpenProject project;
    const BenchTimer::Pair pair = BenchTimer::measure(
        repetitions, [&] { project.open(); }, [&] { bare.selectColumns(tables); },
        [&] { project.create(processed); });
    // The count comes from the last timed open.
    const int holding = samplesHoldingArrays(project);
    project.reset();

    BenchFigure figure =
        BenchFigure::timed(QStringLiteral("later open (tree only)"), pair, 2.0,
                           QStringLiteral("floor: one SELECT of the non-lazy columns per table; "
                                          "samples holding recording arrays after the open: %1")
                               .arg(holding));
    // Any sample holding arrays after a tree-only open makes the value infinite, so the figure is
    // missed whatever its time.
    if (holding != 0)
        figure.value = qInf();
    return figure;
}

// Line double-click without the parameters dialog.
BenchFigure lineDoubleClick(OpenProject &project, int repetitions, SectionResult *keep)
{
    Data_Line *line = project.line(0);
    if (!line)
        fail(QStringLiteral("the survey has no line"));
    line->db_ref();
    // The floor opens the same database file the session uses.
    BareSqlite bare(project.session->Database()->databaseName());
    Data_Calc calc;
    const InvParam param = lineParameters();
    const BenchTimer::Pair pair = BenchTimer::measure(
        repetitions,
        [&] { *keep = LineProcessor(&calc).processLine(line, param, SAMPLE_OV18, FixedGrid, 5.0); },
        [&] { bare.readLineOffWaves(line->id()); });
    if (keep->grid.isEmpty())
        fail(QStringLiteral("the line gave no section"));

    // The station count in the name is the number of station names the processed section returned.
    return BenchFigure::timed(QStringLiteral("line double-click (%1 stations)").arg(keep->names.size()), pair,
                              3.0, QStringLiteral("floor: read and decode the line's DATA_SOFF arrays"));
}

// The values of a full section image, pixel centres row by row.
double renderRaster(const Graph_IsoLineData &data)
{
    const QwtInterval xi = data.interval(Qt::XAxis);
    const QwtInterval yi = data.interval(Qt::YAxis);
    // Pixel centres are spaced at 1/1200 of the x range and 1/700 of the y range. Rows run from
    // the top of the y range downward.
    const double dx = (xi.maxValue() - xi.minValue()) / RasterWidth;
    const double dy = (yi.maxValue() - yi.minValue()) / RasterHeight;
    double sum = 0.0;
    for (int r = 0; r < RasterHeight; ++r) {
        const double y = yi.maxValue() - (r + 0.5) * dy;
        for (int c = 0; c < RasterWidth; ++c)
            sum += data.value(xi.minValue() + (c + 0.5) * dx, y);
    }
    // The sum is returned so the evaluations are used and cannot be dropped.
    return sum;
}

// Station splines as the raster builds them, for the floor.
struct BareSplines {
    std::vector<gsl_spline *> splines;
    std::vector<double> positions, bottoms, tops;
    gsl_interp_accel *accel = gsl_interp_accel_alloc();

    explicit BareSplines(const QList<DataType_ResultData> &stations)
    {
        for (const DataType_ResultData &s : stations) {
            const int n = s.depthList.size();
            std::vector<double> x(static_cast<size_t>(n));
            std::vector<double> y(static_cast<size_t>(n));
            for (int i = 0; i < n; ++i) {
                // The points are reversed so x increases for gsl_spline_init, given depths stored
                // from the top down (0, -5, -10 …). As a result bottoms take x.front(), the
                // deepest point, and tops take x.back().
                x[size_t(i)] = s.depthList[n - 1 - i];
                y[size_t(i)] = s.resistivityList[n - 1 - i];
            }
            // A cubic spline needs at least three points, so shorter stations fall back to linear
            // interpolation.
            gsl_spline *spline = gsl_spline_alloc(n >= 3 ? gsl_interp_cspline : gsl_interp_linear, size_t(n));
            gsl_spline_init(spline, x.data(), y.data(), size_t(n));
            splines.push_back(spline);
            positions.push_back(s.pointName);
            bottoms.push_back(x.front());
            tops.push_back(x.back());
        }
    }
    ~BareSplines()
    {
        for (gsl_spline *s : splines)
            gsl_spline_free(s);
        gsl_interp_accel_free(accel);
    }

    // Two spline evaluations per pixel, the stations of each column known.
    double render(const QwtInterval &yi, const std::vector<int> &columnStation) const
    {
        // This uses the same pixel rows as renderRaster, but without its per-pixel station lookup.
        const double dy = (yi.maxValue() - yi.minValue()) / RasterHeight;
        double sum = 0.0;
        for (int r = 0; r < RasterHeight; ++r) {
            const double y = yi.maxValue() - (r + 0.5) * dy;
            for (int c = 0; c < RasterWidth; ++c) {
                // Column c lies between stations k and k+1. columnStation is clamped to at most
                // size-2, so k+1 always exists.
                const size_t k = size_t(columnStation[size_t(c)]);
                // The depth is clamped into each station's own range, because gsl_spline_eval
                // fails outside the points the spline was built on.
                const double yl = std::min(std::max(y, bottoms[k]), tops[k]);
                const double yr = std::min(std::max(y, bottoms[k + 1]), tops[k + 1]);
                sum += gsl_spline_eval(splines[k], yl, accel) + gsl_spline_eval(splines[k + 1], yr, accel);
            }
        }
        return sum;
    }
};

BenchFigure sectionRaster(const QList<DataType_ResultData> &grid, int repetitions)
{
    Graph_IsoLineData data;
    data.setSectionData(grid, lineParameters());
    // The floor is built from the stations the section data keeps, not from the raw grid.
    const QList<DataType_ResultData> stations = data.stations();
    if (stations.size() < 2)
        fail(QStringLiteral("the section has fewer than two stations"));
    BareSplines bare(stations);
    const QwtInterval xi = data.interval(Qt::XAxis);
    const QwtInterval yi = data.interval(Qt::YAxis);
    // The station pair of each column is found here, outside the timing, so the floor pays only
    // for spline evaluations.
    std::vector<int> columnStation(RasterWidth);
    const double dx = (xi.maxValue() - xi.minValue()) / RasterWidth;
    for (int c = 0; c < RasterWidth; ++c) {
        const double x = xi.minValue() + (c + 0.5) * dx;
        // upper_bound needs ascending positions. With positions 0, 10, 20 and x = 15, it points at
        // index 2, giving station 1 and the pair 1–2. An x below 0 gives -1, which is clamped to
        // 0.
        const auto it = std::upper_bound(bare.positions.begin(), bare.positions.end(), x);
        columnStation[size_t(c)] =
            std::clamp(int(it - bare.positions.begin()) - 1, 0, int(bare.positions.size()) - 2);
    }
    // The checksum in the comment only shows whether the sum is nonzero. It keeps both results in
    // use.
    double sink = 0.0;
    const BenchTimer::Pair pair =
        BenchTimer::measure(repetitions, [&] { sink += renderRaster(data); },
                            [&] { sink += bare.render(yi, columnStation); });

    return BenchFigure::timed(
        QStringLiteral("section raster (%1 stations, %2 x %3)")
            .arg(stations.size())
            .arg(RasterWidth)
            .arg(RasterHeight),
        pair, 3.0,
        QStringLiteral("floor: two bare gsl_spline_eval per pixel (checksum %1)").arg(sink != 0.0));
}

// Sections of the first `count` stations of a line.
SectionResult sectionOf(Data_Line *line, int count)
{
    SectionResult section;
    // The section covers stations 0 through count-1 inclusive.
    line->GetSectionData(lineParameters(), &section.matrix, &section.times, &section.names, &section.offTimes,
                         SAMPLE_OV18, 0, count - 1);
    if (!section.hasSection())
        fail(QStringLiteral("no section of %1 stations").arg(count));
    Data_Calc calc;
    InvParam param = lineParameters();
    // The line inversion returns the minimum topography kept with the section.
    section.minTopo = calc.invertLine(section.matrix, section.times, section.names, 1.0, section.results, param,
                                      section.offTimes);
    section.grid = Data_GridFilter().buildSection(section.results, lineParameters(), FixedGrid, 5.0);
    return section;
}

// runLarge is timed and runSmall is the floor, with the target at 2.2 for twice the stations.
BenchFigure growth(const QString &what, int small, int large, int repetitions,
                   const std::function<void()> &runLarge, const std::function<void()> &runSmall)
{
    // Short operations run several times per timed run (the same number for
    // both sizes), so that a run lasts long enough to time reliably.
    const double once = BenchTimer::fastest(1, runSmall);
    // Loops are chosen so a timed run lasts about 0.1 s. If one small run takes 4 ms, loops = 25.
    // The 1e-6 guard caps loops at 100000 and avoids dividing by zero.
    const int loops = std::max(1, int(0.1 / std::max(once, 1e-6)));
    auto repeat = [loops](const std::function<void()> &f) {
        return [loops, &f] {
            for (int i = 0; i < loops; ++i)
                f();
        };
    };
    BenchTimer::Pair pair = BenchTimer::measure(repetitions, repeat(runLarge), repeat(runSmall));
    // Dividing by the loop count turns both figures back into seconds per single run.
    pair.seconds /= loops;
    pair.floorSeconds /= loops;
    return BenchFigure::timed(
        QStringLiteral("growth of %1 (%2 -> %3 stations)").arg(what).arg(small).arg(large), pair, 2.2,
        QStringLiteral("floor: the same with %1 stations").arg(small));
}

QList<BenchFigure> growthFigures(OpenProject &project, int half, int contourHalf, int repetitions)
{
    Data_Line *line = project.line(0);
    // The large section doubles the small one's requested stations. ns and nl are what the line
    // actually gave.
    const SectionResult small = sectionOf(line, half);
    const SectionResult large = sectionOf(line, 2 * half);
    const int ns = small.names.size();
    const int nl = large.names.size();
    QList<BenchFigure> figures;

    Data_Calc calc;
    // Each lambda refers to a section that lives until the end of this function. The inverted
    // models are thrown away.
    auto invert = [&calc](const SectionResult &s) {
        return [&calc, &s] {
            QList<DataType_ResultData> results;
            InvParam param = lineParameters();
            calc.invertLine(s.matrix, s.times, s.names, 1.0, results, param, s.offTimes);
        };
    };
    figures.append(growth(QStringLiteral("line inversion"), ns, nl, repetitions, invert(large), invert(small)));

    auto grid = [](const SectionResult &s) {
        return [&s] { Data_GridFilter().buildSection(s.results, lineParameters(), FixedGrid, 5.0); };
    };
    figures.append(growth(QStringLiteral("grid building"), ns, nl, repetitions, grid(large), grid(small)));

    double sink = 0.0;
    auto raster = [&sink](const SectionResult &s) {
        return [&sink, &s] {
            Graph_IsoLineData data;
            data.setSectionData(s.grid, lineParameters());
            sink += renderRaster(data);
        };
    };
    figures.append(growth(QStringLiteral("section raster"), ns, nl, repetitions, raster(large), raster(small)));

    if (contourHalf > 0) {
        // The contour gridding may use sections of its own size
        // (--contour-half); by default the same as the other figures.
        const SectionResult cs = contourHalf == half ? small : sectionOf(line, contourHalf);
        const SectionResult cl = 2 * contourHalf == 2 * half ? large : sectionOf(line, 2 * contourHalf);
        Dialog_Contours dialog;
        auto contours = [&dialog](const SectionResult &s) {
            return [&dialog, &s] {
                QList<DataType_ResultData> grid = s.grid;
                dialog.onGetContoursData(grid, lineParameters());
            };
        };
        // The contour figure uses half the repetitions, with at least one.
        figures.append(growth(QStringLiteral("contour gridding"), cs.names.size(), cl.names.size(),
                              std::max(1, repetitions / 2), contours(cl), contours(cs)));
    }
    return figures;
}

qint64 peakResidentKb()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly | QIODevice::Text))
        return -1;
    const QList<QByteArray> lines = status.readAll().split('\n');
    for (const QByteArray &line : lines) {
        // A VmHWM line reads like "VmHWM:   12345 kB". Cutting the label, trimming and taking the
        // first word leaves the number in kB.
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').first().toLongLong();
    }
    // The function returns -1 when the status file or the line is missing.
    return -1;
}

// Child mode: process a copy of the survey and report the peak.
int peakMemoryChild(const QString &survey)
{
    QTemporaryDir dir;
    // Processing a copy in a temporary directory leaves the given survey unprocessed for the next
    // child.
    const QString copy = dir.filePath(QStringLiteral("memory.OROVA"));
    copyFresh(survey, copy);
    OpenProject project;
    project.create(copy);
    project.open();
    // This line is the only stdout output the parent accepts from the child.
    print(QStringLiteral("peak-kb %1").arg(peakResidentKb()));
    return 0;
}

double childPeakMb(const QString &survey)
{
    QProcess child;
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    // The child is this same program in its --peak-memory mode, so its peak covers one first-time
    // processing in a fresh process.
    child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--peak-memory"), survey});
    if (!child.waitForFinished(-1) || child.exitCode() != 0)
        fail(QStringLiteral("the memory run on %1 failed").arg(survey));
    const QList<QByteArray> words = child.readAllStandardOutput().trimmed().split(' ');
    // Output other than exactly "peak-kb N" fails the run. The value in kB is divided by 1024 to
    // give MB.
    if (words.size() != 2 || words.first() != "peak-kb")
        fail(QStringLiteral("the memory run on %1 reported nothing").arg(survey));
    return words.last().toDouble() / 1024.0;
}

BenchFigure peakMemory(const QString &smallSurvey, const QString &largeSurvey)
{
    const double small = childPeakMb(smallSurvey);
    const double large = childPeakMb(largeSurvey);
    BenchFigure figure;
    figure.name = QStringLiteral("peak memory of first-time processing");
    figure.value = large;
    // The large survey must stay at or under 1.2 times the small one plus 50 MB. With 300 MB for
    // the small one, the limit is 410 MB.
    figure.floor = 1.2 * small + 50.0;
    figure.target = 1.0;
    figure.unit = QStringLiteral("MB");
    figure.comment = QStringLiteral("large survey against 1.2 x the small one (%1 MB) + 50 MB").arg(small, 0, 'f', 1);
    return figure;
}


// ---- Open as the user waits ------------------------------------------------

// Copies a file inside the kernel, as cp does, and flushes the copy.
void copyAndFlush(const QString &from, const QString &to)
{
    const int in = ::open(QFile::encodeName(from).constData(), O_RDONLY);
    const int out = ::open(QFile::encodeName(to).constData(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (in < 0 || out < 0)
        fail(QStringLiteral("cannot copy %1").arg(from));
    // copy_file_range may copy less than asked, so it is called again until it returns 0 at the
    // end of input. Each call asks for up to 1 GiB.
    for (;;) {
        const ssize_t n = ::copy_file_range(in, nullptr, out, nullptr, size_t(1) << 30, 0);
        if (n < 0)
            fail(QStringLiteral("copy_file_range on %1 failed").arg(from));
        if (n == 0)
            break;
    }
    ::fsync(out);
    ::close(out);
    ::close(in);
}

// The workstation's Open (check, backup, tree, first-time processing,
// commit) of several unprocessed files in one process, against reading
// every recording array of each and copying it with its flush.
BenchFigure openAsUserWaits(const QString &survey, const QString &work, int files, int repetitions,
                            QString *processedCopy)
{
    QStringList copies, floorSources, floorCopies;
    std::vector<std::unique_ptr<BareSqlite>> bare;
    // The floor files are copied and opened once, outside the timing.
    for (int i = 0; i < files; ++i) {
        copies << work + QStringLiteral("/open%1.OROVA").arg(i);
        floorSources << work + QStringLiteral("/floor%1.OROVA").arg(i);
        floorCopies << work + QStringLiteral("/floor%1-copy.OROVA").arg(i);
        copyFresh(survey, floorSources.last());
        bare.push_back(std::make_unique<BareSqlite>(floorSources.last()));
    }
    // The model is declared before the session it came from, and release() resets it first.
    struct Opened {
        std::unique_ptr<LoadedSurvey> model;
        std::unique_ptr<LibKIVO> session;
    };
    std::vector<Opened> opened;
    auto release = [&opened] {
        for (Opened &o : opened) {
            o.model.reset();
            o.session.reset();
        }
        opened.clear();
    };
    int refused = 0;
    const BenchTimer::Pair pair = BenchTimer::measure(
        repetitions,
        [&] {
            for (const QString &copy : qAsConst(copies)) {
                Opened o;
                ProjectOpener opener(false);
                LibKIVO *session = nullptr;
                // Refusals are only counted here. The run fails after timing, so a refused file
                // still gets its timing pass.
                if (opener.open(copy, &o.model, &session) != ProjectOpener::Opened)
                    ++refused;
                // Ownership of the session the opener returns is taken here. Opened files stay
                // open until the next setup, so closing them is not timed.
                o.session.reset(session);
                opened.push_back(std::move(o));
            }
        },
        [&] {
            for (int i = 0; i < files; ++i) {
                // For each file, the floor reads every recording array, then copies the file and
                // flushes the copy.
                bare[size_t(i)]->readRecordingBlobs();
                copyAndFlush(floorSources[i], floorCopies[i]);
            }
        },
        [&] {
            // Before each run, every session is closed, every backup and floor copy is removed,
            // and fresh unprocessed copies are made.
            release();
            for (int i = 0; i < files; ++i) {
                QFile::remove(ProjectOpener::backupFileName(copies[i]));
                QFile::remove(floorCopies[i]);
                copyFresh(survey, copies[i]);
            }
        });
    release();
    if (refused > 0)
        fail(QStringLiteral("the Open refused %1 files").arg(refused));
    *processedCopy = copies.first();
    for (int i = 0; i < files; ++i) {
        QFile::remove(floorSources[i]);
        QFile::remove(floorCopies[i]);
    }
    return BenchFigure::timed(QStringLiteral("Open as the user waits (%1 files)").arg(files), pair, 1.5,
                              QStringLiteral("floor: read every recording array and copy_file_range + fsync "
                                             "each file"));
}

// ---- the workstation's Open of the 2000-station survey ---------------------

// Hands the Open action its file and records what the window does meanwhile.
class OpenWatch : public QObject, public UserInteraction
{
public:
    // The filter is installed on the whole application for as long as the object lives, so it sees
    // every widget's paint events.
    explicit OpenWatch(const QString &file) : m_file(file) { qApp->installEventFilter(this); }
    ~OpenWatch() override { qApp->removeEventFilter(this); }

    QString getOpenFileName(QWidget *, const QString &, const QString &, const QString &) override
    {
        // Timing starts when the Open action asks for the file name. Everything that follows is
        // measured from that moment.
        m_clock.start();
        return m_file;
    }
    QString getSaveFileName(QWidget *, const QString &, const QString &, const QString &) override { return {}; }
    void information(QWidget *, const QString &, const QString &) override {}
    // Warnings and critical messages are kept, and any of them makes workstationOpen fail.
    void warning(QWidget *, const QString &, const QString &t) override { messages << t; }
    void critical(QWidget *, const QString &, const QString &t) override { messages << t; }

    QElapsedTimer m_clock;
    // A value of -1 means the progress dialog has not painted yet. lastPaintMs uses -1 the same
    // way.
    double dialogShownMs = -1.0;
    double longestGapMs = 0.0;
    double lastPaintMs = -1.0;
    QSet<QString> labels;
    QStringList messages;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        // Events before the clock starts are ignored. The filter never consumes an event.
        if (!m_clock.isValid())
            return false;
        if (event->type() == QEvent::Paint) {
            const double now = m_clock.nsecsElapsed() / 1e6;
            if (lastPaintMs >= 0.0)
                longestGapMs = std::max(longestGapMs, now - lastPaintMs);
            lastPaintMs = now;
            if (auto *dialog = qobject_cast<QProgressDialog *>(watched)) {
                if (dialogShownMs < 0.0)
                    dialogShownMs = now;
                QString label = dialog->labelText();
                // Digits and slashes are stripped so that a label such as "Processing 12/2000"
                // counts once as the phase "Processing".
                label.remove(QRegularExpression(QStringLiteral("[0-9/]+")));
                labels.insert(label.trimmed());
            }
        }
        return false;
    }

private:
    QString m_file;
};

// Opens an unprocessed copy in the main window, offscreen, with a timer that
// asks the window to repaint every 10 ms: the longest gap between paints is
// the longest time the window stood frozen.
QList<BenchFigure> workstationOpen(const QString &copy)
{
    QTemporaryDir dir;
    const QString previous = QDir::currentPath();
    // The window runs inside a temporary working directory, and the previous one is restored after
    // the window is gone.
    QDir::setCurrent(dir.path());
    QList<BenchFigure> figures;
    {
        MainWindow window;
        window.resize(1200, 800);
        window.show();
        // Ten passes let the first show settle before the watch starts.
        for (int i = 0; i < 10; ++i)
            QCoreApplication::processEvents();
        OpenWatch watch(copy);
        // While this is set, the file name and the message boxes come from the watch.
        UserInteraction::setInstance(&watch);
        QTimer repaint;
        repaint.setInterval(10);
        // An update every 10 ms makes the window paint whenever the event loop runs. A gap much
        // above 10 ms means the loop was blocked.
        QObject::connect(&repaint, &QTimer::timeout, &window, [&window] { window.update(); });
        repaint.start();
        QAction *open = window.findChild<QAction *>(QStringLiteral("actionOpen"));
        // The trigger returns only when the Open has finished, so the clock read next gives the
        // whole Open.
        open->trigger();
        const double totalMs = watch.m_clock.nsecsElapsed() / 1e6;
        // The last paint before the return counts as well.
        watch.longestGapMs = std::max(watch.longestGapMs, totalMs - watch.lastPaintMs);
        repaint.stop();
        UserInteraction::setInstance(nullptr);
        // Any message or a missing session fails the run.
        if (!watch.messages.isEmpty() || !window.session())
            fail(QStringLiteral("the workstation did not open %1: %2").arg(copy, watch.messages.join(' ')));
        QStringList labels = watch.labels.values();
        labels.sort();
        const QString phases = labels.join(QStringLiteral(", "));

        BenchFigure shown;
        shown.name = QStringLiteral("workstation Open (2000 stations): progress dialog shown");
        // A dialog that never painted gives an infinite value, so the figure is missed.
        shown.value = watch.dialogShownMs < 0.0 ? qInf() : watch.dialogShownMs;
        shown.floor = 200.0;
        shown.target = 1.0;
        shown.unit = QStringLiteral("ms");
        shown.comment = QStringLiteral("floor: 0.2 s after the Open confirmation; phases shown: %1").arg(phases);
        figures << shown;
        BenchFigure gap;
        gap.name = QStringLiteral("workstation Open (2000 stations): longest repaint gap");
        gap.value = watch.longestGapMs;
        gap.floor = 100.0;
        gap.target = 1.0;
        gap.unit = QStringLiteral("ms");
        gap.comment = QStringLiteral("floor: 100 ms; whole Open %1 s").arg(totalMs / 1000.0, 0, 'f', 2);
        figures << gap;
        // The project is closed before the window is destroyed at the end of this block, and both
        // happen before the working directory changes back.
        window.findChild<QAction *>(QStringLiteral("actionClose"))->trigger();
    }
    QDir::setCurrent(previous);
    return figures;
}

// ---- contour gridding against a bare k-d tree ------------------------------

// The points of a gridded section as the contour map grids them, relative to
// the grid origin, and the grid's size.
struct ContourPoints {
    QVector<double> xs, ys, zs;
    int columns = 0;
    int rows = 0;

    explicit ContourPoints(const QList<DataType_ResultData> &grid)
    {
        for (const DataType_ResultData &r : grid) {
            // Only pairs where both depth and resistivity are finite become points.
            const int n = std::min(r.depthList.size(), r.resistivityList.size());
            for (int j = 0; j < n; ++j) {
                if (std::isfinite(r.depthList[j]) && std::isfinite(r.resistivityList[j])) {
                    xs << r.pointName;
                    ys << r.depthList[j];
                    zs << r.resistivityList[j];
                }
            }
        }
        const double x0 = std::floor(*std::min_element(xs.cbegin(), xs.cend()));
        const double x1 = std::ceil(*std::max_element(xs.cbegin(), xs.cend()));
        const double y0 = std::floor(*std::min_element(ys.cbegin(), ys.cend()));
        const double y1 = std::ceil(*std::max_element(ys.cbegin(), ys.cend()));
        // Nodes are 5 m apart. Points spanning x from 0 to 1000 give 201 columns.
        columns = int((x1 - x0) / 5.0) + 1;
        rows = int((y1 - y0) / 5.0) + 1;
        for (int k = 0; k < xs.size(); ++k) {
            // The points are shifted so the grid origin is (0, 0), matching the node coordinates
            // 5·i and 5·j in bareIdw.
            xs[k] -= x0;
            ys[k] -= y0;
        }
    }
};

struct BareCloud {
    const ContourPoints *p;
    size_t kdtree_get_point_count() const { return size_t(p->xs.size()); }
    double kdtree_get_pt(size_t i, size_t dim) const { return dim == 0 ? p->xs[int(i)] : p->ys[int(i)]; }
    template <class Box>
    bool kdtree_get_bbox(Box &) const
    {
        // Returning false makes nanoflann compute the bounding box itself.
        return false;
    }
};

// The same inverse-distance grid from a k-d tree, on one thread.
double bareIdw(const ContourPoints &points)
{
    using Tree =
        nanoflann::KDTreeSingleIndexAdaptor<nanoflann::L2_Simple_Adaptor<double, BareCloud>, BareCloud, 2, unsigned>;
    const BareCloud cloud{&points};
    // The tree is 2-dimensional with a leaf size of 10.
    const Tree tree(2, cloud, nanoflann::KDTreeSingleIndexAdaptorParams(10));
    // Each node takes up to 64 neighbours, or every point if there are fewer.
    const size_t k = std::min<size_t>(64, size_t(points.xs.size()));
    std::vector<unsigned> index(k);
    std::vector<double> d2(k);
    // Nodes with fewer than 8 neighbours keep the value 3.0.
    std::vector<double> grid(size_t(points.columns) * size_t(points.rows), 3.0);
    for (int j = 0; j < points.rows; ++j) {
        for (int i = 0; i < points.columns; ++i) {
            const double q[2] = {5.0 * i, 5.0 * j};
            const size_t m = tree.knnSearch(q, k, index.data(), d2.data());
            double num = 0.0, den = 0.0;
            for (size_t p = 0; p < m; ++p) {
                // Weights are 1 over the squared distance, that is, inverse-distance weighting
                // with power 2.
                num += points.zs[int(index[p])] / d2[p];
                den += 1.0 / d2[p];
            }
            if (m >= 8 && den > 0.0)
                grid[size_t(j) * size_t(points.columns) + size_t(i)] = num / den;
        }
    }
    // One middle node is returned as the checksum so the grid is used.
    return grid[grid.size() / 2];
}

BenchFigure contourGridding(const QList<DataType_ResultData> &section, int repetitions)
{
    const ContourPoints points(section);
    Dialog_Contours dialog;
    double sink = 0.0;
    const BenchTimer::Pair pair = BenchTimer::measure(
        std::max(1, repetitions / 2),
        [&] {
            // The dialog takes a non-const list, so each run gets its own copy of the section.
            QList<DataType_ResultData> grid = section;
            dialog.onGetContoursData(grid, lineParameters());
        },
        [&] { sink += bareIdw(points); });
    return BenchFigure::timed(
        QStringLiteral("contour gridding (%1 stations, %2 x %3 nodes)").arg(section.size()).arg(points.columns).arg(points.rows),
        pair, 3.0,
        QStringLiteral("floor: IDW of the 64 nearest (at least 8) by a nanoflann k-d tree on one thread (checksum %1)")
            .arg(sink != 0.0));
}

// ---- start-up ---------------------------------------------------------------

qint64 monotonicNs()
{
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    // Start and end are read on CLOCK_MONOTONIC, and the child's first-paint-ns value is
    // subtracted from this start directly.
    return qint64(now.tv_sec) * 1000000000LL + now.tv_nsec;
}

// Seconds from the start of a program to its exit, or (firstPaint) to the
// first paint it reports.
double runProgram(const QString &program, const QStringList &arguments, bool firstPaint, const QString &directory)
{
    QProcess child;
    child.setWorkingDirectory(directory);
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // Every child gets this variable. For the first-paint runs it must print a "first-paint-ns"
    // line, or the run fails.
    env.insert(QStringLiteral("OROVA_FIRST_PAINT_EXIT"), QStringLiteral("1"));
    child.setProcessEnvironment(env);
    child.setProcessChannelMode(QProcess::SeparateChannels);
    const qint64 start = monotonicNs();
    child.start(program, arguments);
    // A crash or a nonzero exit code fails the run and shows the child's stderr.
    if (!child.waitForFinished(-1) || child.exitStatus() != QProcess::NormalExit || child.exitCode() != 0)
        fail(QStringLiteral("%1 failed: %2").arg(program, QString::fromLocal8Bit(child.readAllStandardError())));
    const qint64 end = monotonicNs();
    if (!firstPaint)
        return (end - start) / 1e9;
    for (const QByteArray &line : child.readAllStandardOutput().split('\n')) {
        if (line.startsWith("first-paint-ns "))
            return (line.mid(15).toLongLong() - start) / 1e9;
    }
    fail(QStringLiteral("%1 reported no first paint").arg(program));
}

QList<BenchFigure> startUp(const QString &batch, const QString &minimalSql, const QString &workstation,
                           const QString &minimalWidgets, const QString &processed, int repetitions)
{
    QTemporaryDir dir;
    QList<BenchFigure> figures;
    // The batch program's process of the processed file is timed against the minimal Qt Core + Sql
    // program opening the same file.
    const BenchTimer::Pair process = BenchTimer::measure(
        repetitions,
        [&] { runProgram(batch, {QStringLiteral("process"), processed}, false, dir.path()); },
        [&] { runProgram(minimalSql, {processed}, false, dir.path()); });
    figures << BenchFigure::timed(QStringLiteral("start-up: orova-batch process of a processed project"), process, 3.0,
                                  QStringLiteral("floor: a Qt Core + Sql program opening the same file"));

    // Each timed run needs the child's own figure: fastest of the pairs.
    double window = qInf(), minimal = qInf();
    // The workstation and the minimal program run alternately, and each keeps its fastest run.
    for (int r = 0; r < repetitions; ++r) {
        window = std::min(window, runProgram(workstation, {}, true, dir.path()));
        minimal = std::min(minimal, runProgram(minimalWidgets, {}, true, dir.path()));
    }
    BenchTimer::Pair paint;
    paint.seconds = window;
    paint.floorSeconds = minimal;
    figures << BenchFigure::timed(QStringLiteral("start-up: the workstation's first window"), paint, 2.0,
                                  QStringLiteral("floor: a Qt Widgets program's first window, exec to first paint"));
    return figures;
}

// Later open with the start-up: orova-batch process of the processed
// 2000-station survey (start-up, file check, tree), against the later-open
// floor.
QString laterOpenWithStartUp(const QString &batch, const QString &processed, double floorSeconds, int repetitions)
{
    QTemporaryDir dir;
    // Only the fastest run counts. floorSeconds is the later-open floor, already in seconds.
    const double seconds = BenchTimer::fastest(
        repetitions, [&] { runProgram(batch, {QStringLiteral("process"), processed}, false, dir.path()); });
    return QStringLiteral("later open with start-up and file check (orova-batch process, 2000 stations): %1 ms, "
                          "later-open floor %2 ms, ratio %3 (stated, no target)")
        .arg(seconds * 1000.0, 0, 'f', 2)
        .arg(floorSeconds * 1000.0, 0, 'f', 2)
        .arg(seconds / floorSeconds, 0, 'f', 2);
}

} // namespace

int main(int argc, char *argv[])
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("orova-bench"));
    qInstallMessageHandler(quietMessages);
    gsl_set_error_handler_off();

    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Times the workstation's costly paths against their floors."));
    parser.addHelpOption();
    parser.addOptions({
        {QStringLiteral("processing"), QStringLiteral("Unprocessed survey for the first-time processing."),
         QStringLiteral("file")},
        {QStringLiteral("lines"), QStringLiteral("Survey whose first line has the double-click stations; "
                                                 "processed into a copy, then opened again."),
         QStringLiteral("file")},
        {QStringLiteral("memory-small"), QStringLiteral("Unprocessed survey of the memory baseline."),
         QStringLiteral("file")},
        {QStringLiteral("memory-large"), QStringLiteral("Unprocessed survey ten times larger."),
         QStringLiteral("file")},
        {QStringLiteral("growth-half"), QStringLiteral("Stations of the smaller growth section (default 500)."),
         QStringLiteral("n")},
        {QStringLiteral("repetitions"), QStringLiteral("Timed runs per figure (default 5)."), QStringLiteral("n")},
        {QStringLiteral("contour-half"),
         QStringLiteral("Stations of the smaller contour gridding section (default: the growth size, 0 leaves it out)."),
         QStringLiteral("n")},
        {QStringLiteral("peak-memory"), QStringLiteral("Internal: process a copy and print the peak."),
         QStringLiteral("file")},
        {QStringLiteral("open-files"), QStringLiteral("Copies of the processing survey opened in one run (default 3)."),
         QStringLiteral("n")},
        {QStringLiteral("batch"), QStringLiteral("orova-batch, for the start-up figures."), QStringLiteral("program")},
        {QStringLiteral("workstation"), QStringLiteral("The workstation program, for its first window."),
         QStringLiteral("program")},
        {QStringLiteral("minimal-sql"), QStringLiteral("The Qt Core + Sql floor program."), QStringLiteral("program")},
        {QStringLiteral("minimal-widgets"), QStringLiteral("The Qt Widgets floor program."), QStringLiteral("program")},
        {QStringLiteral("gui-open"), QStringLiteral("Open the 2000-station survey in the main window first.")},
    });
    parser.process(app);

    // In child mode the program only processes the copy and prints its peak, with none of the
    // figures.
    if (parser.isSet(QStringLiteral("peak-memory")))
        return peakMemoryChild(parser.value(QStringLiteral("peak-memory")));

    const int repetitions = std::max(1, parser.value(QStringLiteral("repetitions")).toInt());
    const int half = parser.isSet(QStringLiteral("growth-half")) ? parser.value(QStringLiteral("growth-half")).toInt()
                                                                 : 500;
    const int contourHalf = parser.isSet(QStringLiteral("contour-half"))
                                ? parser.value(QStringLiteral("contour-half")).toInt()
                                : half;
    QTemporaryDir work;
    if (!work.isValid())
        fail(QStringLiteral("no temporary directory"));
    QList<BenchFigure> figures;

    QString processedProject;
    // The processing figures are the only ones that set processedProject, and the start-up figures
    // need it.
    if (parser.isSet(QStringLiteral("processing"))) {
        figures.append(firstProcessing(parser.value(QStringLiteral("processing")), work.path(), repetitions));
        print(figures.last().line());
        const int files = parser.isSet(QStringLiteral("open-files"))
                              ? std::max(1, parser.value(QStringLiteral("open-files")).toInt())
                              : 3;
        figures.append(openAsUserWaits(parser.value(QStringLiteral("processing")), work.path(), files, repetitions,
                                       &processedProject));
        print(figures.last().line());
    }
    const QString batch = parser.value(QStringLiteral("batch"));

    if (parser.isSet(QStringLiteral("lines"))) {
        const QString processed = work.filePath(QStringLiteral("lines.OROVA"));
        // The lines survey is copied into the temporary directory, so the given file stays as it
        // was.
        copyFresh(parser.value(QStringLiteral("lines")), processed);
        // Either branch processes the copy, so the later-open figure below always opens a
        // processed file.
        if (parser.isSet(QStringLiteral("gui-open"))) {
            // The first open goes through the main window, as the user sees it.
            for (const BenchFigure &f : workstationOpen(processed)) {
                figures.append(f);
                print(f.line());
            }
            // The Open's backup of the copy is removed after the window run.
            QFile::remove(ProjectOpener::backupFileName(processed));
        } else {
            OpenProject first;
            first.create(processed);
            first.open();
        }
        figures.append(laterOpen(processed, repetitions));
        print(figures.last().line());
        if (!batch.isEmpty())
            print(laterOpenWithStartUp(batch, processed, figures.last().floor / 1000.0, repetitions));

        // A fresh session and survey are used for the double-click figure and the figures that
        // follow it.
        OpenProject project;
        project.create(processed);
        project.open();
        SectionResult section;
        figures.append(lineDoubleClick(project, repetitions, &section));
        print(figures.last().line());
        figures.append(sectionRaster(section.grid, repetitions));
        print(figures.last().line());
        figures.append(contourGridding(section.grid, repetitions));
        print(figures.last().line());
        const QList<BenchFigure> grown =
            growthFigures(project, half, contourHalf, repetitions);
        for (const BenchFigure &f : grown) {
            figures.append(f);
            print(f.line());
        }
    }

    if (parser.isSet(QStringLiteral("memory-small")) && parser.isSet(QStringLiteral("memory-large"))) {
        figures.append(peakMemory(parser.value(QStringLiteral("memory-small")),
                                  parser.value(QStringLiteral("memory-large"))));
        print(figures.last().line());
    }

    // The start-up figures need the batch program, the processed copy and all three other
    // programs.
    if (!batch.isEmpty() && !processedProject.isEmpty() && parser.isSet(QStringLiteral("minimal-sql"))
        && parser.isSet(QStringLiteral("workstation")) && parser.isSet(QStringLiteral("minimal-widgets"))) {
        const QList<BenchFigure> started =
            startUp(batch, parser.value(QStringLiteral("minimal-sql")), parser.value(QStringLiteral("workstation")),
                    parser.value(QStringLiteral("minimal-widgets")), processedProject, repetitions);
        for (const BenchFigure &f : started) {
            figures.append(f);
            print(f.line());
        }
    }

    const int missed = int(std::count_if(figures.cbegin(), figures.cend(), [](const BenchFigure &f) { return !f.met(); }));
    print(QStringLiteral("%1 figures, %2 met, %3 missed").arg(figures.size()).arg(figures.size() - missed).arg(missed));
    // The exit code stays 0 whether or not figures were missed. Only fail() exits with 2.
    return 0;
}
