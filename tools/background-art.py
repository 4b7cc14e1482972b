#!/usr/bin/env python3
"""background-art: writes the shop's backgrounds (540 x 960) and their 128 x 128 icons.

Each background is a handful of gradients and plain shapes: the game rasterises a full-screen
picture on a worker in ~15-20 ms, so a scene stays in the tens of shapes, not thousands. They all
sit behind the dark slate board, white and pale text (the level number, the coins, the home
screen's captions) and the buttons, so every one keeps the same rules:

- the top 200 px stay dark enough for white text (no light sky up there);
- the middle, where the board sits (about y 330..700), is calm: a gradient, nothing busy;
- the scenery lives at the bottom and the edges, in mid to dark values, so the home screen's
  yellow and cyan captions (y ~350 and ~860) still read over it.

The icon of a background is a square crop of the same scene (the part that shows it best),
scaled into 128 x 128, so the icon always matches the picture.

  python3 tools/background-art.py              # writes assets/art/backgrounds/*.svg
  python3 tools/background-art.py --out /tmp/b # somewhere else

The lagoon ("0") is the hand-written assets/art/background.svg; only its icon is written here,
from that file's own shapes.
"""

import argparse
import math
import os
import random
import re

ROOT = os.path.normpath(os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
W, H = 540, 960


def f(x):
    s = f"{x:.1f}".rstrip("0").rstrip(".")
    return "0" if s == "-0" else s


def lin(gid, stops, x1="0%", y1="0%", x2="0%", y2="100%"):
    st = "".join(stop(o, c) for o, c in stops)
    return f'<linearGradient id="{gid}" x1="{x1}" y1="{y1}" x2="{x2}" y2="{y2}">{st}</linearGradient>'


def rad(gid, stops, cx="50%", cy="50%", r="50%"):
    st = "".join(stop(o, c) for o, c in stops)
    return f'<radialGradient id="{gid}" cx="{cx}" cy="{cy}" r="{r}">{st}</radialGradient>'


def stop(o, c):
    col, op = (c, 1) if isinstance(c, str) else c
    return f'<stop offset="{o}" stop-color="{col}"' + (f' stop-opacity="{op}"' if op < 1 else "") + "/>"


def pine(x, base, h, w, fill, opacity=1.0):
    """A pine: three stacked tiers and a stub of trunk, as one polygon (right side, then mirrored)."""
    t = h / 3
    right = [(0, base - h)]
    for i in range(3):
        y = base - h + t * (i + 1)
        ww = w * (0.45 + 0.27 * i)
        right.append((ww, y))
        if i < 2:
            right.append((ww * 0.4, y - t * 0.2))
    right += [(w * 0.08, base), (w * 0.08, base + h * 0.06)]
    pts = [(x + dx, y) for dx, y in right] + [(x - dx, y) for dx, y in reversed(right[1:])]
    op = f' fill-opacity="{opacity}"' if opacity < 1 else ""
    return '<path d="M' + " L".join(f"{f(a)} {f(b)}" for a, b in pts) + f' Z" fill="{fill}"{op}/>'


def stars(seed, n, y0, y1, colour="#ffffff", rmax=1.6, avoid=None):
    rnd = random.Random(seed)
    out = []
    for _ in range(n):
        x, y = rnd.uniform(8, W - 8), rnd.uniform(y0, y1)
        if avoid and avoid(x, y):
            continue
        out.append(f'<circle cx="{f(x)}" cy="{f(y)}" r="{f(rnd.uniform(0.6, rmax))}" fill="{colour}" fill-opacity="{rnd.uniform(0.35, 0.85):.2f}"/>')
    return out


# ---------------------------------------------------------------------------------------------
# The scenes: (title, defs, shapes, icon crop (x, y, side)).


def reef():
    defs = [lin("sea", [(0, "#05253f"), (0.45, "#0a4a6a"), (1, "#11808a")]),
            lin("ray", [(0, ("#bff6ff", 0.16)), (1, ("#bff6ff", 0))]),
            lin("sand", [(0, "#1d6f78"), (1, "#0f4656")]),
            rad("glow", [(0, ("#ffffff", 0.12)), (1, ("#ffffff", 0))], cy="0%", r="70%")]
    s = [f'<rect width="{W}" height="{H}" fill="url(#sea)"/>', f'<rect width="{W}" height="{H}" fill="url(#glow)"/>']
    for x0, w, x1 in ((70, 50, 20), (210, 36, 240), (330, 60, 420), (470, 34, 520)):
        s.append(f'<path d="M{x0} 0 H{x0 + w} L{x1 + w * 2.2} 760 H{x1 - w * 0.6} Z" fill="url(#ray)"/>')
    # the far reef and the sand floor
    s.append('<path d="M0 800 C 40 770, 80 790, 110 770 S 170 760, 200 785 S 300 790, 340 775 S 420 760, 460 780 S 520 770, 540 765 V960 H0 Z" fill="#0c4a60" fill-opacity="0.7"/>')
    s.append('<path d="M0 880 C 90 850, 180 870, 270 862 S 450 850, 540 872 V960 H0 Z" fill="url(#sand)"/>')
    # seaweed up the two edges, swaying
    for x, top, c, sw in ((18, 560, "#1f8a68", 10), (40, 640, "#27a077", 8), (502, 600, "#1f8a68", 10), (524, 520, "#27a077", 8), (484, 700, "#2fb183", 7)):
        d = f"M{x} 960 C {x + 18} {top + 260}, {x - 18} {top + 180}, {x + 4} {top + 100} S {x - 10} {top + 20}, {x + 6} {top}"
        s.append(f'<path d="{d}" fill="none" stroke="{c}" stroke-width="{sw}" stroke-linecap="round"/>')
    # corals: branching (thick round strokes), a fan, a brain coral; low, under the home screen's buttons
    s.append('<g transform="translate(0 34)">')
    s.append('<g fill="none" stroke="#ff7a59" stroke-linecap="round" stroke-linejoin="round">'
             '<path d="M96 900 V836 M96 866 L72 830 L64 800 M72 830 L82 804 M96 850 L120 816 L118 790 M120 816 L136 798" stroke-width="9"/>'
             '</g>')
    s.append('<g fill="none" stroke="#ffb36b" stroke-linecap="round"><path d="M64 800 l-3 -6 M118 790 l1 -7 M136 798 l5 -5 M82 804 l2 -7" stroke-width="6"/></g>')
    s.append('<path d="M430 900 C 400 880, 392 830, 412 800 C 430 776, 470 776, 488 800 C 508 830, 500 880, 470 900 Z" fill="#d9487a" fill-opacity="0.9"/>')
    s.append('<g fill="none" stroke="#8a1f4e" stroke-opacity="0.55" stroke-width="2"><path d="M450 900 V805 M450 860 L420 818 M450 860 L482 818 M450 835 L432 796 M450 835 L470 792"/></g>')
    s.append('<ellipse cx="200" cy="896" rx="40" ry="22" fill="#e3a63a"/>')
    s.append('<path d="M168 892 q8 -12 16 0 t16 0 t16 0 t16 0 M174 904 q8 -10 16 0 t16 0 t16 0" fill="none" stroke="#a8701c" stroke-width="2.2"/>')
    s.append('<path d="M330 905 C 330 870, 350 856, 356 830 M356 830 c 4 -14, 16 -16, 20 -26 M346 856 c -10 -8, -18 -10, -22 -24" fill="none" stroke="#9b6bd6" stroke-width="8" stroke-linecap="round"/>')
    s.append("</g>")
    # fish at the edges, away from the board
    for x, y, k, c, flip in ((448, 250, 1.0, "#ffd36b", -1), (490, 282, 0.7, "#ffd36b", -1), (78, 720, 0.9, "#ff9a6b", 1), (52, 250, 0.6, "#7fe0ff", 1)):
        body = f"M{f(x)} {f(y)} c {f(14 * k * flip)} {f(-12 * k)}, {f(34 * k * flip)} {f(-8 * k)}, {f(42 * k * flip)} 0 c {f(-8 * k * flip)} {f(8 * k)}, {f(-28 * k * flip)} {f(12 * k)}, {f(-42 * k * flip)} 0 Z"
        tail = f"M{f(x)} {f(y)} l {f(-12 * k * flip)} {f(-9 * k)} v {f(18 * k)} Z"
        s.append(f'<path d="{body}" fill="{c}"/><path d="{tail}" fill="{c}"/>')
        s.append(f'<circle cx="{f(x + 33 * k * flip)}" cy="{f(y - 2 * k)}" r="{f(2.2 * k)}" fill="#0a2a3a"/>')
    # bubbles rising at the sides
    rnd = random.Random(5)
    g = ['<g fill="none" stroke="#dffaff" stroke-opacity="0.35" stroke-width="1.6">']
    for _ in range(16):
        x = rnd.choice((rnd.uniform(20, 90), rnd.uniform(450, 520)))
        g.append(f'<circle cx="{f(x)}" cy="{f(rnd.uniform(160, 820))}" r="{f(rnd.uniform(3, 9))}"/>')
    g.append("</g>")
    return "Reef: under the sea, light from above, corals and seaweed at the floor.", defs, s + g, (0, 420, 540)


def dunes():
    defs = [lin("sky", [(0, "#1b2350"), (0.42, "#3d3468"), (0.68, "#8a4f6a"), (0.8, "#c47a5c")]),
            rad("sun", [(0, ("#ffe6a6", 1)), (0.35, ("#ffcf7a", 0.9)), (1, ("#ffb060", 0))]),
            lin("far", [(0, "#8c4c52"), (1, "#6a3846")]),
            lin("mid", [(0, "#b0623f"), (1, "#7c3e34")]),
            lin("near", [(0, "#c9793e"), (1, "#6e3a22")])]
    s = [f'<rect width="{W}" height="{H}" fill="url(#sky)"/>']
    s += stars(11, 26, 20, 300, rmax=1.3)
    s.append('<circle cx="380" cy="735" r="120" fill="url(#sun)"/>')
    s.append('<circle cx="380" cy="735" r="42" fill="#ffd98a"/>')
    s.append('<path d="M0 760 C 80 720, 160 735, 220 748 S 340 700, 420 730 S 500 742, 540 728 V960 H0 Z" fill="url(#far)"/>')
    s.append('<path d="M0 820 C 60 790, 130 780, 200 800 S 330 850, 400 812 S 500 780, 540 790 V960 H0 Z" fill="url(#mid)"/>')
    s.append('<path d="M200 800 C 250 815, 300 845, 340 840" fill="none" stroke="#e29a5e" stroke-opacity="0.6" stroke-width="3" stroke-linecap="round"/>')
    s.append('<path d="M0 880 C 100 840, 190 850, 260 870 S 420 900, 540 850 V960 H0 Z" fill="url(#near)"/>')
    s.append('<path d="M0 880 C 100 840, 190 850, 260 870 S 420 900, 540 850" fill="none" stroke="#eeaa66" stroke-opacity="0.75" stroke-width="3"/>')
    s.append('<path d="M260 870 C 300 885, 340 920, 330 960 H540 V850 C 420 900, 330 880, 260 870 Z" fill="#5a2e1c" fill-opacity="0.35"/>')
    # ripples on the near dune and a cactus far away
    s.append('<g fill="none" stroke="#f0b070" stroke-opacity="0.35" stroke-width="1.6" stroke-linecap="round">'
             '<path d="M40 910 q30 -10 60 0 M120 925 q30 -10 60 0 M60 940 q30 -10 60 0 M380 930 q30 -8 60 0 M430 950 q25 -8 50 0"/></g>')
    s.append('<path d="M186 796 v-30 m0 12 h-8 v-9 m8 13 h7 v-11" fill="none" stroke="#4a2436" stroke-width="5" stroke-linecap="round" stroke-linejoin="round"/>')
    return "Dunes: a desert at dusk, the sun going down behind the sand.", defs, s, (0, 420, 540)


def forest():
    defs = [lin("sky", [(0, "#0a2228"), (0.5, "#12403c"), (0.82, "#1f5f4c"), (1, "#133c30")]),
            rad("moon", [(0, ("#fff6d8", 0.35)), (1, ("#fff6d8", 0))]),
            lin("mist", [(0, ("#cfeee0", 0)), (0.5, ("#cfeee0", 0.1)), (1, ("#cfeee0", 0))])]
    s = [f'<rect width="{W}" height="{H}" fill="url(#sky)"/>']
    s.append('<circle cx="420" cy="205" r="90" fill="url(#moon)"/>')
    s.append('<circle cx="420" cy="205" r="26" fill="#f4f0d2"/>')
    s.append('<circle cx="411" cy="198" r="5" fill="#d8d3b2"/><circle cx="428" cy="214" r="3.5" fill="#d8d3b2"/>')
    s += stars(21, 18, 20, 320, "#e8fff4", 1.2, avoid=lambda x, y: math.hypot(x - 420, y - 205) < 60)
    # far, middle and near rows of pines; the near ones climb the edges
    rnd = random.Random(7)
    for x in range(0, 560, 26):
        s.append(pine(x + rnd.uniform(-6, 6), 800 + rnd.uniform(-8, 8), rnd.uniform(70, 100), rnd.uniform(22, 28), "#174a3c"))
    s.append('<rect x="0" y="700" width="540" height="120" fill="url(#mist)"/>')
    for x in range(-10, 560, 38):
        s.append(pine(x + rnd.uniform(-8, 8), 880 + rnd.uniform(-10, 10), rnd.uniform(110, 150), rnd.uniform(30, 38), "#0f3329"))
    s.append('<path d="M0 900 C 120 880, 260 890, 380 884 S 500 880, 540 890 V960 H0 Z" fill="#0a241d"/>')
    for x, base, h in ((20, 960, 520), (72, 960, 380), (520, 960, 560), (470, 960, 360)):
        s.append(pine(x, base, h, h * 0.22, "#08201a"))
    # fireflies
    g = []
    for _ in range(14):
        x = rnd.choice((rnd.uniform(30, 130), rnd.uniform(410, 510), rnd.uniform(150, 390)))
        y = rnd.uniform(720, 900) if 130 < x < 410 else rnd.uniform(420, 880)
        g.append(f'<circle cx="{f(x)}" cy="{f(y)}" r="6" fill="#f6ff9a" fill-opacity="0.14"/>')
        g.append(f'<circle cx="{f(x)}" cy="{f(y)}" r="1.8" fill="#f6ff9a" fill-opacity="0.9"/>')
    return "Forest: pines at night under the moon, mist between the rows, fireflies.", defs, s + g, (0, 420, 540)


def harbour():
    defs = [lin("sky", [(0, "#060c24"), (0.5, "#0e1c44"), (0.8, "#1c3262")]),
            lin("sea", [(0, "#14285a"), (1, "#060e24")]),
            rad("moon", [(0, ("#fff4c8", 0.4)), (1, ("#fff4c8", 0))]),
            lin("beam", [(0, ("#fff0b0", 0.32)), (1, ("#fff0b0", 0))], x1="100%", y1="0%", x2="0%", y2="0%")]
    s = [f'<rect width="{W}" height="{H}" fill="url(#sky)"/>']
    s += stars(31, 60, 10, 640, avoid=lambda x, y: math.hypot(x - 410, y - 230) < 50)
    s.append('<circle cx="410" cy="230" r="100" fill="url(#moon)"/>')
    s.append('<circle cx="410" cy="230" r="30" fill="#fff6d6"/>')
    s.append('<circle cx="400" cy="222" r="6" fill="#e6dcb4"/><circle cx="420" cy="240" r="4" fill="#e6dcb4"/><circle cx="416" cy="216" r="2.6" fill="#e6dcb4"/>')
    # the town on the far shore, with lit windows; the shore and the water sit 24 px lower than drawn
    s.append('<g transform="translate(0 24)">')
    s.append('<path d="M0 790 V752 H30 V736 H58 V760 H84 V724 H112 V748 H140 V764 H176 V740 H198 V720 H214 V740 H236 V770 '
             'H270 V746 H300 V758 H330 V734 H352 V760 H378 V790 Z" fill="#0b1633"/>')
    rnd = random.Random(3)
    win = ['<g fill="#ffd36b">']
    for x0, x1, y0 in ((30, 58, 740), (84, 112, 728), (176, 198, 744), (198, 214, 724), (270, 300, 750), (330, 352, 738)):
        for _ in range(3):
            win.append(f'<rect x="{f(rnd.uniform(x0 + 3, x1 - 7))}" y="{f(rnd.uniform(y0 + 4, 780))}" width="4" height="5" fill-opacity="{rnd.uniform(0.55, 0.95):.2f}"/>')
    win.append("</g>")
    s += win
    # the lighthouse on its rock, its beam over the sea
    s.append('<path d="M400 790 C 410 770, 440 764, 470 768 S 530 776, 540 780 V790 Z" fill="#0b1633"/>')
    s.append('<path d="M452 772 L458 690 H478 L484 772 Z" fill="#e9edf5"/>')
    s.append('<path d="M455 745 H481 V754 H455 Z M457 715 H479 V724 H457 Z" fill="#c0392b"/>')
    s.append('<rect x="456" y="676" width="24" height="14" fill="#ffe08a"/><path d="M452 676 L468 662 L484 676 Z" fill="#0b1633"/>')
    s.append('<path d="M462 683 L250 640 L250 725 Z" fill="url(#beam)"/>')
    # the harbour water: moon and window reflections
    s.append('<rect x="0" y="790" width="540" height="170" fill="url(#sea)"/>')
    g = ['<g stroke-linecap="round" fill="none">']
    for i in range(9):
        y = 806 + i * 16
        w = 30 - i * 2
        g.append(f'<path d="M{f(410 - w)} {y} H{f(410 + w)}" stroke="#fff6d6" stroke-opacity="{0.5 - i * 0.04:.2f}" stroke-width="2.5"/>')
    for x in (44, 98, 188, 206, 285, 341, 468):
        for i in range(3):
            g.append(f'<path d="M{x - 5 + i * 2} {802 + i * 12} h{8 - i * 2}" stroke="#ffd36b" stroke-opacity="{0.45 - i * 0.12:.2f}" stroke-width="2"/>')
    g.append("</g>")
    s += g
    # a moored boat and the pier's posts
    s.append('<path d="M60 860 H170 L156 884 H76 Z" fill="#0a1430"/><path d="M112 860 V790 L150 852 Z" fill="#d8dcea" fill-opacity="0.9"/>'
             '<path d="M108 860 V800 L82 852 Z" fill="#b8c0d8" fill-opacity="0.8"/><path d="M110 862 V784" stroke="#0a1430" stroke-width="3"/>')
    s.append('<g fill="#0a1430"><rect x="250" y="838" width="8" height="122"/><rect x="300" y="846" width="8" height="114"/>'
             '<rect x="350" y="854" width="8" height="106"/><path d="M240 838 L370 854 V862 L240 846 Z"/></g>')
    s.append("</g>")
    return "Night harbour: a moonlit town across the water, a lighthouse's beam, a moored boat.", defs, s, (0, 330, 540)


def snowfield():
    defs = [lin("sky", [(0, "#0e1e3e"), (0.5, "#1f3c6e"), (0.78, "#3e6396")]),
            lin("aurora", [(0, ("#6effc0", 0)), (0.5, ("#6effc0", 0.18)), (1, ("#6effc0", 0))], x1="0%", y1="0%", x2="100%", y2="0%"),
            lin("far", [(0, "#5f7bab"), (1, "#4a6494")]),
            lin("mid", [(0, "#7f9cc8"), (1, "#5e7aa8")]),
            lin("near", [(0, "#9fb8dc"), (1, "#6f8ab8")])]
    s = [f'<rect width="{W}" height="{H}" fill="url(#sky)"/>']
    s += stars(41, 34, 10, 500, rmax=1.3)
    s.append('<path d="M-20 250 C 80 190, 180 290, 300 230 S 480 200, 560 240" fill="none" stroke="url(#aurora)" stroke-width="46" stroke-linecap="round"/>')
    s.append('<path d="M-20 300 C 100 250, 220 320, 320 280 S 470 260, 560 300" fill="none" stroke="url(#aurora)" stroke-width="22" stroke-linecap="round"/>')
    s.append('<path d="M0 770 C 70 730, 140 720, 210 748 S 330 700, 400 726 S 500 740, 540 720 V960 H0 Z" fill="url(#far)"/>')
    rnd = random.Random(9)
    for x in (40, 66, 92, 300, 326, 470, 500):
        s.append(pine(x, 752 + rnd.uniform(-10, 6), rnd.uniform(44, 60), 14, "#1d3557", 0.85))
    s.append('<path d="M0 830 C 90 800, 170 810, 240 826 S 400 790, 540 810 V960 H0 Z" fill="url(#mid)"/>')
    s.append('<path d="M0 830 C 90 800, 170 810, 240 826 S 400 790, 540 810" fill="none" stroke="#e8f1fb" stroke-opacity="0.55" stroke-width="2.5"/>')
    for x in (440, 468):
        s.append(pine(x, 812, 80, 22, "#17304f"))
    s.append('<path d="M0 900 C 120 870, 220 880, 300 892 S 460 880, 540 870 V960 H0 Z" fill="url(#near)"/>')
    s.append('<path d="M0 900 C 120 870, 220 880, 300 892 S 460 880, 540 870" fill="none" stroke="#f4f8ff" stroke-opacity="0.7" stroke-width="3"/>')
    # falling snow, thicker at the edges than over the board
    g = ['<g fill="#ffffff">']
    for _ in range(70):
        x, y = rnd.uniform(0, W), rnd.uniform(0, 940)
        if 110 < x < 430 and 330 < y < 700:
            continue
        g.append(f'<circle cx="{f(x)}" cy="{f(y)}" r="{f(rnd.uniform(1, 2.8))}" fill-opacity="{rnd.uniform(0.35, 0.8):.2f}"/>')
    g.append("</g>")
    return "Snowfield: blue hour on the snow, an aurora, pines and falling flakes.", defs, s + g, (0, 420, 540)


def sunset():
    defs = [lin("sky", [(0, "#1b1642"), (0.3, "#48246a"), (0.56, "#a23a6a"), (0.74, "#e0704e"), (0.83, "#f8a95a")]),
            rad("sun", [(0, ("#fff0b0", 1)), (0.3, ("#ffd27a", 0.9)), (1, ("#ff9a50", 0))]),
            lin("sea", [(0, "#6a2c5a"), (0.3, "#3e1f4c"), (1, "#180f2c")])]
    s = [f'<rect width="{W}" height="{H}" fill="url(#sky)"/>']
    s += stars(51, 16, 10, 220, rmax=1.2)
    s.append('<circle cx="300" cy="800" r="150" fill="url(#sun)"/>')
    s.append('<circle cx="300" cy="800" r="56" fill="#ffe29a"/>')
    g = ['<g fill="#ffb38a" fill-opacity="0.35">']
    for cx, cy, rx, ry in ((90, 600, 110, 9), (150, 618, 70, 6), (450, 560, 120, 10), (420, 582, 80, 6), (300, 700, 150, 7), (60, 710, 60, 5)):
        g.append(f'<ellipse cx="{cx}" cy="{cy}" rx="{rx}" ry="{ry}"/>')
    g.append("</g>")
    s += g
    s.append('<rect x="0" y="800" width="540" height="160" fill="url(#sea)"/>')
    gl = ['<g stroke="#ffd27a" stroke-linecap="round" fill="none">']
    for i in range(10):
        y = 812 + i * 14
        w = 50 - i * 3.2
        gl.append(f'<path d="M{f(300 - w)} {y} H{f(300 + w)}" stroke-opacity="{0.7 - i * 0.06:.2f}" stroke-width="{3 - i * 0.15:.1f}"/>')
    gl.append("</g>")
    s += gl
    # an island with two palms on the left, a low headland on the right, birds
    s.append('<path d="M0 810 C 30 790, 110 784, 170 806 L176 812 H0 Z" fill="#2a1230"/>')
    s.append('<path d="M430 812 C 470 796, 520 792, 540 796 V812 Z" fill="#2a1230"/>')
    s.append('<g fill="none" stroke="#2a1230" stroke-linecap="round">'
             '<path d="M70 800 C 72 760, 82 720, 100 690" stroke-width="6"/>'
             '<path d="M100 690 C 80 680, 58 684, 44 700 M100 690 C 120 676, 146 680, 158 696 M100 690 C 96 668, 80 656, 62 656 M100 690 C 112 666, 132 660, 148 664 M100 690 C 100 706, 92 720, 84 728" stroke-width="5"/>'
             '<path d="M126 804 C 126 778, 132 756, 144 738" stroke-width="4.5"/>'
             '<path d="M144 738 C 130 730, 114 734, 106 744 M144 738 C 158 728, 176 732, 184 742 M144 738 C 142 724, 130 716, 118 716 M144 738 C 154 722, 168 720, 178 724" stroke-width="3.8"/>'
             '</g>')
    s.append('<g fill="none" stroke="#2a1230" stroke-width="2.4" stroke-linecap="round" stroke-linejoin="round">'
             '<path d="M400 470 q8 -7 14 0 q6 -7 14 0 M440 500 q6 -5 10 0 q4 -5 10 0 M368 510 q5 -4 9 0 q4 -4 9 0"/></g>')
    return "Sunset: the sun going down into a purple sea, palms on an island.", defs, s, (0, 360, 540)


SCENES = {"reef": reef, "dunes": dunes, "forest": forest, "harbour": harbour, "snowfield": snowfield, "sunset": sunset}


def background_svg(title, defs, shapes):
    lines = [f'<svg xmlns="http://www.w3.org/2000/svg" width="{W}" height="{H}" viewBox="0 0 {W} {H}">',
             f"  <!-- {title} Written by tools/background-art.py. -->", "  <defs>"]
    lines += ["    " + d for d in defs]
    lines += ["  </defs>"] + ["  " + x for x in shapes] + ["</svg>"]
    return "\n".join(lines) + "\n"


def icon_svg(title, defs, shapes, crop):
    x, y, side = crop
    k = 128 / side
    lines = ['<svg xmlns="http://www.w3.org/2000/svg" width="128" height="128" viewBox="0 0 128 128">',
             f"  <!-- Icon: {title} Written by tools/background-art.py. -->", "  <defs>"]
    lines += ["    " + d for d in defs]
    lines += ["  </defs>", f'  <g transform="scale({k:.5f}) translate({f(-x)} {f(-y)})">']
    lines += ["    " + s for s in shapes]
    lines += ["  </g>", "</svg>"]
    return "\n".join(lines) + "\n"


def lagoon_icon():
    """The lagoon's icon from the hand-written background's own defs and shapes."""
    text = open(os.path.join(ROOT, "assets", "art", "background.svg"), encoding="utf-8").read()
    defs = re.search(r"<defs>(.*?)</defs>", text, re.S).group(1).strip().splitlines()
    body = re.search(r"</defs>(.*?)</svg>", text, re.S).group(1).strip().splitlines()
    return icon_svg("Lagoon: the deep teal sky with bubbles.", [d.strip() for d in defs], [b.strip() for b in body], (0, 420, 540))


def main():
    ap = argparse.ArgumentParser(description="Writes the shop's backgrounds and their icons.")
    ap.add_argument("--out", default=os.path.join(ROOT, "assets", "art", "backgrounds"), help="the backgrounds folder")
    a = ap.parse_args()
    os.makedirs(a.out, exist_ok=True)
    n = 0
    for key, scene in SCENES.items():
        title, defs, shapes, crop = scene()
        with open(os.path.join(a.out, key + ".svg"), "w", encoding="utf-8") as fh:
            fh.write(background_svg(title, defs, shapes))
        with open(os.path.join(a.out, key + "_icon.svg"), "w", encoding="utf-8") as fh:
            fh.write(icon_svg(title, defs, shapes, crop))
        n += 2
    with open(os.path.join(a.out, "lagoon_icon.svg"), "w", encoding="utf-8") as fh:
        fh.write(lagoon_icon())
    print(f"background-art: {n + 1} files written under {a.out}")


if __name__ == "__main__":
    main()
