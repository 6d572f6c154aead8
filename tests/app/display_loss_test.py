#!/usr/bin/python3
"""The real program switched on with the MTU fallback, then its display lost: Qt ends the
program with exit(1) when the X server goes, and the adapters must be back at 1500 all the same.

Runs in a network and mount namespace of the test's own: a veth link there is shown to the
program as the only physical adapter by a /sys/class/net of the test's (an entry with a
`device` link), so the MTU the program sets is that link's, never one of this machine's.

    display_loss_test.py VEILGATE      (as root; exit 77: skipped)
"""
import os
import re
import shutil
import signal
import subprocess
import sys
import tempfile

from namespace_test import CAPTION, check, in_namespaces, wait_for

LINK = "vgtest0"


def link_mtu():
    shown = subprocess.run(["ip", "-o", "link", "show", "dev", LINK], capture_output=True,
                           text=True, check=True).stdout
    return int(re.search(r" mtu (\d+) ", shown).group(1))


def show_link_as_physical(work):
    """A /sys/class/net holding the veth link alone, with the `device` link of hardware."""
    subprocess.run(["ip", "link", "add", LINK, "type", "veth", "peer", "name", LINK + "p"],
                   check=True)
    index = subprocess.run(["ip", "-o", "link", "show", "dev", LINK], capture_output=True,
                           text=True, check=True).stdout.split(":")[0]
    net = os.path.join(work, "net")
    os.makedirs(os.path.join(net, LINK))
    with open(os.path.join(net, LINK, "ifindex"), "w") as ifindex:
        ifindex.write(index + "\n")
    os.symlink("../../../devices/pci0000:00/0000:00:03.0", os.path.join(net, LINK, "device"))
    subprocess.run(["mount", "--bind", net, "/sys/class/net"], check=True)
    # The machine's hardware database would name the link after whatever has its index here.
    if os.path.isdir("/run/udev/data"):
        empty = os.path.join(work, "udev")
        os.mkdir(empty)
        subprocess.run(["mount", "--bind", empty, "/run/udev/data"], check=True)


def main():
    outside = in_namespaces(["--net", "--mount", "--propagation", "private"], "network namespace")
    if outside is not None:
        return outside
    veilgate = sys.argv[2]
    subprocess.run(["ip", "link", "set", "lo", "up"], check=True)
    work = tempfile.mkdtemp(prefix="veilgate-display-loss-")
    xvfb = None
    program = None
    try:
        show_link_as_physical(work)
        check(link_mtu() == 1500, "the link starts at MTU %d" % link_mtu())
        # No engine beside the program: switching on lowers the MTU (to 200, as the server is
        # not reachable here).
        folder = os.path.join(work, "program")
        os.mkdir(folder)
        shutil.copy(veilgate, folder)
        runtime = os.path.join(work, "runtime")
        os.mkdir(runtime, 0o700)

        display_pipe = os.pipe()
        xvfb = subprocess.Popen(
            ["Xvfb", "-displayfd", str(display_pipe[1]), "-screen", "0", "800x600x24",
             "-nolisten", "tcp"], pass_fds=[display_pipe[1]], stderr=subprocess.DEVNULL)
        os.close(display_pipe[1])
        with os.fdopen(display_pipe[0]) as reader:
            display = ":" + reader.readline().strip()
        env = dict(os.environ, DISPLAY=display, XDG_RUNTIME_DIR=runtime, QT_QPA_PLATFORM="xcb")
        env.pop("WAYLAND_DISPLAY", None)

        def xdotool(*arguments):
            return subprocess.run(["xdotool", *arguments], env=env, capture_output=True,
                                  text=True, timeout=30).stdout.strip()

        program = subprocess.Popen([os.path.join(folder, os.path.basename(veilgate))], env=env,
                                   stderr=subprocess.PIPE, text=True)
        window = wait_for("the window", lambda: xdotool("search", "--name", "^" + CAPTION + "$"))
        xdotool("windowfocus", "--sync", window.split()[0])
        xdotool("key", "Tab")
        xdotool("key", "space")
        wait_for("the MTU lowered to 200", lambda: link_mtu() == 200, 10)

        xvfb.send_signal(signal.SIGKILL)
        xvfb.wait()
        program.wait(timeout=30)
        print("the program ended with %d: %s" % (program.returncode, program.stderr.read().strip()))
        check(link_mtu() == 1500, "the display gone, the MTU stayed at %d" % link_mtu())
        print("display loss test: all passed")
        return 0
    finally:
        if program is not None and program.poll() is None:
            program.kill()
            program.wait()
        if xvfb is not None and xvfb.poll() is None:
            xvfb.kill()
            xvfb.wait()
        shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    sys.exit(main())
