#!/usr/bin/python3
"""The metadata record in app/metadata.cpp is what scripts/make-resources.py
writes from packaging/sliventa.json, and the description holds the values
the resources and the record show."""

import json
import os
import subprocess
import sys
import tempfile
import unittest

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
SCRIPT = os.path.join(ROOT, "scripts", "make-resources.py")
DESCRIPTION = os.path.join(ROOT, "packaging", "sliventa.json")


class PackagingTest(unittest.TestCase):
    def test_metadataSourceIsGeneratedFromTheDescription(self):
        with tempfile.TemporaryDirectory() as work:
            out = os.path.join(work, "metadata.cpp")
            subprocess.run([sys.executable, SCRIPT, "--metadata", out], check=True)
            with open(out, encoding="utf-8") as f:
                generated = f.read()
        with open(os.path.join(ROOT, "app", "metadata.cpp"), encoding="utf-8") as f:
            committed = f.read()
        self.assertEqual(committed, generated,
                         "app/metadata.cpp differs; run scripts/make-resources.py --metadata app/metadata.cpp")

    def test_descriptionValues(self):
        with open(DESCRIPTION, encoding="utf-8") as f:
            d = json.load(f)
        self.assertEqual(list(d), ["id", "name", "version", "build", "icon", "release"])
        self.assertRegex(d["id"], r"^[a-z0-9-]+(\.[a-z0-9-]+)+\.sliventa$")
        self.assertEqual((d["name"], d["version"], d["build"], d["icon"], d["release"]),
                         ("Sliventa.exe", "1.0.0", 30, "Icon.png", True))

    def test_badVersionIsRefused(self):
        with tempfile.TemporaryDirectory() as work:
            with open(DESCRIPTION, encoding="utf-8") as f:
                d = json.load(f)
            for version in ["1.0", "1.0.0.0", "1.x.0"]:
                with self.subTest(version):
                    d["version"] = version
                    path = os.path.join(work, "d.json")
                    with open(path, "w", encoding="utf-8") as f:
                        json.dump(d, f)
                    result = subprocess.run([sys.executable, SCRIPT, "--metadata", os.path.join(work, "m.cpp"), path],
                                            capture_output=True, text=True)
                    self.assertNotEqual(result.returncode, 0)
                    self.assertIn("MAJOR.MINOR.PATCH", result.stderr)


if __name__ == "__main__":
    unittest.main()
