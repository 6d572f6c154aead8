#!/usr/bin/env python3
"""Every relative link and picture in the documents points at a file that exists and, with a
#fragment, at a heading of that file (named as the repository's web view names headings); and
every file or folder of the repository that the documents name in code (`app/main.cpp`) is
there, with NAME or <name> standing for any name and * as in a shell. Scripts are
check_commands.py's."""
import pathlib
import re
import sys
import urllib.parse

from documents import documents, report

LINK = re.compile(r"!?\[[^\]]*\]\(([^)\s]+)\)")
CODE = re.compile(r"`([^`\n]+)`")
PLACEHOLDER = re.compile(r"<[^>/]*>|\b[A-Z][A-Z_]+\b")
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


def repository_folders(root):
    """The top-level folders whose paths the documents name; build output and scripts aside."""
    return {p.name for p in root.iterdir()
            if p.is_dir() and not p.name.startswith((".", "build", "dist")) and p.name != "scripts"}


def missing_paths(document, root, folders):
    for code in CODE.findall(document.read_text(encoding="utf-8")):
        for word in code.split():
            if word.split("/", 1)[0] not in folders or "/" not in word:
                continue
            pattern = PLACEHOLDER.sub("*", word.rstrip("/.,;:)"))
            if not any(root.glob(pattern)):
                yield f"{document.name}: {word}: no such file or folder"


def main(root):
    root = pathlib.Path(root)
    folders = repository_folders(root)
    return report([fault for document in documents(root) for fault in broken_links(document)] +
                  [fault for document in documents(root)
                   for fault in missing_paths(document, root, folders)])


if __name__ == "__main__":
    sys.exit(main(sys.argv[1]))
