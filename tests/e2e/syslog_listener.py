"""The system log of a sandbox: a unix datagram socket that the sandbox sees as
/dev/log, collecting what the daemons send with syslog(3) so tests can assert
log lines.

    mark = log.mark()
    ... make the daemon do something ...
    log.wait_for("Node ID is 0x", ident="T6Manager", since=mark)
"""

import collections
import os
import re
import socket
import threading
import time

LogEntry = collections.namedtuple("LogEntry", "facility severity ident pid message raw")

LOG_USER = 1
LOG_NOTICE, LOG_INFO, LOG_DEBUG = 5, 6, 7

# glibc and logger's local form: "<PRI>Mmm dd hh:mm:ss IDENT[PID]: MESSAGE".
_BSD = re.compile(r"<(\d{1,3})>(?:[A-Z][a-z]{2} [ \d]\d \d\d:\d\d:\d\d )?"
                  r"(?:([^:\[\s]+)(?:\[(\d+)\])?: )?(.*)", re.S)
# RFC 5424: "<PRI>1 TIMESTAMP HOST APP PROCID MSGID SD MESSAGE".
_RFC5424 = re.compile(r"<(\d{1,3})>1 \S+ \S+ (\S+) (\S+) \S+ (?:-|\[.*?\]) ?(.*)", re.S)


def parse(raw):
    text = raw.decode("utf-8", "replace").rstrip("\n\0")
    m = _RFC5424.fullmatch(text)
    if m:
        pri, ident, pid, message = m.groups()
        ident = None if ident == "-" else ident
        pid = None if pid == "-" else pid
    else:
        m = _BSD.fullmatch(text)
        if not m:
            return LogEntry(None, None, None, None, text, text)
        pri, ident, pid, message = m.groups()
    pri = int(pri)
    return LogEntry(pri >> 3, pri & 7, ident, int(pid) if pid and pid.isdigit() else None,
                    message, text)


class LogListener:
    def __init__(self, socket_path, copy_path=None):
        self._sock = socket.socket(socket.AF_UNIX, socket.SOCK_DGRAM)
        self._sock.bind(socket_path)
        os.chmod(socket_path, 0o666)
        self._sock.settimeout(0.1)
        self._copy = open(copy_path, "a", encoding="utf-8") if copy_path else None
        self._entries = []
        self._cond = threading.Condition()
        self._stop = False
        self._thread = threading.Thread(target=self._run, daemon=True)
        self._thread.start()

    def _run(self):
        while not self._stop:
            try:
                raw = self._sock.recv(65536)
            except socket.timeout:
                continue
            except OSError:
                return
            entry = parse(raw)
            if self._copy:
                self._copy.write(entry.raw + "\n")
                self._copy.flush()
            with self._cond:
                self._entries.append(entry)
                self._cond.notify_all()

    def mark(self):
        """A position to search from: only entries logged after it."""
        with self._cond:
            return len(self._entries)

    def entries(self, ident=None, since=0):
        with self._cond:
            return [e for e in self._entries[since:] if ident is None or e.ident == ident]

    def messages(self, ident=None, since=0):
        return [e.message for e in self.entries(ident, since)]

    @staticmethod
    def _matches(entry, pattern, ident, severity):
        if ident is not None and entry.ident != ident:
            return False
        if severity is not None and entry.severity != severity:
            return False
        if isinstance(pattern, str):
            return pattern in entry.message
        return pattern.search(entry.message) is not None

    def find(self, pattern, ident=None, severity=None, since=0):
        for entry in self.entries(since=since):
            if self._matches(entry, pattern, ident, severity):
                return entry
        return None

    def wait_for(self, pattern, timeout=5.0, ident=None, severity=None, since=0):
        """The first entry from since on whose message contains pattern (a text) or
        matches it (a compiled regex); AssertionError after timeout seconds."""
        deadline = time.monotonic() + timeout
        with self._cond:
            while True:
                for entry in self._entries[since:]:
                    if self._matches(entry, pattern, ident, severity):
                        return entry
                since = max(since, len(self._entries))
                remaining = deadline - time.monotonic()
                if remaining <= 0:
                    break
                self._cond.wait(remaining)
        recent = "\n".join("  " + e.raw for e in self.entries()[-20:])
        raise AssertionError("no log line %r within %.1f s; last lines:\n%s"
                             % (getattr(pattern, "pattern", pattern), timeout, recent))

    def close(self):
        self._stop = True
        self._thread.join(2)
        self._sock.close()
        if self._copy:
            self._copy.close()
