// SPDX-License-Identifier: GPL-3.0-or-later
// orova-bench: the workstation's costly paths on generated surveys, each
// measured side by side with its floor (bench/run.sh generates the surveys
// and runs it). One line per figure: value, floor, ratio and target.
#include "BareSqlite.h"
#include "BenchTimer.h"

#include "DataModel_Index.h"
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
#include "TEMSampleMODES.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QFile>
#include <QMetaClassInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QTextStream>

#include <gsl/gsl_errno.h>
#include <gsl/gsl_spline.h>

#include <algorithm>
#include <cstdio>
#include <fcntl.h>
#include <memory>
#include <unistd.h>

namespace {

constexpr int RasterWidth = 1200;
constexpr int RasterHeight = 700;

void quietMessages(QtMsgType, const QMessageLogContext &, const QString &) {}

void print(const QString &text)
{
    std::printf("%s\n", text.toLocal8Bit().constData());
    std::fflush(stdout);
}

[[noreturn]] void fail(const QString &text)
{
    std::fprintf(stderr, "orova-bench: %s\n", text.toLocal8Bit().constData());
    std::exit(2);
}

// A session and a coordinator on one project file, as the Open action
// makes them.
struct OpenProject {
    std::unique_ptr<LibKIVO> session;
    std::unique_ptr<DataModel_Index> model;

    void create(const QString &path)
    {
        model.reset();
        session.reset();
        session = std::make_unique<LibKIVO>();
        if (!session->SetSQLiteName(path))
            fail(QStringLiteral("cannot open %1").arg(path));
        model = std::make_unique<DataModel_Index>();
    }
    void open() { model->openProject(session.get()); }
    void reset()
    {
        model.reset();
        session.reset();
    }
    Data_Line *line(int index) const
    {
        auto it = model->lineCollection()->at(index);
        return it.isEnd() ? nullptr : it.item;
    }
};

void copyFresh(const QString &from, const QString &to)
{
    QFile::remove(to);
    if (!QFile::copy(from, to))
        fail(QStringLiteral("cannot copy %1").arg(from));
    // Written out before any timing starts: the first commit on the copy
    // must not pay for flushing the whole file.
    const int fd = ::open(QFile::encodeName(to).constData(), O_RDONLY);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
}

InvParam lineParameters()
{
    InvParam p;
    p.ConstraintParam = 1.0;
    p.SmoothParam = 1.0;
    p.MinTopo = 300.0;
    p.BaseResistivity = 100.0;
    p.InvMethod = 2;
    return p;
}

// The non-lazy columns of one entity, as its collections select them.
QStringList selectedColumns(const QMetaObject &meta)
{
    QStringList columns;
    QStringList lazy;
    for (int i = 0; i < meta.classInfoCount(); ++i) {
        const QMetaClassInfo info = meta.classInfo(i);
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
    KIVO_Collection<Data_Line> *lines = project.model->lineCollection();
    for (int l = 0; lines && l < lines->count(); ++l) {
        KIVO_Collection<Data_Point> *points = lines->at(l).item->refDataPoint();
        for (int p = 0; points && p < points->count(); ++p) {
            KIVO_Collection<Data_Sample> *samples = points->at(p).item->refDataSample();
            for (int s = 0; samples && s < samples->count(); ++s) {
                const Data_Sample *sample = samples->at(s).item;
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
    BareSqlite bare(survey);
    if (!bare.isOpen())
        fail(QStringLiteral("cannot read %1").arg(survey));
    const QString copy = work + QStringLiteral("/processing.OROVA");
    const BenchTimer::Pair pair = BenchTimer::measure(
        repetitions, [&] { project.open(); }, [&] { bare.readRecordingBlobs(); },
        [&] {
            project.reset();
            copyFresh(survey, copy);
            project.create(copy);
        });
    project.reset();

    return BenchFigure::timed(QStringLiteral("first-time processing"), pair, 1.3,
                              QStringLiteral("floor: read and decode every recording array"));
}

// Later open of a processed survey: the tree only.
BenchFigure laterOpen(const QString &processed, int repetitions)
{
    BareSqlite bare(processed);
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
    const int holding = samplesHoldingArrays(project);
    project.reset();

    BenchFigure figure =
        BenchFigure::timed(QStringLiteral("later open (tree only)"), pair, 2.0,
                           QStringLiteral("floor: one SELECT of the non-lazy columns per table; "
                                          "samples holding recording arrays after the open: %1")
                               .arg(holding));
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
    BareSqlite bare(project.session->Database()->databaseName());
    Data_Calc calc;
    const InvParam param = lineParameters();
    const BenchTimer::Pair pair = BenchTimer::measure(
        repetitions,
        [&] { *keep = LineProcessor(&calc).processLine(line, param, SAMPLE_OV18, FixedGrid, 5.0); },
        [&] { bare.readLineOffWaves(line->id()); });
    if (keep->grid.isEmpty())
        fail(QStringLiteral("the line gave no section"));

    return BenchFigure::timed(QStringLiteral("line double-click (%1 stations)").arg(keep->names.size()), pair,
                              3.0, QStringLiteral("floor: read and decode the line's DATA_SOFF arrays"));
}

// The values of a full section image, pixel centres row by row.
double renderRaster(const Graph_IsoLineData &data)
{
    const QwtInterval xi = data.interval(Qt::XAxis);
    const QwtInterval yi = data.interval(Qt::YAxis);
    const double dx = (xi.maxValue() - xi.minValue()) / RasterWidth;
    const double dy = (yi.maxValue() - yi.minValue()) / RasterHeight;
    double sum = 0.0;
    for (int r = 0; r < RasterHeight; ++r) {
        const double y = yi.maxValue() - (r + 0.5) * dy;
        for (int c = 0; c < RasterWidth; ++c)
            sum += data.value(xi.minValue() + (c + 0.5) * dx, y);
    }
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
                x[size_t(i)] = s.depthList[n - 1 - i];
                y[size_t(i)] = s.resistivityList[n - 1 - i];
            }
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
        const double dy = (yi.maxValue() - yi.minValue()) / RasterHeight;
        double sum = 0.0;
        for (int r = 0; r < RasterHeight; ++r) {
            const double y = yi.maxValue() - (r + 0.5) * dy;
            for (int c = 0; c < RasterWidth; ++c) {
                const size_t k = size_t(columnStation[size_t(c)]);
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
    const QList<DataType_ResultData> stations = data.stations();
    if (stations.size() < 2)
        fail(QStringLiteral("the section has fewer than two stations"));
    BareSplines bare(stations);
    const QwtInterval xi = data.interval(Qt::XAxis);
    const QwtInterval yi = data.interval(Qt::YAxis);
    std::vector<int> columnStation(RasterWidth);
    const double dx = (xi.maxValue() - xi.minValue()) / RasterWidth;
    for (int c = 0; c < RasterWidth; ++c) {
        const double x = xi.minValue() + (c + 0.5) * dx;
        const auto it = std::upper_bound(bare.positions.begin(), bare.positions.end(), x);
        columnStation[size_t(c)] =
            std::clamp(int(it - bare.positions.begin()) - 1, 0, int(bare.positions.size()) - 2);
    }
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
    line->GetSectionData(lineParameters(), &section.matrix, &section.times, &section.names, &section.offTimes,
                         SAMPLE_OV18, 0, count - 1);
    if (!section.hasSection())
        fail(QStringLiteral("no section of %1 stations").arg(count));
    Data_Calc calc;
    InvParam param = lineParameters();
    section.minTopo = calc.invertLine(section.matrix, section.times, section.names, 1.0, section.results, param,
                                      section.offTimes);
    section.grid = Data_GridFilter().buildSection(section.results, lineParameters(), FixedGrid, 5.0);
    return section;
}

BenchFigure growth(const QString &what, int small, int large, int repetitions,
                   const std::function<void()> &runLarge, const std::function<void()> &runSmall)
{
    // Short operations run several times per timed run (the same number for
    // both sizes), so that a run lasts long enough to time reliably.
    const double once = BenchTimer::fastest(1, runSmall);
    const int loops = std::max(1, int(0.1 / std::max(once, 1e-6)));
    auto repeat = [loops](const std::function<void()> &f) {
        return [loops, &f] {
            for (int i = 0; i < loops; ++i)
                f();
        };
    };
    BenchTimer::Pair pair = BenchTimer::measure(repetitions, repeat(runLarge), repeat(runSmall));
    pair.seconds /= loops;
    pair.floorSeconds /= loops;
    return BenchFigure::timed(
        QStringLiteral("growth of %1 (%2 -> %3 stations)").arg(what).arg(small).arg(large), pair, 2.2,
        QStringLiteral("floor: the same with %1 stations").arg(small));
}

QList<BenchFigure> growthFigures(OpenProject &project, int half, int contourHalf, int repetitions)
{
    Data_Line *line = project.line(0);
    const SectionResult small = sectionOf(line, half);
    const SectionResult large = sectionOf(line, 2 * half);
    const int ns = small.names.size();
    const int nl = large.names.size();
    QList<BenchFigure> figures;

    Data_Calc calc;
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
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').first().toLongLong();
    }
    return -1;
}

// Child mode: process a copy of the survey and report the peak.
int peakMemoryChild(const QString &survey)
{
    QTemporaryDir dir;
    const QString copy = dir.filePath(QStringLiteral("memory.OROVA"));
    copyFresh(survey, copy);
    OpenProject project;
    project.create(copy);
    project.open();
    print(QStringLiteral("peak-kb %1").arg(peakResidentKb()));
    return 0;
}

double childPeakMb(const QString &survey)
{
    QProcess child;
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--peak-memory"), survey});
    if (!child.waitForFinished(-1) || child.exitCode() != 0)
        fail(QStringLiteral("the memory run on %1 failed").arg(survey));
    const QList<QByteArray> words = child.readAllStandardOutput().trimmed().split(' ');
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
    figure.floor = 1.2 * small + 50.0;
    figure.target = 1.0;
    figure.unit = QStringLiteral("MB");
    figure.comment = QStringLiteral("large survey against 1.2 x the small one (%1 MB) + 50 MB").arg(small, 0, 'f', 1);
    return figure;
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
    });
    parser.process(app);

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

    if (parser.isSet(QStringLiteral("processing"))) {
        figures.append(firstProcessing(parser.value(QStringLiteral("processing")), work.path(), repetitions));
        print(figures.last().line());
    }

    if (parser.isSet(QStringLiteral("lines"))) {
        const QString processed = work.filePath(QStringLiteral("lines.OROVA"));
        copyFresh(parser.value(QStringLiteral("lines")), processed);
        {
            OpenProject first;
            first.create(processed);
            first.open();
        }
        figures.append(laterOpen(processed, repetitions));
        print(figures.last().line());

        OpenProject project;
        project.create(processed);
        project.open();
        SectionResult section;
        figures.append(lineDoubleClick(project, repetitions, &section));
        print(figures.last().line());
        figures.append(sectionRaster(section.grid, repetitions));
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

    const int missed = int(std::count_if(figures.cbegin(), figures.cend(), [](const BenchFigure &f) { return !f.met(); }));
    print(QStringLiteral("%1 figures, %2 met, %3 missed").arg(figures.size()).arg(figures.size() - missed).arg(missed));
    return 0;
}
