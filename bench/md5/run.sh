#!/usr/bin/env bash
# Times MD5 through HashFile against `openssl md5` (and md5sum) with hyperfine: one large
# file of SIZE_MIB MiB (default 1024), and 1000 small files hashed one after another, which
# shows that a finished digest is picked up at once rather than after a poll interval.
#   bench/md5/run.sh [SIZE_MIB] [SCRATCH]
# The paths go into hyperfine's command strings quoted for the shell (printf %q), so the
# scratch folder may hold spaces.
set -eu
here=$(cd "$(dirname "$0")" && pwd)
size_mib=${1:-1024}
scratch=${2:-$(mktemp -d /tmp/trevo-md5-bench.XXXXXX)}
build="$scratch/build"

cli=$("$here/../build_cli.sh" "$build" trevo_md5_cli)

input="$scratch/input.bin"
if [ ! -f "$input" ] || [ "$(stat -c %s "$input")" -ne $((size_mib * 1048576)) ]; then
    head -c $((size_mib * 1048576)) /dev/urandom >"$input"
fi
small="$scratch/small"
if [ ! -d "$small" ]; then
    mkdir -p "$small"
    i=0
    while [ $i -lt 1000 ]; do
        head -c 100 /dev/urandom >"$small/f$i"
        i=$((i + 1))
    done
fi

# The digests must agree before they are timed.
ours=$("$cli" "$input" | cut -c1-32)
theirs=$(openssl md5 -r "$input" | cut -c1-32 | tr a-f A-F)
[ "$ours" = "$theirs" ] || { echo "digests differ: $ours vs $theirs"; exit 1; }
echo "digest of the ${size_mib} MiB input: $ours (agrees with openssl md5)"

q_cli=$(printf %q "$cli")
q_input=$(printf %q "$input")
q_small=$(printf %q "$small")

hyperfine --warmup 1 --runs 5 --export-markdown "$scratch/large.md" \
    -n "trevo HashFile" "$q_cli $q_input" \
    -n "trevo Md5 direct" "$q_cli --direct $q_input" \
    -n "openssl md5" "openssl md5 $q_input" \
    -n "md5sum" "md5sum $q_input"

hyperfine --warmup 1 --runs 5 --export-markdown "$scratch/small.md" \
    -n "trevo HashFile, 1000 x 100 B" "$q_cli $q_small/*" \
    -n "openssl md5, 1000 x 100 B" "openssl md5 $q_small/*"

echo
echo "## ${size_mib} MiB file"
cat "$scratch/large.md"
echo
echo "## 1000 files of 100 bytes"
cat "$scratch/small.md"
echo "results and scratch files in $scratch"
