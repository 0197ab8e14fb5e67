#!/bin/sh
# Times the plain split against coreutils' split with hyperfine, on one input of SIZE_MB
# megabytes (default 1024) in a scratch folder (default a new folder under /tmp).
#   bench/split/run.sh [SIZE_MB] [SCRATCH]
set -eu
here=$(cd "$(dirname "$0")" && pwd)
size_mb=${1:-1024}
scratch=${2:-$(mktemp -d /tmp/trevo-split-bench.XXXXXX)}
build="$scratch/build"

cli=$("$here/../build_cli.sh" "$build" trevo_split_cli)

input="$scratch/input.bin"
head -c $((size_mb * 1000000)) /dev/urandom >"$input"
mkdir -p "$scratch/out"
clean="rm -f $scratch/out/*"

hyperfine --warmup 1 --runs 5 --export-markdown "$scratch/result.md" \
    --prepare "$clean" \
    -n "trevo into 4 parts" "$cli $input $scratch/out parts 4" \
    -n "split -n 4" "split -n 4 $input $scratch/out/x" \
    -n "trevo after 100 MB" "$cli $input $scratch/out size 100 1000000" \
    -n "split -b 100MB" "split -b 100MB $input $scratch/out/x"

cat "$scratch/result.md"
echo "results and scratch files in $scratch"
