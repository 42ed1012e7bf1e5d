#!/usr/bin/env bash
# Builds the libFuzzer harnesses (clang, AddressSanitizer, UndefinedBehavior-
# Sanitizer) and runs each one for a bounded time, one after the other.
#
#   fuzz/run.sh [seconds per harness, default 120] [harness...]
#
# Harnesses: fuzz_blob fuzz_calibration fuzz_topography fuzz_project fuzz_soundings.
# Each starts from its committed seeds (fuzz/seeds/<harness>) and the inputs
# kept by earlier runs (<build>/fuzz-corpus/<harness>); crashing, leaking or
# hanging inputs go to <build>/fuzz-findings/<harness>. A summary table is
# printed and written to <build>/fuzz-summary.txt. The exit status is 1 when
# any harness found something. FUZZ_BUILD_DIR overrides the build directory
# (default build-fuzz).
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/ensure-packages.sh
orova_ensure_packages clang libclang-rt-14-dev

SECONDS_EACH=${1:-120}
[ $# -gt 0 ] && shift
HARNESSES=("$@")
if [ ${#HARNESSES[@]} -eq 0 ]; then
  HARNESSES=(fuzz_blob fuzz_calibration fuzz_topography fuzz_project fuzz_soundings)
fi
BUILD_DIR=$(realpath -m "${FUZZ_BUILD_DIR:-build-fuzz}")

if [ ! -f "$BUILD_DIR/CMakeCache.txt" ]; then
  CC=clang CXX=clang++ cmake -S . -B "$BUILD_DIR" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DOROVA_BUILD_FUZZ=ON -DOROVA_SANITIZE=ON -DOROVA_BUILD_TESTS=OFF -DOROVA_BUILD_BENCH=OFF
else
  cmake -S . -B "$BUILD_DIR" >/dev/null
fi
cmake --build "$BUILD_DIR" --target "${HARNESSES[@]}" -j2

export QT_QPA_PLATFORM=offscreen
export ASAN_OPTIONS="halt_on_error=1:abort_on_error=1:detect_leaks=1"
export UBSAN_OPTIONS="halt_on_error=1:print_stacktrace=1"

max_len() {
  case "$1" in
    fuzz_project) echo 2048 ;;
    *) echo 8192 ;;
  esac
}

summary="$BUILD_DIR/fuzz-summary.txt"
{
  echo "fuzz run $(date -u +%Y-%m-%dT%H:%M:%SZ), ${SECONDS_EACH} s per harness"
  printf '%-18s %12s %10s %8s %8s %9s\n' harness executions exec/s corpus edges findings
} > "$summary"

status=0
for h in "${HARNESSES[@]}"; do
  # Absolute paths: some harnesses work in a scratch working directory.
  corpus="$BUILD_DIR/fuzz-corpus/$h"
  findings="$BUILD_DIR/fuzz-findings/$h"
  log="$BUILD_DIR/fuzz-$h.log"
  mkdir -p "$corpus" "$findings"
  seeds=()
  if [ -d "fuzz/seeds/$h" ]; then seeds=("$PWD/fuzz/seeds/$h"); fi
  echo "== $h: ${SECONDS_EACH} s"
  set +e
  "$BUILD_DIR/fuzz/$h" -max_total_time="$SECONDS_EACH" -timeout=30 -rss_limit_mb=2048 \
    -max_len="$(max_len "$h")" -print_final_stats=1 -artifact_prefix="$findings/" \
    "$corpus" "${seeds[@]}" >"$log" 2>&1
  rc=$?
  set -e
  # A crashing run prints no final statistics: fall back to the last status line.
  execs=$(grep -o 'stat::number_of_executed_units: *[0-9]*' "$log" | grep -o '[0-9]*$' | tail -1 || true)
  [ -n "$execs" ] || execs=$(grep -o '^#[0-9]*' "$log" | tail -1 | tr -d '#' || true)
  speed=$(grep -o 'stat::average_exec_per_sec: *[0-9]*' "$log" | grep -o '[0-9]*$' | tail -1 || true)
  edges=$(grep -o 'cov: [0-9]*' "$log" | tail -1 | grep -o '[0-9]*' || true)
  units=$(find "$corpus" -type f | wc -l)
  found=$(find "$findings" -type f | wc -l)
  printf '%-18s %12s %10s %8s %8s %9s\n' "$h" "${execs:-?}" "${speed:-?}" "$units" "${edges:-?}" "$found" \
    | tee -a "$summary"
  if [ "$rc" -ne 0 ] || [ "$found" -ne 0 ]; then
    echo "   $h stopped with status $rc; see $log and $findings" | tee -a "$summary"
    status=1
  fi
done
echo
cat "$summary"
exit $status
