#!/usr/bin/python3
"""Draw the application icon (two slices of toast) and write Icon.png.

Standard library only, so the icon can be remade on a bare Debian box:
    python3 scripts/make-icon.py [output.png]
The output is deterministic: same script, same bytes.
"""

import math
import os
import struct
import sys
import zlib

SIZE = 200
SUPER = 4  # samples per axis per pixel; 4x4 is plenty for smooth edges

# Colours in sRGB 0..255.
OUTLINE = (84, 46, 16)
CRUST = (196, 118, 38)
CRUMB_EDGE = (236, 168, 58)  # crumb right next to the crust, a bit toasted
CRUMB_MID = (252, 208, 96)  # centre of the slice, lightest
SEED = (110, 62, 22)
HIGHLIGHT = (255, 236, 170)

# Widths in pixels of the final image; kept thick enough to survive 48px.
OUTLINE_W = 4.0
CRUST_W = 11.0
CONTACT_SHADOW_W = 7.0


def toLinear(c):
    c /= 255.0
    return c / 12.92 if c <= 0.04045 else ((c + 0.055) / 1.055) ** 2.4


def toSrgb(v):
    v = min(max(v, 0.0), 1.0)
    s = v * 12.92 if v <= 0.0031308 else 1.055 * v ** (1 / 2.4) - 0.055
    return int(round(s * 255))


def linearColour(rgb):
    return tuple(toLinear(float(c)) for c in rgb)


def mix(a, b, t):
    return tuple(x + (y - x) * t for x, y in zip(a, b))


def roundedBox(x, y, hw, hh, r):
    """Signed distance to an axis-aligned box of half sizes hw, hh with corner radius r."""
    qx = abs(x) - hw + r
    qy = abs(y) - hh + r
    ox = max(qx, 0.0)
    oy = max(qy, 0.0)
    return math.hypot(ox, oy) + min(max(qx, qy), 0.0) - r


def smoothMin(a, b, k):
    h = min(max(0.5 + 0.5 * (b - a) / k, 0.0), 1.0)
    return b + (a - b) * h - k * h * (1.0 - h)


def toastDistance(x, y):
    """Signed distance (in slice units) to a bread-slice outline centred on 0,0.

    The slice spans about -0.5..0.5 on both axes: a straight body below and a
    wider, well-rounded dome on top, blended so the waist is a soft curve.
    """
    body = roundedBox(x, y - 0.06, 0.39, 0.44, 0.09)
    # The dome is a box whose top edge is a shallow arc, then rounded by r.
    r = 0.22
    box = roundedBox(x, y + 0.27, 0.52 - r, 0.23 - r, 0.0)
    arc = math.hypot(x, y - 0.9) - 1.40 + r
    dome = max(box, arc) - r
    return smoothMin(body, dome, 0.06)


class Slice:
    def __init__(self, cx, cy, scale, degrees, seeds):
        self.cx = cx
        self.cy = cy
        self.scale = scale
        a = math.radians(degrees)
        self.cos = math.cos(a)
        self.sin = math.sin(a)
        self.seeds = seeds  # (x, y, angle in degrees) in slice units

    def local(self, px, py):
        dx = px - self.cx
        dy = py - self.cy
        # Inverse rotation takes the image point into the slice's own frame.
        return ((dx * self.cos + dy * self.sin) / self.scale,
                (-dx * self.sin + dy * self.cos) / self.scale)

    def distance(self, px, py):
        """Signed distance in image pixels."""
        x, y = self.local(px, py)
        return toastDistance(x, y) * self.scale

    def seedAt(self, px, py):
        x, y = self.local(px, py)
        for sx, sy, deg in self.seeds:
            dx = x - sx
            dy = y - sy
            if dx * dx + dy * dy > 0.004:
                continue
            a = math.radians(deg)
            u = (dx * math.cos(a) + dy * math.sin(a)) / 0.040
            v = (-dx * math.sin(a) + dy * math.cos(a)) / 0.026
            if u * u + v * v <= 1.0:
                return True
        return False

    def highlightAt(self, px, py):
        """A small glint on the upper-left of the crust, the side the light comes from."""
        x, y = self.local(px, py)
        dx = x + 0.30
        dy = y + 0.33
        return (dx * dx) / (0.11 * 0.11) + (dy * dy) / (0.05 * 0.05) <= 1.0 and \
            dx * 0.9 + dy * 0.45 < 0.02


L_OUTLINE = linearColour(OUTLINE)
L_CRUST = linearColour(CRUST)
L_EDGE = linearColour(CRUMB_EDGE)
L_MID = linearColour(CRUMB_MID)
L_SEED = linearColour(SEED)
L_HIGHLIGHT = linearColour(HIGHLIGHT)


def sliceColour(s, d, px, py):
    """Linear RGB of a slice at a point inside it (d <= 0)."""
    if d > -OUTLINE_W:
        return L_OUTLINE
    if d > -(OUTLINE_W + CRUST_W):
        if s.highlightAt(px, py):
            return L_HIGHLIGHT
        return L_CRUST
    if s.seedAt(px, py):
        return L_SEED
    # Crumb gets lighter toward the middle, like the edges toasted more.
    depth = -d - (OUTLINE_W + CRUST_W)
    return mix(L_EDGE, L_MID, min(depth / 16.0, 1.0))


# The back slice sits up-left and tilts; the front one sits down-right.
BACK = Slice(80.0, 76.0, 116.0, -11.0,
             [(-0.19, -0.17, 30), (0.06, -0.21, -40), (-0.21, 0.12, 75)])
FRONT = Slice(120.0, 122.0, 116.0, 5.0,
              [(-0.18, -0.15, -25), (0.16, -0.18, 40), (0.02, 0.04, 100),
               (-0.14, 0.22, 10), (0.17, 0.19, -60)])


def sample(px, py):
    """Premultiplied linear RGBA of one sample point."""
    df = FRONT.distance(px, py)
    if df <= 0.0:
        r, g, b = sliceColour(FRONT, df, px, py)
        return r, g, b, 1.0
    db = BACK.distance(px, py)
    if db <= 0.0:
        r, g, b = sliceColour(BACK, db, px, py)
        # A soft contact shadow where the back slice tucks under the front one.
        if df < CONTACT_SHADOW_W:
            t = 1.0 - df / CONTACT_SHADOW_W
            k = 1.0 - 0.45 * t * t
            r, g, b = r * k, g * k, b * k
        return r, g, b, 1.0
    return 0.0, 0.0, 0.0, 0.0


def render():
    rows = []
    step = 1.0 / SUPER
    offsets = [(i + 0.5) * step for i in range(SUPER)]
    n = SUPER * SUPER
    margin = 2.0
    for y in range(SIZE):
        row = bytearray()
        for x in range(SIZE):
            cx = x + 0.5
            cy = y + 0.5
            if FRONT.distance(cx, cy) > margin and BACK.distance(cx, cy) > margin:
                row += b"\0\0\0\0"
                continue
            ar = ag = ab = aa = 0.0
            for oy in offsets:
                for ox in offsets:
                    r, g, b, a = sample(x + ox, y + oy)
                    ar += r
                    ag += g
                    ab += b
                    aa += a
            if aa == 0.0:
                row += b"\0\0\0\0"
                continue
            alpha = aa / n
            row += bytes((toSrgb(ar / aa), toSrgb(ag / aa), toSrgb(ab / aa),
                          int(round(alpha * 255))))
        rows.append(bytes(row))
    return rows


def paeth(a, b, c):
    p = a + b - c
    pa = abs(p - a)
    pb = abs(p - b)
    pc = abs(p - c)
    if pa <= pb and pa <= pc:
        return a
    return b if pb <= pc else c


def filterRow(kind, row, prev, bpp):
    out = bytearray(len(row))
    for i, v in enumerate(row):
        a = row[i - bpp] if i >= bpp else 0
        b = prev[i]
        c = prev[i - bpp] if i >= bpp else 0
        if kind == 0:
            p = 0
        elif kind == 1:
            p = a
        elif kind == 2:
            p = b
        elif kind == 3:
            p = (a + b) // 2
        else:
            p = paeth(a, b, c)
        out[i] = (v - p) & 0xFF
    return bytes(out)


def chunk(kind, data):
    body = kind + data
    return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body))


def filterRows(rows, choose):
    """Filtered scanlines; choose(row, prev) returns the filter type for a row."""
    bpp = 4
    prev = bytes(len(rows[0]))
    raw = bytearray()
    for row in rows:
        kind = choose(row, prev)
        raw.append(kind)
        raw += filterRow(kind, row, prev, bpp)
        prev = row
    return bytes(raw)


def leastResidual(row, prev):
    # The usual per-row heuristic: smallest sum of signed residuals.
    def score(kind):
        return sum(v if v < 128 else 256 - v for v in filterRow(kind, row, prev, 4))
    return min(range(5), key=score)


def encodePng(rows):
    # Most of the picture is flat colour or empty, where no filter at all often
    # wins; try the plain strategies and keep the smallest stream.
    strategies = [leastResidual] + [lambda r, p, k=k: k for k in range(5)]
    idat = min((zlib.compress(filterRows(rows, s), 9) for s in strategies), key=len)
    ihdr = struct.pack(">IIBBBBB", SIZE, SIZE, 8, 6, 0, 0, 0)
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", ihdr) +
            chunk(b"sRGB", b"\x00") +
            chunk(b"IDAT", idat) +
            chunk(b"IEND", b""))


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    out = sys.argv[1] if len(sys.argv) > 1 else os.path.join(here, "..", "Icon.png")
    data = encodePng(render())
    with open(out, "wb") as f:
        f.write(data)
    print("wrote %s (%d bytes)" % (os.path.normpath(out), len(data)))


if __name__ == "__main__":
    main()
