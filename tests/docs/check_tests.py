#!/usr/bin/env python3
"""The tests the documents name as the proof of a promise exist: a `Suite.Test` of a suite in
tests/ is one of its tests, a `SomethingTest` is a suite, and a `name_test` or `name_tests` is a
test program or ctest test that a CMakeLists.txt declares. A renamed or removed test leaves no
claim resting on nothing."""
import pathlib
import re
import sys

from documents import documents, report

DECLARED = re.compile(r"\bTEST(?:_F|_P)?\(\s*(\w+)\s*,\s*(\w+)\s*\)")
CASE = re.compile(r"`([A-Z]\w*)\.([A-Z]\w*)`")
SUITE = re.compile(r"`([A-Z]\w*Tests?)`")
PROGRAM = re.compile(r"`([a-z][a-z0-9_]*_tests?)`")


def declared_tests(root):
    tests = {}
    for source in (root / "tests").rglob("*.cpp"):
        for suite, name in DECLARED.findall(source.read_text(encoding="utf-8")):
            tests.setdefault(suite, set()).add(name)
    return tests


def cmake_words(root):
    words = set()
    for cmake in root.rglob("CMakeLists.txt"):
        if not any(part.startswith("build") for part in cmake.relative_to(root).parts):
            words.update(re.findall(r"[\w-]+", cmake.read_text(encoding="utf-8")))
    return words


def faults_in(document, tests, words):
    text = document.read_text(encoding="utf-8")
    for suite, name in CASE.findall(text):
        if suite in tests and name not in tests[suite]:
            yield f"{document.name}: {suite}.{name}: no such test"
    for suite in SUITE.findall(text):
        if suite not in tests:
            yield f"{document.name}: {suite}: no such suite of tests"
    for program in PROGRAM.findall(text):
        if program not in words:
            yield f"{document.name}: {program}: no such test program"


def main(root):
    root = pathlib.Path(root)
    tests = declared_tests(root)
    words = cmake_words(root)
    return report(f for d in documents(root) for f in faults_in(d, tests, words))


if __name__ == "__main__":
    sys.exit(main(sys.argv[1]))
