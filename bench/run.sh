#!/bin/sh
# Times the whole program (bin/trevo run from the command line, as a script runs it)
# against the shell tools a user would pick instead, side by side, and writes the table with
# the date and the machine into bench/README.md. Also measures the fixed cost of a job, the
# cost of each extra small file, a crowded working folder, peak memory, and the longest time
# a job goes without handling the window's events; then many small files against tar, a set
# of a million entries in the window and in trevo-cli, and a stored name of 40 MB. Takes
# about twenty-five minutes; needs hyperfine and GNU time (installed from Debian's packages when
# missing) and about 12 GB of scratch space.
#   bench/run.sh [SCRATCH]
set -eu
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/.." && pwd)
if ! command -v hyperfine >/dev/null 2>&1 || [ ! -x /usr/bin/time ]; then
    echo "bench: installing hyperfine and time"
    DEBIAN_FRONTEND=noninteractive apt-get install -y -qq hyperfine time >/dev/null
fi
build="$root/build-bench"
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DTREVO_BUILD_TESTS=OFF \
    -DTREVO_BUILD_BENCH=ON >/dev/null
cmake --build "$build" >/dev/null
scratch=${1:-$(mktemp -d /tmp/trevo-bench.XXXXXX)}
python3 "$here/whole_program.py" "$build" "$scratch" "$here/README.md"
# Many small files against tar, a million entries, a name too long for any file system.
python3 "$here/many_files.py" "$build" "$scratch" "$here/README.md"
# Jobs that wait for the disk against the tools followed by sync, and --no-sync against them.
python3 "$here/durable.py" "$build" "$scratch" "$here/README.md"
# Digests spread over every core: joins with MD5s, rejoins and splits with checksums, also on
# two cores (taskset), against the tools run on every core.
python3 "$here/cores.py" "$build" "$scratch" "$here/README.md"
