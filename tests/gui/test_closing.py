"""Closing the tool while a job runs: closing the window, SIGTERM and SIGINT
each end the job's child processes and remove their tool copies from the
temporary folder, and the tool ends with status 0. A standard output that
nobody reads never ends the tool."""
import os
import shutil
import signal
import socket
import tempfile
import threading
import unittest

from harness import Tool, deadline, share_fixtures, storage_env, wait_for
from test_upload import children

WAYS = ("window", "SIGTERM", "SIGINT")


def start_time(pid):
    """The process's start time in clock ticks (which tells it from a later
    process of the same pid); None once it has ended, a zombie included."""
    try:
        with open(f"/proc/{pid}/stat") as f:
            fields = f.read().rsplit(")", 1)[1].split()
    except OSError:
        return None
    return None if fields[0] in ("Z", "X") else fields[19]


class SilentServer:
    """Takes connections on 127.0.0.1 and never answers: an upload to it
    stays under way."""

    def __init__(self):
        self.sock = socket.socket()
        self.sock.bind(("127.0.0.1", 0))
        self.sock.listen(64)
        self.port = self.sock.getsockname()[1]
        self.connections = []
        threading.Thread(target=self._serve, daemon=True).start()

    def _serve(self):
        while True:
            try:
                connection, _ = self.sock.accept()
            except OSError:
                return
            self.connections.append(connection)

    def close(self):
        self.sock.shutdown(socket.SHUT_RDWR)
        self.sock.close()
        for c in self.connections:
            c.close()


class ClosingMidJob(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        share_fixtures(cls, video="short.mp4", seconds=6)
        # A video whose bytes never come: the segmenter and the duration probe
        # both wait on it for as long as the job lasts. Held open for writing,
        # so that opening it does not wait and reading it never ends.
        cls.stalled = os.path.join(os.path.dirname(cls.video), "stalled.mp4")
        os.mkfifo(cls.stalled)
        cls.addClassCleanup(os.close, os.open(cls.stalled, os.O_RDWR))
        cls.server = SilentServer()
        cls.addClassCleanup(cls.server.close)

    def start_tool(self):
        """The tool with a temporary folder of its own, uploading to the
        silent server."""
        tmp = tempfile.mkdtemp(prefix="sliventa-tmpdir-")
        self.addCleanup(shutil.rmtree, tmp, True)
        out = tempfile.mkdtemp(prefix="sliventa-out-")
        self.addCleanup(shutil.rmtree, out, True)
        env = dict(storage_env(f"http://127.0.0.1:{self.server.port}"), TMPDIR=tmp)
        tool = Tool(self.display, env)
        self.addCleanup(tool.close)
        return tool, tmp, out

    def tool_copy_children(self, tool, tmp):
        """The tool's children that run from a tool copy in its temporary
        folder: (pid, start time, arguments)."""
        return [(pid, start_time(pid), args) for pid, args in children(tool.proc.pid)
                if args[0].startswith(tmp.encode() + b"/")]

    def close_and_check(self, way, tool, tmp, running):
        """Closes the tool the given way; then it has ended with status 0,
        every child in running has ended and the temporary folder is empty."""
        if way == "window":
            tool.request_close()
        else:
            os.kill(tool.proc.pid, getattr(signal, way))
        status = tool.proc.wait(timeout=deadline(60))
        self.assertEqual(status, 0, tool.stderr())
        # The children were ended before the tool ended, not merely left behind.
        for pid, started, args in running:
            self.assertNotEqual(start_time(pid), started, f"{args} still runs")
        self.assertEqual(os.listdir(tmp), [])

    def test_closing_mid_slicing_ends_the_segmenter_and_the_probe_and_removes_their_copies(self):
        for way in WAYS:
            with self.subTest(way=way):
                tool, tmp, out = self.start_tool()
                # The file dialog takes only a regular file: a video chosen,
                # then swapped for a link to the FIFO before slicing.
                chosen = os.path.join(out, "stalled.mp4")
                with open(chosen, "wb"):
                    pass
                tool.choose_file(chosen)
                os.unlink(chosen)
                os.symlink(self.stalled, chosen)
                tool.choose_folder(out)
                tool.tap_row(tool.SLICE)

                def both_running():
                    found = self.tool_copy_children(tool, tmp)
                    return len(found) == 2 and found

                running = wait_for(both_running, "the segmenter and the probe to run")
                self.assertTrue(any(b"-hls_time" in args for _, _, args in running))
                self.assertEqual(len(os.listdir(tmp)), 2)
                self.close_and_check(way, tool, tmp, running)

    def test_closing_mid_upload_ends_the_storage_client_and_removes_its_copy(self):
        for way in WAYS:
            with self.subTest(way=way):
                tool, tmp, out = self.start_tool()
                tool.slice(self.video, out)
                tool.key("Escape")
                tool.wait_no_dialog("the completion dialog to close")
                connected = len(self.server.connections)
                tool.tap_row(tool.UPLOAD)
                running = wait_for(lambda: self.tool_copy_children(tool, tmp), "the storage client to run")
                self.assertEqual(running[0][2][1], b"cp")
                wait_for(lambda: len(self.server.connections) > connected, "the client to connect")
                self.assertEqual(len(os.listdir(tmp)), 1)
                self.close_and_check(way, tool, tmp, running)


class BrokenStandardOutput(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        share_fixtures(cls)

    def test_trace_lines_to_a_pipe_nobody_reads_leave_the_tool_running(self):
        read_end, write_end = os.pipe()
        os.close(read_end)
        try:
            tool = Tool(self.display, stdout=write_end)
        finally:
            os.close(write_end)
        self.addCleanup(tool.close)
        # The tap writes both labels' texts as trace lines before it shows
        # the error dialog for the missing choices.
        tool.tap_row(tool.SLICE)
        tool.wait_dialog("the dialog for the missing choices")
        self.assertIsNone(tool.proc.poll())
        tool.key("Escape")
        tool.wait_no_dialog()
        os.kill(tool.proc.pid, signal.SIGTERM)
        self.assertEqual(tool.proc.wait(timeout=deadline(60)), 0, tool.stderr())


if __name__ == "__main__":
    unittest.main()
