#!/usr/bin/env python3
"""Draws the station's pictures and animations into src/app/assets.

Every icon is drawn here from a few shapes on a 24-unit grid (buttons and pictures on larger grids)
in the station's palette, so the whole set shares one stroke width, one corner style and one set of
colours. Animations are small Lottie files made only of what Qt Lottie renders: shape layers with
ellipses, rectangles and paths, fills, strokes, trim paths and transform keyframes. Sounds are
synthesised here too (16-bit mono WAV).

    scripts/make_assets.py            # rewrite every asset
    scripts/make_assets.py --check    # fail when a committed asset differs from what this draws
"""

import argparse
import io
import json
import math
import struct
import sys
import wave
from pathlib import Path

ROOT = Path(__file__).resolve().parent.parent
ASSETS = ROOT / "src" / "app" / "assets"

# The palette; the same values live in qml/style/Style.qml.
TURQUOISE = "#21D5C7"
TEAL_DARK = "#28837C"
TEAL = "#18998F"
TEAL_LIGHT = "#1FC9BB"
INK = "#424450"
PINK = "#FE4D5F"
DOT_RED = "#E0555A"
GREY = "#5F5D70"
GREEN = "#02BA91"
SAND = "#EFCB85"
RED = "#FF354A"
DARK = "#303030"
WHITE = "#FFFFFF"
MIST = "#E3F8F6"       # pale turquoise backdrop of the larger pictures
SILVER = "#A9ACB6"     # inactive marks
SKY = "#3B5BA9"        # the social-page badge

STROKE = 1.8           # line width of every 24-grid glyph


# ---------------------------------------------------------------------------------------------
# SVG helpers


def svg(width, height, body, view=None):
    view = view or f"0 0 {width} {height}"
    return (f'<svg xmlns="http://www.w3.org/2000/svg" width="{width}" height="{height}" '
            f'viewBox="{view}">\n{body}\n</svg>\n')


def lines(color, body, width=STROKE, opacity=None):
    extra = f' stroke-opacity="{opacity}"' if opacity is not None else ""
    return (f'<g fill="none" stroke="{color}" stroke-width="{width}" stroke-linecap="round" '
            f'stroke-linejoin="round"{extra}>{body}</g>')


def fills(color, body, opacity=None):
    extra = f' fill-opacity="{opacity}"' if opacity is not None else ""
    return f'<g fill="{color}" stroke="none"{extra}>{body}</g>'


def path(d):
    return f'<path d="{d}"/>'


def circle(cx, cy, r):
    return f'<circle cx="{cx}" cy="{cy}" r="{r}"/>'


def rect(x, y, w, h, r=0):
    return f'<rect x="{x}" y="{y}" width="{w}" height="{h}" rx="{r}"/>'


def ellipse(cx, cy, rx, ry):
    return f'<ellipse cx="{cx}" cy="{cy}" rx="{rx}" ry="{ry}"/>'


def moved(dx, dy, body, scale=1.0):
    s = "" if scale == 1.0 else f" scale({scale})"
    return f'<g transform="translate({dx} {dy}){s}">{body}</g>'


def fmt(v):
    return f"{v:.2f}".rstrip("0").rstrip(".")


def arc_arrow(cx, cy, r, a0, a1, head=2.4):
    """An arc from angle a0 to a1 (degrees, clockwise on screen) with an arrow head at a1."""
    def at(a):
        t = math.radians(a)
        return cx + r * math.cos(t), cy + r * math.sin(t)
    x0, y0 = at(a0)
    x1, y1 = at(a1)
    large = 1 if abs(a1 - a0) > 180 else 0
    sweep = 1 if a1 > a0 else 0
    d = f"M{fmt(x0)} {fmt(y0)}A{r} {r} 0 {large} {sweep} {fmt(x1)} {fmt(y1)}"
    # Tangent at the end, pointing along the arc's direction.
    t = math.radians(a1)
    direction = 1 if a1 > a0 else -1
    tx, ty = -math.sin(t) * direction, math.cos(t) * direction
    nx, ny = -ty, tx
    b1 = (x1 - tx * head + nx * head * 0.8, y1 - ty * head + ny * head * 0.8)
    b2 = (x1 - tx * head - nx * head * 0.8, y1 - ty * head - ny * head * 0.8)
    d += f"M{fmt(b1[0])} {fmt(b1[1])}L{fmt(x1)} {fmt(y1)}L{fmt(b2[0])} {fmt(b2[1])}"
    return path(d)


def gear(cx, cy, r_out, r_in, teeth):
    points = []
    for i in range(teeth * 2):
        a0 = math.pi * 2 * i / (teeth * 2)
        a1 = math.pi * 2 * (i + 1) / (teeth * 2)
        r = r_out if i % 2 == 0 else r_in
        for a in (a0 + 0.12, a1 - 0.12):
            points.append((cx + r * math.cos(a), cy + r * math.sin(a)))
    d = "M" + "L".join(f"{fmt(x)} {fmt(y)}" for x, y in points) + "Z"
    return path(d)


# Letters drawn as strokes in a 3.6 x 7 box, for the network and quality badges.
LETTERS = {
    "E": "M3.6 0H0v7h3.6M0 3.5h3",
    "G": "M3.5 1.3C3.1.5 2.5 0 1.8 0 .8 0 0 1.4 0 3.5S.8 7 1.8 7c1 0 1.8-.9 1.8-2.6V3.8H2",
    "3": "M0 .6C.3.2 1 0 1.7 0c1.1 0 1.8.7 1.8 1.7S2.7 3.4 1.5 3.4c1.3 0 2.1.7 2.1 1.8S2.8 7 1.7 7C.9 7 .3 6.7 0 6.3",
    "4": "M2.8 7V0L0 4.8h3.6",
    "5": "M3.4 0H.5L.2 3.2c.4-.3.9-.4 1.4-.4 1.2 0 2 .9 2 2.1S2.8 7 1.6 7C.9 7 .3 6.7 0 6.3",
    "H": "M0 0v7M3.6 0v7M0 3.5h3.6",
    "D": "M0 0v7h1.2C2.7 7 3.6 5.6 3.6 3.5S2.7 0 1.2 0z",
    "S": "M3.4.8C3 .3 2.4 0 1.8 0 .9 0 .2.6.2 1.6c0 2.2 3.4 1.5 3.4 3.7C3.6 6.3 2.8 7 1.8 7 1 7 .4 6.6 0 6",
    "?": "M0 1.6C0 .7.8 0 1.8 0s1.8.7 1.8 1.7c0 1.5-1.8 1.6-1.8 3.1",
}


def word(text, x, y, scale=1.0, gap=1.2):
    out = []
    for i, ch in enumerate(text):
        out.append(moved(fmt(x + i * (3.6 + gap) * scale), fmt(y), path(LETTERS[ch]), scale))
    return "".join(out)


# ---------------------------------------------------------------------------------------------
# Glyphs on the 24 grid. Each returns (accent, line): soft filled shapes and strokes.

def g_person(dx=0):
    return (circle(12 + dx, 8, 3.6),
            circle(12 + dx, 8, 3.6) + path(f"M{5 + dx} 20a7 7 0 0 1 14 0"))


def g_person_small():
    return (circle(9.5, 8, 3.3),
            circle(9.5, 8, 3.3) + path("M3.5 20a6 6 0 0 1 12 0"))


GLYPHS = {}


def glyph(name):
    def register(fn):
        GLYPHS[name] = fn
        return fn
    return register


@glyph("person")
def _():
    return g_person()


@glyph("person_plus")
def _():
    a, l = g_person_small()
    return a, l + path("M19 8.5v6M16 11.5h6")


@glyph("person_remove")
def _():
    a, l = g_person_small()
    return a, l + path("M16.5 9.5l4.5 4.5M21 9.5l-4.5 4.5")


@glyph("devices")
def _():
    return (rect(10, 6, 11, 8, 1.2),
            rect(10, 6, 11, 8, 1.2) + path("M10 14l-1.2 3.5h13.4L21 14") + rect(2.5, 7, 6, 12, 1.4)
            + path("M5 16.5h1"))


@glyph("book")
def _():
    return (path("M12 6.5C10 5 7 4.5 3.5 5v13c3.5-.5 6.5 0 8.5 1.5z"),
            path("M12 6.5C10 5 7 4.5 3.5 5v13c3.5-.5 6.5 0 8.5 1.5 2-1.5 5-2 8.5-1.5V5c-3.5-.5-6.5 0-8.5 1.5zM12 6.5v13"))


@glyph("envelope_send")
def _():
    return (rect(3, 5.5, 15, 11, 2),
            path("M11 16.5H5a2 2 0 0 1-2-2v-7a2 2 0 0 1 2-2h11a2 2 0 0 1 2 2V11") + path("M3.5 6.5l7 5 7-5")
            + path("M15 17.5h6.5M18.5 14.5l3 3-3 3"))


@glyph("heart")
def _():
    d = "M12 20s-7.5-4.4-7.5-9.8A4.2 4.2 0 0 1 12 7.6a4.2 4.2 0 0 1 7.5 2.6c0 5.4-7.5 9.8-7.5 9.8z"
    return path(d), path(d)


@glyph("info")
def _():
    return (circle(12, 12, 9), circle(12, 12, 9) + path("M12 11v5.5M12 7.6v.1"))


@glyph("key_refresh")
def _():
    return (circle(7, 16, 3.5),
            circle(7, 16, 3.5) + path("M10.5 16H19v2.8M16 16v2.2") + arc_arrow(16.5, 7.5, 4, -70, 215, 2))


@glyph("sign_in")
def _():
    return (path("M14 4h4a2 2 0 0 1 2 2v12a2 2 0 0 1-2 2h-4z"),
            path("M14 4h4a2 2 0 0 1 2 2v12a2 2 0 0 1-2 2h-4M3.5 12h10.5M10.5 8.5L14 12l-3.5 3.5"))


@glyph("sign_out")
def _():
    return (path("M10 4H6a2 2 0 0 0-2 2v12a2 2 0 0 0 2 2h4z"),
            path("M10 4H6a2 2 0 0 0-2 2v12a2 2 0 0 0 2 2h4M9 12h11.5M17 8.5l3.5 3.5-3.5 3.5"))


@glyph("plus_circle")
def _():
    return circle(12, 12, 9), circle(12, 12, 9) + path("M12 8v8M8 12h8")


@glyph("gear")
def _():
    return (gear(12, 12, 9, 7, 8), gear(12, 12, 9, 7, 8) + circle(12, 12, 3))


@glyph("film")
def _():
    return (rect(7, 4, 10, 16),
            rect(3, 4, 18, 16, 2) + path("M7 4v16M17 4v16M3 8.5h4M3 12h4M3 15.5h4M17 8.5h4M17 12h4M17 15.5h4"))


@glyph("question_bubble")
def _():
    d = "M5 4.5h14a2 2 0 0 1 2 2v9a2 2 0 0 1-2 2h-7.5L7 21v-3.5H5a2 2 0 0 1-2-2v-9a2 2 0 0 1 2-2z"
    return (path(d), path(d) + path("M9.8 9a2.3 2.3 0 1 1 3.3 2.1c-.7.3-1.1.8-1.1 1.5v.2M12 15v.1"))


@glyph("headset")
def _():
    return (rect(3, 12.5, 4, 6.5, 1.6) + rect(17, 12.5, 4, 6.5, 1.6),
            path("M4 13v-1a8 8 0 0 1 16 0v1") + rect(3, 12.5, 4, 6.5, 1.6) + rect(17, 12.5, 4, 6.5, 1.6)
            + path("M19 19c0 1.5-1.5 2.5-4 2.5h-2"))


@glyph("bell")
def _():
    d = "M6 16.5V11a6 6 0 0 1 12 0v5.5l1.5 2h-15z"
    return path(d), path(d) + path("M10 21a2.2 2.2 0 0 0 4 0M12 3v2")


@glyph("stop_circle")
def _():
    return (rect(8.5, 8.5, 7, 7, 1.2), circle(12, 12, 9) + rect(8.5, 8.5, 7, 7, 1.2))


@glyph("level_bars")
def _():
    return (rect(3.5, 3.5, 17, 5.5, 1),
            path("M5.5 14v5M9.5 11v8M13.5 6.5V19M17.5 10v9") + path("M3 9h18").replace(
                "/>", ' stroke-dasharray="1.6 2.4"/>'))


def walker():
    return (circle(14, 4.6, 1.9) + path("M13 8.2L11 14M11 14l-2.5 6.5M11 14l3 2.5 1 4.5")
            + path("M13 8.2L9.6 10.2M13 8.2l2.5 3.2 2.6.6"))


@glyph("motion")
def _():
    return ("", walker() + path("M3.5 9.5h3M2.5 13h3.5M4 16.5h2.5"))


@glyph("motion_frame")
def _():
    return (rect(5, 5, 14, 14, 2),
            path("M3 7.5V5a2 2 0 0 1 2-2h2.5M16.5 3H19a2 2 0 0 1 2 2v2.5M21 16.5V19a2 2 0 0 1-2 2h-2.5"
                 "M7.5 21H5a2 2 0 0 1-2-2v-2.5") + moved(3.4, 3.4, walker(), 0.72))


@glyph("motion_record")
def _():
    return ("", moved(-1, 0, walker(), 0.9) + path("M3 10h3M2 13.5h3"))


@glyph("screen_sparkle")
def _():
    return (rect(3, 4.5, 18, 12, 2),
            rect(3, 4.5, 18, 12, 2) + path("M12 16.5v3.5M8.5 20h7")
            + path("M12 7.3l1 2.2 2.2 1-2.2 1-1 2.2-1-2.2-2.2-1 2.2-1z"))


@glyph("screen_hd")
def _():
    return (rect(3, 4.5, 18, 12, 2),
            rect(3, 4.5, 18, 12, 2) + path("M12 16.5v3.5M8.5 20h7") + word("HD", 7.4, 7, 1.0, 1.6))


@glyph("screen_sd")
def _():
    return (rect(3, 4.5, 18, 12, 2),
            rect(3, 4.5, 18, 12, 2) + path("M12 16.5v3.5M8.5 20h7") + word("SD", 7.4, 7, 1.0, 1.6))


BULB = ("M12 3.2a6 6 0 0 0-3.6 10.8c.4.3.6.8.6 1.3v1.2h6v-1.2c0-.5.2-1 .6-1.3A6 6 0 0 0 12 3.2z")


@glyph("bulb")
def _():
    return (path(BULB), path(BULB) + path("M9.5 19h5M10.5 21.2h3"))


@glyph("bulb_rays")
def _():
    return (path("M12 3.2a6 6 0 0 0-3.6 10.8c.4.3.6.8.6 1.3v1.2h3z"),
            moved(3, 2.4, path(BULB) + path("M9.5 19h5M10.5 21.2h3"), 0.75)
            + path("M12 1.2v1.3M3.2 9.5h1.5M19.3 9.5h1.5M5.6 3.6l1 1M18.4 3.6l-1 1"))


@glyph("leaf")
def _():
    d = "M5 19c0-8.5 5.5-13.5 14.5-14 0 9-5 14-14.5 14z"
    return path(d), path(d) + path("M5 19l8.5-8.5")


@glyph("battery_leaf")
def _():
    return (rect(7, 5, 10, 16, 2),
            rect(7, 5, 10, 16, 2) + path("M10 3h4") + path("M9.8 16.8c0-3.6 2-5.7 4.6-5.9 0 3.7-1.7 5.9-4.6 5.9zM9.8 16.8l2.6-2.6"))


@glyph("data_arrows")
def _():
    return ("", path("M8 20V5M4.5 8.5L8 5l3.5 3.5M16 4v15M12.5 15.5L16 19l3.5-3.5"))


@glyph("wave_sparkle")
def _():
    return ("", path("M2.5 13h2.3l1.6-4 2.4 8.5 2.6-11 2.4 9.5 1.5-3h2.7")
            + path("M19.5 3.2l.7 1.6 1.6.7-1.6.7-.7 1.6-.7-1.6-1.6-.7 1.6-.7z"))


@glyph("chevron_right")
def _():
    return "", path("M9 5.5l6.5 6.5L9 18.5")


@glyph("arrow_back")
def _():
    return "", path("M19 12H5.5M11.5 5.5L5 12l6.5 6.5")


@glyph("chevron_down")
def _():
    return "", path("M5.5 9l6.5 6.5L18.5 9")


@glyph("at")
def _():
    return (circle(12, 12, 3.4),
            circle(12, 12, 3.4) + path("M15.4 12v1.2a2.4 2.4 0 0 0 4.8 0V12A8.2 8.2 0 1 0 16.5 19"))


@glyph("eye")
def _():
    d = "M2.5 12S6 5.5 12 5.5 21.5 12 21.5 12 18 18.5 12 18.5 2.5 12 2.5 12z"
    return circle(12, 12, 3.2), path(d) + circle(12, 12, 3.2)


@glyph("lock")
def _():
    return (rect(5, 10.5, 14, 10, 2.5),
            rect(5, 10.5, 14, 10, 2.5) + path("M8.5 10.5V7.5a3.5 3.5 0 0 1 7 0v3M12 14.5v2"))


@glyph("paperclip")
def _():
    return ("", path("M19.5 11.5l-7.6 7.6a5 5 0 0 1-7.1-7.1l8-8a3.3 3.3 0 0 1 4.7 4.7l-8 8a1.7 1.7 0 0 1-2.4-2.4l7.3-7.3"))


@glyph("camera")
def _():
    d = "M5 8h2.5L9 5.5h6L16.5 8H19a2 2 0 0 1 2 2v8a2 2 0 0 1-2 2H5a2 2 0 0 1-2-2v-8a2 2 0 0 1 2-2z"
    return circle(12, 13.5, 3.6), path(d) + circle(12, 13.5, 3.6)


@glyph("plug")
def _():
    return (path("M6.5 8h11v3a5.5 5.5 0 0 1-11 0z"),
            path("M9 3v5M15 3v5M6.5 8h11v3a5.5 5.5 0 0 1-11 0zM12 16.5V21"))


@glyph("phones_link")
def _():
    return (rect(2.5, 5, 7, 14, 1.6) + rect(14.5, 5, 7, 14, 1.6),
            rect(2.5, 5, 7, 14, 1.6) + rect(14.5, 5, 7, 14, 1.6) + path("M5 16.5h2M17 16.5h2")
            + path("M10.5 10h3M12.5 8.8l1.2 1.2-1.2 1.2M13.5 14h-3M11.5 12.8L10.3 14l1.2 1.2"))


@glyph("phone_punch")
def _():
    return (rect(6.5, 2.5, 11, 19, 2.5),
            rect(6.5, 2.5, 11, 19, 2.5) + path("M12 5.2v.1") + path("M9.5 18.5v.1M12 18.5v.1M14.5 18.5v.1"))


@glyph("phone_notch")
def _():
    return (rect(6.5, 2.5, 11, 19, 2.8),
            rect(6.5, 2.5, 11, 19, 2.8) + path("M10 2.8v.6a1 1 0 0 0 1 1h2a1 1 0 0 0 1-1v-.6") + path("M10.5 19h3"))


@glyph("laptop")
def _():
    return (rect(4.5, 5, 15, 10.5, 1.5),
            rect(4.5, 5, 15, 10.5, 1.5) + path("M2.5 19h19l-2-3.5h-15zM10.5 17.2h3"))


@glyph("desktop_panes")
def _():
    return (rect(8.5, 7, 7, 5.5, 0.6),
            rect(3, 4, 18, 12, 1.6) + path("M12 16v4M8 20h8") + rect(8.5, 7, 7, 5.5, 0.6)
            + path("M12 7v5.5M8.5 9.75h7"))


@glyph("globe")
def _():
    return (path("M12 3c-2.5 2.5-3.5 5.5-3.5 9s1 6.5 3.5 9c2.5-2.5 3.5-5.5 3.5-9S14.5 5.5 12 3z"),
            circle(12, 12, 9) + path("M12 3c-2.5 2.5-3.5 5.5-3.5 9s1 6.5 3.5 9c2.5-2.5 3.5-5.5 3.5-9S14.5 5.5 12 3z")
            + path("M3.6 9h16.8M3.6 15h16.8"))


@glyph("terminal")
def _():
    return (rect(3, 4.5, 18, 4, 2),
            rect(3, 4.5, 18, 15, 2) + path("M3 8.5h18M7 12l2.5 2L7 16M12 16h4.5"))


@glyph("pencil")
def _():
    return (path("M4 20v-4L15 5a2.8 2.8 0 0 1 4 4L8 20z"),
            path("M4 20v-4L15 5a2.8 2.8 0 0 1 4 4L8 20zM13.5 6.5l4 4M4 20h16"))


@glyph("trash")
def _():
    return (path("M6.5 7l1 12.5h9l1-12.5z"),
            path("M4.5 7h15M9.5 7V4.5h5V7M6.5 7l1 12.5a1 1 0 0 0 1 .9h7a1 1 0 0 0 1-.9l1-12.5M10.5 10.5v6M13.5 10.5v6"))


@glyph("share")
def _():
    return ("", path("M12 3.5V15M8 7.5l4-4 4 4M8 10.5H6a1 1 0 0 0-1 1v8a1 1 0 0 0 1 1h12a1 1 0 0 0 1-1v-8a1 1 0 0 0-1-1h-2"))


# ---------------------------------------------------------------------------------------------
# Renderers

def teal_icon(name, stroke=TEAL_DARK, accent=TURQUOISE, size=24):
    a, l = GLYPHS[name]()
    body = ""
    if a:
        body += fills(accent, a, 0.3)
    body += lines(stroke, l)
    return svg(size, size, body, "0 0 24 24")


def white_icon(name, size=24):
    a, l = GLYPHS[name]()
    body = ""
    if a:
        body += fills(WHITE, a, 0.3)
    body += lines(WHITE, l)
    return svg(size, size, body, "0 0 24 24")


def slash(color, gap=None):
    out = ""
    if gap:
        out += lines(gap, path("M4 4l16 16"), STROKE + 2.4)
    out += lines(color, path("M4 4l16 16"))
    return out


def round_button(glyph_body, disc=WHITE, size=48):
    """A 48-grid round button: a disc with a 24-grid glyph in its middle."""
    return svg(size, size, fills(disc, circle(24, 24, 23)) + moved(12, 12, glyph_body), "0 0 48 48")


def disc_icon(disc, glyph_body, size=24, disc_opacity=None):
    return svg(size, size, fills(disc, circle(12, 12, 11), disc_opacity) + glyph_body, "0 0 24 24")


# Glyph bodies for the round monitoring buttons (ink on a white disc).

def b_camera():
    return lines(INK, rect(3, 7, 12.5, 10, 2.2) + path("M15.5 10.5l5.5-3v9l-5.5-3z"))


def b_speaker():
    return lines(INK, path("M4 9.5h3.5l4.5-4v13l-4.5-4H4z") + path("M15.5 9a4.2 4.2 0 0 1 0 6M18 6.5a7.8 7.8 0 0 1 0 11"))


def b_mic():
    return lines(INK, rect(9, 3, 6, 11, 3) + path("M5.5 11a6.5 6.5 0 0 0 13 0M12 17.5V21M9 21h6"))


def b_torch(rays):
    body = path("M7.5 7.5h9L15 12H9z") + path("M9 12h6v8.5a1 1 0 0 1-1 1h-4a1 1 0 0 1-1-1z") + path("M12 15v1.5")
    if rays:
        body += path("M12 1.8v2.4M6.2 3.2l1.4 1.9M17.8 3.2l-1.4 1.9")
    return lines(INK, body)


def b_switch_camera(front):
    body = rect(8.5, 6.5, 7, 11, 1.5)
    if front:
        body += circle(12, 11, 1.5) + path("M10 15.3a2 2 0 0 1 4 0")
    else:
        body += circle(12, 10, 1.8) + path("M10.5 15h3")
    body += arc_arrow(12, 12, 9.5, 205, 265, 2.2) + arc_arrow(12, 12, 9.5, 25, 85, 2.2)
    return lines(INK, body)


def ink_slash():
    return slash(PINK, gap=WHITE)


# Picture helpers (larger grids).

def baby_face(cx, cy, r, skin="#FFE0CC", eyes_closed=False, stroke=INK, w=1.4):
    s = r / 10.0
    out = fills(skin, circle(cx, cy, r))
    out += fills("#FF9AA5", ellipse(cx - 5.6 * s, cy + 2.6 * s, 1.8 * s, 1.1 * s)
                 + ellipse(cx + 5.6 * s, cy + 2.6 * s, 1.8 * s, 1.1 * s), 0.7)
    if eyes_closed:
        eyes = (path(f"M{fmt(cx - 5.2 * s)} {fmt(cy - .6 * s)}q{fmt(1.6 * s)} {fmt(1.4 * s)} {fmt(3.2 * s)} 0")
                + path(f"M{fmt(cx + 2 * s)} {fmt(cy - .6 * s)}q{fmt(1.6 * s)} {fmt(1.4 * s)} {fmt(3.2 * s)} 0"))
        out += lines(stroke, eyes, w)
    else:
        out += fills(stroke, circle(fmt(cx - 3.6 * s), fmt(cy - .8 * s), fmt(1.1 * s))
                     + circle(fmt(cx + 3.6 * s), fmt(cy - .8 * s), fmt(1.1 * s)))
    out += lines(stroke, path(f"M{fmt(cx - 2.2 * s)} {fmt(cy + 3.4 * s)}q{fmt(2.2 * s)} {fmt(2 * s)} {fmt(4.4 * s)} 0")
                 + path(f"M{fmt(cx - .5 * s)} {fmt(cy - r + .4 * s)}c{fmt(-.4 * s)} {fmt(-2.4 * s)} {fmt(2.4 * s)} {fmt(-3.2 * s)} {fmt(3 * s)} {fmt(-1 * s)}"), w)
    return out


# ---------------------------------------------------------------------------------------------
# The icon set: file name -> SVG text.

def build_images():
    out = {}

    # Round monitoring buttons: ink glyph on a white disc; "off" crosses it out in pink-red.
    out["ic_switch_camera_on"] = round_button(b_camera())
    out["ic_switch_camera_off"] = round_button(b_camera() + ink_slash())
    out["ic_switch_sound_on"] = round_button(b_speaker())
    out["ic_switch_sound_off"] = round_button(b_speaker() + ink_slash())
    out["ic_switch_microphone_on"] = round_button(b_mic())
    out["ic_switch_microphone_off"] = round_button(b_mic() + ink_slash())
    out["ic_switch_torch_on"] = round_button(b_torch(True))
    out["ic_switch_torch_off"] = round_button(b_torch(False) + ink_slash())
    out["ic_switch_camera_front"] = round_button(b_switch_camera(True))
    out["ic_switch_camera_back"] = round_button(b_switch_camera(False))
    out["ic_stop_monitoring_red_on_white"] = svg(48, 48, fills(WHITE, circle(24, 24, 23))
                                                 + fills(PINK, rect(16.5, 16.5, 15, 15, 3)), "0 0 48 48")

    # The liveness alarm bar: a white bell ringing, on the bar's dark red.
    out["ic_alarm_bell"] = svg(24, 24, fills(WHITE, path("M12 3.2a1.4 1.4 0 0 1 1.4 1.4v.5c2.8.7 4.6 3.1 4.6 6v3.6l1.8 2.6H4.2"
                                                        "L6 14.7v-3.6c0-2.9 1.8-5.3 4.6-6v-.5A1.4 1.4 0 0 1 12 3.2z")
                                                   + circle(12, 19.6, 1.9))
                               + lines(WHITE, path("M2.6 8.2a9 9 0 0 1 2.6-4.4M21.4 8.2a9 9 0 0 0-2.6-4.4"), 1.8),
                               "0 0 24 24")

    # Status row on the coloured subject area: white.
    bars = lambda o=None: lines(WHITE, path("M2.6 19.5v-2.5M5.8 19.5v-5.5M9 19.5v-8.5"), 2.2, o)
    for name, text in (("edge", "E"), ("3g", "3G"), ("4g", "4G"), ("5g", "5G")):
        x = 14.6 if len(text) == 1 else 12.3
        out[f"ic_connectivity_{name}"] = svg(24, 24, bars() + lines(WHITE, word(text, x, 10.4, 1.3, 0.9), 1.5),
                                             "0 0 24 24")
    out["ic_connectivity_wifi"] = svg(24, 24, lines(WHITE, path("M2.5 9.5a13.5 13.5 0 0 1 19 0M5.5 12.8a9.2 9.2 0 0 1 13 0"
                                                                "M8.6 16a4.8 4.8 0 0 1 6.8 0"))
                                      + fills(WHITE, circle(12, 19.2, 1.5)), "0 0 24 24")
    out["ic_connectivity_ethernet"] = svg(24, 24, fills(WHITE, path("M4 6h16v10h-4v2.5H8V16H4z"), 0.3)
                                          + lines(WHITE, path("M4 6h16v10h-4v2.5H8V16H4zM8.5 9v2.5M11 9v2.5M13.5 9v2.5M16 9v2.5")),
                                          "0 0 24 24")
    out["ic_connectivity_vpn"] = svg(24, 24, fills(WHITE, path("M12 2.8l7.5 3v5.7c0 4.6-3.1 8.3-7.5 9.7-4.4-1.4-7.5-5.1-7.5-9.7V5.8z"), 0.3)
                                     + lines(WHITE, path("M12 2.8l7.5 3v5.7c0 4.6-3.1 8.3-7.5 9.7-4.4-1.4-7.5-5.1-7.5-9.7V5.8z")
                                             + rect(9, 11, 6, 5, 1) + path("M10.3 11V9.6a1.7 1.7 0 0 1 3.4 0V11")),
                                     "0 0 24 24")
    out["ic_connectivity_p2p"] = svg(24, 24, lines(WHITE, rect(2, 6, 6, 12, 1.4) + rect(16, 6, 6, 12, 1.4)
                                                   + path("M10 10h4.5M13 8.5l1.5 1.5-1.5 1.5M14 14H9.5M11 12.5L9.5 14l1.5 1.5")),
                                     "0 0 24 24")
    out["ic_connectivity_unknown"] = svg(24, 24, bars(0.45) + lines(WHITE, moved(15.5, 5, path(LETTERS["?"]), 1.3), 1.6)
                                         + fills(WHITE, circle(17.8, 18.6, 1.1)), "0 0 24 24")

    def battery(level=None, mark=""):
        body = lines(WHITE, rect(2.5, 7.5, 17, 9, 2.2) + path("M21.6 10.5v3"), STROKE)
        if level:
            body += fills(WHITE, rect(4.6, 9.6, fmt(12.8 * level), 4.8, 1))
        return svg(24, 24, body + mark, "0 0 24 24")
    out["ic_battery_full"] = battery(1.0)
    out["ic_battery_75"] = battery(0.75)
    out["ic_battery_50"] = battery(0.5)
    out["ic_battery_low"] = battery(0.25)
    out["ic_battery_dead"] = battery(None, lines(WHITE, path("M11 9.8v2.6"), 2) + fills(WHITE, circle(11, 14.6, 1.1)))
    out["ic_battery_charging"] = battery(None, fills(WHITE, path("M12.2 8.2l-4.4 4.6h3l-1.1 3.1 4.4-4.7h-3z")))

    out["ic_motion_on"] = white_icon("motion")
    out["ic_motion_off"] = svg(24, 24, lines(WHITE, GLYPHS["motion"]()[1]) + lines(WHITE, path("M3 3l18 18")), "0 0 24 24")

    # Rows of the camera unit's settings (white on turquoise).
    out["ic_motion_detection_record"] = svg(24, 24, lines(WHITE, GLYPHS["motion_record"]()[1])
                                            + fills(WHITE, circle(18.5, 18.5, 4.2)) + fills(PINK, circle(18.5, 18.5, 2.8)),
                                            "0 0 24 24")
    out["ic_video_quality_basic"] = white_icon("screen_sd")
    out["ic_video_quality_hd"] = white_icon("screen_hd")
    out["ic_light"] = white_icon("bulb")
    out["ic_energy_saving"] = white_icon("battery_leaf")
    out["ic_data_saving"] = white_icon("data_arrows")
    out["ic_sound_analysis_white"] = white_icon("wave_sparkle")
    out["ic_checkbox"] = svg(24, 24, f'<rect x="3.5" y="3.5" width="17" height="17" rx="4" fill="{WHITE}" '
                                     f'stroke="{TEAL}" stroke-width="{STROKE}"/>', "0 0 24 24")
    out["ic_white_checkbox"] = svg(24, 24, fills(WHITE, rect(2.6, 2.6, 18.8, 18.8, 4.5))
                                   + lines(TEAL, path("M7.5 12.3l3 3 6-6.3"), 2.4), "0 0 24 24")
    # The ticked state of ic_checkbox on a white surface: the same box, filled, with a white tick.
    out["ic_checkbox_checked"] = svg(24, 24, f'<rect x="3.5" y="3.5" width="17" height="17" rx="4" fill="{TEAL}" '
                                             f'stroke="{TEAL}" stroke-width="{STROKE}"/>'
                                     + lines(WHITE, path("M7.5 12.3l3 3 6-6.3"), 2.4), "0 0 24 24")

    # Slider ends: a white disc makes them readable on any surface.
    def sun(r, ray):
        body = circle(12, 12, r)
        for i in range(8):
            a = math.pi * i / 4
            x0, y0 = 12 + (r + 2) * math.cos(a), 12 + (r + 2) * math.sin(a)
            x1, y1 = 12 + (r + 2 + ray) * math.cos(a), 12 + (r + 2 + ray) * math.sin(a)
            body += path(f"M{fmt(x0)} {fmt(y0)}L{fmt(x1)} {fmt(y1)}")
        return body
    out["ic_light_low"] = disc_icon(WHITE, fills(SAND, circle(12, 12, 2.6)) + lines(TEAL_DARK, sun(2.6, 1.2), 1.6))
    out["ic_light_high"] = disc_icon(WHITE, fills(SAND, circle(12, 12, 3.4)) + lines(TEAL_DARK, sun(3.4, 2.6), 1.6))
    speaker = "M5 10h2.5L11 7v10l-3.5-3H5z"
    out["ic_noise_low"] = disc_icon(WHITE, lines(TEAL_DARK, path(speaker) + path("M14 10.3a2.6 2.6 0 0 1 0 3.4"), 1.6))
    out["ic_noise_high"] = disc_icon(WHITE, lines(TEAL_DARK, path(speaker) + path("M14 10.3a2.6 2.6 0 0 1 0 3.4"
                                                                                 "M16.2 8.2a5.6 5.6 0 0 1 0 7.6M18.4 6.2a8.4 8.4 0 0 1 0 11.6"), 1.6))
    out["ic_slider_handle"] = svg(48, 48, fills("#000000", circle(24, 25.5, 19), 0.16) + fills(WHITE, circle(24, 24, 19))
                                  + lines(TURQUOISE, circle(24, 24, 17.2), 3.2)
                                  + lines(TEAL, path("M20.5 20v8M24 19v10M27.5 20v8"), 2), "0 0 48 48")
    out["noise_timeline"] = noise_timeline()

    # Menus and settings cards (teal on white).
    out["ic_home_add"] = teal_icon("plus_circle")
    out["ic_home_settings"] = teal_icon("gear")
    out["ic_home_records"] = teal_icon("film")
    out["ic_home_faq"] = teal_icon("question_bubble")
    out["ic_home_feedback"] = teal_icon("headset")
    out["ic_home_logout"] = teal_icon("sign_out")
    out["ic_notifications"] = teal_icon("bell")
    out["ic_stop_monitoring"] = teal_icon("stop_circle", PINK, PINK)
    out["ic_account"] = teal_icon("person")
    out["ic_devices"] = teal_icon("devices")
    out["ic_children"] = children_icon()
    out["ic_how_to_use"] = teal_icon("book")
    out["ic_contact_us"] = teal_icon("envelope_send")
    out["ic_follow_us"] = teal_icon("heart")
    out["ic_app_version"] = teal_icon("info")
    out["ic_change_password"] = teal_icon("key_refresh")
    out["ic_create_account"] = teal_icon("person_plus")
    out["ic_sign_in"] = teal_icon("sign_in")
    out["ic_delete_account"] = teal_icon("person_remove", PINK, PINK)
    out["ic_noise_sensitivity"] = teal_icon("level_bars")
    out["ic_motion_detection"] = teal_icon("motion_frame")
    out["ic_video_qaulity"] = teal_icon("screen_sparkle")
    out["ic_light_intensity"] = teal_icon("bulb_rays")
    out["ic_saving_mode"] = teal_icon("leaf")
    out["ic_sound_analysis"] = teal_icon("wave_sparkle")
    out["ic_arrow_right"] = teal_icon("chevron_right", GREY)
    out["ic_arrow_down"] = teal_icon("chevron_down", INK)
    # The back arrow of top bars; screens turn it round when the layout reads right to left.
    out["ic_arrow_back"] = teal_icon("arrow_back", INK)
    # The monitoring screen's app bar sits on black or dark teal: its back arrow and menu are white.
    out["ic_arrow_back_white"] = svg(24, 24, lines(WHITE, GLYPHS["arrow_back"]()[1]), "0 0 24 24")
    out["ic_more_vert"] = svg(24, 24, fills(WHITE, circle(12, 5, 2) + circle(12, 12, 2) + circle(12, 19, 2)), "0 0 24 24")
    # Home's menu button, on white.
    out["ic_menu"] = svg(24, 24, lines(TEAL_DARK, '<path d="M4 6h16M4 12h16M4 18h16"/>'), "0 0 24 24")
    out["ic_arrow_down_primary"] = svg(24, 24, lines(TEAL_DARK, GLYPHS["chevron_down"]()[1]), "0 0 24 24")
    out["ic_email"] = teal_icon("at")
    out["ic_password"] = teal_icon("lock")
    # The eye of password fields: show the text, or hide it again.
    out["ic_visibility"] = teal_icon("eye")
    out["ic_visibility_off"] = svg(24, 24, lines(TEAL_DARK, GLYPHS["eye"]()[1]) + slash(TEAL_DARK, gap=None), "0 0 24 24")

    # Devices and subjects.
    out["ic_device_android"] = teal_icon("phone_punch")
    out["ic_device_apple"] = teal_icon("phone_notch")
    out["ic_device_mac"] = teal_icon("laptop")
    out["ic_device_windows"] = teal_icon("desktop_panes")
    out["ic_device_web"] = teal_icon("globe")
    out["ic_device_linux"] = teal_icon("terminal")
    out["ic_device_active"] = svg(24, 24, fills(GREEN, circle(12, 12, 8.5), 0.25) + fills(GREEN, circle(12, 12, 5)), "0 0 24 24")
    out["ic_device_inactive"] = svg(24, 24, lines(SILVER, circle(12, 12, 5), 2), "0 0 24 24")
    out["ic_edit"] = teal_icon("pencil")
    out["ic_trash"] = teal_icon("trash", PINK, PINK)
    out["ic_add16"] = svg(16, 16, fills(TURQUOISE, circle(12, 12, 11)) + lines(WHITE, path("M12 7v10M7 12h10"), 2.6), "0 0 24 24")
    out["ic_green_check"] = disc_icon(GREEN, lines(WHITE, path("M7.2 12.4l3.2 3.2 6.4-6.8"), 2.4))
    out["ic_subscription_check"] = svg(24, 24, fills(GREEN, gear(12, 12, 11, 9.6, 12)) + lines(WHITE, path("M7.6 12.3l3 3 5.8-6.2"), 2.2),
                                       "0 0 24 24")
    out["ic_red_cross"] = disc_icon(PINK, lines(WHITE, path("M8.5 8.5l7 7M15.5 8.5l-7 7"), 2.4))

    # Recordings (white on the dark records dialog).
    out["ic_records_share"] = white_icon("share")
    out["ic_records_share_disabled"] = white_icon("share").replace("<g ", '<g opacity="0.4" ', 1)
    out["ic_records_delete"] = white_icon("trash")
    out["ic_records_delete_disabled"] = white_icon("trash").replace("<g ", '<g opacity="0.4" ', 2)
    out["ic_records_play"] = svg(48, 48, fills("#000000", circle(24, 24, 21), 0.35) + lines(WHITE, circle(24, 24, 21), 2)
                                 + fills(WHITE, path("M20 16.5v15l12-7.5z")), "0 0 48 48")
    out["ic_records_selected"] = svg(24, 24, fills(TURQUOISE, circle(12, 12, 10)) + lines(WHITE, circle(12, 12, 10), 1.6)
                                     + lines(WHITE, path("M7.6 12.3l3 3 5.8-6.2"), 2.2), "0 0 24 24")
    out["ic_records_unselected"] = svg(24, 24, fills("#000000", circle(12, 12, 10), 0.3) + lines(WHITE, circle(12, 12, 10)),
                                       "0 0 24 24")

    # Dialog frame.
    out["close_button"] = svg(24, 24, fills(INK, circle(12, 12, 11), 0.9) + lines(WHITE, path("M8.3 8.3l7.4 7.4M15.7 8.3l-7.4 7.4"), 2),
                              "0 0 24 24")

    # Helpdesk.
    out["ic_chatbot_avatar"] = chatbot_avatar()
    out["ic_chatbot_pairing"] = teal_icon("phones_link")
    out["ic_chatbot_connection"] = teal_icon("plug")
    out["ic_chatbot_facebook"] = svg(24, 24, fills(SKY, rect(2.5, 2.5, 19, 19, 5))
                                     + fills(WHITE, path("M13.4 21.5v-7.3h2.4l.4-2.8h-2.8V9.6c0-.8.3-1.4 1.4-1.4h1.5V5.7"
                                                         "c-.3 0-1.1-.1-2.1-.1-2.1 0-3.5 1.3-3.5 3.6v2.2H8.3v2.8h2.4v7.3z")),
                                     "0 0 24 24")
    thumb = path("M7.5 11v9M7.5 11l3.3-6.2c1.2 0 2 .9 1.8 2.1l-.5 2.6H17a1.8 1.8 0 0 1 1.8 2.1l-1.1 6.4"
                 "a2 2 0 0 1-2 1.6H7.5") + rect(4, 11, 3.5, 9, 0.8)
    out["ic_chatbot_yes"] = disc_icon(GREEN, moved(1.2, 0.2, lines(WHITE, thumb, 1.7), 0.9))
    out["ic_chatbot_no"] = disc_icon(PINK, f'<g transform="rotate(180 12 12)">{moved(1.2, 0.2, lines(WHITE, thumb, 1.7), 0.9)}</g>')
    out["ic_chatbot_attachment"] = teal_icon("paperclip")
    out["ic_chatbot_camera"] = teal_icon("camera")
    out["ic_send_message"] = disc_icon(TURQUOISE, fills(WHITE, path("M6 11.6l12-5.4-4.4 12-2.4-4.4z"), 1)
                                       + lines(TURQUOISE, path("M11.2 13.8l3.6-3.6"), 1.4))

    # Sign-in and pairing.
    out["ic_google"] = google_mark()
    out["ic_pair_parent"] = pair_card_icon(parent=True)
    out["ic_pair_child"] = pair_card_icon(parent=False)
    out["logo_appstore"] = store_badge("Download on the", "App Store", apple_like=True)
    out["logo_google_play"] = store_badge("GET IT ON", "Google Play", apple_like=False)

    # Benefits of the introduction: ink glyph on a white disc.
    def benefit(body):
        return svg(48, 48, fills(WHITE, circle(24, 24, 23)) + fills(TURQUOISE, circle(24, 24, 23), 0.12)
                   + moved(12, 12, lines(TEAL_DARK, body)), "0 0 48 48")
    out["ic_benefit_watch"] = benefit(path("M2.5 12S6 5.5 12 5.5 21.5 12 21.5 12 18 18.5 12 18.5 2.5 12 2.5 12z") + circle(12, 12, 3.2))
    out["ic_benefit_lullabies"] = benefit(path("M9 17.5V5.5l10-2v12") + circle(6.5, 17.5, 2.5) + circle(16.5, 15.5, 2.5)
                                          + path("M9 9.5l10-2"))
    out["ic_benefit_hear_soothe"] = benefit(path("M7 9a5 5 0 0 1 10 0c0 3-2.5 3.5-3 6-.4 2-1.6 3.5-3.5 3.5A3 3 0 0 1 7.5 16")
                                            + path("M10 9.5a2 2 0 0 1 4 0") + path("M19.5 5.5a7 7 0 0 1 1.5 4.2M3 9.7a7 7 0 0 1 1.5-4.2"))
    out["ic_benefit_move"] = benefit(path("M7.5 4.5c1.8 0 2.6 2 2.2 4.6-.3 1.8-1.1 2.9-2.4 2.9S5 10.8 5 8.9c0-2.4.9-4.4 2.5-4.4z"
                                          "M6 14.3l3.6-.4.3 2a1.8 1.8 0 0 1-3.6.5z")
                                     + path("M16.5 8.5c1.8 0 2.6 2 2.2 4.6-.3 1.8-1.1 2.9-2.4 2.9s-2.3-1.2-2.3-3.1c0-2.4.9-4.4 2.5-4.4z"
                                            "M15 18.3l3.6-.4.3 2a1.8 1.8 0 0 1-3.6.5z"))
    out["ic_benefit_keep_track"] = benefit(rect(3.5, 5, 17, 15, 2) + path("M3.5 9.5h17M8 3v4M16 3v4") + path("M8 14.5l2.5 2.5 5-5"))
    out["ic_benefit_monitor"] = benefit(path("M10 4.5a7.5 7.5 0 1 0 9.5 9.5A6 6 0 0 1 10 4.5z") + path("M17 3.5v3M15.5 5h3"))

    # Pictures.
    out["avatar1"] = avatar(TURQUOISE, "#FFE0CC", "curl")
    out["avatar2"] = avatar(SAND, "#F3C7A4", "bow")
    out["avatar3"] = avatar("#FF9AA5", "#D89C74", "tuft")
    out["avatar4"] = avatar(GREEN, "#A56A43", "beanie")
    out["avatar5"] = avatar_placeholder()
    out["ic_chatbot_avatar"] = chatbot_avatar()
    out["ic_baby_station"] = baby_station()
    out["ic_parent_unit"] = parent_unit()
    out["logo"] = logo()
    out["onboarding1"] = onboarding1()
    out["onboarding2"] = onboarding2()
    out["onboarding3"] = onboarding3()
    out["pair_or_sign_in"] = pair_or_sign_in()
    out["image_auth"] = image_auth()
    out["scan_qr"] = scan_qr()
    out["records_empty_placeholder"] = records_empty()
    return out


def children_icon():
    body = fills(TURQUOISE, circle(9, 12.5, 5.6) + circle(17.6, 14.6, 3.9), 0.3)
    body += lines(TEAL_DARK, circle(9, 12.5, 5.6) + path("M8 6.9c-.1-1.6 1.7-2.3 2.8-1.2") + path("M6.9 14.4c.7.7 1.6.7 2.3 0")
                  + circle(17.6, 14.6, 3.9) + path("M16.8 16c.5.4 1.1.4 1.6 0"))
    body += fills(TEAL_DARK, circle(7, 11.6, 0.8) + circle(11, 11.6, 0.8) + circle(16.4, 13.7, 0.6) + circle(18.8, 13.7, 0.6))
    return svg(24, 24, body, "0 0 24 24")


def noise_timeline():
    ticks = "".join(f"M{x} 1v{6 if x % 50 == 0 else 3}" for x in range(0, 301, 10))
    return (f'<svg xmlns="http://www.w3.org/2000/svg" width="300" height="10" viewBox="0 0 300 10" '
            f'preserveAspectRatio="none">\n'
            + lines(GREY, path("M0 1h300") + path(ticks), 1.2) + "\n</svg>\n")


def chatbot_avatar():
    body = fills(TURQUOISE, circle(24, 24, 23))
    body += fills(WHITE, rect(11, 15, 26, 21, 8) + circle(24, 9.5, 2.4) + rect(7.5, 22, 4, 8, 2) + rect(36.5, 22, 4, 8, 2))
    body += lines(WHITE, path("M24 12v3"), 2)
    body += fills(TEAL_DARK, circle(18.5, 24.5, 2.4) + circle(29.5, 24.5, 2.4))
    body += lines(TEAL_DARK, path("M19.5 30q4.5 3.4 9 0"), 2)
    return svg(48, 48, body, "0 0 48 48")


def google_mark():
    # A four-colour ring open on the right with a bar into its middle.
    r = 7.5
    def arc(a0, a1, color):
        x0, y0 = 12 + r * math.cos(math.radians(a0)), 12 + r * math.sin(math.radians(a0))
        x1, y1 = 12 + r * math.cos(math.radians(a1)), 12 + r * math.sin(math.radians(a1))
        return lines(color, path(f"M{fmt(x0)} {fmt(y0)}A{r} {r} 0 0 1 {fmt(x1)} {fmt(y1)}"), 3.2).replace(
            'stroke-linecap="round"', 'stroke-linecap="butt"')
    body = arc(0, 45, "#4285F4") + arc(45, 135, "#34A853") + arc(135, 210, "#FBBC05") + arc(210, 318, "#EA4335")
    body += lines("#4285F4", path("M12.4 12h8.7"), 3.2).replace('stroke-linecap="round"', 'stroke-linecap="butt"')
    return svg(24, 24, body, "0 0 24 24")


def pair_card_icon(parent):
    body = fills(TURQUOISE, circle(24, 24, 22), 0.18)
    body += lines(TEAL_DARK, rect(15, 6, 18, 36, 4) + path("M21.5 37.5h5"), 2)
    if parent:
        body += fills(TURQUOISE, circle(24, 18, 4.2) + path("M16.5 31a7.5 7.5 0 0 1 15 0z"), 0.5)
        body += lines(TEAL_DARK, circle(24, 18, 4.2) + path("M16.5 31a7.5 7.5 0 0 1 15 0"), 2)
    else:
        body += baby_face(24, 22, 7, stroke=TEAL_DARK, w=1.5)
    return svg(48, 48, body, "0 0 48 48")


def store_badge(small, big, apple_like):
    width = 135
    body = fills("#111111", rect(0, 0, width, 40, 8)) + lines("#A6A6A6", rect(0.5, 0.5, width - 1, 39, 7.5), 1)
    if apple_like:
        # Our own mark: a shopping bag with a down arrow.
        body += lines(WHITE, path("M11 15h14l-1.4 15H12.4zM14.5 15v-2a3.5 3.5 0 0 1 7 0v2M18 19v7M15.3 23.5L18 26.2l2.7-2.7"), 1.8)
    else:
        body += fills("#34A853", path("M11 9.5l11 10.5-11 10.5z")) + fills("#FBBC05", path("M22 20l4.5-4.3 4.3 2.5c1.4.8 1.4 2.8 0 3.6l-4.3 2.5z"))
        body += fills("#4285F4", path("M11 9.5l15.5 6.2L22 20z")) + fills("#EA4335", path("M11 30.5l15.5-6.2L22 20z"))
    body += (f'<text x="40" y="15" fill="{WHITE}" font-family="Noto Sans, sans-serif" font-size="8">{small}</text>'
             f'<text x="40" y="31" fill="{WHITE}" font-family="Noto Sans, sans-serif" font-size="15" '
             f'font-weight="bold">{big}</text>')
    return svg(width, 40, body)


def skin_is_light(hex_color):
    r, g, b = (int(hex_color[i:i + 2], 16) for i in (1, 3, 5))
    return 0.299 * r + 0.587 * g + 0.114 * b > 150


def avatar(background, skin, hair):
    body = fills(background, circle(48, 48, 47))
    body += fills(WHITE, circle(48, 48, 47), 0.12)
    cx, cy, r = 48, 52, 27
    body += fills(skin, circle(cx - 27, cy + 2, 6) + circle(cx + 27, cy + 2, 6))
    body += fills(skin, circle(cx, cy, r))
    # Cheeks, eyes and smile.
    body += fills("#FF7F8E", ellipse(cx - 14, cy + 8, 5, 3) + ellipse(cx + 14, cy + 8, 5, 3), 0.45)
    features = INK if skin_is_light(skin) else "#24160F"
    body += fills(features, circle(cx - 9.5, cy - 1, 3.2) + circle(cx + 9.5, cy - 1, 3.2))
    body += fills(WHITE, circle(cx - 8.4, cy - 2.2, 1.1) + circle(cx + 10.6, cy - 2.2, 1.1))
    body += lines(features, path(f"M{cx - 7} {cy + 9}q7 6.5 14 0"), 3)
    if hair == "curl":
        body += lines("#7A4B2A", path(f"M{cx - 2} {cy - r + 1}c-2-7 8-9 8-2.5 0 3.5-4.5 3.5-4.5.5"), 3.4)
    elif hair == "bow":
        body += fills(PINK, path(f"M{cx} {cy - r + 3}l-11-6.5v13zM{cx} {cy - r + 3}l11-6.5v13z") + circle(cx, cy - r + 3, 3.6))
    elif hair == "tuft":
        body += lines("#5B3A24", path(f"M{cx - 6} {cy - r + 2}q1-7 5-8M{cx} {cy - r + 1}q0-7 3-9M{cx + 6} {cy - r + 2}q1-6 6-7"), 3.2)
    elif hair == "beanie":
        body += fills(TEAL_DARK, path(f"M{cx - 26} {cy - 6}a26 26 0 0 1 52 0z"))
        body += fills(WHITE, rect(cx - 27, cy - 11, 54, 7, 3.5))
        body += fills(WHITE, circle(cx, cy - r - 2, 5))
    return svg(96, 96, body)


def avatar_placeholder():
    body = fills("#E6E8EC", circle(48, 48, 47))
    body += fills("#C9CCD3", circle(48, 40, 14) + path("M22 79a26 26 0 0 1 52 0z"))
    body += fills(TURQUOISE, circle(71, 71, 14)) + lines(WHITE, path("M71 64v14M64 71h14"), 3.2)
    return svg(96, 96, body)


def baby_station():
    body = fills(TURQUOISE, circle(48, 48, 46), 0.16)
    body += lines(TEAL_DARK, path("M48 70v12M36 84h24"), 3.4)
    body += fills(WHITE, rect(28, 16, 40, 56, 8)) + lines(TEAL_DARK, rect(28, 16, 40, 56, 8), 3.4)
    body += fills(TEAL_DARK, circle(48, 23, 2.6))
    body += baby_face(48, 46, 13, eyes_closed=True, stroke=TEAL_DARK, w=2.4)
    body += lines(TURQUOISE, path("M74 24a14 14 0 0 1 0 18M80 18a22 22 0 0 1 0 30"), 3.4)
    return svg(96, 96, body)


def parent_unit():
    body = fills(TURQUOISE, circle(48, 48, 46), 0.16)
    body += fills(WHITE, rect(16, 22, 64, 42, 5)) + lines(TEAL_DARK, rect(16, 22, 64, 42, 5) + path("M8 74h80l-6-10H14zM42 69h12"), 3.4)
    body += fills(PINK, path("M48 55s-12-7-12-15a6.5 6.5 0 0 1 12-3.5A6.5 6.5 0 0 1 60 40c0 8-12 15-12 15z"))
    body += lines(TURQUOISE, path("M26 43h4l3-6 4 12M70 43h-4l-3-6-4 12"), 2.8)
    return svg(96, 96, body)


def logo():
    mark = fills(TURQUOISE, rect(2, 4, 48, 48, 14))
    mark += fills(WHITE, path("M31 14a15 15 0 1 0 11 25A12.5 12.5 0 0 1 31 14z"))
    mark += fills(SAND, path("M37 13l1.4 3 3 1.4-3 1.4-1.4 3-1.4-3-3-1.4 3-1.4z"))
    text = (f'<text x="60" y="40" fill="{INK}" font-family="Noto Sans, sans-serif" font-size="30" '
            f'font-weight="bold" xml:space="preserve">Wimsy<tspan fill="{TEAL}" font-weight="normal"> Lite</tspan></text>')
    return svg(224, 56, mark + text)


def backdrop():
    return fills(WHITE, ellipse(120, 96, 92, 78), 0.95) + fills(TURQUOISE, ellipse(120, 96, 92, 78), 0.12)


def stars(points):
    out = ""
    for x, y, s in points:
        out += fills(SAND, path(f"M{x} {y - s}l{s * .3} {s * .7} {s * .7} {s * .3}-{s * .7} {s * .3}-{s * .3} {s * .7}"
                                f"-{s * .3}-{s * .7}-{s * .7}-{s * .3} {s * .7}-{s * .3}z"))
    return out


def onboarding1():
    body = backdrop()
    body += fills(SAND, path("M178 30a22 22 0 1 0 18 36 18 18 0 0 1-18-36z"))
    body += stars([(60, 38, 7), (84, 22, 4), (200, 100, 5)])
    # A cot with a sleeping baby under a turquoise blanket.
    body += lines(TEAL_DARK, path("M52 150V92M188 150V92M52 104h136M52 140h136") + path(
        "".join(f"M{x} 104v36" for x in range(68, 188, 16))), 4)
    body += baby_face(120, 96, 22, eyes_closed=True, w=2.6)
    body += fills(TURQUOISE, path("M70 140c8-22 26-28 50-28s42 6 50 28z"))
    body += lines(WHITE, path("M92 126h56"), 3, 0.6)
    body += lines(TEAL, path("M210 36l6 0-6 8h6M222 22h5l-5 6h5"), 2.4)
    return svg(240, 180, body)


def onboarding2():
    body = backdrop()
    # Camera unit on its stand by the cot, station on the parent's desk, linked.
    body += lines(TEAL_DARK, path("M62 138v14M50 154h24"), 4)
    body += fills(WHITE, rect(40, 60, 44, 80, 9)) + lines(TEAL_DARK, rect(40, 60, 44, 80, 9), 4)
    body += fills(TEAL_DARK, circle(62, 68, 2.6))
    body += baby_face(62, 100, 14, eyes_closed=True, w=2.2)
    body += fills(WHITE, rect(132, 78, 76, 50, 6)) + lines(TEAL_DARK, rect(132, 78, 76, 50, 6) + path("M124 140h92l-7-12H131z"), 4)
    body += fills(PINK, path("M170 116s-12-7-12-15a6.5 6.5 0 0 1 12-3.5 6.5 6.5 0 0 1 12 3.5c0 8-12 15-12 15z"))
    body += lines(TURQUOISE, path("M92 72q40-40 78 0"), 4).replace("/>", ' stroke-dasharray="2 9"/>')
    body += lines(TURQUOISE, path("M124 40a8 8 0 0 1 8 0M120 34a15 15 0 0 1 16 0"), 3.4) + fills(TURQUOISE, circle(128, 46, 3))
    return svg(240, 180, body)


def onboarding3():
    body = backdrop()
    body += fills(PINK, path("M120 150s-46-26-46-58a25 25 0 0 1 46-13.5A25 25 0 0 1 166 92c0 32-46 58-46 58z"))
    body += lines(WHITE, path("M104 92a16 16 0 0 1 10-14"), 5, 0.7)
    body += stars([(62, 52, 8), (182, 48, 10), (196, 128, 6), (48, 124, 5)])
    for cx, cy, glyph_body in ((70, 92, circle(0, 0, 4) + path("M-9 0s4-7 9-7 9 7 9 7-4 7-9 7-9-7-9-7z")),
                               (172, 92, path("M-3 7V-6l8-2v11") + circle(-5.5, 7, 2.5) + circle(2.5, 3, 2.5))):
        body += fills(WHITE, circle(cx, cy, 17)) + lines(TEAL_DARK, circle(cx, cy, 17), 3)
        body += moved(cx, cy, lines(TEAL_DARK, glyph_body, 2.4))
    return svg(240, 180, body)


def phone(x, y, w, h, fill=WHITE):
    return fills(fill, rect(x, y, w, h, 8)) + lines(TEAL_DARK, rect(x, y, w, h, 8) + path(f"M{x + w / 2 - 6} {y + h - 8}h12"), 4)


def pair_or_sign_in():
    body = backdrop()
    body += phone(44, 46, 52, 96) + baby_face(70, 88, 15, eyes_closed=True, w=2.2)
    body += phone(144, 46, 52, 96)
    body += fills(TURQUOISE, circle(170, 80, 9) + path("M155 106a15 15 0 0 1 30 0z"), 0.6)
    body += lines(TEAL_DARK, circle(170, 80, 9) + path("M155 106a15 15 0 0 1 30 0"), 3)
    body += lines(TURQUOISE, path("M102 96h34M128 88l8 8-8 8"), 4)
    body += fills(SAND, circle(196, 40, 13)) + lines(WHITE, path("M190 40l4.5 4.5 8-9"), 3.4)
    return svg(240, 180, body)


def code_boxes(x, y, n, size, gap, filled):
    out = ""
    for i in range(n):
        bx = x + i * (size + gap)
        out += fills(WHITE, rect(bx, y, size, size, 3)) + lines(TEAL, rect(bx, y, size, size, 3), 2)
        if filled:
            out += fills(TEAL_DARK, circle(bx + size / 2, y + size / 2, 2.2))
    return out


def image_auth():
    body = backdrop()
    body += phone(34, 40, 60, 108) + code_boxes(41, 84, 5, 8, 1.8, True)
    body += phone(146, 40, 60, 108) + code_boxes(153, 84, 5, 8, 1.8, False)
    body += lines(TEAL_DARK, path("M161 96h3"), 2.4)
    body += lines(TURQUOISE, path("M102 76h36M130 68l8 8-8 8M138 116h-36M110 108l-8 8 8 8"), 4)
    return svg(240, 180, body)


def scan_qr():
    body = backdrop()
    body += phone(90, 34, 60, 112)
    # A code grid drawn from a fixed pattern, not from any real code.
    cells = ["1110111", "1010101", "1110111", "0001000", "1101011", "0110110", "1011101"]
    for r, row in enumerate(cells):
        for c, on in enumerate(row):
            if on == "1":
                body += fills(INK, rect(99 + c * 6, 50 + r * 6, 6, 6))
    body += code_boxes(96, 104, 5, 8, 1.5, True)
    body += lines(TURQUOISE, path("M60 52V40a6 6 0 0 1 6-6h12M162 34h12a6 6 0 0 1 6 6v12M180 126v12a6 6 0 0 1-6 6h-12M78 144H66a6 6 0 0 1-6-6v-12"), 4)
    return svg(240, 180, body)


def records_empty():
    body = backdrop()
    body += fills(WHITE, rect(62, 66, 116, 74, 8)) + lines(TEAL_DARK, rect(62, 66, 116, 74, 8), 4)
    body += fills(TEAL_DARK, path("M62 66l10-24 112 16-6 8z"), 0.9)
    body += lines(WHITE, path("M92 46l-8 16M116 50l-8 16M140 53l-8 16M162 56l-6 10"), 4)
    body += fills(TURQUOISE, path("M110 88v32l26-16z"), 0.8)
    body += lines(TEAL, path("M188 34h8l-8 10h8M202 20h6l-6 8h6"), 3)
    return svg(240, 180, body)


# ---------------------------------------------------------------------------------------------
# Lottie animations

def rgba(hex_color, alpha=1.0):
    h = hex_color.lstrip("#")
    return [round(int(h[i:i + 2], 16) / 255, 4) for i in (0, 2, 4)] + [alpha]


def still(value):
    return {"a": 0, "k": value}


EASE = ({"x": [0.42], "y": [0]}, {"x": [0.58], "y": [1]})
LINEAR = ({"x": [0], "y": [0]}, {"x": [1], "y": [1]})


def keys(frames, easing=EASE):
    """Keyframes [(frame, value), ...] in the start/end form Qt Lottie reads."""
    out = []
    for (t0, v0), (_, v1) in zip(frames, frames[1:]):
        v0 = v0 if isinstance(v0, list) else [v0]
        v1 = v1 if isinstance(v1, list) else [v1]
        out.append({"t": t0, "s": v0, "e": v1, "o": easing[0], "i": easing[1]})
    out.append({"t": frames[-1][0]})
    return {"a": 1, "k": out}


def transform(p=(0, 0), a=(0, 0), s=100, r=0, o=100):
    def prop(v, dims):
        if isinstance(v, dict):
            return v
        if dims == 1:
            return still(v)
        return still(list(v) + [0] if dims == 3 else list(v))
    scale = s if isinstance(s, dict) else still([s, s, 100])
    return {"ty": "tr", "p": prop(p, 2), "a": prop(a, 2), "s": scale, "r": prop(r, 1), "o": prop(o, 1),
            "sk": still(0), "sa": still(0), "nm": "Transform"}


def ellipse_shape(size, pos=(0, 0)):
    return {"ty": "el", "p": still(list(pos)), "s": still([size, size]), "d": 1, "nm": "Ellipse"}


def rect_shape(w, h, r=0, pos=(0, 0)):
    return {"ty": "rc", "p": still(list(pos)), "s": still([w, h]), "r": still(r), "d": 1, "nm": "Rect"}


def polyline(points, closed=False):
    return {"ty": "sh", "ks": still({"i": [[0, 0]] * len(points), "o": [[0, 0]] * len(points),
                                     "v": [list(p) for p in points], "c": closed}), "d": 1, "nm": "Path"}


def arc_path(r, a0, a1, segments=4):
    """A circular arc as a cubic Bezier path (angles in degrees, clockwise on screen)."""
    step = (a1 - a0) / segments
    k = 4 / 3 * math.tan(math.radians(step) / 4) * r
    pts, ins, outs = [], [], []
    for i in range(segments + 1):
        a = math.radians(a0 + i * step)
        x, y = r * math.cos(a), r * math.sin(a)
        tx, ty = -math.sin(a), math.cos(a)
        pts.append([round(x, 3), round(y, 3)])
        ins.append([round(-tx * k, 3), round(-ty * k, 3)])
        outs.append([round(tx * k, 3), round(ty * k, 3)])
    return {"ty": "sh", "ks": still({"i": ins, "o": outs, "v": pts, "c": False}), "d": 1, "nm": "Arc"}


def fill(color, alpha=1.0, opacity=100):
    return {"ty": "fl", "c": still(rgba(color, alpha)), "o": still(opacity), "r": 1, "nm": "Fill"}


def stroke(color, width, opacity=100):
    return {"ty": "st", "c": still(rgba(color)), "o": still(opacity), "w": still(width), "lc": 2, "lj": 2,
            "ml": 4, "nm": "Stroke"}


def trim(end_keys):
    return {"ty": "tm", "s": still(0), "e": end_keys, "o": still(0), "m": 1, "nm": "Trim"}


def group(items, tr=None, name="Group"):
    return {"ty": "gr", "it": items + [tr or transform()], "nm": name}


def layer(index, name, shapes, op, p=(0, 0), s=100, r=0, o=100, a=(0, 0), ip=0):
    def prop(v, dims):
        if isinstance(v, dict):
            return v
        return still(v) if dims == 1 else still(list(v) + [0])
    scale = s if isinstance(s, dict) else still([s, s, 100])
    return {"ddd": 0, "ind": index, "ty": 4, "nm": name, "sr": 1,
            "ks": {"o": prop(o, 1), "r": prop(r, 1), "p": prop(p, 2), "a": prop(a, 2), "s": scale},
            "ao": 0, "shapes": shapes, "ip": ip, "op": op, "st": 0, "bm": 0}


def animation(name, size, op, layers, fr=30):
    # The first layer is drawn on top.
    return {"v": "5.5.2", "fr": fr, "ip": 0, "op": op, "w": size, "h": size, "nm": name, "ddd": 0,
            "assets": [], "layers": layers}


def scale_keys(frames, easing=EASE):
    return keys([(t, [v, v, 100]) for t, v in frames], easing)


def pulse_ring(index, color, centre, r0, r1, op, start=0, width=6):
    """A ring that grows and fades once per loop (its own layer so it repeats seamlessly)."""
    shapes = [group([ellipse_shape(r0 * 2), stroke(color, width)])]
    grow = scale_keys([(start, 100), (start + op * 2 // 3, 100 * r1 / r0)], LINEAR)
    fade = keys([(start, 70), (start + op * 2 // 3, 0)], LINEAR)
    return layer(index, "ring", shapes, op, p=centre, s=grow, o=fade)


def anim_loading():
    # A wide, low canvas: the dots fill it, so they stay visible in a small indicator too.
    op = 36
    layers = []
    for i, x in enumerate((50, 100, 150)):
        t = i * 6
        grow = scale_keys([(0, 75), (t, 75), (t + 9, 120), (t + 18, 75), (op, 75)])
        glow = keys([(0, 55), (t, 55), (t + 9, 100), (t + 18, 55), (op, 55)])
        layers.append(layer(i + 1, f"dot{i}", [group([ellipse_shape(28), fill(TURQUOISE)])], op,
                            p=(x, 40), s=grow, o=glow))
    anim = animation("loading", 200, op, layers)
    anim["h"] = 80
    return anim


def badge_animation(name, color, mark_shapes, op=90):
    """A coloured disc with a white mark, a gentle breathing and a ring that keeps spreading."""
    breathe = scale_keys([(0, 100), (op // 2, 106), (op, 100)])
    mark = layer(1, "mark", mark_shapes, op, p=(100, 100), s=breathe)
    disc = layer(2, "disc", [group([ellipse_shape(118), fill(color)])], op, p=(100, 100), s=breathe)
    ring = pulse_ring(3, color, (100, 100), 62, 92, op)
    return animation(name, 200, op, [mark, disc, ring])


def white_stroke_group(points_list, width=12, draw_keys=None):
    items = [polyline(p) for p in points_list]
    if draw_keys:
        items.append(trim(draw_keys))
    items.append(stroke(WHITE, width))
    return [group(items)]


def anim_error():
    return badge_animation("error", PINK, white_stroke_group([[(-22, -22), (22, 22)], [(22, -22), (-22, 22)]]))


def anim_success():
    anim = badge_animation("success", GREEN, white_stroke_group([[(-26, 2), (-8, 20), (26, -18)]],
                                                              draw_keys=keys([(0, 0), (18, 100), (90, 100)])))
    # Confetti turning slowly around the badge.
    confetti = []
    for i, color in enumerate((SAND, TURQUOISE, PINK, SAND, TURQUOISE, PINK)):
        a = math.radians(i * 60 + 15)
        confetti.append(group([ellipse_shape(10 if i % 2 else 7, (round(84 * math.cos(a), 2), round(84 * math.sin(a), 2))),
                               fill(color)]))
    spin = keys([(0, 0), (90, 60)], LINEAR)
    anim["layers"].insert(0, layer(5, "confetti", confetti, 90, p=(100, 100), r=spin))
    return anim


def anim_stop_monitoring():
    return badge_animation("stop monitoring", PINK, [group([rect_shape(40, 40, 6), fill(WHITE)])])


def anim_feedback_success():
    op = 90
    envelope = [group([polyline([(-34, -16), (0, 8), (34, -16)]), stroke(TEAL_DARK, 5)]),
                group([rect_shape(72, 50, 8), stroke(TEAL_DARK, 5), fill(WHITE)])]
    check = [group([polyline([(-9, 0), (-3, 6), (9, -7)]), stroke(WHITE, 5)]),
             group([ellipse_shape(34), fill(GREEN)])]
    badge_scale = scale_keys([(0, 0), (14, 115), (22, 100), (op, 100)])
    breathe = scale_keys([(0, 100), (op // 2, 106), (op, 100)])
    layers = [
        layer(1, "check", check, op, p=(128, 118), s=badge_scale),
        layer(2, "envelope", envelope, op, p=(100, 104), r=keys([(0, -4), (op // 2, 4), (op, -4)])),
        layer(3, "disc", [group([ellipse_shape(118), fill(TURQUOISE)])], op, p=(100, 100), s=breathe),
        pulse_ring(4, TURQUOISE, (100, 100), 62, 92, op),
    ]
    return animation("feedback sent", 200, op, layers)


def z_letter(size):
    h = size / 2
    return [group([polyline([(-h, -h), (h, -h), (-h, h), (h, h)]), stroke(WHITE, size / 4.5)])]


def phased_layers(first_index, name, shapes, op, start, life, props, samples=6):
    """Layers that run `shapes` through one life of `life` frames from `start`, wrapping around the
    loop end: a life that runs past the end continues from frame 0 in a second layer, so the loop
    shows no seam. `props(phase)` gives the layer's transform values for a phase in [0, 1]."""
    spans = [(start, min(start + life, op), 0.0)]
    if start + life > op:
        spans.append((0, start + life - op, (op - start) / life))
    out = []
    for n, (t0, t1, phase0) in enumerate(spans):
        phase1 = phase0 + (t1 - t0) / life
        frames = [round(t0 + (t1 - t0) * i / (samples - 1)) for i in range(samples)]
        phases = [phase0 + (phase1 - phase0) * i / (samples - 1) for i in range(samples)]
        values = [props(ph) for ph in phases]
        kwargs = {}
        for key in values[0]:
            series = [(f, v[key]) for f, v in zip(frames, values)]
            if all(v == series[0][1] for _, v in series):
                kwargs[key] = series[0][1]
            elif key == "s":
                kwargs["s"] = scale_keys(series, LINEAR)
            elif key == "p":
                kwargs["p"] = keys([(f, list(v)) for f, v in series], LINEAR)
            else:
                kwargs[key] = keys(series, LINEAR)
        out.append(layer(first_index + n, name, shapes, t1, ip=t0, **kwargs))
    return out


def anim_asleep():
    """Three letters Z rising from the top corner, one after another."""
    op, life = 90, 60
    layers = []
    for k, size in enumerate((34, 46, 60)):
        def props(phase):
            return {"p": (322 + 40 * phase, 150 - 120 * phase),
                    "o": 100 * max(0.0, min(1.0, phase * 4, (1 - phase) * 2.5)),
                    "r": -12 + 24 * phase}
        layers += phased_layers(len(layers) + 1, f"z{k}", z_letter(size), op, k * 30, life, props)
    return animation("asleep", 400, op, layers)


def anim_noisy():
    """Sound waves spreading out from both sides of the face."""
    op = 45
    layers = []
    for side, (a0, a1) in enumerate(((150, 210), (-30, 30))):
        for k in range(3):
            shapes = [group([arc_path(150, a0, a1), stroke(WHITE, 16)])]

            def props(phase):
                return {"s": 100 + 28 * phase, "o": 100 * max(0.0, min(1.0, phase * 5, 1 - phase))}
            layers += phased_layers(len(layers) + 1, f"wave{side}{k}", shapes, op, k * 15, op,
                                    lambda ph: dict(props(ph), p=(200, 200)))
    return animation("noisy", 400, op, layers)


def build_animations():
    return {
        "anim_loading": anim_loading(),
        "anim_error": anim_error(),
        "anim_success": anim_success(),
        "anim_feedback_success": anim_feedback_success(),
        "anim_stop_monitoring": anim_stop_monitoring(),
        "anim_asleep": anim_asleep(),
        "anim_noisy": anim_noisy(),
    }


# ---------------------------------------------------------------------------------------------
# Sounds


def sound_wav(samples, rate):
    """16-bit mono WAV bytes of samples in -1..1."""
    out = io.BytesIO()
    with wave.open(out, "wb") as w:
        w.setnchannels(1)
        w.setsampwidth(2)
        w.setframerate(rate)
        w.writeframes(b"".join(struct.pack("<h", int(round(max(-1.0, min(1.0, v)) * 32767))) for v in samples))
    return out.getvalue()


def liveness_alarm():
    """A two-tone chime, high then low, loud and clear enough to wake a sleeping parent: each tone a
    struck bell (fundamental with two softer overtones, quick attack, slow decay), played twice."""
    rate = 44100
    tones = [(988.0, 0.0), (784.0, 0.42), (988.0, 0.84), (784.0, 1.26)]
    length = 1.9
    samples = [0.0] * int(rate * length)
    for freq, start in tones:
        first = int(start * rate)
        for i in range(int(0.8 * rate)):
            if first + i >= len(samples):
                break
            t = i / rate
            envelope = min(1.0, t / 0.005) * math.exp(-t * 4.5)
            value = (math.sin(2 * math.pi * freq * t) + 0.35 * math.sin(2 * math.pi * 2 * freq * t)
                     + 0.15 * math.sin(2 * math.pi * 3 * freq * t))
            samples[first + i] += 0.62 * envelope * value
    # Fade out the last 20 ms so the chime ends without a click.
    fade = int(0.02 * rate)
    for i in range(fade):
        samples[-1 - i] *= i / fade
    return sound_wav(samples, rate)


def build_sounds():
    return {"liveness_alarm": liveness_alarm()}


# ---------------------------------------------------------------------------------------------

def rendered():
    files = {}
    for name, text in build_images().items():
        files[ASSETS / "images" / f"{name}.svg"] = text
    for name, data in build_animations().items():
        files[ASSETS / "anim" / f"{name}.json"] = json.dumps(data, separators=(",", ":")) + "\n"
    for name, data in build_sounds().items():
        files[ASSETS / "sounds" / f"{name}.wav"] = data
    return files


def current(path, content):
    if not path.exists():
        return False
    if isinstance(content, bytes):
        return path.read_bytes() == content
    return path.read_text(encoding="utf-8") == content


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--check", action="store_true", help="compare instead of writing")
    args = parser.parse_args()
    files = rendered()
    if args.check:
        stale = [str(p.relative_to(ROOT)) for p, text in files.items()
                 if not current(p, text)]
        for p in stale:
            print(f"out of date: {p}")
        return 1 if stale else 0
    for p, text in files.items():
        p.parent.mkdir(parents=True, exist_ok=True)
        if isinstance(text, bytes):
            p.write_bytes(text)
        else:
            p.write_text(text, encoding="utf-8")
    print(f"wrote {len(files)} files under {ASSETS.relative_to(ROOT)}")
    return 0


if __name__ == "__main__":
    sys.exit(main())
