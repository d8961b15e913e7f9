#!/usr/bin/env python3
"""Keeps the direction of dependencies in the App library.

The library is built in layers, lowest first; a folder may use only its own layer and the layers
below it, and a feature (features/<name>/) never uses another feature: features reach each other by
route and through services in the registry.

  1 core/   2 logging/ l10n/   3 backend/ messaging/ media/   4 discovery/   5 ui/
  6 features/<name>/   7 app/

What counts as a use: a C++ #include of a file of the library, a QML object, property type,
singleton or attached type defined by a QML file or a C++ QML element of the library, and a string
naming a library QML file ("features/splash/SplashScreen.qml", also inside a qrc: URL).

Usage: check_layers.py SRC_APP_DIR ; prints one line per offence, exits 1 if any.
"""
import pathlib
import re
import sys

LAYERS = {"core": 1, "logging": 2, "l10n": 2, "backend": 3, "messaging": 3, "media": 3, "discovery": 4,
          "ui": 5, "features": 6, "app": 7}
NAMES = {1: "core", 2: "logging/l10n", 3: "backend/messaging/media", 4: "discovery", 5: "ui", 6: "features",
         7: "app"}

INCLUDE = re.compile(r'^[ \t]*#[ \t]*include[ \t]*"([^"]+)"', re.M)
QML_FILE = re.compile(r'["\'](?:qrc:/qt/qml/Wimsy/)?((?:%s)/[\w/]+\.qml)["\']' % "|".join(LAYERS))
QML_ELEMENT = re.compile(r"\bQML_(?:NAMED_)?ELEMENT\b(?:\((\w+)\))?")
CPP_CLASS = re.compile(r"\b(?:class|struct)\s+(\w+)[^;{]*\{")
QML_TYPE_USE = re.compile(
    r"(?<![\w.])([A-Z]\w*)\s*\{|(?:property|required property|readonly property)\s+([A-Z]\w*)\s|(?<![\w.])([A-Z]\w*)\.")


def owner(relative):
    """(layer, feature name or None) of a path relative to src/app; None outside the layers."""
    parts = relative.parts
    if not parts or parts[0] not in LAYERS:
        return None
    feature = parts[1] if parts[0] == "features" and len(parts) > 2 else None
    return LAYERS[parts[0]], feature


def describe(unit):
    layer, feature = unit
    return "features/" + feature if feature else NAMES[layer]


def offence(source, target):
    """Why source may not use target, or None."""
    if source is None or target is None:
        return None
    if target[0] > source[0]:
        return "a higher layer"
    if source[0] == target[0] == LAYERS["features"] and source[1] != target[1]:
        return "another feature"
    return None


def strip_comments(text):
    text = re.sub(r"/\*.*?\*/", lambda m: re.sub(r"[^\n]", " ", m.group(0)), text, flags=re.S)
    return re.sub(r"//[^\n]*", "", text)


def qml_types(root):
    """Every QML type name the library defines, with the unit that defines it."""
    types = {}
    for path in root.rglob("*.qml"):
        types[path.stem] = owner(path.relative_to(root))
    for path in root.rglob("*.h"):
        text = strip_comments(path.read_text(errors="replace"))
        for match in QML_ELEMENT.finditer(text):
            if match.group(1):
                types[match.group(1)] = owner(path.relative_to(root))
                continue
            classes = [c for c in CPP_CLASS.finditer(text) if c.start() < match.start()]
            if classes:
                types[classes[-1].group(1)] = owner(path.relative_to(root))
    return types


def check(root):
    root = pathlib.Path(root)
    offences = []
    types = qml_types(root)
    for path in sorted(root.rglob("*")):
        if path.suffix not in (".h", ".cpp", ".qml", ".js") or not path.is_file():
            continue
        relative = path.relative_to(root)
        source = owner(relative)
        if source is None:
            continue
        text = strip_comments(path.read_text(errors="replace"))

        def report(position, what, target):
            why = offence(source, target)
            if why:
                line = text.count("\n", 0, position) + 1
                offences.append("src/app/%s:%d: %s uses %s (%s: %s)"
                                % (relative, line, describe(source), what, why, describe(target)))

        if path.suffix in (".h", ".cpp"):
            for match in INCLUDE.finditer(text):
                report(match.start(), '"%s"' % match.group(1), owner(pathlib.Path(match.group(1))))
        else:
            code = re.sub(r'"[^"\n]*"|\'[^\'\n]*\'', lambda m: '"' + " " * (len(m.group(0)) - 2) + '"', text)
            for match in QML_TYPE_USE.finditer(code):
                name = match.group(1) or match.group(2) or match.group(3)
                if name in types and name != path.stem:
                    report(match.start(), name, types[name])
        for match in QML_FILE.finditer(text):
            report(match.start(), match.group(1), owner(pathlib.Path(match.group(1))))
    return offences


def main(argv):
    if len(argv) != 2:
        print(__doc__)
        return 2
    offences = check(argv[1])
    for line in offences:
        print(line)
    return 1 if offences else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
