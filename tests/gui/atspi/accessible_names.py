"""The delivered window as a screen reader finds it over AT-SPI: on every page, in every
language, each item that takes the focus and each progress bar has a name, and no label is
read out with a "%s" in it.

Usage: accessible_names.py PROGRAM_FOLDER. The window is started once per language and page
from a copy of the program folder whose Settings.ini opens that page.
"""
import os
import shutil
import subprocess
import sys
import tempfile
import time

import pyatspi

LANGUAGES = {0: "en", 1: "el", 2: "it"}
# (main page, split mode): Join, Split in both modes, Settings, About.
PAGES = [(0, 0), (1, 0), (1, 1), (2, 0), (3, 0)]


def find_window(pid, deadline):
    """The frame of the program with this process id, once it shows its page."""
    while time.monotonic() < deadline:
        desktop = pyatspi.Registry.getDesktop(0)
        for i in range(desktop.childCount):
            app = desktop.getChildAtIndex(i)
            try:
                if app is None or app.get_process_id() != pid:
                    continue
                for j in range(app.childCount):
                    frame = app.getChildAtIndex(j)
                    if frame is not None and frame.getState().contains(pyatspi.STATE_SHOWING):
                        return frame
            except Exception:  # the tree changes while it is read
                continue
        time.sleep(0.2)
    return None


def walk(item, where, problems, seen):
    if item is None:
        return
    state = item.getState()
    if not state.contains(pyatspi.STATE_SHOWING):
        return
    role = item.getRole()
    name = (item.name or "").strip()
    path = where + "/" + item.getRoleName()
    if state.contains(pyatspi.STATE_FOCUSABLE) or role == pyatspi.ROLE_PROGRESS_BAR:
        seen.append(path + " " + repr(name))
        if not name:
            problems.append(path + ": no name")
    if "%s" in name or "%s" in (item.description or ""):
        problems.append(path + ": read out as " + repr(name))
    for i in range(item.childCount):
        walk(item.getChildAtIndex(i), path, problems, seen)


def check(folder, language, page, mode):
    with open(os.path.join(folder, "Settings.ini"), "w", encoding="utf-8") as ini:
        ini.write("[Settings]\nLanguage=%d\nActiveTab=%d\nActiveTabSplit=%d\n"
                  % (language, page, mode))
    env = dict(os.environ, QT_LINUX_ACCESSIBILITY_ALWAYS_ON="1", QT_ACCESSIBILITY="1")
    program = subprocess.Popen([os.path.join(folder, "trevo")], env=env)
    try:
        frame = find_window(program.pid, time.monotonic() + 60)
        if frame is None:
            return ["the window did not appear on the accessibility bus"], []
        # The page's widgets are in the tree once the window has been laid out.
        problems, seen = [], []
        for _ in range(20):
            problems, seen = [], []
            walk(frame, "", problems, seen)
            if seen:
                break
            time.sleep(0.2)
        if not seen:
            problems.append("nothing that takes the focus was found")
        return problems, seen
    finally:
        program.terminate()
        program.wait(30)


def main():
    source = sys.argv[1]
    failed = False
    with tempfile.TemporaryDirectory() as work:
        folder = os.path.join(work, "program")
        shutil.copytree(source, folder)
        for language, code in LANGUAGES.items():
            for page, mode in PAGES:
                problems, seen = check(folder, language, page, mode)
                label = "%s, page %d, mode %d" % (code, page, mode)
                print("%s: %d items to name" % (label, len(seen)))
                for problem in problems:
                    failed = True
                    print("  " + label + ": " + problem)
                if problems or os.environ.get("SHOW_ITEMS"):
                    for item in seen:
                        print("    " + item)
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
