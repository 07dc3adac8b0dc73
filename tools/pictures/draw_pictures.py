#!/usr/bin/env python3
"""Draws the app's own pictures as SVG files into resources/.

Every picture is drawn here from simple shapes, in the app's palette (resources/assets/*.color), so that
the whole set keeps one look: line icons on a 24-unit grid with round ends for the tab, feature and button
pictures (drawn black: the screens tint them), flat cards for the stretchable backgrounds. Run it again
after a change and commit what it writes:

    python3 tools/pictures/draw_pictures.py

The pictures are the app's own work and carry the project's licence; nothing is taken from another app.
"""

import math
import os
import sys

ROOT = os.path.abspath(os.path.join(os.path.dirname(__file__), "..", ".."))
ASSETS = os.path.join(ROOT, "resources", "assets")
DESKTOP = os.path.join(ROOT, "resources", "desktop")

PRIMARY = "#1D74D8"
PRIMARY_LIGHT = "#46A6F2"
PRIMARY_DARK = "#0E4F9C"
SECONDARY = "#E8EEF5"
GREEN = "#24A148"
RED = "#D83A3A"
GREY = "#9AA6B4"
INK = "#1F2933"
GOLD = "#F5B50A"

written = []


def write(relative, text, root=ASSETS):
    path = os.path.join(root, relative)
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "w", encoding="utf-8") as f:
        f.write(text)
    written.append(os.path.relpath(path, ROOT))


def svg(width, height, body, view=None):
    view = view or f"0 0 {width} {height}"
    return (f'<svg xmlns="http://www.w3.org/2000/svg" width="{width}" height="{height}" viewBox="{view}">\n'
            f"{body}\n</svg>\n")


# ---- Line icons: shapes on a 24 x 24 grid, stroked black with round ends; the screens tint them.

def line_icon(size, shapes, stroke=2.0):
    body = (f'<g fill="none" stroke="#000000" stroke-width="{stroke}" stroke-linecap="round" '
            f'stroke-linejoin="round">\n{shapes}\n</g>')
    return svg(size, size, body, "0 0 24 24")


def person(cx, top, scale=1.0):
    r = 3.4 * scale
    head = f'<circle cx="{cx}" cy="{top + r}" r="{r}"/>'
    y = top + 2 * r + 1.6 * scale
    w = 6.2 * scale
    body = (f'<path d="M{cx - w},{y + 7 * scale} v-1.2 a{w * 0.8},{4.6 * scale} 0 0 1 {2 * w},0 '
            f'v1.2"/>')
    return head + body


def gear_path(cx, cy, outer, inner, teeth, hole):
    points = []
    for i in range(teeth * 2):
        a0 = math.pi * i / teeth
        r = outer if i % 2 == 0 else inner
        for da in (-0.22, 0.22):
            a = a0 + da * math.pi / teeth * 1.6
            points.append((cx + r * math.cos(a), cy + r * math.sin(a)))
    d = "M" + " L".join(f"{x:.2f},{y:.2f}" for x, y in points) + " Z"
    d += (f" M{cx + hole},{cy} a{hole},{hole} 0 1 0 {-2 * hole},0 a{hole},{hole} 0 1 0 {2 * hole},0 Z")
    return d


def star_points(cx, cy, outer, inner):
    pts = []
    for i in range(10):
        a = -math.pi / 2 + i * math.pi / 5
        r = outer if i % 2 == 0 else inner
        pts.append(f"{cx + r * math.cos(a):.2f},{cy + r * math.sin(a):.2f}")
    return " ".join(pts)


ICONS = {
    # Features: the tabs and the app-details rows.
    "podium": '<path d="M3,20 h18"/><rect x="9" y="7" width="6" height="13"/><rect x="3.5" y="11" width="5.5" '
              'height="9"/><rect x="15" y="14" width="5.5" height="6"/><path d="M12,2.5 l0.9,1.8 2,0.3 -1.45,1.4 '
              '0.35,2 -1.8,-0.95 -1.8,0.95 0.35,-2 -1.45,-1.4 2,-0.3 z" stroke-width="1.2"/>',
    "followers": person(9, 4) + '<path d="M16,5.2 a3.2,3.2 0 0 1 0,6.2"/><path d="M18,14.6 a5.5,4.4 0 0 1 3.2,'
                                '4.2 v1.2"/>',
    "following": person(9, 4) + '<path d="M19,6 v6 M16,9 h6"/>',
    "dashboard": '<rect x="3" y="3" width="8" height="10" rx="1.5"/><rect x="13" y="3" width="8" height="6" '
                 'rx="1.5"/><rect x="3" y="15" width="8" height="6" rx="1.5"/><rect x="13" y="11" width="8" '
                 'height="10" rx="1.5"/>',
    "posts": '<path d="M4,4 h16 a1.5,1.5 0 0 1 1.5,1.5 v10 a1.5,1.5 0 0 1 -1.5,1.5 h-9 l-4.5,4 v-4 h-2.5 '
             'a1.5,1.5 0 0 1 -1.5,-1.5 v-10 a1.5,1.5 0 0 1 1.5,-1.5 z"/><path d="M7,8.5 h10 M7,12.5 h6"/>',
    "clock": '<circle cx="12" cy="12" r="9"/><path d="M12,6.5 v5.5 l3.8,2.4"/>',
    "cloud": '<path d="M6,18 H18 A3.5,3.5 0 0 0 18.6,11.05 A5.5,5.5 0 0 0 8.1,9.6 A4.2,4.2 0 0 0 6,18 Z"/>',
    "matrix": ''.join(f'<circle cx="{x}" cy="{y}" r="{r}"/>' for x, y, r in
                      [(5, 5, 1.6), (12, 5, 2.2), (19, 5, 1.2), (5, 12, 2.2), (12, 12, 3), (19, 12, 1.6),
                       (5, 19, 1.2), (12, 19, 1.6), (19, 19, 2.2)]),
    "relationships": '<circle cx="8.5" cy="12" r="5.5"/><circle cx="15.5" cy="12" r="5.5"/>',
    "hashtag": '<path d="M9.5,3.5 l-2,17 M16.5,3.5 l-2,17 M4.5,9 h16 M3.5,15 h16"/>',
    "noads": '<rect x="3" y="6" width="18" height="12" rx="2"/><path d="M7.5,15 l2,-6 2,6 M8.2,13 h2.6 '
             'M14,9 v6 h1.4 a3,3 0 0 0 0,-6 z" stroke-width="1.5"/><path d="M3,21 L21,3"/>',
    "scanner": '<path d="M3,8 v-3 a2,2 0 0 1 2,-2 h3 M16,3 h3 a2,2 0 0 1 2,2 v3 M21,16 v3 a2,2 0 0 1 -2,2 h-3 '
               'M8,21 h-3 a2,2 0 0 1 -2,-2 v-3"/><path d="M6.5,12 h11"/>',
    "site": '<circle cx="11" cy="11" r="8"/><path d="M3,11 h16 M11,3 a12,12 0 0 1 0,16 a12,12 0 0 1 0,-16"/>'
            '<circle cx="18" cy="18" r="4" fill="#000000" stroke="none"/><path d="M16.2,18 l1.3,1.3 2.4,-2.6" '
            'stroke="#FFFFFF" stroke-width="1.4"/>',
    "socialcheck": person(9, 4) + '<path d="M15.5,12 l2.3,2.3 4.2,-4.6"/>',
    "account": '<rect x="2.5" y="5" width="19" height="14" rx="2"/><circle cx="8.5" cy="10.5" r="2.2"/>'
               '<path d="M5,16 a3.6,2.6 0 0 1 7,0 M14.5,10 h4 M14.5,14 h3"/>',
    "password": '<rect x="4.5" y="10.5" width="15" height="10.5" rx="2"/><path d="M8,10.5 v-3 a4,4 0 0 1 8,0 '
                'v3"/><circle cx="12" cy="15.7" r="1.3" fill="#000000"/>',
    "network": '<circle cx="12" cy="5" r="2.5"/><circle cx="5" cy="18" r="2.5"/><circle cx="19" cy="18" '
               'r="2.5"/><path d="M10.8,7.2 l-4.6,8.5 M13.2,7.2 l4.6,8.5 M7.5,18 h9"/>',
    "apps": '<rect x="3.5" y="3.5" width="7" height="7" rx="2"/><rect x="13.5" y="3.5" width="7" height="7" '
            'rx="2"/><rect x="3.5" y="13.5" width="7" height="7" rx="2"/><path d="M17,13.5 v7 M13.5,17 h7"/>',
    # Buttons and marks.
    "star": f'<polygon points="{star_points(12, 12.6, 9.6, 4.2)}"/>',
    "close": '<path d="M6.5,6.5 L17.5,17.5 M17.5,6.5 L6.5,17.5"/>',
    "search": '<circle cx="10.5" cy="10.5" r="6.5"/><path d="M15.4,15.4 L20.5,20.5"/>',
    "all": '<rect x="6.5" y="6.5" width="14" height="14" rx="2"/><path d="M3.5,16.5 v-11 a2,2 0 0 1 2,-2 h11"/>',
    "photo": '<rect x="3" y="5" width="18" height="14" rx="2"/><circle cx="8.5" cy="10" r="1.8"/>'
             '<path d="M4,18 l5.5,-5.5 3.5,3.5 2.5,-2.5 4.5,4.5"/>',
    "video": '<rect x="3" y="5" width="18" height="14" rx="2"/><path d="M10,9 v6 l5,-3 z"/>',
    "top": '<path d="M7,4 h10 v5 a5,5 0 0 1 -10,0 z M7,6 h-3 a3,3 0 0 0 3,4.5 M17,6 h3 a3,3 0 0 1 -3,4.5 '
           'M12,14 v4 M8,20.5 h8"/>',
    "heart": '<path d="M12,20 l-7.4,-7.6 a4.6,4.6 0 0 1 7.4,-5.4 a4.6,4.6 0 0 1 7.4,5.4 z"/>',
    "comment": '<path d="M12,4.5 c5,0 9,2.9 9,6.8 s-4,6.8 -9,6.8 c-1,0 -2,-0.1 -2.9,-0.4 l-4.6,2.4 1,-3.9 '
               'c-1.5,-1.3 -2.5,-3 -2.5,-4.9 c0,-3.9 4,-6.8 9,-6.8 z"/>',
    "share": '<path d="M6,15 v-7 a2,2 0 0 1 2,-2 h9 M14,3 l3,3 -3,3 M18,9 v7 a2,2 0 0 1 -2,2 h-9 M10,21 '
             'l-3,-3 3,-3"/>',
    "thumb": '<path d="M3,10.5 h4 v9.5 h-4 z M7,10.5 l3.6,-6.9 c1,-0.8 2.8,-0.3 2.7,1.6 l-0.5,3.8 h5.8 '
             'c1.3,0 2.2,1.2 1.9,2.4 l-1.5,7 c-0.3,1 -1.1,1.6 -2.1,1.6 h-9.9"/>',
    "box-comment": '<path d="M4,4.5 h16 a1.5,1.5 0 0 1 1.5,1.5 v9.5 a1.5,1.5 0 0 1 -1.5,1.5 h-9 l-4.5,3.5 v-3.5 '
                   'h-2.5 a1.5,1.5 0 0 1 -1.5,-1.5 v-9.5 a1.5,1.5 0 0 1 1.5,-1.5 z"/>',
    "forward": '<path d="M13,4.5 l7.5,6.5 -7.5,6.5 v-3.8 c-4.6,0 -7.6,1.4 -10,4.8 c0.7,-5.3 3.8,-9.2 10,-9.9 z"/>',
    "round-comment": '<path d="M12,3.5 a8.5,8.5 0 1 1 -4.3,15.8 l-4.2,1.2 1.2,-4.2 a8.5,8.5 0 0 1 7.3,-12.8 z"/>',
    "plane": '<path d="M21,3 L10.5,13.5 M21,3 l-6.5,18 -4,-7.5 -7.5,-4 z"/>',
    "send-out": '<path d="M12,3.5 v11 M7.5,8 L12,3.5 l4.5,4.5 M4.5,12.5 v6.5 a2,2 0 0 0 2,2 h11 a2,2 0 0 0 2,-2 '
                'v-6.5"/>',
    "rel-none": person(12, 3.5) + '<path d="M16.5,16.5 l4,4 M20.5,16.5 l-4,4" stroke-width="1.6"/>',
    "rel-follower": person(8, 3.5, 0.9) + '<path d="M14,12 h7 M18,9 l3,3 -3,3"/>',
    "rel-following": person(16, 3.5, 0.9) + '<path d="M10,12 h-7 M6,9 l-3,3 3,3"/>',
    "rel-mutual": person(12, 3.5, 0.85) + '<path d="M2.5,20.5 h4 M4.5,18.5 l-2,2 2,2 M21.5,20.5 h-4 M19.5,18.5 '
                                          'l2,2 -2,2" stroke-width="1.5"/>',
}

FEATURES = {
    "Velmorant": "podium", "Followers": "followers", "Following": "following", "Dashboard": "dashboard",
    "Lunderwick": "posts", "BestTimeToPost": "clock", "WordCloud": "cloud", "ZodIzevod": "matrix",
    "Relationships": "relationships", "Hashtags": "hashtag", "RemoveAdvertisings": "noads",
    "Scanner": "scanner", "SiteChecker": "site", "SocialAccountChecker": "socialcheck",
    "AccountChecker": "account", "PasswordChecker": "password", "Network": "network",
}
# The like, comment and share counts' icons of the top posts, by the platform's abbreviation; each platform
# has all three, as the rows ask for them whether or not they show them.
COUNT_ICONS = {
    "None": ("heart", "comment", "send-out"),
    "FB": ("thumb", "box-comment", "forward"),
    "IG": ("heart", "round-comment", "plane"),
    "TW": ("heart", "comment", "share"),
}
TAB_FEATURES = ["Velmorant", "Followers", "Following", "Dashboard", "Lunderwick", "BestTimeToPost",
                "WordCloud", "ZodIzevod"]


def draw_line_icons():
    for feature, icon in FEATURES.items():
        write(f"{feature}-Icon.svg", line_icon(30, ICONS[icon]))
    for feature in TAB_FEATURES:
        write(f"{feature}-TabIcon.svg", line_icon(25, ICONS[FEATURES[feature]], 1.8))
    for platform in ("None", "Facebook", "Instagram", "Twitter"):
        write(f"Platforms-{platform}-TabBarIcon.svg", line_icon(25, ICONS["apps"], 1.8))
    gear = (f'<path fill="#000000" fill-rule="evenodd" d="{gear_path(12, 12, 10.5, 7.8, 8, 3.4)}"/>')
    write("SettingsButton.svg", svg(24, 24, gear, "0 0 24 24"))
    write("RateAppButton.svg", line_icon(24, ICONS["star"], 2))
    write("CloseButton.svg", line_icon(24, ICONS["close"], 2.6))
    write("SearchBold.svg", line_icon(20, ICONS["search"], 3))
    for name, icon in (("TypeAll", "all"), ("TypePost", "posts"), ("TypePhoto", "photo"),
                       ("TypeVideo", "video"), ("OrderTop", "top"), ("OrderChronological", "clock")):
        write(f"Filter{name}.svg", line_icon(22, ICONS[icon], 2))
    write("MediaTypePhoto.svg", line_icon(24, ICONS["photo"], 2))
    write("MediaTypeVideo.svg", line_icon(24, ICONS["video"], 2))
    for platform, icons in COUNT_ICONS.items():
        for name, icon in zip(("Like", "Comment", "Share"), icons):
            write(f"{name}Icon-{platform}.svg", line_icon(16, ICONS[icon], 2.2))
    for word, icon in (("None", "rel-none"), ("Follower", "rel-follower"), ("Following", "rel-following"),
                       ("Mutual", "rel-mutual")):
        write(f"Relationship{word}Icon.svg", line_icon(20, ICONS[icon], 1.8))


# ---- Coloured marks and buttons.

def draw_marks():
    write("RankUp.svg", svg(16, 16, f'<path d="M8,2.5 L14,12.5 H2 Z" fill="{GREEN}" stroke="{GREEN}" '
                                    'stroke-width="1.5" stroke-linejoin="round"/>'))
    write("RankDown.svg", svg(16, 16, f'<path d="M8,13.5 L14,3.5 H2 Z" fill="{RED}" stroke="{RED}" '
                                      'stroke-width="1.5" stroke-linejoin="round"/>'))
    write("RankEqual.svg", svg(16, 16, f'<path d="M3,5.5 h10 M3,10.5 h10" stroke="{GREY}" stroke-width="2.4" '
                                       'stroke-linecap="round"/>'))
    write("RankNew.svg", svg(16, 16, f'<polygon points="{star_points(8, 8.5, 7.5, 3.3)}" fill="{GOLD}" '
                                     'stroke="#D99A00" stroke-width="0.8" stroke-linejoin="round"/>'))
    write("PlayMark.svg", svg(40, 40, '<circle cx="20" cy="20" r="18" fill="#000000" fill-opacity="0.45" '
                                      'stroke="#FFFFFF" stroke-width="2"/><path d="M16,12.5 L28,20 L16,27.5 Z" '
                                      'fill="#FFFFFF" stroke="#FFFFFF" stroke-width="1.5" stroke-linejoin="round"/>'))
    tiles = ''.join(f'<rect x="{x}" y="{y}" width="{w}" height="{h}" rx="1.8" fill="#FFFFFF"/>'
                    for x, y, w, h in ((4, 4, 11, 9), (17, 4, 7, 9), (4, 15, 7, 9), (13, 15, 11, 9)))
    write("ShareableContentButtonCollage.svg", svg(28, 28, tiles))
    write("ButtonGreen.svg", svg(44, 44, f'<defs><linearGradient id="g" x1="0" y1="0" x2="0" y2="1">'
                                         f'<stop offset="0" stop-color="#34B85A"/><stop offset="1" '
                                         f'stop-color="{GREEN}"/></linearGradient></defs>'
                                         '<rect x="0.5" y="0.5" width="43" height="43" rx="10" fill="url(#g)" '
                                         'stroke="#1C8A3C" stroke-width="1"/>'))
    write("FanBarFill.svg", svg(40, 12, f'<defs><linearGradient id="g" x1="0" y1="0" x2="1" y2="0">'
                                        f'<stop offset="0" stop-color="{PRIMARY}"/><stop offset="1" '
                                        f'stop-color="{PRIMARY_LIGHT}"/></linearGradient></defs>'
                                        '<rect x="0" y="0" width="40" height="12" rx="6" fill="url(#g)"/>'))
    draw_score_meter()


def draw_score_meter():
    # The needle turns clockwise from pointing left; the scale it sweeps runs from 15 degrees below the left
    # horizontal over the top to 15 degrees below the right one: seven sectors of 30 degrees, one per text
    # of the meter, red (lowest) to green (highest). The arc's centre is the picture's (100, 100), where the
    # needle, pointing left from the centre of its own square, turns; its tip reaches the middle of the band.
    segments = []
    colours = [RED, "#E5632C", "#F0921C", GOLD, "#B5BE2E", "#6DB543", GREEN]
    cx, cy, r = 100, 100, 84
    sector = math.pi / 6
    first = math.pi - math.pi / 12
    for i, colour in enumerate(colours):
        # Small gaps between the sectors; the scale's two ends are where the lowest and highest scores are.
        a0 = first + i * sector + (0.02 if i > 0 else 0)
        a1 = first + (i + 1) * sector - (0.02 if i < len(colours) - 1 else 0)
        x0, y0 = cx + r * math.cos(a0), cy + r * math.sin(a0)
        x1, y1 = cx + r * math.cos(a1), cy + r * math.sin(a1)
        segments.append(f'<path d="M{x0:.2f},{y0:.2f} A{r},{r} 0 0 1 {x1:.2f},{y1:.2f}" stroke="{colour}" '
                        'stroke-width="22" fill="none"/>')
    ticks = []
    for i in range(15):
        a = first + i * sector / 2
        ticks.append(f'<path d="M{cx + 64 * math.cos(a):.2f},{cy + 64 * math.sin(a):.2f} '
                     f'L{cx + 58 * math.cos(a):.2f},{cy + 58 * math.sin(a):.2f}" stroke="{GREY}" '
                     'stroke-width="2" stroke-linecap="round"/>')
    # Tall enough for the ends' outer corners (about y 125) below the centre.
    write("ScoreMeter.svg", svg(200, 126, "".join(segments) + "".join(ticks)))
    write("ScoreMeterNeedle.svg", svg(200, 200, f'<path d="M16,100 L100,94 L100,106 Z" fill="{INK}"/>'
                                                f'<circle cx="100" cy="100" r="10" fill="{INK}"/>'
                                                '<circle cx="100" cy="100" r="4" fill="#FFFFFF"/>'))


# ---- Stretchable backgrounds and patterns.

def card(width, height, fill, stroke, radius, inset=1.5, shadow=True):
    body = ""
    if shadow:
        body += (f'<rect x="{inset}" y="{inset + 1.5}" width="{width - 2 * inset}" height="{height - 2 * inset - 1}" '
                 f'rx="{radius}" fill="#000000" fill-opacity="0.08"/>')
    body += (f'<rect x="{inset}" y="{inset}" width="{width - 2 * inset}" height="{height - 2 * inset - 1}" '
             f'rx="{radius}" fill="{fill}" stroke="{stroke}" stroke-width="1"/>')
    return svg(width, height, body)


def draw_backgrounds():
    write("BgPattern.svg", svg(24, 24, f'<rect width="24" height="24" fill="{SECONDARY}"/>'
                                       '<circle cx="6" cy="6" r="1.1" fill="#D3DCE7"/>'
                                       '<circle cx="18" cy="18" r="1.1" fill="#D3DCE7"/>'))
    write("ShadingPattern.svg", svg(8, 8, '<rect width="8" height="8" fill="#F4F6F9"/>'
                                          f'<path d="M-2,2 L2,-2 M0,8 L8,0 M6,10 L10,6" stroke="{GREY}" '
                                          'stroke-width="1.2"/>'))
    # Cap insets 0 / 100 / 0 / 100: the middle column and the full height stretch.
    write("ListItemBg.svg", svg(240, 60, '<rect width="240" height="60" fill="#FFFFFF"/>'
                                         '<rect y="59" width="240" height="1" fill="#DCE3EC"/>'))
    write("ListItemBgSelected.svg", svg(240, 60, '<rect width="240" height="60" fill="#DCEBFB"/>'
                                                 f'<rect width="4" height="60" fill="{PRIMARY}"/>'
                                                 '<rect y="59" width="240" height="1" fill="#C5D6EA"/>'))
    # Cap insets 40 / 40 / 35 / 35.
    write("NewsListItemBg.svg", card(96, 96, "#FFFFFF", "#DCE3EC", 10, 4))
    write("ListItemEmptyBg.svg", card(96, 96, "#F7F9FC", "#DCE3EC", 10, 4))
    # Cap insets 8 on every side.
    write("UserDetailTextBg.svg", svg(24, 24, '<rect x="0.5" y="0.5" width="23" height="23" rx="6" '
                                              f'fill="#FFFFFF" stroke="{PRIMARY}" stroke-width="1"/>'))
    write("UserDetailTextBgSelected.svg", svg(24, 24, '<rect x="0.5" y="0.5" width="23" height="23" rx="6" '
                                                      'fill="#F2F5F9" stroke="#DCE3EC" stroke-width="1"/>'))
    # Cap insets 0 / 30 / 0 / 20: a speech bubble whose tail sits in the left cap.
    for name, height in (("TextViewBg", 60), ("TextViewBg120", 120)):
        tail = height / 2
        bubble = (f'<path d="M14,4 H56 a3,3 0 0 1 3,3 V{height - 7} a3,3 0 0 1 -3,3 H14 a3,3 0 0 1 -3,-3 '
                  f'V{tail + 6} L4,{tail} L11,{tail - 6} V7 a3,3 0 0 1 3,-3 Z" fill="#FFFFFF" stroke="#C9D3DF" '
                  'stroke-width="1"/>')
        write(f"{name}.svg", svg(60, height, bubble))
    # Popover frame: cap insets 49 / 46 / 49 / 45, arrows 35 x 19.
    frame = ('<rect x="6" y="7" width="88" height="88" rx="12" fill="#000000" fill-opacity="0.10"/>'
             '<rect x="6" y="5" width="88" height="88" rx="12" fill="#FFFFFF" stroke="#DCE3EC"/>')
    write("PopoverBg.svg", svg(100, 100, frame))
    arrow = '<path d="M0,19 L17.5,0.5 L35,19 Z" fill="#FFFFFF"/>'
    write("PopoverArrowTop.svg", svg(35, 19, arrow))
    write("PopoverArrowBottom.svg", svg(35, 19, f'<g transform="rotate(180 17.5 9.5)">{arrow}</g>'))
    write("PopoverArrowLeft.svg", svg(19, 35, f'<g transform="translate(0 35) rotate(-90)">{arrow}</g>'))
    write("PopoverArrowRight.svg", svg(19, 35, f'<g transform="translate(19 0) rotate(90)">{arrow}</g>'))


# ---- The app's icon and the catalogue's pictures.

def app_mark(colour="#FFFFFF"):
    # Three rising bars and the line of followers climbing over them: the app's mark, on a 100-unit square.
    return (f'<g fill="{colour}"><rect x="24" y="58" width="13" height="22" rx="4"/>'
            '<rect x="43.5" y="47" width="13" height="33" rx="4"/><rect x="63" y="36" width="13" height="44" rx="4"/>'
            '<circle cx="30.5" cy="45" r="5.5"/><circle cx="50" cy="34" r="5.5"/><circle cx="69.5" cy="23" r="5.5"/>'
            '</g>'
            f'<path d="M30.5,45 L50,34 L69.5,23" fill="none" stroke="{colour}" stroke-width="4" '
            'stroke-linecap="round"/>')


def app_icon(size=512, pro=False):
    badge = ""
    if pro:
        badge = (f'<rect x="58" y="80" width="34" height="14" rx="7" fill="{GOLD}"/><text x="75" y="90.6" '
                 'font-family="DejaVu Sans" font-weight="bold" font-size="10" text-anchor="middle" '
                 f'fill="{INK}">PRO</text>')
    body = (f'<defs><linearGradient id="bg" x1="0" y1="0" x2="1" y2="1"><stop offset="0" stop-color="{PRIMARY_LIGHT}"/>'
            f'<stop offset="1" stop-color="{PRIMARY_DARK}"/></linearGradient></defs>'
            '<rect x="2" y="2" width="96" height="96" rx="22" fill="url(#bg)"/>' + app_mark() + badge)
    return svg(size, size, body, "0 0 100 100")


def bordered(inner_svg_body, size=120):
    # The catalogue's bordered icon: the icon on a white rim with a hairline, as icons sit in lists.
    return svg(size, size, '<rect x="1" y="1" width="98" height="98" rx="24" fill="#FFFFFF" stroke="#C9D3DF" '
                           f'stroke-width="1"/><g transform="translate(5 5) scale(0.9)">{inner_svg_body}</g>',
               "0 0 100 100")


def initial_body(letter, top, bottom):
    return (f'<defs><linearGradient id="bg" x1="0" y1="0" x2="1" y2="1"><stop offset="0" stop-color="{top}"/>'
            f'<stop offset="1" stop-color="{bottom}"/></linearGradient></defs>'
            '<rect x="2" y="2" width="96" height="96" rx="22" fill="url(#bg)"/>'
            '<text x="50" y="70" font-family="DejaVu Sans" font-weight="bold" font-size="58" text-anchor="middle" '
            f'fill="#FFFFFF">{letter}</text>')


def promo(title_body, top, bottom):
    # The promotion picture: the icon on a wide band of the app's colour with a few soft circles.
    return svg(320, 180, f'<defs><linearGradient id="band" x1="0" y1="0" x2="1" y2="1"><stop offset="0" '
                         f'stop-color="{top}"/><stop offset="1" stop-color="{bottom}"/></linearGradient></defs>'
                         '<rect width="320" height="180" rx="14" fill="url(#band)"/>'
                         '<circle cx="270" cy="30" r="60" fill="#FFFFFF" fill-opacity="0.10"/>'
                         '<circle cx="40" cy="170" r="50" fill="#FFFFFF" fill-opacity="0.08"/>'
                         '<g transform="translate(110 40) scale(1)"><rect width="100" height="100" rx="24" '
                         f'fill="#FFFFFF" fill-opacity="0.18"/>{title_body}</g>')


CATALOGUE = [
    # resource folder, colour top, colour bottom, initial (none: the app's own mark), pro
    ("Velmorant/App-Twitter", PRIMARY_LIGHT, PRIMARY_DARK, None, False),
    ("Velmorant/App-Twitter-Pro", PRIMARY_LIGHT, PRIMARY_DARK, None, True),
    ("Velmorant/App-Instagram", "#C35BD0", "#7B2FA8", None, False),
    ("Velmorant/App-Facebook", "#5B7FD6", "#2D4C9C", None, False),
    ("Tagorelle/App-Instagram", "#2BC2A8", "#0F7F6C", "T", False),
    ("Tagorelle/App-Twitter", "#2BC2A8", "#0F7F6C", "T", False),
    ("Secuvant", "#8A6CE0", "#4B2F9E", "S", False),
]


def draw_catalogue():
    write("com.kelvor.velmorant.svg", app_icon(), DESKTOP)
    write("AppIcon.svg", app_icon(256))
    for folder, top, bottom, letter, pro in CATALOGUE:
        if letter is None:
            inner = (f'<defs><linearGradient id="bg" x1="0" y1="0" x2="1" y2="1"><stop offset="0" '
                     f'stop-color="{top}"/><stop offset="1" stop-color="{bottom}"/></linearGradient></defs>'
                     '<rect x="2" y="2" width="96" height="96" rx="22" fill="url(#bg)"/>' + app_mark())
            if pro:
                inner += (f'<rect x="58" y="80" width="34" height="14" rx="7" fill="{GOLD}"/><text x="75" '
                          'y="90.6" font-family="DejaVu Sans" font-weight="bold" font-size="10" '
                          f'text-anchor="middle" fill="{INK}">PRO</text>')
            mark = app_mark()
            tab = svg(25, 25, app_mark("#000000"), "10 10 80 80")
        else:
            inner = initial_body(letter, top, bottom)
            mark = (f'<text x="50" y="70" font-family="DejaVu Sans" font-weight="bold" font-size="58" '
                    f'text-anchor="middle" fill="#FFFFFF">{letter}</text>')
            tab = svg(25, 25, '<rect x="10" y="10" width="80" height="80" rx="20" fill="none" stroke="#000000" '
                              'stroke-width="8"/><text x="50" y="70" font-family="DejaVu Sans" font-weight="bold" '
                              f'font-size="54" text-anchor="middle" fill="#000000">{letter}</text>', "0 0 100 100")
        write(f"{folder}/BorderedIcon.svg", bordered(inner))
        write(f"{folder}/TabIcon.svg", tab)
        write(f"{folder}/Image.svg", promo(mark, top, bottom))
        write(f"{folder}/MainColor.color", bottom + "\n")


def main():
    draw_line_icons()
    draw_marks()
    draw_backgrounds()
    draw_catalogue()
    for path in written:
        print(path)
    return 0


if __name__ == "__main__":
    sys.exit(main())
