#!/usr/bin/env python3
"""Reads the program's screenshots (PNG) and X screen captures (XWD) without outside modules,
and checks what a person would see in them.

  imagecheck.py gallery DIR            every PNG in DIR is drawn and differs from the others
  imagecheck.py window CAPTURE.xwd X Y SCREEN_W SCREEN_H
                                       the captured window, placed at X,Y, lies on the screen
                                       and shows a level: the green health bar near its top;
                                       a wide window shows it in a centred portrait column
                                       between black bars
"""
import struct
import sys
import zlib
from pathlib import Path


class Image:
    def __init__(self, width, height, rgb):
        self.width, self.height, self.rgb = width, height, rgb  # rgb: bytes, 3 per pixel

    def pixel(self, x, y):
        i = (y * self.width + x) * 3
        return self.rgb[i], self.rgb[i + 1], self.rgb[i + 2]


def read_png(path):
    data = Path(path).read_bytes()
    if data[:8] != b"\x89PNG\r\n\x1a\n":
        raise ValueError(f"{path}: not a PNG")
    pos, idat, width = 8, b"", None
    while pos < len(data):
        length, kind = struct.unpack(">I4s", data[pos:pos + 8])
        body = data[pos + 8:pos + 8 + length]
        if kind == b"IHDR":
            width, height, depth, color = struct.unpack(">IIBB", body[:10])
            if depth != 8 or color not in (2, 6):
                raise ValueError(f"{path}: only 8-bit RGB or RGBA")
            bpp = 4 if color == 6 else 3
        elif kind == b"IDAT":
            idat += body
        pos += 12 + length
    if width is None:
        raise ValueError(f"{path}: no header")
    raw = zlib.decompress(idat)
    stride = width * bpp
    prev = bytearray(stride)
    out = bytearray()
    for y in range(height):
        f = raw[y * (stride + 1)]
        line = bytearray(raw[y * (stride + 1) + 1:(y + 1) * (stride + 1)])
        if f == 1:
            for i in range(bpp, stride):
                line[i] = (line[i] + line[i - bpp]) & 255
        elif f == 2:
            line = bytearray((a + b) & 255 for a, b in zip(line, prev))
        elif f == 3:
            for i in range(stride):
                left = line[i - bpp] if i >= bpp else 0
                line[i] = (line[i] + ((left + prev[i]) >> 1)) & 255
        elif f == 4:
            for i in range(stride):
                a = line[i - bpp] if i >= bpp else 0
                b = prev[i]
                c = prev[i - bpp] if i >= bpp else 0
                p = a + b - c
                pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
                pred = a if pa <= pb and pa <= pc else (b if pb <= pc else c)
                line[i] = (line[i] + pred) & 255
        prev = line
        if bpp == 3:
            out += line
        else:
            rgb = bytearray(line)
            del rgb[3::4]
            out += rgb
    return Image(width, height, bytes(out))


def read_xwd(path):
    data = Path(path).read_bytes()
    header = struct.unpack(">25I", data[:100])
    header_size, _, _, depth, width, height = header[:6]
    byte_order, bpp, line_bytes, ncolors = header[7], header[11], header[12], header[19]
    # Servers differ in what they call the pixel size; the line length tells the truth.
    step = line_bytes // width
    if step not in (3, 4) or bpp not in (24, 32):
        raise ValueError(f"{path}: only true-colour captures, not {bpp}-bit")
    pixels = data[header_size + ncolors * 12:]
    out = bytearray()
    for y in range(height):
        row = pixels[y * line_bytes:y * line_bytes + width * step]
        if byte_order == 0:  # least significant byte first: B G R (x)
            r, g, b = row[2::step], row[1::step], row[0::step]
        else:
            o = step - 3
            r, g, b = row[o::step], row[o + 1::step], row[o + 2::step]
        line = bytearray(len(r) * 3)
        line[0::3], line[1::3], line[2::3] = r, g, b
        out += line
    return Image(width, height, bytes(out))


def sample(img, step=7):
    return [img.pixel(x, y) for y in range(0, img.height, step) for x in range(0, img.width, step)]


def drawn(img):
    """Many colours and no single one covering most of the picture."""
    px = sample(img)
    counts = {}
    for p in px:
        q = (p[0] >> 4, p[1] >> 4, p[2] >> 4)
        counts[q] = counts.get(q, 0) + 1
    return len(counts) >= 12 and max(counts.values()) < 0.8 * len(px)


def difference(a, b):
    if (a.width, a.height) != (b.width, b.height):
        return 1.0
    pa, pb = sample(a), sample(b)
    return sum(1 for p, q in zip(pa, pb) if sum(abs(x - y) for x, y in zip(p, q)) > 30) / len(pa)


def gallery(folder):
    files = sorted(Path(folder).glob("*.png"))
    if not files:
        print(f"no PNG in {folder}")
        return 1
    images, bad = {}, 0
    for f in files:
        img = read_png(f)
        if not drawn(img):
            print(f"FAIL {f.name}: blank or nearly one colour")
            bad = 1
        images[f.name] = img
    names = list(images)
    for i, n in enumerate(names):
        for m in names[i + 1:]:
            d = difference(images[n], images[m])
            if d < 0.0025:
                print(f"FAIL {n} and {m} look the same ({d:.1%} of the picture differs)")
                bad = 1
    if not bad:
        print(f"ok   {len(files)} screens drawn, each different")
    return bad


def is_bar_green(p):
    r, g, b = p
    return g > 180 and r < 130 and b < 140 and g - r > 90


def window(capture, x, y, screen_w, screen_h):
    # The window's own capture: a capture of the root leaves a window whose visual differs from
    # the root's undefined.
    img = read_xwd(capture)
    w, h = img.width, img.height
    bad = 0
    if x < 0 or y < 0 or x + w > screen_w or y + h > screen_h:
        print(f"FAIL the window {w}x{h} at {x},{y} does not fit the {screen_w}x{screen_h} screen")
        bad = 1
    # A window wider than the portrait layout shows the game in a centred column between black
    # bars: find the columns where something is drawn.
    rows = range(0, h, max(1, h // 40))
    drawn_x = [xx for xx in range(w) if any(img.pixel(xx, yy) != (0, 0, 0) for yy in rows)]
    if not drawn_x:
        print("FAIL the window is black")
        return 1
    left, right = drawn_x[0], drawn_x[-1] + 1
    expected = min(w, int(h * 1248 / 2688 + 0.5))
    if abs((right - left) - expected) > 2 or abs(left - (w - right)) > 2:
        print(f"FAIL the game shows {right - left} pixels wide at x {left} of {w}, "
              f"not {expected} wide and centred")
        bad = 1
    elif right - left < w:
        print(f"ok   black bars at the sides: the game in a centred {right - left}x{h} column")
    # The health bar spans the middle of the game's width near its top.
    gw = right - left
    best = 0
    for yy in range(int(h * 0.15)):
        row = [img.pixel(xx, yy) for xx in range(left + gw // 4, left + 3 * gw // 4)]
        best = max(best, sum(1 for p in row if is_bar_green(p)) / len(row))
    if best < 0.5:
        print(f"FAIL no health bar near the top of the window (best row {best:.0%} bar colour)")
        bad = 1
    else:
        print(f"ok   the level's health bar shows inside the visible window ({best:.0%} of a row)")
    return bad


if __name__ == "__main__":
    if len(sys.argv) >= 3 and sys.argv[1] == "gallery":
        sys.exit(gallery(sys.argv[2]))
    if len(sys.argv) == 7 and sys.argv[1] == "window":
        sys.exit(window(sys.argv[2], *map(int, sys.argv[3:])))
    print(__doc__)
    sys.exit(2)
