#!/usr/bin/env python3
"""Start-up latency and peak memory of the viewer against feh.

Makes a 24-megapixel JPEG (6000 x 4000: flat markers in the top-left corner,
which the viewer shows first, and in the middle, which feh shows first; noise
elsewhere, so that decoding costs what a photograph costs), starts a
private Xvfb with openbox, and runs each program with the file several
times, alternating. startup_probe times each run from the start of the
process to the first frame the X server shows (the marker colour inside the
window) and reads the program's peak resident memory. Prints the medians and
the viewer's time as a ratio of feh's.

Usage: startup_bench.py [--runs N] [--viewer PATH] [--probe PATH] [--image PATH]
The defaults take the release build in build/app-rel.
"""
import argparse
import os
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
MARKER = "c82828"  # rgb(200, 40, 40)
# A point of each window's content that shows a marker: below the viewer's
# menu bar in the image's top-left part, in feh's centred view its middle.
PROBE_X, PROBE_Y = 40, 60
SETTLE_MS = 1500


def make_image(path):
    subprocess.run(["convert", "-size", "6000x4000", "xc:", "+noise", "Random", "-blur", "0x2",
                    "-fill", "rgb(200,40,40)", "-draw", "rectangle 0,0 799,599",
                    "-draw", "rectangle 2200,1400 3799,2599",
                    "-type", "TrueColor", "-quality", "90", path], check=True)


def start_server():
    read_end, write_end = os.pipe()
    server = subprocess.Popen(["Xvfb", "-displayfd", str(write_end), "-screen", "0",
                               "1024x768x24", "-nolisten", "tcp", "-noreset"],
                              pass_fds=[write_end], stdout=subprocess.DEVNULL,
                              stderr=subprocess.DEVNULL)
    os.close(write_end)
    number = b""
    while not number.endswith(b"\n"):
        chunk = os.read(read_end, 1)
        if not chunk:
            break
        number += chunk
    os.close(read_end)
    return server, ":" + number.decode().strip()


def run_once(probe, name, command, env):
    result = subprocess.run([probe, name, str(PROBE_X), str(PROBE_Y), MARKER, str(SETTLE_MS),
                             "--"] + command, env=env, capture_output=True, text=True)
    fields = dict(item.split("=") for item in result.stdout.split())
    if result.returncode != 0 or float(fields.get("first_frame_ms", -1)) < 0:
        raise RuntimeError("%s showed no frame: %s %s" % (command[0], result.stdout,
                                                          result.stderr))
    return float(fields["first_frame_ms"]), int(fields["peak_rss_kb"])


def main():
    parser = argparse.ArgumentParser(description=__doc__,
                                     formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--runs", type=int, default=5)
    parser.add_argument("--viewer", default=os.path.join(ROOT, "build/app-rel/bin/vistel"))
    parser.add_argument("--probe", default=os.path.join(ROOT, "build/app-rel/bin/startup_probe"))
    parser.add_argument("--image")
    args = parser.parse_args()
    for tool in ("Xvfb", "openbox", "feh", "convert"):
        if shutil.which(tool) is None:
            sys.exit("startup_bench: %s is missing" % tool)

    work = tempfile.mkdtemp(prefix="vistel-startup-")
    server = manager = None
    try:
        image = args.image or os.path.join(work, "photo-24mp.jpg")
        if not args.image:
            make_image(image)
        server, display = start_server()
        env = dict(os.environ, DISPLAY=display)
        manager = subprocess.Popen(["openbox", "--sm-disable"], env=env,
                                   stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        time.sleep(1)  # openbox takes over the screen before the first window
        runs = {"vistel": [], "feh": []}
        for run in range(args.runs):
            # Each viewer run on its own runtime folder: a fresh single launch.
            runtime = os.path.join(work, "run%d" % run)
            os.makedirs(runtime, mode=0o700)
            viewer_env = dict(env, XDG_RUNTIME_DIR=runtime,
                              XDG_CONFIG_HOME=os.path.join(work, "config"),
                              XDG_DATA_HOME=os.path.join(work, "data"))
            runs["vistel"].append(run_once(args.probe, image, [args.viewer, image], viewer_env))
            runs["feh"].append(run_once(args.probe, image, ["feh", image], env))
        print("24-megapixel JPEG (%s), %d runs each, median:" % (os.path.basename(image),
                                                                args.runs))
        medians = {}
        for program, samples in runs.items():
            times = [t for t, _ in samples]
            peaks = [p for _, p in samples]
            medians[program] = statistics.median(times)
            print("  %-7s first frame %7.1f ms (min %.1f, max %.1f)   peak memory %6.1f MiB" % (
                program, medians[program], min(times), max(times),
                statistics.median(peaks) / 1024.0))
        print("  vistel / feh first-frame time: %.2f" % (medians["vistel"] / medians["feh"]))
    finally:
        for process in (manager, server):
            if process is not None:
                process.terminate()
                process.wait()
        shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    main()
