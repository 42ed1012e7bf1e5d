#!/usr/bin/env bash
# Builds the benchmarks in Release, generates their surveys and runs every
# benchmark: one line per figure with its floor and the ratio to its target.
#   bench/run.sh                 all figures
#   BENCH_REPETITIONS=3 bench/run.sh
#   BENCH_FAST=1 bench/run.sh    small surveys, a quick smoke run
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/ensure-packages.sh
orova_ensure_packages

BUILD_DIR=$(realpath -m "${BUILD_DIR:-build-bench}")
SURVEY_DIR=${SURVEY_DIR:-$BUILD_DIR/bench-surveys}
REPETITIONS=${BENCH_REPETITIONS:-5}

cmake -S . -B "$BUILD_DIR" -DCMAKE_BUILD_TYPE=Release -DOROVA_BUILD_TESTS=OFF -DOROVA_BUILD_BENCH=ON >/dev/null
cmake --build "$BUILD_DIR" --target orova-bench orova-gensurvey orova-batch OrovaDataProcess \
  orova-minimal-sql orova-minimal-widgets -j2 >/dev/null

GEN="$BUILD_DIR/tools/orova-gensurvey"
BENCH="$BUILD_DIR/bench/orova-bench"
mkdir -p "$SURVEY_DIR"

if [ -n "${BENCH_FAST:-}" ]; then
  LINE_STATIONS=200; GROWTH_HALF=100; CONTOUR_HALF=100; MEM_SMALL=10; MEM_LARGE=100
else
  LINE_STATIONS=1000; GROWTH_HALF=500; CONTOUR_HALF=500; MEM_SMALL=50; MEM_LARGE=500
fi

# name lines stations recordings values
survey() {
  local file="$SURVEY_DIR/$1.OROVA"
  if [ ! -f "$file" ]; then
    "$GEN" --out "$file" --lines "$2" --stations "$3" --recordings "$4" --values "$5" --seed 7 >/dev/null
  fi
  echo "$file"
}

PROCESSING=$(survey processing-2x100x8x4000 2 100 8 4000)
LINES=$(survey lines-2x${LINE_STATIONS}x8x4000 2 "$LINE_STATIONS" 8 4000)
MEMORY_SMALL=$(survey memory-2x${MEM_SMALL}x8x4000 2 "$MEM_SMALL" 8 4000)
MEMORY_LARGE=$(survey memory-2x${MEM_LARGE}x8x4000 2 "$MEM_LARGE" 8 4000)

echo "orova-bench on $(nproc) cores, $REPETITIONS repetitions, fastest run of each kept"
# Every survey is processed in a copy: the generated files stay unprocessed.
QT_QPA_PLATFORM=offscreen "$BENCH" \
  --processing "$PROCESSING" \
  --lines "$LINES" --growth-half "$GROWTH_HALF" --contour-half "$CONTOUR_HALF" \
  --memory-small "$MEMORY_SMALL" --memory-large "$MEMORY_LARGE" \
  --gui-open \
  --batch "$BUILD_DIR/tools/batch/orova-batch" --workstation "$BUILD_DIR/app/OrovaDataProcess" \
  --minimal-sql "$BUILD_DIR/bench/orova-minimal-sql" --minimal-widgets "$BUILD_DIR/bench/orova-minimal-widgets" \
  --repetitions "$REPETITIONS"

# The map view: a depth slice of 2000 stations against the contour map of a line.
cmake --build "$BUILD_DIR" --target orova-bench-map -j2 >/dev/null
QT_QPA_PLATFORM=offscreen "$BUILD_DIR/bench/orova-bench-map" --repetitions "$REPETITIONS"

# One drag step in the point view: real mouse events on the workstation's
# widgets, offscreen, at a station in the middle of the first line.
cmake --build "$BUILD_DIR" --target orova-bench-drag -j2 >/dev/null
"$BUILD_DIR/bench/orova-bench-drag" --survey "$LINES"

# The forward model alone: the full instrument (rectangle, recorded-like
# fall, 25 Hz repetition) against the step-off of the circle, alternately.
cmake --build "$BUILD_DIR" --target orova-bench-forward -j2 >/dev/null
"$BUILD_DIR/bench/orova-bench-forward" 20

# The physical inversion's solvers on synthetic soundings of the forward model
# (no survey file): one station's smooth inversion against one forward
# response, the time of a line, and the growth of the laterally constrained
# line inversion (each line in its own process for its peak memory).
cmake --build "$BUILD_DIR" --target orova-bench-inversion -j2 >/dev/null
if [ -n "${BENCH_FAST:-}" ]; then
  LCI_LINE=20; LCI_SMALL=50; LCI_LARGE=100; SCI_SURVEY=3,20; FULL_LINE=20
else
  LCI_LINE=200; LCI_SMALL=500; LCI_LARGE=1000; SCI_SURVEY=10,100; FULL_LINE=100
fi
"$BUILD_DIR/bench/orova-bench-inversion" --ratio --repetitions "$REPETITIONS" \
  --line "$LCI_LINE" --growth "$LCI_SMALL,$LCI_LARGE"
# A line inverted with the full instrument (square of wire, 40 us fall, 25 Hz
# repetition) against the same line with the step-off of the circle.
"$BUILD_DIR/bench/orova-bench-inversion" --full-line "$FULL_LINE" --repetitions "$REPETITIONS"
# Spatially constrained inversion of 10 lines of 100 stations against the 10
# line inversions one after the other (each in its own process).
"$BUILD_DIR/bench/orova-bench-inversion" --sci "$SCI_SURVEY"
