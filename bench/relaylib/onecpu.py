"""The module's budget on this machine: every process of the path on one CPU,
the sender at a real-time priority above them so that it keeps its pace
while the relay and the receiver share what is left. The kernel's share
(the sender's transmit, the forwarding, the receive queues) runs on that CPU
too, as the stack does its work on the CPU that sends.

The relay and the receiver run at a real-time priority as well, below the
sender's: on a shared machine, other people's work would otherwise take
turns with them on that CPU and the rates would measure the machine's load."""

import os

SENDER_PRIORITY = 20
PATH_PRIORITY = 10


def default_cpu():
    """The highest-numbered CPU this process may use."""
    return max(os.sched_getaffinity(0))


def _descendants(pid):
    """pid and every process below it (a launcher may have forked)."""
    children = {}
    for entry in os.listdir("/proc"):
        if not entry.isdigit():
            continue
        try:
            with open("/proc/%s/stat" % entry) as f:
                parent = int(f.read().rsplit(")", 1)[1].split()[1])
        except (OSError, IndexError, ValueError):
            continue
        children.setdefault(parent, []).append(int(entry))
    found, waiting = [], [pid]
    while waiting:
        current = waiting.pop()
        found.append(current)
        waiting.extend(children.get(current, []))
    return found


def _threads(pid):
    try:
        return [int(tid) for tid in os.listdir("/proc/%d/task" % pid)]
    except OSError:
        return []


def pin(pid, cpu):
    """Moves pid, its threads and its descendants onto cpu."""
    for process in _descendants(pid):
        for thread in _threads(process):
            try:
                os.sched_setaffinity(thread, {cpu})
            except ProcessLookupError:
                pass


def realtime(pid, priority):
    """Round-robin real-time scheduling for pid and its descendants."""
    for process in _descendants(pid):
        for thread in _threads(process):
            try:
                os.sched_setscheduler(thread, os.SCHED_RR, os.sched_param(priority))
            except ProcessLookupError:
                pass
