#!/bin/sh
# Times the join against cat (and md5sum + cat when hashing) with hyperfine: two inputs of
# SIZE_MB/2 megabytes each, and 1000 small files of 4 KiB, in a scratch folder (default a
# new folder under /tmp).
#   bench/join/run.sh [SIZE_MB] [SCRATCH]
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
small=$(ls "$scratch"/small/f* | tr '\n' ' ')
first_small="$scratch/small/f0000"
clean="rm -f $scratch/a.bin.lof* $scratch/out $first_small.lof* $scratch/small.out"

hyperfine --warmup 1 --runs 5 --export-markdown "$scratch/result.md" \
    --prepare "$clean" \
    -n "trevo join ${size_mb} MB, hashing off" "$cli $scratch/a.bin $scratch/b.bin" \
    -n "cat a b > out" "cat $scratch/a.bin $scratch/b.bin > $scratch/out" \
    -n "trevo join ${size_mb} MB, hashing on" "$cli --hash $scratch/a.bin $scratch/b.bin" \
    -n "md5sum a b && cat a b > out" \
    "md5sum $scratch/a.bin $scratch/b.bin >/dev/null && cat $scratch/a.bin $scratch/b.bin > $scratch/out" \
    -n "trevo join 1000 x 4 KiB, hashing on" "$cli --hash $small" \
    -n "md5sum + cat 1000 x 4 KiB" "md5sum $small >/dev/null && cat $small > $scratch/small.out"

cat "$scratch/result.md"
echo "results and scratch files in $scratch"
