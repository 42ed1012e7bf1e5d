#!/usr/bin/env bash
# Builds the tree with AddressSanitizer and UndefinedBehaviorSanitizer and runs
# the whole test suite under them. Any sanitizer report fails the run: ASan
# and UBSan stop the process at the first finding, LeakSanitizer reports at
# exit. Extra arguments go to ctest (e.g. -L model, -R reliability).
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/ensure-packages.sh
orova_ensure_packages

BUILD_DIR=${BUILD_DIR:-build-asan}
# -O1 with line tables only: the sanitizers' reports keep file and line, and
# the build takes about half the time of -O2 -g (the sanitizer build is the
# longest step of a CI run).
cmake -S . -B "$BUILD_DIR" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O1 -g1 -DNDEBUG" \
  -DCMAKE_C_FLAGS_RELWITHDEBINFO="-O1 -g1 -DNDEBUG" \
  -DOROVA_SANITIZE=ON -DOROVA_BUILD_BENCH=OFF -DOROVA_BUILD_FUZZ=OFF
cmake --build "$BUILD_DIR" -j2

export QT_QPA_PLATFORM=${QT_QPA_PLATFORM:-offscreen}
# Full stacks on allocation (Qt is built without frame pointers) so that the
# one leak suppression can match Qt's start-up frame; it costs speed.
export ASAN_OPTIONS="halt_on_error=1:abort_on_error=1:detect_leaks=1:check_initialization_order=1:strict_init_order=1:fast_unwind_on_malloc=0"
export UBSAN_OPTIONS="halt_on_error=1:print_stacktrace=1"
export LSAN_OPTIONS="suppressions=$PWD/scripts/lsan.supp:print_suppressions=0"
ctest --test-dir "$BUILD_DIR" --output-on-failure -j2 "$@"
