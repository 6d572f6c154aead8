#!/usr/bin/env python3
"""README.md is the front door: what Veilgate is, its picture, the two commands and the table of
documents, within two screens of a terminal; what is longer belongs in a document of docs/.
Every document of docs/ is in that table, so that the front door leads to each."""
import pathlib
import sys

from documents import report

MOST_LINES = 100


def main(root):
    root = pathlib.Path(root)
    readme = (root / "README.md").read_text(encoding="utf-8")
    faults = []
    if len(readme.splitlines()) > MOST_LINES:
        faults.append(f"README.md: {len(readme.splitlines())} lines, more than {MOST_LINES}: "
                      "move the rest to docs/")
    for document in sorted((root / "docs").glob("*.md")):
        if f"](docs/{document.name})" not in readme:
            faults.append(f"README.md: docs/{document.name}: not in the table of documents")
    return report(faults)


if __name__ == "__main__":
    sys.exit(main(sys.argv[1]))
