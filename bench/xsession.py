"""What the benchmarks of the real program under Xvfb share: a private X server, the CPU time
and peak memory of a process, waiting for it to be idle or to show its window, and source files
of a given size to open."""
import os
import random
import re
import subprocess
import time


# The last CPU time read of every thread seen, by process: a thread that has ended keeps its
# share of the total.
_thread_ns = {}


def cpu_ns(pid):
    """The CPU time the whole process (every thread: the loader's workers too) has used so far,
    in nanoseconds. /proc/PID/schedstat alone is the main thread's: a load on worker threads read
    as idle. /proc/PID/stat counts ended threads too, but in ticks of 10 ms."""
    seen = _thread_ns.setdefault(pid, {})
    try:
        tids = os.listdir(f"/proc/{pid}/task")
    except FileNotFoundError:
        tids = []
    for tid in tids:
        try:
            with open(f"/proc/{pid}/task/{tid}/schedstat") as f:
                seen[tid] = int(f.read().split()[0])
        except (FileNotFoundError, ProcessLookupError):
            pass  # ended between the listing and the read: its last reading stands
    return sum(seen.values())


def physical_references(path):
    """The machine's own pace on PATH, from the page cache, in seconds: a plain read (cat) and a
    line count (wc -l), each the best of three."""
    def best(cmd):
        times = []
        for _ in range(3):
            t = time.monotonic()
            subprocess.run(cmd, stdout=subprocess.DEVNULL, check=True)
            times.append(time.monotonic() - t)
        return min(times)
    return best(["cat", path]), best(["wc", "-l", path])


def settle(pid, quiet_s, since=None):
    """Waits until the process has used no CPU for quiet_s; returns (wall of last use, cpu), the
    wall no earlier than `since` (default: now). A quiet_s below the caret's blink (500 ms) ends
    while the program has the focus, which repaints the caret then."""
    last_cpu = cpu_ns(pid)
    last_change = time.monotonic() if since is None else since
    while time.monotonic() - last_change < quiet_s:
        time.sleep(0.002)
        now_cpu = cpu_ns(pid)
        if now_cpu != last_cpu:
            last_cpu = now_cpu
            last_change = time.monotonic()
    return last_change, last_cpu


def visible_window(pid, env, timeout_s):
    """The id of the first visible window of the process, waiting up to timeout_s; or None."""
    start = time.monotonic()
    while time.monotonic() - start < timeout_s:
        r = subprocess.run(["xdotool", "search", "--onlyvisible", "--pid", str(pid)], env=env,
                           capture_output=True, text=True)
        if r.stdout.split():
            return r.stdout.split()[0]
        time.sleep(0.02)
    return None


def end_session(xvfb, folder):
    """Stops the server and removes the folder of files the benchmark wrote (no subfolders)."""
    xvfb.kill()
    xvfb.wait()
    for name in os.listdir(folder):
        os.remove(os.path.join(folder, name))
    os.rmdir(folder)


def peak_memory_mb(pid):
    """The process's peak resident memory so far (VmHWM), in MB."""
    with open(f"/proc/{pid}/status") as f:
        for line in f:
            if line.startswith("VmHWM:"):
                return int(line.split()[1]) / 1024
    return 0


# Python-like lines of 38 characters and a line break, Cyrillic and comments among them.
LINES = [
    "def handle(request, value=None):      \n", "    for item in items:  # walk them   \n",
    "        if item is None: return False \n", "    print('строка', value)  # вывод   \n",
    "class Reader(object):  pass           \n", "    x = compute_total(a, b) + 42      \n",
]


def write_source_file(path, size):
    """Writes SIZE bytes of LINES, over and over, to PATH."""
    block = "".join(LINES[i % 6] for i in range(30000)).encode()
    with open(path, "wb") as f:
        left = size
        while left > 0:
            f.write(block[:min(left, len(block))])
            left -= min(left, len(block))


def display_range():
    """The display numbers the server may take: SKERRIN_DISPLAYS ("FIRST-LAST", default 100-999),
    as the end-to-end tests read it."""
    text = os.environ.get("SKERRIN_DISPLAYS", "100-999")
    m = re.fullmatch(r"(\d+)-(\d+)", text)
    if not m or int(m[1]) > int(m[2]):
        raise SystemExit(f"SKERRIN_DISPLAYS names a range of display numbers, FIRST-LAST "
                         f"(it is {text!r})")
    return range(int(m[1]), int(m[2]) + 1)


def start_xvfb():
    """Starts Xvfb on a free display; gives the server's process and the environment for the
    program under test (that display, no software GL, no other platform)."""
    numbers = list(display_range())
    random.shuffle(numbers)
    free = [n for n in numbers if not os.path.exists(f"/tmp/.X11-unix/X{n}")
            and not os.path.exists(f"/tmp/.X{n}-lock")]
    if not free:
        raise SystemExit("no free display number in SKERRIN_DISPLAYS")
    disp = free[0]
    xvfb = subprocess.Popen(["Xvfb", f":{disp}", "-screen", "0", "1280x900x24", "-noreset",
                             "-nolisten", "tcp"], stdout=subprocess.DEVNULL,
                            stderr=subprocess.DEVNULL)
    env = dict(os.environ, DISPLAY=f":{disp}", QT_XCB_GL_INTEGRATION="none")
    env.pop("QT_QPA_PLATFORM", None)
    for _ in range(100):
        if subprocess.run(["xdpyinfo"], env=env, capture_output=True).returncode == 0:
            break
        time.sleep(0.05)
    return xvfb, env
