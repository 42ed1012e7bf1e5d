#!/usr/bin/env bash
# Brings translations/orova_en.ts up to date with the texts of the program's
# sources: new texts are added as unfinished, texts gone from the sources are
# marked vanished (translated ones are kept: a text that comes back, e.g. with
# a branch merged later, finds its translation again). Translate the new ones with Qt Linguist
# (linguist translations/orova_en.ts) or in the file itself, then build:
# the catalogue is compiled into the program.
set -euo pipefail
cd "$(dirname "$0")/.."
dirs=()
for d in app plots processing model document orm inversion tools; do
  [ -d "$d" ] && dirs+=("$d")
done
lupdate -locations none "${dirs[@]}" -ts translations/orova_en.ts
