#!/usr/bin/env python3
"""Writes the theme pictures (backgrounds, template silhouettes, button icons, particles) as SVG files into
resources/themes/images, where the build puts them into the app's resources. The output is the same on
every run, so the files are kept in the repository and the build needs no Python.

    tools/theme-art/generate.py            write the pictures
    tools/theme-art/generate.py --check    exit 1 when a kept picture differs from what this writes
"""

import argparse
import os
import sys

import backgrounds
import icons
import shapes
from svg import Defs, document

HERE = os.path.dirname(os.path.abspath(__file__))
OUT = os.path.normpath(os.path.join(HERE, "..", "..", "resources", "themes", "images"))

PHOTO = (1200, 1200)
VIDEO = (900, 720)

# The grids the layout places words in (a space is a blocked cell): each silhouette must cover them.
HEART_CELLS = ["", "", "    ██        ██    ", "  ██████    ██████  ", " ████████  ████████ "] + \
    [" ██████████████████ "] * 4 + ["  █████████████████ ", "  ████████████████  ", "   ██████████████   ",
                                    "    ████████████    ", "     ██████████     ", "      ████████      ",
                                    "       ██████       ", "         ██         "]
CLOUD_CELLS = ["", "", "", "", "          █████     ", "         ███████    ", "     ████████████   ",
               "    █████████████   ", "   ██████████████   ", "   ██████████████   ", "  ████████████████  "] + \
    [" ██████████████████ "] * 4 + ["  ████████████████  ", "    ████████████    "]


def background_name(preset, video):
    return "ShareableContentBg" + preset[0].upper() + preset[1:] + ("Video" if video else "")


def pictures():
    for preset, scene in backgrounds.SCENES.items():
        for video, (w, h) in ((False, PHOTO), (True, VIDEO)):
            defs = Defs()
            body = scene(defs, w, h)
            yield background_name(preset, video), document(w, h, body, defs.text())
    for name, grid in (("WordCloudShapeHeart", HEART_CELLS), ("WordCloudShapeCloud", CLOUD_CELLS)):
        outlines = shapes.SHAPES[name]()
        missed = shapes.uncovered_cells(outlines, grid)
        if missed:
            sys.exit(f"{name} leaves usable cells uncovered: {missed}")
        yield name, shapes.svg(outlines)
    for table in (icons.BUTTON_ICONS, icons.PARTICLES):
        for name, make in table.items():
            yield name, make()


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--check", action="store_true")
    args = parser.parse_args()
    os.makedirs(OUT, exist_ok=True)
    stale = []
    for name, text in pictures():
        target = os.path.join(OUT, name + ".svg")
        if args.check:
            try:
                with open(target, encoding="utf-8") as f:
                    if f.read() != text:
                        stale.append(name)
            except FileNotFoundError:
                stale.append(name)
        else:
            with open(target, "w", encoding="utf-8") as f:
                f.write(text)
    if stale:
        print("out of date: " + ", ".join(stale), file=sys.stderr)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
