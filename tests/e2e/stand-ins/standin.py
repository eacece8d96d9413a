"""Shared by the stand-ins for the platform's commands.

Every stand-in records its argument vector as one JSON array per line in
$SANDBOX_LOG/commands.log, command name first, so that a test can assert the
exact commands a daemon ran and their order. The uci store lives here too so
that the test harness reads and seeds it with the same code the stand-in uses.
"""

import json
import os
import sys


def command_name(argv0):
    # Found through PATH: the shell ran it by name. Anything else (an init
    # script, a bind mount over /sbin/reboot) is recorded as it was named.
    if os.path.dirname(argv0) == os.environ.get("SANDBOX_BIN"):
        return os.path.basename(argv0)
    return argv0


def record(argv=None):
    argv = sys.argv if argv is None else argv
    line = json.dumps([command_name(argv[0])] + list(argv[1:])) + "\n"
    path = os.path.join(os.environ["SANDBOX_LOG"], "commands.log")
    fd = os.open(path, os.O_WRONLY | os.O_APPEND | os.O_CREAT, 0o644)
    try:
        os.write(fd, line.encode("utf-8", "surrogateescape"))
    finally:
        os.close(fd)


def exec_real(argv):
    """Runs the real program of the same name: the next one on PATH after us."""
    name = os.path.basename(argv[0])
    own = os.path.realpath(os.path.dirname(argv[0]))
    for directory in os.environ.get("PATH", "").split(":"):
        if not directory or os.path.realpath(directory) == own:
            continue
        candidate = os.path.join(directory, name)
        if os.path.isfile(candidate) and os.access(candidate, os.X_OK):
            os.execv(candidate, [name] + list(argv[1:]))
    sys.stderr.write("%s: no real program on PATH\n" % name)
    sys.exit(127)


class UciStore:
    """A small stateful stand-in for OpenWrt's configuration store.

    Keys are taken whole ("wireless.@wifi-iface[0].ssid"); the package is the
    part before the first dot. Committed values live in CONFIG_DIR/<package>
    as "key=value" lines; changes not yet committed live in DELTA_DIR/<package>
    as "+key=value" and "-key" lines, and reads see them, as on the target.
    """

    def __init__(self, config_dir="/etc/config", delta_dir="/tmp/.uci"):
        self.config_dir = config_dir
        self.delta_dir = delta_dir

    @staticmethod
    def package(key):
        package, dot, rest = key.partition(".")
        if not dot or not rest or not package.replace("_", "").replace("-", "").isalnum():
            raise ValueError("invalid key: %r" % key)
        return package

    @staticmethod
    def _lines(path):
        try:
            with open(path, encoding="utf-8", errors="surrogateescape") as f:
                return f.read().splitlines()
        except FileNotFoundError:
            return []

    def _packages(self, directory):
        try:
            return sorted(os.listdir(directory))
        except FileNotFoundError:
            return []

    def committed(self, package=None):
        values = {}
        for name in [package] if package else self._packages(self.config_dir):
            for line in self._lines(os.path.join(self.config_dir, name)):
                key, _, value = line.partition("=")
                values[key] = value
        return values

    def pending(self, package=None):
        """Uncommitted changes in order: ("set", key, value) or ("delete", key, None)."""
        changes = []
        for name in [package] if package else self._packages(self.delta_dir):
            for line in self._lines(os.path.join(self.delta_dir, name)):
                if line.startswith("+"):
                    key, _, value = line[1:].partition("=")
                    changes.append(("set", key, value))
                elif line.startswith("-"):
                    changes.append(("delete", line[1:], None))
        return changes

    def values(self, package=None):
        values = self.committed(package)
        for op, key, value in self.pending(package):
            if op == "set":
                values[key] = value
            else:
                values.pop(key, None)
        return values

    def get(self, key):
        return self.values(self.package(key)).get(key)

    def _append(self, directory, package, line):
        os.makedirs(directory, exist_ok=True)
        with open(os.path.join(directory, package), "a", encoding="utf-8",
                  errors="surrogateescape") as f:
            f.write(line + "\n")

    def set(self, key, value):
        if "\n" in key or "\n" in value or "=" in key:
            raise ValueError("invalid key or value")
        self._append(self.delta_dir, self.package(key), "+%s=%s" % (key, value))

    def delete(self, key):
        """Returns whether the key existed."""
        if self.get(key) is None:
            return False
        self._append(self.delta_dir, self.package(key), "-" + key)
        return True

    def commit(self, package=None):
        for name in [package] if package else self._packages(self.delta_dir):
            values = self.values(name)
            os.makedirs(self.config_dir, exist_ok=True)
            with open(os.path.join(self.config_dir, name), "w", encoding="utf-8",
                      errors="surrogateescape") as f:
                f.writelines("%s=%s\n" % item for item in values.items())
            try:
                os.unlink(os.path.join(self.delta_dir, name))
            except FileNotFoundError:
                pass

    def seed(self, values):
        """Writes committed values directly (test set-up)."""
        for key, value in values.items():
            self.set(key, value)
        self.commit()
