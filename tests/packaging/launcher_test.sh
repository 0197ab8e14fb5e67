#!/bin/sh
# The launcher bin/trevo, configured to start a stand-in program with stand-in defaults
# (packaging/CMakeLists.txt writes that copy into FOLDER):
#   sh launcher_test.sh FOLDER
# Checks what a user would notice: the first start puts the default settings into the
# user's folder (made for the user alone), a file that is there is never replaced, the XDG
# rules choose the folder, and the program gets every argument and gives its exit status.
set -eu
folder=$(cd "$1" && pwd)
launcher=$folder/trevo
work=$(mktemp -d)
trap 'rm -rf -- "$work"' EXIT
failures=0
fail() {
    printf 'FAIL: %s\n' "$1" >&2
    failures=$((failures + 1))
}

# The stand-in program records its arguments (each ended by a zero byte) and ends with
# the status it is asked for.
cat >"$folder/program" <<'PROGRAM'
#!/bin/sh
for argument in "$@"; do printf '%s\0' "$argument"; done >"$TREVO_TEST_RECORD"
exit "${TREVO_TEST_STATUS:-0}"
PROGRAM
chmod 755 "$folder/program"
printf '[Settings]\nEnableHashing=-1\n; the delivered defaults\n' >"$folder/Settings.ini"

# Runs the launcher in a clean environment; extra NAME=VALUE words come before "--".
launch() {
    set -- env -i PATH="$PATH" TREVO_TEST_RECORD="$work/record" "$@"
    "$@"
}

# 1. A first start with XDG_DATA_HOME naming a folder that does not exist yet. The arguments
#    include words a shell would expand; they must arrive as written.
mkdir "$work/home"
status=0
# shellcheck disable=SC2016
launch HOME="$work/home" XDG_DATA_HOME="$work/data" TREVO_TEST_STATUS=3 \
    "$launcher" join "a file.txt" "" "*" "-platform" '$(touch x)' "two
lines" "--" "ü" || status=$?
[ "$status" -eq 3 ] || fail "the program's exit status 3 came back as $status"
# shellcheck disable=SC2016
printf '%s\0' join "a file.txt" "" "*" "-platform" '$(touch x)' "two
lines" "--" "ü" >"$work/expected"
cmp -s "$work/expected" "$work/record" || fail "the arguments did not reach the program unchanged"
cmp -s "$folder/Settings.ini" "$work/data/Trevo/Settings.ini" ||
    fail "the defaults were not copied into \$XDG_DATA_HOME/Trevo/"
[ "$(stat -c %a "$work/data/Trevo")" = 700 ] || fail "the new Trevo folder is not mode 700"
[ "$(stat -c %a "$work/data")" = 700 ] || fail "the new data folder is not mode 700"
[ "$(ls -A "$work/data/Trevo")" = Settings.ini ] || fail "more than Settings.ini was left: $(ls -A "$work/data/Trevo")"
[ ! -e "$work/home/.local" ] || fail "the home folder was written although XDG_DATA_HOME is set"
if [ -e x ] || [ -e "$work/x" ]; then fail "an argument was run as a command"; fi

# 2. A file that is there is never replaced, and a folder that is there keeps its mode.
printf '[Settings]\nLanguage=2\n' >"$work/data/Trevo/Settings.ini"
chmod 755 "$work/data/Trevo"
launch HOME="$work/home" XDG_DATA_HOME="$work/data" "$launcher" || fail "a second start failed"
[ "$(cat "$work/data/Trevo/Settings.ini")" = "$(printf '[Settings]\nLanguage=2')" ] ||
    fail "an existing Settings.ini was changed"
[ "$(stat -c %a "$work/data/Trevo")" = 755 ] || fail "an existing folder's mode was changed"
[ ! -s "$work/record" ] || fail "arguments reached the program although none were given"

# 3. A relative XDG_DATA_HOME is ignored: ~/.local/share is used.
mkdir "$work/cwd"
(cd "$work/cwd" && launch HOME="$work/home" XDG_DATA_HOME="relative/data" "$launcher" x) ||
    fail "a start with a relative XDG_DATA_HOME failed"
cmp -s "$folder/Settings.ini" "$work/home/.local/share/Trevo/Settings.ini" ||
    fail "with a relative XDG_DATA_HOME the defaults did not go to ~/.local/share/Trevo/"
[ ! -e "$work/cwd/relative" ] || fail "the relative XDG_DATA_HOME was used"

# 4. Without XDG_DATA_HOME: ~/.local/share/Trevo/ (here made by the previous start).
rm -rf "$work/home/.local"
launch HOME="$work/home" "$launcher" x || fail "a start without XDG_DATA_HOME failed"
cmp -s "$folder/Settings.ini" "$work/home/.local/share/Trevo/Settings.ini" ||
    fail "without XDG_DATA_HOME the defaults did not go to ~/.local/share/Trevo/"

# 5. A link under the name, even one that leads nowhere, counts as a file that is there.
mkdir -p "$work/linked/Trevo"
ln -s "$work/nowhere" "$work/linked/Trevo/Settings.ini"
launch HOME="$work/home" XDG_DATA_HOME="$work/linked" "$launcher" || fail "a start with a link failed"
if [ ! -L "$work/linked/Trevo/Settings.ini" ] || [ -e "$work/nowhere" ]; then
    fail "a link named Settings.ini was replaced or followed"
fi

# 6. A folder that cannot be made: the launcher says so and still starts the program,
#    which then tells why it cannot start.
: >"$work/not-a-folder"
status=0
launch HOME="$work/home" XDG_DATA_HOME="$work/not-a-folder" TREVO_TEST_STATUS=3 \
    "$launcher" y 2>"$work/stderr" || status=$?
[ "$status" -eq 3 ] || fail "the program did not run after a failed copy (status $status)"
grep -q "could not copy" "$work/stderr" || fail "a failed copy was not reported: $(cat "$work/stderr")"

if [ "$failures" -ne 0 ]; then
    printf '%s check(s) of the launcher failed\n' "$failures" >&2
    exit 1
fi
echo "launcher: all checks passed"
