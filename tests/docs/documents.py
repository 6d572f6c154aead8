"""The documents the checks read: README.md and every Markdown file under docs/."""
import pathlib


def documents(root):
    root = pathlib.Path(root)
    return [root / "README.md", *sorted((root / "docs").glob("*.md"))]


def windows_users_documents(root):
    """The users' guide in English and, as the release carries it, in Korean."""
    root = pathlib.Path(root)
    return [root / "docs" / "users.md", root / "packaging" / "windows" / "사용 안내.txt"]


def report(faults):
    """Prints each fault; the checks' exit code."""
    faults = list(faults)
    for fault in faults:
        print(fault)
    return 1 if faults else 0
