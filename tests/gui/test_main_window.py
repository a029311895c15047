"""The real window under Xvfb: start-up, look, and the two pickers."""
import os
import subprocess
import unittest

from harness import (BIN, BUTTON, BUTTON_DISABLED, BUTTON_HOVER, INPUT, Tool, rows_of_main_window,
                     share_fixtures)


class StartWithoutDisplay(unittest.TestCase):
    def run_tool(self, pwd):
        env = {k: v for k, v in os.environ.items() if k not in ("DISPLAY", "WAYLAND_DISPLAY", "PWD")}
        if pwd is not None:
            env["PWD"] = pwd
        return subprocess.run([BIN], env=env, capture_output=True, timeout=20)

    def test_first_line_logs_pwd_then_one_clear_line_and_status_1(self):
        for pwd, expected in ((None, "Current path: "), ("/srv/视频 x", "Current path: /srv/视频 x")):
            r = self.run_tool(pwd)
            lines = r.stderr.decode().splitlines()
            self.assertEqual(r.returncode, 1)
            self.assertEqual(len(lines), 2, lines)
            self.assertRegex(lines[0], r"^\d{4}/\d\d/\d\d \d\d:\d\d:\d\d ")
            self.assertEqual(lines[0][20:], expected)
            self.assertIn("cannot open a window", lines[1])


class MainWindow(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        share_fixtures(cls)

    def setUp(self):
        self.tool = Tool(self.display)

    def tearDown(self):
        self.tool.close()

    def test_identity_size_and_rows(self):
        t = self.tool
        self.assertEqual(self.display.run("xdotool", "getwindowname", t.window).strip(),
                         "Sliventa 视频切片上传工具")
        geometry = self.display.run("xdotool", "getwindowgeometry", t.window)
        self.assertIn("Geometry: 800x400", geometry)
        wm_class = self.display.run("xprop", "-id", t.window, "WM_CLASS")
        self.assertIn('"sliventa", "sliventa"', wm_class)
        self.assertIn("_NET_WM_ICON", self.display.run("xprop", "-id", t.window))

        rows = rows_of_main_window(t.screenshot())
        kinds = [colour for colour, _, _ in rows]
        # pick file, pick folder, slice progress, slice, upload (disabled), upload progress
        self.assertEqual(len(kinds), 6, rows)
        self.assertIn(kinds[0], (BUTTON, BUTTON_HOVER))
        self.assertIn(kinds[1], (BUTTON, BUTTON_HOVER))
        self.assertEqual(kinds[2], INPUT)
        self.assertIn(kinds[3], (BUTTON, BUTTON_HOVER))
        self.assertEqual(kinds[4], BUTTON_DISABLED)
        self.assertEqual(kinds[5], INPUT)
        # Nothing is chosen and nothing was logged but the start line.
        self.assertEqual(len(t.log_lines()), 1)

    def test_disabled_upload_button_ignores_taps(self):
        t = self.tool
        t.tap_row(t.UPLOAD)
        self.assertEqual(t.row_colour(t.UPLOAD), BUTTON_DISABLED)
        self.assertEqual(t.stdout(), "")

    def test_file_picker(self):
        t = self.tool
        clip = os.path.join(t.home, "Replay Clip.MP4")
        with open(clip, "wb") as f:
            f.write(b"not really a video")

        # Dismissed: nothing logged, nothing changed.
        t.tap_row(t.PICK_FILE)
        t.wait_dialog("the file dialog")
        t.key("Escape")
        t.wait_no_dialog("the file dialog to close")
        self.assertEqual(len(t.log_lines()), 1)

        # Chosen twice by typed path: two log lines with the path as given.
        t.choose_file(clip)
        t.choose_file(clip)
        self.assertEqual(t.log_lines()[1:], ["Opened file: " + clip] * 2)

    def test_folder_picker_with_blanks_and_chinese(self):
        t = self.tool
        folder = os.path.join(t.home, "输出 目录")
        os.mkdir(folder)
        t.choose_folder(folder)
        self.assertEqual(t.log_lines()[1:], ["Selected folder: " + folder])


if __name__ == "__main__":
    unittest.main()
