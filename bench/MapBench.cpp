// SPDX-License-Identifier: GPL-3.0-or-later
// orova-bench-map: the map view redrawing a depth slice of a 2000-station
// survey (20 lines x 100 stations with models; slider moved: slice values,
// gridding, raster and stations drawn into a 1200 x 700 picture) against
// drawing the contour map of one 100-station line (gridding and drawing by
// the contour dialog into a picture of the same size). Target <= 3x.
#include "BenchTimer.h"
#include "DataType_ResultData.h"
#include "Dialog_Contours.h"
#include "InvParam.h"
#include "MapSliceView.h"
#include "QContourPlot.h"

#include <QApplication>
#include <QPixmap>
#include <QTextStream>

#include <qwt_plot.h>

#include <cmath>

namespace {

constexpr int kLines = 20;
constexpr int kPerLine = 100;
constexpr double kStepM = 25.0;
constexpr double kLineGapM = 100.0;

// A 20 ohm-m layer whose top rises along the line, in 100 ohm-m.
double resistivityAt(int s, double depthM)
{
    const double top = 40.0 + 30.0 * std::sin(2.0 * M_PI * s / kPerLine);
    return depthM >= top && depthM < top + 60.0 ? 20.0 : 100.0;
}

SurveyMap survey()
{
    QVector<SurveyMap::Station> stations;
    int id = 1;
    for (int l = 0; l < kLines; ++l)
        for (int s = 0; s < kPerLine; ++s) {
            SurveyMap::Station st;
            st.pointId = id++;
            st.lineId = l + 1;
            st.lineName = l + 1;
            st.stationName = kStepM * s;
            st.eastingM = 500000.0 + kLineGapM * l;
            st.northingM = 4000000.0 + kStepM * s;
            st.elevationM = 300.0;
            StationModel m;
            double top = 0.0;
            for (int k = 0; k < 28; ++k) {
                m.topsM.append(top);
                m.resistivityOhmM.append(resistivityAt(s, top));
                top += 3.0 * std::pow(1.12, k);
            }
            m.doiM = 250.0;
            st.model = m;
            stations.append(st);
        }
    SurveyMap map;
    map.setStations(stations);
    return map;
}

// The gridded section of one line as the line view hands it to the contour
// map: every station, levels every 5 m to 300 m.
QList<DataType_ResultData> lineSection()
{
    QList<DataType_ResultData> grid;
    for (int s = 0; s < kPerLine; ++s) {
        DataType_ResultData r;
        r.pointName = kStepM * s;
        for (int j = 0; j <= 60; ++j) {
            r.depthList.append(-5.0 * j);
            r.resistivityList.append(resistivityAt(s, 5.0 * j));
        }
        grid.append(r);
    }
    return grid;
}

} // namespace

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    int repetitions = 5;
    const QStringList args = app.arguments();
    const int at = args.indexOf(QStringLiteral("--repetitions"));
    if (at > 0 && at + 1 < args.size())
        repetitions = std::max(1, args.at(at + 1).toInt());

    MapSliceView view;
    view.resize(1200, 760);
    view.setSurvey(survey());
    Dialog_Contours dialog;
    dialog.resize(1200, 700);
    const QList<DataType_ResultData> section = lineSection();
    InvParam param;
    param.MinTopo = 300.0;
    param.BaseResistivity = 100.0;
    param.InvMethod = TransformMethod::TransientRelaxation;
    int step = 0;
    const BenchTimer::Pair pair = BenchTimer::measure(
        repetitions,
        [&] {
            // A new slice each time, as the slider moves.
            view.setSlice(SurveyMap::DepthBelowSurface, 30.0 + 10.0 * (step++ % 10));
            const QPixmap picture = view.plot()->grab();
            Q_UNUSED(picture);
        },
        [&] {
            QList<DataType_ResultData> grid = section;
            dialog.onGetContoursData(grid, param);
            const QPixmap picture = dialog.contourPlot()->grab();
            Q_UNUSED(picture);
        });
    const BenchFigure figure = BenchFigure::timed(
        QStringLiteral("map view slice redraw (%1 stations, grid %2 x %3)")
            .arg(kLines * kPerLine)
            .arg(view.geometry().columns)
            .arg(view.geometry().rows),
        pair, 3.0, QStringLiteral("floor: the contour map of one %1-station line gridded and drawn").arg(kPerLine));
    QTextStream(stdout) << figure.line() << '\n';
    return 0;
}
