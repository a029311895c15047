#!/usr/bin/env python3
"""The tool's window against a minimal GLFW + Dear ImGui window that, like
ours, sleeps until an event comes; each program in an Xvfb display of its
own, runs alternating, in one run of this script.

usage: bench/window_bench.py [BUILD_DIR] [runs]            the window figures
       bench/window_bench.py [BUILD_DIR] [runs] --slicing  the window's CPU
                                                           while a job slices

Window figures, per run:
- first frame: from spawning the program until its first buffer swap, as the
  program itself stamps it (SLIVENTA_FIRST_FRAME_FILE);
- idle CPU over 8 s, 2 s after the first frame, and resident memory then;
- the tool with its file dialog open (the path field has the focus and its
  caret blinks): CPU over 8 s;
- glyph_bench: frames that meet new characters.
Slicing figure, per run: the window's CPU (the event thread and the software
renderer's threads) and the whole process's, from the tap on "开始切片"
until the segmenter has ended, against the CPU of the ffmpeg processes the
job ran (bench/make-slicing-input.sh makes the 1 GB input)."""
import os
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "tests", "gui"))
import harness  # noqa: E402
from harness import Display, Tool, wait_for  # noqa: E402

TICK = os.sysconf("SC_CLK_TCK")


def stat_fields(path):
    return open(path).read().rsplit(")", 1)[1].split()


def process_cpu(pid):
    """(own CPU, CPU of children already waited for), in seconds."""
    f = stat_fields(f"/proc/{pid}/stat")
    return (int(f[11]) + int(f[12])) / TICK, (int(f[13]) + int(f[14])) / TICK


def window_threads_cpu(pid):
    """CPU of the event thread and of the renderer's threads, in seconds."""
    total = 0
    for tid in os.listdir(f"/proc/{pid}/task"):
        try:
            comm = open(f"/proc/{pid}/task/{tid}/comm").read().strip()
            ns = int(open(f"/proc/{pid}/task/{tid}/schedstat").read().split()[0])
        except OSError:
            continue  # the thread ended
        if tid == str(pid) or comm.startswith("llvmpipe"):
            total += ns
    return total / 1e9


def has_children(pid):
    for tid in os.listdir(f"/proc/{pid}/task"):
        try:
            if open(f"/proc/{pid}/task/{tid}/children").read().strip():
                return True
        except OSError:
            pass
    return False


def rss_mib(pid):
    for line in open(f"/proc/{pid}/status"):
        if line.startswith("VmRSS:"):
            return int(line.split()[1]) / 1024
    return 0.0


def cpu_percent_over(pid, seconds):
    before = process_cpu(pid)[0]
    time.sleep(seconds)
    return (process_cpu(pid)[0] - before) / seconds * 100


def read_stamp(path, deadline=30):
    end = time.monotonic() + deadline
    while time.monotonic() < end:
        try:
            text = open(path).read()
            if text.endswith("\n"):
                return float(text)
        except OSError:
            pass
        time.sleep(0.002)
    raise SystemExit("no first frame within 30 s")


def run_tool(display, stamp):
    start = time.monotonic()
    tool = Tool(display, {"SLIVENTA_FIRST_FRAME_FILE": stamp})
    try:
        first = read_stamp(stamp) - start
        time.sleep(2)
        rss = rss_mib(tool.proc.pid)
        idle = cpu_percent_over(tool.proc.pid, 8)
        tool.tap_row(tool.PICK_FILE)
        tool.wait_dialog("the file dialog")
        time.sleep(1)
        dialog = cpu_percent_over(tool.proc.pid, 8)
    finally:
        tool.close()
    return first, idle, rss, dialog


def run_minimal(display, binary, stamp):
    env = dict(display.env(), SLIVENTA_FIRST_FRAME_FILE=stamp)
    start = time.monotonic()
    proc = subprocess.Popen([binary], env=env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    try:
        first = read_stamp(stamp) - start
        time.sleep(2)
        rss = rss_mib(proc.pid)
        idle = cpu_percent_over(proc.pid, 8)
    finally:
        proc.terminate()
        proc.wait()
    return first, idle, rss


def summary(values):
    return min(values), statistics.median(values)


def row(name, ours, base=None, unit=""):
    a_min, a_med = summary(ours)
    line = f"{name:34}{a_min:10.3f}{a_med:10.3f}"
    if base is not None:
        b_min, b_med = summary(base)
        ratio = lambda a, b: f"{a / b:8.2f}" if b else "       -"
        line += f"{b_min:10.3f}{b_med:10.3f}{ratio(a_min, b_min)}{ratio(a_med, b_med)}"
        line += f"{a_med - b_med:+10.3f}"
    print(line + ("  " + unit if unit else ""))


def window_figures(build, runs):
    tool_display, base_display = Display(), Display()
    work = tempfile.mkdtemp(prefix="sliventa-window-bench-")
    ours, base = [], []
    try:
        for i in range(runs):
            stamp = os.path.join(work, f"stamp-{i}")
            ours.append(run_tool(tool_display, stamp + "-tool"))
            base.append(run_minimal(base_display, os.path.join(build, "bench", "minimal_window"),
                                    stamp + "-minimal"))
        glyphs = Display()
        try:
            out = subprocess.run([os.path.join(build, "bench", "glyph_bench"), str(runs)],
                                 env=glyphs.env(), capture_output=True, text=True, check=True,
                                 timeout=600).stdout
        finally:
            glyphs.close()
    finally:
        tool_display.close()
        base_display.close()
        shutil.rmtree(work, ignore_errors=True)

    print(f"{runs} runs each; min and median; ratios tool/minimal by min and by median")
    print(f"{'':34}{'tool min':>10}{'median':>10}{'minimal':>10}{'median':>10}"
          f"{'r(min)':>8}{'r(med)':>8}{'diff(med)':>10}")
    col = lambda rows, k: [r[k] for r in rows]
    row("first frame (s)", col(ours, 0), col(base, 0))
    row("idle CPU (% of a core)", col(ours, 1), col(base, 1))
    row("resident memory (MiB)", col(ours, 2), col(base, 2))
    row("file dialog, caret blinking (%)", col(ours, 3))
    samples = {line.split()[0]: [float(x) for x in line.split()[1:]] for line in out.splitlines()}
    print("glyph frames (ms), until on screen:")
    row("  known glyphs only", samples["known"])
    row("  one new, >= 10,000 known", samples["one-new"], samples["known"])
    row("  3,000 new at once", samples["paste"], samples["known"])


def slicing_figures(build, runs):
    video = subprocess.run([os.path.join(HERE, "make-slicing-input.sh")], check=True,
                           capture_output=True, text=True).stdout.strip()
    display = Display()
    window, process, ffmpeg = [], [], []
    try:
        for _ in range(runs):
            tool = Tool(display)
            out = tempfile.mkdtemp(prefix="sliventa-slicing-", dir="/dev/shm")
            try:
                tool.choose_file(video)
                tool.choose_folder(out)
                time.sleep(1)
                pid = tool.proc.pid
                w0, (p0, c0) = window_threads_cpu(pid), process_cpu(pid)
                tool.tap_row(tool.SLICE)
                wait_for(lambda: "视频切片完成" in tool.log_lines(), "the job to end", timeout=300)
                wait_for(lambda: not has_children(pid), "the segmenter to be waited for")
                w1, (p1, c1) = window_threads_cpu(pid), process_cpu(pid)
                window.append(w1 - w0)
                process.append(p1 - p0)
                ffmpeg.append(c1 - c0)
            finally:
                tool.close()
                shutil.rmtree(out, ignore_errors=True)
    finally:
        display.close()
    print(f"input: {video} ({os.path.getsize(video) / 1e6:.0f} MB); {runs} runs; min and median")
    print(f"{'':34}{'min':>10}{'median':>10}")
    row("ffmpeg CPU (s)", ffmpeg)
    row("window CPU (s)", window)
    row("whole tool process CPU (s)", process)
    row("window / ffmpeg", [w / f for w, f in zip(window, ffmpeg)])
    row("whole process / ffmpeg", [p / f for p, f in zip(process, ffmpeg)])


def main():
    args = [a for a in sys.argv[1:] if not a.startswith("--")]
    build = os.path.abspath(args[0] if args else "build")
    runs = int(args[1]) if len(args) > 1 else 5
    harness.BIN = os.path.join(build, "app", "sliventa")
    if "--slicing" in sys.argv:
        slicing_figures(build, runs)
    else:
        window_figures(build, runs)


if __name__ == "__main__":
    main()
