#!/usr/bin/env python3
"""Times the program's start: from starting Kestrune with a score file to its main window shown
with that score in its title and painted.

Usage: start_time.py BUILD_DIR [--runs N] [--score FILE.kstx]
(BUILD_DIR holds a Release Kestrune; `scripts/bench start_time` builds it and runs this.)

Runs the program on a display of its own (Xvfb) in a home of its own, prepared as a user's home
after the first start: preferences with the window's place, and what that first start left in
the support folder (the font list). The first start is not counted. Each counted start gets a
fresh copy of that home, and is ended once its window is painted. Prints each time, the median,
the median CPU time (user + system, all threads) the program had taken by then, and the
machine's load. Waits for the program tests' lock, and refuses to run beside another
copy of the program (which would take the score instead). Exits non-zero when the window does
not come."""
import argparse
import contextlib
import ctypes
import ctypes.util
import fcntl
import os
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

# needs: Kestrune

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
DEFAULT_SCORE = os.path.join(ROOT, "tests", "fixtures", "score", "engraved-pages.kstx")
TIMEOUT = 30.0


class XWindowAttributes(ctypes.Structure):
    _fields_ = [("x", ctypes.c_int), ("y", ctypes.c_int), ("width", ctypes.c_int), ("height", ctypes.c_int),
                ("border_width", ctypes.c_int), ("depth", ctypes.c_int), ("visual", ctypes.c_void_p),
                ("root", ctypes.c_ulong), ("c_class", ctypes.c_int), ("bit_gravity", ctypes.c_int),
                ("win_gravity", ctypes.c_int), ("backing_store", ctypes.c_int), ("backing_planes", ctypes.c_ulong),
                ("backing_pixel", ctypes.c_ulong), ("save_under", ctypes.c_int), ("colormap", ctypes.c_ulong),
                ("map_installed", ctypes.c_int), ("map_state", ctypes.c_int), ("all_event_masks", ctypes.c_long),
                ("your_event_mask", ctypes.c_long), ("do_not_propagate_mask", ctypes.c_long),
                ("override_redirect", ctypes.c_int), ("screen", ctypes.c_void_p)]


IS_VIEWABLE = 2
Z_PIXMAP = 2
XA_WM_NAME = 39
ANY_PROPERTY_TYPE = 0


class Display:
    """Just enough of Xlib to find a top-level window by its title and look at its pixels."""

    def __init__(self, name):
        self.x = ctypes.CDLL(ctypes.util.find_library("X11"))
        x = self.x
        x.XOpenDisplay.restype = ctypes.c_void_p
        x.XOpenDisplay.argtypes = [ctypes.c_char_p]
        x.XDefaultRootWindow.restype = ctypes.c_ulong
        x.XDefaultRootWindow.argtypes = [ctypes.c_void_p]
        x.XQueryTree.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.POINTER(ctypes.c_ulong),
                                 ctypes.POINTER(ctypes.c_ulong), ctypes.POINTER(ctypes.POINTER(ctypes.c_ulong)),
                                 ctypes.POINTER(ctypes.c_uint)]
        x.XFree.argtypes = [ctypes.c_void_p]
        x.XGetWindowAttributes.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.POINTER(XWindowAttributes)]
        x.XGetImage.restype = ctypes.c_void_p
        x.XGetImage.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_int, ctypes.c_uint,
                                ctypes.c_uint, ctypes.c_ulong, ctypes.c_int]
        x.XGetPixel.restype = ctypes.c_ulong
        x.XGetPixel.argtypes = [ctypes.c_void_p, ctypes.c_int, ctypes.c_int]
        x.XDestroyImage.argtypes = [ctypes.c_void_p]
        x.XInternAtom.restype = ctypes.c_ulong
        x.XInternAtom.argtypes = [ctypes.c_void_p, ctypes.c_char_p, ctypes.c_int]
        x.XGetWindowProperty.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_ulong, ctypes.c_long, ctypes.c_long,
                                         ctypes.c_int, ctypes.c_ulong, ctypes.POINTER(ctypes.c_ulong),
                                         ctypes.POINTER(ctypes.c_int), ctypes.POINTER(ctypes.c_ulong),
                                         ctypes.POINTER(ctypes.c_ulong), ctypes.POINTER(ctypes.c_void_p)]
        x.XSetErrorHandler.restype = ctypes.c_void_p
        # windows come and go while they are looked at: their errors are expected
        self._ignore = ctypes.CFUNCTYPE(ctypes.c_int, ctypes.c_void_p, ctypes.c_void_p)(lambda d, e: 0)
        x.XSetErrorHandler(self._ignore)
        self.d = x.XOpenDisplay(name.encode())
        if not self.d:
            raise RuntimeError(f"cannot open display {name}")
        self.root = x.XDefaultRootWindow(self.d)
        self.net_wm_name = x.XInternAtom(self.d, b"_NET_WM_NAME", 0)

    def title(self, w):
        """The window's _NET_WM_NAME, else its WM_NAME (of any text type: the program's is UTF-8)."""
        for atom in (self.net_wm_name, XA_WM_NAME):
            kind, fmt, n, left = ctypes.c_ulong(), ctypes.c_int(), ctypes.c_ulong(), ctypes.c_ulong()
            data = ctypes.c_void_p()
            if self.x.XGetWindowProperty(self.d, w, atom, 0, 1024, 0, ANY_PROPERTY_TYPE, ctypes.byref(kind),
                                         ctypes.byref(fmt), ctypes.byref(n), ctypes.byref(left),
                                         ctypes.byref(data)) != 0 or not data.value:
                continue
            text = ctypes.string_at(data.value, n.value).decode(errors="replace") if fmt.value == 8 else ""
            self.x.XFree(data)
            if text:
                return text
        return ""

    def top_windows(self):
        """(window, title, viewable, x, y, w, h) of each top-level window, bottom to top."""
        root, parent = ctypes.c_ulong(), ctypes.c_ulong()
        children, n = ctypes.POINTER(ctypes.c_ulong)(), ctypes.c_uint()
        if not self.x.XQueryTree(self.d, self.root, ctypes.byref(root), ctypes.byref(parent), ctypes.byref(children),
                                 ctypes.byref(n)):
            return []
        out = []
        for i in range(n.value):
            w = children[i]
            attrs = XWindowAttributes()
            if not self.x.XGetWindowAttributes(self.d, w, ctypes.byref(attrs)):
                continue
            out.append((w, self.title(w), attrs.map_state == IS_VIEWABLE, attrs.x, attrs.y, attrs.width, attrs.height))
        if children:
            self.x.XFree(children)
        return out

    def painted(self, windows, index):
        """True when the window's pixels that no window above covers show more than a blank."""
        w, _, _, wx, wy, ww, wh = windows[index]
        above = [(x, y, x + cw, y + ch) for (_, _, viewable, x, y, cw, ch) in windows[index + 1:] if viewable]
        image = self.x.XGetImage(self.d, w, 0, 0, ww, wh, 0xFFFFFFFF, Z_PIXMAP)
        if not image:
            return False
        colours = set()
        steps = 24
        for i in range(steps):
            for j in range(steps):
                px, py = (2 * i + 1) * ww // (2 * steps), (2 * j + 1) * wh // (2 * steps)
                sx, sy = wx + px, wy + py
                if any(a <= sx < c and b <= sy < d for (a, b, c, d) in above):
                    continue
                colours.add(self.x.XGetPixel(image, px, py))
        self.x.XDestroyImage(image)
        return len(colours) >= 3


def start_display():
    read_end, write_end = os.pipe()
    xvfb = subprocess.Popen(["Xvfb", "-displayfd", str(write_end), "-screen", "0", "1920x1200x24", "-nolisten", "tcp",
                             "-noreset"], pass_fds=[write_end], stderr=subprocess.DEVNULL)
    os.close(write_end)
    number = b""
    while not number.endswith(b"\n"):
        chunk = os.read(read_end, 16)
        if not chunk:
            sys.exit("start_time: Xvfb did not start")
        number += chunk
    os.close(read_end)
    return xvfb, ":" + number.decode().strip()


@contextlib.contextmanager
def display_and_folder(prefix):
    """A display of its own and a scratch folder, both gone afterwards: yields (display, folder)."""
    xvfb, display = start_display()
    work = tempfile.mkdtemp(prefix=prefix)
    try:
        yield display, work
    finally:
        xvfb.terminate()
        xvfb.wait()
        shutil.rmtree(work, ignore_errors=True)


def make_home(folder, score):
    support = os.path.join(folder, ".config", "Tellwick", "Kestrune 5")
    os.makedirs(support)
    with open(os.path.join(support, "Preferences.settings"), "w") as f:
        f.write('<?xml version="1.0" encoding="UTF-8"?>\n<PROPERTIES>\n<VALUE name="Prefs"><Prefs IsFullScreen="0" '
                'MainWindowBounds="40 40 1200 800"><AutoFlags NewDialog="0"/></Prefs></VALUE>\n</PROPERTIES>\n')
    shutil.copy(score, os.path.join(folder, os.path.basename(score)))


def cpu_seconds(pid):
    """CPU time (user + system) the process has had so far, of its ended threads too; 0 when it
    cannot be read. The per-thread counters of /proc/PID/task hold only the threads still alive;
    the process's own line of /proc/PID/stat adds those that have ended."""
    try:
        with open(f"/proc/{pid}/stat") as f:
            # the fields after the command's name, which is in parentheses and may hold spaces
            fields = f.read().rsplit(")", 1)[1].split()
        # utime and stime are fields 14 and 15 of the line, in clock ticks
        return (int(fields[11]) + int(fields[12])) / os.sysconf("SC_CLK_TCK")
    except (OSError, ValueError, IndexError):
        return 0.0


def start_once(app, home, score, display, xdisplay):
    """(seconds from starting the program to its painted main window, CPU seconds it took by then)."""
    title = "Kestrune 5 - [" + os.path.splitext(os.path.basename(score))[0] + "]"
    # dialogs a first start may ask (audio settings on a machine without a sound card) are
    # answered at once, as a set-up machine does not ask them
    env = dict(os.environ, DISPLAY=display, KESTRUNE_HOME=home, KESTRUNE_MODAL_LOG=os.path.join(home, "modal.log"))
    began = time.monotonic()
    proc = subprocess.Popen([app, os.path.join(home, os.path.basename(score))], env=env, stdout=subprocess.DEVNULL,
                            stderr=subprocess.DEVNULL)
    try:
        while time.monotonic() - began < TIMEOUT:
            if proc.poll() is not None:
                sys.exit(f"start_time: the program ended ({proc.returncode}) before its window came")
            windows = xdisplay.top_windows()
            for i, (_, name, viewable, *_rest) in enumerate(windows):
                if viewable and name == title and xdisplay.painted(windows, i):
                    return time.monotonic() - began, cpu_seconds(proc.pid)
            time.sleep(0.002)
        sys.exit(f"start_time: no window \"{title}\" after {TIMEOUT:.0f} s")
    finally:
        proc.kill()
        proc.wait()


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("build_dir")
    parser.add_argument("--runs", type=int, default=9)
    parser.add_argument("--score", default=DEFAULT_SCORE)
    args = parser.parse_args()
    app = os.path.join(os.path.abspath(args.build_dir), "Kestrune")
    if not os.access(app, os.X_OK):
        sys.exit(f"start_time: no program at {app}")

    # one program at a time on this machine, as the program tests keep it
    lock = open("/var/tmp/Kestrune program tests" if os.path.isdir("/var/tmp") else "/tmp/Kestrune program tests", "a+")
    fcntl.lockf(lock, fcntl.LOCK_EX)
    with open("/var/tmp/juceAppLock_Kestrune 5" if os.path.isdir("/var/tmp") else "/tmp/juceAppLock_Kestrune 5", "a+") as f:
        try:
            fcntl.lockf(f, fcntl.LOCK_EX | fcntl.LOCK_NB)
            fcntl.lockf(f, fcntl.LOCK_UN)
        except OSError:
            sys.exit("start_time: another Kestrune 5 is running on this machine")

    with display_and_folder("start-time-") as (display, work):
        xdisplay = Display(display)
        template = os.path.join(work, "template")
        make_home(template, args.score)
        # the first start leaves what every later start finds
        first, _ = start_once(app, template, args.score, display, xdisplay)
        for name in ("Instance.lock", "Backups"):
            path = os.path.join(template, ".config", "Tellwick", "Kestrune 5", name)
            if os.path.isdir(path):
                shutil.rmtree(path)
            elif os.path.exists(path):
                os.remove(path)
        times, cpus = [], []
        for run in range(args.runs):
            home = os.path.join(work, f"run-{run}")
            shutil.copytree(template, home, symlinks=True)
            wall, cpu = start_once(app, home, args.score, display, xdisplay)
            times.append(wall)
            cpus.append(cpu)
            shutil.rmtree(home)
        print(f"first start (not counted): {first * 1000:.0f} ms")
        print("starts: " + " ".join(f"{t * 1000:.0f}" for t in times) + " ms")
        print(f"median start to a painted window with {os.path.basename(args.score)}: "
              f"{statistics.median(times) * 1000:.0f} ms over {len(times)} runs, "
              f"cpu {statistics.median(cpus) * 1000:.0f} ms; "
              f"load {' '.join(open('/proc/loadavg').read().split()[:3])}")


if __name__ == "__main__":
    main()
