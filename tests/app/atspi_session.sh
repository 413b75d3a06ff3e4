#!/usr/bin/env bash
# Runs a command in a private X server with openbox, its own session bus and its own AT-SPI
# accessibility bus, so that a Qt 5 program the command starts shows its accessible tree to
# pyatspi and takes keys from xdotool as on a desktop.
#
#   atspi_session.sh COMMAND [ARG...]
#
# Exit status: the command's; 125 when the X server, the buses or openbox could not be set
# up, with the reason on standard error. ATSPI_SETUP_TIMEOUT: seconds allowed for each set-up
# step (15).
#
# Why it is done this way:
# - Qt 5 joins the accessibility bus only if its address is on the root window (AT_SPI_BUS)
#   when the program starts, so the launcher runs, and the property is there, first.
# - at-spi-bus-launcher starts the bus only with --launch-immediately; it writes the property
#   and closes its X connection, so Xvfb runs with -noreset or the property goes with it.
# - Xvfb -displayfd picks a free display and reports it once it takes connections: no race
#   with other X servers (xvfb-run -a, parallel tests).
# - A plain dbus-daemon rather than dbus-run-session, which leaves its daemon behind when it
#   is killed. Every process is a child of this script, stopped in reverse order on exit, and
#   carries a parent-death signal, so even a SIGKILL of this script (a CTest timeout) takes
#   them along, and a guard that then removes the temporary folder.
# - openbox activates the new window and gives it the input focus as a desktop does;
#   without a window manager keys go to whatever is under the pointer.
# shellcheck disable=SC2317  # functions called through traps and wait_for look unreachable
set -euo pipefail

setup_failed=125
timeout_s="${ATSPI_SETUP_TIMEOUT:-15}"
# A key xdotool holds while the machine is busy must not repeat: far longer than any test.
repeat_delay_ms=30000

die() {
  echo "atspi_session: $*" >&2
  exit "$setup_failed"
}

[ $# -gt 0 ] || die "usage: atspi_session.sh COMMAND [ARG...]"
for tool in Xvfb xprop dbus-daemon setpriv openbox /usr/libexec/at-spi-bus-launcher; do
  command -v "$tool" >/dev/null ||
    die "$tool is missing (Debian packages: xvfb x11-utils dbus-daemon util-linux openbox at-spi2-core)"
done

scratch="$(mktemp -d "${TMPDIR:-/tmp}/atspi-session.XXXXXX")"
pids=() # started processes, in start order; stopped in reverse

# TERM, then KILL if the process is still there after 5 s.
stop() {
  local pid=$1 i
  kill "$pid" 2>/dev/null || return 0
  for i in $(seq 50); do
    kill -0 "$pid" 2>/dev/null || break
    sleep 0.1
  done
  kill -KILL "$pid" 2>/dev/null || true
  wait "$pid" 2>/dev/null || true
}
cleanup() {
  local i
  for ((i = ${#pids[@]} - 1; i >= 0; i--)); do
    stop "${pids[i]}"
  done
  rm -rf "$scratch"
}
trap cleanup EXIT
trap 'exit 143' TERM
trap 'exit 130' INT
trap 'exit 129' HUP

# Polls "$@" every 50 ms until it succeeds or the set-up time is used up.
wait_for() {
  local deadline=$((SECONDS + timeout_s))
  until "$@"; do
    [ "$SECONDS" -lt "$deadline" ] || return 1
    sleep 0.05
  done
}
first_line_in() { [ "$(wc -l 2>/dev/null <"$1" || echo 0)" -ge 1 ]; } # a whole line
alive() { kill -0 "$1" 2>/dev/null; }

# Removes the folder when this script dies without its clean-up (SIGKILL at a CTest timeout).
# shellcheck disable=SC2016  # expanded by the guard's own shell
setpriv --pdeathsig TERM bash -c 'trap "rm -rf \"\$0\"; exit 0" TERM; while :; do sleep 1 & wait $!; done' \
  "$scratch" &
pids+=($!)

mkdir -p "$scratch"/{home,config,cache,data,state,runtime}
chmod 700 "$scratch/runtime"

# Nothing of the caller's buses, display or settings leaks in.
unset WAYLAND_DISPLAY DBUS_SESSION_BUS_ADDRESS AT_SPI_BUS_ADDRESS XAUTHORITY QT_ACCESSIBILITY \
  NO_AT_BRIDGE SESSION_MANAGER
export HOME="$scratch/home" XDG_CONFIG_HOME="$scratch/config" XDG_CACHE_HOME="$scratch/cache" \
  XDG_DATA_HOME="$scratch/data" XDG_STATE_HOME="$scratch/state" XDG_RUNTIME_DIR="$scratch/runtime" \
  GSETTINGS_BACKEND=memory

setpriv --pdeathsig TERM Xvfb -displayfd 3 -noreset -nolisten tcp -screen 0 1280x1024x24 \
  -ardelay "$repeat_delay_ms" 3>"$scratch/display" 2>"$scratch/xvfb.log" &
pids+=($!)
xvfb_pid=$!
display_ready() {
  alive "$xvfb_pid" || die "Xvfb ended: $(tail -n 5 "$scratch/xvfb.log")"
  first_line_in "$scratch/display"
}
wait_for display_ready || die "Xvfb did not report a display within ${timeout_s} s"
DISPLAY=":$(head -n 1 "$scratch/display")"
export DISPLAY

setpriv --pdeathsig TERM dbus-daemon --session --nofork --nopidfile \
  --address="unix:path=$scratch/runtime/bus" --print-address=4 4>"$scratch/bus" &
pids+=($!)
bus_pid=$!
bus_ready() {
  alive "$bus_pid" || die "the session dbus-daemon ended"
  first_line_in "$scratch/bus"
}
wait_for bus_ready || die "the session dbus-daemon did not report its address within ${timeout_s} s"
DBUS_SESSION_BUS_ADDRESS="$(head -n 1 "$scratch/bus")"
export DBUS_SESSION_BUS_ADDRESS

# The accessibility bus; the registry is started on demand by that bus. Their messages go
# to standard error: standard output is the command's.
setpriv --pdeathsig TERM /usr/libexec/at-spi-bus-launcher --launch-immediately >&2 &
pids+=($!)
launcher_pid=$!
bus_address_on_root() {
  alive "$launcher_pid" || die "at-spi-bus-launcher ended"
  xprop -root AT_SPI_BUS 2>/dev/null | grep -q '= "unix:'
}
wait_for bus_address_on_root ||
  die "AT_SPI_BUS did not appear on the root window of $DISPLAY within ${timeout_s} s"

setpriv --pdeathsig TERM openbox --sm-disable >"$scratch/openbox.log" 2>&1 &
pids+=($!)
openbox_pid=$!
wm_running() {
  alive "$openbox_pid" || die "openbox ended: $(tail -n 5 "$scratch/openbox.log")"
  xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id'
}
wait_for wm_running || die "openbox did not start within ${timeout_s} s"

# Over CTest's offscreen platform: this is a real X server.
export QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1 QT_QPA_PLATFORM=xcb

# In the background and waited for, so that a signal reaches the traps at once.
setpriv --pdeathsig TERM "$@" &
command_pid=$!
pids+=("$command_pid")
status=0
wait "$command_pid" || status=$?
unset 'pids[${#pids[@]}-1]'
exit "$status"
