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

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "common"))
from real_program import CAPTION, VirtualDisplay, check, in_namespaces, wait_for  # noqa: E402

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
    screen = None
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

        screen = VirtualDisplay()
        env = dict(os.environ, DISPLAY=screen.name, XDG_RUNTIME_DIR=runtime, QT_QPA_PLATFORM="xcb")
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

        screen.process.send_signal(signal.SIGKILL)
        screen.process.wait()
        program.wait(timeout=30)
        print("the program ended with %d: %s" % (program.returncode, program.stderr.read().strip()))
        check(link_mtu() == 1500, "the display gone, the MTU stayed at %d" % link_mtu())
        print("display loss test: all passed")
        return 0
    finally:
        if program is not None and program.poll() is None:
            program.kill()
            program.wait()
        if screen is not None:
            screen.close()
        shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    sys.exit(main())
