"""The theme backgrounds, one scene per background preset, drawn for any canvas size (the photo canvas is
1200 × 1200, the video canvas 900 × 720). Scenes keep their middle calm and mid-dark so the bright words of
the cloud stay readable; the two light scenes (cat prints, kimono) are the presets whose texts are dark."""

import random

import motifs as m
from svg import circle, fmt, group, mix, path, polygon, rect, scatter, star_points, tinted


def fill_gradient(defs, w, h, top, bottom):
    return rect(0, 0, w, h, defs.linear([(0, top), (1, bottom)]))


def glow(defs, w, h, colour, opacity=0.45, cy=0.4):
    return rect(0, 0, w, h, defs.radial([(0, colour, opacity), (1, colour, 0)], cy=cy, r=0.7))


def sprinkle(w, h, spacing, seed, draw, size=(0.5, 0.8), opacity=None, turn=30, behind=None):
    """A motif over the whole canvas; `draw` gets the point's two random numbers and returns the motif.
    A faint motif (`opacity`) is blended over `behind`: one colour, or the top and bottom colours of a
    vertical gradient."""
    out = ""
    unit = min(w, h) / 1200
    for x, y, a, b in scatter(w, h, spacing * unit, seed):
        scale = (size[0] + (size[1] - size[0]) * b) * unit * spacing / 100
        motif = draw(a, b)
        if opacity is not None:
            motif = tinted(motif, background_at(behind, y / h), opacity)
        out += group(motif, x, y, rotate=(a - 0.5) * 2 * turn, scale=scale)
    return out


def background_at(behind, t):
    if isinstance(behind, str):
        return behind
    return mix(behind[1], behind[0], min(max(t, 0), 1))


def plain(top, bottom, accent):
    def scene(defs, w, h):
        body = fill_gradient(defs, w, h, top, bottom) + glow(defs, w, h, accent, 0.35)
        body += sprinkle(w, h, 230, 7, lambda a, b: circle(0, 0, 40, "#ffffff"), (0.3, 0.9),
                         opacity=0.07, behind=(top, bottom))
        return body
    return scene


def scene_new_year(defs, w, h):
    body = fill_gradient(defs, w, h, "#0b1033", "#2a1650")
    colours = ["#ffd54a", "#ff5f8f", "#58d6ff", "#9dff7a"]
    body += sprinkle(w, h, 300, 21, lambda a, b: m.burst(colours[int(a * 4)]), (0.6, 1.1), opacity=0.8, behind=("#0b1033", "#2a1650"))
    body += sprinkle(w, h, 110, 22, lambda a, b: m.star("#fff3c4"), (0.06, 0.14), opacity=0.8, behind=("#0b1033", "#2a1650"))
    return body


def hearts(top, bottom, motif_colours):
    def scene(defs, w, h):
        body = fill_gradient(defs, w, h, top, bottom)
        n = len(motif_colours)
        body += sprinkle(w, h, 170, 31, lambda a, b: m.heart(motif_colours[int(a * n)]), (0.45, 0.9),
                         opacity=0.55, behind=(top, bottom))
        return body
    return scene


def scene_womens_day(defs, w, h):
    body = fill_gradient(defs, w, h, "#5b1f6e", "#8e2a78")
    body += sprinkle(w, h, 220, 41, lambda a, b: m.flower("#f7a8d0", "#ffd54a") if a < 0.7
                     else m.venus("#ffc1e3"), (0.45, 0.8), opacity=0.5, behind=("#5b1f6e", "#8e2a78"))
    return body


def scene_popcorn(defs, w, h):
    stripe = w / 12
    body = rect(0, 0, w, h, "#b3131b")
    for k in range(0, 12, 2):
        body += rect(k * stripe, 0, stripe, h, "#d8343b")
    body += sprinkle(w, h, 200, 51, lambda a, b: m.popcorn("#fff4cf", "#f2c14e"), (0.5, 0.85), opacity=0.85,
                     behind="#c52328")
    return body


def scene_clovers(defs, w, h):
    body = fill_gradient(defs, w, h, "#0f5a2a", "#053d1b") + glow(defs, w, h, "#7fd36b", 0.25)
    body += sprinkle(w, h, 200, 61, lambda a, b: m.clover("#3fae4f" if a < 0.5 else "#74c95e", "#1d6b2a"),
                     (0.5, 0.9), opacity=0.75, turn=60, behind=("#0f5a2a", "#053d1b"))
    return body


def scene_green_field(defs, w, h):
    body = fill_gradient(defs, w, h, "#4aa8e8", "#a8dcf5")
    body += path(f"M0,{fmt(h * 0.62)} Q{fmt(w * 0.3)},{fmt(h * 0.5)} {fmt(w * 0.62)},{fmt(h * 0.6)} "
                 f"T{fmt(w)},{fmt(h * 0.55)} L{fmt(w)},{fmt(h)} L0,{fmt(h)}Z", "#5dbb4a")
    body += path(f"M0,{fmt(h * 0.75)} Q{fmt(w * 0.4)},{fmt(h * 0.66)} {fmt(w)},{fmt(h * 0.78)} "
                 f"L{fmt(w)},{fmt(h)} L0,{fmt(h)}Z", "#3c9a3a")
    body += group(m.cloud("#f6fbfe"), w * 0.2, h * 0.16, scale=min(w, h) / 600)
    body += group(m.cloud("#f6fbfe"), w * 0.75, h * 0.1, scale=min(w, h) / 800)
    rng = random.Random(62)
    for _ in range(40):
        x, y = rng.uniform(0, w), rng.uniform(h * 0.7, h)
        body += group(m.flower(rng.choice(["#ffffff", "#ffd54a", "#ff8fb3"]), "#f29f05"), x, y,
                      scale=min(w, h) / 4000)
    return body


def scene_easter(defs, w, h):
    body = fill_gradient(defs, w, h, "#7d5ba6", "#4e8fc7")
    eggs = [("#ffd1e8", "#ff7fb5", "#8a5cd1"), ("#c9f2d3", "#3fae6f", "#ffbf3f"),
            ("#fff2b3", "#f29f05", "#4e8fc7"), ("#d3e4ff", "#5b8def", "#ff7fb5")]
    body += sprinkle(w, h, 210, 71, lambda a, b: m.egg(*eggs[int(a * 4)]), (0.5, 0.85), opacity=0.7, behind=("#7d5ba6", "#4e8fc7"))
    return body


def scene_rainbow(defs, w, h):
    body = fill_gradient(defs, w, h, "#1b1f4a", "#3a2a6a")
    colours = ["#e53935", "#fb8c00", "#fdd835", "#43a047", "#1e88e5", "#8e24aa"]
    cx, cy = w / 2, h * 1.05
    outer = max(w, h) * 0.95
    band = outer / 12
    for k, colour in enumerate(colours):
        r = outer - k * band
        body += path(f"M{fmt(cx - r)},{fmt(cy)} A{fmt(r)},{fmt(r)} 0 0 1 {fmt(cx + r)},{fmt(cy)}Z",
                     mix(colour, "#2b2459", 0.85))
    r = outer - len(colours) * band
    body += path(f"M{fmt(cx - r)},{fmt(cy)} A{fmt(r)},{fmt(r)} 0 0 1 {fmt(cx + r)},{fmt(cy)}Z", "#2d2560")
    return body


def scene_shoreline(defs, w, h):
    body = fill_gradient(defs, w, h, "#2f8fd8", "#8fd3f4")
    body += rect(0, h * 0.45, w, h * 0.55, defs.linear([(0, "#1c6fb3"), (1, "#2aa6c9")]))
    for k, y in enumerate((0.6, 0.72, 0.84)):
        body += path(wave_line(w, h * y, h * 0.02, w / 6), "none", mix("#e8fbff", "#2389be", 0.5), max(w, h) / 200,
                     linecap="round")
    body += path(f"M0,{fmt(h * 0.88)} Q{fmt(w * 0.5)},{fmt(h * 0.8)} {fmt(w)},{fmt(h * 0.9)} L{fmt(w)},{fmt(h)} "
                 f"L0,{fmt(h)}Z", "#f4d58d")
    body += group(m.sun("#ffd54a", "#ffe082"), w * 0.82, h * 0.16, scale=min(w, h) / 700)
    return body


def wave_line(w, y, amplitude, period):
    d = f"M0,{fmt(y)}"
    x = 0
    while x < w:
        d += f" q{fmt(period / 4)},{fmt(-amplitude)} {fmt(period / 2)},0 t{fmt(period / 2)},0"
        x += period
    return d


def scene_watermelon(defs, w, h):
    body = fill_gradient(defs, w, h, "#ff6f8e", "#e0405f")
    body += sprinkle(w, h, 200, 81, lambda a, b: m.slice_("#2e8b3a", "#ff3d5a", "#1a1a1a"), (0.55, 0.9),
                     opacity=0.6, turn=40, behind=("#ff6f8e", "#e0405f"))
    return body


def scene_summer(defs, w, h):
    body = fill_gradient(defs, w, h, "#ff9a3c", "#ff5e62")
    body += group(tinted(m.sun("#ffe066", "#fff3b0"), "#ff8a48", 0.35), w * 0.5, h * 0.35, scale=min(w, h) / 160)
    body += sprinkle(w, h, 260, 91, lambda a, b: m.star("#fff3b0", 8, 0.5), (0.1, 0.25), opacity=0.6, behind=("#ff9a3c", "#ff5e62"))
    return body


def scene_chocolate(defs, w, h):
    body = rect(0, 0, w, h, "#3b1f12")
    side = min(w, h) / 6
    y = 0
    while y < h:
        x = 0
        while x < w:
            body += group(m.chocolate_square("#4a2816", "#5a3220"), x + side / 2, y + side / 2,
                          scale=side / 100)
            x += side
        y += side
    return body + glow(defs, w, h, "#000000", 0.35)


def scene_emoji(defs, w, h):
    body = fill_gradient(defs, w, h, "#ffcc33", "#ff9f1c")
    body += sprinkle(w, h, 220, 101, lambda a, b: m.smiley("#ffe066", "#8a5a00"), (0.55, 0.85), opacity=0.7, behind=("#ffcc33", "#ff9f1c"))
    return body


def scene_olympics(defs, w, h):
    body = fill_gradient(defs, w, h, "#0a4ea8", "#062f66")
    colours = ["#0081c8", "#ffffff", "#ee334e", "#fcb131", "#00a651"]
    body += sprinkle(w, h, 360, 111, lambda a, b: m.rings(colours), (0.8, 1.0), opacity=0.35, turn=10, behind=("#0a4ea8", "#062f66"))
    return body


def scene_cat_prints(defs, w, h):
    body = fill_gradient(defs, w, h, "#e3c18f", "#cfa56b")
    body += sprinkle(w, h, 170, 121, lambda a, b: m.paw("#a87b45"), (0.4, 0.6), opacity=0.8, turn=40,
                     behind=("#e3c18f", "#cfa56b"))
    return body


def scene_dog_symbols(defs, w, h):
    body = fill_gradient(defs, w, h, "#6b4226", "#3e2414")
    body += sprinkle(w, h, 200, 131, lambda a, b: m.bone("#f5e6c8") if a < 0.5 else m.paw("#c99a66"),
                     (0.45, 0.7), opacity=0.55, turn=60, behind=("#6b4226", "#3e2414"))
    return body


def scene_autumn(defs, w, h):
    body = fill_gradient(defs, w, h, "#7a2e0e", "#3d1606")
    colours = ["#e65100", "#f9a825", "#c62828", "#ff8f00"]
    body += sprinkle(w, h, 190, 141, lambda a, b: m.leaf(colours[int(a * 4)], "#5d2a0a"), (0.5, 0.9),
                     opacity=0.75, turn=90, behind=("#7a2e0e", "#3d1606"))
    return body


def scene_coffee(defs, w, h):
    body = fill_gradient(defs, w, h, "#4b2c20", "#2a170f")
    body += sprinkle(w, h, 200, 151, lambda a, b: m.bean("#6f4430", "#2a170f") if a < 0.7
                     else m.cup("#d7b899", "#d7b899"), (0.4, 0.7), opacity=0.7, turn=60, behind=("#4b2c20", "#2a170f"))
    return body


def scene_animals(defs, w, h):
    body = fill_gradient(defs, w, h, "#2e7d32", "#1b4d1f")
    body += sprinkle(w, h, 210, 161, lambda a, b: m.paw("#a5d6a7") if a < 0.5 else m.leaf("#66bb6a", "#1b4d1f"),
                     (0.45, 0.75), opacity=0.55, turn=60, behind=("#2e7d32", "#1b4d1f"))
    return body


def scene_food(defs, w, h):
    body = fill_gradient(defs, w, h, "#f57c00", "#c43e00")
    fruits = [lambda: m.apple("#e53935", "#43a047"), lambda: m.apple("#9ccc65", "#2e7d32"),
              lambda: m.slice_("#2e8b3a", "#ff5a6e", "#1a1a1a"), lambda: m.popcorn("#fff4cf", "#f2c14e")]
    body += sprinkle(w, h, 210, 171, lambda a, b: fruits[int(a * 4)](), (0.45, 0.75), opacity=0.7, turn=40, behind=("#f57c00", "#c43e00"))
    return body


def scene_mens_symbols(defs, w, h):
    body = fill_gradient(defs, w, h, "#1f4e8c", "#0f2a52")
    body += sprinkle(w, h, 200, 181, lambda a, b: m.mars("#8fc1ff"), (0.45, 0.7), opacity=0.5, turn=20, behind=("#1f4e8c", "#0f2a52"))
    return body


def scene_halloween(defs, w, h):
    body = fill_gradient(defs, w, h, "#1a0d2e", "#3a1450")
    body += circle(w * 0.78, h * 0.2, min(w, h) * 0.12, "#f0e2b0")
    body += sprinkle(w, h, 260, 191, lambda a, b: m.bat("#0d0614"), (0.5, 0.8), opacity=0.9, turn=20, behind=("#1a0d2e", "#3a1450"))
    body += path(f"M0,{fmt(h * 0.9)} Q{fmt(w * 0.5)},{fmt(h * 0.82)} {fmt(w)},{fmt(h * 0.9)} L{fmt(w)},{fmt(h)} "
                 f"L0,{fmt(h)}Z", "#120818")
    for x in (0.12, 0.3, 0.7, 0.9):
        body += group(m.pumpkin("#ff7518", "#e8630a", "#3e6b1f"), w * x, h * 0.9,
                      scale=min(w, h) / 900)
    return body


def scene_led(defs, w, h):
    body = fill_gradient(defs, w, h, "#12103a", "#2a0f4a")
    step = min(w, h) / 20
    rng = random.Random(201)
    halo, light = "", ""
    y = step / 2
    while y < h:
        x = step / 2
        while x < w:
            level = 0.3 + 0.7 * rng.random()
            halo += circle(x, y, step * 0.42, mix("#5a4cff", "#1e1042", 0.3 * level))
            light += circle(x, y, step * 0.2, mix("#d6ccff", "#1e1042", level))
            x += step
        y += step
    return body + halo + light


def scene_christmas(defs, w, h):
    body = fill_gradient(defs, w, h, "#0e3b2a", "#8c1c1c")
    body += sprinkle(w, h, 200, 211, lambda a, b: m.snowflake("#ffffff") if a < 0.65
                     else m.tree("#2e8b57", "#5d3a1a", "#ffd54a"), (0.35, 0.7), opacity=0.45, turn=30, behind=("#0e3b2a", "#8c1c1c"))
    return body


def scene_usa(defs, w, h):
    stripe = h / 13
    body = rect(0, 0, w, h, "#74161f")
    for k in range(13):
        body += rect(0, k * stripe, w, stripe, "#74161f" if k % 2 == 0 else "#9d9d9d")
    body += rect(0, 0, w * 0.45, stripe * 7, "#272647")
    for r in range(5):
        for c in range(6):
            x = w * 0.45 * (c + 0.5 + (0.25 if r % 2 else 0)) / 6.25
            y = stripe * 7 * (r + 0.6) / 5.2
            body += polygon(star_points(x, y, stripe * 0.32, stripe * 0.13), "#a6a6a6")
    return body


def scene_bubbles(defs, w, h):
    body = fill_gradient(defs, w, h, "#1e88e5", "#0d47a1")
    body += sprinkle(w, h, 180, 221, lambda a, b: m.bubble(mix("#90caf9", "#1565c0", 0.35)), (0.2, 0.8), opacity=0.6, behind=("#1e88e5", "#0d47a1"))
    return body


def scene_grass(defs, w, h):
    body = fill_gradient(defs, w, h, "#2e7d32", "#124d17")
    rng = random.Random(231)
    blade = min(w, h) / 40
    for row in range(9):
        base = h * (0.2 + row * 0.1)
        x = -blade
        while x < w + blade:
            tall = blade * rng.uniform(2.5, 5)
            lean = rng.uniform(-blade, blade)
            colour = rng.choice(["#43a047", "#66bb6a", "#388e3c", "#7cb342"])
            body += polygon([(x, base), (x + blade, base), (x + blade / 2 + lean, base - tall)], colour)
            x += blade * 0.8
    return body + glow(defs, w, h, "#000000", 0.3)


def scene_party(defs, w, h):
    body = fill_gradient(defs, w, h, "#6a1b9a", "#283593")
    colours = ["#ffd54a", "#ff5f8f", "#58d6ff", "#9dff7a", "#ffffff"]
    body += sprinkle(w, h, 90, 241, lambda a, b: rect(-30, -12, 60, 24, colours[int(a * 5)], rx=4),
                     (0.3, 0.6), opacity=0.7, turn=90, behind=("#6a1b9a", "#283593"))
    body += sprinkle(w, h, 330, 242, lambda a, b: m.balloon(colours[int(b * 4)], "#ffffff"), (0.8, 1.1),
                     opacity=0.6, turn=15, behind=("#6a1b9a", "#283593"))
    return body


def scene_kimono(defs, w, h):
    body = rect(0, 0, w, h, "#e07f9a")
    scale_size = min(w, h) / 12
    row = 0
    y = -scale_size / 2
    while y < h + scale_size:
        x = -scale_size if row % 2 else -scale_size / 2
        while x < w + scale_size:
            body += group(m.kimono_wave("#f0a9bc", "#e07f9a"), x, y, scale=scale_size / 100)
            x += scale_size
        y += scale_size / 2
        row += 1
    return body


def scene_wall(defs, w, h):
    body = rect(0, 0, w, h, "#5a2a1c")
    bw, bh = min(w, h) / 8, min(w, h) / 20
    rng = random.Random(251)
    row = 0
    y = 0
    while y < h:
        x = -bw / 2 if row % 2 else 0
        while x < w:
            shade = rng.choice(["#8d3b24", "#9a4a2c", "#7f3420", "#a14f30"])
            body += rect(x + 3, y + 3, bw - 6, bh - 6, shade, rx=2)
            x += bw
        y += bh
        row += 1
    return body + glow(defs, w, h, "#000000", 0.4)


SCENES = {
    "colorLightBlue": plain("#5ab6ef", "#1f7fc0", "#bfe6ff"),
    "colorBlue": plain("#1d5fc2", "#0b2a6b", "#58a6ff"),
    "colorLightGreen": plain("#6ccf6a", "#2f8f3a", "#d4ffb0"),
    "colorDarkGreen": plain("#1f6b3a", "#0b3a1d", "#4fc27a"),
    "colorOrange": plain("#ff9a2e", "#d35400", "#ffe0a3"),
    "colorRed": plain("#e53935", "#8e1111", "#ff9e80"),
    "colorPink": plain("#f06292", "#ad1457", "#ffd1e3"),
    "colorViolet": plain("#7e57c2", "#37106b", "#d1b3ff"),
    "newYear": scene_new_year,
    "heartsRed": hearts("#b3001b", "#5c000e", ["#ff4d6d", "#ff8fa3", "#e0002b"]),
    "heartsPink": hearts("#f06292", "#b0306a", ["#ffd1e3", "#ff8fb3", "#ffffff"]),
    "womensDay": scene_womens_day,
    "popcorn": scene_popcorn,
    "fourLeafClovers": scene_clovers,
    "greenField": scene_green_field,
    "easter": scene_easter,
    "rainbow": scene_rainbow,
    "shoreline": scene_shoreline,
    "watermelon": scene_watermelon,
    "summer": scene_summer,
    "chocolate": scene_chocolate,
    "emoji": scene_emoji,
    "olympics": scene_olympics,
    "catPrints": scene_cat_prints,
    "dogSymbols": scene_dog_symbols,
    "autumn": scene_autumn,
    "coffee": scene_coffee,
    "animals": scene_animals,
    "food": scene_food,
    "mensSymbols": scene_mens_symbols,
    "halloween": scene_halloween,
    "LEDBlueViolet": scene_led,
    "christmas": scene_christmas,
    "USA": scene_usa,
    "bubbles": scene_bubbles,
    "grass": scene_grass,
    "party": scene_party,
    "kimono": scene_kimono,
    "wall": scene_wall,
}

