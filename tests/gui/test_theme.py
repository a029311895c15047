"""The real window under Xvfb follows the desktop's colour scheme, read from a
stand-in XDG desktop portal on a session bus of the test's own."""
import os
import shutil
import subprocess
import sys
import tempfile
import unittest

from harness import BACKGROUND, DARK_BACKGROUND, Tool, rows_of_main_window, share_fixtures, wait_for

HERE = os.path.dirname(os.path.abspath(__file__))
DARK, LIGHT, NO_PREFERENCE = 1, 2, 0


class SessionBus:
    def __init__(self):
        self.proc = subprocess.Popen(["dbus-daemon", "--session", "--nofork", "--print-address=1"],
                                     stdout=subprocess.PIPE, text=True)
        self.address = self.proc.stdout.readline().strip()

    def close(self):
        self.proc.terminate()
        self.proc.wait(timeout=10)


class Portal:
    def __init__(self, bus, value, read_only=False):
        args = [sys.executable, os.path.join(HERE, "stand_in_portal.py"), str(value)]
        if read_only:
            args.append("--read-only")
        self.proc = subprocess.Popen(args, env=dict(os.environ, DBUS_SESSION_BUS_ADDRESS=bus.address),
                                     stdin=subprocess.PIPE, stdout=subprocess.PIPE, text=True)
        self.expect("ready")

    def expect(self, line):
        got = self.proc.stdout.readline().strip()
        if got != line:
            raise AssertionError("the stand-in portal said %r, not %r" % (got, line))

    def set(self, value):
        self.proc.stdin.write("%d\n" % value)
        self.proc.stdin.flush()
        self.expect("sent %d" % value)

    def close(self):
        self.proc.stdin.close()
        self.proc.wait(timeout=10)


def background(tool):
    return tool.screenshot()[2][2]


class DesktopColourScheme(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        share_fixtures(cls)

    def setUp(self):
        self.bus = SessionBus()
        self.addCleanup(self.bus.close)
        self.config = tempfile.mkdtemp(prefix="sliventa-config-")
        self.addCleanup(shutil.rmtree, self.config, True)

    def start(self, **env):
        tool = Tool(self.display, dict({"XDG_CONFIG_HOME": self.config}, **env))
        self.addCleanup(tool.close)
        return tool

    def wait_background(self, tool, colour, what):
        wait_for(lambda: background(tool) == colour, what)

    def test_starts_as_the_portal_says_and_switches_live(self):
        for read_only in (False, True):  # a current portal, and one with Read only
            with self.subTest(read_only=read_only):
                portal = Portal(self.bus, DARK, read_only)
                try:
                    t = self.start(DBUS_SESSION_BUS_ADDRESS=self.bus.address)
                    self.assertEqual(background(t), DARK_BACKGROUND)
                    portal.set(LIGHT)
                    self.wait_background(t, BACKGROUND, "the switch to light")
                    portal.set(DARK)
                    self.wait_background(t, DARK_BACKGROUND, "the switch to dark")
                    portal.set(NO_PREFERENCE)
                    self.wait_background(t, BACKGROUND, "light without a preference")
                    t.close()
                finally:
                    portal.close()

    def test_light_portal_wins_over_a_dark_gtk_theme_but_no_preference_does_not(self):
        for value, expected in ((LIGHT, BACKGROUND), (NO_PREFERENCE, DARK_BACKGROUND)):
            with self.subTest(value=value):
                portal = Portal(self.bus, value)
                try:
                    t = self.start(DBUS_SESSION_BUS_ADDRESS=self.bus.address, GTK_THEME="Adwaita:dark")
                    self.assertEqual(background(t), expected)
                    t.close()
                finally:
                    portal.close()

    def test_the_toolkit_setting_wins_over_the_desktop(self):
        os.makedirs(os.path.join(self.config, "sliventa"))
        with open(os.path.join(self.config, "sliventa", "settings.ini"), "w") as f:
            f.write("variant=light\n")
        portal = Portal(self.bus, DARK)
        self.addCleanup(portal.close)
        t = self.start(DBUS_SESSION_BUS_ADDRESS=self.bus.address)
        self.assertEqual(background(t), BACKGROUND)
        portal.set(DARK)
        portal.set(LIGHT)
        portal.set(DARK)
        # The last signal has been sent; a window that followed it would be dark.
        self.assertEqual(background(t), BACKGROUND)
        self.assertEqual(t.log_lines()[1:], [])

    def test_without_a_portal_or_a_bus_light_or_the_gtk_theme(self):
        cases = [
            ({"DBUS_SESSION_BUS_ADDRESS": self.bus.address}, BACKGROUND),
            ({}, BACKGROUND),
            ({"DBUS_SESSION_BUS_ADDRESS": "unix:path=/nonexistent/bus"}, BACKGROUND),
            ({"GTK_THEME": "Adwaita:dark"}, DARK_BACKGROUND),
        ]
        for env, expected in cases:
            with self.subTest(env=env):
                t = self.start(**env)
                self.assertEqual(background(t), expected)
                self.assertEqual(t.log_lines()[1:], [])
                t.close()


class Spacing(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        share_fixtures(cls)

    def test_rows_keep_clear_of_the_window_edges_and_all_fit(self):
        t = Tool(self.display)
        self.addCleanup(t.close)
        rows = t.screenshot()
        height, width = len(rows), len(rows[0])
        self.assertEqual((width, height), (800, 400))
        # Nothing but the background along every edge.
        for x, y in [(x, y) for x in (0, 4, width - 5, width - 1) for y in range(height)] + \
                    [(x, y) for y in (0, 4, height - 5, height - 1) for x in range(width)]:
            self.assertEqual(rows[y][x], BACKGROUND, (x, y))
        bands = rows_of_main_window(rows)
        self.assertEqual(len(bands), 6, bands)
        self.assertGreaterEqual(bands[0][1], 8)
        # The footer's link (the only blue text) is drawn below the last row,
        # inside the window.
        link_rows = [y for y in range(height) if any(b - r > 60 for r, _, b in rows[y])]
        self.assertTrue(link_rows)
        self.assertGreater(min(link_rows), bands[-1][2])
        self.assertLessEqual(max(link_rows), height - 8)


if __name__ == "__main__":
    unittest.main()
