#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""Writes the Rankin Inlet central-loop TEM soundings as a sounding file.

Source: Geological Survey of Canada central-loop soundings over frozen lakes
near Rankin Inlet, Nunavut, as published in the GitHub repository
emgeolab/gsc_tem_permafrost (commit d48dfd44d5168fae839e7dd71e9943dde9c9a367,
files data/23xx.csv and data/locations.csv), MIT licence, copyright (c) 2025
emgeolab. Its data/ReadMe.txt points to the Government of Canada open-science
repository and to the surficial geology, doi:10.4095/213219 and
doi:10.4095/299616. The data are not part of this repository: the script reads
them from ../shared/realdata/rankin_inlet/data beside the project (or --data).

Each file 23NN.csv is site NN of locations.csv: 100 m x 100 m transmitter loop,
receiver coil at its centre, six series of 20 gates, one per (transmitter, base
frequency): TEM47 at 285, 75 and 30 Hz, TEM57 at 30, 7.5 and 3 Hz. A series is
one sounding of the output, named "site<NN>-TEM<47|57>-<f>Hz".

What the files give and how it is mapped:
- V (mV/(A m^2)) is the receiver voltage per ampere and per m^2 of receiver
  area: dbdt = V * 1e-3 in V/(A m^2), the sounding file's unit. Negative values
  (late-time noise) are kept; the inversion leaves them out with a note.
- N (mV/(A m^2)), the noise estimate, becomes std = N * 1e-3.
- Time is the gate centre after the end of the turn-off ramp (time zero).
What they do not give, and the assumptions made here (also written into the
output's comments):
- Gate widths: the 20 windows of the 30 Hz table of a public configuration of
  the same receiver family, whose centres equal the 30 Hz centres. The other
  base frequencies are ASSUMED to scale like their centres: for each series
  the windows are k * window_30Hz + c, with k and c fitted to its first and
  last gate centres (75 Hz: 0.4x, 7.5 Hz: 4x, 3 Hz: 10x, 285 Hz: about 0.1x - 2 us).
- Ramps: 5.1 us for TEM47 with this loop (the source repository's own
  modelling); for TEM57 no ramp is published: ASSUMED --tem57-ramp-us (20 us
  by default; a larger transmitter at about 9 A).
- One transmitter turn (the data are per ampere, the loop's turns are not given).
- Base frequency: the series' f, a bipolar waveform with on and off times of
  1/(4f) each.
- Coordinates: UTM easting and northing (presumably zone 15N).

Python 3 standard library only.
"""
import argparse
import csv
import io
import os
import sys

# Windows (open, close) in ms of the 30 Hz table.
WINDOWS_30HZ_MS = [
    (0.08000, 0.09620), (0.09625, 0.11755), (0.11755, 0.14505), (0.14505, 0.17875), (0.17870, 0.22250),
    (0.22250, 0.27870), (0.27875, 0.35005), (0.35000, 0.44120), (0.44125, 0.55755), (0.55755, 0.70505),
    (0.70500, 0.89380), (0.89400, 1.13400), (1.13385, 1.44015), (1.44035, 1.83165), (1.83160, 2.33040),
    (2.32985, 2.96615), (2.96675, 3.77925), (3.77900, 4.81500), (4.81450, 6.13550), (6.13550, 7.82050),
]
TEM47_RAMP_US = 5.1
LOOP_SIDE_M = 100.0


def default_data_dir():
    root = os.path.abspath(os.path.join(os.path.dirname(__file__), "..", ".."))
    return os.path.join(root, "..", "shared", "realdata", "rankin_inlet", "data")


def read_rows(path):
    with open(path, encoding="utf-8-sig", newline="") as f:
        return list(csv.reader(f))


def read_locations(data_dir):
    rows = read_rows(os.path.join(data_dir, "locations.csv"))
    sites = {}
    for row in rows[1:]:
        if len(row) < 6:
            continue
        site = int(row[0])
        truth = "ice %s m, water depth %s m, water conductivity %s (mS/m, ohm-m)" % (row[3], row[4], row[5])
        sites[site] = (float(row[1]), float(row[2]), truth)
    return sites


def read_series(path):
    """Series of one site file: {(tem, f): [(gate, centre_s, V, N)]} in file order."""
    rows = read_rows(path)
    header = [h.strip() for h in rows[0]]
    col = {name: header.index(name) for name in ("TEM", "f (Hz)", "Gate", "Time (s)", "V (mV/Am2)")}
    noise = len(header) - 1  # "N (mV/Am2)", the last column ("N (%)" has the same name)
    series = {}
    for row in rows[1:]:
        if len(row) != len(header):
            continue
        key = (row[col["TEM"]].strip(), row[col["f (Hz)"]].strip())
        series.setdefault(key, []).append(
            (int(row[col["Gate"]]), float(row[col["Time (s)"]]), float(row[col["V (mV/Am2)"]]), float(row[noise])))
    return series


def windows_for(centres_us):
    """The 30 Hz windows scaled to a series' centres: k * w + c, k and c from the first and last centre."""
    c30 = [0.5 * (a + b) * 1000.0 for a, b in WINDOWS_30HZ_MS]
    k = (centres_us[-1] - centres_us[0]) / (c30[-1] - c30[0])
    c = centres_us[0] - k * c30[0]
    windows = [(k * a * 1000.0 + c, k * b * 1000.0 + c) for a, b in WINDOWS_30HZ_MS]
    worst = max(abs(0.5 * (w[0] + w[1]) - t) / t for w, t in zip(windows, centres_us))
    return windows, k, c, worst


def number(value):
    return "%.10g" % value


def main(argv):
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    parser.add_argument("--data", default=default_data_dir(), help="folder with 23NN.csv and locations.csv")
    parser.add_argument("--sites", default="", help="comma-separated site numbers (default: all)")
    parser.add_argument("--series", default="",
                        help="comma-separated TEM:f pairs, e.g. 47:285,47:75 (default: all six)")
    parser.add_argument("--tem57-ramp-us", type=float, default=20.0, help="assumed TEM57 ramp (us)")
    parser.add_argument("--out", default="-", help="output file (default: standard output)")
    args = parser.parse_args(argv)

    if not os.path.isdir(args.data):
        sys.stderr.write("rankin_to_soundings: %s: no such folder\n" % args.data)
        return 1
    locations = read_locations(args.data)
    sites = sorted(locations) if not args.sites else [int(s) for s in args.sites.split(",")]
    wanted = None if not args.series else [tuple(p.split(":")) for p in args.series.split(",")]

    out = io.StringIO()
    out.write("# Rankin Inlet (Nunavut) central-loop TEM soundings over frozen lakes, Geological Survey of Canada.\n")
    out.write("# Source: github.com/emgeolab/gsc_tem_permafrost, commit d48dfd44d5168fae839e7dd71e9943dde9c9a367,\n")
    out.write("#   data/23xx.csv and data/locations.csv; MIT licence, copyright (c) 2025 emgeolab.\n")
    out.write("#   See also doi:10.4095/213219 and doi:10.4095/299616 (surficial geology).\n")
    out.write("# Converted by scripts/realdata/rankin_to_soundings.py: dbdt = V * 1e-3, std = N * 1e-3 (V/(A m^2)).\n")
    out.write("# ASSUMED: gate windows of the 30 Hz table scaled to each series' centres (k * w + c, below);\n")
    out.write("#   ramp 5.1 us for TEM47 (the source's modelling), %s us for TEM57 (not published);\n"
              % number(args.tem57_ramp_us))
    out.write("#   one transmitter turn; coordinates UTM, presumably zone 15N.\n")
    fields = ["sounding", "x_m", "y_m", "config", "tx_side_m", "tx_turns", "ramp_us", "base_frequency_hz",
              "gate_open_us", "gate_close_us", "dbdt", "std", "use"]
    body = [",".join(fields)]
    notes = []
    for site in sites:
        path = os.path.join(args.data, "23%02d.csv" % site)
        if site not in locations or not os.path.isfile(path):
            sys.stderr.write("rankin_to_soundings: site %d: no data\n" % site)
            return 1
        x, y, truth = locations[site]
        notes.append("# site %d (%s): drilled %s\n" % (site, os.path.basename(path), truth))
        for (tem, f), gates in read_series(path).items():
            if wanted is not None and (tem, f) not in wanted:
                continue
            gates.sort()
            centres_us = [g[1] * 1e6 for g in gates]
            if len(gates) != len(WINDOWS_30HZ_MS):
                sys.stderr.write("rankin_to_soundings: site %d TEM%s %s Hz: %d gates, 20 expected\n"
                                 % (site, tem, f, len(gates)))
                return 1
            windows, k, c, worst = windows_for(centres_us)
            name = "site%02d-TEM%s-%sHz" % (site, tem, f)
            ramp = TEM47_RAMP_US if tem == "47" else args.tem57_ramp_us
            notes.append("#   %s: windows = %.4g * 30 Hz windows %+.3g us (centres within %.2g %%), ramp %s us%s\n"
                         % (name, k, c, 100.0 * worst, number(ramp), " (assumed)" if tem != "47" else ""))
            for (gate, _, v, n), (open_us, close_us) in zip(gates, windows):
                body.append(",".join([name, number(x), number(y), "central", number(LOOP_SIDE_M), "1", number(ramp),
                                      f, number(open_us), number(close_us), number(v * 1e-3), number(n * 1e-3),
                                      "1"]))
    out.write("".join(notes))
    out.write("\n".join(body) + "\n")
    if args.out == "-":
        sys.stdout.write(out.getvalue())
    else:
        with open(args.out, "w", encoding="utf-8", newline="\n") as f:
            f.write(out.getvalue())
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
