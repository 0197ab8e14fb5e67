#!/bin/sh
# Runs a test program with a private session bus of its own (dbus-run-session), so that what
# it sends over the bus reaches no desktop. Ends with 77 (a skip for CTest) without one.
if ! command -v dbus-run-session >/dev/null 2>&1; then
  echo "with_session_bus.sh: dbus-run-session is not installed; skipped" >&2
  exit 77
fi
exec dbus-run-session -- "$@"
