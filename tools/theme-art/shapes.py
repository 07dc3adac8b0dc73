"""The template silhouettes drawn under the words. The layout places words in the usable cells of the
template's 20 × 20 grid, stretched over the 1200 × 1200 canvas less a 20-point margin, so each silhouette is
drawn to cover every usable cell's centre. A silhouette is one path filled once (non-zero winding, all
outlines turning the same way), so its alpha is even where its parts overlap."""

import math

from svg import fmt

CANVAS = 1200
MARGIN = 20
CELL = (CANVAS - 2 * MARGIN) / 20


def cell_centre(row, column):
    return MARGIN + (column + 0.5) * CELL, MARGIN + (row + 0.5) * CELL


def circle_outline(cx, cy, r, segments=120):
    return [(cx + r * math.cos(2 * math.pi * k / segments), cy + r * math.sin(2 * math.pi * k / segments))
            for k in range(segments)]


def rounded_rect_outline(x, y, w, h, r, segments=24):
    corners = ((x + w - r, y + h - r, 0), (x + r, y + h - r, 90), (x + r, y + r, 180), (x + w - r, y + r, 270))
    points = []
    for cx, cy, start in corners:
        for k in range(segments + 1):
            a = math.radians(start + 90 * k / segments)
            points.append((cx + r * math.cos(a), cy + r * math.sin(a)))
    return points


def cubic(p0, p1, p2, p3, steps=40):
    out = []
    for k in range(1, steps + 1):
        t = k / steps
        u = 1 - t
        out.append((u ** 3 * p0[0] + 3 * u * u * t * p1[0] + 3 * u * t * t * p2[0] + t ** 3 * p3[0],
                    u ** 3 * p0[1] + 3 * u * u * t * p1[1] + 3 * u * t * t * p2[1] + t ** 3 * p3[1]))
    return out


def bezier_outline(start, segments):
    points = [start]
    for c1, c2, end in segments:
        points += cubic(points[-1], c1, c2, end)
    return points[:-1]


def heart_outlines():
    return [bezier_outline((600, 1016), [
        ((380, 900), (60, 720), (60, 420)),
        ((60, 230), (190, 112), (336, 112)),
        ((470, 112), (566, 200), (600, 296)),
        ((634, 200), (730, 112), (864, 112)),
        ((1010, 112), (1140, 230), (1140, 420)),
        ((1140, 720), (820, 900), (600, 1016)),
    ])]


def cloud_outlines():
    return [
        circle_outline(752, 482, 250),
        circle_outline(440, 540, 190),
        circle_outline(290, 640, 160),
        circle_outline(960, 690, 170),
        rounded_rect_outline(64, 600, 1072, 416, 170),
    ]


SHAPES = {
    "WordCloudShapeHeart": heart_outlines,
    "WordCloudShapeCloud": cloud_outlines,
}


def signed_area(points):
    return sum(x0 * y1 - x1 * y0 for (x0, y0), (x1, y1) in zip(points, points[1:] + points[:1])) / 2


def contains(outlines, x, y):
    for points in outlines:
        inside = False
        for (x0, y0), (x1, y1) in zip(points, points[1:] + points[:1]):
            if (y0 > y) != (y1 > y) and x < x0 + (y - y0) * (x1 - x0) / (y1 - y0):
                inside = not inside
        if inside:
            return True
    return False


def path_data(outlines):
    parts = []
    for points in outlines:
        if signed_area(points) < 0:
            points = points[::-1]
        parts.append("M" + " L".join(f"{fmt(x)},{fmt(y)}" for x, y in points) + "Z")
    return " ".join(parts)


def uncovered_cells(outlines, cells, clearance=10):
    """The usable cells whose centre lies outside the silhouette or within `clearance` of its rim; empty
    when the shape fits its grid."""
    def inside(x, y):
        return all(contains(outlines, x + dx, y + dy)
                   for dx, dy in ((0, 0), (clearance, 0), (-clearance, 0), (0, clearance), (0, -clearance)))
    return [(r, c) for r, row in enumerate(cells) for c, ch in enumerate(row)
            if ch != " " and not inside(*cell_centre(r, c))]


def boundary_data(outlines):
    """The stretches of each outline that lie outside every other part: the rim of the whole shape."""
    runs = []
    for i, points in enumerate(outlines):
        others = outlines[:i] + outlines[i + 1:]
        outside = [not contains(others, x, y) for x, y in points]
        if all(outside):
            runs.append(points + points[:1])
            continue
        start = outside.index(False)
        run = []
        for k in range(1, len(points) + 1):
            j = (start + k) % len(points)
            if outside[j]:
                run.append(points[j])
            elif run:
                runs.append(run)
                run = []
        if run:
            runs.append(run)
    return " ".join("M" + " L".join(f"{fmt(x)},{fmt(y)}" for x, y in run) for run in runs if len(run) > 1)


def svg(outlines):
    """A dark shade in the template's shape keeps the bright words readable on light and busy backgrounds;
    a light rim shows the shape on dark ones."""
    return (f'<svg xmlns="http://www.w3.org/2000/svg" width="{CANVAS}" height="{CANVAS}" '
            f'viewBox="0 0 {CANVAS} {CANVAS}">\n'
            f'<path d="{path_data(outlines)}" fill="#000000" fill-opacity="0.4" fill-rule="nonzero"/>\n'
            f'<path d="{boundary_data(outlines)}" fill="none" stroke="#ffffff" stroke-opacity="0.6" '
            'stroke-width="5" stroke-linejoin="round" stroke-linecap="round"/>\n'
            "</svg>\n")
