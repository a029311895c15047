#!/usr/bin/python3
"""Write the application's packaging data from its one description.

    make-resources.py --rc DIR [DESCRIPTION]
        the Windows resources: DIR/sliventa.rc and the files it names
        (the icon as a PNG image and its icon group, the manifest)
    make-resources.py --metadata FILE [DESCRIPTION]
        the C++ source of the application metadata record

DESCRIPTION defaults to packaging/sliventa.json; its icon path is relative to
the repository root. Standard library only; the output is deterministic.
"""

import argparse
import json
import os
import struct
import sys
import zlib

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
LANGUAGE = (0x09, 0x01)  # English (United States), 1033
PNG_SIGNATURE = b"\x89PNG\r\n\x1a\n"


def readDescription(path):
    with open(path, encoding="utf-8") as f:
        d = json.load(f)
    parts = d["version"].split(".")
    if len(parts) != 3 or not all(p.isdigit() for p in parts):
        raise ValueError("version must be MAJOR.MINOR.PATCH: %r" % d["version"])
    d["fileVersion"] = [int(p) for p in parts] + [int(d["build"])]
    return d


def pngChunks(data):
    if not data.startswith(PNG_SIGNATURE):
        raise ValueError("not a PNG file")
    pos = len(PNG_SIGNATURE)
    while pos < len(data):
        length, kind = struct.unpack(">I4s", data[pos:pos + 8])
        yield kind, data[pos + 8:pos + 8 + length]
        pos += 12 + length


def paeth(a, b, c):
    p = a + b - c
    pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
    if pa <= pb and pa <= pc:
        return a
    return b if pb <= pc else c


def unfilter(raw, width, height, bpp):
    stride = width * bpp
    rows, prev, pos = [], bytearray(stride), 0
    for _ in range(height):
        kind, line = raw[pos], bytearray(raw[pos + 1:pos + 1 + stride])
        pos += 1 + stride
        for i in range(stride):
            a = line[i - bpp] if i >= bpp else 0
            b, c = prev[i], (prev[i - bpp] if i >= bpp else 0)
            line[i] = (line[i] + (0, a, b, (a + b) // 2, paeth(a, b, c))[kind]) & 0xFF
        rows.append(bytes(line))
        prev = line
    return rows


def filterRows(rows, bpp, only=None):
    """Filters each row with the filter type `only`, or when it is None with
    the type whose output has the smallest sum of absolute values."""
    out, prev = bytearray(), bytes(len(rows[0]))
    for line in rows:
        best = None
        for kind in range(5) if only is None else (only,):
            f = bytearray(len(line))
            for i in range(len(line)):
                a = line[i - bpp] if i >= bpp else 0
                b, c = prev[i], (prev[i - bpp] if i >= bpp else 0)
                f[i] = (line[i] - (0, a, b, (a + b) // 2, paeth(a, b, c))[kind]) & 0xFF
            cost = sum(v if v < 128 else 256 - v for v in f)
            if best is None or cost < best[0]:
                best = (cost, kind, f)
        out += bytes([best[1]]) + best[2]
        prev = line
    return bytes(out)


def decodeRgba(data):
    """Returns (width, height, rows) of an 8-bit RGBA, non-interlaced PNG."""
    header, idat = None, b""
    for kind, body in pngChunks(data):
        if kind == b"IHDR":
            header = struct.unpack(">IIBBBBB", body)
        elif kind == b"IDAT":
            idat += body
    width, height, depth, colour, _, _, interlace = header
    if (depth, colour, interlace) != (8, 6, 0):
        raise ValueError("the icon must be an 8-bit RGBA PNG without interlacing")
    return width, height, unfilter(zlib.decompress(idat), width, height, 4)


def chunk(kind, body):
    return struct.pack(">I", len(body)) + kind + body + struct.pack(">I", zlib.crc32(kind + body))


def encodeRgba(width, height, rows):
    header = struct.pack(">IIBBBBB", width, height, 8, 6, 0, 0, 0)
    # The smallest of the usual filter choices; drawn pictures often do best
    # without any.
    idat = min((zlib.compress(filterRows(rows, 4, only), 9) for only in (None, 0, 1, 2, 3, 4)),
               key=len)
    return PNG_SIGNATURE + chunk(b"IHDR", header) + chunk(b"IDAT", idat) + chunk(b"IEND", b"")


def iconGroup(width, height, imageSize, imageId):
    """GRPICONDIR with one entry; 0 stands for 256 in the size bytes."""
    header = struct.pack("<HHH", 0, 1, 1)
    entry = struct.pack("<BBBBHHIH", width % 256, height % 256, 0, 0, 1, 32, imageSize, imageId)
    return header + entry


def manifest(d):
    version = ".".join(str(n) for n in d["fileVersion"])
    return (
        '<?xml version="1.0" encoding="UTF-8" standalone="yes"?>\n'
        '<assembly xmlns="urn:schemas-microsoft-com:asm.v1" manifestVersion="1.0"'
        ' xmlns:asmv3="urn:schemas-microsoft-com:asm.v3">\n'
        '  <assemblyIdentity version="%s" processorArchitecture="*" name="%s" type="win32"/>\n'
        "</assembly>\n" % (version, d["name"])
    ).encode("utf-8")


def rcString(text):
    return '"%s"' % text.replace('"', '""')


def writeResources(d, outDir):
    os.makedirs(outDir, exist_ok=True)
    with open(os.path.join(ROOT, d["icon"]), "rb") as f:
        width, height, rows = decodeRgba(f.read())
    png = encodeRgba(width, height, rows)
    files = {
        "icon.png": png,
        "icon-group.bin": iconGroup(width, height, len(png), 3),
        "app.manifest": manifest(d),
    }
    for name, data in files.items():
        with open(os.path.join(outDir, name), "wb") as f:
            f.write(data)

    def path(name):
        return rcString(os.path.join(os.path.abspath(outDir), name).replace("\\", "/"))

    version = ",".join(str(n) for n in d["fileVersion"])
    dotted = ".".join(str(n) for n in d["fileVersion"])
    # The icon image and group go in as raw data under their numeric types:
    # windres numbers ICON images itself, and the group must point to 3.
    rc = """// Generated by scripts/make-resources.py from packaging/sliventa.json.
LANGUAGE {lang0}, {lang1}

3 3 {icon}
2 14 {group}
1 24 {manifest}

1 VERSIONINFO
FILEVERSION {version}
PRODUCTVERSION {version}
FILEFLAGSMASK 0
FILEFLAGS 0
FILEOS 0
FILETYPE 0
FILESUBTYPE 0
BEGIN
  BLOCK "StringFileInfo"
  BEGIN
    BLOCK "00000000"
    BEGIN
      VALUE "FileDescription", {name}
      VALUE "ProductName", {name}
      VALUE "ProductVersion", {dotted}
    END
  END
  BLOCK "VarFileInfo"
  BEGIN
    VALUE "Translation", 0, 0
  END
END
""".format(lang0=hex(LANGUAGE[0]), lang1=hex(LANGUAGE[1]), icon=path("icon.png"),
           group=path("icon-group.bin"), manifest=path("app.manifest"), version=version,
           name=rcString(d["name"]), dotted=rcString(dotted))
    with open(os.path.join(outDir, "sliventa.rc"), "w", encoding="utf-8") as f:
        f.write(rc)


def cppString(text):
    return json.dumps(text, ensure_ascii=False)


def metadataSource(d):
    return """// Generated by scripts/make-resources.py from packaging/sliventa.json.
#include "app/metadata.h"

#include "app/resources.h"

const AppMetadata& appMetadata() {{
  static const AppMetadata metadata{{
      .ID = {id},
      .Name = {name},
      .Version = {version},
      .Build = {build},
      .Icon = {{{icon}, iconData()}},
      .Release = {release},
      .Custom = {{}},
  }};
  return metadata;
}}
""".format(id=cppString(d["id"]), name=cppString(d["name"]), version=cppString(d["version"]),
           build=int(d["build"]), icon=cppString(os.path.basename(d["icon"])),
           release="true" if d["release"] else "false")


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    group = parser.add_mutually_exclusive_group(required=True)
    group.add_argument("--rc", metavar="DIR", help="write the Windows resources into DIR")
    group.add_argument("--metadata", metavar="FILE", help="write the metadata record's source")
    parser.add_argument("description", nargs="?",
                        default=os.path.join(ROOT, "packaging", "sliventa.json"))
    args = parser.parse_args()
    d = readDescription(args.description)
    if args.rc:
        writeResources(d, args.rc)
    else:
        with open(args.metadata, "w", encoding="utf-8") as f:
            f.write(metadataSource(d))
    return 0


if __name__ == "__main__":
    sys.exit(main())
