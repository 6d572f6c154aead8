#!/usr/bin/env python3
"""Every relative link and picture in the documents points at a file that exists and, with a
#fragment, at a heading of that file (named as the repository's web view names headings)."""
import pathlib
import re
import sys
import urllib.parse

from documents import documents, report

LINK = re.compile(r"!?\[[^\]]*\]\(([^)\s]+)\)")
HEADING = re.compile(r"^#{1,6} (.+)$", re.M)
FENCED = re.compile(r"^```.*?^```", re.M | re.S)
INDENTED = re.compile(r"^(?: {4}|\t).*$", re.M)


def prose(path):
    """The text outside code, where a link is a link."""
    return INDENTED.sub("", FENCED.sub("", path.read_text(encoding="utf-8")))


def anchor(heading):
    text = heading.strip().lower()
    text = re.sub(r"[^\w\- ]", "", text)
    return text.replace(" ", "-")


def anchors(path):
    return {anchor(heading) for heading in HEADING.findall(prose(path))}


def broken_links(document):
    for target in LINK.findall(prose(document)):
        if re.match(r"[a-z]+:", target):
            continue
        path, _, fragment = urllib.parse.unquote(target).partition("#")
        file = (document.parent / path).resolve() if path else document
        if not file.exists():
            yield f"{document.name}: {target}: no such file"
        elif fragment and (file.suffix != ".md" or fragment not in anchors(file)):
            yield f"{document.name}: {target}: no such heading"


def main(root):
    return report(fault for document in documents(root) for fault in broken_links(document))


if __name__ == "__main__":
    sys.exit(main(sys.argv[1]))
