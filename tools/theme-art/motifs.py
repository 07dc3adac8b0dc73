"""Motifs drawn about the origin in a box of about 100 × 100 units; a scene places, turns and scales them."""

import math

from svg import circle, ellipse, fmt, path, polygon, rect, star_points

HEART = "M0,38 C-30,18 -50,0 -50,-20 C-50,-38 -36,-48 -24,-48 C-12,-48 -4,-40 0,-30 " \
        "C4,-40 12,-48 24,-48 C36,-48 50,-38 50,-20 C50,0 30,18 0,38Z"


def heart(fill):
    return path(HEART, fill)


def star(fill, points=5, inner=0.42):
    return polygon(star_points(0, 0, 50, 50 * inner, points), fill)


def clover(fill, stem="#1d6b2a"):
    leaf = path(HEART, fill)
    body = path("M0,0 C6,20 10,36 22,50", "none", stem, 7, linecap="round")
    for angle in (45, 135, 225, 315):
        body += f'<g transform="rotate({angle}) translate(0 -26) scale(0.52)">{leaf}</g>\n'
    return body


def egg(fill, band, dots):
    body = ellipse(0, 4, 36, 46, fill)
    body += path("M-34,0 L-22,-10 L-11,0 L0,-10 L11,0 L22,-10 L34,0", "none", band, 6, linecap="round")
    for x in (-18, 0, 18):
        body += circle(x, 22, 5, dots)
    return body


def leaf(fill, vein):
    outline = "M0,-50 L10,-26 L30,-36 L24,-12 L46,-8 L28,8 L36,22 L12,18 L4,38 L0,36 L-4,38 L-12,18 " \
              "L-36,22 L-28,8 L-46,-8 L-24,-12 L-30,-36 L-10,-26Z"
    return path(outline, fill) + path("M0,-30 L0,50", "none", vein, 4, linecap="round")


def paw(fill):
    body = ellipse(0, 16, 26, 22, fill)
    for x, y, r in ((-30, -10, 11), (-12, -30, 12), (12, -30, 12), (30, -10, 11)):
        body += ellipse(x, y, r, r * 1.25, fill)
    return body


def bone(fill):
    body = rect(-34, -9, 68, 18, fill, rx=6)
    for x in (-36, 36):
        for y in (-11, 11):
            body += circle(x, y, 13, fill)
    return body


def snowflake(colour):
    d = []
    for k in range(6):
        a = math.radians(k * 60)
        ex, ey = 48 * math.cos(a), 48 * math.sin(a)
        d.append(f"M0,0 L{fmt(ex)},{fmt(ey)}")
        for t, length in ((0.55, 16), (0.8, 10)):
            bx, by = ex * t, ey * t
            for side in (-1, 1):
                b = a + side * math.radians(40)
                d.append(f"M{fmt(bx)},{fmt(by)} L{fmt(bx + length * math.cos(b))},{fmt(by + length * math.sin(b))}")
    return path(" ".join(d), "none", colour, 6, linecap="round")


def tree(fill, trunk, star_fill):
    body = rect(-7, 30, 14, 18, trunk)
    for y, w in ((30, 46), (8, 36), (-14, 26)):
        body += polygon([(-w, y + 4), (w, y + 4), (0, y - 28)], fill)
    body += polygon(star_points(0, -44, 10, 4), star_fill)
    return body


def pumpkin(fill, rib, stem):
    body = rect(-5, -44, 10, 16, stem, rx=3)
    body += ellipse(-22, 6, 26, 36, fill) + ellipse(22, 6, 26, 36, fill) + ellipse(0, 6, 26, 38, rib)
    return body


def bat(fill):
    d = "M0,-8 C4,-16 8,-16 10,-10 C22,-24 40,-24 50,-10 C40,-8 34,-2 34,8 C28,2 20,2 16,10 " \
        "C12,4 6,4 0,12 C-6,4 -12,4 -16,10 C-20,2 -28,2 -34,8 C-34,-2 -40,-8 -50,-10 " \
        "C-40,-24 -22,-24 -10,-10 C-8,-16 -4,-16 0,-8Z"
    return path(d, fill) + polygon([(-7, -12), (-4, -22), (-1, -12)], fill) + \
        polygon([(7, -12), (4, -22), (1, -12)], fill)


def smiley(face, ink):
    body = circle(0, 0, 46, face)
    body += ellipse(-16, -12, 6, 10, ink) + ellipse(16, -12, 6, 10, ink)
    body += path("M-26,10 Q0,40 26,10", "none", ink, 7, linecap="round")
    return body


def bean(fill, line):
    return ellipse(0, 0, 30, 44, fill) + path("M2,-40 C-14,-14 14,14 -2,40", "none", line, 6, linecap="round")


def cup(fill, steam):
    body = path("M-34,-10 L34,-10 L28,36 C26,44 -26,44 -28,36Z", fill)
    body += path("M34,0 C52,0 52,22 30,24", "none", fill, 8)
    body += path("M-12,-22 C-20,-32 -4,-38 -12,-48 M10,-22 C2,-32 18,-38 10,-48", "none", steam, 5,
                 linecap="round")
    return body


def popcorn(fill, shade):
    body = ""
    for x, y, r in ((-16, 8, 20), (16, 8, 20), (0, -12, 22), (-22, -14, 15), (22, -14, 15)):
        body += circle(x, y, r, fill)
    for x, y, r in ((-10, 14, 6), (12, 0, 5), (-2, -16, 5)):
        body += circle(x, y, r, shade)
    return body


def flower(petal, centre):
    body = ""
    for k in range(5):
        a = math.radians(k * 72 - 90)
        body += circle(28 * math.cos(a), 28 * math.sin(a), 22, petal)
    return body + circle(0, 0, 16, centre)


def venus(colour):
    return circle(0, -14, 26, "none", stroke=colour, stroke_width=9) + \
        path("M0,12 L0,50 M-16,32 L16,32", "none", colour, 9, linecap="round")


def mars(colour):
    return circle(-8, 8, 26, "none", stroke=colour, stroke_width=9) + \
        path("M12,-12 L40,-40 M18,-40 L40,-40 L40,-18", "none", colour, 9, linecap="round")


def apple(fill, leaf_fill):
    body = path("M0,-26 C20,-44 48,-30 44,2 C40,34 18,48 0,40 C-18,48 -40,34 -44,2 C-48,-30 -20,-44 0,-26Z",
                fill)
    body += path("M0,-26 L4,-46", "none", "#5b3a1e", 5, linecap="round")
    body += path("M6,-40 C18,-54 34,-48 34,-44 C24,-34 12,-34 6,-40Z", leaf_fill)
    return body


def slice_(rind, flesh, seed):
    body = path("M-50,-12 A50,50 0 0 0 50,-12Z", rind)
    body += path("M-42,-12 A42,42 0 0 0 42,-12Z", flesh)
    for x, y in ((-20, 0), (0, 8), (20, 0), (-8, 18), (10, 20)):
        body += ellipse(x, y, 3, 5, seed)
    return body


def burst(colour, rays=12):
    d = []
    for k in range(rays):
        a = math.radians(k * 360 / rays)
        d.append(f"M{fmt(14 * math.cos(a))},{fmt(14 * math.sin(a))} L{fmt(48 * math.cos(a))},{fmt(48 * math.sin(a))}")
    return path(" ".join(d), "none", colour, 5, linecap="round") + circle(0, 0, 6, colour)


def sun(fill, rays):
    return burst(rays, 16) + circle(0, 0, 30, fill)


def kimono_wave(colour, background):
    """One scale of the wave pattern: three concentric half rings."""
    body = ""
    for r, fill in ((50, colour), (38, background), (28, colour), (18, background), (8, colour)):
        body += path(f"M{-r},0 A{r},{r} 0 0 1 {r},0Z", fill)
    return body


def rings(colours):
    body = ""
    for (x, y), colour in zip(((-44, -8), (0, -8), (44, -8), (-22, 14), (22, 14)), colours):
        body += circle(x, y, 20, "none", stroke=colour, stroke_width=5)
    return body


def bubble(fill):
    return circle(0, 0, 46, fill) + circle(0, 0, 46, "none", stroke="#ffffff", stroke_width=3) + \
        path("M-26,-14 A30,30 0 0 1 -10,-30", "none", "#ffffff", 6, linecap="round")


def chocolate_square(fill, light):
    return rect(-46, -46, 92, 92, fill, rx=8) + rect(-38, -38, 76, 76, light, rx=6)


def balloon(fill, string):
    return ellipse(0, -10, 30, 38, fill) + polygon([(-6, 30), (6, 30), (0, 24)], fill) + \
        path("M0,30 C-8,40 8,46 0,56", "none", string, 3)


def like(fill):
    """A thumb raised in approval."""
    return rect(-44, -6, 20, 46, fill, rx=4) + path(
        "M-18,-6 L-4,-12 L6,-42 C8,-50 22,-48 20,-36 L16,-14 L38,-14 C48,-14 50,-4 46,2 "
        "C52,8 48,16 42,18 C46,24 42,32 36,32 C38,38 34,44 28,44 L-18,44Z", fill)


def gift(fill, ribbon):
    return rect(-38, -10, 76, 48, fill, rx=3) + rect(-44, -24, 88, 16, fill, rx=3) + \
        rect(-6, -24, 12, 62, ribbon) + path(
            "M0,-24 C-10,-44 -34,-44 -26,-30 C-22,-24 -10,-24 0,-24 C10,-24 22,-24 26,-30 C34,-44 10,-44 0,-24Z",
            "none", ribbon, 6)


def cloud(fill):
    return circle(-22, 6, 22, fill) + circle(4, -10, 28, fill) + circle(28, 8, 20, fill) + \
        rect(-44, 6, 92, 24, fill, rx=12)
