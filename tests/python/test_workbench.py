"""The workbench of a Python experiment on an X server of the test's own, used with xdotool as a
user would: an exception in run stops the run with an "Error" box, and the program goes on."""
import os
import shutil
import subprocess
import sys
import time

import pytest

import vorn

SCRIPT = """
import sys
import vorn
done = [0]
def build():
    vorn.make_set("S", 2, 2)
def run():
    done[0] += 1
    open("cycles.txt", "w").write(str(done[0]))
    if done[0] == 3:
        raise ZeroDivisionError("third cycle")
sys.exit(vorn.workbench(vorn.experiment(build, run), caption="Failing"))
"""


def xdotool(display, *words):
    return subprocess.run(["xdotool", *words], env=dict(os.environ, DISPLAY=display), text=True,
                          capture_output=True, timeout=20).stdout.split()


def window(display, title):
    """The window of that title, waited for up to 20 seconds."""
    for _ in range(200):
        found = xdotool(display, "search", "--name", f"^{title}$")
        if found:
            return found[0]
        time.sleep(0.1)
    raise AssertionError(f"no window {title}")


@pytest.fixture
def display():
    if not shutil.which("Xvfb") or not shutil.which("xdotool"):
        pytest.skip("Xvfb and xdotool are needed")
    read, write = os.pipe()
    server = subprocess.Popen(["Xvfb", "-displayfd", str(write), "-screen", "0", "1024x768x24",
                               "-nolisten", "tcp", "-noreset"], pass_fds=(write,),
                              stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    os.close(write)
    number = b""
    while not number.endswith(b"\n"):  # written once the server takes clients
        number += os.read(read, 16) or b"\n"
    number = number.decode().strip()
    os.close(read)
    yield ":" + number
    server.terminate()
    server.wait()


def test_an_exception_in_run_stops_the_run_with_an_error_box_and_the_program_goes_on(display):
    env = {k: v for k, v in os.environ.items() if k != "QT_QPA_PLATFORM"}
    env.update(DISPLAY=display, PYTHONPATH=os.path.dirname(vorn.__file__))
    program = subprocess.Popen([sys.executable, "-c", SCRIPT], env=env, stderr=subprocess.PIPE,
                               text=True)
    try:
        main = window(display, "Failing")
        for _ in range(20):  # "Run", until the window has come up and takes the click
            xdotool(display, "mousemove", "--window", main, "85", "12", "click", "1")
            time.sleep(0.5)
            if xdotool(display, "search", "--name", "^Run$"):
                break
        run = window(display, "Run")
        xdotool(display, "mousemove", "--window", run, "123", "18", "click", "--repeat", "3", "1")
        xdotool(display, "type", "--window", run, "50")
        xdotool(display, "mousemove", "--window", run, "28", "51", "click", "1")  # its "Run"
        box = window(display, "Error")
        time.sleep(0.5)
        xdotool(display, "mousemove", "--window", box, "166", "48", "click", "1")  # "OK"
        time.sleep(1.0)
        # The run stopped at the failing cycle, and the program still runs.
        assert open("cycles.txt").read() == "3" and program.poll() is None
    finally:
        program.terminate()
        _, said = program.communicate(timeout=20)
    # SIGTERM ends an idle workbench as the signal does (the program's own shutdown).
    assert program.returncode in (-15, 128 + 15)
    assert "Traceback" in said and "ZeroDivisionError: third cycle" in said
