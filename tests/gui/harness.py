"""Runs the real tool in its own Xvfb display and drives it as a person would:
xdotool for the mouse and keys, xclip for the clipboard, ImageMagick for
screenshots. share_fixtures() sets up what a test class shares: the display,
a test video, a local S3 server."""
import ctypes
import os
import re
import shutil
import subprocess
import sys
import tempfile
import time

# After this folder: the storage client's tests have a test_upload too.
sys.path.append(os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "storage_client"))
from storage_peers import share_s3rver  # noqa: E402

BIN = os.environ.get("SLIVENTA_BIN", "")

# Every deadline is stretched by this factor: sanitized builds run several
# times slower, and a loaded machine slower still.
SLOWDOWN = float(os.environ.get("SLIVENTA_TEST_SLOWDOWN", "1"))


def deadline(seconds):
    return seconds * SLOWDOWN


# What a sanitizer writes when it finds a fault in the tool.
SANITIZER_REPORT = re.compile(r"ERROR: (Address|Leak)Sanitizer|WARNING: ThreadSanitizer|"
                              r"runtime error: |ThreadSanitizer: reported")


def hex_rgb(value):
    return tuple(int(value[i:i + 2], 16) for i in (0, 2, 4))


# The GUI layer's default light colours.
BUTTON = hex_rgb("e1e5ea")
BUTTON_HOVER = hex_rgb("d2d8df")
BUTTON_DISABLED = hex_rgb("eceef0")
INPUT = hex_rgb("ffffff")
PRIMARY = hex_rgb("2563eb")  # a progress bar's filled part
SHADOW_ALPHA = 0x59 / 255     # a modal dialog's dimming of the window beneath
BACKGROUND = hex_rgb("f5f6f8")
DARK_BACKGROUND = hex_rgb("1e1f22")
# The same rows' colours in the dark variant.
DARK_ROW_COLOURS = tuple(hex_rgb(c) for c in ("373a40", "43474e", "2a2c30", "26282b", "5b8def"))


class Display:
    def __init__(self):
        r, w = os.pipe()
        self.proc = subprocess.Popen(
            ["Xvfb", "-displayfd", str(w), "-screen", "0", "1280x800x24", "-nolisten", "tcp",
             "-noreset"], pass_fds=(w,), stderr=subprocess.DEVNULL)
        os.close(w)
        with os.fdopen(r) as f:
            self.name = ":" + f.readline().strip()

    def env(self):
        return dict(os.environ, DISPLAY=self.name)

    def run(self, *args, input=None):
        return subprocess.run(args, env=self.env(), input=input, capture_output=True,
                              check=True, timeout=deadline(20)).stdout.decode()

    def close(self):
        self.proc.terminate()
        self.proc.wait(timeout=deadline(10))


class Tool:
    """The tool started with a home folder of its own."""

    # Tools still running: a wait that times out shows what they logged.
    running = []

    def __init__(self, display, extra_env=None, stdout=None):
        """stdout: where the tool's standard output goes instead of a file."""
        self.display = display
        self.home = tempfile.mkdtemp(prefix="sliventa-home-")
        self.out_path = os.path.join(self.home, ".stdout")
        self.err_path = os.path.join(self.home, ".stderr")
        env = display.env()
        env.update(HOME=self.home, XDG_CONFIG_HOME=os.path.join(self.home, ".config"),
                   PWD=self.home)
        env.pop("GTK_THEME", None)
        # The toolkit's own texts in English, whatever the caller's locale.
        env["LC_ALL"] = "C.UTF-8"
        # No session bus unless a test brings one: the desktop's colour
        # scheme would otherwise pick the variant.
        env.pop("DBUS_SESSION_BUS_ADDRESS", None)
        env["XDG_RUNTIME_DIR"] = self.home
        env.update(extra_env or {})
        with open(self.out_path, "wb") as out, open(self.err_path, "wb") as err:
            self.proc = subprocess.Popen(self.command(), env=env, cwd=self.home,
                                         stdout=out if stdout is None else stdout, stderr=err)
        Tool.running.append(self)
        try:
            self.window = wait_for(self._find_window, "the main window")
            self.wait_rows("the window to show its six control rows")
        except BaseException:
            self._end()
            raise

    def _check_running(self):
        """Fails at once, with what the tool wrote, once it has ended."""
        status = self.proc.poll()
        if status is not None:
            raise AssertionError(f"the tool ended with status {status}:\n{self.stderr()}")

    def command(self):
        return [BIN]

    def _find_window(self):
        self._check_running()
        r = subprocess.run(["xdotool", "search", "--onlyvisible", "--pid", str(self.proc.pid)],
                           env=self.display.env(), capture_output=True)
        ids = r.stdout.decode().split()
        return ids[0] if ids else None

    def stdout(self):
        with open(self.out_path, encoding="utf-8") as f:
            return f.read()

    def stderr(self):
        with open(self.err_path, encoding="utf-8") as f:
            return f.read()

    def log_lines(self):
        # Each log line carries "YYYY/MM/DD HH:MM:SS " in front.
        return [line[20:] for line in self.stderr().splitlines()]

    def screenshot(self):
        """The window's pixels as rows of (r, g, b)."""
        self._check_running()
        ppm = subprocess.run(["import", "-display", self.display.name, "-window", self.window,
                              "-depth", "8", "ppm:-"], capture_output=True, check=True,
                             timeout=deadline(20)).stdout
        return parse_ppm(ppm)

    def save_screenshot(self, path):
        subprocess.run(["import", "-display", self.display.name, "-window", self.window, path],
                       check=True, timeout=deadline(20))

    def request_close(self):
        """Asks the window to close, as a window manager's close button does."""
        send_close_request(self.display.name, int(self.window))

    def click(self, x, y):
        self.display.run("xdotool", "mousemove", "--window", self.window, str(x), str(y),
                         "click", "1")

    def key(self, *keys):
        self.display.run("xdotool", "key", "--clearmodifiers", *keys)

    def paste(self, text):
        """Types text through the clipboard, as pasting it would."""
        # xclip forks and keeps serving the selection until another owner
        # takes it; wait until it does serve it, however loaded the machine.
        subprocess.run(["xclip", "-selection", "clipboard"], env=self.display.env(),
                       input=text.encode(), check=True, timeout=deadline(20))
        wait_for(lambda: self.clipboard_text() == text, "the clipboard to hold the text")
        self.key("ctrl+a")
        self.key("ctrl+v")

    def clipboard_text(self):
        """The clipboard's text; empty while nobody owns the clipboard yet
        (xclip -o then fails), as right after xclip -i forked its server."""
        try:
            return self.display.run("xclip", "-o", "-selection", "clipboard")
        except subprocess.CalledProcessError:
            return ""

    def wait_clipboard(self, what):
        """The clipboard's text, once it holds any."""
        return wait_for(self.clipboard_text, what)

    # The control column's rows that have a colour of their own, top to bottom.
    PICK_FILE, PICK_DIR, SLICE_PROGRESS, SLICE, UPLOAD, UPLOAD_PROGRESS = range(6)

    def rows(self):
        return rows_of_main_window(self.screenshot())

    def row_colour(self, index):
        return self.rows()[index][0]

    def wait_rows(self, what="the six control rows"):
        """The six rows once no dialog covers them and two screenshots in a row
        agree on where they are: the window has settled."""
        last = []

        def settled():
            nonlocal last
            previous, last = last, self.rows()
            return len(last) == 6 and [b[1:] for b in last] == [b[1:] for b in previous] and last

        return wait_for(settled, what)

    def tap_row(self, index):
        _, top, bottom = self.wait_rows()[index]
        self.click(400, (top + bottom) // 2)

    def dialog_open(self):
        """A modal dims the window, so the control rows lose their colours."""
        return len(self.rows()) < 6

    def fully_dimmed(self):
        """The window's corner shows a dialog's dimming at full strength: the
        fade-in is over and the dialog takes input."""
        corner = self.screenshot()[2][2]
        dimmed = [round(c * (1 - SHADOW_ALPHA)) for c in BACKGROUND]
        return all(abs(a - b) <= 2 for a, b in zip(corner, dimmed))

    def wait_dialog(self, what="a dialog"):
        wait_for(self.fully_dimmed, what)

    def wait_no_dialog(self, what="the dialogs to close"):
        wait_for(lambda: not self.dialog_open(), what)

    def click_dialog_button(self, last=True):
        """Taps a button of the top dialog on the window's centre line (the
        dismiss button of an information or error dialog is the lowest)."""
        def buttons():
            rows = self.screenshot()
            x = len(rows[0]) // 2
            found = [b for b in bands(rows, x) if b[0] in (BUTTON, BUTTON_HOVER)]
            return found and (x, found)

        x, found = wait_for(buttons, "a dialog button on the centre line")
        _, top, bottom = found[-1] if last else found[0]
        self.click(x, (top + bottom) // 2)

    def _choose(self, row, path, what):
        self.tap_row(row)
        self.wait_dialog(what)
        self.paste(path)
        self.key("Return")
        self.wait_no_dialog(what + " to close")

    def choose_file(self, path):
        self._choose(self.PICK_FILE, path, "the file dialog")

    def choose_folder(self, path):
        self._choose(self.PICK_DIR, path, "the folder dialog")

    def slice(self, video, folder):
        """Chooses both, taps "开始切片" and waits for the completion dialog."""
        self.choose_file(video)
        self.choose_folder(folder)
        self.tap_row(self.SLICE)
        wait_for(lambda: "视频切片完成" in self.log_lines(), "the slicing to complete", timeout=60)
        self.wait_dialog("the completion dialog")

    def _end(self):
        """Ends the tool and removes its home; returns what it wrote to stderr."""
        Tool.running.remove(self)
        try:
            if self.proc.poll() is None:
                self.proc.terminate()
                try:
                    self.proc.wait(timeout=deadline(10))
                except subprocess.TimeoutExpired:
                    self.proc.kill()
                    self.proc.wait()
            return self.stderr()
        finally:
            shutil.rmtree(self.home, ignore_errors=True)

    def close(self):
        """Ends the tool; a fault a sanitizer reported fails the test. A
        second call (a test's own and its clean-up's) does nothing."""
        if self not in Tool.running:
            return
        errors = self._end()
        if SANITIZER_REPORT.search(errors):
            raise AssertionError("the tool reported a fault:\n" + errors)


class _ClientMessage(ctypes.Structure):
    _fields_ = [("type", ctypes.c_int), ("serial", ctypes.c_ulong), ("send_event", ctypes.c_int),
                ("display", ctypes.c_void_p), ("window", ctypes.c_ulong), ("message_type", ctypes.c_ulong),
                ("format", ctypes.c_int), ("data", ctypes.c_long * 5)]


class _XEvent(ctypes.Union):
    _fields_ = [("xclient", _ClientMessage), ("pad", ctypes.c_long * 24)]


def send_close_request(display_name, window):
    """Sends the window WM_DELETE_WINDOW, the request a window manager sends
    when its close button is pressed (Xvfb runs no window manager, and
    xdotool here has no way to send it)."""
    x11 = ctypes.CDLL("libX11.so.6")
    x11.XOpenDisplay.restype = ctypes.c_void_p
    x11.XOpenDisplay.argtypes = [ctypes.c_char_p]
    x11.XInternAtom.restype = ctypes.c_ulong
    x11.XInternAtom.argtypes = [ctypes.c_void_p, ctypes.c_char_p, ctypes.c_int]
    x11.XSendEvent.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_long,
                               ctypes.POINTER(_XEvent)]
    x11.XFlush.argtypes = [ctypes.c_void_p]
    x11.XCloseDisplay.argtypes = [ctypes.c_void_p]
    display = x11.XOpenDisplay(display_name.encode())
    if not display:
        raise AssertionError("cannot open the display " + display_name)
    try:
        event = _XEvent()
        event.xclient.type = 33  # ClientMessage
        event.xclient.window = window
        event.xclient.message_type = x11.XInternAtom(display, b"WM_PROTOCOLS", False)
        event.xclient.format = 32
        event.xclient.data[0] = x11.XInternAtom(display, b"WM_DELETE_WINDOW", False)
        x11.XSendEvent(display, window, False, 0, ctypes.byref(event))
        x11.XFlush(display)
    finally:
        x11.XCloseDisplay(display)


def dialog_buttons(tool):
    """The buttons of the top dialog (those beneath are dimmed), top to
    bottom, read down a column a little left of the centre line: inside even a
    short centred button, but clear of its centred text."""
    rows = tool.screenshot()
    x = len(rows[0]) // 2 - 19
    return x, [b for b in bands(rows, x) if b[0] in (BUTTON, BUTTON_HOVER)]


def tap_dialog_button(tool, index):
    x, buttons = dialog_buttons(tool)
    _, top, bottom = buttons[index]
    tool.click(x, (top + bottom) // 2)


def storage_env(endpoint, access_key="S3RVER"):
    """The tool's settings for an upload to endpoint (s3rver knows the key
    S3RVER)."""
    return {"SLIVENTA_ENDPOINT": endpoint, "SLIVENTA_ACCESS_KEY": access_key,
            "SLIVENTA_SECRET_KEY": "S3RVER"}


def make_video(path, seconds=12, noisy=False):
    """An MP4 (H.264 and AAC) with a key frame every second: the segmenter can
    cut every five. Noise does not compress: a noisy video's package is a few
    MB, so that the storage client reports its size in MB."""
    noise = ["-vf", "noise=alls=60:allf=t", "-preset", "ultrafast"] if noisy else []
    subprocess.run(["/usr/bin/ffmpeg", "-v", "error", "-y", "-f", "lavfi", "-i",
                    "testsrc=size=320x240:rate=25", "-f", "lavfi", "-i", "sine", "-t", str(seconds),
                    *noise, "-pix_fmt", "yuv420p", "-c:v", "libx264", "-g", "25", "-c:a", "aac", path],
                   check=True, timeout=120)


def share_fixtures(case, video=None, seconds=12, noisy=False, s3rver=False):
    """For a test class's setUpClass: what its tests share, each removed again
    by the class's clean-up. case.display is an X display of its own; with a
    video file name, case.video is a test video (see make_video) made once;
    with s3rver, case.s3rver is an S3 server on 127.0.0.1."""
    if s3rver:
        share_s3rver(case)
    case.display = Display()
    case.addClassCleanup(case.display.close)
    if video:
        media = tempfile.mkdtemp(prefix="sliventa-media-")
        case.addClassCleanup(shutil.rmtree, media, True)
        case.video = os.path.join(media, video)
        make_video(case.video, seconds, noisy)


def parse_ppm(data):
    parts = data.split(maxsplit=4)
    width, height = int(parts[1]), int(parts[2])
    pixels = parts[4]
    rows = []
    for y in range(height):
        row = pixels[y * width * 3:(y + 1) * width * 3]
        rows.append([tuple(row[i:i + 3]) for i in range(0, len(row), 3)])
    return rows


def bands(rows, x):
    """Runs of one colour down column x, as (colour, top, bottom)."""
    out = []
    for y, row in enumerate(rows):
        c = row[x]
        if out and out[-1][0] == c:
            out[-1][2] = y
        else:
            out.append([c, y, y])
    return [tuple(b) for b in out if b[2] - b[1] >= 10]


def rows_of_main_window(rows):
    """The buttons and progress bars of the control column, top to bottom,
    read off a column near the right edge where no text reaches."""
    x = len(rows[0]) - 20
    return [b for b in bands(rows, x)
            if b[0] in (BUTTON, BUTTON_HOVER, BUTTON_DISABLED, INPUT, PRIMARY) + DARK_ROW_COLOURS]


def wait_for(check, what, timeout=60):
    """Polls check until it gives a true value, which it returns; timeout is
    stretched by SLOWDOWN."""
    end = time.monotonic() + deadline(timeout)
    while time.monotonic() < end:
        value = check()
        if value:
            return value
        time.sleep(0.1)
    logs = "".join(f"\nthe tool's log:\n{tool.stderr()}" for tool in Tool.running)
    raise AssertionError("timed out waiting for " + what + logs)
