#!/usr/bin/env python3
"""Finds full-expressions that hold a co_await together with a lambda or a brace-initialised
aggregate temporary.

GCC 12 (Debian 12's compiler) destroys such a temporary twice when the expression suspends: a
lambda's captures or an aggregate's members are freed twice, which corrupts the heap far from the
cause. Give the temporary a name on a statement of its own, then co_await with it.

It also finds `co_return` of a member (`co_return m_cache;`, `co_return *m_cache;`): QCoro's
promise takes any non-const lvalue by forwarding reference and moves from it, so a cache handed out
so is empty on the next read. Return it through `std::as_const(...)`, which copies.

Usage: check_coroutine_temporaries.py DIR... ; prints every offending place, exits 1 if any.
"""
import pathlib
import re
import sys

LAMBDA = re.compile(r"\[[^\[\]]*\]\s*(\(|\{|->|mutable)")
# A brace-initialised temporary of one of our own types (Qt's classes all have constructors and are
# never aggregates, so Q-prefixed names are left alone).
AGGREGATE = re.compile(r"\b(?!Q[A-Z])([A-Z]\w*)(::\w+)*\s*\{")


def strip(text):
    """Blanks out comments, strings and character literals, keeping offsets."""
    out = list(text)
    i, n = 0, len(text)
    while i < n:
        c = text[i]
        if text.startswith("//", i):
            j = text.find("\n", i)
            j = n if j < 0 else j
        elif text.startswith("/*", i):
            j = text.find("*/", i + 2)
            j = n if j < 0 else j + 2
        elif c == 'R' and text.startswith('R"', i):
            m = re.match(r'R"([^(\s]*)\(', text[i:])
            end = text.find(")" + m.group(1) + '"', i) if m else -1
            j = n if end < 0 else end + len(m.group(1)) + 2
        elif c in "\"'":
            j = i + 1
            while j < n and text[j] != c:
                j += 2 if text[j] == "\\" else 1
            j += 1
            if c == "'" and i > 0 and text[i - 1].isalnum():  # digit separator
                i += 1
                continue
        else:
            i += 1
            continue
        for k in range(i, min(j, n)):
            if out[k] != "\n":
                out[k] = " "
        i = j
    return "".join(out)


MEMBER_RETURN = re.compile(r"\bco_return\s+\*?\s*(this\s*->\s*)?m_\w+\s*;")


def full_expression(code, at):
    """The span of the full-expression around offset `at`."""
    depth, start = 0, at
    while start > 0:
        c = code[start - 1]
        if c in ")]}":
            if c == "}" and depth == 0:
                break
            depth += 1
        elif c in "([{":
            if depth == 0:
                if c == "{":
                    break
            else:
                depth -= 1
        elif c == ";" and depth == 0:
            break
        start -= 1
    depth, end = 0, at
    while end < len(code):
        c = code[end]
        if c in "([{":
            depth += 1
        elif c in ")]}":
            if depth == 0:
                break
            depth -= 1
        elif c == ";" and depth == 0:
            break
        end += 1
    return start, end


def check(path):
    text = path.read_text(encoding="utf-8", errors="replace")
    code = strip(text)
    problems = []
    for match in re.finditer(r"\bco_await\b", code):
        start, end = full_expression(code, match.start())
        span = code[start:end]
        for pattern, what in ((LAMBDA, "lambda"), (AGGREGATE, "brace-initialised temporary")):
            found = pattern.search(span)
            if found:
                line = code.count("\n", 0, start + found.start()) + 1
                problems.append(f"{path}:{line}: {what} in an expression with co_await")
    for match in MEMBER_RETURN.finditer(code):
        line = code.count("\n", 0, match.start()) + 1
        problems.append(f"{path}:{line}: co_return of a member moves from it")
    return sorted(set(problems))


def main(roots):
    problems = []
    for root in roots:
        for path in sorted(pathlib.Path(root).rglob("*")):
            if path.suffix in (".cpp", ".h") and path.is_file():
                problems += check(path)
    for problem in problems:
        print(problem)
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
