#!/usr/bin/env python3
"""Turns the message catalogue's language files into C++.

Each language is one JSON object, <source-dir>/<code>.json, mapping keys to texts. The first language
given is the reference (English): it fixes the keys, their order and their placeholders. Every
other language must define exactly the same keys, and each of its texts must carry the same
placeholders ("%@" for a text, "%d" for a whole number) as the reference text, because the caller
fills them without knowing the language. Any difference fails the build with one line per fault.

Output, under <output-dir>/l10n/:
  AppLocalizations.h / .cpp           the abstract catalogue: one accessor per key, lookup by key
                                      name, lookupAppLocalizations()
  AppLocalizations<Code>.h / .cpp     one implementation per language

With --check-only nothing is written; the exit status tells whether the files are consistent.
"""

import argparse
import json
import keyword
import re
import sys
from pathlib import Path

PLACEHOLDER = re.compile(r"%[@d]")
KEY_NAME = re.compile(r"^[A-Za-z][A-Za-z0-9_]*$")
LANGUAGE_CODE = re.compile(r"^[a-z]{2,3}$")

# Names the catalogue class already uses for itself; a key may not shadow them.
RESERVED_KEYS = {"text", "keys", "languageCode", "supportedLanguageCodes", "of"}

# C++ keywords that Python's keyword list does not share.
CPP_KEYWORDS = {
    "alignas", "alignof", "and_eq", "asm", "auto", "bitand", "bitor", "bool", "case", "catch", "char",
    "char8_t", "char16_t", "char32_t", "compl", "concept", "const", "consteval", "constexpr",
    "constinit", "const_cast", "co_await", "co_return", "co_yield", "decltype", "default", "delete",
    "do", "double", "dynamic_cast", "enum", "explicit", "export", "extern", "float", "friend", "goto",
    "inline", "int", "long", "mutable", "namespace", "new", "noexcept", "not_eq", "nullptr",
    "operator", "or_eq", "private", "protected", "public", "register", "reinterpret_cast",
    "requires", "short", "signed", "sizeof", "static", "static_assert", "static_cast", "struct",
    "switch", "template", "this", "thread_local", "throw", "typedef", "typeid", "typename", "union",
    "unsigned", "using", "virtual", "void", "volatile", "wchar_t", "xor", "xor_eq",
}


class CatalogueError(Exception):
    pass


def read_language(path):
    """The file's (key, text) pairs in file order; duplicate keys and non-text values are faults."""
    faults = []

    def pairs_without_duplicates(pairs):
        seen = set()
        for key, _ in pairs:
            if key in seen:
                faults.append(f'{path.name}: key "{key}" is defined more than once')
            seen.add(key)
        return pairs

    try:
        with path.open(encoding="utf-8") as f:
            pairs = json.load(f, object_pairs_hook=pairs_without_duplicates)
    except FileNotFoundError:
        raise CatalogueError(f"{path.name}: missing (every language needs its file)")
    except (json.JSONDecodeError, UnicodeDecodeError) as e:
        raise CatalogueError(f"{path.name}: not valid UTF-8 JSON: {e}")
    if not isinstance(pairs, list):
        raise CatalogueError(f"{path.name}: must be one JSON object of key to text")
    for key, value in pairs:
        if not isinstance(value, str):
            faults.append(f'{path.name}: the value of "{key}" is not a text')
    if faults:
        raise CatalogueError("\n".join(faults))
    return dict(pairs), [key for key, _ in pairs]


def placeholders(text):
    return sorted(PLACEHOLDER.findall(text))


def check_reference(code, texts, order):
    faults = []
    if not texts:
        faults.append(f"{code}.json: has no keys")
    for key in order:
        if not KEY_NAME.match(key) or keyword.iskeyword(key) or key in CPP_KEYWORDS or key in RESERVED_KEYS:
            faults.append(f'{code}.json: key "{key}" cannot name an accessor')
        found = PLACEHOLDER.findall(texts[key])
        if len(found) > 1 and len(set(found)) > 1:
            faults.append(f'{code}.json: "{key}" mixes placeholders {found}; a text carries one kind at most')
    return faults


def check_language(code, texts, reference_code, reference):
    faults = []
    for key in reference:
        if key not in texts:
            faults.append(f'{code}.json: missing key "{key}"')
    for key in texts:
        if key not in reference:
            faults.append(f'{code}.json: extra key "{key}" that {reference_code}.json does not define')
    for key, reference_text in reference.items():
        if key in texts and placeholders(texts[key]) != placeholders(reference_text):
            faults.append(
                f'{code}.json: "{key}" has placeholders {placeholders(texts[key])} '
                f'but {reference_code}.json has {placeholders(reference_text)}'
            )
    return faults


def load_catalogue(source_dir, languages):
    faults = []
    for code in languages:
        if not LANGUAGE_CODE.match(code):
            faults.append(f'"{code}" is not a language code')
    if len(set(languages)) != len(languages):
        faults.append("a language is listed twice")
    if faults:
        raise CatalogueError("\n".join(faults))

    reference_code = languages[0]
    reference, order = read_language(source_dir / f"{reference_code}.json")
    faults.extend(check_reference(reference_code, reference, order))
    catalogue = {reference_code: reference}
    for code in languages[1:]:
        try:
            texts, _ = read_language(source_dir / f"{code}.json")
        except CatalogueError as e:
            faults.append(str(e))
            continue
        faults.extend(check_language(code, texts, reference_code, reference))
        catalogue[code] = texts
    if faults:
        raise CatalogueError("\n".join(faults))
    return catalogue, order


def cpp_string(text):
    """A C++ string literal for QStringLiteral: ASCII only, everything else as universal names."""
    out = []
    for ch in text:
        point = ord(ch)
        if ch == "\\":
            out.append("\\\\")
        elif ch == '"':
            out.append('\\"')
        elif ch == "\n":
            out.append("\\n")
        elif ch == "\t":
            out.append("\\t")
        elif 0x20 <= point < 0x7F:
            out.append(ch)
        elif point < 0x20 or point == 0x7F:
            raise CatalogueError(f"control character U+{point:04X} in a text")
        elif point <= 0xFFFF:
            out.append(f"\\u{point:04X}")
        else:
            out.append(f"\\U{point:08X}")
    return '"' + "".join(out) + '"'


def class_name(code):
    return "AppLocalizations" + code[0].upper() + code[1:]


GENERATED = "// Generated from src/app/l10n/*.json by generate_localizations.py. Do not edit.\n"


def interface_header(languages, order):
    accessors = "\n".join(f"    virtual QString {key}() const = 0;" for key in order)
    return f"""{GENERATED}#pragma once

#include <QObject>
#include <QString>
#include <QStringList>
#include <QStringView>

#include <memory>

// The message catalogue: every text the user sees, by key, in one language. Implementations hold
// no state; each load makes a new one.
class AppLocalizations {{
public:
    virtual ~AppLocalizations() = default;

    // The language of these texts, as one of supportedLanguageCodes().
    virtual QString languageCode() const = 0;

    // The text of a key given by name, for tables that map codes to keys; empty for an unknown key.
    QString text(QStringView key) const;
    bool contains(QStringView key) const;

    // The catalogue of the caller's localisation scope: the language chosen for the screens.
    static std::shared_ptr<const AppLocalizations> of(const QObject* context = nullptr);

    // In declaration order; the first is the fallback.
    static const QStringList& supportedLanguageCodes();
    // In catalogue order.
    static const QStringList& keys();

{accessors}
}};

// The implementation for the locale's language (region and script ignored, deprecated codes
// replaced). Throws UnsupportedLocaleException, naming the locale, when the language is not one of
// supportedLanguageCodes(); ask AppLocalizationsDelegate::isSupported first.
std::shared_ptr<const AppLocalizations> lookupAppLocalizations(const QString& locale);
"""


def interface_source(languages, order):
    includes = "\n".join(f'#include "l10n/{class_name(code)}.h"' for code in languages)
    table = "\n".join(f"    {{u\"{key}\", &AppLocalizations::{key}}}," for key in sorted(order))
    codes = ", ".join(f'QStringLiteral("{code}")' for code in languages)
    key_list = "\n".join(f'        QStringLiteral("{key}"),' for key in order)
    lookups = "\n".join(
        f'    if (code == u"{code}")\n        return std::make_shared<{class_name(code)}>();' for code in languages
    )
    return f"""{GENERATED}#include "l10n/AppLocalizations.h"

{includes}
#include "l10n/LanguageCode.h"
#include "l10n/UnsupportedLocaleException.h"

#include <algorithm>
#include <iterator>

namespace {{

struct KeyAccessor {{
    QStringView key;
    QString (AppLocalizations::*text)() const;
}};

// Sorted by key for binary search.
const KeyAccessor kAccessors[] = {{
{table}
}};

const KeyAccessor* findAccessor(QStringView key)
{{
    const auto* found = std::lower_bound(std::begin(kAccessors), std::end(kAccessors), key,
                                         [](const KeyAccessor& entry, QStringView wanted) {{ return entry.key < wanted; }});
    if (found == std::end(kAccessors) || found->key != key)
        return nullptr;
    return found;
}}

}} // namespace

QString AppLocalizations::text(QStringView key) const
{{
    const KeyAccessor* accessor = findAccessor(key);
    return accessor ? (this->*accessor->text)() : QString();
}}

bool AppLocalizations::contains(QStringView key) const
{{
    return findAccessor(key) != nullptr;
}}

const QStringList& AppLocalizations::supportedLanguageCodes()
{{
    static const QStringList codes{{{codes}}};
    return codes;
}}

const QStringList& AppLocalizations::keys()
{{
    static const QStringList keys{{
{key_list}
    }};
    return keys;
}}

std::shared_ptr<const AppLocalizations> lookupAppLocalizations(const QString& locale)
{{
    const QString code = LanguageCode::of(locale);
{lookups}
    throw UnsupportedLocaleException(QStringLiteral("no message catalogue for the locale \\"") + locale
                                     + QStringLiteral("\\""));
}}
"""


def language_header(code, order):
    name = class_name(code)
    overrides = "\n".join(f"    QString {key}() const override;" for key in order)
    return f"""{GENERATED}#pragma once

#include "l10n/AppLocalizations.h"

class {name} final : public AppLocalizations {{
public:
    QString languageCode() const override;

{overrides}
}};
"""


def language_source(code, texts, order):
    name = class_name(code)
    bodies = "\n\n".join(
        f"QString {name}::{key}() const\n{{\n    return QStringLiteral({cpp_string(texts[key])});\n}}" for key in order
    )
    return f"""{GENERATED}#include "l10n/{name}.h"

QString {name}::languageCode() const
{{
    return QStringLiteral("{code}");
}}

{bodies}
"""


def write_if_changed(path, content):
    # Unchanged files keep their time stamp, so a build after an edit of one language recompiles
    # only that language.
    if path.exists() and path.read_text(encoding="utf-8") == content:
        return
    path.write_text(content, encoding="utf-8")


def generate(catalogue, order, languages, output_dir):
    target = output_dir / "l10n"
    target.mkdir(parents=True, exist_ok=True)
    write_if_changed(target / "AppLocalizations.h", interface_header(languages, order))
    write_if_changed(target / "AppLocalizations.cpp", interface_source(languages, order))
    for code in languages:
        write_if_changed(target / f"{class_name(code)}.h", language_header(code, order))
        write_if_changed(target / f"{class_name(code)}.cpp", language_source(code, catalogue[code], order))


def main(argv):
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--source-dir", required=True, type=Path, help="folder of the <code>.json files")
    parser.add_argument("--output-dir", type=Path, help="where l10n/*.h and l10n/*.cpp go")
    parser.add_argument("--check-only", action="store_true", help="check the files, write nothing")
    parser.add_argument("languages", nargs="+", help="language codes, the reference (fallback) first")
    args = parser.parse_args(argv)
    if not args.check_only and args.output_dir is None:
        parser.error("--output-dir is required unless --check-only is given")
    try:
        catalogue, order = load_catalogue(args.source_dir, args.languages)
        if not args.check_only:
            generate(catalogue, order, args.languages, args.output_dir)
    except CatalogueError as e:
        print("Message catalogue check failed:", file=sys.stderr)
        print(e, file=sys.stderr)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
