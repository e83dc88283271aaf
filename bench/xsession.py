"""What the benchmarks of the real program under Xvfb share: a private X server and the CPU
time of a process."""
import os
import random
import subprocess
import time


def cpu_ns(pid):
    """The CPU time the process has used so far, in nanoseconds."""
    with open(f"/proc/{pid}/schedstat") as f:
        return int(f.read().split()[0])


def start_xvfb():
    """Starts Xvfb on a free display; gives the server's process and the environment for the
    program under test (that display, no software GL, no other platform)."""
    while True:
        disp = random.randint(200, 999)
        if not os.path.exists(f"/tmp/.X11-unix/X{disp}") and not os.path.exists(
                f"/tmp/.X{disp}-lock"):
            break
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
