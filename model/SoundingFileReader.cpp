// SPDX-License-Identifier: GPL-3.0-or-later
#include "SoundingFileReader.h"

#include <QFile>
#include <QHash>

#include <cmath>
#include <limits>

namespace {

// Used as the fallback of number() to mark a field that must not be empty.
const double kNaN = std::numeric_limits<double>::quiet_NaN();

// Reads the fields of one data row, naming the line and column of the first bad value.
class RowReader
{
public:
    // Keeps references to the file and to the row's fields, so it must not outlive either.
    // lineNumber is 1-based, as it is shown in messages.
    RowReader(const SoundingFile &file, const QStringList &fields, int lineNumber)
        : m_file(file)
        , m_fields(fields)
        , m_line(lineNumber)
    {
    }

    QString text(const char *name) const
    {
        // A column that is absent from the header, or lies past the end of the row, reads as an
        // empty field. Callers then apply that column's fallback.
        const int c = m_file.column(QLatin1String(name));
        return c < 0 || c >= m_fields.size() ? QString() : SoundingFileReader::unquoted(m_fields.at(c));
    }

    // A finite number; an empty field takes fallback unless it is NaN (required).
    bool number(const char *name, double fallback, double *value)
    {
        // The text is already unquoted and trimmed. For example, an empty tx_width_m with fallback
        // 12 gives 12, while an empty x_m with fallback kNaN fails.
        const QString t = text(name);
        if (t.isEmpty()) {
            if (std::isnan(fallback))
                return fail(name, QStringLiteral("a value is required"));
            *value = fallback;
            return true;
        }
        bool ok = false;
        const double v = t.toDouble(&ok);
        if (!ok || !std::isfinite(v))
            return fail(name, QStringLiteral("\"%1\" is not a number").arg(t));
        *value = v;
        return true;
    }
    bool positive(const char *name, double fallback, double *value)
    {
        if (!number(name, fallback, value))
            return false;
        // fail() returns false, so this expression gives the check's result and, on failure,
        // records a message quoting the field's raw text.
        return *value > 0.0 || fail(name, QStringLiteral("must be positive, not %1").arg(text(name)));
    }
    bool nonNegative(const char *name, double fallback, double *value)
    {
        if (!number(name, fallback, value))
            return false;
        return *value >= 0.0 || fail(name, QStringLiteral("must be 0 or positive, not %1").arg(text(name)));
    }

    bool fail(const char *name, const QString &what)
    {
        m_error = QStringLiteral("line %1, column \"%2\": %3").arg(m_line).arg(QLatin1String(name), what);
        return false;
    }
    const QString &error() const { return m_error; }

private:
    const SoundingFile &m_file;
    const QStringList &m_fields;
    int m_line;
    QString m_error;
};

// The sounding columns of one row, in the system's units.
struct SoundingValues
{
    double x = 0, y = 0, elevation = 0, side = 0, width = 0, turns = 1, rxX = 0, rxY = 0, ramp = 0, base = 0,
           lowpass = 0;
    ReceiverLayout layout = ReceiverLayout::Central;
};

bool readSoundingValues(RowReader &row, SoundingValues *v)
{
    // The lowering makes the layout names case-insensitive: "Central" and "CENTRAL" are accepted.
    const QString config = row.text("config").toLower();
    if (config == QLatin1String("central"))
        v->layout = ReceiverLayout::Central;
    else if (config == QLatin1String("offset"))
        v->layout = ReceiverLayout::Offset;
    else if (config == QLatin1String("coincident"))
        v->layout = ReceiverLayout::Coincident;
    else if (config.isEmpty())
        return row.fail("config", QStringLiteral("a value is required (central, offset or coincident)"));
    else
        return row.fail("config", QStringLiteral("\"%1\" is not central, offset or coincident").arg(row.text("config")));
    // The short-circuit stops at the first bad column, so only that column is reported. tx_side_m
    // is read before tx_width_m because its value is the fallback of tx_width_m.
    if (!row.number("x_m", kNaN, &v->x) || !row.number("y_m", kNaN, &v->y)
        || !row.number("elevation_m", 0.0, &v->elevation) || !row.positive("tx_side_m", kNaN, &v->side)
        || !row.positive("tx_width_m", v->side, &v->width) || !row.positive("tx_turns", 1.0, &v->turns)
        || !row.number("rx_x_m", 0.0, &v->rxX) || !row.number("rx_y_m", 0.0, &v->rxY)
        || !row.nonNegative("ramp_us", 0.0, &v->ramp) || !row.nonNegative("base_frequency_hz", 0.0, &v->base)
        || !row.nonNegative("lowpass_hz", 0.0, &v->lowpass))
        return false;
    // No projected system reaches a million kilometres: beyond that a
    // coordinate is a mistake, and distances between such would overflow.
    const std::pair<const char *, double> places[] = {
        {"x_m", v->x}, {"y_m", v->y}, {"elevation_m", v->elevation}, {"rx_x_m", v->rxX}, {"rx_y_m", v->rxY}};
    for (const auto &place : places) {
        if (std::fabs(place.second) > 1e9)
            return row.fail(place.first, QStringLiteral("%1 m is beyond any survey").arg(row.text(place.first)));
    }
    // positive() has already ensured turns > 0. A fractional count such as 2.5 is rejected here,
    // and the upper bound keeps the int() conversion in soundingOf in range.
    if (v->turns != std::floor(v->turns) || v->turns > 1e6)
        return row.fail("tx_turns", QStringLiteral("must be a whole number from 1 to 1000000, not %1").arg(row.text("tx_turns")));
    // Each half-cycle is 1/(4f) on, then 1/(4f) off: the ramp has to fit into the on-time.
    if (v->base > 0.0 && v->ramp * 1e-6 >= 0.25 / v->base)
        return row.fail("ramp_us", QStringLiteral("a ramp of %1 us does not fit into the quarter period of %2 Hz")
                                       .arg(row.text("ramp_us"), row.text("base_frequency_hz")));
    return true;
}

// Values are compared after parsing, so "1" and "1.0" agree. On a difference, *column names the
// first differing entry in the order of this list.
bool sameValues(const SoundingValues &a, const SoundingValues &b, const char **column)
{
    const std::pair<const char *, bool> checks[] = {
        {"x_m", a.x == b.x},           {"y_m", a.y == b.y},
        {"elevation_m", a.elevation == b.elevation},
        {"config", a.layout == b.layout},
        {"tx_side_m", a.side == b.side}, {"tx_width_m", a.width == b.width},
        {"tx_turns", a.turns == b.turns}, {"rx_x_m", a.rxX == b.rxX},
        {"rx_y_m", a.rxY == b.rxY},     {"ramp_us", a.ramp == b.ramp},
        {"base_frequency_hz", a.base == b.base}, {"lowpass_hz", a.lowpass == b.lowpass}};
    for (const auto &c : checks) {
        if (!c.second) {
            *column = c.first;
            return false;
        }
    }
    return true;
}

// Copies one row's sounding columns into a sounding that has no gates yet. Gates are appended
// later, one per row.
GatedSounding soundingOf(const QString &name, const SoundingValues &v)
{
    GatedSounding s;
    s.name = name;
    s.xM = v.x;
    s.yM = v.y;
    s.elevationM = v.elevation;
    s.rampUs = v.ramp;
    LoopSystem &sys = s.system;
    sys.loopSideM = v.side;
    sys.loopWidthM = v.width;
    // This is exact, because readSoundingValues accepts only whole numbers up to 1e6.
    sys.turns = int(v.turns);
    // The file's data are dB_z/dt per ampere averaged over the receiver's
    // area, V/(A m^2): the receiver voltage divided by the current and by the
    // receiver's effective area (a coincident loop's: loop area x receiver
    // turns). A system of 1 A and 1 m^2 therefore predicts the datum itself,
    // for every layout.
    sys.currentA = 1.0;
    sys.rxAreaM2 = 1.0;
    sys.layout = v.layout;
    sys.rxXM = v.rxX;
    sys.rxYM = v.rxY;
    // The file gives the ramp in microseconds, and the waveform takes seconds.
    sys.turnOff = TurnOffWaveform::linearRamp(v.ramp * 1e-6);
    sys.baseFrequencyHz = v.base;
    sys.lowpassHz = v.lowpass;
    return s;
}

} // namespace

// Splits at commas outside quotes. Each field keeps its quotes and spaces, so it can be written
// back unchanged. For example, a,"b,c",d gives a, "b,c" and d. The function returns false when a
// quote is left open.
bool SoundingFileReader::splitFields(const QString &line, QStringList *fields)
{
    fields->clear();
    QString current;
    bool quoted = false;
    for (int i = 0; i < line.size(); ++i) {
        const QChar c = line.at(i);
        if (c == QLatin1Char('"'))
            quoted = !quoted; // a doubled quote inside a quoted field toggles twice
        if (c == QLatin1Char(',') && !quoted) {
            fields->append(current);
            current.clear();
        } else {
            current.append(c);
        }
    }
    fields->append(current);
    return !quoted;
}

// Trims the field, strips one pair of outer quotes, turns doubled quotes into single ones and
// trims again. For example, ' "a""b" ' becomes a"b. A lone " has size 1 and is returned as it is.
QString SoundingFileReader::unquoted(const QString &field)
{
    const QString t = field.trimmed();
    if (t.size() >= 2 && t.startsWith(QLatin1Char('"')) && t.endsWith(QLatin1Char('"')))
        return t.mid(1, t.size() - 2).replace(QStringLiteral("\"\""), QStringLiteral("\"")).trimmed();
    return t;
}

bool SoundingFileReader::read(const QString &fileName, Purpose purpose, SoundingFile *file, QString *error)
{
    QFile f(fileName);
    if (!f.open(QIODevice::ReadOnly)) {
        *error = QStringLiteral("cannot be read: %1").arg(f.errorString());
        return false;
    }
    // The name is set even when parsing fails, and after parse() has reset the file.
    const bool ok = parse(f.readAll(), purpose, file, error);
    file->fileName = fileName;
    return ok;
}

bool SoundingFileReader::parse(const QByteArray &bytes, Purpose purpose, SoundingFile *file, QString *error)
{
    *file = SoundingFile();
    QString text = QString::fromUtf8(bytes);
    // Without this, a byte-order mark would prefix the first header name, and that column would
    // not be found.
    if (text.startsWith(QChar(0xFEFF)))
        text.remove(0, 1);
    // Splitting on '\n' alone also handles CRLF files, because each line's '\r' is chopped below.
    QStringList rawLines = text.split(QLatin1Char('\n'));
    // Only one empty piece after the final newline is dropped. A file that does not end in a
    // newline keeps all its lines.
    if (!rawLines.isEmpty() && rawLines.last().isEmpty())
        rawLines.removeLast(); // the final line end
    // On failure, only the soundings are cleared. lines, columns and headerLine keep whatever was
    // read so far.
    const auto fail = [&](const QString &what) {
        *error = what;
        file->soundings.clear();
        return false;
    };

    // A name already here that does not continue the last sounding shows that the sounding's rows
    // were split. For example, the order A, A, B, A fails at the second A block.
    QHash<QString, int> firstLineOf; // sounding name -> line number of its first row
    // Holds the values of the first row of the current sounding. Every later row of that sounding
    // is compared against it.
    SoundingValues current;
    const bool forInversion = purpose == Purpose::Inversion;
    for (int i = 0; i < rawLines.size(); ++i) {
        SoundingFile::Line line;
        line.text = rawLines.at(i);
        if (line.text.endsWith(QLatin1Char('\r')))
            line.text.chop(1);
        const int lineNumber = i + 1;
        const QString trimmed = line.text.trimmed();
        // Blank and comment lines are kept, before or after the header, so they can be written
        // back. They have no fields and a sounding of -1.
        if (trimmed.isEmpty() || trimmed.startsWith(QLatin1Char('#'))) {
            file->lines.append(line);
            continue;
        }
        QStringList fields;
        if (!splitFields(line.text, &fields))
            return fail(QStringLiteral("line %1: a quoted field is not closed").arg(lineNumber));

        // The first line that is not blank and not a comment is the header. Its index into lines
        // is the count of lines kept so far.
        if (file->headerLine < 0) {
            file->headerLine = file->lines.size();
            for (int c = 0; c < fields.size(); ++c) {
                const QString name = unquoted(fields.at(c)).toLower();
                if (name.isEmpty())
                    return fail(QStringLiteral("line %1, column %2: the header names no column").arg(lineNumber).arg(c + 1));
                if (file->columns.contains(name))
                    return fail(QStringLiteral("line %1, column \"%2\": named twice in the header").arg(lineNumber).arg(name));
                file->columns.append(name);
            }
            QStringList required = {QStringLiteral("sounding"), QStringLiteral("x_m"), QStringLiteral("y_m"),
                                    QStringLiteral("config"), QStringLiteral("tx_side_m"),
                                    QStringLiteral("gate_open_us"), QStringLiteral("gate_close_us")};
            // A forward computation replaces dbdt and needs no std, so those columns are required
            // only for inversion.
            if (forInversion)
                required << QStringLiteral("dbdt") << QStringLiteral("std");
            for (const QString &name : qAsConst(required)) {
                if (!file->columns.contains(name))
                    return fail(QStringLiteral("line %1, column \"%2\": the header has no such column").arg(lineNumber).arg(name));
            }
            file->lines.append(line);
            continue;
        }

        // Named by the first column that is missing, or numbered as the first one too many.
        if (fields.size() < file->columns.size())
            return fail(QStringLiteral("line %1, column \"%2\": missing (%3 fields, the header has %4)")
                            .arg(lineNumber)
                            .arg(file->columns.at(fields.size()))
                            .arg(fields.size())
                            .arg(file->columns.size()));
        // An extra field has no name, so it is numbered, 1-based, as the first column past the
        // header.
        if (fields.size() > file->columns.size())
            return fail(QStringLiteral("line %1, column %2: %3 fields, the header has %4")
                            .arg(lineNumber)
                            .arg(file->columns.size() + 1)
                            .arg(fields.size())
                            .arg(file->columns.size()));
        RowReader row(*file, fields, lineNumber);
        const QString name = row.text("sounding");
        if (name.isEmpty()) {
            row.fail("sounding", QStringLiteral("a name is required"));
            return fail(row.error());
        }
        SoundingValues values;
        if (!readSoundingValues(row, &values))
            return fail(row.error());

        // A row continues a sounding only when it has the same name as the last sounding appended.
        const bool continues = !file->soundings.isEmpty() && file->soundings.last().name == name;
        if (continues) {
            const char *column = nullptr;
            if (!sameValues(current, values, &column)) {
                row.fail(column, QStringLiteral("differs from the first row of sounding \"%1\" (line %2)")
                                     .arg(name)
                                     .arg(firstLineOf.value(name)));
                return fail(row.error());
            }
        } else {
            if (firstLineOf.contains(name)) {
                row.fail("sounding", QStringLiteral("the rows of sounding \"%1\" are not consecutive (it began at line %2)")
                                         .arg(name)
                                         .arg(firstLineOf.value(name)));
                return fail(row.error());
            }
            firstLineOf.insert(name, lineNumber);
            current = values;
            file->soundings.append(soundingOf(name, values));
        }

        // For a forward computation, dbdt and std stay NaN in the sounding, because they are never
        // read.
        double open = 0, close = 0, dbdt = kNaN, stdDev = kNaN, use = 1.0;
        if (!row.positive("gate_open_us", kNaN, &open) || !row.positive("gate_close_us", kNaN, &close))
            return fail(row.error());
        // Equal open and close times pass, giving a window of zero width.
        if (close < open) {
            row.fail("gate_close_us", QStringLiteral("the window closes at %1 us, before it opens at %2 us")
                                          .arg(row.text("gate_close_us"), row.text("gate_open_us")));
            return fail(row.error());
        }
        // The forward model replaces dbdt and needs no std: whatever they
        // hold there (empty, a placeholder) is carried along unread.
        if (forInversion && (!row.number("dbdt", kNaN, &dbdt) || !row.positive("std", kNaN, &stdDev)))
            return fail(row.error());
        // Only the exact texts "1" and "0" are accepted, or an empty field. For example, "1.0" and
        // "yes" are rejected.
        const QString useText = row.text("use");
        if (useText.isEmpty() || useText == QLatin1String("1"))
            use = 1.0;
        else if (useText == QLatin1String("0"))
            use = 0.0;
        else {
            row.fail("use", QStringLiteral("must be 1 or 0, not \"%1\"").arg(useText));
            return fail(row.error());
        }

        // This is the sounding the row belongs to: either the one it continues or the one just
        // appended for it.
        GatedSounding &s = file->soundings.last();
        line.fields = fields;
        line.sounding = file->soundings.size() - 1;
        line.gate = s.gateCount();
        // Gate times are stored in seconds, while the file gives them in microseconds.
        s.gates.push_back(Gate{open * 1e-6, close * 1e-6});
        s.dbdt.append(dbdt);
        s.stdDev.append(stdDev);
        s.use.append(use != 0.0);
        s.lines.append(lineNumber);
        // At this point dbdt is finite, so only zero or negative values lead here. The gate's use
        // flag stays as the file gave it, and only a note is added.
        if (forInversion && use != 0.0 && !(dbdt > 0.0))
            file->notes.append(QStringLiteral("sounding \"%1\", line %2: dbdt %3 is not positive; the gate is kept "
                                              "in the file and left out of the inversion")
                                   .arg(name)
                                   .arg(lineNumber)
                                   .arg(row.text("dbdt")));
        file->lines.append(line);
    }
    // Both messages name the line after the last one, as the place where the missing row was
    // expected.
    if (file->headerLine < 0)
        return fail(QStringLiteral("line %1: no header row").arg(rawLines.size() + 1));
    if (file->soundings.isEmpty())
        return fail(QStringLiteral("line %1: no data row after the header").arg(rawLines.size() + 1));
    return true;
}
