#!/usr/bin/python3
"""Check a built Windows executable from outside: its icon, version and
manifest resources, its subsystem, machine and imports.

    check_resources.py EXE [ICON_PNG]

ICON_PNG (default: the repository's Icon.png) is the picture the icon image
must show. Prints one line per failed check and exits 1 if any failed.
"""

import os
import struct
import sys
import xml.etree.ElementTree as ET
import zlib

import pefile

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
sys.path.insert(0, os.path.join(ROOT, "scripts"))
makeResources = __import__("make-resources")

RT_ICON, RT_GROUP_ICON, RT_VERSION, RT_MANIFEST = 3, 14, 16, 24
EN_US = 1033
VERSION = (1, 0, 0, 30)
STRINGS = [("FileDescription", "Sliventa.exe"), ("ProductName", "Sliventa.exe"),
           ("ProductVersion", "1.0.0.30")]
ASM_V1 = "urn:schemas-microsoft-com:asm.v1"
ASM_V3 = "urn:schemas-microsoft-com:asm.v3"
# DLLs that every Windows installation has; the program brings no other.
SYSTEM_DLLS = {"kernel32.dll", "msvcrt.dll", "user32.dll", "gdi32.dll", "shell32.dll",
               "advapi32.dll", "ole32.dll", "oleaut32.dll", "comdlg32.dll", "ws2_32.dll",
               "crypt32.dll", "bcrypt.dll", "secur32.dll", "opengl32.dll", "imm32.dll",
               "shlwapi.dll", "winmm.dll", "uuid.dll", "dwmapi.dll", "comctl32.dll",
               "version.dll", "iphlpapi.dll", "ntdll.dll"}

failures = []


def check(condition, what):
    if not condition:
        failures.append(what)
    return condition


def resources(pe):
    """{(type, id): [(language, bytes)]} of every resource."""
    found = {}
    for kind in pe.DIRECTORY_ENTRY_RESOURCE.entries:
        for entry in kind.directory.entries:
            for lang in entry.directory.entries:
                data = pe.get_data(lang.data.struct.OffsetToData, lang.data.struct.Size)
                found.setdefault((kind.id, entry.id), []).append((lang.id, data))
    return found


def versionNode(data, pos=0):
    """One node of a VS_VERSIONINFO tree: (key, type, value bytes, children)."""
    length, valueLength, kind = struct.unpack_from("<HHH", data, pos)
    end = pos + length
    keyEnd = pos + 6
    while data[keyEnd:keyEnd + 2] != b"\0\0":
        keyEnd += 2
    key = data[pos + 6:keyEnd].decode("utf-16-le")
    at = (keyEnd + 2 + 3) & ~3
    size = valueLength * 2 if kind == 1 else valueLength
    value = data[at:at + size]
    at = (at + size + 3) & ~3
    children = []
    while at < end:
        child, childEnd = versionNode(data, at)
        children.append(child)
        at = (childEnd + 3) & ~3
    return (key, kind, value, children), end


def checkIcon(found, iconPath):
    group = found.get((RT_GROUP_ICON, 2), [])
    image = found.get((RT_ICON, 3), [])
    check([t for t, _ in found if t == RT_GROUP_ICON] == [RT_GROUP_ICON], "exactly one icon group")
    check([k for k in found if k[0] == RT_ICON] == [(RT_ICON, 3)], "exactly one icon image, id 3")
    if not (check(len(group) == 1 and group[0][0] == EN_US, "icon group 2 in language 1033")
            and check(len(image) == 1 and image[0][0] == EN_US, "icon image 3 in language 1033")):
        return
    png = image[0][1]
    header = group[0][1]
    if not check(len(header) == 6 + 14, "icon group holds one entry (20 bytes)"):
        return
    reserved, kind, count = struct.unpack_from("<HHH", header)
    check((reserved, kind, count) == (0, 1, 1), "icon group header: reserved 0, type 1, 1 entry")
    width, height, colours, zero, planes, bits, size, imageId = struct.unpack_from("<BBBBHHIH", header, 6)
    check((width, height) == (200, 200), "icon entry 200 by 200, got %d by %d" % (width, height))
    check((colours, zero) == (0, 0), "icon entry without a palette")
    check(planes == 1, "icon entry 1 plane, got %d" % planes)
    check(bits == 32, "icon entry 32 bits per pixel, got %d" % bits)
    check(imageId == 3, "icon entry points to image 3, got %d" % imageId)
    check(size == len(png), "icon entry size %d equals the image's %d bytes" % (size, len(png)))
    if not check(png.startswith(makeResources.PNG_SIGNATURE), "icon image is a PNG"):
        return
    with open(iconPath, "rb") as f:
        original = f.read()
    w, h, rows = makeResources.decodeRgba(png)
    ow, oh, originalRows = makeResources.decodeRgba(original)
    check((w, h) == (200, 200) and (w, h) == (ow, oh), "icon image 200 by 200 RGBA like the icon file")
    check(rows == originalRows, "icon image shows the icon file's picture pixel for pixel")
    check(png != original, "icon image is encoded anew, not the icon file's bytes")


def checkVersion(found):
    version = found.get((RT_VERSION, 1), [])
    check([k for k in found if k[0] == RT_VERSION] == [(RT_VERSION, 1)], "exactly one version resource, id 1")
    if not check(len(version) == 1 and version[0][0] == EN_US, "version resource 1 in language 1033"):
        return
    (key, _, fixed, children), _ = versionNode(version[0][1])
    check(key == "VS_VERSION_INFO", "version root key VS_VERSION_INFO")
    if not check(len(fixed) == 52, "version fixed part of 52 bytes"):
        return
    fields = struct.unpack("<13I", fixed)
    check(fields[0] == 0xFEEF04BD, "fixed part signature")
    def split(ms, ls):
        return (ms >> 16, ms & 0xFFFF, ls >> 16, ls & 0xFFFF)
    check(split(fields[2], fields[3]) == VERSION, "file version 1.0.0.30, got %s" % (split(fields[2], fields[3]),))
    check(split(fields[4], fields[5]) == VERSION, "product version 1.0.0.30, got %s" % (split(fields[4], fields[5]),))
    names = ["flags mask", "flags", "operating system", "file type", "file subtype", "date high", "date low"]
    for name, value in zip(names, fields[6:]):
        check(value == 0, "fixed field %s is 0, got %#x" % (name, value))
    check([c[0] for c in children] == ["StringFileInfo", "VarFileInfo"], "StringFileInfo then VarFileInfo")
    for childKey, _, _, grandchildren in children:
        if childKey == "StringFileInfo":
            check([g[0] for g in grandchildren] == ["00000000"], "one string table, \"00000000\"")
            if grandchildren:
                strings = [(s[0], s[2].decode("utf-16-le").rstrip("\0")) for s in grandchildren[0][3]]
                check(strings == STRINGS, "strings %s, got %s" % (STRINGS, strings))
        elif childKey == "VarFileInfo":
            vars = [(g[0], g[2]) for g in grandchildren]
            check(vars == [("Translation", b"\0\0\0\0")], "translation 0/0 only, got %s" % vars)


def checkManifest(found):
    manifest = found.get((RT_MANIFEST, 1), [])
    check([k for k in found if k[0] == RT_MANIFEST] == [(RT_MANIFEST, 1)], "exactly one manifest, id 1")
    if not check(len(manifest) == 1 and manifest[0][0] == EN_US, "manifest 1 in language 1033"):
        return
    data = manifest[0][1]
    check(len(data) == 289, "manifest of 289 bytes, got %d" % len(data))
    text = data.decode("utf-8")
    check(text.startswith('<?xml version="1.0" encoding="UTF-8" standalone="yes"?>'),
          "manifest declared UTF-8 and standalone")
    check('xmlns:asmv3="%s"' % ASM_V3 in text, "manifest declares the asmv3 prefix")
    root = ET.fromstring(data)
    check(root.tag == "{%s}assembly" % ASM_V1, "manifest root is the v1 assembly")
    check(root.attrib == {"manifestVersion": "1.0"}, "assembly has manifestVersion 1.0 only")
    check(all(not e.tag.startswith("{%s}" % ASM_V3) for e in root.iter()), "no asmv3 element")
    children = list(root)
    check([c.tag for c in children] == ["{%s}assemblyIdentity" % ASM_V1], "only child assemblyIdentity")
    if children:
        want = {"version": "1.0.0.30", "processorArchitecture": "*", "name": "Sliventa.exe", "type": "win32"}
        check(children[0].attrib == want, "identity %s, got %s" % (want, children[0].attrib))
        check(list(children[0]) == [], "assemblyIdentity has no children")


def checkImage(pe):
    check(pe.FILE_HEADER.Machine == 0x8664, "machine x86-64 (0x8664), got %#x" % pe.FILE_HEADER.Machine)
    check(pe.OPTIONAL_HEADER.Magic == 0x20B, "PE32+ (64-bit)")
    check(pe.OPTIONAL_HEADER.Subsystem == 2, "subsystem 2 (Windows GUI), got %d" % pe.OPTIONAL_HEADER.Subsystem)
    imports = sorted(e.dll.decode().lower() for e in getattr(pe, "DIRECTORY_ENTRY_IMPORT", []))
    others = [d for d in imports if d not in SYSTEM_DLLS and not d.startswith("api-ms-win-")]
    check(not others, "imports only system DLLs, also %s" % others)


def main():
    if len(sys.argv) not in (2, 3):
        print(__doc__.strip(), file=sys.stderr)
        return 2
    iconPath = sys.argv[2] if len(sys.argv) == 3 else os.path.join(ROOT, "Icon.png")
    pe = pefile.PE(sys.argv[1])
    found = resources(pe)
    check(sorted({k[0] for k in found}) == [RT_ICON, RT_GROUP_ICON, RT_VERSION, RT_MANIFEST],
          "resource types icon, icon group, version and manifest only, got %s" % sorted({k[0] for k in found}))
    checkIcon(found, iconPath)
    checkVersion(found)
    checkManifest(found)
    checkImage(pe)
    for failure in failures:
        print("FAIL:", failure)
    if not failures:
        print("resources and image of %s: all checks passed" % sys.argv[1])
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
