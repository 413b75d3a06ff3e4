#!/usr/bin/env python3
"""Fails when a .ts file is not current: lupdate, run on a copy of it, adds a text of the
sources it lacks (which lupdate marks unfinished), or a translation is unfinished or empty."""

import argparse
import shutil
import subprocess
import sys
import tempfile
import xml.etree.ElementTree as ET
from pathlib import Path


def problems(ts_path):
    found = []
    for context in ET.parse(ts_path).getroot().iter("context"):
        name = context.findtext("name")
        for message in context.iter("message"):
            source = message.findtext("source")
            translation = message.find("translation")
            kind = translation.get("type", "")
            if kind in ("obsolete", "vanished"):
                continue
            forms = translation.findall("numerusform") if message.get("numerus") == "yes" else [translation]
            empty = any(not (form.text or "").strip() for form in forms)
            if kind == "unfinished" or empty:
                found.append(f"{name}: {source!r}")
    return found


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--lupdate", required=True)
    parser.add_argument("--root", required=True)
    parser.add_argument("--options", required=True, help="lupdate's options, ;-separated")
    parser.add_argument("--folders", required=True, help="the folders it reads, ;-separated")
    parser.add_argument("ts", nargs="+")
    args = parser.parse_args()

    root = Path(args.root)
    failed = False
    with tempfile.TemporaryDirectory() as temp:
        for ts in map(Path, args.ts):
            copy = Path(temp) / ts.name
            shutil.copyfile(ts, copy)
            command = [args.lupdate, *args.options.split(";"), *[str(root / f) for f in args.folders.split(";")],
                       "-ts", str(copy)]
            result = subprocess.run(command, cwd=root, capture_output=True, text=True)
            if result.returncode != 0:
                print(f"{ts.name}: lupdate failed:\n{result.stdout}{result.stderr}")
                failed = True
                continue
            missing = problems(copy)
            if missing:
                failed = True
                print(f"{ts.name}: {len(missing)} text(s) missing or unfinished; run "
                      f"'cmake --build build --target update-translations' and translate them:")
                for line in missing:
                    print("  " + line)
            else:
                print(f"{ts.name}: current")
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
