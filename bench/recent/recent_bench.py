#!/usr/bin/env python3
"""Time to the first window with a huge shared recent-documents list.

Writes a recently-used.xbel of 100,000 entries of another program (about
58 MB, laid out as GLib writes it) and starts the viewer on a small PNG
several times on a private Xvfb with openbox: alternately with that list
and with none. startup_probe (from bench/startup) times each run from the
start of the process to the first frame the X server shows. Each run gets a
fresh copy of the list and a fresh runtime folder (a new single launch).
Prints the medians and the ratio of the two; the goal is a ratio within 1.05.

Usage: recent_bench.py [--runs N] [--entries N] [--viewer PATH] [--probe PATH]
The defaults take the release build in build/release.
"""
import argparse
import os
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "startup"))
from startup_bench import start_server  # noqa: E402 (the shared private X server)

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
MARKER = "c82828"  # rgb(200, 40, 40)
# A point of the window's content below the menu bar, inside the image.
PROBE_X, PROBE_Y = 40, 60
SETTLE_MS = 300

HEAD = ('<?xml version="1.0" encoding="UTF-8"?>\n<xbel version="1.0"\n'
        '      xmlns:bookmark="http://www.freedesktop.org/standards/desktop-bookmarks"\n'
        '      xmlns:mime="http://www.freedesktop.org/standards/shared-mime-info"\n>\n')
ENTRY = ('  <bookmark href="file:///home/someone/documents/report-{i:06d}.odt" '
         'added="{s}" modified="{s}" visited="{s}">\n'
         '    <info>\n      <metadata owner="http://freedesktop.org">\n'
         '        <mime:mime-type type="application/vnd.oasis.opendocument.text"/>\n'
         '        <bookmark:applications>\n'
         '          <bookmark:application name="LibreOffice 7.4" '
         'exec="&apos;soffice %u&apos;" modified="{s}" count="{c}"/>\n'
         '        </bookmark:applications>\n      </metadata>\n    </info>\n'
         '  </bookmark>\n')


def write_list(path, entries):
    with open(path, "w") as out:
        out.write(HEAD)
        for i in range(entries):
            stamp = "2024-%02d-%02dT%02d:%02d:%02d.%06dZ" % (
                1 + i % 12, 1 + i % 28, i % 24, i % 60, (i // 60) % 60, i % 999983)
            out.write(ENTRY.format(i=i, s=stamp, c=1 + i % 7))
        out.write("</xbel>\n")


def run_once(probe, image, viewer, env):
    result = subprocess.run([probe, image, str(PROBE_X), str(PROBE_Y), MARKER, str(SETTLE_MS),
                             "--", viewer, image], env=env, capture_output=True, text=True)
    fields = dict(item.split("=") for item in result.stdout.split())
    if result.returncode != 0 or float(fields.get("first_frame_ms", -1)) < 0:
        raise RuntimeError("no frame: %s %s" % (result.stdout, result.stderr))
    return float(fields["first_frame_ms"])


def main():
    parser = argparse.ArgumentParser(description=__doc__,
                                     formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--runs", type=int, default=7)
    parser.add_argument("--entries", type=int, default=100000)
    parser.add_argument("--viewer", default=os.path.join(ROOT, "build/release/bin/vistel"))
    parser.add_argument("--probe", default=os.path.join(ROOT, "build/release/bin/startup_probe"))
    args = parser.parse_args()
    for tool in ("Xvfb", "openbox", "convert"):
        if shutil.which(tool) is None:
            sys.exit("recent_bench: %s is missing" % tool)

    work = tempfile.mkdtemp(prefix="vistel-recent-")
    server = manager = None
    try:
        image = os.path.join(work, "marker.png")
        subprocess.run(["convert", "-size", "400x300", "xc:rgb(200,40,40)", image], check=True)
        big = os.path.join(work, "big.xbel")
        write_list(big, args.entries)
        server, display = start_server("1024x768")
        env = dict(os.environ, DISPLAY=display)
        manager = subprocess.Popen(["openbox", "--sm-disable"], env=env,
                                   stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        time.sleep(1)  # openbox takes over the screen before the first window
        runs = {"empty list": [], "%d entries" % args.entries: []}
        for run in range(args.runs):
            for name in runs:
                home = os.path.join(work, "run%d-%d" % (run, len(runs[name])) + name[0])
                data = os.path.join(home, "data")
                os.makedirs(os.path.join(home, "run"), mode=0o700)
                os.makedirs(data)
                if name != "empty list":
                    shutil.copyfile(big, os.path.join(data, "recently-used.xbel"))
                viewer_env = dict(env, XDG_RUNTIME_DIR=os.path.join(home, "run"),
                                  XDG_CONFIG_HOME=os.path.join(home, "config"),
                                  XDG_DATA_HOME=data)
                runs[name].append(run_once(args.probe, image, args.viewer, viewer_env))
                shutil.rmtree(home, ignore_errors=True)
        print("first frame of a 400 x 300 PNG, %d runs each, median:" % args.runs)
        medians = {}
        for name, times in runs.items():
            medians[name] = statistics.median(times)
            print("  %-16s %7.1f ms (min %.1f, max %.1f)" % (name, medians[name], min(times),
                                                             max(times)))
        names = list(runs)
        print("  %s / %s: %.3f" % (names[1], names[0], medians[names[1]] / medians[names[0]]))
    finally:
        for process in (manager, server):
            if process is not None:
                process.terminate()
                process.wait()
        shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    main()
