#!/usr/bin/env bash
# Builds Lumo and runs every test against private services: an X server with a window manager, a sound
# server with a pipe source as its microphone, and a D-Bus session with an unlocked keyring. Tests get a
# temporary home folder and never see the real one. Exits with CTest's status. Arguments go to CTest
# (e.g. -R tst_Name runs one test). LUMO_SANITIZE=1 builds into build-asan with AddressSanitizer and
# UndefinedBehaviorSanitizer instead, so any memory fault, leak or undefined behaviour fails its test.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD

bash scripts/bootstrap.sh
source scripts/lib/build.sh
# The test hooks let tests point the provider API roots at loopback servers.
if [ "${LUMO_SANITIZE:-0}" = 1 ]; then
  # Unoptimised: it builds in a third of the time the instrumented optimiser needs, and keeps assertions on.
  build="$root/build-asan"
  LUMO_BUILD_TYPE="${LUMO_BUILD_TYPE:-Debug}" LUMO_CMAKE_ARGS="-DLUMO_TEST_HOOKS=ON -DLUMO_SANITIZE=ON" \
    lumo_build "$root" "$build"
else
  build="$root/build"
  LUMO_CMAKE_ARGS="-DLUMO_TEST_HOOKS=ON -DLUMO_SANITIZE=OFF" lumo_build "$root" "$build"
fi

services=$(mktemp -d /tmp/lumo-test.XXXXXX)
pids=()
cleanup() {
  local pid
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  for pid in "${pids[@]}"; do wait "$pid" 2>/dev/null || true; done
  rm -rf "$services"
}
trap cleanup EXIT
trap 'exit 130' INT TERM

fail() { echo "test.sh: $*" >&2; exit 1; }

wait_for() { # seconds, command...
  local tries=$(( $1 * 10 )); shift
  until "$@" >/dev/null 2>&1; do
    tries=$((tries - 1)); [ "$tries" -gt 0 ] || return 1; sleep 0.1
  done
}

# A temporary home and XDG tree for every test.
export HOME="$services/home"
export XDG_DATA_HOME="$HOME/.local/share" XDG_CONFIG_HOME="$HOME/.config" XDG_CACHE_HOME="$HOME/.cache"
export XDG_STATE_HOME="$HOME/.local/state" XDG_RUNTIME_DIR="$services/runtime"
mkdir -p "$XDG_DATA_HOME" "$XDG_CONFIG_HOME" "$XDG_CACHE_HOME" "$XDG_STATE_HOME"
mkdir -m 0700 "$XDG_RUNTIME_DIR"
unset WAYLAND_DISPLAY SESSION_MANAGER

# X server on a display it picks itself, with a window manager.
Xvfb -displayfd 3 -screen 0 1920x1080x24 -nolisten tcp 3>"$services/display" >"$services/xvfb.log" 2>&1 &
pids+=($!)
wait_for 10 test -s "$services/display" || { cat "$services/xvfb.log"; fail "Xvfb did not start"; }
export DISPLAY=":$(head -n 1 "$services/display")"
wait_for 10 xdpyinfo || { cat "$services/xvfb.log"; fail "Xvfb does not answer on $DISPLAY"; }
openbox >"$services/openbox.log" 2>&1 &
pids+=($!)

# D-Bus session with an unlocked keyring for the secrets component.
dbus-daemon --session --nofork --address="unix:path=$services/bus" >"$services/dbus.log" 2>&1 &
pids+=($!)
export DBUS_SESSION_BUS_ADDRESS="unix:path=$services/bus"
wait_for 10 test -S "$services/bus" || fail "the D-Bus session did not start"
printf 'lumo-test' | gnome-keyring-daemon --unlock --components=secrets --daemonize >"$services/keyring.env" \
  2>"$services/keyring.log" || { cat "$services/keyring.log"; fail "gnome-keyring did not start"; }
wait_for 10 dbus-send --session --dest=org.freedesktop.secrets --print-reply /org/freedesktop/secrets \
  org.freedesktop.DBus.Peer.Ping || fail "the keyring does not answer on the session bus"
keyring_pid=$(sed -n 's/^GNOME_KEYRING_PID=//p' "$services/keyring.env")
[ -n "$keyring_pid" ] && pids+=("$keyring_pid")

# Accessibility bus (AT-SPI) on the session bus, for the text-caret lookup; its registry starts on demand.
/usr/libexec/at-spi-bus-launcher --launch-immediately >"$services/atspi.log" 2>&1 &
pids+=($!)
wait_for 10 dbus-send --session --dest=org.a11y.Bus --print-reply /org/a11y/bus org.a11y.Bus.GetAddress \
  || { cat "$services/atspi.log"; fail "the accessibility bus did not start"; }

# Sound server with a null sink and a pipe source as the default microphone.
mkdir -p "$services/pulse"
export LUMO_TEST_MIC_FIFO="$services/pulse/mic.fifo"
cat >"$services/pulse/default.pa" <<PA
load-module module-native-protocol-unix socket=$services/pulse/native auth-anonymous=1
load-module module-null-sink sink_name=lumo_null
load-module module-pipe-source source_name=lumo_mic file=$LUMO_TEST_MIC_FIFO format=s16le rate=16000 channels=1
set-default-sink lumo_null
set-default-source lumo_mic
PA
PULSE_RUNTIME_PATH="$services/pulse" pulseaudio --daemonize=no --exit-idle-time=-1 --disallow-exit \
  --use-pid-file=no -n -F "$services/pulse/default.pa" >"$services/pulse.log" 2>&1 &
pids+=($!)
export PULSE_SERVER="unix:$services/pulse/native"
wait_for 10 pactl info || { cat "$services/pulse.log"; fail "PulseAudio did not start"; }

# Set after the services start, so they apply to the tests only. Allocation stacks are unwound from unwind
# tables rather than frame pointers, which the system libraries lack, so that a suppression can name the
# library function that leaked. glib's slice allocator is switched off so that a glib list or object we
# forget to free is seen as a leak.
if [ "${LUMO_SANITIZE:-0}" = 1 ]; then
  export ASAN_OPTIONS=detect_leaks=1:fast_unwind_on_malloc=0:check_initialization_order=1:strict_init_order=1
  export LSAN_OPTIONS="suppressions=$root/tests/sanitizer/lsan.supp:print_suppressions=0"
  export UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1
  export G_SLICE=always-malloc G_DEBUG=gc-friendly
fi

export LUMO_TEST_SERVICES=1
export QT_QPA_PLATFORM=offscreen
status=0
ctest --test-dir "$build" --output-on-failure -j"$(nproc)" "$@" || status=$?

# Every C++ file follows .clang-format; a file that differs fails the run after the tests have run.
if ! git -C "$root" ls-files -z '*.cpp' '*.h' | (cd "$root" && xargs -0 -r clang-format --dry-run -Werror); then
  echo "test.sh: the files above differ from .clang-format (clang-format -i fixes them)" >&2
  status=1
fi
exit "$status"
