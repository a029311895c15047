"""The client's Signature Version 4, checked against botocore's signer on
requests captured by a local HTTP server (s3rver does not check them)."""

import datetime
import hashlib
import os
import re
import tempfile
import unittest
import urllib.parse
from unittest import mock

from botocore.auth import S3SigV4Auth
from botocore.awsrequest import AWSRequest
from botocore.credentials import Credentials

from storage_peers import BUCKET, SECRET, FaultProxy, copy_args, main, run_client, write_files

ACCESS_KEY = "SLVTA_6f0c2d8e-4b1a-4c3e-9f7d-2a5b8c1e0f94"
AUTHORIZATION = re.compile(
    r"AWS4-HMAC-SHA256 Credential=(?P<key>[^/]+)/(?P<date>\d{8})/(?P<region>[^/]+)/s3/aws4_request, "
    r"SignedHeaders=(?P<signed>[a-z0-9;-]+), Signature=(?P<signature>[0-9a-f]{64})")


def botocore_authorization(request, region, access_key, secret):
    """The Authorization header botocore computes for the same request at
    the same instant."""
    headers = dict(request["headers"])
    signed = AUTHORIZATION.fullmatch(headers["Authorization"]).group("signed").split(";")
    lower = {name.lower(): value for name, value in headers.items()}
    url = "http://" + lower["host"] + request["path"]
    aws_request = AWSRequest(method=request["method"], url=url, data=request["body"],
                             headers={name: lower[name] for name in signed})
    signer = S3SigV4Auth(Credentials(access_key, secret), "s3", region)
    instant = datetime.datetime.strptime(lower["x-amz-date"], "%Y%m%dT%H%M%SZ")
    with mock.patch("botocore.auth.datetime") as clock:
        clock.datetime.utcnow.return_value = instant
        signer.add_auth(aws_request)
    return aws_request.headers["Authorization"], aws_request.headers["X-Amz-Content-SHA256"]


class SignatureTest(unittest.TestCase):
    def upload_and_capture(self, work, files, args, env):
        local = write_files(work, files)
        capture = FaultProxy()
        self.addCleanup(capture.close)
        result = run_client(args(local, capture.endpoint), env_extra=env)
        self.assertEqual(result.returncode, 0, result.stdout + result.stderr)
        self.assertEqual(len(capture.requests), len(files))
        return result, capture.requests

    def assert_signed(self, request, files, access_key, secret, region):
        headers = dict(request["headers"])
        key = next(rel for rel in files if request["path"].endswith(urllib.parse.quote(rel, safe="/~")))
        # The path is the key URI-encoded as AWS SDKs encode it.
        self.assertEqual(request["path"], f"/{BUCKET}/replay/job/" + urllib.parse.quote(key, safe="/~"))
        self.assertEqual(request["method"], "PUT")
        self.assertEqual(request["body"], files[key])
        auth = AUTHORIZATION.fullmatch(headers["Authorization"])
        self.assertIsNotNone(auth, headers["Authorization"])
        self.assertEqual((auth["key"], auth["region"]), (access_key, region))
        self.assertTrue({"host", "x-amz-date", "x-amz-content-sha256", "content-type"}
                        <= set(auth["signed"].split(";")))

        expected, payload_hash = botocore_authorization(request, region, access_key, secret)
        self.assertEqual(headers["x-amz-content-sha256"], payload_hash)
        self.assertEqual(payload_hash, hashlib.sha256(files[key]).hexdigest())
        self.assertEqual(headers["Authorization"], expected)
        # A check that would pass for any signature proves nothing.
        wrong, _ = botocore_authorization(request, region, access_key, secret + "x")
        self.assertNotEqual(headers["Authorization"], wrong)

        self.assertNotIn(secret, repr(request["headers"]))

    def test_put_requests_carry_botocore_compatible_signatures(self):
        files = {"playlist.m3u8": b"#EXTM3U\n", "sub dir/ä b+c~(1).ts": os.urandom(20_000), "empty.ts": b""}
        cases = [("region from DO3RIZ_REGION", {"DO3RIZ_REGION": "eu-central-1"}, "eu-central-1"),
                 ("default region", {}, "us-east-1")]
        args = lambda local, endpoint: copy_args(local, f"us3://{BUCKET}/replay/job", endpoint, access_key=ACCESS_KEY)
        for name, env, region in cases:
            with self.subTest(name), tempfile.TemporaryDirectory() as work:
                result, requests = self.upload_and_capture(work, files, args, env)
                for request in requests:
                    self.assert_signed(request, files, ACCESS_KEY, SECRET, region)
                self.assertNotIn(SECRET.encode(), result.stdout + result.stderr)

    def test_keys_from_the_environment_and_flags_that_win_over_it(self):
        files = {"playlist.m3u8": b"#EXTM3U\n", "00000000.ts": os.urandom(20_000)}
        other_key, other_secret = "OTHER_0a0b0c0d-1e1f-4a2b-8c3d-4e5f6a7b8c9d", "3c9d7e1a-0b2f-4e6d-8a5c-1f0e2d3c4b5a"
        with_flags = lambda local, endpoint: copy_args(local, f"us3://{BUCKET}/replay/job", endpoint,
                                                       access_key=ACCESS_KEY)

        def without_keys(local, endpoint):
            """The tool's argument list without the two key flags and their values."""
            args = with_flags(local, endpoint)
            flags = ("--accesskey", "--secretkey")
            return [a for i, a in enumerate(args) if a not in flags and args[i - 1] not in flags]

        self.assertNotIn(SECRET, without_keys("job", "http://127.0.0.1:9"))
        cases = [
            ("keys only in the environment", without_keys,
             {"DO3RIZ_ACCESS_KEY": ACCESS_KEY, "DO3RIZ_SECRET_KEY": SECRET}),
            ("flags win over the environment", with_flags,
             {"DO3RIZ_ACCESS_KEY": other_key, "DO3RIZ_SECRET_KEY": other_secret}),
        ]
        for name, args, env in cases:
            with self.subTest(name), tempfile.TemporaryDirectory() as work:
                result, requests = self.upload_and_capture(work, files, args, env)
                for request in requests:
                    self.assert_signed(request, files, ACCESS_KEY, SECRET, "us-east-1")
                    self.assertNotIn(other_secret, repr(request["headers"]))
                self.assertNotIn(SECRET.encode(), result.stdout + result.stderr)


if __name__ == "__main__":
    main()
