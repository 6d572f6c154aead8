"""The documents the checks read: README.md and every Markdown file under docs/."""
import pathlib


def documents(root):
    root = pathlib.Path(root)
    return [root / "README.md", *sorted((root / "docs").glob("*.md"))]
