# The private services that tests and benchmarks run against; shared by test.sh and bench.sh.
#   lumo_start_services FOLDER
# starts, with everything they write kept in FOLDER: a temporary home and XDG tree, an X server with a window
# manager, a D-Bus session with an unlocked keyring, the accessibility bus, and a sound server whose
# microphone is a pipe source, and a Wayland compositor (headless sway). It exports their addresses (DISPLAY,
# DBUS_SESSION_BUS_ADDRESS, PULSE_SERVER, LUMO_TEST_MIC_FIFO, LUMO_TEST_WAYLAND_DISPLAY, LUMO_TEST_SWAYSOCK)
# and the new HOME, so call it after anything that must see the real home (the bootstrap and the build,
# which keep whisper.cpp in the user's cache). lumo_stop_services stops what it started; call it from an
# EXIT trap.
lumo_service_pids=()

lumo_stop_services() {
  local pid
  for pid in "${lumo_service_pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  for pid in "${lumo_service_pids[@]}"; do wait "$pid" 2>/dev/null || true; done
  lumo_service_pids=()
}

lumo_services_fail() { echo "services: $*" >&2; exit 1; }

# How long a service may take to come up. A loaded machine can take many times longer than an idle one; the
# limit only ends a wait for a service that will never answer.
lumo_start_limit=180

lumo_wait_for() { # seconds, command...
  local tries=$(($1 * 10))
  shift
  until "$@" >/dev/null 2>&1; do
    tries=$((tries - 1))
    [ "$tries" -gt 0 ] || return 1
    sleep 0.1
  done
}

lumo_start_services() {
  local services=$1

  # A temporary home and XDG tree: nothing may see the real one.
  export HOME="$services/home"
  export XDG_DATA_HOME="$HOME/.local/share" XDG_CONFIG_HOME="$HOME/.config" XDG_CACHE_HOME="$HOME/.cache"
  export XDG_STATE_HOME="$HOME/.local/state" XDG_RUNTIME_DIR="$services/runtime"
  mkdir -p "$XDG_DATA_HOME" "$XDG_CONFIG_HOME" "$XDG_CACHE_HOME" "$XDG_STATE_HOME"
  mkdir -m 0700 "$XDG_RUNTIME_DIR"
  unset WAYLAND_DISPLAY SESSION_MANAGER

  # X server on a display it picks itself, with a window manager.
  Xvfb -displayfd 3 -screen 0 1920x1080x24 -nolisten tcp 3>"$services/display" >"$services/xvfb.log" 2>&1 &
  lumo_service_pids+=($!)
  lumo_wait_for "$lumo_start_limit" test -s "$services/display" || {
    cat "$services/xvfb.log"
    lumo_services_fail "Xvfb did not start"
  }
  export DISPLAY=":$(head -n 1 "$services/display")"
  lumo_wait_for "$lumo_start_limit" xdpyinfo || {
    cat "$services/xvfb.log"
    lumo_services_fail "Xvfb does not answer on $DISPLAY"
  }
  openbox >"$services/openbox.log" 2>&1 &
  lumo_service_pids+=($!)

  # D-Bus session with an unlocked keyring for the secrets component. The bus has a configuration of its own
  # with one empty service folder: the stock session configuration would start any service installed on the
  # machine on demand (a real desktop portal, a notification daemon), and that service would take the name a
  # test wants to stand in for. Only what is started here or by a test lives on it.
  mkdir -p "$services/dbus-services"
  cat >"$services/bus.conf" <<CONF
<!DOCTYPE busconfig PUBLIC "-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN"
 "http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd">
<busconfig>
  <type>session</type>
  <listen>unix:path=$services/bus</listen>
  <auth>EXTERNAL</auth>
  <servicedir>$services/dbus-services</servicedir>
  <policy context="default">
    <allow send_destination="*" eavesdrop="true"/>
    <allow eavesdrop="true"/>
    <allow own="*"/>
  </policy>
  <limit name="service_start_timeout">120000</limit>
  <limit name="auth_timeout">240000</limit>
</busconfig>
CONF
  dbus-daemon --nofork --config-file="$services/bus.conf" >"$services/dbus.log" 2>&1 &
  lumo_service_pids+=($!)
  export DBUS_SESSION_BUS_ADDRESS="unix:path=$services/bus"
  lumo_wait_for "$lumo_start_limit" test -S "$services/bus" || lumo_services_fail "the D-Bus session did not start"
  printf 'lumo-test' | gnome-keyring-daemon --unlock --components=secrets --daemonize >"$services/keyring.env" \
    2>"$services/keyring.log" || {
    cat "$services/keyring.log"
    lumo_services_fail "gnome-keyring did not start"
  }
  lumo_wait_for "$lumo_start_limit" dbus-send --session --dest=org.freedesktop.secrets --print-reply /org/freedesktop/secrets \
    org.freedesktop.DBus.Peer.Ping || lumo_services_fail "the keyring does not answer on the session bus"
  local keyring_pid
  keyring_pid=$(sed -n 's/^GNOME_KEYRING_PID=//p' "$services/keyring.env")
  [ -n "$keyring_pid" ] && lumo_service_pids+=("$keyring_pid")

  # Accessibility bus (AT-SPI) on the session bus, for the text-caret lookup; its registry starts on demand.
  /usr/libexec/at-spi-bus-launcher --launch-immediately >"$services/atspi.log" 2>&1 &
  lumo_service_pids+=($!)
  lumo_wait_for "$lumo_start_limit" dbus-send --session --dest=org.a11y.Bus --print-reply /org/a11y/bus org.a11y.Bus.GetAddress || {
    cat "$services/atspi.log"
    lumo_services_fail "the accessibility bus did not start"
  }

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
  lumo_service_pids+=($!)
  export PULSE_SERVER="unix:$services/pulse/native"
  lumo_wait_for "$lumo_start_limit" pactl info || {
    cat "$services/pulse.log"
    lumo_services_fail "PulseAudio did not start"
  }

  lumo_start_sway "$services"
}

# A headless sway for the Wayland tests. Its addresses go into variables of their own, never WAYLAND_DISPLAY:
# every other test stays on the X server. sway refuses to run as root, so as root it runs as user 1000 of a
# user namespace of its own; its runtime folder then looks like its own to it, and clients outside reach its
# sockets by their full paths.
lumo_start_sway() {
  local services=$1 runtime="$1/sway"
  mkdir -m 0700 "$runtime"
  cat >"$runtime/config" <<SWAY
output HEADLESS-1 resolution 1280x720
default_border none
focus_follows_mouse no
SWAY
  local -a namespace=()
  [ "$(id -u)" -eq 0 ] && namespace=(unshare --user --map-user=1000 --map-group=1000)
  "${namespace[@]}" env -u DISPLAY -u WAYLAND_DISPLAY -u DBUS_SESSION_BUS_ADDRESS XDG_RUNTIME_DIR="$runtime" \
    WLR_BACKENDS=headless WLR_LIBINPUT_NO_DEVICES=1 WLR_RENDERER=pixman sway -c "$runtime/config" \
    >"$services/sway.log" 2>&1 &
  lumo_service_pids+=($!)
  lumo_wait_for "$lumo_start_limit" compgen -G "$runtime/sway-ipc.*.sock" || {
    cat "$services/sway.log"
    lumo_services_fail "sway did not start"
  }
  local socket
  socket=$(compgen -G "$runtime/sway-ipc.*.sock" | head -n 1)
  export LUMO_TEST_SWAYSOCK="$socket"
  lumo_wait_for "$lumo_start_limit" swaymsg -s "$LUMO_TEST_SWAYSOCK" -t get_version || {
    cat "$services/sway.log"
    lumo_services_fail "sway does not answer on $LUMO_TEST_SWAYSOCK"
  }
  socket=$(find "$runtime" -maxdepth 1 -type s -name 'wayland-*' | head -n 1)
  [ -n "$socket" ] || lumo_services_fail "sway offers no Wayland socket in $runtime"
  export LUMO_TEST_WAYLAND_DISPLAY="$socket"
}
