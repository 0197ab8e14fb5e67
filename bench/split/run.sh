#!/usr/bin/env bash
# Times the plain split against coreutils' split with hyperfine, on one input of SIZE_MB
# megabytes (default 1024) in a scratch folder (default a new folder under /tmp).
#   bench/split/run.sh [SIZE_MB] [SCRATCH]
# The paths go into hyperfine's command strings quoted for the shell (printf %q), so the
# scratch folder may hold spaces.
set -eu
here=$(cd "$(dirname "$0")" && pwd)
size_mb=${1:-1024}
scratch=${2:-$(mktemp -d /tmp/trevo-split-bench.XXXXXX)}
build="$scratch/build"

cli=$("$here/../build_cli.sh" "$build" trevo_split_cli)

input="$scratch/input.bin"
head -c $((size_mb * 1000000)) /dev/urandom >"$input"
mkdir -p "$scratch/out"
q_cli=$(printf %q "$cli")
q_input=$(printf %q "$input")
q_out=$(printf %q "$scratch/out")
clean="rm -f $q_out/*"

hyperfine --warmup 1 --runs 5 --export-markdown "$scratch/result.md" \
    --prepare "$clean" \
    -n "trevo into 4 parts" "$q_cli $q_input $q_out parts 4" \
    -n "split -n 4" "split -n 4 $q_input $q_out/x" \
    -n "trevo after 100 MB" "$q_cli $q_input $q_out size 100 1000000" \
    -n "split -b 100MB" "split -b 100MB $q_input $q_out/x"

cat "$scratch/result.md"
echo "results and scratch files in $scratch"
