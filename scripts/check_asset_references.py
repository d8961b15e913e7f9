#!/usr/bin/env python3
"""Fails when a source names a picture or animation that is not among our assets.

Screens and view models name their pictures as "assets/images/<name>.svg" and their animations as
"assets/anim/<name>.json"; a typo or a forgotten file would otherwise show up only as an empty spot
on a screen at run time. Every such name in the given files (or the .qml, .js, .cpp and .h files
under the given folders) must exist under the assets folder.

    check_asset_references.py --assets src/app/assets src/app [more folders or files]

Exit status 0 when every named asset exists, 1 otherwise (each miss printed as file:line).
"""

import argparse
import re
import sys
from pathlib import Path

SOURCE_SUFFIXES = {".qml", ".js", ".cpp", ".h"}
# A complete name in quotes; names put together at run time ("avatar" + n + ".svg") cannot be
# checked here and are left alone.
REFERENCE = re.compile(r"""["'](?:qrc:/qt/qml/Wimsy/)?(assets/(?:images|anim)/[\w\-/]+\.(?:svg|json|png|jpg))["']""")


def sources(roots, assets_dir):
    for root in roots:
        if root.is_file():
            yield root
            continue
        for path in sorted(root.rglob("*")):
            if path.suffix in SOURCE_SUFFIXES and path.is_file() and assets_dir not in path.parents:
                yield path


def missing_references(roots, assets_dir):
    """[(file, line number, referenced path)] for every name without a file behind it."""
    misses = []
    for path in sources(roots, assets_dir):
        text = path.read_text(encoding="utf-8", errors="replace")
        for number, line in enumerate(text.splitlines(), start=1):
            for match in REFERENCE.finditer(line):
                reference = match.group(1)
                if not (assets_dir / reference.removeprefix("assets/")).is_file():
                    misses.append((path, number, reference))
    return misses


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--assets", required=True, type=Path, help="the folder that holds images/ and anim/")
    parser.add_argument("roots", nargs="+", type=Path, help="source folders or files to search")
    args = parser.parse_args()

    assets_dir = args.assets.resolve()
    if not assets_dir.is_dir():
        print(f"no assets folder at {assets_dir}", file=sys.stderr)
        return 1
    misses = missing_references([r.resolve() for r in args.roots], assets_dir)
    for path, number, reference in misses:
        print(f"{path}:{number}: names {reference}, which is not under {assets_dir}", file=sys.stderr)
    return 1 if misses else 0


if __name__ == "__main__":
    sys.exit(main())
