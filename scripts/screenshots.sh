#!/usr/bin/env bash
# Developer tool: builds Lumo and renders every phase of the recording HUD, the theme's components and the
# settings window's pages (dark and light) to PNG files in build/screenshots, for reviewing the look. Fails on
# any Qt warning.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD

bash scripts/bootstrap.sh
source scripts/lib/build.sh
LUMO_CMAKE_ARGS="-DLUMO_TEST_HOOKS=ON -DLUMO_SANITIZE=OFF" lumo_build "$root" "$root/build"

out="$root/build/screenshots"
rm -rf "$out"
log=$(mktemp)
runtime=$(mktemp -d)
trap 'rm -rf "$log" "$runtime"' EXIT
export XDG_RUNTIME_DIR="${XDG_RUNTIME_DIR:-$runtime}"
QT_QPA_PLATFORM=offscreen QT_SCALE_FACTOR=2 "$root/build/tools/lumo-screenshots" "$out" 2>"$log"
if [ -s "$log" ]; then
  cat "$log" >&2
  echo "screenshots.sh: the renderer printed warnings" >&2
  exit 1
fi
