#!/usr/bin/env python3
"""Start-up latency and peak memory of the viewer against feh and nsxiv.

Makes a set of images (noise, so that decoding costs what a photograph
costs, around a flat marker covering the middle of each image), starts a
private 1920 x 1080 Xvfb with openbox set to maximise every window, and runs
each program with each file several times, alternating. Every viewer fits
the image into its maximised window: the viewer with "Shrink to Window" and
"Scale Bilinear" on, feh with --scale-down, nsxiv with -s d. startup_probe
times each run from the start of the process to the first frame the X server
shows (the marker inside the window), to the last change of the window's
content (the smooth rendering) and reads the program's peak resident memory;
decode_probe times the bare codec library on the same file. Prints medians
and the viewer's ratios to feh, to the leanest peer's memory and to the
decode alone.

A 1 x 1 PNG, enlarged to the window by every viewer ("Zoom to Window" too),
measures what a start costs beside the decode: the fixed cost.

Usage: startup_bench.py [--runs N] [--build DIR] [--only NAME] [--keep DIR]
                        [--baseline DIR]
--baseline measures a second build of the viewer in the same runs, for a
change against its revert.
The default build is build/release (cmake --preset release, then
cmake --build --preset release --target vistel startup_probe decode_probe
startup_settings).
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
SETTLE_MS = 1500
OPENBOX_RC = """<?xml version="1.0" encoding="UTF-8"?>
<openbox_config xmlns="http://openbox.org/3.4/rc">
  <applications>
    <application class="*"><maximized>yes</maximized></application>
  </applications>
</openbox_config>
"""

# name, width, height, format, extra convert arguments, pages
IMAGES = [
    ("jpeg-320x240.jpg", 320, 240, ["-quality", "90"], 1),
    ("gif-1000x1000.gif", 1000, 1000, ["-colors", "256"], 1),
    ("tiff-8x2000x1500.tif", 2000, 1500, ["-compress", "zip"], 8),
    ("png-1920x1080-alpha.png", 1920, 1080, ["-alpha", "set", "-channel", "A", "-evaluate",
                                            "set", "90%", "+channel"], 1),
    ("jpeg-6000x4000.jpg", 6000, 4000, ["-quality", "90"], 1),
    ("png-3840x2160.png", 3840, 2160, [], 1),
    ("jpeg-12000x8000.jpg", 12000, 8000, ["-quality", "90"], 1),
]
FIXED_COST_IMAGE = "png-1x1.png"


def make_huge_jpeg(path, width, height, box):
    # ImageMagick's default resource policy refuses images this large: write
    # the noise and the marker as a PPM and compress it with cjpeg.
    left, top, right, bottom = box
    rows = bytearray(os.urandom(width * height * 3))
    marker = bytes([200, 40, 40]) * (right - left + 1)
    for y in range(top, bottom + 1):
        start = (y * width + left) * 3
        rows[start:start + len(marker)] = marker
    ppm = path + ".ppm"
    with open(ppm, "wb") as file:
        file.write(b"P6\n%d %d\n255\n" % (width, height))
        file.write(rows)
    with open(path, "wb") as out:
        subprocess.run(["cjpeg", "-quality", "90", ppm], stdout=out, check=True)
    os.unlink(ppm)


def make_image(path, width, height, extra, pages):
    left, top = width * 15 // 100, height * 15 // 100
    right, bottom = width * 85 // 100 - 1, height * 85 // 100 - 1
    if width * height > 64000000:
        return make_huge_jpeg(path, width, height, (left, top, right, bottom))
    single = path if pages == 1 else path + ".page.png"
    subprocess.run(["convert", "-size", "%dx%d" % (width, height), "xc:", "+noise", "Random",
                    "-fill", "rgb(200,40,40)",
                    "-draw", "rectangle %d,%d %d,%d" % (left, top, right, bottom),
                    "-type", "TrueColor"] + (extra if pages == 1 else []) + [single], check=True)
    if pages > 1:
        subprocess.run(["convert"] + [single] * pages + extra + [path], check=True)
        os.unlink(single)


def start_server(size="1920x1080"):
    """A private Xvfb on a free display number, which it reports itself."""
    read_end, write_end = os.pipe()
    server = subprocess.Popen(["Xvfb", "-displayfd", str(write_end), "-screen", "0",
                               size + "x24", "-nolisten", "tcp", "-noreset"],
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


def run_once(probe, title, command, env):
    result = subprocess.run([probe, title, "-1", "-1", MARKER, str(SETTLE_MS), "--"] + command,
                            env=env, capture_output=True, text=True)
    fields = dict(item.split("=") for item in result.stdout.split())
    if result.returncode != 0 or float(fields.get("first_frame_ms", -1)) < 0:
        raise RuntimeError("%s showed no frame: %s %s" % (command[0], result.stdout,
                                                          result.stderr))
    return (float(fields["first_frame_ms"]), float(fields["last_frame_ms"]),
            int(fields["peak_rss_kb"]) / 1024.0)


def decode_alone(decode_probe, image):
    result = subprocess.run([decode_probe, image, "7"], capture_output=True, text=True,
                            check=True)
    return float(result.stdout.split("=")[1])


def viewer_environment(env, work, settings_tool, names, build):
    # Each viewer run in folders of its own: a fresh single launch. The cache
    # is the build's own and stays between runs, as a user's does between
    # starts: what one build remembers names its own files, so a shared one
    # would be refused by the other build at every start.
    home = tempfile.mkdtemp(prefix="viewer", dir=work)
    runtime = os.path.join(home, "run")
    config = os.path.join(home, "config")
    os.makedirs(runtime, mode=0o700)
    os.makedirs(config)
    subprocess.run([settings_tool, os.path.join(config, "Vistel_settings")] + names, check=True)
    return dict(env, XDG_RUNTIME_DIR=runtime, XDG_CONFIG_HOME=config,
                XDG_DATA_HOME=os.path.join(home, "data"),
                XDG_CACHE_HOME=os.path.join(work, build + "-cache"))


def measure(tools, image, env, work, runs, fit_up):
    names = ["ShrinkToBounds", "ScaleBilinear"] + (["ZoomToBounds"] if fit_up else [])
    peers = {
        "vistel": lambda e: [tools["vistel"], image],
        "baseline": lambda e: [tools["baseline"], image],
        "feh": lambda e: ["feh"] + (["--zoom", "max"] if fit_up else ["--scale-down"]) + [image],
        "nsxiv": lambda e: ["nsxiv", "-s", "f" if fit_up else "d", image],
    }
    if "baseline" not in tools:
        del peers["baseline"]
    titles = {"vistel": image, "baseline": image, "feh": image, "nsxiv": "nsxiv"}
    samples = {name: [] for name in peers}
    for _ in range(runs):
        for name, command in peers.items():
            run_env = env
            if name in ("vistel", "baseline"):
                run_env = viewer_environment(env, work, tools["settings"], names, name)
            try:
                samples[name].append(run_once(tools["probe"], titles[name], command(run_env),
                                              run_env))
            except RuntimeError:
                # nsxiv caps its zoom: a 1 x 1 image never fills its window.
                if name in ("vistel", "baseline"):
                    raise
    return {name: tuple(statistics.median(values[i] for values in runs_of) for i in range(3))
            if runs_of else (float("nan"),) * 3 for name, runs_of in samples.items()}


def report(label, medians, decode_ms):
    vistel, feh, nsxiv = medians["vistel"], medians["feh"], medians["nsxiv"]
    leanest = min(rss for rss in (feh[2], nsxiv[2]) if rss == rss)
    print("%-24s first %7.1f  last %7.1f  rss %6.1f | feh %7.1f %6.1f | nsxiv %7.1f %6.1f |"
          " decode %6.1f | x_feh %.2f  x_decode %.2f  rss_x_leanest %.2f" % (
              label, vistel[0], vistel[1], vistel[2], feh[0], feh[2], nsxiv[0], nsxiv[2],
              decode_ms, vistel[0] / feh[0], vistel[0] / decode_ms if decode_ms > 0 else 0,
              vistel[2] / leanest))
    if "baseline" in medians:
        before = medians["baseline"]
        print("%-24s first %7.1f  last %7.1f  rss %6.1f | x_baseline %.2f" % (
            "  baseline", before[0], before[1], before[2], vistel[0] / before[0]))
    sys.stdout.flush()


def main():
    parser = argparse.ArgumentParser(description=__doc__,
                                     formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--runs", type=int, default=7)
    parser.add_argument("--build", default=os.path.join(ROOT, "build/release"))
    parser.add_argument("--only", help="measure only the image whose name holds this")
    parser.add_argument("--keep", help="make the images in (or reuse them from) this folder")
    parser.add_argument("--baseline", help="a second build folder whose viewer runs alongside")
    args = parser.parse_args()
    for tool in ("Xvfb", "openbox", "feh", "nsxiv", "convert", "cjpeg"):
        if shutil.which(tool) is None:
            sys.exit("startup_bench: %s is missing" % tool)
    binaries = os.path.join(args.build, "bin")
    tools = {"vistel": os.path.join(binaries, "vistel"),
             "probe": os.path.join(binaries, "startup_probe"),
             "decode": os.path.join(binaries, "decode_probe"),
             "settings": os.path.join(binaries, "startup_settings")}
    if args.baseline:
        tools["baseline"] = os.path.join(args.baseline, "bin", "vistel")
    for path in tools.values():
        if not os.access(path, os.X_OK):
            sys.exit("startup_bench: %s is missing (build the release preset)" % path)

    work = tempfile.mkdtemp(prefix="vistel-startup-")
    images = args.keep or work
    os.makedirs(images, exist_ok=True)
    server = manager = None
    try:
        server, display = start_server()
        env = dict(os.environ, DISPLAY=display)
        rc = os.path.join(work, "rc.xml")
        with open(rc, "w") as file:
            file.write(OPENBOX_RC)
        manager = subprocess.Popen(["openbox", "--sm-disable", "--config-file", rc], env=env,
                                   stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        time.sleep(1)  # openbox takes over the screen before the first window
        print("medians of %d runs; ms from the start of the process; peak RSS in MiB" %
              args.runs)
        cases = [(name, w, h, extra, pages, False) for name, w, h, extra, pages in IMAGES]
        cases.append((FIXED_COST_IMAGE, 1, 1, [], 1, True))
        for name, width, height, extra, pages, fit_up in cases:
            if args.only and args.only not in name:
                continue
            path = os.path.join(images, name)
            if not os.path.exists(path):
                if width == 1:
                    subprocess.run(["convert", "-size", "1x1", "xc:rgb(200,40,40)", path],
                                   check=True)
                else:
                    make_image(path, width, height, extra, pages)
            medians = measure(tools, path, env, work, args.runs, fit_up)
            report(name, medians, decode_alone(tools["decode"], path))
    finally:
        for process in (manager, server):
            if process is not None:
                process.terminate()
                process.wait()
        shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    main()
