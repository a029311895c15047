#!/usr/bin/python3
"""check_resources.py catches each way the resources or the image can go
wrong: small GUI programs, each built with one fault, must fail the check
with the matching message, and the faultless one must pass."""

import os
import shutil
import struct
import subprocess
import sys
import tempfile
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(os.path.dirname(HERE))
sys.path.insert(0, os.path.join(ROOT, "scripts"))
makeResources = __import__("make-resources")

TRIPLET = "x86_64-w64-mingw32"
STUB = "#include <windows.h>\nint WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int) { return 0; }\n"
ZLIB_STUB = ("#include <windows.h>\n#include <zlib.h>\n"
             "int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int) { return zlibVersion()[0]; }\n")


def replaceIn(path, old, new):
    with open(path, encoding="utf-8") as f:
        text = f.read()
    assert old in text, (old, path)
    with open(path, "w", encoding="utf-8") as f:
        f.write(text.replace(old, new))


def patchBytes(path, change):
    with open(path, "rb") as f:
        data = f.read()
    with open(path, "wb") as f:
        f.write(change(data))


def keepIconFile(folder):
    """The icon file's own bytes as the icon image, with a matching group."""
    with open(os.path.join(ROOT, "Icon.png"), "rb") as f:
        png = f.read()
    with open(os.path.join(folder, "icon.png"), "wb") as f:
        f.write(png)
    with open(os.path.join(folder, "icon-group.bin"), "wb") as f:
        f.write(makeResources.iconGroup(200, 200, len(png), 3))


def redrawIcon(path):
    """The icon image with one pixel changed."""
    with open(os.path.join(ROOT, "Icon.png"), "rb") as f:
        width, height, rows = makeResources.decodeRgba(f.read())
    rows[100] = bytes([rows[100][0] ^ 0xFF]) + rows[100][1:]
    with open(path, "wb") as f:
        f.write(makeResources.encodeRgba(width, height, rows))


# (name, fault applied to the resource folder, link flags, source, expected message)
CASES = [
    ("faultless", None, ["-mwindows"], STUB, None),
    ("group points elsewhere",
     lambda d: patchBytes(os.path.join(d, "icon-group.bin"), lambda b: b[:-2] + struct.pack("<H", 1)),
     ["-mwindows"], STUB, "points to image 3"),
    ("icon file bytes kept", keepIconFile, ["-mwindows"], STUB, "encoded anew"),
    ("another picture", lambda d: redrawIcon(os.path.join(d, "icon.png")),
     ["-mwindows"], STUB, "pixel for pixel"),
    ("manifest one byte longer",
     lambda d: patchBytes(os.path.join(d, "app.manifest"), lambda b: b + b"\n"),
     ["-mwindows"], STUB, "manifest of 289 bytes"),
    ("manifest asks for an execution level",
     lambda d: patchBytes(os.path.join(d, "app.manifest"), lambda b: b.replace(
         b'type="win32"/>', b'type="win32"/><trustInfo/>')),
     ["-mwindows"], STUB, "only child assemblyIdentity"),
    ("company name", lambda d: replaceIn(os.path.join(d, "sliventa.rc"),
                                         'VALUE "ProductName"', 'VALUE "CompanyName", "x"\n      VALUE "ProductName"'),
     ["-mwindows"], STUB, "strings"),
    ("strings reordered", lambda d: replaceIn(os.path.join(d, "sliventa.rc"),
                                              'VALUE "FileDescription", "Sliventa.exe"',
                                              'VALUE "ProductVersion", "1.0.0.30"\n      VALUE "FileDescription", "Sliventa.exe"'),
     ["-mwindows"], STUB, "strings"),
    ("flags mask set", lambda d: replaceIn(os.path.join(d, "sliventa.rc"), "FILEFLAGSMASK 0", "FILEFLAGSMASK 0x3f"),
     ["-mwindows"], STUB, "flags mask is 0"),
    ("file version without build", lambda d: replaceIn(os.path.join(d, "sliventa.rc"),
                                                       "FILEVERSION 1,0,0,30", "FILEVERSION 1,0,0,0"),
     ["-mwindows"], STUB, "file version 1.0.0.30"),
    ("US English translation", lambda d: replaceIn(os.path.join(d, "sliventa.rc"),
                                                   '"Translation", 0, 0', '"Translation", 0x409, 1200'),
     ["-mwindows"], STUB, "translation 0/0"),
    ("neutral language", lambda d: replaceIn(os.path.join(d, "sliventa.rc"), "LANGUAGE 0x9, 0x1", "LANGUAGE 0, 0"),
     ["-mwindows"], STUB, "in language 1033"),
    ("console program", None, [], STUB, "subsystem 2"),
    ("zlib as a DLL", None, ["-mwindows", "/usr/%s/lib/libz.dll.a" % TRIPLET], ZLIB_STUB,
     "imports only system DLLs"),
]


class CheckResourcesTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.work = tempfile.mkdtemp(prefix="sliventa-check-resources.")
        # Encoding the icon takes a while; each case starts from a copy.
        cls.resources = os.path.join(cls.work, "resources")
        makeResources.writeResources(
            makeResources.readDescription(os.path.join(ROOT, "packaging", "sliventa.json")), cls.resources)

    @classmethod
    def tearDownClass(cls):
        shutil.rmtree(cls.work)

    def build(self, name, fault, flags, source):
        folder = os.path.join(self.work, name.replace(" ", "-"))
        shutil.copytree(self.resources, folder)
        replaceIn(os.path.join(folder, "sliventa.rc"), self.resources + "/", folder + "/")
        if fault:
            fault(folder)
        with open(os.path.join(folder, "stub.c"), "w") as f:
            f.write(source)
        subprocess.run([TRIPLET + "-windres", "sliventa.rc", "-O", "coff", "-o", "res.o"],
                       cwd=folder, check=True)
        subprocess.run([TRIPLET + "-gcc-posix", "-static", "-static-libgcc",
                        "stub.c", "res.o", "-o", "stub.exe"] + flags, cwd=folder, check=True)
        return os.path.join(folder, "stub.exe")

    def test_eachFaultIsReported(self):
        for name, fault, flags, source, expected in CASES:
            with self.subTest(name):
                exe = self.build(name, fault, flags, source)
                result = subprocess.run([sys.executable, os.path.join(HERE, "check_resources.py"), exe],
                                        capture_output=True, text=True)
                if expected is None:
                    self.assertEqual(result.returncode, 0, result.stdout + result.stderr)
                else:
                    self.assertEqual(result.returncode, 1, result.stdout + result.stderr)
                    self.assertIn(expected, result.stdout)


if __name__ == "__main__":
    unittest.main()
