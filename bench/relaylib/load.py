"""The load tool: built from relayload.cpp into a scratch directory, then one
sender on the radar host and one receiver on the display host serve every
trial of a run over their standard input and output."""

import os
import random
import shutil
import statistics
import subprocess
import time
from dataclasses import dataclass

HERE = os.path.dirname(os.path.abspath(__file__))
SOURCE = os.path.join(HERE, "..", "relayload.cpp")


def build(directory):
    """Compiles the load tool into directory; returns the program's path."""
    compiler = shutil.which("g++") or shutil.which("c++")
    if compiler is None:
        raise RuntimeError("no C++ compiler (g++) to build the load tool")
    program = os.path.join(directory, "relayload")
    subprocess.run([compiler, "-std=c++17", "-O2", "-Wall", "-Wextra", "-Wpedantic", "-Wshadow", "-Werror",
                    "-o", program, os.path.abspath(SOURCE)], check=True)
    return program


class _Tool:
    """One relayload process in a network namespace (None: this one), one
    command line at a time."""

    def __init__(self, namespace, argv):
        prefix = ["ip", "netns", "exec", namespace.name] if namespace else []
        self.popen = subprocess.Popen(prefix + argv, stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                                      text=True, bufsize=1)
        self.ready = self._expect("ready")

    def _line(self):
        line = self.popen.stdout.readline()
        if not line:
            raise RuntimeError("load tool %s ended (status %s)" % (self.popen.args, self.popen.poll()))
        return line.split()

    def _expect(self, word):
        words = self._line()
        if words[:1] != [word]:
            raise RuntimeError("load tool said %r, expected %r" % (" ".join(words), word))
        return words[1:]

    def ask(self, command, reply):
        self.popen.stdin.write(command + "\n")
        self.popen.stdin.flush()
        return self._expect(reply)

    def close(self):
        try:
            if self.popen.poll() is None:
                self.popen.stdin.write("quit\n")
            self.popen.stdin.close()
        except OSError:
            pass
        try:
            self.popen.wait(5)
        except subprocess.TimeoutExpired:
            self.popen.kill()
            self.popen.wait()
        self.popen.stdout.close()


class Sender(_Tool):
    def __init__(self, program, namespace, bind_address):
        super().__init__(namespace, [program, "send", bind_address])

    def send(self, run, size, rate, count, destination):
        sent, seconds = self.ask("send %d %d %d %d %s %d" % ((run, size, rate, count) + destination), "sent")
        return int(sent), float(seconds)


class Receiver(_Tool):
    def __init__(self, program, namespace, port, group=None, interface_address=None):
        argv = [program, "recv", str(port)] + ([group, interface_address] if group else [])
        super().__init__(namespace, argv)
        self.port = int(self.ready[0])

    def expect(self, run, count):
        self.ask("expect %d %d" % (run, count), "expecting")

    def report(self):
        return [int(word) for word in self.ask("report", "got")]


@dataclass
class Latency:
    p50_us: float
    p99_us: float
    cpu_us: float = None    # the relaying process's CPU per datagram relayed


@dataclass
class TrialResult:
    rate: int
    size: int
    sent: int
    received: int
    duplicates: int
    seconds: float
    p50_us: float
    p99_us: float
    max_us: float
    cpu_seconds: float = None

    @property
    def cpu_us_per_datagram(self):
        if self.cpu_seconds is None or not self.received:
            return None
        return 1e6 * self.cpu_seconds / self.received

    @property
    def loss(self):
        return 1.0 - self.received / self.sent if self.sent else 1.0

    @property
    def achieved_rate(self):
        return self.sent / self.seconds if self.seconds > 0 else 0.0


class RadarRate:
    """Several trials at one rate: datagrams sent and relayed in all, and the
    median CPU time per 100,000 relayed (None without a relaying process)."""

    PER_COUNT = 100000

    def __init__(self, results):
        self.sent = sum(r.sent for r in results)
        self.received = sum(r.received for r in results)
        costs = [r.cpu_seconds * self.PER_COUNT / r.received
                 for r in results if r.cpu_seconds is not None and r.received]
        self.cpu_per_count = statistics.median(costs) if costs else None

    @property
    def lost(self):
        return self.sent - self.received


def cpu_seconds_of(pid):
    """The CPU time a single-threaded process has run, in seconds: from the
    scheduler's nanosecond count where the kernel keeps one (a trial of a
    few thousand datagrams is a few clock ticks), else utime + stime."""
    try:
        with open("/proc/%d/schedstat" % pid) as f:
            return int(f.read().split()[0]) / 1e9
    except (OSError, IndexError, ValueError):
        with open("/proc/%d/stat" % pid) as f:
            fields = f.read().rsplit(")", 1)[1].split()
        return (int(fields[11]) + int(fields[12])) / os.sysconf("SC_CLK_TCK")


class Load:
    """Sender and receiver together; runs one trial through a relay path."""

    DRAIN_SECONDS = 0.25

    def __init__(self, sender, receiver):
        self.sender = sender
        self.receiver = receiver

    def trial(self, path, size, rate, seconds):
        count = max(1, int(rate * seconds))
        run = random.randrange(1, 2 ** 31)
        self.receiver.expect(run, count)
        cpu_before = cpu_seconds_of(path.pid) if path.pid else None
        sent, elapsed = self.sender.send(run, size, rate, count, path.destination)
        time.sleep(self.DRAIN_SECONDS)
        cpu = cpu_seconds_of(path.pid) - cpu_before if path.pid else None
        received, duplicates, p50, p99, peak = self.receiver.report()
        return TrialResult(rate, size, sent, received, duplicates, elapsed,
                           p50 / 1000.0, p99 / 1000.0, peak / 1000.0, cpu)
