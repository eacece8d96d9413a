"""Tears a test's namespaces and scratch directories down when the test
process dies, however it dies (SIGKILL, a ctest timeout, a crash).

The test process starts one guard in its own session and tells it over a pipe
what it creates ("+netns NAME", "+dir PATH") and what it has already removed
("-netns NAME", "-dir PATH"). When the pipe closes, the guard removes whatever
is still listed. Run as a program it is the guard; imported it is the client.
"""

import os
import shutil
import signal
import subprocess
import sys
import time


def netns_pids(name):
    result = subprocess.run(["ip", "netns", "pids", name], capture_output=True, text=True)
    return [int(word) for word in result.stdout.split()]


def kill_netns_processes(name, sig=signal.SIGKILL, grace=2.0):
    """Ends every process in our namespace: only our tests put processes there."""
    deadline = time.monotonic() + grace
    while True:
        pids = netns_pids(name)
        if not pids:
            return True
        if time.monotonic() > deadline:
            return False
        for pid in pids:
            try:
                os.kill(pid, sig)
            except ProcessLookupError:
                pass
        time.sleep(0.02)


def remove_netns(name):
    kill_netns_processes(name)
    subprocess.run(["ip", "netns", "delete", name],
                   stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)


def remove_dir(path):
    shutil.rmtree(path, ignore_errors=True)


def _guard_main():
    for sig in (signal.SIGINT, signal.SIGHUP, signal.SIGTERM):
        signal.signal(sig, signal.SIG_IGN)
    watched = {"netns": [], "dir": []}
    for line in sys.stdin:
        action, kind, value = line[0], *line[1:].rstrip("\n").split(" ", 1)
        if kind not in watched:
            continue
        if action == "+":
            watched[kind].append(value)
        elif value in watched[kind]:
            watched[kind].remove(value)
    for name in watched["netns"]:
        remove_netns(name)
    for path in watched["dir"]:
        remove_dir(path)


class Guard:
    """Client side: one guard per test process, started on first use."""

    _instance = None

    @classmethod
    def get(cls):
        if cls._instance is None:
            cls._instance = cls()
        return cls._instance

    def __init__(self):
        self._proc = subprocess.Popen(
            [sys.executable, os.path.abspath(__file__)],
            stdin=subprocess.PIPE, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
            start_new_session=True, text=True)

    def _tell(self, line):
        self._proc.stdin.write(line + "\n")
        self._proc.stdin.flush()

    def watch(self, kind, value):
        self._tell("+%s %s" % (kind, value))

    def release(self, kind, value):
        self._tell("-%s %s" % (kind, value))

    @classmethod
    def shutdown(cls):
        """Ends the guard; it removes whatever is still listed."""
        if cls._instance is not None:
            cls._instance._proc.stdin.close()
            cls._instance._proc.wait()
            cls._instance = None


if __name__ == "__main__":
    _guard_main()
