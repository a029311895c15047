"""The Windows build's Sliventa.exe under Wine in its own Xvfb display,
driven like the Linux window: start-up, a slicing job with the held
ffmpeg_windows.exe and an upload with the held do3riz-windows.exe to s3rver
on 127.0.0.1, the result dialog and the copied playback address; closing the
window while an upload runs.

Run with SLIVENTA_EXE (the .exe), WINEPREFIX (a prefix made by
scripts/setup-wine.sh, its wineserver started), SLIVENTA_S3RVER_HOME and, when
other programs run under Wine at the same time, DISPLAY (see wine_display)."""
import os
import shutil
import subprocess
import sys
import tempfile
import unittest

here = os.path.dirname(os.path.abspath(__file__))
# The window tests' modules first: storage_client has a test_upload too.
sys.path.insert(0, os.path.join(here, "..", "..", "storage_client"))
sys.path.insert(0, os.path.join(here, "..", "..", "gui"))
from harness import (BUTTON, BUTTON_DISABLED, BUTTON_HOVER, DARK_ROW_COLOURS, INPUT,  # noqa: E402
                     PRIMARY, Display, Tool, deadline, dialog_buttons, make_video,
                     tap_dialog_button, wait_for)
from storage_peers import share_s3rver  # noqa: E402
from test_closing import SilentServer, start_time  # noqa: E402
from test_upload import UUID  # noqa: E402

TITLE = "Sliventa 视频切片上传工具"
# The control rows' colours in the light variant; the dark ones are the
# harness's DARK_ROW_COLOURS.
LIGHT_ROW_COLOURS = (BUTTON, BUTTON_HOVER, BUTTON_DISABLED, INPUT, PRIMARY)
PERSONALIZE = r"HKCU\Software\Microsoft\Windows\CurrentVersion\Themes\Personalize"


def windows_path(path):
    """The path as the Windows program sees it: Wine's Z: drive is /."""
    return "Z:" + path


class WineTool(Tool):
    def command(self):
        return ["wine", os.environ["SLIVENTA_EXE"]]

    def _find_window(self):
        self._check_running()
        # The window belongs to a Wine process, not to the one started here.
        r = subprocess.run(["xdotool", "search", "--onlyvisible", "--name", "^" + TITLE + "$"],
                           env=self.display.env(), capture_output=True)
        ids = r.stdout.decode().split()
        return ids[0] if ids else None


class GivenDisplay(Display):
    """A display that runs already; left running."""

    def __init__(self, name):
        self.name = name

    def close(self):
        pass


def wine_display():
    """Wine's desktop draws every program's windows on the X display it was
    started with, by the first program of the wineserver's run that needed
    it: so the display the run was given (DISPLAY, which
    scripts/test-windows.sh sets for all of it), or a new one when nothing
    else runs under Wine."""
    name = os.environ.get("DISPLAY")
    return GivenDisplay(name) if name else Display()


def wine_env(**extra):
    env = {"WINEDEBUG": "-all", "WINEDLLOVERRIDES": "mscoree,mshtml=", "LC_ALL": "C.UTF-8"}
    env.update(extra)
    return env


def unix_path(path):
    """Where a path on the prefix's C: drive lies."""
    drive, rest = path.split(":\\", 1)
    assert drive == "C", path
    return os.path.join(os.environ["WINEPREFIX"], "drive_c", *rest.split("\\"))


def processes_running(name):
    """(pid, start time) of the processes whose command line holds name."""
    found = []
    for pid in filter(str.isdigit, os.listdir("/proc")):
        try:
            with open(f"/proc/{pid}/cmdline", "rb") as f:
                if name.encode() in f.read():
                    found.append((pid, start_time(pid)))
        except OSError:
            pass
    return found


def set_app_mode(light):
    """Sets Windows' app mode in the prefix as the Settings app would:
    AppsUseLightTheme 1 (light) or 0 (dark); None deletes the value."""
    if light is None:
        args, check = ["delete", PERSONALIZE, "/v", "AppsUseLightTheme", "/f"], False
    else:
        args, check = ["add", PERSONALIZE, "/v", "AppsUseLightTheme", "/t", "REG_DWORD", "/d", str(light),
                       "/f"], True
    # Output on /dev/null: a Wine helper holding a pipe would keep this waiting.
    subprocess.run(["wine", "reg"] + args, env=dict(os.environ, **wine_env()), stdin=subprocess.DEVNULL,
                   stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, check=check, timeout=deadline(60))


def rows_in(tool, colours):
    """All six control rows show colours of one variant."""
    rows = tool.rows()
    return len(rows) == 6 and all(colour in colours for colour, _, _ in rows)


class WineWindow(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        share_s3rver(cls)
        cls.display = wine_display()
        cls.addClassCleanup(cls.display.close)
        cls.media = tempfile.mkdtemp(prefix="sliventa-media-")
        cls.addClassCleanup(shutil.rmtree, cls.media, True)
        cls.video = os.path.join(cls.media, "回看 clip.mp4")
        make_video(cls.video)

    def start(self, **extra):
        self.tool = WineTool(self.display, extra_env=wine_env(**extra))
        self.addCleanup(self.tool.close)
        return self.tool

    def test_start_up_line_title_and_size(self):
        # Wine hands a Windows program its PWD from WINEPWD.
        t = self.start(WINEPWD="Z:\\srv\\视频 x")
        wait_for(lambda: t.log_lines(), "the first log line")
        self.assertEqual(t.log_lines()[0], "Current path: Z:\\srv\\视频 x")
        self.assertEqual(self.display.run("xdotool", "getwindowname", t.window).strip(), TITLE)
        self.assertIn("Geometry: 800x400", self.display.run("xdotool", "getwindowgeometry", t.window))

    def test_follows_the_app_mode_while_running(self):
        set_app_mode(1)
        self.addCleanup(set_app_mode, None)
        t = self.start()
        self.assertTrue(rows_in(t, LIGHT_ROW_COLOURS), t.rows())
        for light, colours, what in ((0, DARK_ROW_COLOURS, "the dark rows"),
                                     (1, LIGHT_ROW_COLOURS, "the light rows again"),
                                     (0, DARK_ROW_COLOURS, "the dark rows again")):
            set_app_mode(light)
            wait_for(lambda: rows_in(t, colours), what)
        # A deleted value means light, as at start.
        set_app_mode(None)
        wait_for(lambda: rows_in(t, LIGHT_ROW_COLOURS), "the light rows without a value")

    def test_a_program_that_ends_fails_the_wait_at_once_with_its_log(self):
        class Missing(WineTool):
            def command(self):
                return ["wine", windows_path(os.path.join(self.home, "missing.exe"))]

        with self.assertRaises(AssertionError) as caught:
            Missing(self.display, extra_env=wine_env())
        message = str(caught.exception)
        self.assertIn("the tool ended with status", message)
        self.assertIn("missing.exe", message)

    def test_slice_upload_and_copy_the_address(self):
        t = self.start(SLIVENTA_ENDPOINT=self.s3rver.endpoint, SLIVENTA_ACCESS_KEY="S3RVER",
                       SLIVENTA_SECRET_KEY="S3RVER")
        out = os.path.join(t.home, "输出 目录")
        os.mkdir(out)
        video, folder = windows_path(self.video), windows_path(out)

        t.slice(video, folder)
        # The labels showed the chosen paths as typed, with "/" after the drive.
        self.assertEqual(t.stdout().splitlines()[:2], [video, folder])
        log = t.log_lines()
        self.assertIn("视频总时长12.000000", log)
        self.assertTrue(any(line.startswith("FFmpeg path: ") and line.endswith("\\ffmpeg_windows.exe")
                            for line in log), log)
        (job_id,) = os.listdir(out)
        self.assertRegex(job_id, "^" + UUID + "$")
        job = os.path.join(out, job_id)
        files = sorted(os.listdir(job))
        self.assertEqual(files, ["00000000.ts", "00000001.ts", "00000002.ts", "playlist.m3u8"])
        tap_dialog_button(t, -1)
        t.wait_no_dialog()
        wait_for(lambda: t.row_colour(t.UPLOAD) in (BUTTON, BUTTON_HOVER), "the upload button")

        t.tap_row(t.UPLOAD)
        wait_for(lambda: "Upload completed!" in t.stdout(), "the upload to complete", timeout=120)
        t.wait_dialog("the result dialog")
        self.assertTrue(any(line.startswith("do3riz path: ") and line.endswith("\\do3riz-windows.exe")
                            for line in t.log_lines()), t.log_lines())
        self.assertNotIn("S3RVER", t.stdout())

        address = f"https://replay.kovrel.tv/replay/{job_id}/playlist.m3u8"
        wait_for(lambda: len(dialog_buttons(t)[1]) == 2, "the result dialog's two buttons")
        tap_dialog_button(t, 0)
        wait_for(lambda: "copyed: " + address in t.stdout().splitlines(), "the copy")
        self.assertEqual(t.wait_clipboard("the clipboard"), address)

        # The package arrived byte for byte under replay/<uuid>/.
        prefix = f"replay/{job_id}/"
        self.assertEqual(self.s3rver.keys(prefix), {prefix + f for f in files})
        for f in files:
            status, _, body = self.s3rver.get(prefix + f)
            self.assertEqual(status, 200)
            with open(os.path.join(job, f), "rb") as local:
                self.assertEqual(body, local.read(), f)

    def test_closing_the_window_mid_upload_ends_the_client_and_removes_its_copy(self):
        server = SilentServer()
        self.addCleanup(server.close)
        t = self.start(SLIVENTA_ENDPOINT=f"http://127.0.0.1:{server.port}", SLIVENTA_ACCESS_KEY="S3RVER",
                       SLIVENTA_SECRET_KEY="S3RVER")
        out = os.path.join(t.home, "out")
        os.mkdir(out)
        t.slice(windows_path(self.video), windows_path(out))
        tap_dialog_button(t, -1)
        t.wait_no_dialog()
        wait_for(lambda: t.row_colour(t.UPLOAD) in (BUTTON, BUTTON_HOVER), "the upload button")

        t.tap_row(t.UPLOAD)
        copy = wait_for(lambda: next((line[len("do3riz path: "):] for line in t.log_lines()
                                      if line.startswith("do3riz path: ")), None), "the client's copy")
        folder = os.path.dirname(unix_path(copy))
        wait_for(lambda: server.connections, "the client to connect")
        running = processes_running(os.path.basename(folder))
        self.assertTrue(running)
        self.assertTrue(os.path.isdir(folder))

        t.request_close()
        self.assertEqual(t.proc.wait(timeout=deadline(60)), 0, t.stderr())
        for pid, started in running:
            self.assertNotEqual(start_time(pid), started)
        self.assertFalse(os.path.exists(folder))


if __name__ == "__main__":
    unittest.main()
