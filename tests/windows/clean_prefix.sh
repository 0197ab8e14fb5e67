# Sourced by the package checks: a new, clean wine prefix in $work (which it empties first)
# with wine's menu builder off and a home folder of its own, so that a check writes nothing
# outside $work; an X server of its own for the programs' windows, stopped with the wine
# server when the check ends. The caller sets work, check (its name, for the messages) and
# first_display (the first X display number it may take), and exports anything wine reads
# as the prefix is made (USER names the profile) before it sources this.
# Gives: wine_cmd, wineserver_cmd, fail and failures, windows_path.

wine_cmd=""
for candidate in wine64 /usr/lib/wine/wine64 wine; do
  if command -v "$candidate" >/dev/null 2>&1; then
    wine_cmd="$(command -v "$candidate")"
    break
  fi
done
wineserver_cmd=""
for candidate in wineserver /usr/lib/wine/wineserver64 /usr/lib/wine/wineserver; do
  if command -v "$candidate" >/dev/null 2>&1; then
    wineserver_cmd="$(command -v "$candidate")"
    break
  fi
done

rm -rf "$work"
mkdir -p "$work"
export WINEPREFIX="$work/wineprefix"
export WINEDEBUG=-all
export WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d"
export WINEARCH=win64
# Wine writes menu entries and file types of the desktop under the home folder; with the
# menu builder off it writes none, which a check may make sure of.
export HOME="$work/home"
mkdir -p "$HOME"

failures=0
fail() {
  echo "$check: FAIL: $*" >&2
  failures=$((failures + 1))
}

display=""
xvfb_pid=""
for number in $(seq "$first_display" $((first_display + 29))); do
  [ -e "/tmp/.X$number-lock" ] && continue
  Xvfb ":$number" -screen 0 1280x1024x24 -nolisten tcp >/dev/null 2>&1 &
  xvfb_pid=$!
  sleep 0.5
  if kill -0 "$xvfb_pid" 2>/dev/null; then
    display=":$number"
    break
  fi
done
cleanup() {
  "$wineserver_cmd" -k >/dev/null 2>&1 || true
  if [ -n "$xvfb_pid" ]; then kill "$xvfb_pid" 2>/dev/null || true; fi
}
trap cleanup EXIT
[ -n "$display" ] || {
  echo "$check: could not start Xvfb" >&2
  exit 1
}
export DISPLAY="$display"

echo "$check: creating a clean wine prefix"
"$wine_cmd" wineboot --init >/dev/null 2>&1 || true
timeout 10 "$wineserver_cmd" -p </dev/null >/dev/null 2>&1 || true

windows_path() { printf 'Z:%s' "${1//\//\\}"; }
