#!/usr/bin/env python3
"""The commands the documents show are ones the project accepts: each scripts/NAME exists and
runs (or, named NAME.sh, is there to be sourced), each --option given to a script or to
veilgate-server is one it reads, and each program under build/bin/ is one the build makes.
Every script of scripts/ is listed where developers look for it, docs/developers.md."""
import os
import pathlib
import re
import sys

from documents import documents, report

SCRIPT = re.compile(r"(?<![\w/.-])scripts/([\w.-]+(?:/[\w.-]+)*)((?:[ \t]+(?:\\\n[ \t]*)?[^\s`|;)]+)*)")
SERVER = re.compile(r"veilgate-server((?:[ \t]+[^\s`|;)]+)*)")
PROGRAM = re.compile(r"build/bin/([\w-]+)(?![\w/.-])")
OPTION = re.compile(r"(?<![\w-])(--[a-z][a-z0-9-]*)")


def accepted_options(source):
    """Options a script or program compares its arguments with."""
    return set(re.findall(r"(--[a-z][a-z0-9-]*)[\"')|]", source))


def built_programs(root):
    cmake = "".join(p.read_text(encoding="utf-8") for p in pathlib.Path(root).rglob("CMakeLists.txt"))
    return set(re.findall(r"add_executable\(\s*([\w-]+)", cmake))


def faults_in(document, root, programs, server_options):
    text = document.read_text(encoding="utf-8")
    for name, arguments in SCRIPT.findall(text):
        script = root / "scripts" / name
        sourced = name.endswith(".sh")
        if not script.is_file() or not (sourced or os.access(script, os.X_OK)):
            yield f"{document.name}: scripts/{name}: no such script"
            continue
        known = accepted_options(script.read_text(encoding="utf-8"))
        for option in OPTION.findall(arguments):
            if option not in known:
                yield f"{document.name}: scripts/{name} {option}: not an option it reads"
    for arguments in SERVER.findall(text):
        for option in OPTION.findall(arguments):
            if option not in server_options:
                yield f"{document.name}: veilgate-server {option}: not an option it reads"
    for name in PROGRAM.findall(text):
        if name not in programs:
            yield f"{document.name}: build/bin/{name}: the build makes no such program"


def unlisted_scripts(root):
    developers = (root / "docs" / "developers.md").read_text(encoding="utf-8")
    listed = {name for name, _ in SCRIPT.findall(developers)}
    for script in sorted((root / "scripts").rglob("*")):
        name = script.relative_to(root / "scripts").as_posix()
        if script.is_file() and name not in listed:
            yield f"developers.md: scripts/{name}: not listed"


def main(root):
    root = pathlib.Path(root)
    server_options = accepted_options((root / "server" / "main.cpp").read_text(encoding="utf-8"))
    programs = built_programs(root)
    faults = [f for d in documents(root) for f in faults_in(d, root, programs, server_options)]
    return report(faults + list(unlisted_scripts(root)))


if __name__ == "__main__":
    sys.exit(main(sys.argv[1]))
