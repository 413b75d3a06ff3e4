#!/usr/bin/env python3
"""Fails on any include between the program's folders that the layers do not allow.

Each folder of the program may include its own headers and those of the folders listed for it
in cmake/layers.json, nothing else; the build links the libraries by the same table. A folder
missing from the table fails too, so a new folder takes its place in the layers on purpose. Tests, benchmarks, fuzzers and tools may include anything.

    check_layers.py [ROOT]
"""
import json
import pathlib
import re
import sys

# folder -> the folders it may include, from the one table the build links by.
TABLE = json.loads((pathlib.Path(__file__).parents[2] / "cmake" / "layers.json").read_text(encoding="utf-8"))
ALLOWED = {folder: set(included) for folder, included in TABLE["includes"].items()}


def table_problems():
    """Folders the includes name that no library holds, and held folders without a row."""
    held = {folder for library in TABLE["libraries"].values() for folder in library["folders"]}
    problems = [f"layers.json: {folder} has includes but no library" for folder in sorted(set(ALLOWED) - held)]
    problems += [f"layers.json: {folder} is held by a library but has no includes row" for folder in sorted(held - set(ALLOWED))]
    for folder, included in sorted(ALLOWED.items()):
        problems += [f"layers.json: {folder} may include {target}, which no library holds"
                     for target in sorted(included - held)]
    return problems


# Not part of the program's layers.
OUTSIDE = {"tests", "bench", "fuzz", "tools", "resources", "cmake", "docs", "scripts", "build"}

INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"]+)"', re.MULTILINE)


def folder_of(relative):
    """The table's folder a file or include path belongs to: the longest key it lies in."""
    parts = relative.split("/")
    for length in range(len(parts) - 1, 0, -1):
        candidate = "/".join(parts[:length])
        if candidate in ALLOWED:
            return candidate
    return None


def main():
    root = pathlib.Path(sys.argv[1] if len(sys.argv) > 1 else pathlib.Path(__file__).parents[2])
    problems = table_problems()
    for path in sorted(root.rglob("*")):
        if path.suffix not in (".h", ".cpp") or not path.is_file():
            continue
        relative = path.relative_to(root).as_posix()
        top = relative.split("/")[0]
        if top in OUTSIDE or top.startswith("build") or top.startswith("."):
            continue
        source = folder_of(relative)
        if source is None:
            problems.append(f"{relative}: folder {path.parent.relative_to(root).as_posix()} has no place in the layers")
            continue
        for included in INCLUDE.findall(path.read_text(encoding="utf-8", errors="replace")):
            if included.endswith(".moc") or included.startswith("moc_") or included.startswith("qrc_"):
                continue
            if "/" not in included:
                problems.append(f"{relative}: \"{included}\" is not included by its path from the root")
                continue
            target = folder_of(included)
            if target is None:
                problems.append(f"{relative}: \"{included}\" is outside the program's folders")
            elif target != source and target not in ALLOWED[source]:
                problems.append(f"{relative}: {source}/ may not include {target}/ (\"{included}\")")
    for problem in problems:
        print(problem)
    if problems:
        print(f"{len(problems)} include(s) break the layers")
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
