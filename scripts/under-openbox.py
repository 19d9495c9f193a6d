#!/usr/bin/env python3
"""Runs a command on the current X display under the openbox window manager.

    under-openbox.py <command> [arguments...]

openbox is started on $DISPLAY and the command is run once openbox has taken
the display (its --startup command has run); openbox is ended afterwards.
The exit status is the command's, 127 when openbox cannot be started.
Screen tests run through it to see where windows go under a window manager.
"""
import os
import subprocess
import sys
import tempfile
import time


def main(argv):
    if len(argv) < 2:
        print("usage: under-openbox.py <command> [arguments...]", file=sys.stderr)
        return 2
    with tempfile.TemporaryDirectory(prefix="under-openbox-") as folder:
        ready = os.path.join(folder, "ready")
        try:
            wm = subprocess.Popen(["openbox", "--startup", "touch " + ready],
                                  stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        except OSError as e:
            print("under-openbox.py: openbox cannot be started: %s" % e, file=sys.stderr)
            return 127
        try:
            # openbox runs its startup command once it manages the screen.
            deadline = time.monotonic() + 20
            while not os.path.exists(ready):
                if wm.poll() is not None or time.monotonic() > deadline:
                    print("under-openbox.py: openbox did not start", file=sys.stderr)
                    return 127
                time.sleep(0.05)
            return subprocess.call(argv[1:])
        finally:
            wm.terminate()
            try:
                wm.wait(timeout=10)
            except subprocess.TimeoutExpired:
                wm.kill()
                wm.wait()


if __name__ == "__main__":
    sys.exit(main(sys.argv))
