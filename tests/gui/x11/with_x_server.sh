#!/bin/sh
# Runs a test program on a real X server with a window manager, as a desktop user has them:
# a private Xvfb display with openbox on it, driven by xdotool from the test. Ends with 77
# (a skip for CTest) where one of the three is missing.
set -u
for program in Xvfb openbox xdotool; do
  if ! command -v "$program" >/dev/null 2>&1; then
    echo "with_x_server.sh: $program is not installed; skipped" >&2
    exit 77
  fi
done
work=$(mktemp -d)
trap 'kill "$wm" "$server" 2>/dev/null; wait 2>/dev/null; rm -rf "$work"' EXIT
# Xvfb picks a free display and writes its number once it accepts connections.
Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$work/display" 2>"$work/xvfb.log" &
server=$!
for _ in $(seq 100); do
  [ -s "$work/display" ] && break
  sleep 0.05
done
if [ ! -s "$work/display" ]; then
  echo "with_x_server.sh: Xvfb did not start" >&2
  cat "$work/xvfb.log" >&2
  exit 1
fi
DISPLAY=":$(cat "$work/display")"
export DISPLAY
openbox --config-file /dev/null >"$work/openbox.log" 2>&1 &
wm=$!
# The window manager is up once it has set the root window's supporting-check property.
for _ in $(seq 100); do
  xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q "window id" && break
  sleep 0.05
done
mkdir -m 700 "$work/runtime"
XDG_RUNTIME_DIR="$work/runtime" QT_QPA_PLATFORM=xcb "$@"
