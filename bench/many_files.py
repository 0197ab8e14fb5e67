#!/usr/bin/env python3
"""Many small files and huge sets: trevo-cli and bin/trevo against tar, md5sum and each other.

Called by bench/run.sh with the Release build folder, a scratch folder and bench/README.md,
after whole_program.py. Rows:
- 5000 files of 1-64 KiB in 50 folders joined and extracted, against tar (and md5sum for the
  digests), each pair side by side in alternating rounds (ours / theirs on the medians);
- a set of 1,000,000 empty entries: extracted by the window from the command line and by
  trevo-cli, and loaded into the window (time until it is idle), with peak memory;
- a set whose one stored name is 40 MB: how long trevo-cli takes to call it damaged and
  the peak memory.
The table, with the date and the machine, replaces the part of README.md between its two
markers.
"""
import os
import shlex
import struct
import subprocess
import sys
import time

from bench_common import Bench, write_section, write_small_files

build, scratch, readme = sys.argv[1:4]
bench = Bench(build, os.path.join(scratch, "many"))
ENV, path, sh, scratch = bench.env, bench.path, bench.sh, bench.scratch
MARK_BEGIN = "<!-- many-files results: written by bench/run.sh -->"
MARK_END = "<!-- end of many-files results -->"
cli = shlex.quote(os.path.join(build, "bin", "trevo-cli"))


def hyperfine(label, commands, prepare):
    """Times the commands (name -> command) side by side; name -> median in seconds."""
    print(f"bench: {label}")
    return {name: median for name, (median, _) in bench.hyperfine(commands, prepare, 10).items()}


def measured(command, settle=None):
    """Runs command once; answers (seconds, peak resident MiB, exit status). The peak is the
    program's own (GNU time), not that of this script's fork before it. With settle, the
    program is ended once its CPU time has not grown for that many seconds (a window that has
    finished its work and waits for the user), and the time is taken to the moment its work
    ended; the peak is then read from /proc."""
    if settle is None:
        report = path("time.txt")
        start = time.monotonic()
        status = subprocess.run(["/usr/bin/time", "-f", "%M", "-o", report, "sh", "-c", command],
                                env=ENV, cwd=scratch, stdout=subprocess.DEVNULL,
                                stderr=subprocess.DEVNULL).returncode
        seconds = time.monotonic() - start
        with open(report) as f:
            peak_kib = int(f.read().split()[-1])
        return seconds, peak_kib / 1024, status
    start = time.monotonic()
    # "exec" makes the program the process started here.
    process = subprocess.Popen("exec " + command, shell=True, env=ENV, cwd=scratch,
                               stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    last_cpu, last_change, peak = -1, start, 0
    while process.poll() is None:
        try:
            with open(f"/proc/{process.pid}/stat") as f:
                fields = f.read().rsplit(")", 1)[1].split()
            cpu = int(fields[11]) + int(fields[12])
            with open(f"/proc/{process.pid}/status") as f:
                peak = next(int(line.split()[1]) for line in f if line.startswith("VmHWM"))
        except (OSError, StopIteration):
            break
        now = time.monotonic()
        if cpu != last_cpu:
            last_cpu, last_change = cpu, now
        elif now - last_change >= settle:
            process.terminate()
            process.wait()
            return last_change - start, peak / 1024, 0
        time.sleep(0.02)
    raise RuntimeError(f"{command} ended with {process.wait()} before it was idle")


print("bench: writing 5000 small files")
write_small_files(bench, 25)
os.makedirs(path("out"), exist_ok=True)

rows = []  # (job, ours, theirs, ratio, target)


def pair(label, ours, theirs, target, prepare):
    r = hyperfine(label, {"ours": ours, "theirs": theirs}, prepare)
    rows.append((label, r["ours"], r["theirs"], r["ours"] / r["theirs"], target))


# tar does not wait for the disk: trevo-cli with --no-sync neither (bench/durable.py has the
# rows that wait, against tar followed by sync).
pair("join 5000 files of 1-64 KiB, no hashes, --no-sync / tar cf",
     f"{cli} join --quiet --no-sync --no-hash -o out/set @list", "tar cf out/set.tar -T list",
     "≤ 0.90", "rm -f out/set.lof out/set.lofi out/set.tar")
pair("the same with MD5s, --no-sync / tar cf + md5sum",
     f"{cli} join --quiet --no-sync -o out/set @list",
     "tar cf out/set.tar -T list && md5sum $(cat list) > out/sums",
     "≤ 0.70", "rm -f out/set.lof out/set.lofi out/set.tar out/sums")
sh(f"{cli} join --quiet -o set @list && tar cf set.tar -T list")
sh("md5sum $(cat list) > sums")
pair("extract them, no check, --no-sync / tar xf",
     f"{cli} extract --quiet --no-sync --no-check --original-names -C x set.lofi", "tar xf set.tar -C x",
     "≤ 0.80", "rm -rf x && mkdir x")
pair("extract them, checked, --no-sync / tar xf + md5sum -c",
     f"{cli} extract --quiet --no-sync --original-names -C x set.lofi",
     "tar xf set.tar -C x && cd x && md5sum -c --quiet ../sums",
     "≤ 0.70", "rm -rf x && mkdir x")

print("bench: a set of 1,000,000 empty entries")
open(path("empty.bin"), "wb").close()
with open(path("million.list"), "w") as f:
    f.write("empty.bin\n" * 1_000_000)
sh(f"rm -f million.lof million.lofi && {cli} join --quiet --no-hash -o million @million.list")
window = shlex.quote(bench.program("prog", {"EnableHashing": 0}))
big = []  # (measure, seconds, MiB, target)
sh("rm -rf m1 m2 && mkdir m1 m2")
t_floor, m_floor, _ = measured(f"{shlex.quote(os.path.join(build, 'create_floor'))} m1 1000000")
big.append(("creating 1,000,000 empty files, nothing else (the floor)", t_floor, m_floor, ""))
sh("rm -rf m1 && mkdir m1")
t_cli, m_cli, _ = measured(f"{cli} extract --quiet --no-check -C m1 million.lofi")
big.append(("trevo-cli extract", t_cli, m_cli, f"< 10 s ({t_cli / t_floor:.2f} x the floor)"))
t_win, m_win, _ = measured(f"{window} splitlof million.lofi m2")
big.append(("the window extracting it (splitlof)", t_win, m_win,
            f"≤ 2 x trevo-cli ({t_win / t_cli:.2f} x), < 300 MiB"))
sh("rm -rf m1 m2")
# Loading shows the window: on the offscreen platform, as no display is needed to time it.
t_load, m_load, _ = measured(f"env QT_QPA_PLATFORM=offscreen {window} loadlofi million.lofi",
                             settle=2.0)
big.append(("the window loading it (loadlofi), until idle", t_load, m_load, "< 5 s, < 300 MiB"))

print("bench: a stored name of 40 MB")
name = b"n" * (40 * 1000 * 1000)
with open(path("longname.lofi"), "wb") as f:
    f.write(b"FILE" + struct.pack("<q", 0) + b"0" * 32 + struct.pack("<q", len(name) + 1)
            + name + b"\0")
open(path("longname.lof"), "wb").close()
t_name, m_name, status = measured(f"{cli} list longname.lofi")
big.append((f"trevo-cli list of a 40 MB name (exit {status}: damaged)", t_name, m_name,
            "no large allocation"))

lines = [MARK_BEGIN, "", bench.measured_on(), "",
         "| job (whole processes) | ours [s] | theirs [s] | ours / theirs | target |",
         "|:---|---:|---:|---:|:---|"]
for job, ours, theirs, ratio, target in rows:
    lines.append(f"| {job} | {ours:.3f} | {theirs:.3f} | {ratio:.2f} | {target} |")
lines += ["", "| measure | time [s] | peak memory [MiB] | target |", "|:---|---:|---:|:---|"]
for measure, seconds, mib, target in big:
    lines.append(f"| {measure} | {seconds:.2f} | {mib:.0f} | {target} |")
lines += ["", MARK_END]
write_section(readme, MARK_BEGIN, MARK_END, "\n".join(lines))
sh("rm -rf small out x set.lof set.lofi set.tar million.lof million.lofi")
print(f"bench: table written into {readme}")
