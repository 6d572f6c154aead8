#!/usr/bin/python3
"""The single-instance rule against a local user who prepares its folders, as root runs the
program: another user's runtime folder named by the session (as `su` without `-` leaves it) with
veilgate.lock held by that user, the runtime folder given as a symbolic link to such a folder, and
a /tmp/veilgate-0 made beforehand by another user. In each case a first start runs and a second
one yields to it, and veilgate-instance-lock names the lock the first one holds (scripts/run
finds a running Veilgate by it). The probe is the program's own claim, in a process of its own;
/tmp and /run are private to the test's mount namespace.

    single_instance_test.py PROBE LOCK_TOOL      (as root; exit 77: skipped)
"""

import fcntl
import os
import signal
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "common"))
from real_program import in_namespaces  # noqa: E402

OTHER_USER = 4242  # an unprivileged uid; no account is needed to own files or run as it


class Probe:
    """A start of the program's claim; a first one holds the claim until it is closed."""

    def __init__(self, probe, env):
        self.process = subprocess.Popen([probe], env=env, stdin=subprocess.PIPE,
                                        stdout=subprocess.PIPE, text=True)
        self.answer = self.process.stdout.readline().strip()

    def close(self):
        self.process.stdin.close()
        self.process.wait(timeout=20)


def folder_of_other_user(path, mode=0o700):
    os.mkdir(path)
    os.chown(path, OTHER_USER, OTHER_USER)
    os.chmod(path, mode)
    return path


def hold_lock_as_other_user(folder):
    """A process of the other user holding veilgate.lock in its folder; its pid."""
    ready_read, ready_write = os.pipe()
    pid = os.fork()
    if pid == 0:
        os.close(ready_read)
        os.setgroups([])
        os.setgid(OTHER_USER)
        os.setuid(OTHER_USER)
        lock = os.open(os.path.join(folder, "veilgate.lock"), os.O_RDWR | os.O_CREAT, 0o600)
        fcntl.flock(lock, fcntl.LOCK_EX)
        os.write(ready_write, b"held")
        signal.pause()
        os._exit(0)
    os.close(ready_write)
    if os.read(ready_read, 4) != b"held":
        raise AssertionError("the other user's process could not take its lock")
    os.close(ready_read)
    return pid


def lock_is_held(path):
    try:
        lock = os.open(path, os.O_RDONLY | os.O_NOFOLLOW)
    except FileNotFoundError:
        return False
    try:
        fcntl.flock(lock, fcntl.LOCK_EX | fcntl.LOCK_NB)
        return False
    except BlockingIOError:
        return True
    finally:
        os.close(lock)


def one_instance(probe, lock_tool, env, case):
    first = Probe(probe, env)
    try:
        if first.answer != "claimed":
            raise AssertionError("%s: a first start %s" % (case, first.answer or "failed"))
        named = subprocess.run([lock_tool], env=env, check=True, stdout=subprocess.PIPE,
                               text=True).stdout.strip()
        if not lock_is_held(named):
            raise AssertionError("%s: the lock tool names %s, which the first start does not hold"
                                 % (case, named))
        second = Probe(probe, env)
        second.close()
        if second.answer != "yielded":
            raise AssertionError("%s: a second start %s" % (case, second.answer or "failed"))
    finally:
        first.close()
    print("%s: the first start runs, a second one yields" % case)


def write_program(program, folder, name):
    path = os.path.join(folder, name)
    with open(path, "wb") as file:
        file.write(program)
    os.chmod(path, 0o755)
    return path


def run_cases(built_probe, built_lock_tool):
    # The build may lie under /tmp, which the private /tmp below hides: the programs come along.
    programs = {}
    for name, built in (("probe", built_probe), ("lock-tool", built_lock_tool)):
        with open(built, "rb") as file:
            programs[name] = file.read()
    for place in ("/tmp", "/run"):
        subprocess.run(["mount", "-t", "tmpfs", "-o", "mode=1777", "tmpfs", place], check=True)
    os.chmod("/run", 0o755)
    work = tempfile.mkdtemp(prefix="single-instance-", dir="/tmp")
    os.chmod(work, 0o755)  # the other user reaches its folder in it
    probe = write_program(programs["probe"], work, "probe")
    lock_tool = write_program(programs["lock-tool"], work, "lock-tool")
    base = {name: value for name, value in os.environ.items() if name != "XDG_RUNTIME_DIR"}

    one_instance(probe, lock_tool, base, "no runtime folder")

    other = folder_of_other_user(os.path.join(work, "other-runtime"))
    holder = hold_lock_as_other_user(other)
    try:
        one_instance(probe, lock_tool, dict(base, XDG_RUNTIME_DIR=other),
                     "another user's runtime folder holding the lock")
        link = os.path.join(work, "runtime-link")
        os.symlink(other, link)
        one_instance(probe, lock_tool, dict(base, XDG_RUNTIME_DIR=link),
                     "a runtime folder that is a link")
    finally:
        os.kill(holder, signal.SIGKILL)
        os.waitpid(holder, 0)

    folder_of_other_user("/tmp/veilgate-0", 0o777)
    one_instance(probe, lock_tool, base, "a /tmp/veilgate-0 made by another user")

    own = os.path.join(work, "own-runtime")
    os.mkdir(own, 0o700)
    one_instance(probe, lock_tool, dict(base, XDG_RUNTIME_DIR=own),
                 "root's own private runtime folder")
    if not os.path.exists(os.path.join(own, "veilgate.lock")):
        raise AssertionError("root's own private runtime folder was not used")


def main():
    outside = in_namespaces(["--mount", "--propagation", "private"], "mount namespace")
    if outside is not None:
        return outside
    run_cases(sys.argv[2], sys.argv[3])
    print("single instance test: all passed")
    return 0


if __name__ == "__main__":
    sys.exit(main())
