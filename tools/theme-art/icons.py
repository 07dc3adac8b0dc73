"""Button icons (shown left of a theme button's title, in the title's colour) and particle pictures."""

import motifs as m
from svg import circle, document, group, polygon, rect, star_points

ICON = 28
PARTICLE = 64


def icon(body):
    return document(ICON, ICON, group(body, ICON / 2, ICON / 2, scale=ICON / 100))


def particle(body):
    return document(PARTICLE, PARTICLE, group(body, PARTICLE / 2, PARTICLE / 2, scale=PARTICLE / 110))


def sparkle(fill):
    return polygon(star_points(0, 0, 48, 14, 4), fill) + polygon(star_points(30, -30, 14, 4, 4), fill)


def flag():
    stripe = 64 / 7
    body = ""
    for k in range(7):
        body += rect(-46, -32 + k * stripe, 92, stripe, "#b22234" if k % 2 == 0 else "#ffffff")
    body += rect(-46, -32, 40, stripe * 4, "#3c3b6e")
    body += polygon(star_points(-26, -14, 10, 4), "#ffffff")
    return body


BUTTON_ICONS = {
    "ShareableContentButtonZodIzevod": lambda: icon(sparkle("#ffffff")),
    "ShareableContentButtonZodIzevodVariant": lambda: icon(
        circle(0, 0, 46, "none", stroke="#ffffff", stroke_width=8) + group(sparkle("#ffffff"), scale=0.6)),
    "ShareableContentButtonWordCloud": lambda: icon(m.cloud("#ffffff")),
    "ShareableContentButtonHalloween": lambda: icon(m.pumpkin("#000000", "#000000", "#000000")),
    "ShareableContentButtonGift": lambda: icon(m.gift("#ffffff", "#ffd54a")),
    "ShareableContentButtonUSA": lambda: icon(flag()),
}

PARTICLES = {
    "ShareableContentParticleLike": lambda: particle(m.heart("#ff3b6b")),
    "ShareableContentParticleBat": lambda: particle(m.bat("#1a0d2e")),
    "ZodIzevodParticleLike": lambda: particle(m.like("#1d9bf0")),
}
