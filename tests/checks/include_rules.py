#!/usr/bin/env python3
"""The stated arrows between the parts, checked on every quoted #include.

A folder's `include_rules` file names, one per line after a '+', the folders (repository paths,
with what lies below them) whose headers its files may include beside their own folder's, and
after a '-' a folder below one of those that they may not; the longest folder that names an
include decides. A folder without the file takes its nearest parent's list, but not the parent's
own files. An include is found as the compiler finds it: beside the file first, then under
the include roots. Angle-bracket includes (the C++ library, Windows, GoogleTest) are not looked at.
Prints every include that breaks a rule, and fails when there is one.
"""
import os
import re
import sys

ROOTS = ["src", "abi", "standin", "tests"]
SOURCES = (".cpp", ".h", ".rc")
INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"]+)"', re.M)


def rules_of(top, folder, cache={}):
    """(folder the rules belong to, allowed folders) for the nearest include_rules file, or None."""
    if folder in cache:
        return cache[folder]
    path = os.path.join(top, folder, "include_rules")
    if os.path.isfile(path):
        allowed = []
        with open(path, encoding="utf-8") as rules:
            for line in rules:
                line = line.strip()
                if line[:1] in ("+", "-"):
                    allowed.append((line[0] == "+", line[1:].strip().rstrip("/")))
        found = (folder, allowed)
    elif folder in ("", "."):
        found = None
    else:
        found = rules_of(top, os.path.dirname(folder))
    cache[folder] = found
    return found


def resolve(top, folder, included):
    """The repository path of the included file, or None when no root holds it."""
    for base in [folder] + ROOTS:
        candidate = os.path.normpath(os.path.join(base, included))
        if os.path.isfile(os.path.join(top, candidate)):
            return candidate.replace(os.sep, "/")
    return None


def within(path, folder):
    return path == folder or path.startswith(folder + "/")


def permitted(path, rules):
    """Whether the longest rule folder that holds path is a '+' one."""
    matching = [(len(folder), allow) for allow, folder in rules if within(path, folder)]
    return bool(matching) and max(matching)[1]


def main():
    top = os.path.abspath(sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), "..", ".."))
    broken = []
    checked = 0
    for directory, subdirectories, files in os.walk(top):
        subdirectories[:] = [d for d in subdirectories if not d.startswith(".") and d != "build"]
        folder = os.path.relpath(directory, top).replace(os.sep, "/")
        rules = rules_of(top, "" if folder == "." else folder)
        if rules is None:
            continue
        allowed = rules[1]
        for name in sorted(files):
            if not name.endswith(SOURCES):
                continue
            source = f"{folder}/{name}"
            with open(os.path.join(directory, name), encoding="utf-8", errors="replace") as text:
                for included in INCLUDE.findall(text.read()):
                    checked += 1
                    target = resolve(top, folder, included)
                    if target is None:
                        broken.append(f"{source}: \"{included}\" is no file of the repository")
                    elif os.path.dirname(target) != folder and not permitted(target, allowed):
                        broken.append(f"{source}: \"{included}\" ({target}) is not among the arrows of {rules[0]}")
    for line in broken:
        print(line)
    print(f"{checked} includes checked, {len(broken)} against the rules")
    return 1 if broken else 0


if __name__ == "__main__":
    sys.exit(main())
