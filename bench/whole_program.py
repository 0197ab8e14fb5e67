#!/usr/bin/env python3
"""Whole-program benchmarks: bin/trevo from the command line against the shell tools.

Called by bench/run.sh with the Release build folder, a scratch folder and bench/README.md.
Every pair is timed side by side in alternating rounds (warm page cache); the ratio is
ours / theirs on the medians. The table, with the date and the machine, replaces the part
of README.md between the two markers.
"""
import os
import shlex
import subprocess
import sys

from bench_common import Bench, write_section

build, scratch, readme = sys.argv[1:4]
bench = Bench(build, scratch)
ENV, path, sh = bench.env, bench.path, bench.sh
bin_dir = os.path.join(build, "bin")
# The folders as the shell must see them: commands are shell strings, and a path may hold
# spaces or quotes.
qbuild = shlex.quote(build)
qbin_dir = shlex.quote(bin_dir)
GiB = 1 << 30
MARK_BEGIN = "<!-- whole-program results: written by bench/run.sh -->"
MARK_END = "<!-- end of whole-program results -->"


def hyperfine(label, commands, prepare="true", runs=5):
    """Times the commands (name -> command) side by side; name -> (median, min) in seconds."""
    return bench.hyperfine(commands, prepare, runs)


def peak_rss_mib(command, cwd=None):
    """Runs the command and gives its peak resident memory."""
    process = subprocess.Popen(command, shell=True, env=ENV, cwd=cwd or scratch,
                               stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    _, status, usage = os.wait4(process.pid, 0)
    if status != 0:
        raise RuntimeError(f"{command} ended with {status}")
    return usage.ru_maxrss / 1024.0


def longest_gap_ms(command):
    """The longest time between two rounds of events, as the bench front end reports it."""
    env = dict(ENV, TREVO_BENCH_GAPS="1")
    out = subprocess.run(command, shell=True, env=env, cwd=scratch, check=True,
                         stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, text=True).stderr
    gaps = [float(line.split(":")[1].split()[0]) for line in out.splitlines()
            if line.startswith("longest gap between events")]
    return max(gaps)


print("bench: writing the inputs")
for name in ("a.bin", "b.bin"):
    if not os.path.exists(path(name)) or os.path.getsize(path(name)) != GiB:
        sh(f"head -c {GiB} /dev/urandom > {name}")
sh("cat a.bin b.bin > ab.bin")
with open(path("one.bin"), "wb") as f:
    f.write(b"x")
os.makedirs(path("small"), exist_ok=True)
for i in range(1000):
    with open(path("small", f"f{i:04d}"), "wb") as f:
        f.write(os.urandom(1024))
for folder, extra in (("calm", 0), ("crowd", 45000)):
    os.makedirs(path(folder), exist_ok=True)
    for i in range(5000):
        with open(path(folder, f"f{i:04d}"), "wb") as f:
            f.write(os.urandom(1024))
    for i in range(extra):
        open(path(folder, f"other{i:05d}"), "wb").close()

plain = shlex.quote(bench.program("prog-plain", {"EnableHashing": 0}))
hashing = shlex.quote(bench.program("prog-hash", {"EnableHashing": -1}))

# A set to extract: the two files joined with hashing, and md5sum's list of their digests.
sh(f"rm -f a.bin.lof a.bin.lofi && {hashing} join a.bin b.bin && mv a.bin.lof set.lof "
   f"&& mv a.bin.lofi set.lofi && md5sum a.bin b.bin | sed 's|  |  out/|' > sums")
os.makedirs(path("out"), exist_ok=True)
cut = f"{{ head -c {GiB} > out/a.bin; head -c {GiB} > out/b.bin; }} < set.lof"

rows = []  # (job, ours, theirs, ratio, target)


def pair(label, ours, theirs, target, prepare, runs=5):
    r = hyperfine(label, {"ours": ours, "theirs": theirs}, prepare, runs)
    rows.append((label, r["ours"][0], r["theirs"][0], r["ours"][0] / r["theirs"][0], target))
    print(f"bench: {label}: {r['ours'][0]:.3f} s vs {r['theirs'][0]:.3f} s")


clean_join = "rm -f a.bin.lof a.bin.lofi out.bin"
# The window's jobs are done when their outputs are on the disk: each peer waits for the disk
# too (sync), and every round starts from a disk that holds nothing unwritten.
synced_join = clean_join + " && sync"
pair("join 2 x 1 GiB, hashing off / cat && sync", f"{plain} join a.bin b.bin",
     "cat a.bin b.bin > out.bin && sync", "≤ 1.00", synced_join)
pair("join 2 x 1 GiB, hashing on / md5sum + cat && sync", f"{hashing} join a.bin b.bin",
     "md5sum a.bin b.bin > /dev/null && cat a.bin b.bin > out.bin && sync", "≤ 0.60",
     synced_join)
pair("join 1 x 1 GiB, hashing on / md5sum + cat && sync", f"{hashing} join a.bin",
     "md5sum a.bin > /dev/null && cat a.bin > out.bin && sync", "≤ 0.80", synced_join)
# The split's time is mostly the kernel's writeback of 2 GiB, which varies much from run to
# run: more rounds.
pair("split 2 GiB into 8 / split -n 8 && sync", f"{plain} splitfile 8 ab.bin parts",
     "split -n 8 ab.bin parts/x && sync", "≤ 1.10", "rm -rf parts && sync && mkdir parts",
     runs=10)
pair("extract 2 x 1 GiB, check off / head && sync", f"{plain} splitlof set.lofi out",
     f"{cut} && sync", "≤ 1.10", "rm -f out/* && sync")
pair("extract 2 x 1 GiB, check on / head + md5sum -c && sync",
     f"{hashing} splitlof set.lofi out", f"{cut} && sync && md5sum -c --quiet sums", "≤ 0.60",
     "rm -f out/* && sync")

# Fixed cost and the cost of each extra small file, hashing on.
small = " ".join(f"small/f{i:04d}" for i in range(1000))
fixed = hyperfine("fixed", {
    "one byte": f"{hashing} join one.bin",
    "1000 small": f"{hashing} join {small}",
    "cat one": "cat one.bin > out.bin",
    "trevo-cli one byte": f"{qbin_dir}/trevo-cli join --quiet one.bin",
    # On the platform that the program picks when there is no display.
    "Qt window floor": f"QT_QPA_PLATFORM=minimal {qbuild}/qt_window_floor",
    "md5sum + cat 1000 small": f"md5sum {small} > /dev/null && cat {small} > out.bin",
}, "rm -f one.bin.lof one.bin.lofi small/f0000.lof small/f0000.lofi out.bin", runs=10)
one = fixed["one byte"][0]
per_file = (fixed["1000 small"][0] - one) / 999
peer_per_file = (fixed["md5sum + cat 1000 small"][0] - fixed["cat one"][0]) / 999

# The same 5000 files joined from a calm folder and from one of 50 000 entries.
names = " ".join(f"f{i:04d}" for i in range(5000))
crowd = {}
for folder in ("calm", "crowd"):
    r = hyperfine(f"folder-{folder}", {"join": f"cd {folder} && {hashing} join {names}"},
                  f"rm -f {folder}/f0000.lof {folder}/f0000.lofi", runs=3)
    sh(f"rm -f {folder}/f0000.lof {folder}/f0000.lofi")
    crowd[folder] = (r["join"][0],
                     peak_rss_mib(f"{hashing} join {names}", cwd=path(folder)))
    sh(f"rm -f {folder}/f0000.lof {folder}/f0000.lofi")

# Peak memory of big jobs: 2 GiB hashed, and a 5 GiB (sparse) file.
sh(clean_join)
memory_2g = peak_rss_mib(f"{hashing} join a.bin b.bin")
sh(clean_join)
sh(f"rm -f big.bin && truncate -s {5 * GiB} big.bin")
memory_5g = peak_rss_mib(f"{plain} join big.bin")
sh("rm -f big.bin big.bin.lof big.bin.lofi")

# How long each job goes without handling events, through the engines' own front ends: five
# rounds each (outputs removed before every round), the median and the longest.
def gap_rounds(command, clean, rounds=5):
    found = []
    for _ in range(rounds):
        sh(clean)
        found.append(longest_gap_ms(command))
    found.sort()
    return found[len(found) // 2], found[-1]


gaps = {
    "join, hashing on": gap_rounds(f"{qbuild}/trevo_join_cli --hash a.bin b.bin", clean_join),
    "extract, check on": gap_rounds(f"{qbuild}/trevo_extract_cli --hash set.lofi out",
                                    "rm -f out/*"),
    "split into 8": gap_rounds(f"{qbuild}/trevo_split_cli ab.bin parts parts 8",
                               "rm -rf parts && mkdir parts"),
    "join 5000 files, hashing on": gap_rounds(
        f"cd calm && {qbuild}/trevo_join_cli --hash {names}",
        "rm -f calm/f0000.lof calm/f0000.lofi"),
}
sh(clean_join + " && rm -f out/* && rm -rf parts calm/f0000.lof calm/f0000.lofi")

# The table.
lines = [MARK_BEGIN, "", bench.measured_on(), "",
         "| job (whole processes) | ours [s] | theirs [s] | ours / theirs | target |",
         "|:---|---:|---:|---:|:---|"]
for job, ours, theirs, ratio, target in rows:
    lines.append(f"| {job} | {ours:.3f} | {theirs:.3f} | {ratio:.2f} | {target} |")
lines += ["",
          "| measure | value | target |", "|:---|---:|:---|",
          f"| a 1-byte join, start to exit | {one * 1000:.1f} ms (cat: "
          f"{fixed['cat one'][0] * 1000:.1f} ms) | ≤ 40 ms |",
          f"| the same from trevo-cli | {fixed['trevo-cli one byte'][0] * 1000:.1f} ms | |",
          f"| a Qt Widgets program that shows one window and ends | "
          f"{fixed['Qt window floor'][0] * 1000:.1f} ms | (the floor of any Qt window) |",
          f"| the 1-byte join / that Qt program | "
          f"{one / fixed['Qt window floor'][0]:.2f} | ≤ 1.40 |",
          f"| each extra 1 KiB file, hashing on | {per_file * 1000:.3f} ms (md5sum + cat: "
          f"{peer_per_file * 1000:.3f} ms) | ≤ 0.10 ms |",
          f"| 5000 files from a folder of 5000 entries | {crowd['calm'][0]:.2f} s, "
          f"{crowd['calm'][1]:.0f} MiB | |",
          f"| 5000 files from a folder of 50 000 entries | {crowd['crowd'][0]:.2f} s, "
          f"{crowd['crowd'][1]:.0f} MiB | same as above |",
          f"| peak memory, 2 x 1 GiB joined with hashing | {memory_2g:.0f} MiB | < 64 MiB |",
          f"| peak memory, a 5 GiB file joined | {memory_5g:.0f} MiB | < 64 MiB |"]
for job, (median, longest) in gaps.items():
    lines.append(f"| longest time without handling events: {job} (median of 5 rounds; "
                 f"the longest round) | {median:.1f} ms ({longest:.1f} ms) | ≤ 50 ms |")
lines += ["", MARK_END]
table = "\n".join(lines)
print(table)
write_section(readme, MARK_BEGIN, MARK_END, table)
print(f"bench: table written into {readme}; scratch files in {scratch}")
