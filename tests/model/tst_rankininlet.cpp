// SPDX-License-Identifier: GPL-3.0-or-later
// Real field data: a central-loop sounding over a frozen lake near Rankin
// Inlet, Nunavut (Geological Survey of Canada; repository
// emgeolab/gsc_tem_permafrost, commit d48dfd44, MIT licence, (c) 2025
// emgeolab), converted by scripts/realdata/rankin_to_soundings.py from the
// shared copy beside the project and inverted as `orova-batch invert
// --soundings` inverts it. The check is against the ground truth drilled
// through the ice, on what a 100 m loop can resolve: the conductance of the
// lake water, and the resistive frozen ground below it.
#include "PhysicalInversionRunner.h"
#include "SoundingFileReader.h"
#include "SoundingInversionJob.h"

#include <QDir>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

#include <cmath>

class tst_RankinInlet : public QObject
{
    Q_OBJECT

private slots:
    void shallowLakeConductanceAndFrozenGround();
};

void tst_RankinInlet::shallowLakeConductanceAndFrozenGround()
{
    const QString data = QStringLiteral(OROVA_RANKIN_DATA_DIR);
    if (!QDir(data).exists())
        QSKIP("the shared field data (../shared/realdata/rankin_inlet beside the project) are not here");
    const QString python = QStandardPaths::findExecutable(QStringLiteral("python3"));
    QVERIFY2(!python.isEmpty(), "python3 is needed to convert the field data (scripts/ensure-packages.sh)");

    // Site 8: 1.6 m of ice over 1.8 m of water of 29 ohm-m (35 mS/m), so a
    // water conductance of 1.8 / 29 = 0.062 S. The three TEM47 series (285,
    // 75 and 30 Hz; gates from 6 us) see the shallow layer; TEM57's begin at
    // 80 us and are left out.
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString csv = dir.filePath(QStringLiteral("site08.csv"));
    QProcess convert;
    convert.start(python, {QStringLiteral(OROVA_RANKIN_SCRIPT), QStringLiteral("--data"), data,
                           QStringLiteral("--sites"), QStringLiteral("8"), QStringLiteral("--series"),
                           QStringLiteral("47:285,47:75,47:30"), QStringLiteral("--out"), csv});
    QVERIFY(convert.waitForFinished(60000));
    QVERIFY2(convert.exitCode() == 0, convert.readAllStandardError().constData());

    SoundingFile file;
    QString error;
    QVERIFY2(SoundingFileReader::read(csv, SoundingFileReader::Purpose::Inversion, &file, &error), qPrintable(error));
    QCOMPARE(file.soundings.size(), 3);
    QCOMPARE(file.soundings.at(0).gateCount(), 20);
    PhysicalInversionSettings settings; // laterally constrained (the three series at one place), 3 % floor
    settings.layers = 20;
    const LineInversionJob job = SoundingInversionJob::build(file, settings);
    QCOMPARE(job.soundings.size(), 3);
    const LineInversionResult result = PhysicalInversionRunner::compute(job, InversionControl());
    QCOMPARE(result.models.size(), 3);

    const double iceM = 1.6, waterM = 1.8, waterOhmM = 29.0;
    const double drilledS = waterM / waterOhmM;
    for (const StationModel &m : result.models) {
        // The conductance above the frozen ground: every layer down to 10 m
        // below the lake bed. A 100 m loop sees a thin conductor through its
        // conductance alone (its thickness and resistivity trade off), and
        // the smooth model spreads it over several layers, so the sum is the
        // quantity to compare. A factor 3 either way: the 3 % floor and the
        // gate windows and ramps that the data do not give (assumed in the
        // conversion) move it by tens of percent, an earth without the lake
        // (frozen ground, thousands of ohm-m) would give a few 1e-3 S, and a
        // conductive talik or sediment a multiple of the water's.
        const double bottomM = iceM + waterM + 10.0;
        double conductanceS = 0.0, frozenOhmM = 0.0;
        int frozenLayers = 0;
        for (int k = 0; k < m.layerCount(); ++k) {
            const double top = m.topsM.at(k);
            const double bottom = k + 1 < m.layerCount() ? m.bottomM(k) : 1e9;
            if (top < bottomM)
                conductanceS += (std::min(bottom, bottomM) - top) / m.resistivityOhmM.at(k);
            if (top >= 30.0 && top < 80.0) {
                frozenOhmM += std::log(m.resistivityOhmM.at(k));
                ++frozenLayers;
            }
        }
        frozenOhmM = std::exp(frozenOhmM / std::max(1, frozenLayers));
        const QString what = QStringLiteral("%1: %2 S (drilled %3 S), %4 ohm-m at 30-80 m, chi %5")
                                 .arg(file.soundings.at(m.pointId).name)
                                 .arg(conductanceS)
                                 .arg(drilledS)
                                 .arg(frozenOhmM)
                                 .arg(m.misfit);
        qInfo("%s", qPrintable(what));
        QVERIFY2(conductanceS > drilledS / 3.0 && conductanceS < drilledS * 3.0, qPrintable(what));
        // Below the lake: frozen ground, far more resistive than the water
        // (ten times its 29 ohm-m; permafrost is usually thousands).
        QVERIFY2(frozenLayers > 0 && frozenOhmM > 10.0 * waterOhmM, qPrintable(what));
        QVERIFY2(m.misfit < 3.0, qPrintable(what));
    }
}

QTEST_GUILESS_MAIN(tst_RankinInlet)
#include "tst_rankininlet.moc"
