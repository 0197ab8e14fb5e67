#!/usr/bin/env bash
# Times the extraction of a LOFi + LOF set, with and without the hash check, against
# cutting the same files out of the LOF with head -c or dd, followed by `md5sum -c` of the
# stored digests. The set: two large files of SIZE_MB/2 megabytes each (default 1024 in
# all, sizes not a multiple of the copy block) and 50 small files of 1 to 50 KB, written
# into a scratch folder (default a new folder under /tmp; pass a tmpfs mount to leave the
# disk out of the measurement).
#   bench/extract/run.sh [SIZE_MB] [SCRATCH] [RUNS]
# The paths go into hyperfine's command strings and the peer scripts quoted for the shell
# (printf %q), so the scratch folder may hold spaces.
set -eu
here=$(cd "$(dirname "$0")" && pwd)
size_mb=${1:-1024}
scratch=${2:-$(mktemp -d /tmp/trevo-extract-bench.XXXXXX)}
runs=${3:-10}
build="$scratch/build"

cli=$("$here/../build_cli.sh" "$build" trevo_extract_cli)

# Eight bytes, little-endian.
le64() {
    n=$1
    j=0
    while [ $j -lt 8 ]; do
        printf %b "\\0$(printf %03o $((n % 256)))"
        n=$((n / 256))
        j=$((j + 1))
    done
}

q_scratch=$(printf %q "$scratch")
src="$scratch/src"
out="$scratch/out"
lof="$scratch/set.lof"
lofi="$scratch/set.lofi"
q_lof=$(printf %q "$lof")
q_sums=$(printf %q "$scratch/sums.md5")
mkdir -p "$src" "$out"
half=$((size_mb * 1000000 / 2))
head -c $((half + 777)) /dev/urandom >"$src/big1.bin"
head -c $((half + 1333)) /dev/urandom >"$src/big2.bin"
i=1
while [ $i -le 50 ]; do
    head -c $((i * 1000 + i)) /dev/urandom >"$src/small$(printf %02d $i).dat"
    i=$((i + 1))
done

# The LOF is the files' bytes in order; the LOFi has one record per file: "FILE", the
# size, the upper-case MD5, the length of the name with its terminating 0, the name, 0.
# Alongside, the two peer scripts and the digest list that `md5sum -c` checks.
: >"$lof"
: >"$lofi"
: >"$scratch/sums.md5"
echo "{" >"$scratch/peer-head.sh"
: >"$scratch/peer-dd.sh"
k=1
offset=0
for f in "$src"/big1.bin "$src"/big2.bin "$src"/small*.dat; do
    name=$(basename "$f")
    size=$(stat -c %s "$f")
    hash=$(md5sum "$f" | cut -c1-32 | tr a-f A-F)
    cat "$f" >>"$lof"
    {
        printf FILE
        le64 "$size"
        printf %s "$hash"
        le64 $((${#name} + 1))
        printf '%s\0' "$name"
    } >>"$lofi"
    target="$out/$k-$name"
    q_target=$(printf %q "$target")
    echo "$hash  $target" >>"$scratch/sums.md5"
    echo "head -c $size >$q_target" >>"$scratch/peer-head.sh"
    echo "dd if=$q_lof of=$q_target iflag=skip_bytes,count_bytes skip=$offset count=$size bs=1M status=none" \
        >>"$scratch/peer-dd.sh"
    offset=$((offset + size))
    k=$((k + 1))
done
echo "} <$q_lof" >>"$scratch/peer-head.sh"
cp "$scratch/peer-head.sh" "$scratch/cut-head.sh"
echo "md5sum -c --quiet $q_sums" >>"$scratch/peer-head.sh"
echo "md5sum -c --quiet $q_sums" >>"$scratch/peer-dd.sh"
rm -rf "$src"

# Both sides must produce the same files before they are timed: the engine's own check
# passes (exit 0), and its targets equal the peers'.
"$cli" --hash "$lofi" "$out"
mkdir -p "$scratch/ours"
mv "$out"/* "$scratch/ours/"
sh "$scratch/peer-head.sh"
for t in "$out"/*; do
    b=$(basename "$t")
    cmp "$t" "$scratch/ours/[${b%%-*}]${b#*-}"
done
rm -rf "$scratch/ours" "${out:?}"/*
sh "$scratch/peer-dd.sh"
echo "targets and digests agree ($(find "$out" -mindepth 1 -maxdepth 1 | wc -l) files, $(stat -c %s "$lof") bytes)"

# sync before each run: the previous run's writes are not flushed during the next one.
q_cli=$(printf %q "$cli")
q_lofi=$(printf %q "$lofi")
q_out=$(printf %q "$out")
hyperfine --warmup 1 --runs "$runs" --export-markdown "$scratch/result.md" \
    --prepare "rm -f $q_out/*; sync" \
    -n "trevo extract + hash check" "$q_cli --hash $q_lofi $q_out" \
    -n "head -c + md5sum -c" "sh $q_scratch/peer-head.sh" \
    -n "dd + md5sum -c" "sh $q_scratch/peer-dd.sh" \
    -n "trevo extract, no hash check" "$q_cli $q_lofi $q_out" \
    -n "head -c only" "sh $q_scratch/cut-head.sh"

cat "$scratch/result.md"
echo "results and scratch files in $scratch"
