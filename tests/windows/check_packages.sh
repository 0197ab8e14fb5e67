#!/usr/bin/env bash
# Checks the two Windows packages as a user meets them, under wine in a new, clean prefix
# with wine's menu builder off and a home folder of its own, so that nothing is written
# outside the work folder: the zip unpacked and run in place (a join through the window's
# command line and through trevo-cli.exe, its README.txt and LICENSE.txt), and the installer
# run silently (/S) for a user whose profile is named in Greek with an accent: the program in
# the user's programs folder with its Start-menu entry, the settings in the user's own folder,
# the file types in the user's classes, a join through it;
# installing again keeps the user's settings and follows /ASSOCIATE=0 or 1; then the
# uninstaller removes the file types that open its trevo.exe (not another program's) and
# keeps the settings, after which nothing else of Trevo is left. The installer carries the
# program's icon and says it is DPI aware; the NSIS script CPack made, when given, has no
# licence page and a finish page that can start Trevo.
#   check_packages.sh ZIP INSTALLER WORK_FOLDER [NSIS_SCRIPT]
set -euo pipefail
zip=$1
installer=$2
work=$3
nsis_script=${4:-}

# Wine names the user's profile after USER: a name with a Greek letter and an accent, as many
# users' accounts have, so that the installer's default folder and the user's settings lie
# under such a name.
export USER="Γιώργος_José" LOGNAME="Γιώργος_José"
check=check_packages first_display=121
# shellcheck source=clean_prefix.sh
source "$(dirname "$0")/clean_prefix.sh"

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
  lang/default.it.po platforms/qwindows.dll Qt6Widgets.dll README.txt LICENSE.txt; do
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
# What the installer file itself shows: the program's icon (an image of trevo.exe's icon
# among the installer's own icons) and a manifest that declares DPI awareness.
if ! python3 - "$installer" "$folder/trevo.exe" <<'PY'; then
import re, sys
def pngs(path):
    data = open(path, "rb").read()
    return {m.group(0) for m in re.finditer(rb"\x89PNG\r\n\x1a\n.*?IEND\xaeB`\x82", data, re.S)}
sys.exit(0 if pngs(sys.argv[1]) & pngs(sys.argv[2]) else 1)
PY
  fail "the installer does not carry the program's icon"
fi
grep -aEq "<dpiAware( [^>]*)?>true</dpiAware>" "$installer" || fail "the installer declares no DPI awareness"
if [ -n "$nsis_script" ]; then
  if grep -q "MUI_PAGE_LICENSE" "$nsis_script"; then
    fail "the installer shows a licence page, though no licence has been published"
  fi
  grep -q '^!define MUI_FINISHPAGE_RUN ' "$nsis_script" ||
    fail "the installer's finish page cannot start Trevo"
fi

snapshot() {
  (cd "$WINEPREFIX/drive_c" && find . -path ./windows -prune -o -print | LC_ALL=C sort)
  "$wine_cmd" reg query 'HKCU\Software\Microsoft\Windows\CurrentVersion\Uninstall' /s 2>/dev/null |
    tr -d '\r' | grep -i trevo || true
  for root in 'HKCU\Software\Classes' 'HKLM\Software\Classes'; do
    for key in .lofi .lofx lofi_auto_file lofx_auto_file; do
      if "$wine_cmd" reg query "$root\\$key" /s >/dev/null 2>&1; then
        echo "key $root\\$key (trevo)"
      fi
    done
  done
}
# The default value of a key, or nothing when the key is missing. reg query prints in the
# console's code page, which turns the letters of a Greek user's folder into question marks;
# reg export writes UTF-16.
default_value() {
  local exported="$work/value.reg"
  rm -f "$exported"
  "$wine_cmd" reg export "$1" "$(windows_path "$exported")" /y >/dev/null 2>&1 || return 0
  iconv -f UTF-16 -t UTF-8 "$exported" | tr -d '\r' |
    awk '/^\[/ { if (seen) exit; seen = 1; next } seen && /^@="/ { print; exit }' |
    sed -e 's/^@="//' -e 's/"$//' -e 's/\\"/"/g' -e 's/\\\\/\\/g'
}
installed="$user_folder/AppData/Local/Programs/Trevo"
installed_windows="C:\\users\\$(basename "$user_folder")\\AppData\\Local\\Programs\\Trevo"
settings="$user_folder/AppData/Local/Trevo/Settings.ini"
classes='HKCU\Software\Classes'
# The six keys the window's Settings page writes, for this installation; or none of them.
check_associated() { # label
  local label=$1 type
  for type in lofi lofx; do
    [ "$(default_value "$classes\\.$type")" = "${type}_auto_file" ] ||
      fail "$label: .$type is not ${type}_auto_file in the user's classes"
    [ "$(default_value "$classes\\${type}_auto_file\\shell\\open\\command")" = \
      "\"$installed_windows\\trevo.exe\" loadlofi \"%1\"" ] ||
      fail "$label: ${type}_auto_file opens with '$(default_value "$classes\\${type}_auto_file\\shell\\open\\command")'"
    [ "$(default_value "$classes\\${type}_auto_file\\DefaultIcon")" = "$installed_windows\\$type.ico" ] ||
      fail "$label: ${type}_auto_file's icon is '$(default_value "$classes\\${type}_auto_file\\DefaultIcon")'"
    if "$wine_cmd" reg query "HKLM\\Software\\Classes\\.$type" >/dev/null 2>&1; then
      fail "$label: .$type was written into the machine's classes"
    fi
  done
}
check_not_associated() { # label
  local key
  for key in .lofi .lofx lofi_auto_file lofx_auto_file; do
    if "$wine_cmd" reg query "$classes\\$key" >/dev/null 2>&1; then
      fail "$1: $classes\\$key is there"
    fi
  done
}
setting() { if [ -f "$settings" ]; then tr -d '\r' <"$settings" | sed -n "s/^$1=//p"; fi; }
install_silently() { # label, options...
  local label=$1 status=0
  shift
  timeout 300 "$wine_cmd" "$installer" /S "$@" >"$work/install.log" 2>&1 || status=$?
  "$wineserver_cmd" -w || true
  [ "$status" -eq 0 ] || fail "$label: the installer ended with status $status"
}

snapshot >"$work/before"
install_silently "first installation"
[ -f "$installed/trevo.exe" ] || fail "nothing installed in $installed"
menu="$user_folder/AppData/Roaming/Microsoft/Windows/Start Menu/Programs/Trevo"
[ -f "$menu/Trevo.lnk" ] || fail "no Start-menu entry $menu/Trevo.lnk"
[ -f "$installed/Uninstall.exe" ] || fail "no uninstaller in $installed"
# The settings are the user's, outside the program folder, and say that the types are Trevo's.
[ ! -e "$installed/Settings.ini" ] || fail "the installer put a Settings.ini beside the program"
[ -f "$settings" ] || fail "the installer wrote no $settings"
[ "$(setting AssociateLOFix)" = "-1" ] ||
  fail "first installation: AssociateLOFix is '$(setting AssociateLOFix)', not -1"
check_associated "first installation"
if [ -f "$installed/trevo.exe" ]; then
  check_join installed "$installed" trevo.exe
  check_join installed "$installed" trevo-cli.exe
fi

# A reinstall or an upgrade keeps the user's settings; the box follows /ASSOCIATE and, without
# it, what the settings say.
if [ -f "$settings" ]; then printf 'KeptByTest=1\r\n' >>"$settings"; fi
install_silently "reinstall without the types" /ASSOCIATE=0
[ "$(setting KeptByTest)" = "1" ] || fail "a reinstall replaced the user's settings"
[ "$(setting AssociateLOFix)" = "0" ] ||
  fail "reinstall without the types: AssociateLOFix is '$(setting AssociateLOFix)', not 0"
check_not_associated "reinstall without the types"
install_silently "reinstall as the settings say"
check_not_associated "reinstall as the settings say"
install_silently "reinstall with the types" /ASSOCIATE=1
[ "$(setting KeptByTest)" = "1" ] || fail "a reinstall replaced the user's settings"
[ "$(setting AssociateLOFix)" = "-1" ] ||
  fail "reinstall with the types: AssociateLOFix is '$(setting AssociateLOFix)', not -1"
check_associated "reinstall with the types"

# Another program took .lofx over: the uninstaller leaves that type alone.
other='"C:\Other\trevo.exe" loadlofi "%1"'
"$wine_cmd" reg add "$classes\\lofx_auto_file\\shell\\open\\command" /ve /d "$other" /f >/dev/null 2>&1
if [ -f "$installed/Uninstall.exe" ]; then
  status=0
  timeout 300 "$wine_cmd" "$installed/Uninstall.exe" /S >"$work/uninstall.log" 2>&1 || status=$?
  # The uninstaller runs a copy of itself and ends at once; wait for the copy.
  "$wineserver_cmd" -w || true
  timeout 10 "$wineserver_cmd" -p </dev/null >/dev/null 2>&1 || true
  [ "$status" -eq 0 ] || fail "the uninstaller ended with status $status"
fi
for key in .lofi lofi_auto_file; do
  if "$wine_cmd" reg query "$classes\\$key" >/dev/null 2>&1; then
    fail "the uninstaller left $classes\\$key, which opened its trevo.exe"
  fi
done
[ "$(default_value "$classes\\lofx_auto_file\\shell\\open\\command")" = "$other" ] ||
  fail "the uninstaller removed the .lofx type of another program"
[ "$(default_value "$classes\\.lofx")" = "lofx_auto_file" ] ||
  fail "the uninstaller removed .lofx, which another program's type holds"
"$wine_cmd" reg delete "$classes\\.lofx" /f >/dev/null 2>&1 || true
"$wine_cmd" reg delete "$classes\\lofx_auto_file" /f >/dev/null 2>&1 || true
# A silent uninstall keeps the user's settings (an interactive one asks).
[ "$(setting KeptByTest)" = "1" ] || fail "the uninstaller removed the user's settings"
rm -rf "$(dirname "$settings")"
snapshot >"$work/after"
if ! diff "$work/before" "$work/after" | grep -i trevo >"$work/left"; then
  echo "check_packages: the uninstaller left nothing of Trevo but the user's settings"
else
  fail "left after uninstalling: $(cat "$work/left")"
fi
left_home="$(find "$HOME" -mindepth 1 | head -n 5)"
[ -z "$left_home" ] || fail "wine wrote outside its prefix: $left_home"

if [ "$failures" -ne 0 ]; then
  echo "check_packages: FAILED ($failures checks)"
  exit 1
fi
echo "check_packages: passed"
