#!/usr/bin/env python3
"""Start-up, idle CPU and memory of the tool's window against a minimal
GLFW + ImGui window, each in its own Xvfb display, in one run.

usage: bench/window_bench.py BUILD_DIR [runs]"""
import os
import subprocess
import sys
import time

sys.path.insert(0, os.path.join(os.path.dirname(__file__), "..", "tests", "gui"))
from harness import Display, parse_ppm  # noqa: E402


def first_frame_seconds(display, binary, env):
    """From spawn until the window shows a drawn frame (its background)."""
    start = time.monotonic()
    proc = subprocess.Popen([binary], env=env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    while True:
        ids = subprocess.run(["xdotool", "search", "--onlyvisible", "--pid", str(proc.pid)],
                             env=env, capture_output=True).stdout.split()
        if ids:
            shot = subprocess.run(["import", "-display", display.name, "-window", ids[0],
                                   "-depth", "8", "ppm:-"], capture_output=True).stdout
            if shot:
                rows = parse_ppm(shot)
                if rows and rows[len(rows) - 5][5] != (0, 0, 0):
                    return time.monotonic() - start, proc
        if time.monotonic() - start > 30:
            raise SystemExit(binary + ": no frame within 30 s")
        time.sleep(0.005)


def cpu_seconds(pid):
    fields = open(f"/proc/{pid}/stat").read().rsplit(")", 1)[1].split()
    return (int(fields[11]) + int(fields[12])) / os.sysconf("SC_CLK_TCK")


def rss_mib(pid):
    for line in open(f"/proc/{pid}/status"):
        if line.startswith("VmRSS:"):
            return int(line.split()[1]) / 1024
    return 0.0


def measure(binary, runs):
    display = Display()
    env = dict(os.environ, DISPLAY=display.name, HOME=os.environ.get("HOME", "/tmp"))
    starts = []
    try:
        for i in range(runs):
            seconds, proc = first_frame_seconds(display, binary, env)
            starts.append(seconds)
            if i == runs - 1:
                time.sleep(2)
                rss = rss_mib(proc.pid)
                before = cpu_seconds(proc.pid)
                time.sleep(10)
                idle = (cpu_seconds(proc.pid) - before) / 10 * 100
            proc.terminate()
            proc.wait()
    finally:
        display.close()
    starts.sort()
    return starts[len(starts) // 2], idle, rss


def main():
    build = sys.argv[1] if len(sys.argv) > 1 else "build"
    runs = int(sys.argv[2]) if len(sys.argv) > 2 else 5
    tool = measure(os.path.join(build, "app", "sliventa"), runs)
    base = measure(os.path.join(build, "bench", "minimal_window"), runs)
    print(f"{'':24}{'sliventa':>12}{'minimal':>12}{'ratio':>8}{'diff':>10}")
    names = ("first frame (s, median)", "idle CPU (% of a core)", "resident memory (MiB)")
    for name, a, b in zip(names, tool, base):
        ratio = f"{a / b:.2f}" if b else "-"
        print(f"{name:24}{a:12.3f}{b:12.3f}{ratio:>8}{a - b:10.3f}")


if __name__ == "__main__":
    main()
