#!/usr/bin/python3
"""Typing into the real program (and, for comparison, peer editors) under Xvfb.

Usage: typing_x11.py [--editor NAME=COMMAND ...] [--sizes KB,KB,...] [--keys N]
                     [--rounds R] [--cpu N] [--xcpu N]

  --editor    an editor to start with the file as its last argument; repeatable. NAME=COMMAND,
              COMMAND split on spaces, e.g. skerrin=build/skerrin or geany="geany -i".
              Default: skerrin=build/skerrin beside this script's repository.
  --sizes     file sizes in kilobytes (default 10,1024,102400)
  --keys      keys typed per run (default 100)
  --rounds    runs of each editor at each size, alternating the editors (default 1)
  --cpu       the CPU the editor is pinned to with taskset (default 3); --xcpu the X server's
              (default 4)
  --perf DIR  records where the editor's time goes while it is typed into (perf record, the
              cpu-clock event with call graphs): DIR/<editor>-<size>.data

For each size a Python-like file is written (40-character lines of code and comments). Each
editor is started with it, waits until idle, gets Control+Home, and then N keys are typed at
the start of the document through XTEST: words of letters and spaces, Enter after 39 keys.
Each key is held for 40 ms and the next one pressed 100 ms after it, as a quick typist does.

Printed per run:
  CPU/key     the editor's processor time (all its threads) from the first press until it is
              idle after the last key, divided by N: the key's own work and every refresh it
              leaves for later
  first paint the time from a press reaching the server to the first drawing into the editor's
              window (the DAMAGE extension): median and maximum over the N keys
  >16 ms      keys whose first drawing came later than 16 ms
  flushes     bursts of drawing per key (drawing requests less than 8 ms apart are one burst),
              median and maximum; a release that repaints shows up as a second burst
  release     keys whose release was followed by drawing
"""
import argparse
import os
import select
import shlex
import statistics
import subprocess
import sys
import tempfile
import time

from Xlib import X, XK, display
from Xlib.ext import damage, xtest

from xsession import start_xvfb, write_source_file

HOLD_S = 0.040
INTERVAL_S = 0.100
# One flush of a whole view is several drawing requests, which a busy server may spread over a
# few milliseconds.
BURST_GAP_S = 0.008


def cpu_all_ns(pid):
    total = 0
    for tid in os.listdir(f"/proc/{pid}/task"):
        try:
            with open(f"/proc/{pid}/task/{tid}/schedstat") as f:
                total += int(f.read().split()[0])
        except OSError:
            pass
    return total


def settle(pid, quiet_s, limit_s=300):
    """Waits until the process has used no CPU for quiet_s; gives its CPU time then."""
    last_cpu = cpu_all_ns(pid)
    last_change = time.monotonic()
    start = last_change
    while time.monotonic() - last_change < quiet_s and time.monotonic() - start < limit_s:
        time.sleep(0.005)
        now_cpu = cpu_all_ns(pid)
        if now_cpu != last_cpu:
            last_cpu = now_cpu
            last_change = time.monotonic()
    return last_cpu


def main_window(dpy, pid):
    """The largest mapped top-level window of `pid` (by _NET_WM_PID), or None."""
    atom = dpy.intern_atom("_NET_WM_PID")
    best, best_area = None, 0
    for w in dpy.screen().root.query_tree().children:
        try:
            prop = w.get_full_property(atom, X.AnyPropertyType)
            if not prop or prop.value[0] != pid:
                continue
            if w.get_attributes().map_state != X.IsViewable:
                continue
            g = w.get_geometry()
            if g.width * g.height > best_area:
                best, best_area = w, g.width * g.height
        except Exception:  # a window that went away meanwhile
            continue
    return best


class Keys:
    def __init__(self, dpy):
        self.dpy = dpy

    def code(self, name):
        return self.dpy.keysym_to_keycode(XK.string_to_keysym(name))

    def down(self, code):
        xtest.fake_input(self.dpy, X.KeyPress, code)
        self.dpy.sync()

    def up(self, code):
        xtest.fake_input(self.dpy, X.KeyRelease, code)
        self.dpy.sync()

    def chord(self, *names):
        codes = [self.code(n) for n in names]
        for c in codes:
            self.down(c)
        for c in reversed(codes):
            self.up(c)


def key_names(count):
    names = []
    for i in range(count):
        if i % 40 == 39:
            names.append("Return")
        elif i % 7 == 6:
            names.append("space")
        else:
            names.append(chr(ord("a") + i % 26))
    return names


def drain(dpy, events, until):
    """Collects damage events (their arrival times) until the monotonic time `until`."""
    fd = dpy.fileno()
    while True:
        while dpy.pending_events():
            ev = dpy.next_event()
            if ev.__class__.__name__ == "DamageNotify":
                events.append(time.monotonic())
        left = until - time.monotonic()
        if left <= 0:
            return
        select.select([fd], [], [], left)


def bursts(times):
    count, last = 0, None
    for t in times:
        if last is None or t - last > BURST_GAP_S:
            count += 1
        last = t
    return count


def run_one(name, command, path, kb, keys, env, cpu, perf_dir=None):
    dpy = display.Display(env["DISPLAY"])
    dpy.damage_query_version()
    app = subprocess.Popen(["taskset", "-c", str(cpu)] + command + [path], env=env,
                           stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    try:
        win = None
        deadline = time.monotonic() + 300
        while win is None and time.monotonic() < deadline:
            time.sleep(0.05)
            win = main_window(dpy, app.pid)
        if win is None:
            return f"{name}: no window"
        # Shorter than the caret's blink period (500 ms), which wakes an idle editor.
        quiet = 0.4
        settle(app.pid, quiet)
        win.set_input_focus(X.RevertToParent, X.CurrentTime)
        dpy.sync()
        settle(app.pid, quiet)
        k = Keys(dpy)
        k.chord("Control_L", "Home")
        settle(app.pid, quiet)
        dmg = win.damage_create(damage.DamageReportRawRectangles)
        dpy.sync()
        drain(dpy, [], time.monotonic() + 0.05)
        settle(app.pid, quiet)
        names = key_names(keys)
        firsts, per_key_bursts = [], []
        release_drawn = 0
        perf = None
        if perf_dir:
            # Qt and the program keep no frame pointers: the stacks are unwound from DWARF.
            perf = subprocess.Popen(["perf", "record", "-q", "-e", "cpu-clock", "-F", "2000",
                                     "--call-graph", "dwarf,32768",
                                     "-p", str(app.pid), "-o",
                                     os.path.join(perf_dir, f"{name}-{kb}.data")],
                                    stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
            time.sleep(1.0)
        cpu0 = cpu_all_ns(app.pid)
        for n in names:
            code = k.code(n)
            events = []
            t0 = time.monotonic()
            k.down(code)
            drain(dpy, events, t0 + HOLD_S)
            pressed = len(events)
            k.up(code)
            drain(dpy, events, t0 + INTERVAL_S)
            if len(events) > pressed:
                release_drawn += 1
            firsts.append((events[0] - t0) * 1000 if events else float("inf"))
            per_key_bursts.append(bursts(events))
        cpu1 = settle(app.pid, 0.25)
        if perf:
            perf.send_signal(2)
            perf.wait()
        dpy.damage_destroy(dmg)
        cpu_key = (cpu1 - cpu0) / 1e6 / keys
        late = sum(1 for f in firsts if f > 16)
        if os.environ.get("TYPING_DETAIL"):
            for i, (n, f, b) in enumerate(zip(names, firsts, per_key_bursts)):
                if b != 1 or f > 16:
                    print(f"  key {i} ({n}): first paint {f:.1f} ms, {b} bursts", flush=True)
        return (f"{name:>10} | {kb:>7} KB | {cpu_key:7.2f} ms | {statistics.median(firsts):6.1f} ms"
                f" | {max(firsts):6.1f} ms | {late:>6} | {statistics.median(per_key_bursts):>4}"
                f" | {max(per_key_bursts):>3} | {release_drawn:>7}"), cpu_key
    finally:
        app.kill()
        app.wait()
        dpy.close()


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    ap = argparse.ArgumentParser()
    ap.add_argument("--editor", action="append", default=[])
    ap.add_argument("--sizes", default="10,1024,102400")
    ap.add_argument("--keys", type=int, default=100)
    ap.add_argument("--rounds", type=int, default=1)
    ap.add_argument("--cpu", type=int, default=3)
    ap.add_argument("--xcpu", type=int, default=4)
    ap.add_argument("--perf", default=None)
    args = ap.parse_args()
    editors = []
    for e in args.editor or [f"skerrin={os.path.join(here, '..', 'build', 'skerrin')}"]:
        name, _, command = e.partition("=")
        editors.append((name, shlex.split(command)))
    sizes = [int(s) for s in args.sizes.split(",")]

    xvfb, env = start_xvfb()
    subprocess.run(["taskset", "-p", "-c", str(args.xcpu), str(xvfb.pid)],
                   stdout=subprocess.DEVNULL)
    tmp = tempfile.mkdtemp(prefix="skerrin-typing-")
    # Peers keep their settings here, not in the user's home.
    env = dict(env, HOME=tmp, XDG_CONFIG_HOME=os.path.join(tmp, "config"),
               XDG_CACHE_HOME=os.path.join(tmp, "cache"), NO_AT_BRIDGE="1")
    print(f"{'editor':>10} | {'size':>10} | CPU/key    | first paint median | max"
          f"  | >16 ms | flushes median | max | release", flush=True)
    results = {}
    try:
        for kb in sizes:
            path = os.path.join(tmp, f"doc{kb}.py")
            write_source_file(path, kb * 1024)
            subprocess.run(["cat", path], stdout=subprocess.DEVNULL)  # in the page cache
            for _ in range(args.rounds):
                for name, command in editors:
                    out = run_one(name, command, path, kb, args.keys, env, args.cpu, args.perf)
                    if isinstance(out, str):
                        print(out, flush=True)
                        continue
                    line, cpu_key = out
                    results.setdefault((name, kb), []).append(cpu_key)
                    print(line, flush=True)
            os.remove(path)
        if len(editors) > 1 or len(sizes) > 1:
            print("\nmedian CPU per key over the rounds:")
            first = editors[0][0]
            for kb in sizes:
                base = results.get((first, kb))
                row = []
                for name, _ in editors:
                    r = results.get((name, kb))
                    if not r:
                        continue
                    m = statistics.median(r)
                    ratio = f" ({m / statistics.median(base):.2f}x {first})" if base and \
                        name != first else ""
                    row.append(f"{name} {m:.2f} ms{ratio}")
                print(f"{kb:>7} KB: " + ", ".join(row))
            for name, _ in editors:
                small = results.get((name, sizes[0]))
                for kb in sizes[1:]:
                    big = results.get((name, kb))
                    if small and big:
                        print(f"{name}: {kb} KB / {sizes[0]} KB = "
                              f"{statistics.median(big) / statistics.median(small):.2f}")
    finally:
        xvfb.kill()
        xvfb.wait()
        for root, dirs, files in os.walk(tmp, topdown=False):
            for f in files:
                os.remove(os.path.join(root, f))
            for d in dirs:
                os.rmdir(os.path.join(root, d))
        os.rmdir(tmp)


if __name__ == "__main__":
    sys.exit(main())
