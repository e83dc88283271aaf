#!/usr/bin/python3
"""Keystrokes on one long line in the real program under Xvfb, sent through the X server.

Usage: long_line_x11.py <skerrin> [kilobytes ...]   (default: 1024)

For each size a file of one line is opened from the command line; then letters are typed at
the caret (the end of the line, where an opened file leaves it) and, after Home, at its start.
Each key is a real X press and release (xdotool); the time until painted is the time from
sending it until the program's CPU time stops growing (read from /proc/<pid>/schedstat, in ns),
and its CPU time is what the program spent meanwhile.
"""
import os
import statistics
import subprocess
import sys
import tempfile
import time

from xsession import end_session, settle, start_xvfb, visible_window

PARTS = [
    "def handle(request, value=None):  ", "for item in items: ", "if item is None: return ",
    "print('строка', value) ", "class Reader(object): pass ", "x = total(a, b) + 42 ",
]


def make_line(size):
    out = bytearray(b"value = compute(")
    i = 0
    while len(out) < size:
        out += PARTS[i % 6].encode()
        if i == 40:
            out += b"# note: "
        i += 1
    end = size
    while end > 0 and (out[end] & 0xC0) == 0x80:
        end -= 1
    return bytes(out[:end])


def main():
    skerrin = os.path.abspath(sys.argv[1])
    sizes = [int(a) for a in sys.argv[2:]] or [1024]
    xvfb, env = start_xvfb()
    tmp = tempfile.mkdtemp(prefix="skerrin-longline-")
    print(f"{'line':>8} | {'where':>5} | until painted, median (max) | CPU per key, median")
    try:
        for kb in sizes:
            path = os.path.join(tmp, f"line{kb}.py")
            with open(path, "wb") as f:
                f.write(make_line(kb * 1024))
            app = subprocess.Popen([skerrin, path], env=env, stdout=subprocess.DEVNULL,
                                   stderr=subprocess.DEVNULL)
            try:
                win = visible_window(app.pid, env, 30)
                if win is None:
                    print(f"{kb} KB: no window")
                    continue
                quiet = 0.3 if kb <= 1024 else 2.0
                settle(app.pid, quiet)
                subprocess.run(["xdotool", "windowfocus", win], env=env)
                settle(app.pid, quiet)
                count = 12 if kb <= 1024 else 3
                for where, prelude in (("end", None), ("start", "Home")):
                    if prelude:
                        subprocess.run(["xdotool", "key", prelude], env=env)
                        settle(app.pid, quiet)
                    walls, cpus = [], []
                    for i in range(count + 1):
                        _, cpu0 = settle(app.pid, quiet)
                        t0 = time.monotonic()
                        subprocess.run(["xdotool", "key", "x" if i % 5 else "space"], env=env)
                        t1, cpu1 = settle(app.pid, quiet)
                        if i == 0:
                            continue  # the first pays for the caret's move
                        walls.append((t1 - t0) * 1000)
                        cpus.append((cpu1 - cpu0) / 1e6)
                    print(f"{kb:>5} KB | {where:>5} | {statistics.median(walls):9.1f} ms "
                          f"({max(walls):.1f}) | {statistics.median(cpus):9.1f} ms", flush=True)
            finally:
                app.kill()
                app.wait()
    finally:
        end_session(xvfb, tmp)


if __name__ == "__main__":
    main()
