#!/usr/bin/env bash
# The Windows zip unpacked into folders whose names are not ASCII, as in the profile of a
# user named with a Greek letter, an accent or an emoji, and run there under wine in a new,
# clean prefix: trevo.exe reads the Settings.ini and the Greek catalogue beside it and joins,
# and so does trevo-cli.exe.
#   zip_folder_names.sh ZIP WORK_FOLDER
set -euo pipefail
zip=$1
work=$2

check=zip_folder_names first_display=151
# shellcheck source=clean_prefix.sh
source "$(dirname "$0")/clean_prefix.sh"

mkdir -p "$work/unzipped"
unzip -q "$zip" -d "$work/unzipped"
unpacked="$(find "$work/unzipped" -mindepth 1 -maxdepth 1 -type d)"

for user in "Γιώργος" "José Müller" "party 🎉"; do
  failures_before=$failures
  folder="$work/users/$user/Programs/Trevo"
  mkdir -p "$(dirname "$folder")"
  cp -r "$unpacked" "$folder"
  # Greek texts and a log, so that the log shows which catalogue the window read.
  printf '[Settings]\r\nLanguage=1\r\nEnableHashing=0\r\nGenerateLog=-1\r\n' >"$folder/Settings.ini"
  data="$work/data/$user"
  mkdir -p "$data"
  printf 'first, ' >"$data/a.txt"
  printf 'second\n' >"$data/b.txt"
  for program in trevo.exe trevo-cli.exe; do
    rm -f "$data"/a.txt.lof*
    status=0
    timeout 120 "$wine_cmd" "$folder/$program" join "$(windows_path "$data/a.txt")" \
      "$(windows_path "$data/b.txt")" >"$data/run.log" 2>&1 || status=$?
    if [ "$status" -ne 0 ]; then
      fail "$user: $program join ended with status $status: $(tr -d '\r' <"$data/run.log")"
      continue
    fi
    cmp -s <(cat "$data/a.txt" "$data/b.txt") "$data/a.txt.lof" ||
      fail "$user: $program wrote no right LOF"
    [ -s "$data/a.txt.lofi" ] || fail "$user: $program wrote no LOFi"
    # The window wrote its log in Greek, from the catalogue beside it.
    if [ "$program" = trevo.exe ]; then
      if [ ! -f "$data/a.txt.lof.log" ]; then
        fail "$user: trevo.exe wrote no log, as the Settings.ini beside it asks"
      elif grep -q "Join done" "$data/a.txt.lof.log"; then
        fail "$user: trevo.exe did not read lang/default.el.po beside it"
      fi
    fi
  done
  # The window saved its settings back beside itself.
  grep -q '^SecretKey1=' "$folder/Settings.ini" ||
    fail "$user: trevo.exe did not save its settings beside it"
  [ "$failures" -ne "$failures_before" ] || echo "zip_folder_names: $user: both programs joined"
done

if [ "$failures" -ne 0 ]; then
  echo "zip_folder_names: FAILED ($failures checks)"
  exit 1
fi
echo "zip_folder_names: passed"
