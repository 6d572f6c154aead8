"""What the tests that run the real program, in namespaces and on displays of their own, share."""
import os
import pathlib
import subprocess
import sys
import time

SKIPPED = 77
VERSION = (pathlib.Path(__file__).resolve().parents[2] / "VERSION").read_text().strip()
CAPTION = "베일게이트 v " + VERSION


def in_namespaces(options, what, wrapper=()):
    """The test's exit code once it has run again inside new namespaces (`unshare` options), as
    root, or SKIPPED without root; None in that run inside."""
    if "--inside" in sys.argv:
        return None
    if os.geteuid() != 0:
        print("skipped: the test's %s needs root" % what)
        return SKIPPED
    return subprocess.call(["unshare", *options, "--", *wrapper, sys.executable, sys.argv[0],
                            "--inside", *sys.argv[1:]])


def wait_for(what, condition, seconds=30):
    deadline = time.monotonic() + seconds
    while time.monotonic() < deadline:
        value = condition()
        if value:
            return value
        time.sleep(0.1)
    raise AssertionError("timed out waiting for " + what)


def check(condition, message):
    if not condition:
        raise AssertionError(message)


class VirtualDisplay:
    """A virtual display (Xvfb) of the test's own, reached by local programs only; its name
    (":N") in `name`. Without resets between clients: each would compile the keymap again,
    which on a busy machine now and then fails beside other servers and ends this one."""

    def __init__(self, screen="800x600x24"):
        reader, writer = os.pipe()
        self.process = subprocess.Popen(
            ["Xvfb", "-displayfd", str(writer), "-screen", "0", screen, "-nolisten", "tcp",
             "-noreset"], pass_fds=[writer], stderr=subprocess.DEVNULL)
        os.close(writer)
        with os.fdopen(reader) as numbers:
            self.name = ":" + numbers.readline().strip()

    def close(self):
        if self.process.poll() is None:
            self.process.terminate()
            self.process.wait()
