// SPDX-License-Identifier: GPL-3.0-or-later
#include "VtkColumnsExport.h"

#include "MapStations.h"

#include <QCoreApplication>
#include <QSaveFile>
#include <QTextStream>

#include <cmath>

namespace
{

// Twelve significant digits in the shortest form, so 10 is written "10" and not "10.000000000000".
QString number(double value)
{
    return QString::number(value, 'g', 12);
}

} // namespace

// A layer above the last one ends at the model's bottom. The last layer has no bottom, so it is
// drawn as thick as the layer above it, at least 1 m, or 10 m when it is the only layer. It is
// extended to the DOI when the DOI lies deeper. Example: tops 0, 20 and 50 m give the last layer a
// bottom of 80 m, or 120 m with a DOI of 120 m.
double VtkColumnsExport::drawnBottomM(const StationModel &model, int k)
{
    if (k + 1 < model.layerCount())
        return model.bottomM(k);
    const double top = model.topsM.at(k);
    const double above = k > 0 ? top - model.topsM.at(k - 1) : 10.0;
    double bottom = top + std::max(above, 1.0);
    if (std::isfinite(model.doiM) && model.doiM > bottom)
        bottom = model.doiM;
    return bottom;
}

bool VtkColumnsExport::write(const MapStations &stations, double widthM, const QString &fileName,
                             QString *error, int *cells)
{
    // Written as !(widthM > 0.0) so that a NaN width is refused too.
    if (!(widthM > 0.0) || !std::isfinite(widthM)) {
        *error = QCoreApplication::translate("VtkColumnsExport", "%1 没有柱宽").arg(fileName);
        return false;
    }
    // Ground elevations are used only when every station has one; otherwise every column hangs
    // from z = 0, so all columns share one datum.
    const bool elevations = stations.allHaveElevation();
    // Each column is a square of side widthM centred on the station.
    const double h = 0.5 * widthM;
    QString points, connectivity, offsets, types, rho, logRho, belowDoi, lines, names;
    QTextStream p(&points), c(&connectivity), o(&offsets), t(&types), r(&rho), lr(&logRho), b(&belowDoi),
        l(&lines), n(&names);
    int pointCount = 0, cellCount = 0;
    for (const MapStations::Station &s : stations.stations()) {
        const StationModel &m = s.model;
        if (!m.isValid())
            continue;
        const double x = s.coordinate.eastingM, y = s.coordinate.northingM;
        const double ground = elevations ? s.coordinate.elevationM : 0.0;
        for (int k = 0; k < m.layerCount(); ++k) {
            const double rhoK = m.resistivityOhmM.at(k);
            // A layer with an unusable resistivity gets no cell, leaving a gap in its column.
            if (!std::isfinite(rhoK) || rhoK <= 0.0)
                continue;
            // z points up: a depth is subtracted from the ground, so the bottom lies below the
            // top.
            const double zTop = ground - m.topsM.at(k), zBottom = ground - drawnBottomM(m, k);
            // VTK's hexahedron: the base counter-clockwise seen from above, then the top.
            for (double z : {zBottom, zTop}) {
                p << number(x - h) << ' ' << number(y - h) << ' ' << number(z) << '\n'
                  << number(x + h) << ' ' << number(y - h) << ' ' << number(z) << '\n'
                  << number(x + h) << ' ' << number(y + h) << ' ' << number(z) << '\n'
                  << number(x - h) << ' ' << number(y + h) << ' ' << number(z) << '\n';
            }
            // A cell's eight corners are the eight points just written, in that order.
            for (int v = 0; v < 8; ++v)
                c << pointCount + v << (v == 7 ? '\n' : ' ');
            pointCount += 8;
            ++cellCount;
            // Offsets give the end of each cell in the connectivity list: 8 for the first cell, 16
            // for the second.
            o << cellCount * 8 << '\n';
            // 12 is VTK's hexahedron cell type.
            t << "12\n";
            r << number(rhoK) << '\n';
            lr << number(std::log10(rhoK)) << '\n';
            // 1 when a DOI is known and the layer's top lies at or below it.
            b << (m.doiM > 0.0 && m.topsM.at(k) >= m.doiM ? 1 : 0) << '\n';
            l << number(s.lineName) << '\n';
            n << number(s.stationName) << '\n';
        }
    }
    // No station with a valid model and a usable layer: nothing to write.
    if (cellCount == 0) {
        *error = QCoreApplication::translate("VtkColumnsExport", "地图上没有任何测点有模型");
        return false;
    }
    // Builds one ASCII DataArray element; the points use three components (x, y, z), every other
    // array one.
    const auto array = [](const char *type, const char *name, const QString &body, int components = 1) {
        return QStringLiteral(
                   "<DataArray type=\"%1\" Name=\"%2\" NumberOfComponents=\"%3\" format=\"ascii\">\n%4"
                   "</DataArray>\n")
            .arg(QLatin1String(type), QLatin1String(name))
            .arg(components)
            .arg(body);
    };
    QString xml;
    QTextStream x(&xml);
    x << "<?xml version=\"1.0\"?>\n"
      << "<VTKFile type=\"UnstructuredGrid\" version=\"1.0\" byte_order=\"LittleEndian\" "
         "header_type=\"UInt64\">\n"
      << "<UnstructuredGrid>\n"
      << QStringLiteral("<Piece NumberOfPoints=\"%1\" NumberOfCells=\"%2\">\n").arg(pointCount).arg(cellCount)
      << "<Points>\n"
      << array("Float64", "Points", points, 3) << "</Points>\n"
      << "<Cells>\n"
      << array("Int64", "connectivity", connectivity) << array("Int64", "offsets", offsets)
      << array("UInt8", "types", types) << "</Cells>\n"
      << "<CellData Scalars=\"resistivity_ohm_m\">\n"
      << array("Float64", "resistivity_ohm_m", rho) << array("Float64", "log10_resistivity", logRho)
      << array("UInt8", "below_doi", belowDoi) << array("Float64", "line", lines)
      << array("Float64", "station", names) << "</CellData>\n"
      << "</Piece>\n</UnstructuredGrid>\n</VTKFile>\n";
    x.flush();
    // QSaveFile writes a temporary file and replaces the target only on commit, so a failed write
    // leaves any existing file as it was.
    QSaveFile file(fileName);
    const QByteArray bytes = xml.toUtf8();
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit()) {
        *error = QCoreApplication::translate("VtkColumnsExport", "无法写入 %1：%2").arg(fileName, file.errorString());
        return false;
    }
    // The cell count is optional and is set only on success.
    if (cells)
        *cells = cellCount;
    return true;
}
