#!/usr/bin/env python3
"""Many cores: the jobs whose digests can run beside each other and beside the copies,
against what a shell user runs on every core, each row also under `taskset -c 0,1` (two
cores).

  bench/cores.py BUILD SCRATCH README [BEFORE_CLI]

Rows: a join of 8 x 1 GiB with MD5s against `xargs -P8 md5sum` beside `cat` (the digests
hidden behind the one copy is the limit); a rejoin of 4 x 1 GiB without FILE.md5 against
`cat` of the parts; a split of 4 GiB into 4 with its checksum list against `md5sum` of the
whole file alone (the one stream that cannot be split). trevo-cli runs with --no-sync and
the tools without sync. With BEFORE_CLI (a trevo-cli of an earlier build) its times are
shown beside ours. Each row is timed side by side in alternating rounds (medians), and the
load average before and after the rows is written with the table, since other builds may
run beside the bench. The table replaces the part of README.md between its two markers.
"""
import os
import shlex
import sys

from bench_common import Bench, write_section

build, scratch, readme = sys.argv[1:4]
before = sys.argv[4] if len(sys.argv) > 4 else None
bench = Bench(build, os.path.join(scratch, "cores"))
path, sh = bench.path, bench.sh
MARK_BEGIN = "<!-- cores results: written by bench/run.sh -->"
MARK_END = "<!-- end of cores results -->"
cli = shlex.quote(os.path.join(build, "bin", "trevo-cli"))
GiB = 1 << 30
RUNS = int(os.environ.get("TREVO_BENCH_ROUNDS", "3"))


def load():
    with open("/proc/loadavg") as f:
        return f.read().split()[0]


print("bench: writing the inputs of the many-cores rows")
inputs = [f"f{i}.bin" for i in range(8)]
for name in inputs:
    if not os.path.exists(path(name)) or os.path.getsize(path(name)) != GiB:
        sh(f"head -c {GiB} /dev/urandom > {name}")
sh("cat f0.bin f1.bin f2.bin f3.bin > whole.bin")
sh(f"rm -rf parts && mkdir parts && {cli} split --quiet --no-sync -n 4 --no-manifest "
   "-C parts whole.bin")
files = " ".join(inputs)
rows = []  # (job, ours, before, theirs, ratio)
loads = [load()]


def row(label, ours, old, theirs, prepare):
    print(f"bench: {label}")
    commands = {"ours": ours, "theirs": theirs}
    if before:
        commands["before"] = old
    r = bench.hyperfine(commands, prepare, RUNS)
    rows.append((label, r["ours"][0], r["before"][0] if before else None, r["theirs"][0],
                 r["ours"][0] / r["theirs"][0]))


def both(label, ours, old, theirs, prepare):
    row(label, ours, old, theirs, prepare)
    two = "taskset -c 0,1 "
    row(label + ", taskset -c 0,1", two + ours, two + old, two + theirs, prepare)


old = shlex.quote(before) if before else ""
both("join 8 x 1 GiB with MD5 / xargs -P8 md5sum beside cat",
     f"{cli} join --quiet --no-sync -o set {files}",
     f"{old} join --quiet --no-sync -o set {files}",
     f"sh -c 'printf \"%s\\n\" {files} | xargs -P8 -n1 md5sum > sums & cat {files} > cat.out; "
     "wait'",
     "rm -f set.lof set.lofi sums cat.out")
both("rejoin 4 x 1 GiB, no FILE.md5 / cat",
     f"{cli} rejoin --quiet --no-sync -o rejoined parts/whole.bin.001",
     f"{old} rejoin --quiet --no-sync -o rejoined parts/whole.bin.001",
     "cat parts/whole.bin.00? > rejoined",
     "rm -f rejoined")
both("split 4 GiB into 4 with FILE.md5 / md5sum of the file",
     f"{cli} split --quiet --no-sync -n 4 -C out whole.bin",
     f"{old} split --quiet --no-sync -n 4 -C out whole.bin",
     "md5sum whole.bin > whole.sum",
     "rm -rf out whole.sum && mkdir out")
loads.append(load())

head = "| job (whole processes) | ours [s] |" + (" before [s] |" if before else "") + \
    " theirs [s] | ours / theirs |"
rule = "|:---|---:|" + ("---:|" if before else "") + "---:|---:|"
lines = [MARK_BEGIN, "", bench.measured_on()[:-1] +
         f"; {RUNS} alternating rounds, medians; load average {loads[0]} before, "
         f"{loads[1]} after (other builds ran beside it).", "", head, rule]
for label, ours, old_time, theirs, ratio in rows:
    lines.append(f"| {label} | {ours:.3f} |" +
                 (f" {old_time:.3f} |" if before else "") + f" {theirs:.3f} | {ratio:.2f} |")
lines += ["", MARK_END]
table = "\n".join(lines)
print(table)
write_section(readme, MARK_BEGIN, MARK_END, table)
