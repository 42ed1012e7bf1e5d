// SPDX-License-Identifier: GPL-3.0-or-later
#include "TextFileHarness.h"

#include "FuzzCheck.h"
#include "SoundingFileReader.h"
#include "SoundingFileWriter.h"
#include "SoundingInversionJob.h"

#include <QByteArray>

#include <cmath>

namespace {

// The invariants every accepted sounding must meet. The data checks apply only with forInversion,
// because the forward reader leaves dbdt unread. Per gate, the start must be positive and not
// after the end, and the end must be finite.
void checkSounding(const GatedSounding &s, bool forInversion)
{
    FUZZ_CHECK(!s.name.isEmpty());
    FUZZ_CHECK(s.gateCount() > 0);
    FUZZ_CHECK(s.dbdt.size() == s.gateCount() && s.stdDev.size() == s.gateCount() && s.use.size() == s.gateCount()
               && s.lines.size() == s.gateCount());
    const LoopSystem &sys = s.system;
    FUZZ_CHECK(sys.loopSideM > 0.0 && sys.loopWidthM > 0.0 && sys.turns >= 1);
    FUZZ_CHECK(std::isfinite(sys.loopSideM) && std::isfinite(sys.loopWidthM));
    // The reader must report current and receiver area as exactly 1, whatever the file holds.
    FUZZ_CHECK(sys.currentA == 1.0 && sys.rxAreaM2 == 1.0);
    FUZZ_CHECK(std::isfinite(s.xM) && std::isfinite(s.yM) && std::isfinite(sys.rxXM) && std::isfinite(sys.rxYM));
    FUZZ_CHECK(sys.baseFrequencyHz >= 0.0 && sys.lowpassHz >= 0.0 && s.rampUs >= 0.0);
    for (int g = 0; g < s.gateCount(); ++g) {
        const Gate gate = s.gates[std::size_t(g)];
        FUZZ_CHECK(gate.startS > 0.0 && gate.startS <= gate.endS && std::isfinite(gate.endS));
        if (forInversion) {
            FUZZ_CHECK(std::isfinite(s.dbdt.at(g)));
            FUZZ_CHECK(s.stdDev.at(g) > 0.0 && std::isfinite(s.stdDev.at(g)));
        }
        // Each gate must come from a later source line than the gate before it, so no line feeds
        // two gates.
        if (g > 0)
            FUZZ_CHECK(s.lines.at(g) > s.lines.at(g - 1));
    }
}

} // namespace

void runSoundingFileHarness(const uint8_t *data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), int(size));
    // The same bytes are parsed once for each purpose, and each pass starts from an empty file and
    // error.
    for (const auto purpose : {SoundingFileReader::Purpose::Inversion, SoundingFileReader::Purpose::Forward}) {
        const bool forInversion = purpose == SoundingFileReader::Purpose::Inversion;
        SoundingFile file;
        QString error;
        // A refused file must name the line at fault and keep no partial soundings.
        if (!SoundingFileReader::parse(bytes, purpose, &file, &error)) {
            FUZZ_CHECK(error.startsWith(QLatin1String("line ")));
            FUZZ_CHECK(file.soundings.isEmpty());
            continue;
        }
        FUZZ_CHECK(!file.soundings.isEmpty() && file.headerLine >= 0);
        QVector<QVector<double>> dbdt;
        for (const GatedSounding &s : qAsConst(file.soundings)) {
            checkSounding(s, forInversion);
            QVector<double> values;
            for (int g = 0; g < s.gateCount(); ++g)
                values.append(forInversion ? s.dbdt.at(g) : 1e-6 * (g + 1));
            dbdt.append(values);
        }

        // Written back and read again: the same soundings and data.
        const QByteArray written = SoundingFileWriter::text(file, dbdt);
        FUZZ_CHECK(!written.isEmpty());
        SoundingFile again;
        // The writer's text must be accepted again under the same purpose.
        FUZZ_CHECK(SoundingFileReader::parse(written, purpose, &again, &error));
        FUZZ_CHECK(again.soundings.size() == file.soundings.size());
        for (int s = 0; s < file.soundings.size(); ++s) {
            FUZZ_CHECK(again.soundings.at(s).name == file.soundings.at(s).name);
            FUZZ_CHECK(again.soundings.at(s).gateCount() == file.soundings.at(s).gateCount());
            for (int g = 0; g < dbdt.at(s).size(); ++g) {
                const double a = again.soundings.at(s).dbdt.at(g), b = dbdt.at(s).at(g);
                if (!forInversion)
                    continue; // the forward reader does not read dbdt
                // The tolerance is relative. For b = 2.5e-7 a difference up to 2.5e-16 passes, and
                // b = 0 demands exact equality.
                FUZZ_CHECK(std::fabs(a - b) <= 1e-9 * std::fabs(b));
            }
        }
        if (!forInversion)
            continue;

        // Only the layer count is set; every other inversion setting keeps its default.
        PhysicalInversionSettings settings;
        settings.layers = 4;
        const LineInversionJob job = SoundingInversionJob::build(file, settings);
        // Each sounding must end up either in the job or in the skipped list, so none is lost or
        // counted twice.
        FUZZ_CHECK(job.soundings.size() + job.skipped.size() == file.soundings.size());
        // There is one spacing between each pair of neighbouring soundings. An empty job is not
        // held to any spacing count.
        FUZZ_CHECK(job.soundings.isEmpty() || int(job.spacingM.size()) == job.soundings.size() - 1);
        for (double d : job.spacingM)
            FUZZ_CHECK(d > 0.0 && std::isfinite(d));
        for (const StationSounding &s : job.soundings) {
            // Only usable soundings with at least three gates, positive observations and finite
            // positive errors may reach the inversion.
            FUZZ_CHECK(s.isUsable() && s.gateCount() >= 3);
            for (int g = 0; g < s.gateCount(); ++g)
                FUZZ_CHECK(s.observed.at(g) > 0.0 && s.stdError.at(g) > 0.0 && std::isfinite(s.stdError.at(g)));
        }
    }
}
