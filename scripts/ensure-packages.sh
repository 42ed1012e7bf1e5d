#!/usr/bin/env bash
# Installs the Debian packages the build, the program and the tests need,
# but only those that are missing. Sourced by run.sh and test.sh.
OROVA_PACKAGES=(
  cmake g++ make pkg-config
  qtbase5-dev libqt5charts5-dev libqt5sql5-sqlite libqt5svg5-dev
  libqwt-qt5-dev libgsl-dev libalglib-dev libgdal-dev libeigen3-dev libnanoflann-dev libqhull-dev
  sqlite3 libsqlite3-dev xvfb xauth fonts-noto-cjk
  qttools5-dev qttools5-dev-tools dpkg-dev
  qttranslations5-l10n   # Qt's own texts (standard buttons, file dialog) in Chinese
  python3   # scripts/realdata: the field data converted for the tests
  # The GIS export's test reads the files back with GDAL's and VTK's own
  # readers (Debian's Python; python3-vtk9 takes about 75 s to install).
  gdal-bin python3-gdal python3-vtk9
)

orova_ensure_packages() {
  local missing=() pkg
  for pkg in "${OROVA_PACKAGES[@]}" "$@"; do
    if ! dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null | grep -q 'install ok installed'; then
      missing+=("$pkg")
    fi
  done
  if [ ${#missing[@]} -eq 0 ]; then
    return 0
  fi
  echo "Installing missing packages: ${missing[*]}"
  local sudo=()
  if [ "$(id -u)" -ne 0 ]; then
    sudo=(sudo)
  fi
  "${sudo[@]}" apt-get update -qq
  DEBIAN_FRONTEND=noninteractive "${sudo[@]}" apt-get install -y -qq "${missing[@]}"
}
