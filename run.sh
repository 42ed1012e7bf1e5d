#!/usr/bin/env bash
# Builds the workstation in Release and starts it.
set -euo pipefail
cd "$(dirname "$0")"
source scripts/ensure-packages.sh
orova_ensure_packages

BUILD_DIR=${BUILD_DIR:-build-release}
cmake -S . -B "$BUILD_DIR" -DCMAKE_BUILD_TYPE=Release -DOROVA_BUILD_TESTS=OFF -DOROVA_BUILD_BENCH=OFF
cmake --build "$BUILD_DIR" -j2

if [ -x "$BUILD_DIR/app/OrovaDataProcess" ]; then
  exec "$BUILD_DIR/app/OrovaDataProcess"
fi
echo "Built so far:"
find "$BUILD_DIR" -maxdepth 2 -type f \( -name '*.so*' -o -perm -u+x \) -newer CMakeLists.txt | sort
