// SPDX-License-Identifier: GPL-3.0-or-later
// All lines of a generated survey (three parallel lines over one layered
// earth, 1 % noise), inverted line by line and spatially constrained (SCI):
// both recover the earth as the line tests require it, and with SCI the
// models of neighbouring stations on adjacent lines differ less. SCI refuses
// a survey whose stations lack coordinates.
#include "Data_Line.h"
#include "Data_Point.h"
#include "ProcessedSurvey.h"
#include "StationCoordinateStore.h"
#include "StationModel.h"
#include "StationModelStore.h"
#include "SurveyInversionRunner.h"

#include <QtTest>

#include <cmath>

namespace {

constexpr double kLineGapM = 100.0;

SurveyPlan threeLines()
{
    SurveyPlan plan;
    plan.lines = 3;
    plan.stations = 5;
    plan.recordings = 3;
    plan.loopSide = 100.0;
    plan.current = 10.0;
    plan.recordEnd = 10000.0;
    plan.noise = 0.01;
    plan.uniformSampling = true; // noise per twentieth of a decade, as orova-gensurvey writes it
    plan.body = false;
    plan.pointNoStart = 1000.0;
    plan.pointNoStep = 50.0;
    plan.earth = SurveyPlan::LayeredEarth;
    plan.host.resistivities = {100.0, 20.0, 300.0};
    plan.host.thicknesses = {40.0, 80.0};
    return plan;
}

// Lines kLineGapM apart in easting (projected coordinates), stations along
// northing at their mileage.
bool writeCoordinates(const ProcessedSurvey &survey, int lines, QString *error)
{
    QVector<StationCoordinate> all;
    for (int l = 0; l < lines; ++l) {
        for (int s = 0; s < survey.plan().stations; ++s) {
            Data_Point *p = survey.point(l, s);
            if (!p)
                continue;
            StationCoordinate c;
            c.pointId = p->id();
            c.eastingM = 500000.0 + kLineGapM * l;
            c.northingM = 4000000.0 + survey.plan().stationName(s);
            all.append(c);
        }
    }
    return StationCoordinateStore::replace(*survey.kivo()->Database(), all, 32615, error);
}

double conductance(const StationModel &m, double depthM)
{
    double s = 0.0;
    for (int k = 0; k < m.layerCount(); ++k) {
        const double top = m.topsM.at(k);
        const double bottom = std::min(depthM, k + 1 < m.layerCount() ? m.bottomM(k) : INFINITY);
        if (bottom > top)
            s += (bottom - top) / m.resistivityOhmM.at(k);
    }
    return s;
}

int leastResistiveLayer(const StationModel &m, double depthM)
{
    int best = -1;
    for (int k = 0; k < m.layerCount() && m.topsM.at(k) < depthM; ++k)
        if (best < 0 || m.resistivityOhmM.at(k) < m.resistivityOhmM.at(best))
            best = k;
    return best;
}

// RMS of the difference in log10 rho between the models of the stations of
// equal number on adjacent lines, over the layers above both DOIs.
double adjacentLineDifference(const SurveyInversionResult &result)
{
    double sum = 0.0;
    int count = 0;
    for (int l = 0; l + 1 < result.lines.size(); ++l) {
        for (const StationModel &a : result.lines.at(l).models) {
            for (const StationModel &b : result.lines.at(l + 1).models) {
                if (a.stationName != b.stationName)
                    continue;
                const double doi = std::min(a.doiM, b.doiM);
                for (int k = 0; k < a.layerCount() && a.topsM.at(k) < doi; ++k) {
                    const double d = std::log10(a.resistivityOhmM.at(k) / b.resistivityOhmM.at(k));
                    sum += d * d;
                    ++count;
                }
            }
        }
    }
    return count ? std::sqrt(sum / count) : NAN;
}

} // namespace

class TestSurveyInversion : public QObject
{
    Q_OBJECT

private slots:
    void recoveryAndAdjacentLines();
    void sciNeedsCoordinates();

private:
    QVector<Data_Line *> lines(const ProcessedSurvey &survey) const
    {
        QVector<Data_Line *> all;
        for (int l = 0; l < survey.plan().lines; ++l)
            all.append(survey.line(l));
        return all;
    }
};

void TestSurveyInversion::recoveryAndAdjacentLines()
{
    ProcessedSurvey survey(threeLines());
    QVERIFY(survey.isReady());
    QString error;
    QVERIFY2(writeCoordinates(survey, 3, &error), qPrintable(error));

    PhysicalInversionSettings settings;
    settings.layers = 20;
    SurveyInversionRunner runner(survey.kivo(), settings);
    double difference[2] = {0, 0};
    for (bool spatial : {false, true}) {
        SurveyInversionJob job;
        QVERIFY2(runner.prepare(lines(survey), spatial, &job, &error), qPrintable(error));
        QCOMPARE(job.lines.size(), 3);
        SurveyInversionResult result = SurveyInversionRunner::compute(job, InversionControl());
        QVERIFY2(result.message.isEmpty(), qPrintable(result.message));
        QCOMPARE(result.modelCount(), 15);
        QVERIFY(runner.store(&result));
        if (spatial)
            QVERIFY(result.crossTies >= 2 * 5); // at least one per station pair of adjacent lines
        const double trueS = 40.0 / 100.0 + 80.0 / 20.0 + 130.0 / 300.0;
        for (const LineInversionResult &line : qAsConst(result.lines)) {
            for (const StationModel &m : line.models) {
                // The criteria of the line and station tests (tst_physicalrecovery).
                const int k = leastResistiveLayer(m, 250.0);
                QVERIFY(k >= 0);
                const double centre = k + 1 < m.layerCount() ? (m.topsM.at(k) + m.bottomM(k)) / 2 : m.topsM.at(k);
                QVERIFY2(std::fabs(m.resistivityAt(15.0) / 100.0 - 1.0) <= 0.25, qPrintable(QString::number(m.resistivityAt(15.0))));
                QVERIFY2(centre >= 40.0 && centre <= 120.0, qPrintable(QString::number(centre)));
                QVERIFY(m.resistivityOhmM.at(k) >= 10.0 && m.resistivityOhmM.at(k) <= 35.0);
                QVERIFY(std::fabs(conductance(m, 250.0) / trueS - 1.0) <= 0.30);
                QVERIFY(m.misfit <= 2.0);
            }
        }
        difference[spatial] = adjacentLineDifference(result);
        qInfo("%s: %d iterations, %d cross ties, RMS log10 rho difference of neighbours on adjacent lines "
              "above the DOI %.4f",
              spatial ? "SCI" : "line by line", result.iterations, result.crossTies, difference[spatial]);
    }
    // Both stored: the last run (SCI) holds every station.
    StationModelStore store(survey.kivo());
    int stored = 0;
    for (int l = 0; l < 3; ++l)
        stored += store.loadLine(survey.line(l)->id(), 0).size();
    QCOMPARE(stored, 15);
    QVERIFY2(difference[1] < 0.8 * difference[0],
             qPrintable(QStringLiteral("SCI %1, line by line %2").arg(difference[1]).arg(difference[0])));
}

void TestSurveyInversion::sciNeedsCoordinates()
{
    SurveyPlan plan = threeLines();
    plan.lines = 2;
    plan.stations = 3;
    ProcessedSurvey survey(plan);
    QVERIFY(survey.isReady());
    PhysicalInversionSettings settings;
    settings.layers = 10;
    SurveyInversionRunner runner(survey.kivo(), settings);
    SurveyInversionJob job;
    QString error;
    QVERIFY(!runner.prepare(lines(survey), true, &job, &error));
    QVERIFY2(error.contains(QLatin1String("6 stations")), qPrintable(error));
    QVERIFY(job.lines.isEmpty());
    // One line with coordinates is not enough either.
    QVERIFY(writeCoordinates(survey, 1, &error));
    QVERIFY(!runner.prepare(lines(survey), true, &job, &error));
    QVERIFY2(error.contains(QLatin1String("3 stations")), qPrintable(error));
    // Line by line needs none.
    QVERIFY2(runner.prepare(lines(survey), false, &job, &error), qPrintable(error));
    QCOMPARE(job.lines.size(), 2);
}

QTEST_GUILESS_MAIN(TestSurveyInversion)
#include "tst_surveyinversion.moc"
