// SPDX-License-Identifier: GPL-3.0-or-later
// Two independent codes side by side, gate by gate: the inversion's forward
// model (CentralLoopResponse: impedance recursion, digital Hankel and sine
// filters in the frequency domain, the wire folded into kernel weights) and
// the tests' reference (InstrumentResponse: reflection-coefficient recursion,
// closed-form half-space dipoles plus Gauss panels, the Talbot contour in the
// Laplace domain, the wire as a line of dipoles). Neither is the other's
// reference; agreement over 5 us to 20 ms on layered earths, for the square
// and the rectangle, central and offset receivers, a linear fall and the
// bipolar repetition, is what makes either trustworthy.
#include "CentralLoopResponse.h"
#include "EarthModel.h"
#include "InstrumentResponse.h"
#include "TestSupport.h"

#include <QtTest>

#include <gsl/gsl_errno.h>

#include <cmath>

Q_DECLARE_METATYPE(EarthModel)

namespace {

EarthModel layered(const QVector<double> &rho, const QVector<double> &h)
{
    EarthModel m;
    m.resistivities = rho;
    m.thicknesses = h;
    return m;
}

} // namespace

class tst_ReferenceForward : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { gsl_set_error_handler_off(); }
    void gateByGate_data();
    void gateByGate();
};

void tst_ReferenceForward::gateByGate_data()
{
    QTest::addColumn<EarthModel>("earth");
    QTest::addColumn<int>("layout");
    const QList<QPair<const char *, EarthModel> > earths = {
        {"half-space 100", EarthModel::halfSpace(100.0)},
        {"conductive layer", layered({100.0, 20.0, 300.0}, {40.0, 80.0})},
        {"resistive layer", layered({50.0, 1000.0, 10.0}, {20.0, 60.0})},
        {"thin conductor", layered({200.0, 5.0, 500.0}, {5.0, 3.0})},
    };
    // 0: 100 m square, central, step; 1: 100 x 60 m, central, 40 us fall;
    // 2: square, offset receiver (20, 10) m, 40 us fall; 3: square, central,
    // 40 us fall, 25 Hz repetition (gates to 8 ms, before the next switch-on).
    const char *layouts[] = {"square step", "rectangle fall", "offset fall", "square fall 25 Hz"};
    for (int layout = 0; layout < 4; ++layout) {
        for (const auto &e : earths)
            QTest::addRow("%s, %s", e.first, layouts[layout]) << e.second << layout;
    }
}

void tst_ReferenceForward::gateByGate()
{
    QFETCH(EarthModel, earth);
    QFETCH(int, layout);
    ReferenceInstrument in;
    in.sideXM = 100.0;
    in.sideYM = layout == 1 ? 60.0 : 100.0;
    in.ampereTurns = 10.0;
    LoopSystem system;
    system.loopSideM = in.sideXM;
    system.loopWidthM = in.sideYM;
    system.rxAreaM2 = 1.0;
    system.currentA = in.ampereTurns;
    if (layout > 0) {
        in.fallStartS = -40e-6;
        system.turnOff = TurnOffWaveform::linearRamp(40e-6);
    }
    if (layout == 2) {
        in.rxXM = system.rxXM = 20.0;
        in.rxYM = system.rxYM = 10.0;
        system.layout = ReceiverLayout::Offset;
    }
    if (layout == 3)
        in.baseFrequencyHz = system.baseFrequencyHz = 25.0;

    // Gates a fifth of their start wide, 5 us to 20 ms (8 ms with the repetition).
    std::vector<InstrumentResponse::Window> windows;
    std::vector<Gate> gates;
    const double last = layout == 3 ? 8e-3 : 20e-3;
    for (double t = 5e-6; t * 1.2 <= last; t *= 1.4) {
        windows.push_back({t, 1.2 * t});
        gates.push_back({t, 1.2 * t});
    }
    const std::vector<double> reference = InstrumentResponse(in).windowMeans(earth, windows);
    LayeredEarth le;
    le.resistivityOhmM.assign(earth.resistivities.cbegin(), earth.resistivities.cend());
    le.thicknessM.assign(earth.thicknesses.cbegin(), earth.thicknesses.cend());
    const std::vector<double> forward = CentralLoopResponse(system, gates).voltages(le);
    QCOMPARE(reference.size(), forward.size());
    double worst = 0.0, worstAt = 0.0;
    for (std::size_t i = 0; i < gates.size(); ++i) {
        const double v = reference[i] / forward[i] - 1.0;
        if (!(std::fabs(v) <= worst)) {
            worst = std::fabs(v);
            worstAt = gates[i].startS;
        }
    }
    qInfo("%zu gates, largest difference %.2e at %.0f us", gates.size(), worst, worstAt * 1e6);
    // 5e-4: well inside the 0.5 % the synthetic surveys need, and about
    // twice the largest difference seen over this table.
    QVERIFY2(worst <= 5e-4, qPrintable(QString::number(worst)));
}

QTEST_GUILESS_MAIN(tst_ReferenceForward)
#include "tst_referenceforward.moc"
