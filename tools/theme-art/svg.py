"""Small helpers that write the SVG subset Qt Svg draws (SVG Tiny 1.2: no patterns, clip paths or filters),
so every picture is plain shapes, gradients and opacity."""

import math
import random
import re


def fmt(v):
    """A number with at most two decimals and no trailing zeros, so the files stay small and stable."""
    s = f"{v:.2f}".rstrip("0").rstrip(".")
    return "0" if s in ("-0", "") else s


def document(width, height, body, defs=""):
    head = (f'<svg xmlns="http://www.w3.org/2000/svg" width="{width}" height="{height}" '
            f'viewBox="0 0 {width} {height}">\n')
    defs_block = f"<defs>\n{defs}</defs>\n" if defs else ""
    return head + defs_block + body + "</svg>\n"


class Defs:
    """Gradients named in the order they are made, so a picture's ids are stable between runs."""

    def __init__(self):
        self.items = []

    def linear(self, stops, x1=0, y1=0, x2=0, y2=1):
        gid = f"g{len(self.items)}"
        self.items.append(
            f'<linearGradient id="{gid}" x1="{fmt(x1)}" y1="{fmt(y1)}" x2="{fmt(x2)}" y2="{fmt(y2)}">'
            + _stops(stops) + "</linearGradient>\n")
        return f"url(#{gid})"

    def radial(self, stops, cx=0.5, cy=0.5, r=0.5):
        gid = f"g{len(self.items)}"
        self.items.append(
            f'<radialGradient id="{gid}" cx="{fmt(cx)}" cy="{fmt(cy)}" r="{fmt(r)}">'
            + _stops(stops) + "</radialGradient>\n")
        return f"url(#{gid})"

    def text(self):
        return "".join(self.items)


def _stops(stops):
    out = []
    for offset, colour, *opacity in stops:
        extra = f' stop-opacity="{fmt(opacity[0])}"' if opacity else ""
        out.append(f'<stop offset="{fmt(offset)}" stop-color="{colour}"{extra}/>')
    return "".join(out)


def rect(x, y, w, h, fill, rx=0, opacity=None):
    r = f' rx="{fmt(rx)}"' if rx else ""
    return f'<rect x="{fmt(x)}" y="{fmt(y)}" width="{fmt(w)}" height="{fmt(h)}"{r} fill="{fill}"{_op(opacity)}/>\n'


def circle(cx, cy, r, fill, opacity=None, stroke=None, stroke_width=None):
    s = f' stroke="{stroke}" stroke-width="{fmt(stroke_width)}"' if stroke else ""
    return f'<circle cx="{fmt(cx)}" cy="{fmt(cy)}" r="{fmt(r)}" fill="{fill}"{s}{_op(opacity)}/>\n'


def ellipse(cx, cy, rx, ry, fill, opacity=None):
    return (f'<ellipse cx="{fmt(cx)}" cy="{fmt(cy)}" rx="{fmt(rx)}" ry="{fmt(ry)}" fill="{fill}"'
            f'{_op(opacity)}/>\n')


def path(d, fill="none", stroke=None, stroke_width=None, opacity=None, linecap=None):
    s = f' stroke="{stroke}" stroke-width="{fmt(stroke_width)}"' if stroke else ""
    cap = f' stroke-linecap="{linecap}" stroke-linejoin="round"' if linecap else ""
    return f'<path d="{d}" fill="{fill}"{s}{cap}{_op(opacity)}/>\n'


def polygon(points, fill, opacity=None):
    pts = " ".join(f"{fmt(x)},{fmt(y)}" for x, y in points)
    return f'<polygon points="{pts}" fill="{fill}"{_op(opacity)}/>\n'


def group(body, x=0, y=0, rotate=0, scale=1, opacity=None):
    parts = []
    if x or y:
        parts.append(f"translate({fmt(x)} {fmt(y)})")
    if rotate:
        parts.append(f"rotate({fmt(rotate)})")
    if scale != 1:
        parts.append(f"scale({fmt(scale)})")
    t = f' transform="{" ".join(parts)}"' if parts else ""
    return f"<g{t}{_op(opacity)}>\n{body}</g>\n"


def _op(opacity):
    return f' opacity="{fmt(opacity)}"' if opacity is not None else ""


def star_points(cx, cy, outer, inner, n=5, turn=-90):
    pts = []
    for i in range(2 * n):
        r = outer if i % 2 == 0 else inner
        a = math.radians(turn + i * 180 / n)
        pts.append((cx + r * math.cos(a), cy + r * math.sin(a)))
    return pts


def scatter(width, height, spacing, seed, jitter=0.45):
    """Points on a jittered lattice that also covers the edges, the same for the same seed: motifs spread
    evenly without clumping, and a photo and a video picture of one theme look alike."""
    rng = random.Random(seed)
    points = []
    rows = int(height / spacing) + 2
    cols = int(width / spacing) + 2
    for r in range(rows):
        for c in range(cols):
            x = (c + (0.5 if r % 2 else 0)) * spacing + rng.uniform(-jitter, jitter) * spacing
            y = r * spacing + rng.uniform(-jitter, jitter) * spacing
            points.append((x, y, rng.random(), rng.random()))
    return points


def mix(colour, behind, amount):
    """`colour` laid over `behind` at `amount` (0 to 1), as one opaque colour."""
    a = [int(colour[i:i + 2], 16) for i in (1, 3, 5)]
    b = [int(behind[i:i + 2], 16) for i in (1, 3, 5)]
    return "#" + "".join(f"{round(x * amount + y * (1 - amount)):02x}" for x, y in zip(a, b))


def tinted(fragment, behind, amount):
    """The fragment with every colour already blended over `behind`. Qt Svg paints translucent shapes many
    times slower than opaque ones, so faint motifs are drawn in opaque blended colours instead."""
    return re.sub(r'"(#[0-9a-fA-F]{6})"', lambda match: f'"{mix(match.group(1), behind, amount)}"', fragment)
