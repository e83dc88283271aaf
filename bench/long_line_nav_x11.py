#!/usr/bin/python3
"""Opening and moving about one very long line in the real program under Xvfb.

Usage: long_line_nav_x11.py <skerrin> [megabytes ...]   (default: 20)

For each size a file of one line (the text of long_line_x11.py) is opened from the command
line. Printed: the time until the window is shown and until it answers (the program idle: its
CPU time, from /proc/<pid>/schedstat, stops growing), then for Ctrl+End, Ctrl+Home, Page Down,
End and a typed key at the end, the time from sending the key until the program is idle again
(how long the window is frozen at most) and the CPU time it spent (its main thread, and all
its threads). Peak memory is VmHWM.
"""
import os
import subprocess
import sys
import tempfile
import time

from long_line_x11 import make_line
from xsession import end_session, peak_memory_mb, settle, start_xvfb, visible_window


def process_cpu_ms(pid):
    """The CPU time of all the process's threads so far, in ms (the main thread's alone is
    cpu_ns)."""
    with open(f"/proc/{pid}/stat") as f:
        fields = f.read().rsplit(")", 1)[1].split()
    return (int(fields[11]) + int(fields[12])) * 1000 / os.sysconf("SC_CLK_TCK")


def main():
    skerrin = os.path.abspath(sys.argv[1])
    sizes = [int(a) for a in sys.argv[2:]] or [20]
    xvfb, env = start_xvfb()
    tmp = tempfile.mkdtemp(prefix="skerrin-longnav-")
    try:
        for mb in sizes:
            path = os.path.join(tmp, f"line{mb}.py")
            with open(path, "wb") as f:
                f.write(make_line(mb << 20))
            t0 = time.monotonic()
            app = subprocess.Popen([skerrin, path], env=env, stdout=subprocess.DEVNULL,
                                   stderr=subprocess.DEVNULL)
            try:
                win = visible_window(app.pid, env, 120)
                shown = time.monotonic() - t0
                if win is None:
                    print(f"{mb} MB: no window in 120 s")
                    continue
                idle_at, _ = settle(app.pid, 0.4)
                print(f"{mb:>3} MB | open: window shown {shown:6.2f} s, answers {idle_at - t0:6.2f} s",
                      flush=True)
                subprocess.run(["xdotool", "windowfocus", win], env=env)
                settle(app.pid, 0.4)
                for name, keys in (("Ctrl+End", ["ctrl+End"]), ("Ctrl+Home", ["ctrl+Home"]),
                                   ("Page Down", ["Next"]), ("End", ["End"]),
                                   ("Home", ["Home"]), ("Ctrl+End again", ["ctrl+End"]),
                                   ("key at the end", ["x"]), ("key at the end", ["y"])):
                    _, cpu0 = settle(app.pid, 0.4)
                    all0 = process_cpu_ms(app.pid)
                    k0 = time.monotonic()
                    subprocess.run(["xdotool", "key"] + keys, env=env)
                    k1, cpu1 = settle(app.pid, 0.4)
                    all1 = process_cpu_ms(app.pid)
                    print(f"{mb:>3} MB | {name:>15}: {(k1 - k0) * 1000:8.1f} ms until idle, "
                          f"{(cpu1 - cpu0) / 1e6:8.1f} ms CPU ({all1 - all0:.0f} ms all threads)",
                          flush=True)
                print(f"{mb:>3} MB | peak memory {peak_memory_mb(app.pid):.0f} MB", flush=True)
            finally:
                app.kill()
                app.wait()
    finally:
        end_session(xvfb, tmp)


if __name__ == "__main__":
    main()
