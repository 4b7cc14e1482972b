#!/usr/bin/env python3
"""skin-art: writes every pipe piece of every pipe skin from one geometry and a style per skin.

Each skin is a palette plus a few decorations (patina spots, bamboo nodes, candy stripes, marble
veins, lava cracks) laid on the tube walls. The geometry is the one of docs/art.md and of the brass
pieces in assets/art: centre lines, the 34 px tube, the 20 px channel, the 44 x 8 collars, the
valve housing (radius 38) and the goal basin (rim 46, inner area 34). Every skin's water overlays
are drawn on exactly the same channel as its bodies, so any skin's ends join any neighbour and
its water lines up at every quarter turn.

  python3 tools/skin-art.py                 # writes assets/art/skins/<id>/*.svg for every skin
  python3 tools/skin-art.py --only neon     # one skin
  python3 tools/skin-art.py --out /tmp/x    # somewhere else (e.g. to compare brass with assets/art)

Brass keeps its hand-written pieces in assets/art; for brass only the four pictures (icon,
icon_empty, face, face_empty) are written, unless --brass-pieces asks for the pieces too (they
come out equal in look to the hand-written ones, which is how the geometry here is checked).

The rasteriser (SDL2_image) draws paths, strokes with dashes, gradients with stop opacity and
group transforms; it has no clip paths, masks, filters or patterns, so every decoration here is a
plain shape that stays inside the tube by construction.
"""

import argparse
import math
import os
import random
import sys

ROOT = os.path.normpath(os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))

# Geometry, pixels of the 128 box (docs/art.md).
TUBE_HALF = 17.0  # outer edge of the dark rim
RIM_IN = 15.6  # inner edge of the rim
CREST = 13.4  # the wall's highlight line
CHANNEL_HALF = 10.0  # the water
CHANNEL_STROKE = 21.8  # the channel re-drawn over the collars: lip and channel
CURVE_LEN = math.pi / 2 * 64  # 100.53, the length of a bend's centre line

PIECES = [
    "pipe_straight", "pipe_curve", "pipe_cross", "pipe_double_curve", "valve", "goal",
    "water_straight", "water_curve", "water_cross_h", "water_cross_v", "water_double_curve_a",
    "water_double_curve_b", "water_valve", "water_goal", "goal_fill",
]
PICTURES = ["icon", "icon_empty", "face", "face_empty"]


def f(x):
    """A coordinate written short: two decimals, no trailing zeros."""
    s = f"{x:.2f}".rstrip("0").rstrip(".")
    return "0" if s == "-0" else s


# ---------------------------------------------------------------------------------------------
# Centre lines. Each is a path for strokes plus a map from tube coordinates (u along the centre
# line from its first edge, v across it) to the box, for decorations that follow the tube.


class Line:
    def __init__(self, kind, start=0.0, end=None):
        self.kind = kind
        self.length = 128.0 if kind in ("H", "V") else CURVE_LEN
        self.start = start
        self.end = self.length if end is None else end

    def d(self, over=4.0):
        """The stroke path; `over` runs it past the tile edge so the edge, not a flattened
        chord, cuts the butt cap square."""
        s0 = self.start - over if self.start <= 0 else self.start
        e0 = self.end + over if self.end >= self.length else self.end
        if self.kind == "H":
            return f"M{f(s0)} 64 H{f(e0)}"
        if self.kind == "V":
            return f"M64 {f(s0)} V{f(e0)}"
        if self.kind == "BR":
            return f"M64 {f(128 + over)} V128 A64 64 0 0 1 128 64 H{f(128 + over)}"
        return f"M{f(-over)} 64 H0 A64 64 0 0 0 64 0 V{f(-over)}"  # TL

    def pt(self, u, v):
        # v > 0 is always on the right of the direction of travel (as u grows), so a slanted
        # pattern keeps its hand from piece to piece, whichever way each tile is turned.
        if self.kind == "H":
            return (u, 64 + v)
        if self.kind == "V":
            return (64 - v, u)
        t = u / CURVE_LEN * (math.pi / 2)
        if self.kind == "BR":
            a, r = math.pi + t, 64 - v
            return (128 + r * math.cos(a), 128 + r * math.sin(a))
        a, r = math.pi / 2 - t, 64 + v
        return (r * math.cos(a), r * math.sin(a))

    def gradient(self, gid, stops):
        """The cross-section gradient: linear across a straight, radial about a bend's corner;
        offsets are given across the 34 px tube (0 = one outer edge, 1 = the other)."""
        if self.kind in ("H", "V"):
            a = "x1=\"0\" y1=\"47\" x2=\"0\" y2=\"81\"" if self.kind == "H" else "x1=\"47\" y1=\"0\" x2=\"81\" y2=\"0\""
            return f'<linearGradient id="{gid}" gradientUnits="userSpaceOnUse" {a}>{stops_xml(stops)}</linearGradient>'
        cx = 128 if self.kind == "BR" else 0
        radial = [((47 + o * 34) / 81, c) for o, c in stops]
        return f'<radialGradient id="{gid}" gradientUnits="userSpaceOnUse" cx="{cx}" cy="{cx}" r="81">{stops_xml(radial)}</radialGradient>'

    def water_gradient(self, gid, stops):
        """The water's gradient across the 20 px channel (0 and 1 are its sides)."""
        if self.kind in ("H", "V"):
            a = "x1=\"0\" y1=\"54\" x2=\"0\" y2=\"74\"" if self.kind == "H" else "x1=\"54\" y1=\"0\" x2=\"74\" y2=\"0\""
            return f'<linearGradient id="{gid}" gradientUnits="userSpaceOnUse" {a}>{stops_xml(stops)}</linearGradient>'
        cx = 128 if self.kind == "BR" else 0
        radial = [((54 + o * 20) / 74, c) for o, c in stops]
        return f'<radialGradient id="{gid}" gradientUnits="userSpaceOnUse" cx="{cx}" cy="{cx}" r="74">{stops_xml(radial)}</radialGradient>'


def stops_xml(stops):
    out = []
    for o, c in stops:
        col, op = (c, None) if isinstance(c, str) else c
        extra = f' stop-opacity="{op}"' if op is not None and op < 1 else ""
        out.append(f'<stop offset="{o:.3f}" stop-color="{col}"{extra}/>')
    return "".join(out)


def paint(c, what="fill"):
    """A colour or (colour, opacity) as fill or stroke attributes."""
    col, op = (c, 1.0) if isinstance(c, str) else c
    return f'{what}="{col}"' + (f' {what}-opacity="{op}"' if op < 1 else "")


def mapped(line, pts, step=3.0, closed=True):
    """A polygon or polyline given in tube coordinates, subdivided so it bends with a curve."""
    out = []
    n = len(pts)
    for i in range(n if closed else n - 1):
        (u0, v0), (u1, v1) = pts[i], pts[(i + 1) % n]
        k = max(1, int(math.ceil(math.hypot(u1 - u0, v1 - v0) / step))) if line.kind in ("BR", "TL") else 1
        for j in range(k):
            t = j / k
            out.append(line.pt(u0 + (u1 - u0) * t, v0 + (v1 - v0) * t))
    if not closed:
        out.append(line.pt(*pts[-1]))
    d = "M" + " L".join(f"{f(x)} {f(y)}" for x, y in out)
    return d + (" Z" if closed else "")


# ---------------------------------------------------------------------------------------------
# Styles. A palette names the brass roles; a skin may add decorations on the walls (drawn over
# the tube, under the collars) and on top (over everything of the piece).

BRASS = dict(
    rimOuter="#4d2a10", rim="#5b3315", body="#a8672a", hi="#ffe3a6", mid="#d7953f", warm="#c98536",
    lipEdge="#a5642a", lip="#4a2810", chanWall="#5a3212", chanMid2="#6d3d18", chanMid="#9a5f28",
    collar=["#7d4619", "#e9b565", "#ffe3a6", "#d7953f"], collarStroke="#5b3315",
    shadow=("#03121c", 1.0),
    water=["#4fd8ff", "#6fe2ff", "#9ff0ff"], pool="#b8f6ff", glint="#ffffff", waterRing="#2fb8e6",
    wheel=["#7a2420", "#ef6a5a", "#ffb4a6"], hubDot=["#ffe3a6", "#a5642a"],
    basin=["#7a4719", "#6d3d18", "#54300f", "#3e220c"], mark=("#ffd36b", 0.55), markStroke=("#4e2b10", 0.5),
    rivet=["#5b3315", "#ffe3a6"],
)


class Style:
    key = "brass"
    name = "Brass"
    palette = BRASS

    def __init__(self):
        p = dict(BRASS)
        p.update(self.palette)
        self.p = p

    # the cross-section of the tube, across its 34 px
    def profile(self):
        p = self.p
        half = [(0.000, p["rimOuter"]), (0.041, p["rim"]), (0.041, p["body"]), (0.106, p["hi"]),
                (0.153, p["mid"]), (0.176, p["lipEdge"]), (0.179, p["lip"]), (0.206, p["lip"]),
                (0.206, p["chanWall"]), (0.279, p["chanMid2"]), (0.500, p["chanMid"])]
        return half + [(round(1 - o, 3), c) for o, c in reversed(half[:-1])]

    def collar_stops(self):
        c = self.p["collar"]
        return [(0, c[0]), (0.1, c[1]), (0.2, c[2]), (0.36, c[3]), (0.64, c[3]), (0.8, c[2]), (0.9, c[1]), (1, c[0])]

    def water_stops(self):
        w = self.p["water"]
        return [(0.000, w[0]), (0.175, w[1]), (0.375, w[2]), (0.500, w[2]), (0.625, w[2]), (0.825, w[1]), (1.000, w[0])]

    def housing_stops(self):
        p = self.p
        return [(0.000, p["lipEdge"]), (0.700, p["lipEdge"]), (0.760, p["collar"][0]), (0.800, p["warm"]),
                (0.870, p["hi"]), (0.940, p["mid"]), (0.955, p["body"]), (0.955, p["rim"]), (1.000, p["rimOuter"])]

    def goal_rim_stops(self):
        p = self.p
        return [(0.000, p["chanWall"]), (0.740, p["chanWall"]), (0.740, p["lip"]), (0.760, p["collar"][0]),
                (0.800, p["warm"]), (0.860, p["hi"]), (0.930, p["mid"]), (0.965, p["body"]),
                (0.965, p["rim"]), (1.000, p["rimOuter"])]

    # decorations, in tube coordinates along `line`; `seed` keeps each piece's pattern its own
    def wall_deco(self, line, seed):
        return []

    def top_deco(self, line, seed):
        return []

    def collar_deco(self, edge):
        return []

    def housing_deco(self):
        return []

    def rim_deco(self):
        return []

    def water_deco(self, centre_lines):
        return []


# ---------------------------------------------------------------------------------------------
# Documents: defs with ids unique per file, so pieces can be composed into the pictures.


class Doc:
    def __init__(self, prefix="", picture=False):
        self.prefix = prefix
        self.picture = picture  # a picture's pipes end in the open: their collars are outlined all round
        self.defs = []
        self.n = 0

    def gid(self, name):
        self.n += 1
        return f"{self.prefix}{name}{self.n}"


def svg(body, defs, comment, xlink=False):
    head = '<svg xmlns="http://www.w3.org/2000/svg" width="128" height="128" viewBox="0 0 128 128">'
    lines = [head, f"  <!-- {comment} -->"]
    if defs:
        lines.append("  <defs>")
        lines += ["    " + d for d in defs]
        lines.append("  </defs>")
    lines += ["  " + b for b in body]
    lines.append("</svg>")
    return "\n".join(lines) + "\n"


EDGES = {
    "L": "M0 42 H5 Q8 42 8 45 V83 Q8 86 5 86 H0",
    "R": "M128 42 H123 Q120 42 120 45 V83 Q120 86 123 86 H128",
    "T": "M42 0 V5 Q42 8 45 8 H83 Q86 8 86 5 V0",
    "B": "M42 128 V123 Q42 120 45 120 H83 Q86 120 86 123 V128",
}


def collars(doc, st, edges):
    p = st.p
    gh = doc.gid("collarH")
    gv = doc.gid("collarV")
    doc.defs.append(f'<linearGradient id="{gh}" gradientUnits="userSpaceOnUse" x1="0" y1="42" x2="0" y2="86">{stops_xml(st.collar_stops())}</linearGradient>')
    doc.defs.append(f'<linearGradient id="{gv}" gradientUnits="userSpaceOnUse" x1="42" y1="0" x2="86" y2="0">{stops_xml(st.collar_stops())}</linearGradient>')
    shadow = p["shadow"][0]
    ends = " Z" if doc.picture else ""
    out = ['<g stroke-linejoin="round">']
    for e in edges:
        out.append(f'  <path d="{EDGES[e]}" fill="none" stroke="{shadow}" stroke-opacity="{0.25 * p["shadow"][1]:.3g}" stroke-width="6"/>')
    for e in edges:
        g = gh if e in "LR" else gv
        out.append(f'  <path d="{EDGES[e]}{ends}" fill="url(#{g})" {paint(p["collarStroke"], "stroke")} stroke-width="2.5"/>')
    for e in edges:
        out += ["  " + x for x in st.collar_deco(e)]
    out.append("</g>")
    return out


def shadows(st, line, over=4.0):
    c, k = st.p["shadow"]
    d = line.d(over)
    return [f'<path d="{d}" fill="none" stroke="{c}" stroke-opacity="{0.16 * k:.3g}" stroke-width="44"/>',
            f'<path d="{d}" fill="none" stroke="{c}" stroke-opacity="{0.22 * k:.3g}" stroke-width="39"/>']


def tube(doc, st, line, edges, seed, over=4.0):
    """One pipe along `line`: shadow, tube, wall decorations, collars, the channel over the
    collars, top decorations."""
    g = doc.gid("tube")
    doc.defs.append(line.gradient(g, st.profile()))
    out = ['<g fill="none">'] + ["  " + s for s in shadows(st, line, over)]
    out.append(f'  <path d="{line.d(over)}" stroke="url(#{g})" stroke-width="34"/>')
    out.append("</g>")
    out += st.wall_deco(line, seed)
    out += collars(doc, st, edges)
    out.append(f'<path d="{line.d(over)}" fill="none" stroke="url(#{g})" stroke-width="{CHANNEL_STROKE}"/>')
    out += st.top_deco(line, seed)
    return out


# ---------------------------------------------------------------------------------------------
# The pieces.

H, V, BR, TL = Line("H"), Line("V"), Line("BR"), Line("TL")


def pipe_straight(doc, st, over=4.0):
    return tube(doc, st, H, "LR", 1, over)


def pipe_curve(doc, st, over=4.0):
    return tube(doc, st, BR, "BR", 2, over)


def pipe_cross(doc, st, over=4.0):
    out = tube(doc, st, H, "LR", 3, over)
    c, k = st.p["shadow"]
    out += ['<g fill="none">',
            f'  <path d="M64 44 V84" stroke="{c}" stroke-opacity="{0.22 * k:.3g}" stroke-width="50"/>',
            f'  <path d="M64 44 V84" stroke="{c}" stroke-opacity="{0.3 * k:.3g}" stroke-width="42"/>', "</g>"]
    out += tube(doc, st, V, "TB", 4, over)
    return out


def pipe_double_curve(doc, st, over=4.0):
    # Both tubes first, then both sets of collars, so neither bend's shadow falls on the other's collar.
    ga, gb = doc.gid("tube"), doc.gid("tube")
    doc.defs.append(TL.gradient(ga, st.profile()))
    doc.defs.append(BR.gradient(gb, st.profile()))
    out = ['<g fill="none">'] + ["  " + s for s in shadows(st, TL, over) + shadows(st, BR, over)]
    out.append(f'  <path d="{TL.d(over)}" stroke="url(#{ga})" stroke-width="34"/>')
    out.append(f'  <path d="{BR.d(over)}" stroke="url(#{gb})" stroke-width="34"/>')
    out.append("</g>")
    out += st.wall_deco(TL, 5) + st.wall_deco(BR, 6)
    out += collars(doc, st, "LTRB")
    out.append(f'<path d="{TL.d(over)}" fill="none" stroke="url(#{ga})" stroke-width="{CHANNEL_STROKE}"/>')
    out.append(f'<path d="{BR.d(over)}" fill="none" stroke="url(#{gb})" stroke-width="{CHANNEL_STROKE}"/>')
    out += st.top_deco(TL, 5) + st.top_deco(BR, 6)
    return out


def rivets(points, r, colours):
    out = ["<g>"]
    for x, y in points:
        out.append(f'  <circle cx="{f(x)}" cy="{f(y)}" r="{r}" {paint(colours[0])}/>')
        out.append(f'  <circle cx="{f(x)}" cy="{f(y)}" r="{f(r * 0.62)}" {paint(colours[1])}/>')
    out.append("</g>")
    return out


def valve(doc, st, over=4.0):
    p = st.p
    stub = Line("H", 64)
    gt, gw, gh, gp = doc.gid("tube"), doc.gid("water"), doc.gid("housing"), doc.gid("pool")
    doc.defs.append(H.gradient(gt, st.profile()))
    doc.defs.append(H.water_gradient(gw, st.water_stops()))
    doc.defs.append(f'<radialGradient id="{gh}" gradientUnits="userSpaceOnUse" cx="64" cy="64" r="38">{stops_xml(st.housing_stops())}</radialGradient>')
    w = p["water"]
    doc.defs.append(f'<radialGradient id="{gp}" gradientUnits="userSpaceOnUse" cx="64" cy="64" r="27">{stops_xml([(0, p["pool"]), (0.45, w[2]), (0.8, w[1]), (1, w[0])])}</radialGradient>')
    sc, sk = p["shadow"]
    out = ['<g fill="none">'] + ["  " + s for s in shadows(st, stub, over)]
    out.append(f'  <path d="{stub.d(over)}" stroke="url(#{gt})" stroke-width="34"/>')
    out.append("</g>")
    out += st.wall_deco(Line("H", 100), 7)
    out += collars(doc, st, "R")
    out.append(f'<path d="M90 64 H{f(128 + over)}" fill="none" stroke="url(#{gt})" stroke-width="{CHANNEL_STROKE}"/>')
    out += st.top_deco(Line("H", 100), 7)
    out.append(f'<circle cx="64" cy="64" r="45" fill="{sc}" fill-opacity="{0.14 * sk:.3g}"/>')
    out.append(f'<circle cx="64" cy="64" r="41.5" fill="{sc}" fill-opacity="{0.2 * sk:.3g}"/>')
    out.append(f'<circle cx="64" cy="64" r="38" fill="url(#{gh})"/>')
    out += st.housing_deco()
    out.append(f'<path d="M84 53.1 H100.4 A38 38 0 0 1 100.4 74.9 H84 Z" {paint(p["lip"])}/>')
    out.append(f'<path d="M84 54 H101.49 A38.8 38.8 0 0 1 101.49 74 H84 Z" fill="url(#{gw})"/>')
    out.append(f'<circle cx="64" cy="64" r="28.2" {paint(p["lip"])}/>')
    out.append(f'<circle cx="64" cy="64" r="27" fill="url(#{gp})"/>')
    out.append(f'<circle cx="64" cy="64" r="24.5" fill="none" stroke="{p["glint"]}" stroke-opacity="0.35" stroke-width="1.5"/>')
    d = 32.5 * math.cos(math.pi / 4)
    out += rivets([(64 + d, 64 + d), (64 - d, 64 + d), (64 - d, 64 - d), (64 + d, 64 - d)], 2.2, p["rivet"])
    wd, wm, wl = p["wheel"]
    spokes = "M51.3 51.3 L76.7 76.7 M76.7 51.3 L51.3 76.7"
    out += ['<g fill="none" stroke-linecap="round">',
            f'  <circle cx="64" cy="64" r="19" stroke="#03121c" stroke-opacity="0.28" stroke-width="10"/>',
            f'  <path d="{spokes}" stroke="#03121c" stroke-opacity="0.28" stroke-width="9"/>',
            f'  <path d="{spokes}" stroke="{wd}" stroke-width="7"/>',
            f'  <path d="{spokes}" stroke="{wm}" stroke-width="4"/>',
            f'  <circle cx="64" cy="64" r="19" stroke="{wd}" stroke-width="8"/>',
            f'  <circle cx="64" cy="64" r="19" stroke="{wm}" stroke-width="5"/>',
            f'  <circle cx="64" cy="64" r="19" stroke="{wl}" stroke-width="1.6"/>', "</g>",
            f'<circle cx="64" cy="64" r="8" fill="{wd}"/>',
            f'<circle cx="64" cy="64" r="6.6" fill="{wm}"/>',
            f'<circle cx="64" cy="64" r="4.6" fill="none" stroke="{wl}" stroke-width="1.2"/>',
            f'<circle cx="64" cy="64" r="2.6" fill="{p["hubDot"][0]}" stroke="{p["hubDot"][1]}" stroke-width="1"/>',
            f'<g fill="{p["glint"]}">',
            '  <circle cx="51" cy="64" r="1.8" fill-opacity="0.85"/>',
            '  <circle cx="78" cy="61" r="1.3" fill-opacity="0.75"/>',
            '  <circle cx="65" cy="79" r="1.5" fill-opacity="0.75"/>',
            '  <circle cx="63" cy="48.5" r="1.1" fill-opacity="0.65"/>', "</g>"]
    return out


def goal(doc, st, over=4.0):
    p = st.p
    inlet = Line("H", 0, 64)
    gt, gr, gb = doc.gid("tube"), doc.gid("rim"), doc.gid("basin")
    doc.defs.append(H.gradient(gt, st.profile()))
    doc.defs.append(f'<radialGradient id="{gr}" gradientUnits="userSpaceOnUse" cx="64" cy="64" r="46">{stops_xml(st.goal_rim_stops())}</radialGradient>')
    b = p["basin"]
    doc.defs.append(f'<radialGradient id="{gb}" gradientUnits="userSpaceOnUse" cx="64" cy="64" r="34">{stops_xml([(0, b[0]), (0.55, b[1]), (0.85, b[2]), (1, b[3])])}</radialGradient>')
    sc, sk = p["shadow"]
    out = ['<g fill="none">'] + ["  " + s for s in shadows(st, inlet, over)]
    out.append(f'  <path d="M{f(-over)} 64 H40" stroke="url(#{gt})" stroke-width="34"/>')
    out.append("</g>")
    out += st.wall_deco(Line("H", 0, 22), 8)
    out += collars(doc, st, "L")
    out.append(f'<circle cx="64" cy="64" r="50" fill="{sc}" fill-opacity="{0.14 * sk:.3g}"/>')
    out.append(f'<circle cx="64" cy="64" r="48" fill="{sc}" fill-opacity="{0.2 * sk:.3g}"/>')
    out.append(f'<circle cx="64" cy="64" r="46" fill="url(#{gr})"/>')
    out += st.rim_deco()
    out.append(f'<path d="M{f(-over)} 64 H44" fill="none" stroke="url(#{gt})" stroke-width="{CHANNEL_STROKE}"/>')
    out += st.top_deco(Line("H", 0, 17), 8)  # the rim starts at x 18
    out.append(f'<circle cx="64" cy="64" r="34.9" {paint(p["lip"])}/>')
    out.append(f'<circle cx="64" cy="64" r="34" fill="url(#{gb})"/>')
    out.append(f'<circle cx="64" cy="64" r="31" fill="none" {paint((b[3], 0.45), "stroke")} stroke-width="4"/>')
    out.append(f'<path d="M64 46 Q66.5 61.5 82 64 Q66.5 66.5 64 82 Q61.5 66.5 46 64 Q61.5 61.5 64 46 Z" {paint(p["mark"])} {paint(p["markStroke"], "stroke")} stroke-width="1.5" stroke-linejoin="round"/>')
    pts = [(64 + 40 * math.cos(a * math.pi / 4), 64 + 40 * math.sin(a * math.pi / 4)) for a in range(8) if a != 4]
    out += rivets(pts, 2.6, p["rivet"])
    return out


# Water: the channel only, 20 wide on the centre line, in the skin's water colours.

def glints(st, strokes, dots):
    g = st.p["glint"]
    out = [f'<g fill="none" stroke="{g}" stroke-linecap="round">']
    out += [f'  <path d="{d}" stroke-width="{w}" stroke-opacity="{o}"/>' for d, w, o in strokes]
    out.append("</g>")
    out.append(f'<g fill="{g}">')
    out += [f'  <circle cx="{x}" cy="{y}" r="{r}" fill-opacity="{o}"/>' for x, y, r, o in dots]
    out.append("</g>")
    return out


def water_run(doc, st, line, segments, strokes, dots, extra=None):
    g = doc.gid("water")
    doc.defs.append(line.water_gradient(g, st.water_stops()))
    out = ['<g fill="none">']
    out += [f'  <path d="{d}" stroke="url(#{g})" stroke-width="20"/>' for d in segments]
    out.append("</g>")
    out += st.water_deco(segments)
    out += extra or []
    out += glints(st, strokes, dots)
    return out


def water_straight(doc, st, over=4.0):
    return water_run(doc, st, H, [H.d(over)],
                     [("M12 59.5 H28", 3, 0.9), ("M34 59.5 H37", 3, 0.8), ("M72 68.5 H90", 3, 0.75), ("M104 59.5 H114", 2.5, 0.6)],
                     [(52, 64, 1.6, 0.5)])


CURVE_GLINTS = [("M69.4 117.67 A59.5 59.5 0 0 1 77.54 96.47", 3, 0.9), ("M82.42 89.75 A59.5 59.5 0 0 1 85.2 86.67", 3, 0.8),
                ("M89.7 71.21 A68.5 68.5 0 0 1 111.43 61.53", 3, 0.75)]
CURVE_DOT = (86.86, 78.97, 1.6, 0.5)


def water_curve(doc, st, over=4.0):
    return water_run(doc, st, BR, [BR.d(over)], CURVE_GLINTS, [CURVE_DOT])


def water_double_curve_b(doc, st, over=4.0):
    return water_curve(doc, st, over)


def water_double_curve_a(doc, st, over=4.0):
    return water_run(doc, st, TL, [TL.d(over)],
                     [("M58.6 10.33 A59.5 59.5 0 0 1 50.46 31.53", 3, 0.9), ("M45.58 38.25 A59.5 59.5 0 0 1 42.8 41.33", 3, 0.8),
                      ("M38.3 56.79 A68.5 68.5 0 0 1 16.57 66.47", 3, 0.75)],
                     [(41.14, 49.03, 1.6, 0.5)])


def water_cross_h(doc, st, over=4.0):
    # the stretch under the bridge (x 47..81) is hidden; the bridge's shadow falls 42..47 and 81..86
    shade = ['<g fill="#03121c" fill-opacity="0.3">', '  <rect x="42" y="54" width="5" height="20"/>',
             '  <rect x="81" y="54" width="5" height="20"/>', "</g>"]
    return water_run(doc, st, Line("H", 0, 47), [f"M{f(-over)} 64 H47", f"M81 64 H{f(128 + over)}"],
                     [("M10 59.5 H24", 3, 0.9), ("M30 59.5 H33", 3, 0.8), ("M94 68.5 H112", 3, 0.75)],
                     [(118, 64, 1.6, 0.5)], shade)


def water_cross_v(doc, st, over=4.0):
    return water_run(doc, st, V, [V.d(over)],
                     [("M59.5 12 V28", 3, 0.9), ("M59.5 34 V37", 3, 0.8), ("M68.5 72 V90", 3, 0.75), ("M59.5 104 V114", 2.5, 0.6)],
                     [(64, 52, 1.6, 0.5)])


def water_valve(doc, st, over=4.0):
    g = doc.gid("water")
    doc.defs.append(H.water_gradient(g, st.water_stops()))
    out = [f'<path d="M128 54 H100.66 A38 38 0 0 1 100.66 74 H128 Z" fill="url(#{g})"/>']
    out += st.water_deco([f"M102 64 H{f(128 + over)}"])
    out += glints(st, [("M106 59.5 H116", 3, 0.9), ("M121 59.5 H123", 3, 0.7)], [(112, 68.5, 1.4, 0.6)])
    return out


def water_goal(doc, st, over=4.0):
    g = doc.gid("water")
    doc.defs.append(H.water_gradient(g, st.water_stops()))
    out = [f'<path d="M0 54 H31.5 A34 34 0 0 0 31.5 74 H0 Z" fill="url(#{g})"/>']
    out += st.water_deco([f"M{f(-over)} 64 H30"])
    out += glints(st, [("M6 59.5 H18", 3, 0.9), ("M23 59.5 H25", 3, 0.7)], [(14, 68.5, 1.4, 0.6)])
    return out


def goal_fill(doc, st, over=4.0):
    p = st.p
    w = p["water"]
    g = doc.gid("fill")
    doc.defs.append(f'<radialGradient id="{g}" gradientUnits="userSpaceOnUse" cx="64" cy="64" r="34">{stops_xml([(0, p["pool"]), (0.5, w[2]), (0.85, w[1]), (1, w[0])])}</radialGradient>')
    gl = p["glint"]
    return [f'<circle cx="64" cy="64" r="34" fill="url(#{g})"/>',
            f'<g fill="none" stroke="{gl}">',
            '  <circle cx="64" cy="64" r="24" stroke-opacity="0.35" stroke-width="2"/>',
            '  <circle cx="64" cy="64" r="13" stroke-opacity="0.3" stroke-width="1.6"/>',
            f'  <circle cx="64" cy="64" r="31" stroke="{p["waterRing"]}" stroke-opacity="0.5" stroke-width="2"/>', "</g>",
            f'<g fill="none" stroke="{gl}" stroke-linecap="round">',
            '  <path d="M37.08 56.28 A28 28 0 0 1 46.76 41.94" stroke-width="3.5" stroke-opacity="0.9"/>',
            '  <path d="M50.85 39.28 A28 28 0 0 1 54.42 37.69" stroke-width="3.5" stroke-opacity="0.8"/>',
            '  <path d="M90.31 73.58 A28 28 0 0 1 82.74 84.81" stroke-width="2.5" stroke-opacity="0.5"/>', "</g>",
            f'<g fill="{gl}">', '  <circle cx="72" cy="58" r="2" fill-opacity="0.7"/>',
            '  <circle cx="55" cy="76" r="1.4" fill-opacity="0.5"/>', "</g>"]


COMMENTS = {
    "pipe_straight": "Straight pipe at angle 0: Left to Right. Tube 34 wide, open channel 20 wide.",
    "pipe_curve": "Curve at angle 0: Bottom to Right, a quarter circle of radius 64 about the corner (128,128).",
    "pipe_cross": "Cross at angle 0: Left to Right underneath, Top to Bottom bridging over it. Two separate channels.",
    "pipe_double_curve": "Double curve at angle 0: Left to Top about (0,0) and Right to Bottom about (128,128), radius 64.",
    "valve": "The start valve: a housing (radius 38) with standing water, a hand wheel, and a stub to the Right edge. It never turns.",
    "goal": "The goal: a round basin (rim radius 46, empty inner area radius 34) with an inlet stub to the Left edge.",
    "water_straight": "Water in the straight pipe (Left to Right): the inner channel only, 20 wide on the centre line.",
    "water_curve": "Water in the curve (Bottom to Right, radius 64 about (128,128)): the inner channel only, 20 wide.",
    "water_cross_h": "Water in the cross, Left to Right channel; hidden under the bridge from x 47 to 81.",
    "water_cross_v": "Water in the cross, Top to Bottom channel (on the bridge): the inner channel only, 20 wide.",
    "water_double_curve_a": "Water in the double curve, first channel (Left to Top, radius 64 about (0,0)).",
    "water_double_curve_b": "Water in the double curve, second channel (Right to Bottom, radius 64 about (128,128)).",
    "water_valve": "Water in the valve stub, from the housing edge (radius 38) to the Right edge.",
    "water_goal": "Water in the goal inlet, from the Left edge to the basin (radius 34).",
    "goal_fill": "Water inside the goal basin: exactly its inner area, a disc of radius 34 about the centre.",
}


def piece(st, name):
    doc = Doc()
    body = globals()[name](doc, st)
    return svg(body, doc.defs, f"{st.name} skin. {COMMENTS[name]} Written by tools/skin-art.py.")


# ---------------------------------------------------------------------------------------------
# Pictures: the icon (a bend, for the wheel, gifts and announcements) and the shop face (a small
# solved level on a plate: the valve, two bends and the goal, the water half way or not yet in).


def place(doc, st, parts, transform):
    out = [f'<g transform="{transform}">']
    for name in parts:
        out += ["  " + x for x in globals()[name](doc, st, 0.3)]
    out.append("</g>")
    return out


def icon(st, full):
    doc = Doc("i", picture=True)
    parts = ["pipe_curve"] + (["water_curve"] if full else [])
    # the bend's own box (42..128 both ways, collars included) centred and scaled into the picture
    body = place(doc, st, parts, "translate(64 64) scale(1.3) translate(-85 -85)")
    what = "full of water" if full else "empty"
    return svg(body, doc.defs, f"{st.name} skin icon: one bend, {what}. Written by tools/skin-art.py.")


def face(st, full):
    doc = Doc("f", picture=True)
    k = 0.47
    m = (128 - 256 * k) / 2
    # (column, row, rotation about the tile centre, body, water): a little solved level with the
    # water half way, so the face shows the skin's tube and its water side by side
    cells = [
        (0, 0, 0, "valve", ["water_valve"]),
        (1, 0, 90, "pipe_curve", ["water_curve"]),
        (1, 1, 180, "pipe_curve", []),
        (0, 1, 180, "goal", []),
    ]
    p = st.p
    body = ['<rect x="2" y="2" width="124" height="124" rx="20" fill="#061b29" fill-opacity="0.35"/>',
            f'<rect x="3" y="3" width="122" height="122" rx="19" fill="{p.get("plate", "#1f5069")}"/>',
            '<rect x="4.5" y="4.5" width="119" height="119" rx="17.5" fill="none" stroke="#a6e6f0" stroke-opacity="0.3" stroke-width="1.6"/>']
    for c, r, rot, b, w in cells:
        t = f"translate({f(m + c * 128 * k)} {f(m + r * 128 * k)}) scale({k}) rotate({rot} 64 64)"
        body += place(doc, st, [b] + (w if full else []), t)
    what = "the water half way" if full else "empty"
    return svg(body, doc.defs, f"{st.name} skin shop face: valve, two bends and the goal, {what}. Written by tools/skin-art.py.")


# ---------------------------------------------------------------------------------------------
# The skins.


def spots(line, seed, count, colours, vmin=11.5, vmax=15.2, rmin=1.4, rmax=3.2):
    """Small blotches on the walls (both sides), deterministic per piece."""
    rnd = random.Random(seed)
    out = []
    lo, hi = max(line.start, 9), min(line.end, line.length - 9)  # keep clear of the collars
    if hi <= lo:
        return out
    for _ in range(count):
        u = rnd.uniform(lo, hi)
        side = rnd.choice((-1, 1))
        rr = rnd.uniform(rmin, rmax)
        v = side * rnd.uniform(vmin + rr * 0.3, vmax - rr * 0.3)
        x, y = line.pt(u, v)
        c = rnd.choice(colours)
        out.append(f'<circle cx="{f(x)}" cy="{f(y)}" r="{f(min(rr, 16.4 - abs(v)))}" {paint(c)}/>')
    return out


class Copper(Style):
    key, name = "copper", "Copper"
    palette = dict(
        rimOuter="#3a1208", rim="#561d0c", body="#c25a34", hi="#ffd4b8", mid="#e8865a", warm="#d06d44",
        lipEdge="#a04826", lip="#3f150a", chanWall="#4e1c0d", chanMid2="#6a2814", chanMid="#93402a",
        collar=["#2f6f61", "#5fb39c", "#a8e6cf", "#46907d"], collarStroke="#1f4a41",
        wheel=["#1f4a41", "#49a58b", "#a8e6cf"], hubDot=["#ffc29a", "#9a4524"],
        basin=["#7a3a1d", "#6a3018", "#4f2210", "#3a180a"], mark=("#7fe0c0", 0.6), markStroke=("#1f4a41", 0.6),
        rivet=["#1f4a41", "#a8e6cf"],
    )

    def wall_deco(self, line, seed):
        return spots(line, seed * 17 + 3, int(line.end - line.start) // 6,
                     [("#4fae94", 0.85), ("#6cc9ac", 0.75), ("#3b8f7a", 0.8), ("#9fe3c9", 0.6)])

    def housing_deco(self):
        rnd = random.Random(41)
        out = []
        for _ in range(10):
            a = rnd.uniform(0, 2 * math.pi)
            r = rnd.uniform(29.5, 34)
            out.append(f'<circle cx="{f(64 + r * math.cos(a))}" cy="{f(64 + r * math.sin(a))}" r="{f(rnd.uniform(1.2, 2.6))}" fill="#5fb39c" fill-opacity="0.75"/>')
        return out

    def rim_deco(self):
        rnd = random.Random(43)
        out = []
        for _ in range(12):
            a = rnd.uniform(0.35, 2 * math.pi - 0.35)  # not over the inlet (towards the Left)
            a += math.pi
            r = rnd.uniform(36.5, 44)
            out.append(f'<circle cx="{f(64 + r * math.cos(a))}" cy="{f(64 + r * math.sin(a))}" r="{f(rnd.uniform(1.2, 2.4))}" fill="#5fb39c" fill-opacity="0.75"/>')
        return out


class Glass(Style):
    key, name = "glass", "Glass"
    palette = dict(
        rimOuter=("#2f6d80", 0.9), rim=("#5aa9bf", 0.85), body=("#bfeaf5", 0.35), hi=("#ffffff", 0.95),
        mid=("#d8f5fc", 0.45), warm="#9fd8e8", lipEdge=("#9fd8e8", 0.55), lip=("#4f98ad", 0.55),
        chanWall=("#bfeaf5", 0.22), chanMid2=("#d8f5fc", 0.12), chanMid=("#ffffff", 0.08),
        collar=["#6f7f8c", "#d9e2e8", "#ffffff", "#aebdc8"], collarStroke="#4c5a66",
        shadow=("#03121c", 0.55),
        wheel=["#23466a", "#4f8fd6", "#bfe0ff"], hubDot=["#ffffff", "#6f7f8c"],
        basin=[("#9fd8e8", 0.35), ("#7fc4d8", 0.35), ("#5aa9bf", 0.45), ("#2f6d80", 0.6)],
        mark=("#ffffff", 0.5), markStroke=("#2f6d80", 0.5), rivet=["#4c5a66", "#ffffff"],
    )

    def housing_stops(self):
        return [(0.0, ("#bfeaf5", 0.3)), (0.7, ("#bfeaf5", 0.3)), (0.76, ("#5aa9bf", 0.6)), (0.8, ("#d8f5fc", 0.5)),
                (0.87, ("#ffffff", 0.95)), (0.94, ("#bfeaf5", 0.45)), (0.955, ("#9fd8e8", 0.5)),
                (0.955, ("#5aa9bf", 0.85)), (1.0, ("#2f6d80", 0.9))]

    def goal_rim_stops(self):
        return [(0.0, ("#bfeaf5", 0.3)), (0.74, ("#bfeaf5", 0.3)), (0.74, ("#4f98ad", 0.6)), (0.76, ("#5aa9bf", 0.6)),
                (0.8, ("#d8f5fc", 0.5)), (0.86, ("#ffffff", 0.95)), (0.93, ("#bfeaf5", 0.45)),
                (0.965, ("#9fd8e8", 0.5)), (0.965, ("#5aa9bf", 0.85)), (1.0, ("#2f6d80", 0.9))]

    def top_deco(self, line, seed):
        # a long white reflection along each wall's crest, the same on both walls: turned pieces
        # are lit from straight above, so a quarter turn shows the same light
        lo, hi = max(line.start, 12), min(line.end, line.length - 12)
        if hi - lo < 10:
            return []
        a, b = lo + (hi - lo) * 0.08, hi - (hi - lo) * 0.08
        out = []
        for v in (-12.6, 12.6):
            out.append(f'<path d="{mapped(line, [(a, v), (b, v)], closed=False)}" fill="none" stroke="#ffffff" stroke-opacity="0.8" stroke-width="2"/>')
        return out


class Bamboo(Style):
    key, name = "bamboo", "Bamboo"
    palette = dict(
        rimOuter="#24380c", rim="#2f4a12", body="#6f9a2a", hi="#d8f08a", mid="#93bf3f", warm="#86b038",
        lipEdge="#5d7f22", lip="#2a3c0e", chanWall="#44601a", chanMid2="#5a7a24", chanMid="#7c9a38",
        collar=["#6b4a1f", "#c99a58", "#ecd29a", "#b08040"], collarStroke="#4a3314",
        wheel=["#5a2a12", "#c8642e", "#f4b98a"], hubDot=["#ecd29a", "#6b4a1f"],
        basin=["#d8c484", "#b09850", "#8f7a3a", "#5a4a1e"], mark=("#6f9a2a", 0.6), markStroke=("#2f4a12", 0.5),
        rivet=["#2f4a12", "#d8f08a"],
    )

    def nodes(self, line):
        span = line.end - line.start
        count = max(1, int(span // 34))
        return [u for u in (line.start + span * (i + 0.5) / count for i in range(count)) if 12 <= u <= line.length - 12]

    def wall_deco(self, line, seed):
        # fine fibres along the walls; the nodes go on top (they cross the open channel too)
        lo, hi = max(line.start, 8), min(line.end, line.length - 8)
        out = []
        for v in (-14.4, -12.2, 12.2, 14.4):
            out.append(f'<path d="{mapped(line, [(lo, v), (hi, v)], closed=False)}" fill="none" stroke="#2f4a12" stroke-opacity="0.4" stroke-width="0.7"/>')
        return out

    def top_deco(self, line, seed):
        # nodes: a swollen dark ring on the walls and the pale wall of the node across the channel
        out = []
        for u in self.nodes(line):
            out.append(f'<path d="{mapped(line, [(u - 2.6, -16.8), (u + 2.6, -16.8), (u + 2.6, 16.8), (u - 2.6, 16.8)])}" fill="#3a5a14"/>')
            out.append(f'<path d="{mapped(line, [(u - 1.2, -16.4), (u + 1.2, -16.4), (u + 1.2, 16.4), (u - 1.2, 16.4)])}" fill="#a8cf5a"/>')
            out.append(f'<path d="{mapped(line, [(u - 1.6, -10), (u + 1.6, -10), (u + 1.6, 10), (u - 1.6, 10)])}" fill="#efe0a8"/>')
            out.append(f'<path d="{mapped(line, [(u + 1.6, -10), (u + 2.6, -10), (u + 2.6, 10), (u + 1.6, 10)])}" fill="#8f7a3a" fill-opacity="0.7"/>')
        return out

    def collar_deco(self, edge):
        # a cord binding: three dark turns across each collar
        out = []
        for k in (2.2, 4.6, 7.0):
            if edge == "L":
                d = f"M{k} 43 V85"
            elif edge == "R":
                d = f"M{128 - k} 43 V85"
            elif edge == "T":
                d = f"M43 {k} H85"
            else:
                d = f"M43 {128 - k} H85"
            out.append(f'<path d="{d}" fill="none" stroke="#4a3314" stroke-opacity="0.55" stroke-width="0.9"/>')
        return out


class Neon(Style):
    key, name = "neon", "Neon"
    palette = dict(
        rimOuter="#ff4fd8", rim="#ff8ae6", body="#2a0f3a", hi="#ff6ee0", mid="#3b1452", warm="#5a1f78",
        lipEdge="#1a0826", lip="#0d0414", chanWall="#14071f", chanMid2="#1a0a28", chanMid="#241036",
        collar=["#1a0826", "#6a2a8a", "#ff9cf0", "#3b1452"], collarStroke="#ff4fd8",
        shadow=("#ff2fc8", 0.9),
        water=["#2fd85a", "#7dff6a", "#d6ffb0"], pool="#f4ffe0", glint="#ffffff", waterRing="#b6ff8a",
        wheel=["#0a3a44", "#29e6ff", "#c8fbff"], hubDot=["#ffffff", "#29e6ff"],
        basin=["#2a0f3a", "#1f0a2c", "#16071f", "#0d0414"], mark=("#29e6ff", 0.8), markStroke=("#c8fbff", 0.6),
        rivet=["#ff4fd8", "#ffe0fa"],
    )

    def top_deco(self, line, seed):
        # a thin hot core along each crest: the tube's own light
        lo, hi = line.start, line.end
        out = []
        for v in (-13.4, 13.4):
            d = mapped(line, [(max(lo, 8), v), (min(hi, line.length - 8), v)], closed=False)
            if min(hi, line.length - 8) - max(lo, 8) > 2:
                out.append(f'<path d="{d}" fill="none" stroke="#ffe0fa" stroke-opacity="0.9" stroke-width="1.1" stroke-linecap="round"/>')
        return out

    def water_deco(self, centre_lines):
        # the glowing core of the water, 4 wide on the centre line, inside the channel
        return [f'<path d="{d}" fill="none" stroke="#f4ffe0" stroke-opacity="0.75" stroke-width="4"/>' for d in centre_lines]


class Marble(Style):
    key, name = "marble", "Marble"
    palette = dict(
        rimOuter="#5c6470", rim="#7e8793", body="#dcdde0", hi="#ffffff", mid="#ecebe6", warm="#e2e0d8",
        lipEdge="#b9bcc2", lip="#7e8793", chanWall="#b3b6ba", chanMid2="#cfd0d1", chanMid="#e6e4df",
        collar=["#8a6418", "#e8c25a", "#fff0b0", "#c99a2e"], collarStroke="#6a4a10",
        wheel=["#1f3f5a", "#3f7fb0", "#a8d4f4"], hubDot=["#fff0b0", "#8a6418"],
        basin=["#c3c6ca", "#b1b5bb", "#969ca4", "#6a717c"], mark=("#e8c25a", 0.65), markStroke=("#6a4a10", 0.5),
        rivet=["#6a4a10", "#fff0b0"],
    )

    def top_deco(self, line, seed):
        # veins wander across the whole stone, the open channel too (water covers them there)
        rnd = random.Random(seed * 31 + 7)
        out = []
        lo, hi = max(line.start, 9), min(line.end, line.length - 9)
        if hi - lo < 8:
            return out
        for i in range(max(2, int((hi - lo) // 18))):
            u = rnd.uniform(lo, max(lo, hi - 14))
            v = rnd.uniform(-14.5, 14.5)
            dv = rnd.choice((-1, 1)) * rnd.uniform(0.6, 1.4)
            pts = []
            while u < hi and len(pts) < 9:
                pts.append((u, v))
                u += rnd.uniform(3.5, 6.5)
                v += dv * rnd.uniform(2, 5)
                if abs(v) > 15:
                    v, dv = math.copysign(15, v), -dv
            pts.append((min(u, hi), v))
            main = i % 3 == 0
            c = "#b08a3a" if i % 4 == 3 else rnd.choice(["#7e8793", "#8f98a3", "#6a717c"])
            w = 1.3 if main else rnd.choice((0.6, 0.8))
            out.append(f'<path d="{mapped(line, pts, closed=False)}" fill="none" stroke="{c}" stroke-opacity="0.7" stroke-width="{w}" stroke-linejoin="round" stroke-linecap="round"/>')
        for v in (-10.45, 10.45):  # the channel's edges, drawn again over the veins
            out.append(f'<path d="{mapped(line, [(lo, v), (hi, v)], closed=False)}" fill="none" stroke="#6a717c" stroke-opacity="0.55" stroke-width="0.9"/>')
        return out

    def housing_deco(self):
        return ['<path d="M36 52 Q44 50 48 58 T60 62" fill="none" stroke="#8f98a3" stroke-opacity="0.6" stroke-width="0.9"/>',
                '<path d="M74 92 Q82 86 90 88" fill="none" stroke="#7e8793" stroke-opacity="0.6" stroke-width="0.8"/>']

    def rim_deco(self):
        return ['<path d="M40 28 Q52 22 60 26 T76 22" fill="none" stroke="#8f98a3" stroke-opacity="0.7" stroke-width="0.9"/>',
                '<path d="M96 88 Q100 96 94 104" fill="none" stroke="#7e8793" stroke-opacity="0.7" stroke-width="0.9"/>',
                '<path d="M34 98 Q44 104 52 106" fill="none" stroke="#b08a3a" stroke-opacity="0.7" stroke-width="0.8"/>']


class Candy(Style):
    key, name = "candy", "Candy"
    palette = dict(
        rimOuter="#8a1f35", rim="#b0324a", body="#f6e8ea", hi="#ffffff", mid="#fbeff1", warm="#f4d4da",
        lipEdge="#e7b6c0", lip="#8a2a40", chanWall="#d9a0ad", chanMid2="#ecc6cf", chanMid="#f8e6ea",
        collar=["#2f8a6a", "#8fe6c4", "#d8fff0", "#5cc9a2"], collarStroke="#1f6a50",
        wheel=["#1f6a50", "#5cc9a2", "#d8fff0"], hubDot=["#ffffff", "#b0324a"],
        basin=["#f4d4da", "#e7b6c0", "#d48c9c", "#8a2a40"], mark=("#ffffff", 0.75), markStroke=("#b0324a", 0.6),
        rivet=["#b0324a", "#ffffff"],
    )

    def top_deco(self, line, seed):
        # slanted red stripes round the whole tube, a candy stick; under the water when it runs.
        # The channel's edges are drawn again over them so the open channel still reads.
        out = []
        period, width, slant = 15.0, 7.0, 9.0
        lo, hi = max(line.start, 8), min(line.end, line.length - 8)  # stop where the collars start
        u = lo - slant - width
        while u < hi:
            pts = [(u, -15.5), (u + width, -15.5), (u + width + slant, 15.5), (u + slant, 15.5)]
            pts = [(min(max(x, lo), hi), y) for x, y in pts]
            if pts[1][0] - pts[0][0] > 0.2 or pts[2][0] - pts[3][0] > 0.2:
                out.append(f'<path d="{mapped(line, pts)}" fill="#e8324a"/>')
            u += period
        a, b = lo, hi
        if b - a > 1:
            for v in (-10.45, 10.45):
                out.append(f'<path d="{mapped(line, [(a, v), (b, v)], closed=False)}" fill="none" stroke="#8a2a40" stroke-opacity="0.7" stroke-width="0.9"/>')
            out.append(f'<path d="{mapped(line, [(a, 0), (b, 0)], closed=False)}" fill="none" stroke="#ffffff" stroke-opacity="0.18" stroke-width="12"/>')
        return out

    def housing_deco(self):
        out = []
        for i in range(12):  # a swirl of stripes on the housing's ring
            a0 = i * math.pi / 6
            a1 = a0 + 0.22
            pts = []
            for r, a in ((29.5, a0), (37.2, a0 + 0.35), (37.2, a1 + 0.35), (29.5, a1)):
                pts.append((64 + r * math.cos(a), 64 + r * math.sin(a)))
            out.append('<path d="M' + " L".join(f"{f(x)} {f(y)}" for x, y in pts) + ' Z" fill="#e8324a" fill-opacity="0.9"/>')
        return out

    def rim_deco(self):
        out = []
        for i in range(16):
            a0 = i * math.pi / 8 + 0.1
            if abs(math.cos(a0) + 1) < 0.08:  # leave the inlet alone
                continue
            a1 = a0 + 0.17
            pts = [(64 + r * math.cos(a), 64 + r * math.sin(a)) for r, a in ((35.5, a0), (45.2, a0 + 0.3), (45.2, a1 + 0.3), (35.5, a1))]
            out.append('<path d="M' + " L".join(f"{f(x)} {f(y)}" for x, y in pts) + ' Z" fill="#e8324a" fill-opacity="0.9"/>')
        return out


class Obsidian(Style):
    key, name = "obsidian", "Obsidian"
    palette = dict(
        rimOuter="#050407", rim="#141018", body="#2a2430", hi="#b7a6d8", mid="#3d3446", warm="#4a3f55",
        lipEdge="#1b161f", lip="#090709", chanWall="#120e14", chanMid2="#1e1820", chanMid="#2e2328",
        collar=["#0d0a10", "#4a3f55", "#9a88bf", "#2a2430"], collarStroke="#ff7a1a",
        water=["#e0420a", "#ff8a1a", "#ffd25a"], pool="#fff0a0", glint="#fff6d0", waterRing="#ff5a0a",
        wheel=["#5a1a04", "#ff7a1a", "#ffd29a"], hubDot=["#ffd25a", "#5a1a04"],
        basin=["#2e2328", "#221a1f", "#161115", "#090709"], mark=("#ff7a1a", 0.75), markStroke=("#ffd29a", 0.5),
        rivet=["#090709", "#ff9a3a"],
    )

    def wall_deco(self, line, seed):
        # glowing cracks: short zigzags across the walls, lit from the lava inside
        rnd = random.Random(seed * 13 + 5)
        out = []
        lo, hi = max(line.start, 11), min(line.end, line.length - 11)
        if hi - lo < 6:
            return out
        n = max(1, int((hi - lo) // 16))
        for k in range(n):
            u = lo + (hi - lo) * (k + rnd.uniform(0.2, 0.8)) / n  # spread along the tube
            side = 1 if k % 2 else -1
            pts = [(u, side * 11.2)]
            v = 11.2
            while v < 15.2:
                v += rnd.uniform(1.2, 2.0)
                u += rnd.uniform(-2.5, 2.5)
                pts.append((u, side * min(v, 15.3)))
            d = mapped(line, pts, closed=False)
            out.append(f'<path d="{d}" fill="none" stroke="#ff5a0a" stroke-opacity="0.6" stroke-width="2.8" stroke-linecap="round" stroke-linejoin="round"/>')
            out.append(f'<path d="{d}" fill="none" stroke="#ffc45a" stroke-width="1" stroke-linecap="round" stroke-linejoin="round"/>')
        return out

    def top_deco(self, line, seed):
        # a violet sheen along both crests (lit from above, the same at every turn)
        lo, hi = max(line.start, 12), min(line.end, line.length - 12)
        if hi - lo < 10:
            return []
        return [f'<path d="{mapped(line, [(lo, v), (hi, v)], closed=False)}" fill="none" stroke="#e8dcff" stroke-opacity="0.55" stroke-width="1.2"/>'
                for v in (-13.6, 13.6)]


class Gold(Style):
    key, name = "gold", "Gold"
    palette = dict(
        rimOuter="#6a4200", rim="#8a5a00", body="#e8b41e", hi="#fffbe0", mid="#ffd54a", warm="#f2c233",
        lipEdge="#d09a12", lip="#6a4200", chanWall="#8a5f08", chanMid2="#a8780f", chanMid="#d2a42a",
        collar=["#4a1830", "#a3305a", "#f08ab0", "#7a2046"], collarStroke="#3a0f22",
        wheel=["#0f3a5a", "#2a8ad6", "#b8e2ff"], hubDot=["#fffbe0", "#8a5a00"],
        basin=["#d2a42a", "#b8891a", "#94690c", "#6a4200"], mark=("#fffbe0", 0.7), markStroke=("#8a5a00", 0.5),
        rivet=["#6a4200", "#fffbe0"],
    )

    def wall_deco(self, line, seed):
        # an engraved line along each wall
        lo, hi = max(line.start, 8), min(line.end, line.length - 8)
        if hi - lo < 4:
            return []
        out = []
        for v in (-11.9, 11.9):
            out.append(f'<path d="{mapped(line, [(lo, v), (hi, v)], closed=False)}" fill="none" stroke="#8a5a00" stroke-opacity="0.6" stroke-width="0.9"/>')
        return out

    def top_deco(self, line, seed):
        # four-point sparkles on the crest
        rnd = random.Random(seed * 7 + 1)
        out = []
        lo, hi = max(line.start, 14), min(line.end, line.length - 14)
        if hi - lo < 4:
            return out
        for _ in range(max(1, int((hi - lo) // 40))):
            x, y = line.pt(rnd.uniform(lo, hi), rnd.choice((-13.4, 13.4)))
            s = rnd.uniform(2.6, 3.6)
            out.append(f'<path d="M{f(x)} {f(y - s)} Q{f(x + 0.5)} {f(y - 0.5)} {f(x + s)} {f(y)} Q{f(x + 0.5)} {f(y + 0.5)} {f(x)} {f(y + s)} '
                       f'Q{f(x - 0.5)} {f(y + 0.5)} {f(x - s)} {f(y)} Q{f(x - 0.5)} {f(y - 0.5)} {f(x)} {f(y - s)} Z" fill="#ffffff" fill-opacity="0.95"/>')
        return out

    def collar_deco(self, edge):
        # a small gem in the middle of each collar
        x, y = {"L": (4, 64), "R": (124, 64), "T": (64, 4), "B": (64, 124)}[edge]
        return [f'<circle cx="{x}" cy="{y}" r="2.6" fill="#3a0f22"/>',
                f'<circle cx="{x}" cy="{y}" r="1.9" fill="#e8407a"/>',
                f'<circle cx="{x - 0.6}" cy="{y - 0.6}" r="0.7" fill="#ffffff" fill-opacity="0.9"/>']


SKINS = [Style, Copper, Glass, Bamboo, Neon, Marble, Candy, Obsidian, Gold]


def main():
    ap = argparse.ArgumentParser(description="Writes the pipe skins' SVG pieces and pictures.")
    ap.add_argument("--out", default=os.path.join(ROOT, "assets", "art", "skins"), help="the skins folder")
    ap.add_argument("--only", action="append", help="a skin id (repeatable); default every skin")
    ap.add_argument("--brass-pieces", action="store_true", help="also write brass's pieces (for comparing)")
    a = ap.parse_args()
    known = {s.key: s for s in SKINS}
    for k in a.only or []:
        if k not in known:
            sys.exit(f"skin-art: no skin {k!r}; the skins are {', '.join(known)}")
    written = 0
    for cls in SKINS:
        if a.only and cls.key not in a.only:
            continue
        st = cls()
        folder = os.path.join(a.out, st.key)
        os.makedirs(folder, exist_ok=True)
        files = {}
        if st.key != "brass" or a.brass_pieces:
            files.update({n: piece(st, n) for n in PIECES})
        files.update({"icon": icon(st, True), "icon_empty": icon(st, False), "face": face(st, True), "face_empty": face(st, False)})
        for n, text in files.items():
            with open(os.path.join(folder, n + ".svg"), "w", encoding="utf-8") as fh:
                fh.write(text)
            written += 1
    print(f"skin-art: {written} files written under {a.out}")


if __name__ == "__main__":
    main()
