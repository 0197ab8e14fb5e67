#!/usr/bin/env bash
# Times the join against cat (and md5sum + cat when hashing) with hyperfine: two inputs of
# SIZE_MB/2 megabytes each, and 1000 small files of 4 KiB, in a scratch folder (default a
# new folder under /tmp).
#   bench/join/run.sh [SIZE_MB] [SCRATCH]
# The paths go into hyperfine's command strings quoted for the shell (printf %q), so the
# scratch folder may hold spaces.
set -eu
here=$(cd "$(dirname "$0")" && pwd)
size_mb=${1:-1024}
scratch=${2:-$(mktemp -d /tmp/trevo-join-bench.XXXXXX)}
build="$scratch/build"

cli=$("$here/../build_cli.sh" "$build" trevo_join_cli)

half=$((size_mb * 1000000 / 2))
head -c "$half" /dev/urandom >"$scratch/a.bin"
head -c "$half" /dev/urandom >"$scratch/b.bin"
mkdir -p "$scratch/small"
i=0
while [ $i -lt 1000 ]; do
    head -c 4096 /dev/urandom >"$scratch/small/f$(printf %04d $i)"
    i=$((i + 1))
done
small_files=("$scratch"/small/f*)
small=$(printf '%q ' "${small_files[@]}")
q_cli=$(printf %q "$cli")
q_scratch=$(printf %q "$scratch")
q_first_small=$(printf %q "$scratch/small/f0000")
q_a="$q_scratch/a.bin"
q_b="$q_scratch/b.bin"
clean="rm -f $q_a.lof* $q_scratch/out $q_first_small.lof* $q_scratch/small.out"

hyperfine --warmup 1 --runs 5 --export-markdown "$scratch/result.md" \
    --prepare "$clean" \
    -n "trevo join ${size_mb} MB, hashing off" "$q_cli $q_a $q_b" \
    -n "cat a b > out" "cat $q_a $q_b > $q_scratch/out" \
    -n "trevo join ${size_mb} MB, hashing on" "$q_cli --hash $q_a $q_b" \
    -n "md5sum a b && cat a b > out" \
    "md5sum $q_a $q_b >/dev/null && cat $q_a $q_b > $q_scratch/out" \
    -n "trevo join 1000 x 4 KiB, hashing on" "$q_cli --hash $small" \
    -n "md5sum + cat 1000 x 4 KiB" "md5sum $small >/dev/null && cat $small > $q_scratch/small.out"

cat "$scratch/result.md"
echo "results and scratch files in $scratch"
