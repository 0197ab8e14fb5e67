#!/usr/bin/env bash
# Checks the two Windows packages as a user meets them, under wine in a new, clean prefix:
# the zip unpacked and run in place (a join through the window's command line and through
# trevo-cli.exe), and the installer run silently (/S): the program in the user's programs
# folder with its Start-menu entry, a join through it, then the uninstaller, after which
# nothing of Trevo is left.
#   check_packages.sh ZIP INSTALLER WORK_FOLDER
set -euo pipefail
zip=$1
installer=$2
work=$3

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
export WINEDLLOVERRIDES="mscoree,mshtml="
export WINEARCH=win64

failures=0
fail() {
  echo "check_packages: FAIL: $*" >&2
  failures=$((failures + 1))
}

display=""
xvfb_pid=""
for number in $(seq 121 150); do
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
  echo "check_packages: could not start Xvfb" >&2
  exit 1
}
export DISPLAY="$display"

echo "check_packages: creating a clean wine prefix"
"$wine_cmd" wineboot --init >/dev/null 2>&1 || true
timeout 10 "$wineserver_cmd" -p </dev/null >/dev/null 2>&1 || true

windows_path() { printf 'Z:%s' "${1//\//\\}"; }

# Joins two files with a program of the package: trevo.exe or trevo-cli.exe in folder.
check_join() { # label, folder, program
  local label=$1 folder=$2 program=$3 data="$work/data-$RANDOM"
  mkdir -p "$data"
  printf 'first part, ' >"$data/café α.txt"
  printf 'second part\n' >"$data/b.txt"
  local status=0
  timeout 120 "$wine_cmd" "$folder/$program" join "$(windows_path "$data/café α.txt")" \
    "$(windows_path "$data/b.txt")" >"$data/run.log" 2>&1 || status=$?
  [ "$status" -eq 0 ] || fail "$label: $program join ended with status $status: $(tr -d '\r' <"$data/run.log")"
  if ! cmp -s <(cat "$data/café α.txt" "$data/b.txt") "$data/café α.txt.lof"; then
    fail "$label: $program wrote no right LOF"
  fi
  [ -s "$data/café α.txt.lofi" ] || fail "$label: $program wrote no LOFi"
  echo "check_packages: $label: $program join done"
}

# ---- the zip --------------------------------------------------------------------------------
mkdir -p "$work/unzipped"
unzip -q "$zip" -d "$work/unzipped"
folder="$(find "$work/unzipped" -mindepth 1 -maxdepth 1 -type d)"
for file in trevo.exe trevo-cli.exe Settings.ini lofi.ico lofx.ico lang/default.el.po \
  lang/default.it.po platforms/qwindows.dll Qt6Widgets.dll; do
  [ -f "$folder/$file" ] || fail "the zip has no $file"
done
check_join zip "$folder" trevo.exe
check_join zip "$folder" trevo-cli.exe

user_folder="$(find "$WINEPREFIX/drive_c/users" -mindepth 1 -maxdepth 1 -type d ! -name Public | head -n 1)"

# Without a Settings.ini beside it the window takes the one in the user's local application
# data folder, %LOCALAPPDATA%\Trevo, and without either it does not start.
mv "$folder/Settings.ini" "$work/Settings.ini"
status=0
timeout 120 "$wine_cmd" "$folder/trevo.exe" join "$(windows_path "$work/Settings.ini")" \
  >/dev/null 2>&1 || status=$?
[ "$status" -eq 3 ] || fail "without any Settings.ini trevo.exe ended with status $status, not 3"
per_user="$user_folder/AppData/Local/Trevo"
mkdir -p "$per_user"
cp "$work/Settings.ini" "$per_user/Settings.ini"
check_join "per-user settings" "$folder" trevo.exe
[ ! -e "$folder/Settings.ini" ] || fail "the window wrote a Settings.ini beside itself"
rm -rf "$per_user"
mv "$work/Settings.ini" "$folder/Settings.ini"

# ---- the installer -------------------------------------------------------------------------
snapshot() {
  (cd "$WINEPREFIX/drive_c" && find . -path ./windows -prune -o -print | LC_ALL=C sort)
  "$wine_cmd" reg query 'HKCU\Software\Microsoft\Windows\CurrentVersion\Uninstall' /s 2>/dev/null |
    tr -d '\r' | grep -i trevo || true
}
snapshot >"$work/before"
status=0
timeout 300 "$wine_cmd" "$installer" /S >"$work/install.log" 2>&1 || status=$?
"$wineserver_cmd" -w || true
[ "$status" -eq 0 ] || fail "the installer ended with status $status"
installed="$user_folder/AppData/Local/Programs/Trevo"
[ -f "$installed/trevo.exe" ] || fail "nothing installed in $installed"
menu="$user_folder/AppData/Roaming/Microsoft/Windows/Start Menu/Programs/Trevo"
[ -f "$menu/Trevo.lnk" ] || fail "no Start-menu entry $menu/Trevo.lnk"
[ -f "$installed/Uninstall.exe" ] || fail "no uninstaller in $installed"
if [ -f "$installed/trevo.exe" ]; then
  check_join installed "$installed" trevo.exe
  check_join installed "$installed" trevo-cli.exe
fi
if [ -f "$installed/Uninstall.exe" ]; then
  status=0
  timeout 300 "$wine_cmd" "$installed/Uninstall.exe" /S >"$work/uninstall.log" 2>&1 || status=$?
  # The uninstaller runs a copy of itself and ends at once; wait for the copy.
  "$wineserver_cmd" -w || true
  timeout 10 "$wineserver_cmd" -p </dev/null >/dev/null 2>&1 || true
  [ "$status" -eq 0 ] || fail "the uninstaller ended with status $status"
fi
snapshot >"$work/after"
if ! diff "$work/before" "$work/after" | grep -i trevo >"$work/left"; then
  echo "check_packages: the uninstaller left nothing of Trevo"
else
  fail "left after uninstalling: $(cat "$work/left")"
fi

if [ "$failures" -ne 0 ]; then
  echo "check_packages: FAILED ($failures checks)"
  exit 1
fi
echo "check_packages: passed"
