#!/usr/bin/env python3
"""Outputs that reach the disk: trevo-cli, which waits for the disk before it says a job is
done, against the shell tools followed by `sync` of what they wrote; and trevo-cli --no-sync
against the tools alone.

Called by bench/run.sh with the Release build folder, a scratch folder and bench/README.md.
Each pair is timed side by side in alternating rounds (ours / theirs on the medians). The
disk's own write speed is measured too (dd with a flush at the end), since waiting for the
disk can be no faster than the disk. The table, with the date and the machine, replaces the
part of README.md between its two markers.
"""
import os
import shlex
import sys

from bench_common import Bench, write_section, write_small_files

build, scratch, readme = sys.argv[1:4]
bench = Bench(build, os.path.join(scratch, "durable"))
path, sh = bench.path, bench.sh
MARK_BEGIN = "<!-- durable results: written by bench/run.sh -->"
MARK_END = "<!-- end of durable results -->"
cli = shlex.quote(os.path.join(build, "bin", "trevo-cli"))
window = shlex.quote(bench.program("prog", {"EnableHashing": 0}))
GiB = 1 << 30

print("bench: writing the inputs of the durable rows")
for name in ("a.bin", "b.bin"):
    if not os.path.exists(path(name)) or os.path.getsize(path(name)) != GiB:
        sh(f"head -c {GiB} /dev/urandom > {name}")
sh("cat a.bin b.bin > ab.bin")
write_small_files(bench, 30)
sh(f"{cli} join --quiet --no-sync --no-hash -o set @list && tar cf set.tar -T list")
open(path("empty.bin"), "wb").close()
with open(path("million.list"), "w") as f:
    f.write("empty.bin\n" * 1_000_000)
sh(f"{cli} join --quiet --no-sync --no-hash -o million @million.list")
# tar keeps every entry under its own name: a million names made up of the entries' numbers.
os.makedirs(path("mt"), exist_ok=True)
sh("cd mt && seq -f '[%.0f]empty.bin' 1 1000000 | xargs touch && tar cf ../million.tar . "
   "&& cd .. && rm -rf mt")
sh("sync")

rows = []  # (job, ours, theirs, ratio, target)


def pair(label, ours, theirs, target, prepare, runs=5):
    print(f"bench: {label}")
    r = bench.hyperfine({"ours": ours, "theirs": theirs}, prepare, runs)
    rows.append((label, r["ours"][0], r["theirs"][0], r["ours"][0] / r["theirs"][0], target))


# Every round starts from a clean disk: what the last command left unwritten is removed
# first, so that no command waits for another's bytes.
def clean(*names):
    return "rm -rf " + " ".join(names) + " && sync"


disk = bench.hyperfine({"dd": f"dd if=a.bin of=dd.bin bs=1M conv=fdatasync status=none"},
                       clean("dd.bin"), 5)["dd"][0]
for label, sync in (("", True), (", --no-sync", False)):
    flag = "" if sync else " --no-sync"
    then = " && sync" if sync else ""
    target = "≤ 1.00" if sync else "≤ 1.00 (as before)"
    pair(f"join 2 x 1 GiB, no hashes{label} / cat{then}",
         f"{cli} join --quiet --no-hash{flag} -o j a.bin b.bin", f"cat a.bin b.bin > j.bin{then}",
         target, clean("j.lof", "j.lofi", "j.bin"))
    pair(f"split 2 GiB into 8{label} / split -n 8{then}",
         f"{cli} split --quiet --no-manifest -n 8 -C parts{flag} ab.bin",
         f"split -n 8 ab.bin parts/ab.bin.{then}", target,
         clean("parts") + " && mkdir parts", runs=7)
    pair(f"extract 5000 files of 1-64 KiB, no check{label} / tar xf{then}",
         f"{cli} extract --quiet --no-check --original-names{flag} -C x set.lofi",
         f"tar xf set.tar -C x{then}", target, clean("x") + " && mkdir x")
pair("extract 1,000,000 empty entries / tar xf && sync",
     f"{cli} extract --quiet --no-check -C m million.lofi", "tar xf million.tar -C m && sync",
     "≤ 1.00", clean("m") + " && mkdir m", runs=3)
pair("the window's join 2 x 1 GiB, hashing off / cat && sync",
     f"{window} join a.bin b.bin", "cat a.bin b.bin > a.bin.lof && sync", "≤ 1.00",
     clean("a.bin.lof", "a.bin.lofi"))

lines = [MARK_BEGIN, "", bench.measured_on(), "",
         f"The disk itself: 2 GiB written and flushed by dd in {disk:.3f} s "
         f"({2 * 1024 / disk:.0f} MiB/s).", "",
         "| job (whole processes) | ours [s] | theirs [s] | ours / theirs | target |",
         "|:---|---:|---:|---:|:---|"]
for job, ours, theirs, ratio, target in rows:
    lines.append(f"| {job} | {ours:.3f} | {theirs:.3f} | {ratio:.2f} | {target} |")
lines += ["", MARK_END]
write_section(readme, MARK_BEGIN, MARK_END, "\n".join(lines))
sh("rm -rf small x m parts j.* dd.bin set.lof set.lofi set.tar million.* a.bin.lof a.bin.lofi")
print(f"bench: table written into {readme}")
