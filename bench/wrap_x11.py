#!/usr/bin/python3
"""Word wrap switched from the Format menu of the real program under Xvfb.

Usage: wrap_x11.py <skerrin> [kilobytes ...]   (default: 100 1024)

For each size a source file of that many kilobytes is opened from the command line; then wrap is
switched on and off again from the menu, each time by real clicks on the menu's title and on
"Перенос строк", its last item. The time is from the click on the item until the
program's CPU time stops growing (read from /proc/<pid>/schedstat), and its CPU time is what the
program spent meanwhile. A wait of the program's own (a timer) shows as time well above the CPU.
"""
import os
import statistics
import subprocess
import sys
import tempfile
import time

from xsession import (end_session, settle, start_xvfb, visible_window,
                      write_source_file)

HERE = os.path.dirname(os.path.abspath(__file__))
XMENUS = os.path.join(HERE, "..", "tests", "e2e", "xmenus.py")


def popup_bottom(pid, env):
    """A point inside the last item of the menu program PID shows: its popup's bottom row."""
    r = subprocess.run(["xdotool", "search", "--onlyvisible", "--pid", str(pid)], env=env,
                       capture_output=True, text=True)
    for w in r.stdout.split():
        info = subprocess.run(["xwininfo", "-id", w], env=env, capture_output=True,
                              text=True).stdout
        if "Override Redirect State: yes" not in info:
            continue
        v = {k.strip(): int(val) for k, val in
             (line.split(":", 1) for line in info.splitlines()
              if line.strip().startswith(("Absolute upper-left", "Width", "Height")))
             if val.strip().lstrip("-").isdigit()}
        return (v["Absolute upper-left X"] + 40,
                v["Absolute upper-left Y"] + v["Height"] - 12)
    raise SystemExit("no menu shown")


def main():
    skerrin = os.path.abspath(sys.argv[1])
    sizes = [int(a) for a in sys.argv[2:]] or [100, 1024]
    xvfb, env = start_xvfb()
    tmp = tempfile.mkdtemp(prefix="skerrin-wrap-")
    print(f"{'file':>8} | {'wrap':>4} | until quiet, median (max) | CPU, median")
    try:
        for kb in sizes:
            path = os.path.join(tmp, f"source{kb}.py")
            write_source_file(path, kb * 1024)
            app = subprocess.Popen([skerrin, path], env=env, stdout=subprocess.DEVNULL,
                                   stderr=subprocess.DEVNULL)
            try:
                win = visible_window(app.pid, env, 30)
                if win is None:
                    print(f"{kb} KB: no window")
                    continue
                subprocess.run(["xdotool", "windowmove", win, "0", "0"], env=env)
                settle(app.pid, 0.3)
                title = subprocess.run(["/usr/bin/python3", XMENUS, "0", "2", "600", "16", "3"],
                                       env=env, capture_output=True, text=True).stdout.split()
                results = {"on": ([], []), "off": ([], [])}
                for i in range(12):
                    state = "on" if i % 2 == 0 else "off"
                    subprocess.run(["xdotool", "mousemove", *title, "click", "1"], env=env)
                    settle(app.pid, 0.3)
                    # The item is the menu's last, at the bottom of its popup window.
                    x, y = popup_bottom(app.pid, env)
                    subprocess.run(["xdotool", "mousemove", str(x), str(y)], env=env)
                    _, cpu0 = settle(app.pid, 0.3)
                    # Watched while xdotool runs: it sleeps 100 ms after a click before it ends.
                    t0 = time.monotonic()
                    click = subprocess.Popen(["xdotool", "click", "1"], env=env)
                    t1, cpu1 = settle(app.pid, 0.3, since=t0)
                    click.wait()
                    results[state][0].append((t1 - t0) * 1000)
                    results[state][1].append((cpu1 - cpu0) / 1e6)
                for state, (walls, cpus) in results.items():
                    print(f"{kb:>5} KB | {state:>4} | {statistics.median(walls):9.1f} ms "
                          f"({max(walls):.1f}) | {statistics.median(cpus):9.1f} ms", flush=True)
            finally:
                app.kill()
                app.wait()
    finally:
        end_session(xvfb, tmp)


if __name__ == "__main__":
    main()
