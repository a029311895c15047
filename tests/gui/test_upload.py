"""The upload in the real window: a sliced video goes to s3rver on 127.0.0.1,
the result dialog and its copy button, and the uploaded package plays back
over HTTP."""
import glob
import os
import signal
import subprocess
import threading
import time
import unittest

from harness import (BUTTON, BUTTON_DISABLED, BUTTON_HOVER, PRIMARY, Tool, bands, dialog_buttons, share_fixtures,
                     storage_env, tap_dialog_button, wait_for)
from storage_peers import BUCKET, FaultProxy, size_text

UUID = r"[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}"


class HeldProxy(FaultProxy):
    """Forwards to s3rver, but holds every request until release_all()."""

    def __init__(self, upstream_port):
        self.released = threading.Event()
        self.held_count = 0
        super().__init__(upstream_port=upstream_port)

    def _handle(self, handler):
        with self._lock:
            self.held_count += 1
        self.released.wait(timeout=120)
        super()._handle(handler)

    def release_all(self):
        self.released.set()


def children(pid):
    """The child processes of pid: (pid, argument list)."""
    found = []
    for path in glob.glob(f"/proc/{pid}/task/*/children"):
        try:
            with open(path) as f:
                found += [int(p) for p in f.read().split()]
        except OSError:
            pass
    out = []
    for child in found:
        try:
            with open(f"/proc/{child}/cmdline", "rb") as f:
                out.append((child, f.read().split(b"\0")))
        except OSError:
            pass
    return out


class SegmenterHold:
    """Stops the tool's next segmenter as soon as it runs, until resume()."""

    def __init__(self, tool_pid):
        self.stopped = None
        self._done = threading.Event()
        self._thread = threading.Thread(target=self._watch, args=(tool_pid,), daemon=True)
        self._thread.start()

    def _watch(self, tool_pid):
        deadline = time.monotonic() + 60
        while not self._done.is_set() and time.monotonic() < deadline:
            for pid, args in children(tool_pid):
                if b"-hls_time" in args:
                    os.kill(pid, signal.SIGSTOP)
                    self.stopped = pid
                    return

    def resume(self):
        self._done.set()
        if self.stopped:
            try:
                os.kill(self.stopped, signal.SIGCONT)
            except ProcessLookupError:
                pass


class UploadControls(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        # A noisy video: the result dialog shows the size in MB.
        share_fixtures(cls, video="回看 clip.mp4", noisy=True, s3rver=True)

    def start(self, endpoint, access_key="S3RVER"):
        self.tool = Tool(self.display, extra_env=storage_env(endpoint, access_key))
        self.addCleanup(self.tool.close)
        self.out = os.path.join(self.tool.home, "输出 目录")
        os.mkdir(self.out)
        return self.tool

    def slice(self):
        t = self.tool
        t.slice(self.video, self.out)
        tap_dialog_button(t, -1)
        t.wait_no_dialog()
        wait_for(lambda: t.row_colour(t.UPLOAD) in (BUTTON, BUTTON_HOVER), "the upload button")
        (job_id,) = os.listdir(self.out)
        return job_id, os.path.join(self.out, job_id)

    def wait_upload_button(self, colours, what):
        t = self.tool
        wait_for(lambda: not t.dialog_open() and t.row_colour(t.UPLOAD) in colours, what)

    def test_a_refused_segment_shows_the_clients_error_even_when_an_extra_file_arrived(self):
        proxy = FaultProxy(upstream_port=self.s3rver.port, plans={"00000001.ts": ["403"] * 4})
        self.addCleanup(proxy.close)
        t = self.start(proxy.endpoint)
        job_id, job = self.slice()
        # One more file than the package has: the client's success count
        # equals the package's file count although a segment was refused.
        with open(os.path.join(job, "notes.txt"), "w") as f:
            f.write("not part of the package")

        t.tap_row(t.UPLOAD)
        why = f"failed to upload {job}/00000001.ts: HTTP 403 (Injected403)"
        wait_for(lambda: "上传失败: " + why in t.log_lines(), "the failure", timeout=60)
        t.wait_dialog("the error dialog")
        out = t.stdout()
        self.assertIn("5 files are being uploaded, 4 Successed, 1 Failed", out)
        self.assertNotIn("Upload completed!", out)
        self.assertIn("Command finished with error: exit status 1", t.log_lines())

        # The error dialog has one button; then the upload can be tried again.
        wait_for(lambda: len(dialog_buttons(t)[1]) == 1, "the error dialog's one button")
        tap_dialog_button(t, 0)
        self.wait_upload_button((BUTTON, BUTTON_HOVER), "the upload button again")
        self.assertNotIn(f"replay/{job_id}/00000001.ts", self.s3rver.keys(f"replay/{job_id}/"))

    def test_a_wrong_key_shows_the_servers_refusal(self):
        t = self.start(self.s3rver.endpoint, access_key="NOT_A_KEY")
        job_id, job = self.slice()
        t.tap_row(t.UPLOAD)
        wait_for(lambda: any(line.startswith("上传失败: failed to upload " + job + "/") and
                             line.endswith(": HTTP 403 (InvalidAccessKeyId)") for line in t.log_lines()),
                 "the failure", timeout=60)
        t.wait_dialog("the error dialog")
        self.assertNotIn("Upload completed!", t.stdout())
        self.assertNotIn("NOT_A_KEY", t.stdout())
        self.assertEqual(self.s3rver.keys(f"replay/{job_id}/"), set())

    def test_an_upload_that_ends_while_the_next_slicing_runs_leaves_upload_disabled(self):
        proxy = HeldProxy(self.s3rver.port)
        self.addCleanup(proxy.close)
        self.addCleanup(proxy.release_all)
        t = self.start(proxy.endpoint)
        self.slice()

        # Upload A, held at the server.
        t.tap_row(t.UPLOAD)
        wait_for(lambda: proxy.held_count > 0, "the upload to reach the server")

        # Slicing B starts, and is held too.
        hold = SegmenterHold(t.proc.pid)
        self.addCleanup(hold.resume)
        t.tap_row(t.SLICE)
        wait_for(lambda: hold.stopped, "the next segmenter to run")
        wait_for(lambda: t.row_colour(t.SLICE) == BUTTON_DISABLED, "the slicing to be busy")

        # Upload A ends: its result shows, but B's half-written folder is not
        # offered for upload.
        proxy.release_all()
        wait_for(lambda: "Upload completed!" in t.stdout(), "the upload to end", timeout=60)
        wait_for(lambda: len(dialog_buttons(t)[1]) == 2, "the result dialog")
        # The slicing job of B may log meanwhile.
        wait_for(lambda: "Cleaned up Do3riz temporary files." in t.log_lines(), "the clean-up")
        tap_dialog_button(t, 1)
        t.wait_no_dialog()
        # Whatever the upload's end changed has been drawn by now; the
        # button stays disabled, and taps on it start nothing.
        deadline = time.monotonic() + 2
        while time.monotonic() < deadline:
            self.assertEqual(t.row_colour(t.UPLOAD), BUTTON_DISABLED)
            self.assertEqual(t.row_colour(t.SLICE), BUTTON_DISABLED)
        t.tap_row(t.UPLOAD)

        # B completes: now its folder may go.
        hold.resume()
        wait_for(lambda: t.log_lines().count("视频切片完成") == 2, "the slicing to complete", timeout=60)
        t.wait_dialog("the completion dialog")
        tap_dialog_button(t, -1)
        self.wait_upload_button((BUTTON, BUTTON_HOVER), "the upload button")
        self.assertEqual(t.stdout().count("上传到Ucloud"), 1)
        self.assertEqual(len(os.listdir(self.out)), 2)

    def test_a_slicing_that_completes_while_an_upload_runs_waits_for_that_upload(self):
        proxy = HeldProxy(self.s3rver.port)
        self.addCleanup(proxy.close)
        self.addCleanup(proxy.release_all)
        t = self.start(proxy.endpoint)
        first_id, _ = self.slice()

        # Upload A, held at the server.
        t.tap_row(t.UPLOAD)
        wait_for(lambda: proxy.held_count > 0, "the upload to reach the server")

        # Slicing B completes meanwhile.
        t.tap_row(t.SLICE)
        wait_for(lambda: t.log_lines().count("视频切片完成") == 2, "the slicing to complete", timeout=60)
        t.wait_dialog("the completion dialog")
        tap_dialog_button(t, -1)
        t.wait_no_dialog()
        wait_for(lambda: t.row_colour(t.SLICE) in (BUTTON, BUTTON_HOVER), "the slicing controls to come back")
        # The running upload wins: no second upload of anything.
        self.assertEqual(t.row_colour(t.UPLOAD), BUTTON_DISABLED)
        t.tap_row(t.UPLOAD)

        proxy.release_all()
        wait_for(lambda: "Upload completed!" in t.stdout(), "the upload to end", timeout=60)
        wait_for(lambda: len(dialog_buttons(t)[1]) == 2, "the result dialog")
        tap_dialog_button(t, 1)
        self.wait_upload_button((BUTTON, BUTTON_HOVER), "the upload button, for B")
        self.assertEqual(t.stdout().count("上传到Ucloud"), 1)
        self.assertEqual(t.stdout().count("keyPath: "), 1)
        self.assertIn("keyPath: " + first_id, t.stdout())

    def test_upload_shows_the_result_copies_the_address_and_the_package_plays_back(self):
        t = self.start(self.s3rver.endpoint)
        job_id, job = self.slice()
        self.assertRegex(job_id, "^" + UUID + "$")
        files = sorted(os.listdir(job))
        self.assertEqual(files, ["00000000.ts", "00000001.ts", "00000002.ts", "playlist.m3u8"])
        # What file browsers leave beside a package is copied too, and the
        # upload still counts as a success.
        extras = {"Thumbs.db": b"\x00thumbs", "desktop.ini": b"[.ShellClassInfo]\r\n", ".DS_Store": b"\x00\x01Bud1"}
        for name, data in extras.items():
            with open(os.path.join(job, name), "wb") as f:
                f.write(data)
        sliced_lines = len(t.stdout().splitlines())

        t.tap_row(t.UPLOAD)
        wait_for(lambda: "Upload completed!" in t.stdout(), "the upload to complete", timeout=60)
        t.wait_dialog("the result dialog")
        if os.environ.get("SLIVENTA_SCREENSHOTS"):
            t.save_screenshot(os.path.join(os.environ["SLIVENTA_SCREENSHOTS"], "uploaded.png"))

        # The job's traces: its inputs, the counts and the command line, which
        # carries no key: they reach the client through its environment.
        out = t.stdout().splitlines()[sliced_lines:]
        tool_path = next(line[len("do3riz path: "):] for line in t.log_lines()
                         if line.startswith("do3riz path: "))
        self.assertEqual(out[:7], [
            "上传到Ucloud", "localPath: " + job, "keyPath: " + job_id, "Total .ts files: 3",
            "Total .m3u8 files: 1", "Total files: 4",
            f"{tool_path} cp {job} us3://{BUCKET}/replay/{job_id} -r --parallel 20 "
            f"--endpoint {self.s3rver.endpoint}"])
        self.assertNotIn("S3RVER", t.stdout())

        # The record the dialog shows: the one traced just before the
        # completion; every file arrived, the extra ones too, and the size is
        # theirs.
        done = out.index("Upload completed!")
        total = sum(os.path.getsize(os.path.join(job, f)) for f in files + list(extras))
        self.assertRegex(out[done - 1], r"^Uploaded: 7, Failed: 0, Total Size: " +
                         size_text(total).replace(".", r"\.") + r", Speed: (\d+\.\d\d MB/s)?$")
        # Seven files arrived of four counted: the bar stops at full.
        moves = [float(line[len("Progress: "):]) for line in out if line.startswith("Progress: ")]
        self.assertEqual(max(moves), 1.0, moves)

        # "复制地址" is the dialog's upper button; "关闭" the lower one.
        address = f"https://replay.kovrel.tv/replay/{job_id}/playlist.m3u8"
        wait_for(lambda: len(dialog_buttons(t)[1]) == 2, "the result dialog's two buttons")
        # At the window's own 800 by 400 the text scrolls and both buttons
        # stay whole below it: "复制地址" (read at the left, clear of its text)
        # as tall as "关闭".
        rows = t.screenshot()
        self.assertEqual((len(rows[0]), len(rows)), (800, 400))
        copy = [b for b in bands(rows, 250) if b[0] in (BUTTON, BUTTON_HOVER)]
        close = dialog_buttons(t)[1][-1]
        self.assertEqual(len(copy), 1, copy)
        self.assertEqual(copy[0][2] - copy[0][1], close[2] - close[1])
        self.assertLess(copy[0][2], close[1])
        tap_dialog_button(t, 0)
        wait_for(lambda: "copyed: " + address in t.stdout().splitlines(), "the copy")
        self.assertEqual(t.wait_clipboard("the clipboard"), address)

        # The confirmation over the result, then the result itself.
        wait_for(lambda: len(dialog_buttons(t)[1]) == 1, "the confirmation on top")
        tap_dialog_button(t, 0)
        wait_for(lambda: len(dialog_buttons(t)[1]) == 2, "the result dialog on top again")
        tap_dialog_button(t, 1)
        t.wait_no_dialog()
        wait_for(lambda: t.row_colour(t.UPLOAD) in (BUTTON, BUTTON_HOVER), "the upload button again")
        self.assertEqual(t.row_colour(t.UPLOAD_PROGRESS), PRIMARY)
        wait_for(lambda: t.log_lines()[-1] == "Cleaned up Do3riz temporary files.", "the clean-up")

        # The package arrived byte for byte under replay/<uuid>/ ...
        prefix = f"replay/{job_id}/"
        self.assertEqual(self.s3rver.keys(prefix), {prefix + f for f in files + list(extras)})
        for f in files:
            status, _, body = self.s3rver.get(prefix + f)
            self.assertEqual(status, 200)
            with open(os.path.join(job, f), "rb") as local:
                self.assertEqual(body, local.read(), f)

        # ... and plays back over HTTP from the server as valid HLS.
        url = f"{self.s3rver.endpoint}/{BUCKET}/{prefix}playlist.m3u8"
        probe = subprocess.run(["/usr/bin/ffprobe", "-v", "error", "-show_entries", "format=format_name,duration",
                                "-of", "default=noprint_wrappers=1", url],
                               capture_output=True, text=True, timeout=60)
        self.assertEqual(probe.returncode, 0, probe.stderr)
        fields = dict(line.split("=", 1) for line in probe.stdout.split())
        self.assertEqual(fields["format_name"], "hls")
        self.assertAlmostEqual(float(fields["duration"]), 12.0, delta=0.2)
        play = subprocess.run(["/usr/bin/ffmpeg", "-v", "error", "-xerror", "-i", url, "-map", "0",
                               "-f", "null", "-"], capture_output=True, text=True, timeout=120)
        self.assertEqual((play.returncode, play.stderr), (0, ""))


if __name__ == "__main__":
    unittest.main()
