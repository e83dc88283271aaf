#!/usr/bin/python3
"""How soon, and how steadily, the real program's window answers while it opens a large file.

Usage: answer_x11.py <skerrin> [megabytes ...]   (default: 100)

For each size a file of 40-character lines is written and the program is started with it under
Xvfb. From the moment its main window exists, the window is pinged every 20 ms: a
_NET_WM_PING client message, which Qt answers from its event loop by sending it back to the root
window. A ping's answer time is how long the event loop took to come round. This prints:
- answers: from the start until the window first answered;
- shown: until the title names the file (the document is switched in);
- idle: until the program's CPU time (all its threads) stops growing (under 5 ms in 0.3 s, the pings' own cost
  included): the load and everything after it done;
- slowest: the slowest answer between the first answer and idle, and how many pings waited
  more than 0.25 s;
- the machine's own pace on the same file in the same run, from the page cache: a plain read
  (cat) and a line count (wc -l), and idle as a multiple of each.
"""
import os
import select
import subprocess
import sys
import tempfile
import time

from Xlib import X, display, protocol

from xsession import cpu_ns, physical_references, start_xvfb, write_source_file


def main_window(d, pid, env):
    """The program's visible top-level window titled "Skerrin…", or None."""
    r = subprocess.run(["xdotool", "search", "--onlyvisible", "--pid", str(pid)], env=env,
                       capture_output=True, text=True)
    for wid in r.stdout.split():
        w = d.create_resource_object("window", int(wid))
        try:
            name = w.get_full_property(d.intern_atom("_NET_WM_NAME"), 0)
        except Exception:
            continue
        if name and name.value.decode("utf-8", "replace").startswith("Skerrin"):
            return w
    return None


def title_of(d, w):
    name = w.get_full_property(d.intern_atom("_NET_WM_NAME"), 0)
    return name.value.decode("utf-8", "replace") if name else ""


def measure(skerrin, path, env):
    d = display.Display(env["DISPLAY"])
    root = d.screen().root
    # Qt sends the answer to the root window with the structure-notify mask.
    root.change_attributes(event_mask=X.StructureNotifyMask)
    wm_protocols = d.intern_atom("WM_PROTOCOLS")
    ping = d.intern_atom("_NET_WM_PING")
    want_title = "Skerrin - " + os.path.basename(path)

    t0 = time.monotonic()
    app = subprocess.Popen([skerrin, path], env=env, stdout=subprocess.DEVNULL,
                           stderr=subprocess.DEVNULL)
    window = None
    answered_at = shown_at = None
    answers = []  # (sent at, seconds waited)
    serial = 0
    last_cpu, last_change = 0, time.monotonic()
    try:
        while time.monotonic() - t0 < 120:
            now = time.monotonic()
            if window is None:
                window = main_window(d, app.pid, env)
                if window is None:
                    time.sleep(0.01)
                    continue
            serial += 1
            event = protocol.event.ClientMessage(
                window=window, client_type=wm_protocols,
                data=(32, [ping, serial, window.id, 0, 0]))
            sent = time.monotonic()
            window.send_event(event, event_mask=0)
            d.flush()
            got = None
            while got is None and time.monotonic() - sent < 10:
                while d.pending_events():
                    e = d.next_event()
                    if (e.type == X.ClientMessage and e.client_type == wm_protocols
                            and e.data[1][0] == ping and e.data[1][1] == serial):
                        got = time.monotonic()
                if got is None:
                    select.select([d.fileno()], [], [], 0.005)
            if got is None:
                print("  no answer in 10 s", flush=True)
                break
            answers.append((sent - t0, got - sent))
            if answered_at is None:
                answered_at = got - t0
            if shown_at is None and title_of(d, window) == want_title:
                shown_at = got - t0
            # Answering a ping costs the program some microseconds: idle is under 5 ms of CPU
            # time in 0.3 s.
            cpu = cpu_ns(app.pid)
            if cpu - last_cpu > 5_000_000:
                last_cpu, last_change = cpu, time.monotonic()
            elif shown_at is not None and time.monotonic() - last_change > 0.3:
                break
            time.sleep(max(0.0, 0.02 - (time.monotonic() - now)))
    finally:
        app.kill()
        app.wait()
        d.close()
    idle_at = last_change - t0
    during = [w for at, w in answers if at <= idle_at]
    slowest = max(during) if during else 0
    late = sum(1 for w in during if w > 0.25)
    return answered_at, shown_at, idle_at, slowest, late, len(during)


def main():
    skerrin = os.path.abspath(sys.argv[1])
    sizes = [int(a) for a in sys.argv[2:]] or [100]
    xvfb, env = start_xvfb()
    tmp = tempfile.mkdtemp(prefix="skerrin-answer-")
    try:
        for mb in sizes:
            path = os.path.join(tmp, f"big{mb}.py")
            write_source_file(path, mb << 20)
            subprocess.run(["cat", path], stdout=subprocess.DEVNULL)  # in the page cache
            answered, shown, idle, slowest, late, pings = measure(skerrin, path, env)
            read, lines = physical_references(path)
            fmt = lambda t: f"{t:.2f} s" if t is not None else "never"
            print(f"{mb:>6} MB: answers after {fmt(answered)}; shown {fmt(shown)}; "
                  f"idle {fmt(idle)}; slowest answer meanwhile {slowest * 1000:.0f} ms, "
                  f"{late} of {pings} pings over 0.25 s; the machine: cat {read:.3f} s, "
                  f"wc -l {lines:.3f} s; idle = {idle / read:.1f} x cat, "
                  f"{idle / lines:.1f} x wc -l", flush=True)
            os.remove(path)
    finally:
        xvfb.kill()
        xvfb.wait()
        os.rmdir(tmp)


if __name__ == "__main__":
    main()
