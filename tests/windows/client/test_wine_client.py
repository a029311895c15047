"""The held storage client of the Windows build (do3riz-windows.exe) under
Wine, uploading to s3rver on 127.0.0.1: a job folder nested past 260
characters arrives whole; a folder that cannot be listed is an error, never
another folder's files; and an upload over HTTPS through Schannel with the
client's TLS settings. Wine's Schannel checks no certificate chain (it takes
a certificate that no root vouches for), so the revocation check itself
cannot be shown here.

Run with DO3RIZ_EXE (the .exe), WINEPREFIX (a prefix made by
scripts/setup-wine.sh, its wineserver started) and SLIVENTA_S3RVER_HOME."""
import os
import shutil
import subprocess
import sys
import tempfile
import unittest
import uuid

here = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(here, "..", "..", "storage_client"))
from storage_peers import (FaultProxy, Report, copy_args, self_signed_certificate, share_s3rver,  # noqa: E402
                           write_files)


def windows_path(path):
    """The path as the Windows program sees it: Wine's Z: drive is /."""
    return "Z:" + path


def run_client(args):
    """The client's exit status and its standard output, taken apart."""
    env = dict(os.environ, WINEDEBUG="-all", WINEDLLOVERRIDES="mscoree,mshtml=", LC_ALL="C.UTF-8")
    # Into a file: a Wine helper process may hold a pipe open after the
    # client has ended.
    with tempfile.TemporaryFile() as out:
        result = subprocess.run(["wine", os.environ["DO3RIZ_EXE"]] + args, stdin=subprocess.DEVNULL, stdout=out,
                                stderr=subprocess.DEVNULL, env=env, timeout=240)
        out.seek(0)
        return result.returncode, Report(out.read())


class WineClient(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        share_s3rver(cls)

    def setUp(self):
        self.work = tempfile.mkdtemp(prefix="sliventa-wine-client-")
        self.addCleanup(shutil.rmtree, self.work, True)
        self.job_id = str(uuid.uuid4())
        self.remote = f"us3://kovrel-live/replay/{self.job_id}"

    def assert_arrived(self, files):
        prefix = f"replay/{self.job_id}/"
        self.assertEqual(self.s3rver.keys(prefix), {prefix + rel for rel in files})
        for rel, data in files.items():
            self.assertEqual(self.s3rver.get(prefix + rel)[2], data, rel)

    def test_a_job_folder_past_260_characters_arrives_whole(self):
        job = os.path.join(self.work, *[f"输出 {level} " + "x" * 50 for level in range(6)], self.job_id)
        files = {"00000000.ts": os.urandom(20_000), "00000001.ts": os.urandom(7_000),
                 "playlist.m3u8": b"#EXTM3U\n#EXT-X-ENDLIST\n", "sub/00000002.ts": os.urandom(300)}
        write_files(job, files)
        self.assertGreater(len(windows_path(job) + "/sub/00000002.ts"), 300)

        status, report = run_client(copy_args(windows_path(job), self.remote, self.s3rver.endpoint))

        self.assertEqual((status, report.errors, report.notices), (0, [], []), report.text)
        self.assert_arrived(files)

    def test_a_folder_that_cannot_be_listed_is_an_error(self):
        write_files(self.work, {"a file.ts": b"x", "elsewhere/b.ts": b"b"})
        for name, root in (("missing", os.path.join(self.work, "missing")),
                           ("a file", os.path.join(self.work, "a file.ts")),
                           ("below a file", os.path.join(self.work, "a file.ts", "job"))):
            with self.subTest(name):
                status, report = run_client(copy_args(windows_path(root), self.remote, self.s3rver.endpoint))
                self.assertEqual(status, 1, report.text)
                self.assertEqual(len(report.errors), 1, report.text)
                self.assertIn(windows_path(root) + ":", report.errors[0])
                self.assertEqual(report.info, [])
        self.assertEqual(self.s3rver.keys(f"replay/{self.job_id}/"), set())

    def test_an_upload_over_https_through_schannel(self):
        # Schannel matches no certificate made out to an IP address.
        server = FaultProxy(upstream_port=self.s3rver.port, tls=self_signed_certificate(self.work, "localhost"))
        self.addCleanup(server.close)
        files = {"00000000.ts": os.urandom(10_000), "playlist.m3u8": b"#EXTM3U\n"}
        job = write_files(os.path.join(self.work, self.job_id), files)

        status, report = run_client(copy_args(windows_path(job), self.remote, f"https://localhost:{server.port}"))

        self.assertEqual((status, report.errors), (0, []), report.text)
        self.assertGreater(server.connections, 0)
        self.assert_arrived(files)


if __name__ == "__main__":
    unittest.main()
