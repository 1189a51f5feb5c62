#!/usr/bin/env bash
# Builds the Debian package of Lumo as users get it (optimised, without the test hooks) in build-release and
# prints its path. With --check it then validates the package, its desktop entry and its AppStream file, and
# installs it on this machine to run the installed program, without a display and in an X11 and a Wayland
# session of the test services: for CI, whose machine is disposable.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/bootstrap.sh
source scripts/lib/build.sh
build="$PWD/build-release"
# Installed under /usr, the modules go to the architecture's library folder, where they are the package's own
# and not the linker's: the package needs no ldconfig.
LUMO_BUILD_TYPE=Release LUMO_CMAKE_ARGS="-DLUMO_TEST_HOOKS=OFF -DCMAKE_INSTALL_PREFIX=/usr" \
  lumo_build "$PWD" "$build" lumo lumo-changelog lumo-manpage
rm -f "$build"/lumo_*.deb
(cd "$build" && cpack -G DEB >/dev/null)
deb=$(ls "$build"/lumo_*.deb)
echo "$deb"
[ "${1:-}" = --check ] || exit 0

lintian --fail-on error "$deb"
fail() {
  echo "package.sh: $*" >&2
  exit 1
}
# Nothing the package installs is a library of the linker's: no maintainer script runs ldconfig.
control=$(mktemp -d)
dpkg-deb --control "$deb" "$control"
if grep -rl ldconfig "$control"; then
  fail "the package's maintainer scripts above run ldconfig"
fi
rm -rf "$control"
desktop-file-validate App/Resources/dk.tesk.lumo.desktop
appstreamcli validate --no-net packaging/dk.tesk.lumo.metainfo.xml
if [ "$(id -u)" -eq 0 ]; then as_root=(); else as_root=(sudo); fi
DEBIAN_FRONTEND=noninteractive "${as_root[@]}" apt-get -o DPkg::Lock::Timeout=600 install -y -q "$deb" >/dev/null
# Every library the installed program and its two modules need comes with the package's dependencies.
mapfile -t modules < <(dpkg -L lumo | grep -E '/lumo-(start|application)\.so$')
if [ "${#modules[@]}" -ne 2 ]; then
  fail "the package lacks a module of lumo's (it has: ${modules[*]})"
fi
if ldd /usr/bin/lumo "${modules[@]}" | grep 'not found'; then
  fail "the installed lumo misses the libraries above"
fi
# The licence file names the file whisper.cpp is built into; its loader's own messages name their functions.
copyright=/usr/share/doc/lumo/copyright
whisper_file=$(sed -n '/^Comment:/,/^$/p' "$copyright" | grep -oE '/usr/[^ ,]+' | head -n 1)
if [ -z "$whisper_file" ] || ! grep -qa whisper_model_load "$whisper_file" || grep -qa whisper_model_load /usr/bin/lumo; then
  fail "$copyright does not name the file whisper.cpp is built into (it names '${whisper_file}')"
fi
# The manual page names every option the program's --help does.
for option in $(/usr/bin/lumo --help | grep -oE '^ +(-[a-z], )?--[a-z-]+' | grep -oE -- '--[a-z-]+'); do
  man -l /usr/share/man/man1/lumo.1.gz 2>/dev/null | grep -q -- "$option" || fail "the manual page lacks $option"
done
# The installed program answers from its own path, without a display or a session bus.
version=$(sed -n 's/^project(Lumo VERSION \([0-9.]*\).*/\1/p' CMakeLists.txt)
if [ "$(env -i PATH=/usr/bin:/bin HOME=/tmp /usr/bin/lumo --version)" != "lumo $version" ]; then
  fail "the installed lumo does not answer --version with 'lumo $version'"
fi
# A start loads the start module, which hands over to the application module at once without a display or a
# bus; that one says what the session lacks.
start=$(env -i PATH=/usr/bin:/bin HOME=/tmp /usr/bin/lumo 2>&1 || true)
if ! grep -q 'needs an X11 or Wayland session' <<<"$start"; then
  fail "the installed lumo does not start its application"
fi

# In a session it shows its window. Every plugin it loads there (Qt's platform and what that loads, the event
# sounds' backend) comes from a package that lumo depends on, and its window is the one the desktop entry
# names: by its class on X11, by its app_id (the entry's name) on Wayland.
services=$(mktemp -d /tmp/lumo-package.XXXXXX)
source scripts/lib/services.sh
trap 'lumo_stop_services; rm -rf "$services"' EXIT
lumo_start_services "$services"
depends=$(dpkg-query -W -f='${Depends}' lumo | tr -d ' ' | tr ',|' '\n\n' | sed 's/(.*//')
entry=/usr/share/applications/dk.tesk.lumo.desktop
window_class=$(sed -n 's/^StartupWMClass=//p' "$entry")
lumo_window() { # session
  if [ "$1" = wayland ]; then
    swaymsg -s "$LUMO_TEST_SWAYSOCK" -t get_tree | grep -q "\"app_id\": \"$(basename "$entry" .desktop)\""
  else
    xdotool search --classname lumo >/dev/null && for window in $(xdotool search --classname lumo); do
      xprop -id "$window" WM_CLASS
    done | grep -q "\"$window_class\"\$"
  fi
}
run_in_session() { # session, environment...
  local session=$1
  shift
  env -i PATH=/usr/bin:/bin HOME="$HOME" XDG_RUNTIME_DIR="$XDG_RUNTIME_DIR" \
    DBUS_SESSION_BUS_ADDRESS="$DBUS_SESSION_BUS_ADDRESS" PULSE_SERVER="$PULSE_SERVER" XDG_SESSION_TYPE="$session" \
    "$@" /usr/bin/lumo >"$services/lumo-$session.log" 2>&1 &
  local pid=$!
  lumo_wait_for "$lumo_start_limit" lumo_window "$session" || {
    cat "$services/lumo-$session.log"
    fail "the installed lumo shows no window of its desktop entry in the $session session"
  }
  local plugin package
  for plugin in $(grep -oE '/usr/lib/[^ ]*/(qt6/plugins|libcanberra-[0-9.]+)/[^ ]*\.so' "/proc/$pid/maps" | sort -u); do
    package=$(dpkg -S "$plugin" | cut -d: -f1)
    grep -qx "$package" <<<"$depends" || fail "lumo loads $plugin in the $session session, but does not depend on $package"
  done
  env -i PATH=/usr/bin:/bin HOME="$HOME" XDG_RUNTIME_DIR="$XDG_RUNTIME_DIR" \
    DBUS_SESSION_BUS_ADDRESS="$DBUS_SESSION_BUS_ADDRESS" XDG_SESSION_TYPE="$session" "$@" /usr/bin/lumo --quit
  wait "$pid" || {
    cat "$services/lumo-$session.log"
    fail "the installed lumo did not end cleanly in the $session session"
  }
}
run_in_session x11 DISPLAY="$DISPLAY"
run_in_session wayland WAYLAND_DISPLAY="$LUMO_TEST_WAYLAND_DISPLAY" SWAYSOCK="$LUMO_TEST_SWAYSOCK"
echo "package.sh: $(basename "$deb") builds, validates, installs and runs"
