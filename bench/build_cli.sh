#!/bin/sh
# Builds one benchmark front end in Release into BUILD_FOLDER and prints its path.
#   bench/build_cli.sh BUILD_FOLDER TARGET
set -eu
root=$(cd "$(dirname "$0")/.." && pwd)
command -v hyperfine >/dev/null || { echo "hyperfine is missing: apt-get install hyperfine" >&2; exit 1; }
cmake -S "$root" -B "$1" -G Ninja -DCMAKE_BUILD_TYPE=Release -DTREVO_BUILD_BENCH=ON \
    -DTREVO_BUILD_GUI=OFF -DTREVO_BUILD_TESTS=OFF >/dev/null
cmake --build "$1" --target "$2" >/dev/null
echo "$1/$2"
