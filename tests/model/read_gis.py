#!/usr/bin/python3
# SPDX-License-Identifier: GPL-3.0-or-later
# Reads the GIS export with GDAL's and VTK's own Python bindings (Debian's
# python3-gdal and python3-vtk9) and prints what they see as JSON; the C++
# test compares it with the stored models. Asserts nothing itself.
# Usage: read_gis.py GPKG VTU POSITIONS_CSV TIF...
import json
import sys

from osgeo import gdal, ogr, osr

gdal.UseExceptions()
gdal.SetConfigOption("GDAL_PAM_ENABLED", "NO")


def crs_code(wkt_or_srs):
    srs = wkt_or_srs if isinstance(wkt_or_srs, osr.SpatialReference) else osr.SpatialReference(wkt=wkt_or_srs)
    srs.AutoIdentifyEPSG()
    return int(srs.GetAuthorityCode(None)) if srs.GetAuthorityCode(None) else None


def read_gpkg(path):
    ds = ogr.Open(path)
    result = {"driver": ds.GetDriver().GetName(), "layers": {}}
    for i in range(ds.GetLayerCount()):
        layer = ds.GetLayer(i)
        defn = layer.GetLayerDefn()
        fields = [defn.GetFieldDefn(k).GetName() for k in range(defn.GetFieldCount())]
        features = []
        for f in layer:
            g = f.GetGeometryRef()
            features.append({
                "fields": {name: (f.GetField(name) if f.IsFieldSetAndNotNull(name) else None) for name in fields},
                "geometry": ogr.GeometryTypeToName(g.GetGeometryType()),
                "points": [list(g.GetPoint_2D(k)) for k in range(g.GetPointCount())],
            })
        result["layers"][layer.GetName()] = {
            "epsg": crs_code(layer.GetSpatialRef()),
            "count": layer.GetFeatureCount(),
            "fields": fields,
            "features": features,
        }
    return result


def read_tif(path, positions):
    ds = gdal.Open(path)
    band = ds.GetRasterBand(1)
    gt = ds.GetGeoTransform()
    data = band.ReadAsArray()
    nodata = band.GetNoDataValue()
    samples = []
    for x, y in positions:
        col = int((x - gt[0]) // gt[1])
        row = int((y - gt[3]) // gt[5])
        if 0 <= row < ds.RasterYSize and 0 <= col < ds.RasterXSize:
            v = float(data[row, col])
            samples.append(None if v == nodata else v)
        else:
            samples.append("outside")
    return {
        "driver": ds.GetDriver().ShortName,
        "epsg": crs_code(ds.GetProjection()),
        "size": [ds.RasterXSize, ds.RasterYSize],
        "geotransform": list(gt),
        "nodata": nodata,
        "valid": int((data != nodata).sum()),
        "samples": samples,
    }


def read_vtu(path):
    from vtkmodules.vtkIOXML import vtkXMLUnstructuredGridReader

    reader = vtkXMLUnstructuredGridReader()
    reader.SetFileName(path)
    reader.Update()
    grid = reader.GetOutput()
    cells = grid.GetCellData()
    arrays = {}
    for name in ("resistivity_ohm_m", "log10_resistivity", "below_doi", "line", "station"):
        a = cells.GetArray(name)
        arrays[name] = None if a is None else [a.GetValue(k) for k in range(a.GetNumberOfTuples())]
    types = sorted({grid.GetCellType(k) for k in range(grid.GetNumberOfCells())})
    bounds = []
    for k in range(grid.GetNumberOfCells()):
        bounds.append(list(grid.GetCell(k).GetBounds()))
    return {"cells": grid.GetNumberOfCells(), "points": grid.GetNumberOfPoints(), "types": types,
            "arrays": arrays, "bounds": bounds, "errors": reader.GetErrorCode()}


def main():
    gpkg, vtu, positions_csv = sys.argv[1:4]
    positions = []
    with open(positions_csv) as f:
        for line in f:
            x, y = line.split(",")
            positions.append((float(x), float(y)))
    print(json.dumps({
        "gpkg": read_gpkg(gpkg),
        "vtu": read_vtu(vtu),
        "tifs": {path: read_tif(path, positions) for path in sys.argv[4:]},
    }))


main()
