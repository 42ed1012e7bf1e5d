// SPDX-License-Identifier: GPL-3.0-or-later
#include "BatchCommandLine.h"

#include <cmath>

namespace BatchCommandLine {

namespace {

// Read by messageFilter on every Qt message. It stays false until setVerbose runs after parsing,
// so messages from start-up and from parsing itself are filtered as not verbose.
bool g_verbose = false;

// Installed as the process-wide Qt message handler. Debug, info and warning messages are dropped
// unless verbose is on, while critical and fatal messages always reach stderr. The context (file,
// line, function) is ignored, so each message appears as its bare text and a newline.
void messageFilter(QtMsgType type, const QMessageLogContext &, const QString &text)
{
    if (!g_verbose && type != QtCriticalMsg && type != QtFatalMsg)
        return;
    // A stream of its own for each message, separate from err()'s static one; QTextStream flushes
    // when it is destroyed at the end of this call, so the message is out before the handler
    // returns.
    QTextStream stream(stderr);
    stream << text << '\n';
}

} // namespace

// The text shown for --help. Every option it names is registered by addOptions, through the four
// lists below or the flag options there; a name written here but not registered would make
// QCommandLineParser::parse fail with an unknown-option error.
const char usage[] =
    "Usage:\n"
    "  orova-batch process FILE...\n"
    "  orova-batch export FILE --line NAME --out PREFIX [settings]\n"
    "  orova-batch render FILE --line NAME --out PREFIX [settings]\n"
    "  orova-batch invert FILE --line NAME --out PREFIX [inversion settings]\n"
    "  orova-batch invert --soundings FILE.csv --out PREFIX [inversion settings]\n"
    "  orova-batch forward --soundings FILE.csv --model \"RHO:THICK,...,RHO\" --out OUT.csv\n"
    "  orova-batch invert FILE --all-lines [--sci] --out PREFIX [inversion settings]\n"
    "  orova-batch coords FILE --import CSV [--crs EPSG:N]\n"
    "  orova-batch coords FILE --export CSV\n"
    "  orova-batch export-gis FILE --out PREFIX [--depths D,... | --elevations E,...]\n"
    "\n"
    "process  opens each project as the workstation does (backup copy <name>_raw.OROVA,\n"
    "         tables, first-time processing of new stations with the calibration file\n"
    "         calibrate-<CalibrateNo> of the working directory) and prints one line per file.\n"
    "export   processes line NAME as a double-click on it does and writes PREFIX.1d.dat,\n"
    "         PREFIX.2d.dat and PREFIX.raw.dat as the Export action does.\n"
    "render   draws line NAME into PREFIX.section.png (profile above section) and\n"
    "         PREFIX.contour.png (contour map).\n"
    "invert   inverts line NAME for layered-earth models (laterally constrained unless\n"
    "         --single), stores them in the project and writes PREFIX.model.csv,\n"
    "         PREFIX.fit.csv and PREFIX.model.png.\n"
    "         With --all-lines: every line, each\n"
    "         laterally constrained on its own, or with --sci all stations in one\n"
    "         spatially constrained system (ties to the natural neighbours on the map;\n"
    "         needs the stations' coordinates, see coords); files PREFIX-LINE.model.csv,\n"
    "         PREFIX-LINE.fit.csv and PREFIX-LINE.model.png per line.\n"
    "         With --soundings it inverts the gated soundings of a sounding file instead\n"
    "         (in file order, laterally constrained over the distances from x_m, y_m unless\n"
    "         --single) and writes the same three files, named by the sounding column.\n"
    "forward  writes the sounding file back with dbdt replaced by the response of the\n"
    "         layered earth RHO:THICK,...,RHO (ohm-m, m; the last layer a half-space).\n"
    "coords   imports station coordinates (CSV line,station,easting_m,northing_m,elevation_m;\n"
    "         elevation may be empty) into the project, replacing those it holds; the\n"
    "         coordinate system is the file's \"# crs: EPSG:N\" line or --crs EPSG:N (--crs\n"
    "         wins when both are given). A file with any bad row imports nothing and every\n"
    "         bad row is reported with its line number. --export writes them back.\n"
    "export-gis  writes PREFIX.gpkg (stations with their models, lines), one GeoTIFF\n"
    "         PREFIX.depth_<D>m.tif or PREFIX.elevation_<E>m.tif per slice (model\n"
    "         resistivity, inverse-distance between stations, no-data beyond the mask\n"
    "         distance and below the DOI) and PREFIX.vtu (3D model columns) from the\n"
    "         stored models; the project needs station coordinates.\n"
    "\n"
    "Settings (the defaults come from parameters.ini in the working directory):\n"
    "  --mode 0|1|2               time-window table: 0 OROVA-18, 1 10 per decade, 2 20 per decade\n"
    "                             (default: the table the project's lines hold)\n"
    "  --method 0|1|2             0 apparent resistivity, 1 tunnel face, 2 transient relaxation (default 2)\n"
    "  --topo FILE                topography (mileage,elevation per line): terrain correction\n"
    "  --terrain file|coords      terrain from the --topo file (default) or from the elevations\n"
    "                             imported with the stations' coordinates (see coords)\n"
    "  --grid fixed:L|recursive:B section grid: fixed spacing L or growth base B (default fixed:5)\n"
    "  --constraint C             depth scale factor (ConstraintParam)\n"
    "  --smooth S                 horizontal smoothing of the grid (SmoothParam)\n"
    "  --base-res R               surface resistivity in ohm-m (BaseResistivity)\n"
    "  --target-depth D           target depth in m, positive (MinTopo)\n"
    "  --start-time T             earliest channel time in us (startTime)\n"
    "  --start-point P            first station of the range (default: no limit)\n"
    "  --end-point P              last station of the range (default: no limit)\n"
    "\n"
    "Inversion settings (invert):\n"
    "  --mode 0|1|2               time-window table (default: the table the project's lines hold)\n"
    "  --single                   invert each station alone instead of the line together\n"
    "  --robust                   robust data misfit (Huber): one wild gate does not take the model\n"
    "                             (the default, unless parameters.ini says Robust=0)\n"
    "  --least-squares            least-squares data misfit instead\n"
    "  --layers N                 layers of the smooth model (default 28)\n"
    "  --max-depth M              depth of the deepest layer boundary in m (default: from the\n"
    "                             diffusion depth of the latest gate)\n"
    "  --noise-floor R            relative error floor of every gate (default 0.03 = 3 %)\n"
    "  --start-time T, --end-time T  time range of the gates in us (default: all)\n"
    "  --start-point P, --end-point P  station range (default: the whole line)\n"
    "  --loop-side L, --loop-width W  transmitter loop in m (default: the work set's)\n"
    "  --turns N                  transmitter turns (default: the work set's)\n"
    "  --rx-area A                receiver effective area in m^2 (default: the work set's)\n"
    "  --gain G                   receiver gain (default: the work set's)\n"
    "  (with --soundings: only --single, --layers, --max-depth, --noise-floor, --start-time and\n"
    "   --end-time; the system is the file's, the time range applies to the gates' centres)\n"
    "  --turnoff recorded|ramp|step  the current's turn-off: the fall the turn-off monitor\n"
    "                             recorded (default; without a usable one, the --ramp-us ramp),\n"
    "                             a linear ramp of --ramp-us ending at the detected turn-off, or a step\n"
    "  --ramp-us N                linear turn-off ramp in us (default 0 = a step)\n"
    "  --base-frequency HZ        bipolar repetition at this base frequency (default 0 = one turn-off)\n"
    "  --lowpass HZ               receiver first-order low-pass cut-off (default 0 = none)\n"
    "  --topo FILE                topography: the model picture hangs from the terrain\n"
    "  --terrain file|coords      terrain from the --topo file (default) or the stations' elevations\n"
    "\n"
    "Map settings (export-gis):\n"
    "  --depths D,...             slices at depths below the surface in m (default 10,30,60,100)\n"
    "  --elevations E,...         slices at elevations in m (needs station elevations)\n"
    "  --mode 0|1|2               time-window table of the models (default: the project's)\n"
    "  --cell C                   raster cell in m (default: about a quarter of the station spacing)\n"
    "  --mask-distance M          no-data farther than M m from the nearest station (default:\n"
    "                             0.6 x the distance between lines, at least 2 station spacings)\n"
    "\n"
    "  -v, --verbose              show the workstation's diagnostic lines\n"
    "  -h, --help                 this text\n";

// orova_batch_gui_main calls this before it constructs QApplication, so messages raised while the
// application starts already pass through the filter.
void installMessageFilter()
{
    qInstallMessageHandler(messageFilter);
}

// Takes effect from the next message on; orova_batch_gui_main sets it once, right after the
// command line is parsed.
void setVerbose(bool verbose)
{
    g_verbose = verbose;
}

// A function-local static, built on first use and shared by every caller, so all commands' result
// lines go into one buffered stream; orova_batch_gui_main flushes it before returning its status.
QTextStream &out()
{
    static QTextStream stream(stdout);
    return stream;
}

// The same for stderr: buffered, shared and flushed by orova_batch_gui_main; messageFilter writes
// through its own stream instead.
QTextStream &err()
{
    static QTextStream stream(stderr);
    return stream;
}

// Returns ExitUsage (2) so that callers can write return usageError(...). For example,
// usageError("render needs --line NAME") prints "orova-batch: render needs --line NAME (see
// orova-batch --help)".
int usageError(const QString &text)
{
    err() << "orova-batch: " << text << " (see orova-batch --help)\n";
    return ExitUsage;
}

// Returns ExitFailed (1), which sets failures of the work (unreadable file, empty inversion,
// unwritable output) apart from mistakes on the command line. The subject is the file or directory
// the failure belongs to.
int fileError(const QString &subject, const QString &text)
{
    err() << "orova-batch: " << subject << ": " << text << '\n';
    return ExitFailed;
}

// The value options read by runLineCommand. invert also reads line, out, mode, start-time,
// start-point, end-point, topo and terrain from this list, and rejects method, grid, constraint,
// smooth, base-res and target-depth by name.
const QStringList &lineOptions()
{
    static const QStringList names = {
        QStringLiteral("line"),       QStringLiteral("out"),          QStringLiteral("mode"),
        QStringLiteral("method"),     QStringLiteral("topo"),         QStringLiteral("grid"),
        QStringLiteral("constraint"), QStringLiteral("smooth"),       QStringLiteral("base-res"),
        QStringLiteral("target-depth"), QStringLiteral("start-time"), QStringLiteral("start-point"),
        QStringLiteral("end-point"), QStringLiteral("terrain")};
    return names;
}

// export and render reject any of these by name. start-time, start-point and end-point are not
// here but in lineOptions, because both kinds of command read them.
const QStringList &inversionOptions()
{
    static const QStringList names = {QStringLiteral("layers"),     QStringLiteral("max-depth"),
                                      QStringLiteral("noise-floor"), QStringLiteral("end-time"),
                                      QStringLiteral("loop-side"),  QStringLiteral("loop-width"),
                                      QStringLiteral("turns"),      QStringLiteral("rx-area"),
                                      QStringLiteral("gain"),       QStringLiteral("turnoff"),
                                      QStringLiteral("ramp-us"),    QStringLiteral("base-frequency"),
                                      QStringLiteral("lowpass")};
    return names;
}

// export and render reject both; runInvert rejects --model, and --soundings sends invert to
// BatchSoundings instead.
const QStringList &soundingOptions()
{
    static const QStringList names = {QStringLiteral("soundings"), QStringLiteral("model")};
    return names;
}

const QStringList &mapOptions()
{
    static const QStringList names = {QStringLiteral("import"),     QStringLiteral("export"),
                                      QStringLiteral("crs"),        QStringLiteral("depths"),
                                      QStringLiteral("elevations"), QStringLiteral("cell"),
                                      QStringLiteral("mask-distance")};
    return names;
}

// ParseAsLongOptions makes "-verbose" the same as "--verbose", and "-v" and "-h" still match
// because "v" and "h" are registered as names. Value options get an empty description and "value"
// as the value name, since the help text is the usage string rather than the parser's own.
void addOptions(QCommandLineParser *parser)
{
    parser->setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
    // Each name appears in one of the four lists only, which matters because
    // QCommandLineParser::addOption refuses a name that is already registered.
    for (const QString &name : lineOptions() + inversionOptions() + soundingOptions() + mapOptions())
        parser->addOption(QCommandLineOption(name, QString(), QStringLiteral("value")));
    parser->addOption(QCommandLineOption(QStringLiteral("single")));
    parser->addOption(QCommandLineOption(QStringLiteral("robust")));
    parser->addOption(QCommandLineOption(QStringLiteral("least-squares")));
    parser->addOption(QCommandLineOption(QStringLiteral("all-lines")));
    parser->addOption(QCommandLineOption(QStringLiteral("sci")));
    parser->addOption(QCommandLineOption(QStringList{QStringLiteral("v"), QStringLiteral("verbose")}));
    parser->addOption(QCommandLineOption(QStringList{QStringLiteral("h"), QStringLiteral("help")}));
}

// The arguments start with the program name, as QCoreApplication::arguments() gives them. On
// false, parser->errorText() holds the reason (an unknown option, or a value option without its
// value). The command and FILE come back through positionalArguments().
bool parse(QCommandLineParser *parser, const QStringList &arguments)
{
    addOptions(parser);
    return parser->parse(arguments);
}

bool numberOption(const QCommandLineParser &parser, const QString &name, double *value, QString *error)
{
    // An option that is not given keeps the caller's default, for example the value loaded from
    // parameters.ini.
    if (!parser.isSet(name))
        return true;
    bool ok = false;
    const double v = parser.value(name).toDouble(&ok);
    if (!ok || !std::isfinite(v)) {
        *error = QStringLiteral("--%1 needs a number, not \"%2\"").arg(name, parser.value(name));
        return false;
    }
    *value = v;
    return true;
}

// Only the exact texts "0", "1" or "2" after trimming pass: " 1 " is accepted, while "01" and
// "1.0" are refused. The message quotes the value untrimmed.
bool choiceOption(const QCommandLineParser &parser, const QString &name, int *value, QString *error)
{
    if (!parser.isSet(name))
        return true;
    const QString text = parser.value(name).trimmed();
    if (text != QLatin1String("0") && text != QLatin1String("1") && text != QLatin1String("2")) {
        *error = QStringLiteral("--%1 must be 0, 1 or 2, not \"%2\"").arg(name, parser.value(name));
        return false;
    }
    *value = text.toInt();
    return true;
}

// For example, "fixed:5" gives FixedGrid with 5 and "recursive:1.5" gives RecursiveGrid with 1.5.
// Without a colon, colon is -1, no number is read and ok stays false. The kind is matched
// case-sensitively, and "fixed:0" or "fixed:-2" fail the value <= 0 test.
bool gridOption(const QCommandLineParser &parser, GridPattern *pattern, double *length, QString *error)
{
    if (!parser.isSet(QStringLiteral("grid")))
        return true;
    const QString text = parser.value(QStringLiteral("grid")).trimmed();
    const int colon = text.indexOf(QLatin1Char(':'));
    const QString kind = text.left(colon);
    bool ok = false;
    const double value = colon < 0 ? 0.0 : text.mid(colon + 1).toDouble(&ok);
    if (colon < 0 || (kind != QLatin1String("fixed") && kind != QLatin1String("recursive")) || !ok
        || !std::isfinite(value) || value <= 0.0) {
        *error = QStringLiteral("--grid must be fixed:L or recursive:B with a positive number, not \"%1\"").arg(text);
        return false;
    }
    *pattern = kind == QLatin1String("fixed") ? FixedGrid : RecursiveGrid;
    *length = value;
    return true;
}

// The positivity test runs only when the option is given; a default that is zero or negative is
// not checked here. A given "--layers 0" or "--layers -3" fails, with *value already overwritten
// by numberOption.
bool positiveOption(const QCommandLineParser &parser, const QString &name, double *value, QString *error)
{
    if (!numberOption(parser, name, value, error))
        return false;
    if (parser.isSet(name) && !(*value > 0.0)) {
        *error = QStringLiteral("--%1 must be positive, not \"%2\"").arg(name, parser.value(name));
        return false;
    }
    return true;
}

} // namespace BatchCommandLine
