"""What the whole-program bench scripts share: a scratch folder, the environment of a script
on a machine without a display, shell commands run there, copies of the program folder with
their own settings, side-by-side hyperfine runs, and the README's result sections."""
import datetime
import json
import os
import platform
import random
import shutil
import statistics
import subprocess


class Bench:
    def __init__(self, build, scratch):
        self.build = build
        self.scratch = scratch
        os.makedirs(scratch, exist_ok=True)
        runtime = os.path.join(scratch, "runtime")
        os.makedirs(runtime, mode=0o700, exist_ok=True)
        # As a script on a machine without a display runs it: the program picks its own
        # platform.
        self.env = dict(os.environ, XDG_RUNTIME_DIR=runtime,
                        XDG_DATA_HOME=os.path.join(scratch, "xdg"))
        for name in ("DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"):
            self.env.pop(name, None)
        self.exported = 0

    def path(self, *names):
        return os.path.join(self.scratch, *names)

    def sh(self, command):
        subprocess.run(command, shell=True, check=True, env=self.env, cwd=self.scratch)

    def program(self, name, settings):
        """A copy of the program folder with its own Settings.ini; the path of its trevo."""
        folder = self.path(name)
        shutil.rmtree(folder, ignore_errors=True)
        shutil.copytree(os.path.join(self.build, "bin"), folder)
        with open(os.path.join(folder, "Settings.ini"), "w") as f:
            f.write("[Settings]\n" + "".join(f"{k}={v}\n" for k, v in settings.items()))
        return os.path.join(folder, "trevo")

    def hyperfine(self, commands, prepare="true", runs=5):
        """Times the commands (name -> command) side by side; name -> (median, min) in s.

        The commands take turns: each round is one hyperfine run of every command once, after
        a round for warming up, so that a machine whose speed drifts while it is measured (a
        VM beside other guests) weighs on every command alike; the median, so that one round
        that met the kernel's writeback of gigabytes does not decide the row."""
        times = {name: [] for name in commands}
        for round_number in range(runs + 1):
            self.exported += 1
            export = self.path(f"hyperfine-{self.exported}.json")
            args = ["hyperfine", "--runs", "1", "--prepare", prepare, "--export-json", export,
                    "--style", "none"]
            for name, command in commands.items():
                args += ["-n", name, command]
            subprocess.run(args, check=True, env=self.env, cwd=self.scratch,
                           stdout=subprocess.DEVNULL)
            if round_number == 0:
                continue
            with open(export) as f:
                for r in json.load(f)["results"]:
                    times[r["command"]] += r["times"]
        return {name: (statistics.median(t), min(t)) for name, t in times.items()}

    def measured_on(self):
        """The line that says when, on what machine and on what file system."""
        machine = (f"{platform.node()}, {os.cpu_count()} cores, {platform.machine()}, "
                   f"Linux {platform.release()}")
        fs = subprocess.run(["df", "--output=fstype", self.scratch], capture_output=True,
                            text=True).stdout.split()[-1]
        return f"Measured {datetime.date.today().isoformat()} on {machine}, scratch on {fs}."


def write_small_files(bench, seed):
    """5000 files of 1-64 KiB of random bytes in 50 folders under small/, and their paths one a
    line in the file list, for the many-files rows."""
    random.seed(seed)
    with open(bench.path("list"), "w") as listing:
        for d in range(50):
            os.makedirs(bench.path("small", f"d{d:02d}"), exist_ok=True)
            for i in range(100):
                name = os.path.join("small", f"d{d:02d}", f"f{d:02d}{i:03d}")
                with open(bench.path(name), "wb") as f:
                    f.write(os.urandom(random.randint(1024, 64 * 1024)))
                listing.write(name + "\n")


def write_section(readme, begin, end, table):
    """Puts table (which starts with begin and ends with end) in place of the part of readme
    between those two markers, or at its end when they are not there."""
    with open(readme) as f:
        text = f.read()
    if begin in text and end in text:
        head, rest = text.split(begin, 1)
        text = head + table + rest.split(end, 1)[1]
    else:
        text = text.rstrip("\n") + "\n\n" + table + "\n"
    with open(readme, "w") as f:
        f.write(text)
