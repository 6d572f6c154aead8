#!/usr/bin/env python3
"""The Windows users' documents speak to Windows users only: no command of the repository, no
build folder and nothing of Linux (its tools, paths and facilities). Builders' and developers'
matters belong in docs/builders.md and docs/developers.md."""
import re
import sys

from documents import report, windows_users_documents

FOREIGN = [
    (re.compile(r"(?<![\w/.-])scripts/[\w.-]+"), "a command of the repository"),
    (re.compile(r"(?<![\w/.-])build(?:-[\w-]+)?/"), "a build folder"),
    (re.compile(r"(?<![\w.:\\])/(?:usr|run|tmp|etc|sys|proc|home|root|dev)/"), "a Linux path"),
    (re.compile(r"\b(?:Linux|Debian|XDG_\w+|AT-SPI|sudo|pkexec|osslsigncode|sha256sum)\b"),
     "something of Linux"),
]


def faults_in(document):
    for number, line in enumerate(document.read_text(encoding="utf-8-sig").splitlines(), 1):
        for pattern, what in FOREIGN:
            for found in pattern.findall(line):
                yield f"{document.name}:{number}: {found}: {what}, not for Windows users"


def main(root):
    return report(f for d in windows_users_documents(root) for f in faults_in(d))


if __name__ == "__main__":
    sys.exit(main(sys.argv[1]))
