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


def botocore_authorization(request, region, secret):
    """The Authorization header botocore computes for the same request at
    the same instant."""
    headers = dict(request["headers"])
    signed = AUTHORIZATION.fullmatch(headers["Authorization"]).group("signed").split(";")
    lower = {name.lower(): value for name, value in headers.items()}
    url = "http://" + lower["host"] + request["path"]
    aws_request = AWSRequest(method=request["method"], url=url, data=request["body"],
                             headers={name: lower[name] for name in signed})
    signer = S3SigV4Auth(Credentials(ACCESS_KEY, secret), "s3", region)
    instant = datetime.datetime.strptime(lower["x-amz-date"], "%Y%m%dT%H%M%SZ")
    with mock.patch("botocore.auth.datetime") as clock:
        clock.datetime.utcnow.return_value = instant
        signer.add_auth(aws_request)
    return aws_request.headers["Authorization"], aws_request.headers["X-Amz-Content-SHA256"]


class SignatureTest(unittest.TestCase):
    def test_put_requests_carry_botocore_compatible_signatures(self):
        files = {"playlist.m3u8": b"#EXTM3U\n", "sub dir/ä b+c~(1).ts": os.urandom(20_000), "empty.ts": b""}
        cases = [("region from DO3RIZ_REGION", {"DO3RIZ_REGION": "eu-central-1"}, "eu-central-1"),
                 ("default region", {}, "us-east-1")]
        for name, env, region in cases:
            with self.subTest(name), tempfile.TemporaryDirectory() as work:
                local = write_files(work, files)
                capture = FaultProxy()
                self.addCleanup(capture.close)
                result = run_client(copy_args(local, f"us3://{BUCKET}/replay/job", capture.endpoint,
                                              access_key=ACCESS_KEY), env_extra=env)
                self.assertEqual(result.returncode, 0, result.stdout + result.stderr)
                self.assertEqual(len(capture.requests), len(files))

                for request in capture.requests:
                    headers = dict(request["headers"])
                    key = next(rel for rel in files if request["path"].endswith(urllib.parse.quote(rel, safe="/~")))
                    # The path is the key URI-encoded as AWS SDKs encode it.
                    self.assertEqual(request["path"], f"/{BUCKET}/replay/job/" + urllib.parse.quote(key, safe="/~"))
                    self.assertEqual(request["method"], "PUT")
                    self.assertEqual(request["body"], files[key])
                    auth = AUTHORIZATION.fullmatch(headers["Authorization"])
                    self.assertIsNotNone(auth, headers["Authorization"])
                    self.assertEqual((auth["key"], auth["region"]), (ACCESS_KEY, region))
                    self.assertTrue({"host", "x-amz-date", "x-amz-content-sha256", "content-type"}
                                    <= set(auth["signed"].split(";")))

                    expected, payload_hash = botocore_authorization(request, region, SECRET)
                    self.assertEqual(headers["x-amz-content-sha256"], payload_hash)
                    self.assertEqual(payload_hash, hashlib.sha256(files[key]).hexdigest())
                    self.assertEqual(headers["Authorization"], expected)
                    # A check that would pass for any signature proves nothing.
                    wrong, _ = botocore_authorization(request, region, SECRET + "x")
                    self.assertNotEqual(headers["Authorization"], wrong)

                    self.assertNotIn(SECRET, repr(request["headers"]))
                self.assertNotIn(SECRET.encode(), result.stdout + result.stderr)


if __name__ == "__main__":
    main()
