"""The slicing controls in the real window: the check of the choices, and a
whole slicing job with the held ffmpeg."""
import os
import shutil
import subprocess
import tempfile
import unittest

from harness import BUTTON, BUTTON_HOVER, Tool, share_fixtures, wait_for

PROMPTS = ["请选择mp4文件!", "请选择输出路径!"]


class SlicingControls(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        share_fixtures(cls, video="回看 clip.mp4")

    def setUp(self):
        self.tool = Tool(self.display)
        self.out = os.path.join(self.tool.home, "输出 目录")
        os.mkdir(self.out)

    def tearDown(self):
        self.tool.close()

    def test_tap_before_choosing_shows_an_error_and_starts_nothing(self):
        t = self.tool
        t.tap_row(t.SLICE)
        t.wait_dialog("the error dialog")
        self.assertEqual(t.stdout().splitlines(), PROMPTS)
        t.click_dialog_button()
        t.wait_no_dialog()
        self.assertEqual(os.listdir(self.out), [])
        self.assertIn(t.row_colour(t.SLICE), (BUTTON, BUTTON_HOVER))

        # Only the folder chosen: the same dialog, still nothing made.
        t.choose_folder(self.out)
        t.tap_row(t.SLICE)
        t.wait_dialog("the error dialog")
        self.assertEqual(t.stdout().splitlines()[2:], [PROMPTS[0], self.out])
        self.assertEqual(os.listdir(self.out), [])

    def test_slicing_a_chosen_video(self):
        t = self.tool
        t.slice(self.video, self.out)

        # The labels showed exactly the chosen paths.
        self.assertEqual(t.stdout().splitlines(), [self.video, self.out])
        jobs = os.listdir(self.out)
        self.assertEqual(len(jobs), 1)
        self.assertRegex(jobs[0], r"^[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}$")
        job = os.path.join(self.out, jobs[0])
        self.assertEqual(sorted(os.listdir(job)),
                         ["00000000.ts", "00000001.ts", "00000002.ts", "playlist.m3u8"])
        log = t.log_lines()
        self.assertIn("视频总时长12.000000", log)
        self.assertTrue(any(line.startswith("Cleaned up FFmpeg temporary files.") for line in log))
        if os.environ.get("SLIVENTA_SCREENSHOTS"):
            t.save_screenshot(os.path.join(os.environ["SLIVENTA_SCREENSHOTS"], "sliced.png"))

        t.click_dialog_button()
        t.wait_no_dialog()
        # Idle again, and the upload is open now.
        wait_for(lambda: t.row_colour(t.UPLOAD) in (BUTTON, BUTTON_HOVER), "the upload button")
        self.assertIn(t.row_colour(t.SLICE), (BUTTON, BUTTON_HOVER))
        self.assertIn(t.row_colour(t.PICK_FILE), (BUTTON, BUTTON_HOVER))

    def test_a_video_no_player_decodes_is_refused_by_its_codec(self):
        t = self.tool
        vp9 = os.path.join(tempfile.mkdtemp(prefix="sliventa-media-"), "vp9 clip.mp4")
        self.addCleanup(shutil.rmtree, os.path.dirname(vp9), True)
        subprocess.run(["/usr/bin/ffmpeg", "-v", "error", "-y", "-f", "lavfi", "-i",
                        "testsrc=size=64x48:rate=10:duration=2", "-c:v", "libvpx-vp9",
                        "-deadline", "realtime", "-cpu-used", "8", "-g", "10", vp9],
                       check=True, timeout=120)
        t.choose_file(vp9)
        t.choose_folder(self.out)
        t.tap_row(t.SLICE)
        wait_for(lambda: any(line.startswith("切片不完整: 不支持的编码 vp9") for line in t.log_lines()),
                 "the refusal", timeout=60)
        t.wait_dialog("the error dialog")
        t.key("ctrl+a", "ctrl+c")
        copied = t.wait_clipboard("the copied text")
        self.assertTrue(copied.startswith("❌ 视频切片失败\n不支持的编码 vp9："), copied)
        self.assertNotIn("视频切片完成", t.log_lines())

        t.click_dialog_button()
        t.wait_no_dialog()
        # The controls come back; the upload stays closed.
        wait_for(lambda: t.row_colour(t.SLICE) in (BUTTON, BUTTON_HOVER), "the slicing button")
        self.assertNotIn(t.row_colour(t.UPLOAD), (BUTTON, BUTTON_HOVER))


if __name__ == "__main__":
    unittest.main()
