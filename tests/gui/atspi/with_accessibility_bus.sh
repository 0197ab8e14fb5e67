#!/bin/sh
# Runs a check of the window's accessibility tree as a screen reader sees it: a private
# session bus (whose accessibility bus the desktop's launcher starts on demand) and a private
# X server with a window manager. Ends with 77 (a skip for CTest) where a part is missing.
set -u
here=$(dirname "$0")
for program in dbus-run-session /usr/libexec/at-spi-bus-launcher; do
  if ! command -v "$program" >/dev/null 2>&1; then
    echo "with_accessibility_bus.sh: $program is not installed; skipped" >&2
    exit 77
  fi
done
# The system's Python, which has the system's AT-SPI bindings.
python=/usr/bin/python3
if ! "$python" -c 'import pyatspi' 2>/dev/null; then
  echo "with_accessibility_bus.sh: python3-pyatspi is not installed; skipped" >&2
  exit 77
fi
exec dbus-run-session -- "$here/../x11/with_x_server.sh" "$python" "$@"
