#!/usr/bin/python3
"""The program in a desktop session of the test's own, as a keyboard and screen-reader user meets
it: a virtual display (Xvfb), a D-Bus session with the accessibility bus, and a network namespace
whose only server is a stand-in at the program's configuration address that counts connections
and closes them.

Checks that a second start brings the first window to the front and ends with exit code 0
without asking the server, and that a start after the first one ended (killed, too) runs, that the accessibility tree read over AT-SPI names the window, the
logo and the toggle, and that the keyboard alone (Tab, Space, Enter) switches the engine on
and off.

    desktop_session_test.py VEILGATE FAKE_ENGINE SERVER_URL      (as root; exit 77: skipped)
"""
import os
import platform
import shutil
import signal
import socket
import subprocess
import sys
import tempfile
import threading
import time
from urllib.parse import urlsplit

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "common"))
from real_program import CAPTION, VirtualDisplay, check, in_namespaces, wait_for  # noqa: E402



class CountingServer:
    """Accepts and closes every connection at the configuration address, counting them."""

    def __init__(self, host, port):
        self.connections = 0
        self.socket = socket.create_server((host, port))
        threading.Thread(target=self.serve, daemon=True).start()

    def serve(self):
        while True:
            connection, _ = self.socket.accept()
            self.connections += 1
            connection.close()


class Session:
    def __init__(self, work):
        self.work = work
        self.screen = VirtualDisplay()
        self.display = self.screen.name
        runtime = os.path.join(work, "runtime")
        os.mkdir(runtime, 0o700)
        self.env = dict(os.environ, DISPLAY=self.display, XDG_RUNTIME_DIR=runtime,
                        QT_QPA_PLATFORM="xcb", QT_LINUX_ACCESSIBILITY_ALWAYS_ON="1")
        self.env.pop("WAYLAND_DISPLAY", None)

    def xdotool(self, *arguments):
        return subprocess.run(["xdotool", *arguments], env=self.env, capture_output=True,
                              text=True, timeout=30).stdout.strip()

    def close(self):
        self.screen.close()


def find_application(name_of_frame):
    import pyatspi
    desktop = pyatspi.Registry.getDesktop(0)
    for application in desktop:
        if application is None:
            continue
        for child in application:
            if child is not None and child.name == name_of_frame:
                return child
    return None


def find_role(node, role):
    import pyatspi
    return pyatspi.findDescendant(node, lambda n: n is not None and n.getRole() == role)


def main():
    outside = in_namespaces(["--net"], "network namespace", ["dbus-run-session", "--"])
    if outside is not None:
        return outside
    veilgate, fake_engine, server_url = sys.argv[2:5]
    subprocess.run(["ip", "link", "set", "lo", "up"], check=True)
    address = urlsplit(server_url)
    server = CountingServer(address.hostname, address.port or 443)

    work = tempfile.mkdtemp(prefix="veilgate-desktop-")
    session = Session(work)
    programs = []
    try:
        folder = os.path.join(work, "program")
        architecture = "x86_64" if platform.machine() == "x86_64" else "x86"
        os.makedirs(os.path.join(folder, "vendor", architecture))
        shutil.copy(veilgate, folder)
        engine = os.path.join(folder, "vendor", architecture, "goodbyedpi.exe")
        shutil.copy(fake_engine, engine)
        program = os.path.join(folder, os.path.basename(veilgate))

        def start():
            process = subprocess.Popen([program], env=session.env, stderr=subprocess.DEVNULL)
            programs.append(process)
            return process

        # The first start: its window shows after the (failed) start-up exchange.
        started = time.monotonic()
        first = start()
        os.environ.update(DISPLAY=session.display)
        frame = wait_for("the window in the accessibility tree", lambda: find_application(CAPTION))
        print("first start: window in the tree after %.1f s" % (time.monotonic() - started))
        check(server.connections == 1, "the first start made %d connections" % server.connections)
        window = wait_for("the window on the display", lambda: session.xdotool(
            "search", "--name", "^" + CAPTION + "$")).split()[0]

        print("a second start brings the first window to the front and ends with 0")
        cover = subprocess.Popen(["xmessage", "-geometry", "800x600+0+0", "cover"], env=session.env)
        cover_window = wait_for("the covering window",
                                lambda: session.xdotool("search", "--class", "Xmessage"))
        session.xdotool("windowfocus", "--sync", cover_window.split()[0])
        second = start()
        check(second.wait(timeout=20) == 0, "the second start ended with %s" % second.returncode)
        # Raised above the window that covered it. (Without a window manager the X server
        # ignores the focus request of a program that had no input since: only the raise shows.)
        wait_for("the first window on top", lambda: topmost_window(session) == int(window), 10)
        check(first.poll() is None, "the first program ended")
        check(server.connections == 1, "the second start asked the server")
        cover.terminate()

        print("the accessibility tree: window, logo, notice and toggle")
        import pyatspi
        check(frame.getRole() == pyatspi.ROLE_FRAME, "the window's role is %s" % frame.getRoleName())
        logo = find_role(frame, pyatspi.ROLE_IMAGE)
        check(logo is not None and logo.name == "베일게이트 로고", "no named logo")
        check(find_role(frame, pyatspi.ROLE_LABEL) is not None, "no notice")
        toggle = pyatspi.findDescendant(frame, lambda n: n is not None and n.name == "실행하기")
        check(toggle is not None, "no toggle named 실행하기")
        check(toggle.getRole() == pyatspi.ROLE_PUSH_BUTTON, "the toggle is a %s" % toggle.getRoleName())
        check(not toggle.getState().contains(pyatspi.STATE_CHECKED), "the toggle starts checked")

        print("the keyboard alone switches the engine on and off")
        report = engine + ".report"
        session.xdotool("key", "Tab")
        session.xdotool("key", "space")
        wait_for("the engine's report", lambda: os.path.exists(report))
        wait_for("the toggle reading 실행중", lambda: toggle.name == "실행중", 10)
        check(toggle.getState().contains(pyatspi.STATE_CHECKED), "the toggle is not checked")
        pid = int(open(report).read().split("\n")[0])
        session.xdotool("key", "Return")
        wait_for("the toggle reading 실행하기", lambda: toggle.name == "실행하기", 10)
        wait_for("the engine's end", lambda: not os.path.exists("/proc/%d" % pid) or
                 open("/proc/%d/stat" % pid).read().split()[2] == "Z", 10)
        check(not toggle.getState().contains(pyatspi.STATE_CHECKED), "the toggle is still checked")

        first.send_signal(signal.SIGTERM)
        check(first.wait(timeout=20) == 0, "the program ended with %s" % first.returncode)

        print("after the first program ends, even killed, the next start runs")
        for _ in range(2):
            again = start()
            wait_for("a new window", lambda: find_application(CAPTION) is not None and
                     again.poll() is None)
            again.kill()
            again.wait()
            wait_for("the window's end", lambda: find_application(CAPTION) is None, 10)
        print("desktop session test: all passed")
        return 0
    finally:
        for process in programs:
            if process.poll() is None:
                process.kill()
                process.wait()
        session.close()
        shutil.rmtree(work, ignore_errors=True)


def topmost_window(session):
    """The shown top-level window on top of the stacking order (xwininfo lists the top first)."""
    tree = subprocess.run(["xwininfo", "-root", "-children"], env=session.env,
                          capture_output=True, text=True).stdout.splitlines()
    for line in tree:
        fields = line.split()
        if fields and fields[0].startswith("0x"):
            state = subprocess.run(["xwininfo", "-id", fields[0]], env=session.env,
                                   capture_output=True, text=True).stdout
            if "IsViewable" in state:
                return int(fields[0], 16)
    return None


if __name__ == "__main__":
    sys.exit(main())
