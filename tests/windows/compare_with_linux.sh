#!/usr/bin/env bash
# Runs one table of jobs with the Windows programs under wine and with the Linux build, each on
# its own copy of the same input files, and compares every output byte for byte (the logs
# aside, which hold times): joins into LOF+LOFi and into a LOFx, extractions of both, and
# splits by count and by size, over names in Greek, with accents, with spaces and with
# names that look like Windows' reserved ones or like options.
#   compare_with_linux.sh WINE WINDOWS_PROGRAM_FOLDER LINUX_PROGRAM_FOLDER WORK_FOLDER
# Needs WINEPREFIX and DISPLAY set for wine, as scripts/test-windows sets them.
set -euo pipefail
wine=$1
windows_bin=$2
linux_bin=$3
work=$4

rm -rf "$work"
mkdir -p "$work"

# Each side runs from its own copy of its program folder, whose Settings.ini a job may change.
copy_program() {
  local from=$1 to=$2
  mkdir -p "$to"
  cp -r "$from"/. "$to"/
}
copy_program "$windows_bin" "$work/windows-program"
copy_program "$linux_bin" "$work/linux-program"

settings() { # folder, GenerateLOFx value
  printf '[Settings]\r\nEnableHashing=-1\r\nLanguage=0\r\nAssociateLOFix=0\r\nRunMinimized=0\r\nCloseWhenDone=0\r\nGenerateLOFx=%s\r\nGenerateLog=0\r\n' \
    "$2" >"$1/Settings.ini"
}

# The inputs: the same bytes for both sides.
inputs="$work/inputs"
mkdir -p "$inputs"
names=("Ελληνικά αρχεία.txt" "café résumé.bin" "CONsole.log" "nul_.dat" "Aux-notes" "-platform"
  "[1]x.txt" "empty")
sizes=(5000 70001 1 2048 4096 3 777 0)
for i in "${!names[@]}"; do
  head -c "${sizes[$i]}" /dev/urandom >"$inputs/${names[$i]}"
done
head -c 300001 /dev/urandom >"$inputs/Ωmega split.bin"

windows_path() { # a Unix path as wine's Z: drive sees it
  printf 'Z:%s' "${1//\//\\}"
}

run_windows() { # program (trevo.exe or trevo-cli.exe), arguments...
  local program=$1
  shift
  timeout 300 "$wine" "$work/windows-program/$program" "$@" >>"$work/windows.log" 2>&1
}
run_linux() {
  local program=$1
  shift
  QT_QPA_PLATFORM=offscreen timeout 300 "$work/linux-program/$program" "$@" \
    >>"$work/linux.log" 2>&1
}

failures=0
compare() { # job name, folder of the Linux side, folder of the Windows side
  local job=$1 left=$2 right=$3
  local listing_left listing_right
  listing_left="$(cd "$left" && find . -type f ! -name Extraction.log ! -name Split.log \
    ! -name '*.lof.log' | LC_ALL=C sort)"
  listing_right="$(cd "$right" && find . -type f ! -name Extraction.log ! -name Split.log \
    ! -name '*.lof.log' | LC_ALL=C sort)"
  if [ "$listing_left" != "$listing_right" ]; then
    echo "compare: $job: the files differ"
    diff <(echo "$listing_left") <(echo "$listing_right") || true
    failures=$((failures + 1))
    return
  fi
  local count=0
  while IFS= read -r file; do
    [ -n "$file" ] || continue
    count=$((count + 1))
    if ! cmp -s "$left/$file" "$right/$file"; then
      echo "compare: $job: $file differs"
      failures=$((failures + 1))
      return
    fi
  done <<<"$listing_left"
  echo "compare: $job: $count files byte-equal"
}

# A job folder per side with a fresh copy of the inputs.
fresh() { # job name -> prints nothing; makes $work/<job>/{linux,windows}
  rm -rf "${work:?}/$1"
  mkdir -p "$work/$1/linux" "$work/$1/windows"
  cp -r "$inputs"/. "$work/$1/linux"/
  cp -r "$inputs"/. "$work/$1/windows"/
}

join_args() { # side folder, path form (unix or windows)
  local folder=$1 form=$2 name
  for name in "${names[@]}"; do
    if [ "$form" = windows ]; then windows_path "$folder/$name"; else printf '%s' "$folder/$name"; fi
    printf '\0'
  done
}

for program in trevo trevo-cli; do
  for kind in lofi lofx; do
    job="$program join $kind"
    fresh "$job"
    l="$work/$job/linux"
    w="$work/$job/windows"
    mapfile -d '' linux_files < <(join_args "$l" unix)
    mapfile -d '' windows_files < <(join_args "$w" windows)
    if [ "$program" = trevo ]; then
      settings "$work/linux-program" "$([ $kind = lofx ] && echo -1 || echo 0)"
      settings "$work/windows-program" "$([ $kind = lofx ] && echo -1 || echo 0)"
      run_linux trevo join "${linux_files[@]}" || true
      run_windows trevo.exe join "${windows_files[@]}" || true
    else
      extra=()
      [ $kind = lofx ] && extra=(--lofx)
      run_linux trevo-cli join "${extra[@]}" -- "${linux_files[@]}" || true
      run_windows trevo-cli.exe join "${extra[@]}" -- "${windows_files[@]}" || true
    fi
    compare "$job" "$l" "$w"

    # The set just made, extracted by the same program into a folder of its own.
    set_name="${names[0]}.$kind"
    job="$program extract $kind"
    mkdir -p "$l/out" "$w/out"
    if [ "$program" = trevo ]; then
      run_linux trevo splitlof "$l/$set_name" "$l/out/" || true
      run_windows trevo.exe splitlof "$(windows_path "$w/$set_name")" "$(windows_path "$w/out")\\" || true
    else
      run_linux trevo-cli extract "$l/$set_name" -C "$l/out" || true
      run_windows trevo-cli.exe extract "$(windows_path "$w/$set_name")" -C "$(windows_path "$w/out")" || true
    fi
    compare "$job" "$l/out" "$w/out"
  done
done
# The LOF+LOFi pair is named after the first file with .lof and .lofi.
settings "$work/linux-program" 0
settings "$work/windows-program" 0

job="trevo split by count"
fresh "$job"
l="$work/$job/linux"
w="$work/$job/windows"
mkdir -p "$l/parts" "$w/parts"
run_linux trevo splitfile 4 "$l/Ωmega split.bin" "$l/parts/" || true
run_windows trevo.exe splitfile 4 "$(windows_path "$w/Ωmega split.bin")" "$(windows_path "$w/parts")\\" || true
compare "$job" "$l/parts" "$w/parts"

for way in "-n 7" "-b 65536" "-b 100KiB"; do
  job="trevo-cli split $way"
  fresh "$job"
  l="$work/$job/linux"
  w="$work/$job/windows"
  mkdir -p "$l/parts" "$w/parts"
  # shellcheck disable=SC2086 # the option and its value are two words
  run_linux trevo-cli split $way --no-manifest -C "$l/parts" "$l/Ωmega split.bin" || true
  # shellcheck disable=SC2086
  run_windows trevo-cli.exe split $way --no-manifest -C "$(windows_path "$w/parts")" \
    "$(windows_path "$w/Ωmega split.bin")" || true
  compare "$job" "$l/parts" "$w/parts"
done

# The rebuild scripts beside the parts are the same text from both builds. Wine's certutil
# prints no digest, so FILE.join.bat run here must refuse its rebuild and leave no file of
# the name (tests/windows/join_bat_test.sh runs it with a certutil that prints one).
job="trevo-cli split --scripts"
fresh "$job"
l="$work/$job/linux"
w="$work/$job/windows"
cp "$inputs/Ωmega split.bin" "$l/plain.bin"
cp "$inputs/Ωmega split.bin" "$w/plain.bin"
mkdir -p "$l/parts" "$w/parts"
run_linux trevo-cli split -n 3 --scripts -C "$l/parts" "$l/plain.bin" || true
run_windows trevo-cli.exe split -n 3 --scripts -C "$(windows_path "$w/parts")" \
  "$(windows_path "$w/plain.bin")" || true
compare "$job" "$l/parts" "$w/parts"
bat_status=0
(cd "$w/parts" && timeout 120 "$wine" cmd /c plain.bin.join.bat </dev/null \
  >>"$work/windows.log" 2>&1) || bat_status=$?
if [ "$bat_status" -ne 0 ] && [ ! -e "$w/parts/plain.bin" ]; then
  echo "compare: plain.bin.join.bat under wine cmd refused a rebuild it could not check"
else
  echo "compare: plain.bin.join.bat under wine cmd passed a rebuild without a digest" \
    "(status $bat_status)"
  failures=$((failures + 1))
fi

# A folder given with "/" is echoed as given, also on Windows.
mkdir -p "$w/echo"
timeout 120 "$wine" "$work/windows-program/trevo-cli.exe" split -n 2 -C "Z:$w/echo" \
  "$(windows_path "$w/plain.bin")" >"$work/echo.txt" 2>&1 || true
if tr -d '\r' <"$work/echo.txt" | grep -qF " in Z:$w/echo/: plain.bin.001 to plain.bin.002."; then
  echo "compare: a folder given with / is echoed as given"
else
  echo "compare: a folder given with / is not echoed as given: $(tr -d '\r' <"$work/echo.txt")"
  failures=$((failures + 1))
fi

# The log is in the system's ANSI code page, as the registry of the prefix gives it.
acp="$("$wine" reg query 'HKLM\System\CurrentControlSet\Control\Nls\CodePage' /v ACP 2>/dev/null |
  tr -d '\r' | sed -n 's/.*REG_SZ[[:space:]]*\([0-9]*\).*/\1/p')"
job="trevo-cli join --log"
fresh "$job"
w="$work/$job/windows"
run_windows trevo-cli.exe join --log "$(windows_path "$w/${names[1]}")" \
  "$(windows_path "$w/${names[0]}")" || true
if [ "$acp" = 65001 ]; then
  expected="${names[1]}"
else
  expected="$(printf '%s' "${names[1]}" | iconv -f UTF-8 -t "CP$acp" 2>/dev/null || true)"
fi
if [ -z "$expected" ]; then
  echo "compare: log code page: skipped (code page '$acp' lacks the name's letters)"
elif grep -qF "Start creating Z:" "$w/${names[1]}.lof.log" &&
  grep -qF "$expected" "$w/${names[1]}.lof.log" &&
  { [ "$acp" = 65001 ] || ! grep -qF "${names[1]}" "$w/${names[1]}.lof.log"; }; then
  echo "compare: the log is written in code page $acp"
else
  echo "compare: the log is not in code page $acp: $(head -n 1 "$w/${names[1]}.lof.log" | cat -v)"
  failures=$((failures + 1))
fi

# Names written to a console come out as they are: under a pseudo-terminal (script) wine
# gives the program a console, which trevo-cli writes to in UTF-16.
set_path="$(windows_path "$work/trevo-cli join lofi/windows/${names[0]}.lofi")"
console_log="$work/console.txt"
timeout 120 script -qec "$(printf '%q ' "$wine" "$work/windows-program/trevo-cli.exe" list \
  "$set_path")" "$console_log" >/dev/null 2>&1 || true
if grep -qF "${names[0]}" "$console_log" && grep -qF "${names[1]}" "$console_log"; then
  echo "compare: names listed on a console come out as they are"
else
  echo "compare: names listed on a console came out wrong: $(cat -v "$console_log")"
  failures=$((failures + 1))
fi

if [ $failures -gt 0 ]; then
  echo "compare: $failures jobs differ (program output in $work/linux.log and $work/windows.log)"
  exit 1
fi
echo "compare: every job byte-equal"
