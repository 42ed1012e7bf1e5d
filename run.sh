#!/usr/bin/env bash
# Builds the workstation in Release, prepares a demo survey in demo/ and
# starts the workstation there. Without a display it runs the batch tool on
# the demo instead and writes results, pictures and the physical inversion's
# model sections to demo/out/.
set -euo pipefail
cd "$(dirname "$0")"
ROOT=$(pwd)
source scripts/ensure-packages.sh
orova_ensure_packages

BUILD_DIR=${BUILD_DIR:-build-release}
cmake -S . -B "$BUILD_DIR" -DCMAKE_BUILD_TYPE=Release -DOROVA_BUILD_TESTS=OFF -DOROVA_BUILD_BENCH=OFF
cmake --build "$BUILD_DIR" -j2
BUILD=$(cd "$BUILD_DIR" && pwd)

APP=$BUILD/app/OrovaDataProcess
GENSURVEY=$BUILD/tools/orova-gensurvey
BATCH=$BUILD/tools/batch/orova-batch
need() {
  if [ ! -x "$1" ]; then
    echo "run.sh: $1 was not built" >&2
    exit 1
  fi
}
need "$GENSURVEY"

# --- demo survey -------------------------------------------------------------
# Three lines of 16 stations over a layered earth (100 ohm-m over a 30 ohm-m
# layer over 300 ohm-m) with a conductive body under the middle stations, the
# calibration file calibrate-0001 and the topography demo.dat, all in demo/,
# which is also the working directory of the program (settings files and
# calibration are looked up there).
DEMO=$ROOT/demo
PROJECT=$DEMO/demo.OROVA
mkdir -p "$DEMO"
# The generator's version is kept beside the demo it wrote; a demo written by
# an older generator (or by one that did not say) is written again, with its
# backup copy, calibration and topography. Other projects in demo/ are left alone.
VERSION_FILE=$DEMO/generator-version
generator_version=$("$GENSURVEY" --version | awk '{print $NF}')
demo_version=$(cat "$VERSION_FILE" 2>/dev/null || echo 0)
if [ -f "$PROJECT" ] && [ "$demo_version" != "$generator_version" ]; then
  echo "The demo survey was written by generator version $demo_version; writing it again with version $generator_version"
  rm -f "$PROJECT" "$DEMO/demo_raw.OROVA" "$DEMO/calibrate-0001" "$DEMO/demo.dat"
  rm -rf "$DEMO/out"
fi
if ! compgen -G "$DEMO/*.OROVA" >/dev/null; then
  echo "Generating a demo survey in demo/"
  "$GENSURVEY" --out "$PROJECT" --lines 3 --stations 16 --layered 100:40,30:60,300 \
    --calibration --topography --coordinates --line-spacing 80
  echo "$generator_version" > "$VERSION_FILE"
fi
if [ ! -f "$PROJECT" ]; then
  # Another project is already there: use the first one.
  PROJECT=$(compgen -G "$DEMO/*.OROVA" | grep -v '_raw\.OROVA$' | head -n 1 || true)
  [ -n "$PROJECT" ] || PROJECT=$(compgen -G "$DEMO/*.OROVA" | head -n 1)
fi

# Inversion parameters that suit the demo, unless the user has set some.
if [ ! -f "$DEMO/parameters.ini" ]; then
  cat > "$DEMO/parameters.ini" <<'INI'
[General]
ConstraintParam=1
SmoothParam=1
BaseResistivity=100
MinTopo=200
startTime=0
endTime=0
INI
fi

# The Open dialog starts in the directory of the last opened project; point
# it at the demo unless it already remembers a project that still exists.
last=""
if [ -f "$DEMO/history.ini" ]; then
  last=$(sed -n 's/^historypath=//p' "$DEMO/history.ini" | head -n 1)
fi
if [ -z "$last" ] || [ ! -f "$last" ]; then
  printf '[General]\nhistorypath=%s\n' "$PROJECT" > "$DEMO/history.ini"
fi

cd "$DEMO"

# Station coordinates (UTM zone 15N, written by the generator beside the
# project): imported once, so that the map and the GIS export have them.
coords="$(basename "$PROJECT" .OROVA).coords.csv"
if [ -f "$coords" ] && [ -x "$BATCH" ] && [ "$(sqlite3 -noheader "$(basename "$PROJECT")" \
    "SELECT count(*) FROM sqlite_master WHERE name = 'Data_StationCoordinate'")" = 0 ]; then
  "$BATCH" coords "$(basename "$PROJECT")" --import "$coords" || true
fi

# --- with a display: the workstation ----------------------------------------
if [ -n "${DISPLAY:-}" ] || [ -n "${WAYLAND_DISPLAY:-}" ]; then
  need "$APP"
  echo "Starting the workstation in demo/ (open $(basename "$PROJECT") with 打开工程)"
  exec "$APP"
fi

# --- without a display: the batch tool on the demo --------------------------
need "$BATCH"
echo "No display (DISPLAY is not set): processing the demo with orova-batch into demo/out/ instead."
mkdir -p out
"$BATCH" process "$(basename "$PROJECT")"
topo=()
base=$(basename "$PROJECT" .OROVA)
if [ -f "$base.dat" ]; then
  topo=(--topo "$base.dat")
fi
# Line numbers as the index tree shows them.
mapfile -t lines < <(sqlite3 -noheader "$(basename "$PROJECT")" \
  "SELECT printf('%.15g', NAME) FROM Data_Line ORDER BY NAME")
status=0
for line in "${lines[@]}"; do
  prefix="out/line-${line//./_}"
  "$BATCH" export "$(basename "$PROJECT")" --line "$line" --out "$prefix" "${topo[@]}" || status=1
  "$BATCH" render "$(basename "$PROJECT")" --line "$line" --out "$prefix" "${topo[@]}" || status=1
done
# The physical inversion of every line: layered-earth models of the recorded
# turn-off, stored in the project, as tables and model sections.
echo "Inverting the demo lines for layered-earth models (orova-batch invert)"
for line in "${lines[@]}"; do
  "$BATCH" invert "$(basename "$PROJECT")" --line "$line" --out "out/line-${line//./_}" || status=1
done
echo "demo/out/ now holds:"
ls -1 out | sed 's/^/  /'
echo "Model sections of the physical inversion:"
ls -1 out/*.model.png 2>/dev/null | sed 's/^/  demo\//' || true
exit $status
