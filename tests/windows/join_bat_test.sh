#!/usr/bin/env bash
# Runs FILE.join.bat under wine's cmd on parts that trevo-cli split wrote: a damaged or missing
# part is refused and leaves the file of the whole name as it was, and so is every rebuild
# when certutil prints no digest (wine's prints nothing and ends with status 0, and wine's
# findstr reports a match for any input); a certutil that prints the digest, in the form of
# current Windows or of older ones with spaces, lets a sound rebuild take its name, also in a
# folder given as the argument. A certutil.bat in the folder of the rebuild stands in for the
# real one there (cmd runs a program of the current folder first): it prints the digest of
# what the parts hold, as a real certutil would for the rebuild.
#   join_bat_test.sh WINE TREVO_CLI WORK_FOLDER
# TREVO_CLI is a trevo-cli of this machine: the scripts are the same text from every build.
set -euo pipefail
wine=$1
cli=$2
work=$3
rm -rf "$work"
mkdir -p "$work"

failures=0
fail() {
  echo "join_bat: FAIL: $*" >&2
  failures=$((failures + 1))
}
windows_path() { printf 'Z:%s' "${1//\//\\}"; }

original="$work/original.bin"
head -c 300000 /dev/urandom >"$original"
name="film & more 100%.bin"

# A stand-in for certutil that prints what a real one prints for a file with this digest.
fake_certutil() { # folder, digest line
  printf '@echo off\r\necho MD5 hash of %%3:\r\necho %s\r\necho CertUtil: -hashfile command completed successfully.\r\n' \
    "$2" >"$1/certutil.bat"
}

# One case: how the parts are spoilt, what certutil prints, where the rebuild goes, whether a
# good file of the name is there before, and whether the rebuild must pass.
run_case() { # label, damage (none|flip|missing), certutil (wine|digest|spaced|silent), output (parts|folder), existing (yes|no), passes (yes|no)
  local label=$1 damage=$2 certutil=$3 output=$4 existing=$5 passes=$6
  local dir="$work/$label"
  local parts="$dir/parts"
  mkdir -p "$parts"
  cp "$original" "$dir/$name"
  "$cli" split -n 3 --scripts -C "$parts" "$dir/$name" >/dev/null 2>&1 || {
    fail "$label: trevo-cli split failed"
    return
  }
  rm -f "$dir/$name"
  case "$damage" in
  flip) # one byte of the middle part turned into another
    python3 -c 'import sys; f = open(sys.argv[1], "r+b"); f.seek(1000); b = f.read(1); f.seek(1000); f.write(bytes([b[0] ^ 0xFF]))' \
      "$parts/$name.002" ;;
  missing) rm -f "$parts/$name.003" ;;
  esac
  local target_folder="$parts" args=()
  if [ "$output" = folder ]; then
    target_folder="$dir/out folder"
    mkdir -p "$target_folder"
    args=("$(windows_path "$target_folder")")
  fi
  local target="$target_folder/$name"
  if [ "$existing" = yes ]; then
    printf 'a good file of that name\n' >"$target"
  fi
  cp -p "$target" "$dir/before" 2>/dev/null || true
  local held=() number
  for number in 001 002 003; do
    [ -f "$parts/$name.$number" ] && held+=("$parts/$name.$number")
  done
  local rebuilt_digest
  rebuilt_digest="$(cat "${held[@]}" | md5sum | cut -c1-32)"
  case "$certutil" in
  digest) fake_certutil "$target_folder" "$rebuilt_digest" ;;
  spaced) fake_certutil "$target_folder" "$(printf '%s' "$rebuilt_digest" | sed 's/../& /g; s/ $//')" ;;
  silent) printf '@echo off\r\nexit /b 0\r\n' >"$target_folder/certutil.bat" ;;
  esac
  (ls -A "$parts"; ls -A "$target_folder") | sort >"$dir/names-before"

  # Started by another script, as a user's own script would (cmd /c takes a quoted name and
  # a quoted argument only inside one more pair of quotes, which wine's cmd does not strip).
  # Wine's cmd expands "%" and stumbles on "&" in an argument, so the folder has neither.
  local call
  call="call \"$(windows_path "$parts/$name.join.bat")\""
  if [ ${#args[@]} -gt 0 ]; then call="$call \"${args[0]}\""; fi
  printf '@echo off\r\n%s\r\nexit /b %%errorlevel%%\r\n' "${call//%/%%}" >"$dir/caller.bat"
  local status=0
  (cd "$dir" && timeout 120 "$wine" cmd /c caller.bat </dev/null >"$dir/output" 2>&1) ||
    status=$?
  local output_text
  output_text="$(tr -d '\r' <"$dir/output")"
  (ls -A "$parts"; ls -A "$target_folder") | sort >"$dir/names-after"

  if [ "$passes" = yes ]; then
    [ "$status" -eq 0 ] || fail "$label: status $status: $output_text"
    cmp -s "$original" "$target" || fail "$label: the rebuilt file is not the original"
    grep -qF ": OK" <<<"$output_text" || fail "$label: no OK: $output_text"
  else
    [ "$status" -ne 0 ] || fail "$label: a refused rebuild ended with status 0: $output_text"
    grep -qF "FAILED" <<<"$output_text" || fail "$label: no FAILED: $output_text"
    if [ "$existing" = yes ]; then
      cmp -s "$dir/before" "$target" || fail "$label: the existing file was changed"
    else
      [ ! -e "$target" ] || fail "$label: a refused rebuild left a file of the name"
    fi
  fi
  # Nothing else is left behind (no temporary), and the script does not wait for a key when
  # another script runs it.
  local added
  added="$(comm -13 "$dir/names-before" "$dir/names-after" | grep -vxF "$name" || true)"
  [ -z "$added" ] || fail "$label: left behind: $added"
  if grep -qi "press any key" <<<"$output_text"; then
    fail "$label: waited for a key when started by another script"
  fi
  echo "join_bat: $label: $([ "$passes" = yes ] && echo rebuilt || echo refused)"
}

# label                      damage   certutil output  existing passes
run_case damaged-part        flip     digest   parts   yes      no
run_case damaged-part-wine   flip     wine     parts   yes      no
run_case damaged-in-folder   flip     spaced   folder  yes      no
run_case missing-part        missing  digest   folder  no       no
run_case certutil-silent     none     silent   parts   yes      no
run_case certutil-of-wine    none     wine     folder  no       no
run_case digest              none     digest   parts   yes      yes
run_case digest-in-folder    none     digest   folder  yes      yes
run_case spaced-digest       none     spaced   folder  no       yes

if [ "$failures" -ne 0 ]; then
  echo "join_bat: FAILED ($failures checks)"
  exit 1
fi
echo "join_bat: passed"
