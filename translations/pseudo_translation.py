#!/usr/bin/env python3
"""Writes the pseudo-language: every English source text of a .ts file, accented, bracketed
and about 40 % longer ("[Réçéîvé ····]"). Placeholders (%1, %n, %L1), markup, entities and
the letter after a mnemonic '&' stay as they are, so the texts still work."""

import re
import sys
import xml.etree.ElementTree as ET

ACCENTED = str.maketrans(
    "aceinouyACEINOUYdDgGs",
    "åçéîñöûýÅÇÉÎÑÖÛÝðÐĝĜš",
)
# What must survive untouched: placeholders, tags, entities, a mnemonic and its letter.
KEEP = re.compile(r"%L?\d+|%n|<[^>]*>|&[a-zA-Z#0-9]+;|&&|&.")
GROWTH = 0.4


def pseudo(text):
    if not text:
        return text
    # Each line on its own: a label of two lines is drawn line by line.
    if "\n" in text:
        return "\n".join(pseudo(line) for line in text.split("\n"))
    parts, last = [], 0
    for match in KEEP.finditer(text):
        parts.append(text[last:match.start()].translate(ACCENTED))
        parts.append(match.group(0))
        last = match.end()
    parts.append(text[last:].translate(ACCENTED))
    padding = "·" * max(1, round(len(text) * GROWTH) - 3)
    return "[" + "".join(parts) + " " + padding + "]"


def main(source_ts, out_ts):
    tree = ET.parse(source_ts)
    root = tree.getroot()
    root.set("language", "en")
    for message in root.iter("message"):
        source = message.findtext("source") or ""
        old = message.find("translation")
        if old is not None:
            message.remove(old)
        translation = ET.SubElement(message, "translation")
        if message.get("numerus") == "yes":
            for _ in range(2):
                ET.SubElement(translation, "numerusform").text = pseudo(source)
        else:
            translation.text = pseudo(source)
    tree.write(out_ts, encoding="utf-8", xml_declaration=True)


if __name__ == "__main__":
    main(sys.argv[1], sys.argv[2])
