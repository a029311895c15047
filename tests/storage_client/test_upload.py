"""The storage client against a real s3rver: what arrives in the bucket, what
its standard output tells the tool, and how failures are reported."""

import hashlib
import os
import socket
import tempfile
import unittest
import uuid

from storage_peers import (BUCKET, ELAPSED, FAILED, SECRET, SIZE, SUCCESSED, SUMMARY_TEXTS, TOTAL,
                           FaultProxy, Report, S3rver, closed_port, copy_args, main, run_client,
                           self_signed_certificate, size_text, start_client, write_files)


def job_files():
    """A job folder like the slicer's, plus names that need care."""
    return {
        "playlist.m3u8": b"#EXTM3U\n#EXT-X-TARGETDURATION:5\n00000000.ts\n00000001.ts\n",
        "00000000.ts": os.urandom(1_300_000),  # above 1 MiB: "Size:" is in MB
        "00000001.ts": os.urandom(70_000),
        "empty.ts": b"",
        "sub dir/ä b.ts": os.urandom(3_000),
        "nested/deeper/notes.txt": b"not a segment, copied all the same\n",
    }


CONTENT_TYPES = {".m3u8": "application/vnd.apple.mpegurl", ".ts": "video/mp2t", ".txt": "application/octet-stream"}


class ClientTestCase(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.s3rver = S3rver()
        cls.addClassCleanup(cls.s3rver.close)

    def setUp(self):
        work = tempfile.TemporaryDirectory(prefix="do3riz-test-")
        self.addCleanup(work.cleanup)
        self.work = work.name
        self.job_id = str(uuid.uuid4())
        self.remote = f"us3://{BUCKET}/replay/{self.job_id}"

    def make_job(self, files):
        return write_files(os.path.join(self.work, self.job_id), files)

    def assert_no_secret(self, result):
        self.assertNotIn(SECRET.encode(), result.stdout)
        self.assertNotIn(SECRET.encode(), result.stderr)

    def assert_summary(self, report, found, succeeded, failed):
        """The summary lines as written, and as the tool's reader sees them."""
        self.assertEqual(len(report.info), 3, report.text)
        counts = SUMMARY_TEXTS[0].fullmatch(report.info[0])
        self.assertIsNotNone(counts, report.info[0])
        self.assertEqual([int(counts.group(i)) for i in (1, 2, 3)], [found, succeeded, failed])
        self.assertRegex(report.info[1], SUMMARY_TEXTS[1])
        self.assertRegex(report.info[2], SUMMARY_TEXTS[2])
        self.assertEqual(report.reader_value(SUCCESSED), str(succeeded))
        self.assertEqual(report.reader_value(FAILED), str(failed))
        self.assertEqual(report.other, [], "lines the tool would not expect")
        # Progress updates count successes only, never back down, and the
        # last one holds the final count.
        self.assertTrue(report.updates, report.text)
        self.assertEqual(report.updates, sorted(report.updates))
        self.assertEqual(report.updates[-1], succeeded)


class UploadTest(ClientTestCase):
    def test_job_folder_arrives_and_the_output_reads_like_the_tool_expects(self):
        files = job_files()
        local = self.make_job(files)

        result = run_client(copy_args(local, self.remote, self.s3rver.endpoint))

        self.assertEqual(result.returncode, 0, result.stdout + result.stderr)
        self.assertEqual(result.stderr, b"")
        self.assert_no_secret(result)
        prefix = f"replay/{self.job_id}/"
        self.assertEqual(self.s3rver.keys(prefix), {prefix + rel for rel in files})
        for rel, data in files.items():
            status, content_type, body = self.s3rver.get(prefix + rel)
            self.assertEqual(status, 200, rel)
            self.assertEqual(body, data, rel)
            self.assertEqual(content_type, CONTENT_TYPES[os.path.splitext(rel)[1]], rel)

        report = Report(result.stdout)
        self.assert_summary(report, found=len(files), succeeded=len(files), failed=0)
        self.assertEqual(report.errors, [])
        self.assertEqual(report.notices, [])
        self.assertEqual(report.reader_value(TOTAL), str(report.updates[0]))
        total_bytes = sum(len(d) for d in files.values())
        self.assertEqual(report.reader_value(SIZE), size_text(total_bytes))
        # Only durations in plain seconds (or 0s) give the reader a value.
        elapsed = SUMMARY_TEXTS[2].fullmatch(report.info[2]).group(1)
        plain_seconds = elapsed == "0s" or (elapsed[:-1].replace(".", "").isdigit() and elapsed.endswith("s")
                                            and not elapsed.endswith("ms"))
        self.assertEqual(report.reader_value(ELAPSED) is not None, plain_seconds, elapsed)

    def test_links_and_entries_that_are_not_regular_files(self):
        outside = write_files(os.path.join(self.work, "outside"), {"kept.ts": b"kept", "folder/x.ts": b"x"})
        files = {"a.ts": os.urandom(5_000), "sub/b.m3u8": b"#EXTM3U\n"}
        local = self.make_job(files)
        at = lambda rel: os.path.join(local, rel)
        # entry, how it is made, what arrives under its name (None: a NOTICE names it)
        cases = [
            ("to-file.ts", lambda p: os.symlink("a.ts", p), files["a.ts"]),
            ("sub/outside.ts", lambda p: os.symlink(os.path.join(outside, "kept.ts"), p), b"kept"),
            ("to-folder", lambda p: os.symlink(os.path.join(outside, "folder"), p), None),
            ("loop", lambda p: os.symlink(".", p), None),
            ("sub/dangling.ts", lambda p: os.symlink("missing.ts", p), None),
            ("self.ts", lambda p: os.symlink("self.ts", p), None),
            ("pipe.ts", os.mkfifo, None),
            ("sock", lambda p: self.enterContext(socket.socket(socket.AF_UNIX)).bind(p), None),
        ]
        for rel, make, _ in cases:
            make(at(rel))

        result = run_client(copy_args(local, self.remote, self.s3rver.endpoint))

        self.assertEqual(result.returncode, 0, result.stdout + result.stderr)
        arriving = dict(files, **{rel: data for rel, _, data in cases if data is not None})
        prefix = f"replay/{self.job_id}/"
        self.assertEqual(self.s3rver.keys(prefix), {prefix + rel for rel in arriving})
        for rel, data in arriving.items():
            self.assertEqual(self.s3rver.get(prefix + rel)[2], data, rel)
        report = Report(result.stdout)
        self.assert_summary(report, found=len(arriving), succeeded=len(arriving), failed=0)
        self.assertEqual(report.errors, [])
        skipped = [rel for rel, _, data in cases if data is None]
        self.assertEqual(len(report.notices), len(skipped), report.notices)
        for rel in skipped:
            self.assertEqual(sum(notice.startswith(f"skipped {at(rel)}: ") for notice in report.notices), 1,
                             (rel, report.notices))

    def test_options_in_any_order_and_an_empty_folder(self):
        cases = [
            ("options first", lambda local, remote, ep: [
                "cp", "--endpoint", ep, "--secretkey", SECRET, "-r", "--accesskey", "S3RVER",
                "--parallel=2", local, remote + "/"]),
            ("one at a time", lambda local, remote, ep: [
                "cp", local, "--parallel", "1", remote, "--recursive", "--accesskey=S3RVER",
                "--secretkey", SECRET, "--endpoint", ep]),
            ("scheme in capitals", lambda local, remote, ep: copy_args(local, remote, ep.upper())),
        ]
        for name, make_args in cases:
            with self.subTest(name):
                job_id = str(uuid.uuid4())
                local = write_files(os.path.join(self.work, job_id), {"a.ts": b"a", "b/c.m3u8": b"c"})
                result = run_client(make_args(local, f"us3://{BUCKET}/replay/{job_id}", self.s3rver.endpoint))
                self.assertEqual(result.returncode, 0, result.stdout + result.stderr)
                self.assertEqual(self.s3rver.keys(f"replay/{job_id}/"),
                                 {f"replay/{job_id}/a.ts", f"replay/{job_id}/b/c.m3u8"})

        os.makedirs(os.path.join(self.work, "empty"))
        result = run_client(copy_args(os.path.join(self.work, "empty"), self.remote, self.s3rver.endpoint))
        self.assertEqual(result.returncode, 0, result.stdout + result.stderr)
        self.assert_summary(Report(result.stdout), found=0, succeeded=0, failed=0)


class FailureTest(ClientTestCase):
    def assert_nothing_arrived(self, result, files, reason):
        self.assertEqual(result.returncode, 1, result.stdout + result.stderr)
        self.assert_no_secret(result)
        report = Report(result.stdout)
        self.assert_summary(report, found=len(files), succeeded=0, failed=len(files))
        self.assertEqual(len(report.errors), len(files), report.text)
        for rel in files:
            line = next((e for e in report.errors if rel in e), None)
            self.assertIsNotNone(line, f"no ERROR line names {rel}: {report.errors}")
            self.assertRegex(line, reason)
        self.assertEqual(self.s3rver.keys(f"replay/{self.job_id}/"), set())

    def test_every_file_fails(self):
        files = {"playlist.m3u8": b"#EXTM3U\n", "00000000.ts": os.urandom(10_000)}
        cases = [
            ("server down", {"endpoint": f"http://127.0.0.1:{closed_port()}"}, r"[Cc]onnect"),
            ("unknown access key", {"access_key": "NOT_A_KEY"}, r"HTTP 403 \(InvalidAccessKeyId\)"),
            ("no such bucket", {"remote": f"us3://no-such-bucket/replay/x"}, r"HTTP 404 \(NoSuchBucket\)"),
        ]
        local = self.make_job(files)
        for name, change, reason in cases:
            with self.subTest(name):
                result = run_client(copy_args(local, change.get("remote", self.remote),
                                              change.get("endpoint", self.s3rver.endpoint),
                                              access_key=change.get("access_key", "S3RVER")))
                self.assert_nothing_arrived(result, files, reason)

    def test_one_file_fails_or_recovers_through_a_faulty_link(self):
        victim = "00000001.ts"
        # plan of the victim's requests, attempts made, whether it arrives, ERROR reason
        cases = [
            ("dropped mid-file every time", ["drop"] * 9, 4, False, r"(?i)(reset|empty reply|recv|send)"),
            ("dropped once", ["drop"], 2, True, None),
            ("503 twice", ["503", "503"], 3, True, None),
            ("429 then dropped", ["429", "drop"], 3, True, None),
            ("403 is not retried", ["403"], 1, False, r"HTTP 403 \(Injected403\)"),
            ("ETag is not the MD5", ["bad-etag"], 1, False, r"ETag"),
        ]
        # A file of a few read pieces, and one of many: a longer transfer to cut.
        for size in (300_000, 9 << 20):
            files = {"playlist.m3u8": b"#EXTM3U\n", "00000000.ts": os.urandom(50_000), victim: os.urandom(size)}
            for name, plan, attempts, arrives, reason in cases:
                with self.subTest(name, size=size):
                    self.check_faulty_link(files, victim, plan, attempts, arrives, reason)

    def check_faulty_link(self, files, victim, plan, attempts, arrives, reason):
        job_id = str(uuid.uuid4())
        local = write_files(os.path.join(self.work, job_id), files)
        proxy = FaultProxy(upstream_port=self.s3rver.port, plans={victim: plan})
        self.addCleanup(proxy.close)

        result = run_client(copy_args(local, f"us3://{BUCKET}/replay/{job_id}", proxy.endpoint))

        self.assert_no_secret(result)
        self.assertEqual(proxy.attempts(victim), attempts)
        report = Report(result.stdout)
        if attempts == 4:  # three back-offs take 1.4 s: an update a second comes in between
            self.assertGreaterEqual(len(report.updates), 2, report.text)
        prefix = f"replay/{job_id}/"
        expected = {prefix + rel for rel in files if arrives or rel != victim}
        self.assertEqual(self.s3rver.keys(prefix), expected)
        if arrives:
            self.assertEqual(result.returncode, 0, report.text)
            self.assert_summary(report, found=3, succeeded=3, failed=0)
            self.assertEqual(report.errors, [])
            self.assertEqual(self.s3rver.get(prefix + victim)[2], files[victim])
        else:
            self.assertEqual(result.returncode, 1, report.text)
            self.assert_summary(report, found=3, succeeded=2, failed=1)
            self.assertEqual(len(report.errors), 1, report.errors)
            self.assertIn(os.path.join(local, victim), report.errors[0])
            self.assertRegex(report.errors[0], reason)

    def test_a_bare_host_is_reached_over_https_with_certificate_checks(self):
        files = {"playlist.m3u8": b"#EXTM3U\n", "00000000.ts": os.urandom(10_000)}
        local = self.make_job(files)
        server = FaultProxy(upstream_port=self.s3rver.port, tls=self_signed_certificate(self.work))
        self.addCleanup(server.close)

        result = run_client(copy_args(local, self.remote, f"127.0.0.1:{server.port}"))

        self.assert_nothing_arrived(result, files, r"(?i)certificate")
        self.assertEqual(server.connections, len(files), "a refused certificate is not retried")
        self.assertEqual(server.requests, [])

    def test_a_folder_that_cannot_be_listed(self):
        local = self.make_job({"a.ts": b"a", "locked/b.ts": b"b"})
        os.chmod(self.work, 0o755)  # the unprivileged client may enter the job folder, not "locked"
        os.chmod(os.path.join(local, "locked"), 0)
        self.addCleanup(os.chmod, os.path.join(local, "locked"), 0o755)
        cases = [
            ("missing root", os.path.join(self.work, "missing"), os.path.join(self.work, "missing")),
            ("locked sub-folder", local, os.path.join(local, "locked")),
        ]
        for name, root, named in cases:
            with self.subTest(name):
                result = run_client(copy_args(root, self.remote, self.s3rver.endpoint), unprivileged=True)
                self.assertEqual(result.returncode, 1)
                report = Report(result.stdout)
                self.assertEqual(len(report.errors), 1, report.text)
                self.assertIn(named + ":", report.errors[0])
                self.assertEqual(report.info, [])
        self.assertEqual(self.s3rver.keys(f"replay/{self.job_id}/"), set())


def append(path):
    with open(path, "ab") as f:
        f.write(b"grown")


def cut_short(path):
    os.truncate(path, os.path.getsize(path) // 2)


def rewrite_in_place(path):
    before = os.stat(path)
    with open(path, "r+b") as f:
        flipped = bytes(b ^ 0xFF for b in f.read())
        f.seek(0)
        f.write(flipped)
    # File times tick coarsely: make sure this write shows.
    os.utime(path, ns=(before.st_atime_ns, before.st_mtime_ns + 1_000_000_000))


class ChangedFileTest(ClientTestCase):
    """A file written to while the client uploads it is never reported as
    uploaded with bytes other than those it hashed."""

    def test_a_file_that_changes_during_the_upload(self):
        # file whose PUT the server holds, file changed meanwhile, change, ERROR reason or None
        cases = [
            ("appended to while it is sent", "b.ts", "b.ts", append, r"changed size"),
            ("cut short while it is sent", "b.ts", "b.ts", cut_short, r"changed size"),
            ("rewritten in place while it is sent", "b.ts", "b.ts", rewrite_in_place, r"modified"),
            # Sent before the change, read after it, or caught by it: either
            # way what is sent is what is hashed.
            ("appended to while an earlier file is sent", "a.ts", "b.ts", append, r"changed size|None"),
        ]
        for name, held, changed, change, reason in cases:
            with self.subTest(name):
                job_id = str(uuid.uuid4())
                before = {"a.ts": os.urandom(30_000), "b.ts": os.urandom(40_000)}
                local = write_files(os.path.join(self.work, job_id), before)
                capture = FaultProxy(plans={held: ["hold"]})
                self.addCleanup(capture.close)
                client = start_client(copy_args(local, f"us3://{BUCKET}/replay/{job_id}", capture.endpoint,
                                                parallel="1"))
                try:
                    self.assertTrue(capture.held.wait(timeout=30), "the held request never came")
                    change(os.path.join(local, changed))
                finally:
                    capture.release.set()
                stdout, _ = client.communicate(timeout=60)

                report = Report(stdout)
                failed = [rel for rel in ("a.ts", "b.ts") if any(os.path.join(local, rel) in e for e in report.errors)]
                self.assertEqual(len(report.errors), len(failed), report.errors)
                if failed:
                    self.assertEqual(failed, [changed])
                    self.assertRegex(report.errors[0], reason)
                else:
                    self.assertIn("None", reason, "the change went unnoticed")
                self.assertEqual(client.returncode, 1 if failed else 0, report.text)
                self.assert_summary(report, found=2, succeeded=2 - len(failed), failed=len(failed))
                for rel in ("a.ts", "b.ts"):
                    if rel in failed:
                        continue
                    request = next(r for r in reversed(capture.requests) if r["path"].endswith("/" + rel))
                    with open(os.path.join(local, rel), "rb") as f:
                        self.assertIn(request["body"], (before[rel], f.read()), rel)
                    self.assertEqual(dict(request["headers"])["x-amz-content-sha256"],
                                     hashlib.sha256(request["body"]).hexdigest(), rel)


class UsageTest(unittest.TestCase):
    def test_bad_or_missing_arguments(self):
        good = copy_args("/tmp", f"us3://{BUCKET}/replay/x", "s3.example.invalid")
        without = lambda *names: [a for i, a in enumerate(good)
                                  if a not in names and (i == 0 or good[i - 1] not in names)]
        replaced = lambda name, value: [value if i > 0 and good[i - 1] == name else a for i, a in enumerate(good)]
        cases = [
            ("nothing", []),
            ("other command", ["ls"] + good[1:]),
            ("no -r", without("-r")),
            ("no endpoint", without("--endpoint")),
            ("no access key", without("--accesskey")),
            ("no secret key", without("--secretkey")),
            ("value missing at the end", good[:-1]),
            ("parallel zero", replaced("--parallel", "0")),
            ("parallel not a number", replaced("--parallel", "2x")),
            ("unknown option", good + ["--force"]),
            ("third path", good + ["/elsewhere"]),
            ("not us3", replaced("/tmp", "/tmp")[:2] + ["s3://bucket/x"] + good[3:]),
            ("no bucket", good[:2] + ["us3:///x"] + good[3:]),
            ("endpoint with a path", replaced("--endpoint", "host/path")),
            ("endpoint without a host", replaced("--endpoint", "http://")),
            ("endpoint with a query", replaced("--endpoint", "https://host?x=1")),
            ("endpoint with a fragment", replaced("--endpoint", "https://host#frag")),
            ("endpoint with a user", replaced("--endpoint", "host:443@other")),
            ("endpoint with a password", replaced("--endpoint", "https://user:" + SECRET + "@host")),
        ]
        for name, args in cases:
            with self.subTest(name):
                result = run_client(args)
                self.assertEqual(result.returncode, 2, result.stderr)
                self.assertEqual(result.stdout, b"")
                self.assertIn(b"usage: do3riz cp", result.stderr)
                self.assertNotIn(SECRET.encode(), result.stderr)


    def test_control_characters_in_settings_are_refused_before_any_request(self):
        with socket.socket() as server:
            server.bind(("127.0.0.1", 0))
            server.listen(8)
            server.setblocking(False)
            endpoint = f"http://127.0.0.1:{server.getsockname()[1]}"
            job = tempfile.mkdtemp(prefix="do3riz-controls-")
            self.addCleanup(os.rmdir, job)
            good = copy_args(job, f"us3://{BUCKET}/replay/x", endpoint)
            replaced = lambda name, value: [value if i > 0 and good[i - 1] == name else a
                                            for i, a in enumerate(good)]
            without_keys = [a for i, a in enumerate(good)
                            if a not in ("--accesskey", "--secretkey")
                            and good[i - 1] not in ("--accesskey", "--secretkey")]
            injected = "\r\nX-Injected: 1"
            # name, arguments, environment, the setting named, the value never shown
            cases = [
                ("access key flag", replaced("--accesskey", "S3RVER" + injected), {}, "--accesskey", injected),
                ("secret key flag", replaced("--secretkey", SECRET + "\x7f"), {}, "--secretkey", SECRET),
                ("endpoint flag", replaced("--endpoint", endpoint + injected), {}, "--endpoint", injected),
                ("access key variable", without_keys,
                 {"DO3RIZ_ACCESS_KEY": "S3RVER\n", "DO3RIZ_SECRET_KEY": SECRET}, "DO3RIZ_ACCESS_KEY", "S3RVER"),
                ("secret key variable", without_keys,
                 {"DO3RIZ_ACCESS_KEY": "S3RVER", "DO3RIZ_SECRET_KEY": "\x1b" + SECRET}, "DO3RIZ_SECRET_KEY", SECRET),
                ("signing region", good, {"DO3RIZ_REGION": "us-east-1" + injected}, "DO3RIZ_REGION", injected),
            ]
            for name, args, env, named, value in cases:
                with self.subTest(name):
                    result = run_client(args, env_extra=env)
                    self.assertEqual(result.returncode, 2, result.stderr)
                    self.assertEqual(result.stdout, b"")
                    first = result.stderr.decode().split("\n")[0]
                    self.assertTrue(first.startswith(f"do3riz: {named} must not contain "), first)
                    self.assertIn("control characters", first)
                    self.assertNotIn(value.encode(), result.stderr)
            with self.assertRaises(BlockingIOError):
                server.accept()


if __name__ == "__main__":
    main()
