"""The keyboard and long texts in the real window: dialogs take Enter, Space
and Escape, Tab moves a focus drawn whole, the file dialog is driven by keys,
and a long job folder wraps and scrolls in the completion dialog."""
import os
import unittest

from harness import (BUTTON_DISABLED, PRIMARY, Tool, dialog_buttons, share_fixtures, storage_env,
                     wait_for)


def reddish(c):
    """A pixel of a notice's text, in the light variant's error colour."""
    return c[0] > 150 and c[1] < 110 and c[2] < 110


OVERLAY = (255, 255, 255)   # a dialog's background


def dialog_box(rows):
    """Left, top, right and bottom of the top dialog, by its background down
    and across the window's centre lines."""
    x = len(rows[0]) // 2
    ys = [y for y, row in enumerate(rows) if row[x] == OVERLAY]
    y = ys[0] + 3
    xs = [i for i, c in enumerate(rows[y]) if c == OVERLAY]
    return xs[0], ys[0], xs[-1], ys[-1]


class Keys(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        share_fixtures(cls)

    def setUp(self):
        self.tool = Tool(self.display)
        self.addCleanup(self.tool.close)

    def test_information_dialogs_take_enter_space_and_escape(self):
        t = self.tool
        for key in ("Return", "space", "Escape", "KP_Enter"):
            t.tap_row(t.SLICE)  # nothing chosen: the error dialog
            t.wait_dialog("the error dialog")
            t.key(key)
            t.wait_no_dialog(f"{key} to close the dialog")
        self.assertEqual(t.stdout().count("请选择mp4文件!"), 4)

    def test_tab_moves_a_focus_drawn_whole_and_enter_takes_it(self):
        t = self.tool
        rows = t.screenshot()
        width = len(rows[0])
        t.key("Tab")

        def ring_on(row_index):
            _, top, bottom = t.rows()[row_index]
            shot = t.screenshot()
            area = shot[top - 4:bottom + 5]
            # Near both edges: the content sits inside the window's padding.
            left = any(r[x] == PRIMARY for r in area for x in range(0, 16))
            right = any(r[x] == PRIMARY for r in area for x in range(width - 16, width))
            top_line = any(c == PRIMARY for r in area[:8] for c in r[width // 2 - 40:width // 2 + 40])
            bottom_line = any(c == PRIMARY for r in area[-8:] for c in r[width // 2 - 40:width // 2 + 40])
            return left and right and top_line and bottom_line

        wait_for(lambda: ring_on(t.PICK_FILE), "the focus on the file button, drawn whole")
        t.key("Tab")
        wait_for(lambda: ring_on(t.PICK_DIR), "the focus on the folder button")
        t.key("shift+Tab")
        wait_for(lambda: ring_on(t.PICK_FILE), "the focus back on the file button")
        t.key("Return")
        t.wait_dialog("the file dialog")
        t.key("Escape")
        t.wait_no_dialog("the file dialog to close")
        t.key("Tab", "space")
        t.wait_dialog("the folder dialog")
        t.key("Escape")
        t.wait_no_dialog("the folder dialog to close")
        # The disabled upload button is passed over: slice, then the link, then round.
        t.key("Tab")
        wait_for(lambda: ring_on(t.SLICE), "the focus on the slicing button")
        t.key("Tab", "Tab")
        wait_for(lambda: ring_on(t.PICK_FILE), "the focus round to the file button")
        self.assertEqual(len(t.log_lines()), 1)

    def test_file_dialog_by_keys(self):
        t = self.tool
        for folder, name in (("clips", "a.mp4"), ("zeta", "z.mp4")):
            os.mkdir(os.path.join(t.home, folder))
            with open(os.path.join(t.home, folder, name), "wb") as f:
                f.write(b"x")

        def open_dialog():
            t.tap_row(t.PICK_FILE)
            t.wait_dialog("the file dialog")

        # Down to "clips/", Enter opens it, Down to a.mp4, Enter takes it.
        open_dialog()
        t.key("Down", "Return", "Down", "Return")
        t.wait_no_dialog("the file to be taken")
        clip = os.path.join(t.home, "clips", "a.mp4")
        self.assertEqual(t.log_lines()[1:], ["Opened file: " + clip])

        # It starts in "clips" now. Backspace edits the path field, which has
        # the keys at first; in the list (Tab) it goes up with "clips" selected.
        open_dialog()
        t.key("Tab", "BackSpace", "Down", "Return", "Down", "Return")
        t.wait_no_dialog("the second file to be taken")
        self.assertEqual(t.log_lines()[2:], ["Opened file: " + os.path.join(t.home, "zeta", "z.mp4")])

        # A typed path that does not exist stays in the dialog, with a notice.
        open_dialog()
        t.paste(os.path.join(t.home, "zeta", "gone.mp4"))
        t.key("Return")
        wait_for(lambda: any(reddish(c) for row in t.screenshot() for c in row), "the notice")
        self.assertTrue(t.fully_dimmed())
        self.assertEqual(len(t.log_lines()), 3)
        t.key("Escape")
        t.wait_no_dialog()

    def open_file_dialog(self):
        self.tool.tap_row(self.tool.PICK_FILE)
        self.tool.wait_dialog("the file dialog")

    def path_field_text(self, expected):
        """Waits until the path field, copied whole, holds expected."""
        t = self.tool
        t.key("ctrl+a", "ctrl+c")
        wait_for(lambda: t.clipboard_text() == expected, f"the path field to hold {expected!r}")

    def test_the_path_field_keeps_the_keys_after_enter(self):
        t = self.tool
        os.mkdir(os.path.join(t.home, "clips"))
        with open(os.path.join(t.home, "clips", "a.mp4"), "wb") as f:
            f.write(b"x")
        self.open_file_dialog()

        # A refused path: what is typed next goes on in the field, and
        # Backspace takes a character back instead of going up.
        t.paste(os.path.join(t.home, "gone"))
        t.key("Return")
        wait_for(lambda: any(reddish(c) for row in t.screenshot() for c in row), "the notice")
        t.display.run("xdotool", "type", "--clearmodifiers", ".mp4x")
        t.key("BackSpace")
        self.path_field_text(os.path.join(t.home, "gone.mp4"))

        # A folder opens, and typing goes on after its path.
        t.paste(os.path.join(t.home, "clips"))
        t.key("Return")
        t.display.run("xdotool", "type", "--clearmodifiers", "/a.mp4")
        t.key("Return")
        t.wait_no_dialog("the file to be taken")
        self.assertEqual(t.log_lines()[1:], ["Opened file: " + os.path.join(t.home, "clips", "a.mp4")])

    def test_a_fifo_is_refused_and_the_window_still_answers(self):
        t = self.tool
        fifo = os.path.join(t.home, "camera feed.mp4")
        os.mkfifo(fifo)
        self.open_file_dialog()
        t.paste(fifo)
        t.key("Return")
        wait_for(lambda: any(reddish(c) for row in t.screenshot() for c in row), "the notice")
        t.key("Escape")
        t.wait_no_dialog("Escape to close the file dialog")
        self.assertEqual(len(t.log_lines()), 1)

    def test_a_path_outside_the_basic_plane_is_taken_as_pasted(self):
        t = self.tool
        # CJK Extension B and an emoji: four UTF-8 bytes each.
        folder = os.path.join(t.home, "\U00020000 片")
        os.mkdir(folder)
        video = os.path.join(folder, "回看 \U0001F3AC.mp4")
        with open(video, "wb") as f:
            f.write(b"x")
        t.choose_file(video)
        self.assertEqual(t.log_lines()[1:], ["Opened file: " + video])


class LongTexts(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        share_fixtures(cls, video="clip.mp4", seconds=6)

    def test_a_long_job_folder_wraps_scrolls_and_can_be_copied(self):
        t = Tool(self.display)
        self.addCleanup(t.close)
        # About 1,500 bytes without a blank: taller than the window when wrapped.
        out = os.path.join(t.home, *(["输出" + "m" * 240] * 6))
        os.makedirs(out)
        t.slice(self.video, out)
        (job_id,) = os.listdir(out)

        rows = t.screenshot()
        width, height = len(rows[0]), len(rows)
        left, top, right, bottom = dialog_box(rows)
        self.assertLessEqual(right - left + 1, width * 0.9 + 2)
        self.assertLessEqual(bottom - top + 1, height * 0.9 + 2)

        # The whole text, selected and copied.
        t.key("ctrl+a", "ctrl+c")
        copied = t.wait_clipboard("the copied text")
        self.assertTrue(copied.startswith("✅ 视频切片完成！"), copied)
        self.assertTrue(copied.endswith("\n存储位置：" + os.path.join(out, job_id)), copied)

        # End scrolls the text; Enter takes the dismiss button.
        before = t.screenshot()
        t.key("End")
        wait_for(lambda: t.screenshot() != before, "the text to scroll")
        t.key("Return")
        t.wait_no_dialog()

    def test_a_long_label_is_shortened_and_shown_whole_on_hover(self):
        t = Tool(self.display)
        self.addCleanup(t.close)
        out = os.path.join(t.home, "输出目录" * 20, "n" * 200)
        os.makedirs(out)
        t.choose_folder(out)
        rows = t.screenshot()
        width = len(rows[0])
        _, pick_dir_top, _ = t.rows()[t.PICK_DIR]
        _, _, pick_file_bottom = t.rows()[t.PICK_FILE]
        label = rows[pick_file_bottom + 2:pick_dir_top - 2]
        # No text reaches the right edge: the line ends short of it.
        background = label[0][width - 1]
        self.assertTrue(all(r[x] == background for r in label for x in range(width - 6, width)))
        self.assertTrue(any(r[x] != background for r in label for x in range(width - 60, width - 6)))

        y = (pick_file_bottom + pick_dir_top) // 2
        self.display.run("xdotool", "mousemove", "--window", t.window, "300", str(y))
        # The tooltip: the overlay's colour in a band below the pointer.
        wait_for(lambda: any(len([c for c in r if c == OVERLAY]) > width // 2
                             for r in t.screenshot()[y + 10:y + 60]), "the whole text on hover")


class ResultDialogKeys(unittest.TestCase):
    """The upload's result dialog: Enter takes its content's button."""

    @classmethod
    def setUpClass(cls):
        share_fixtures(cls, video="clip.mp4", seconds=6, s3rver=True)

    def test_enter_copies_the_address_and_escape_closes(self):
        t = Tool(self.display, extra_env=storage_env(self.s3rver.endpoint))
        self.addCleanup(t.close)
        out = os.path.join(t.home, "out")
        os.mkdir(out)
        t.slice(self.video, out)
        t.key("Return")  # the completion dialog's OK
        t.wait_no_dialog()
        (job_id,) = os.listdir(out)
        wait_for(lambda: t.row_colour(t.UPLOAD) != BUTTON_DISABLED, "the upload button")
        t.tap_row(t.UPLOAD)
        wait_for(lambda: "Upload completed!" in t.stdout(), "the upload", timeout=60)
        t.wait_dialog("the result dialog")

        address = f"https://replay.kovrel.tv/replay/{job_id}/playlist.m3u8"
        t.key("Return")
        wait_for(lambda: "copyed: " + address in t.stdout().splitlines(), "the copy")
        self.assertEqual(t.wait_clipboard("the clipboard"), address)
        # Enter closes the confirmation; Escape then closes the result.
        wait_for(lambda: len(dialog_buttons(t)[1]) == 1, "the confirmation on top")
        t.key("Return")
        wait_for(lambda: len(dialog_buttons(t)[1]) == 2, "the result dialog on top again")
        t.key("Escape")
        t.wait_no_dialog("both dialogs to close")
        self.assertEqual(t.stdout().count("copyed: "), 1)


if __name__ == "__main__":
    unittest.main()
