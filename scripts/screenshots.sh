#!/usr/bin/env bash
# Developer tool: builds Lumo and renders every phase of the recording HUD, the theme's components, the tray
# popup, the diagnostics window, the dashboard, the settings window's pages and the first-run guide's steps
# (dark and light; the windows also tiled at 640 pixels wide, half a 1280-pixel output as sway splits it, and as
# sway and a desktop whose custom shortcut toggles show them before the key is handed over) to PNG files in
# build/screenshots, for reviewing the look. Fails on any Qt warning.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD

bash scripts/bootstrap.sh
source scripts/lib/build.sh
LUMO_CMAKE_ARGS="-DLUMO_TEST_HOOKS=ON -DLUMO_SANITIZE=OFF -DLUMO_SHARED_LIBRARIES=ON" lumo_build "$root" "$root/build"

out="$root/build/screenshots"
rm -rf "$out"
log=$(mktemp)
runtime=$(mktemp -d)
trap 'rm -rf "$log" "$runtime"' EXIT
# The popup and the windows run over the application's core: give it a home, a D-Bus session
# and an accessibility bus of its own, so rendering never reads or writes the user's own.
export HOME="$runtime/home" XDG_RUNTIME_DIR="$runtime/run"
export XDG_DATA_HOME="$HOME/.local/share" XDG_CONFIG_HOME="$HOME/.config" XDG_CACHE_HOME="$HOME/.cache"
export XDG_STATE_HOME="$HOME/.local/state"
mkdir -p "$XDG_DATA_HOME" "$XDG_CONFIG_HOME" "$XDG_CACHE_HOME" "$XDG_STATE_HOME"
mkdir -m 0700 "$XDG_RUNTIME_DIR"
# The bus and the services it starts report on dbus-run-session's own error output: only the renderer's
# warnings count. An unlocked keyring of its own holds the keys the first-run guide saves.
QT_QPA_PLATFORM=offscreen QT_SCALE_FACTOR=2 dbus-run-session -- \
  bash -c 'printf lumo | gnome-keyring-daemon --unlock --components=secrets --daemonize >/dev/null &&
    "$0" "$1" 2>"$2"' "$root/build/tools/lumo-screenshots" "$out" "$log" 2>/dev/null
if [ -s "$log" ]; then
  cat "$log" >&2
  echo "screenshots.sh: the renderer printed warnings" >&2
  exit 1
fi
