#!/usr/bin/python3
"""Opening a large file in the real program under Xvfb, from the command line.

Usage: open_x11.py <skerrin> [megabytes ...]   (default: 100)

For each size a file of 40-character lines is written, the program is started with it, and
this prints how long until a progress dialog is up (a second window of the program), and until
the window answers: the program is idle (the CPU time of all its threads, read from
/proc/<pid>/task/*/schedstat, stops growing) with its main window shown. Peak memory is the
process's VmHWM. In the same run, the machine's own pace on the same file from the page cache: a
plain read (cat) and a line count (wc -l), and the time to answer as a multiple of each.
"""
import os
import subprocess
import sys
import tempfile
import time

from xsession import cpu_ns, physical_references, peak_memory_mb, start_xvfb, write_source_file


def windows(pid, env):
    r = subprocess.run(["xdotool", "search", "--onlyvisible", "--pid", str(pid)], env=env,
                       capture_output=True, text=True)
    return r.stdout.split()


def main():
    skerrin = os.path.abspath(sys.argv[1])
    sizes = [int(a) for a in sys.argv[2:]] or [100]
    xvfb, env = start_xvfb()
    tmp = tempfile.mkdtemp(prefix="skerrin-open-")
    try:
        for mb in sizes:
            path = os.path.join(tmp, f"big{mb}.py")
            write_source_file(path, mb << 20)
            subprocess.run(["cat", path], stdout=subprocess.DEVNULL)  # in the page cache
            t0 = time.monotonic()
            app = subprocess.Popen([skerrin, path], env=env, stdout=subprocess.DEVNULL,
                                   stderr=subprocess.DEVNULL)
            dialog_at = None
            shown_at = None
            last_cpu, last_change = 0, time.monotonic()
            peak = 0
            while True:
                time.sleep(0.01)
                now = time.monotonic()
                wins = windows(app.pid, env)
                if wins and shown_at is None:
                    shown_at = now
                if len(wins) >= 2 and dialog_at is None:
                    dialog_at = now
                cpu = cpu_ns(app.pid)
                peak = max(peak, peak_memory_mb(app.pid))
                if cpu != last_cpu:
                    last_cpu, last_change = cpu, now
                elif shown_at is not None and len(wins) == 1 and now - last_change > 0.3:
                    break
                if now - t0 > 120:
                    break
            ready = last_change - t0
            dialog = f"{dialog_at - t0:.2f} s" if dialog_at else "none"
            app.kill()
            app.wait()
            read, lines = physical_references(path)
            print(f"{mb:>6} MB: window answers after {ready:.2f} s; progress dialog: {dialog}; "
                  f"window first shown {shown_at - t0:.2f} s; peak {peak:.0f} MB "
                  f"({peak / mb:.2f} x the file); the machine: cat {read:.3f} s, "
                  f"wc -l {lines:.3f} s; answers = {ready / read:.1f} x cat, "
                  f"{ready / lines:.1f} x wc -l", flush=True)
            os.remove(path)
    finally:
        xvfb.kill()
        xvfb.wait()
        os.rmdir(tmp)


if __name__ == "__main__":
    main()
