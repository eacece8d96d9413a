"""Running the service tool t6ctl on the display host of a sandbox, as a
service engineer's laptop would.

    tool = T6Ctl(sb)
    result = tool.run("serial", "get", "2", "--json")    # CompletedProcess
    tool.json("status")                                   # the JSON lines, decoded
    with tool.start("radar", "watch", "--time", "3", "--json") as watch:
        ... make the radar send ...
    watch.result                                          # once it ended
"""

import json
import os
import subprocess

from sandbox import bin_dir


def program():
    return os.path.join(bin_dir(), "t6ctl")


class Running:
    """A t6ctl started in the background; leaving the block waits for it."""

    def __init__(self, popen, timeout):
        self.popen = popen
        self.timeout = timeout
        self.result = None

    def __enter__(self):
        return self

    def __exit__(self, exc_type, exc, tb):
        try:
            out, err = self.popen.communicate(timeout=self.timeout)
        except subprocess.TimeoutExpired:
            self.popen.kill()
            out, err = self.popen.communicate()
        self.result = subprocess.CompletedProcess(self.popen.args, self.popen.returncode, out, err)
        return False


class T6Ctl:
    """t6ctl in the display's network namespace (no mount sandbox: the tool
    runs no platform commands and writes nothing)."""

    def __init__(self, sb):
        self.sb = sb

    def argv(self, args):
        return ["ip", "netns", "exec", self.sb.display.name, program()] + [str(a) for a in args]

    def run(self, *args, timeout=90, input=""):
        return subprocess.run(self.argv(args), capture_output=True, text=True, timeout=timeout, input=input)

    def json(self, *args, timeout=90):
        """Runs with --json, asserts success and decodes every output line."""
        result = self.run(*(list(args) + ["--json"]), timeout=timeout)
        if result.returncode != 0:
            raise AssertionError("t6ctl %s: status %d, %s" % (" ".join(map(str, args)), result.returncode,
                                                              result.stderr.strip()))
        return [json.loads(line) for line in result.stdout.splitlines()]

    def start(self, *args, timeout=60):
        return Running(subprocess.Popen(self.argv(args), stdout=subprocess.PIPE, stderr=subprocess.PIPE,
                                        stdin=subprocess.DEVNULL, text=True), timeout)
