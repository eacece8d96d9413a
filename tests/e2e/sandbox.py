"""A sandbox in which a daemon can run its reboot, wifi, sysupgrade and uci
commands and write under /etc, /tmp and /sys without touching this machine.

    with Sandbox(wireless=True) as sb:
        daemon = sb.start([bin_dir() + "/KBridge", "-n"])
        sb.log.wait_for("if wlan0 has address", ident="KBridge")
        radar = sb.radar.udp()
        ...

Each daemon runs in the module's network namespace and in a private mount
namespace where /etc, /tmp, /run, /sys/class and /dev are directories of the
run's scratch directory (sb.path() maps a sandbox path to it), PATH starts with
the stand-ins, every real reboot/poweroff/halt/shutdown/sysupgrade/wifi is
covered by a stand-in even by absolute path, and CAP_SYS_BOOT is gone.
Everything is torn down on exit, on a signal, and by the guard process if the
test process is killed.
"""

import atexit
import json
import os
import shutil
import signal
import subprocess
import sys
import tempfile
import threading
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "stand-ins"))

from guard import Guard, kill_netns_processes, remove_dir  # noqa: E402
from netns import Network  # noqa: E402
from standin import UciStore  # noqa: E402
from syslog_listener import LogListener  # noqa: E402

STAND_INS = os.path.join(HERE, "stand-ins")
ENTER = os.path.join(HERE, "sandbox-enter.sh")
DANGEROUS = ("reboot", "poweroff", "halt", "shutdown", "sysupgrade", "wifi")
INIT_SCRIPTS = ("Skerrylink", "network", "T6Telnet")
SYSTEM_PATH = "/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin"
SEARCHED_DIRS = ("/sbin", "/bin", "/usr/sbin", "/usr/bin", "/usr/local/sbin", "/usr/local/bin")
ETC_COPIES = ("passwd", "group", "hosts", "nsswitch.conf", "host.conf", "protocols",
              "services", "localtime", "ld.so.cache", "ld.so.conf", "ld.so.conf.d")
# Sanitizer settings of the build under test reach the daemons.
PASSED_ON = ("ASAN_OPTIONS", "UBSAN_OPTIONS", "LSAN_OPTIONS", "TZ")
IP = shutil.which("ip", path=SYSTEM_PATH) or "ip"
UNSHARE = shutil.which("unshare", path=SYSTEM_PATH) or "unshare"
DEV_NODES = ("null", "zero", "full", "random", "urandom", "tty")
DEV_LINKS = {"fd": "/proc/self/fd", "stdin": "/proc/self/fd/0", "stdout": "/proc/self/fd/1",
             "stderr": "/proc/self/fd/2", "ptmx": "pts/ptmx"}
COVERED = ("/etc", "/tmp", "/run", "/sys/class", "/dev")
TOP = os.path.dirname(os.path.dirname(HERE))


def bin_dir():
    """Where the programs under test are: $VEX_BIN_DIR, else the native build."""
    default = os.path.join(HERE, "..", "..", "build", "bin")
    return os.path.abspath(os.environ.get("VEX_BIN_DIR") or default)


def emulator():
    """The user-mode emulator that runs the programs under test
    ($VEX_EMULATOR, e.g. qemu-mips-static for the big-endian MIPS build), or
    None when they run natively."""
    return os.environ.get("VEX_EMULATOR") or None


def real_paths(name):
    """Every real program a sandboxed process could reach under this name."""
    found = set()
    for directory in SEARCHED_DIRS + tuple(os.environ.get("PATH", "").split(":")):
        candidate = os.path.join(directory, name) if directory else ""
        if candidate and os.path.exists(candidate):
            found.add(os.path.realpath(candidate))
    return sorted(found)


class SandboxProcess:
    """A command started in the sandbox, in its own process group."""

    def __init__(self, popen, label, output_path):
        self.popen = popen
        self.pid = popen.pid
        self.label = label
        self.output_path = output_path

    def alive(self):
        return self.popen.poll() is None

    def wait(self, timeout=10.0):
        return self.popen.wait(timeout)

    def output(self):
        """Standard output and error so far (the command's own, not a detached daemon's)."""
        with open(self.output_path, encoding="utf-8", errors="replace") as f:
            return f.read()

    def wait_for_output(self, text, timeout=5.0):
        deadline = time.monotonic() + timeout
        while text not in self.output():
            if time.monotonic() > deadline:
                raise AssertionError("%s printed no %r in %.1f s; output:\n%s"
                                     % (self.label, text, timeout, self.output()))
            time.sleep(0.02)

    def stop(self, timeout=2.0):
        """Ends the process group we created: SIGTERM, then SIGKILL."""
        for sig in (signal.SIGTERM, signal.SIGKILL):
            if self.popen.poll() is not None:
                break
            try:
                os.killpg(self.pid, sig)
            except ProcessLookupError:
                break
            try:
                self.popen.wait(timeout)
            except subprocess.TimeoutExpired:
                continue
        return self.popen.wait()


class Sandbox:
    _serial = 0
    _open = []

    def __init__(self, wireless=False, extra_path=(), keep=None):
        """wireless adds wlan0 and the radar host; extra_path goes on PATH after
        the stand-ins (e.g. bin_dir() for Pakunwrap); keep leaves the scratch
        directory for inspection (default: $VEX_SANDBOX_KEEP)."""
        self.wireless = wireless
        self.extra_path = [os.path.abspath(p) for p in extra_path]
        self.keep = bool(os.environ.get("VEX_SANDBOX_KEEP")) if keep is None else keep
        Sandbox._serial += 1
        self.prefix = "vex%d-%d" % (os.getpid(), Sandbox._serial)
        self.network = None
        self.log = None
        self.scratch = None
        self.log_dir = None
        self.bin = None
        self._processes = []
        self._closed = False

    # --- set-up and tear-down -------------------------------------------

    def __enter__(self):
        return self.open()

    def __exit__(self, exc_type, exc, tb):
        if exc_type is not None and not issubclass(exc_type, (KeyboardInterrupt, SystemExit)):
            self.dump()
        self.close()
        return False

    def open(self):
        _install_signal_handlers()
        guard = Guard.get()
        Sandbox._open.append(self)
        try:
            self.scratch = tempfile.mkdtemp(prefix=self.prefix + "-", dir=_scratch_base())
            guard.watch("dir", self.scratch)
            self.log_dir = os.path.join(self.scratch, "log")
            self.bin = os.path.join(self.scratch, "bin")
            self._build_scratch()
            self.log = LogListener(self.path("/dev/log"), os.path.join(self.log_dir, "syslog"))
            self.network = Network(self.prefix, self.wireless)
        except BaseException:
            self.close()
            raise
        return self

    def close(self):
        if self._closed:
            return
        self._closed = True
        try:
            for process in self._processes:
                process.stop()
            if self.network:
                # Detached daemons left our process groups but not our namespace.
                for ns in self.network.namespaces:
                    kill_netns_processes(ns.name, signal.SIGTERM, grace=1.0)
        finally:
            if self.network:
                self.network.remove()
            if self.log:
                self.log.close()
            if self.scratch:
                if not self.keep:
                    remove_dir(self.scratch)
                Guard.get().release("dir", self.scratch)
            if self in Sandbox._open:
                Sandbox._open.remove(self)

    def _build_scratch(self):
        root = self.path("/")
        for directory in ("etc/init.d", "etc/config", "tmp", "run", "dev/pts", "dev/shm",
                          "sys/class/gpio/gpio20"):
            os.makedirs(os.path.join(root, directory))
        os.makedirs(self.log_dir)
        os.chmod(self.path("/tmp"), 0o1777)
        open(os.path.join(self.log_dir, "commands.log"), "w").close()
        for name in ETC_COPIES:
            source = os.path.join("/etc", name)
            if os.path.isdir(source):
                shutil.copytree(source, self.path("/etc/" + name), symlinks=True)
            elif os.path.lexists(source):
                shutil.copy2(source, self.path("/etc/" + name), follow_symlinks=False)
        shutil.copytree(STAND_INS, self.bin, symlinks=True,
                        ignore=shutil.ignore_patterns("init.d", "__pycache__"))
        if emulator():
            # Programs the daemons run by name (Pakunwrap, KBridge from an
            # init script) go through the emulator too.
            for name in os.listdir(bin_dir()):
                with open(os.path.join(self.bin, name), "w") as f:
                    f.write('#!/bin/sh\nexec %s %s "$@"\n' % (emulator(), os.path.join(bin_dir(), name)))
                os.chmod(os.path.join(self.bin, name), 0o755)
        for name in INIT_SCRIPTS:
            shutil.copy(os.path.join(STAND_INS, "init.d", "service"), self.path("/etc/init.d/" + name))
        for name, content in (("export", ""), ("gpio20/direction", "in\n"), ("gpio20/value", "0\n")):
            self.write("/sys/class/gpio/" + name, content)
        for node in DEV_NODES:
            open(self.path("/dev/" + node), "w").close()
        for name, target in DEV_LINKS.items():
            os.symlink(target, self.path("/dev/" + name))
        covered = {}
        for name in DANGEROUS:
            for target in real_paths(name):
                covered.setdefault(target, name)
        with open(os.path.join(self.scratch, "dangerous"), "w") as f:
            f.writelines("%s %s\n" % (name, target) for target, name in covered.items())
        with open(os.path.join(self.scratch, "kept"), "w") as f:
            f.writelines(path + "\n" for path in self._kept_paths())

    def _kept_paths(self):
        """The checkout, the build and extra_path, where they lie under a
        directory that the sandbox covers: sandbox-enter.sh binds them back
        there, so that a checkout under /tmp runs as well as any other."""
        found = []
        for path in [TOP, os.path.dirname(bin_dir())] + self.extra_path:
            for form in (os.path.abspath(path), os.path.realpath(path)):
                if any(form.startswith(d + "/") for d in COVERED) and form not in found:
                    found.append(form)
        return sorted(p for p in found
                      if not any(p != q and p.startswith(q.rstrip("/") + "/") for q in found))

    # --- paths and files ------------------------------------------------

    def path(self, sandbox_path):
        """Where a path under /etc, /tmp, /run, /sys/class or /dev of the sandbox lies here."""
        return os.path.join(self.scratch, "root", sandbox_path.lstrip("/"))

    def write(self, sandbox_path, content, mode=None):
        path = self.path(sandbox_path)
        os.makedirs(os.path.dirname(path), exist_ok=True)
        with open(path, "wb" if isinstance(content, bytes) else "w") as f:
            f.write(content)
        if mode is not None:
            os.chmod(path, mode)

    def read(self, sandbox_path, text=False):
        with open(self.path(sandbox_path), "r" if text else "rb") as f:
            return f.read()

    def exists(self, sandbox_path):
        return os.path.lexists(self.path(sandbox_path))

    @property
    def uci(self):
        return UciStore(self.path("/etc/config"), self.path("/tmp/.uci"))

    def commands(self):
        """Every command the stand-ins recorded, in order, as argument lists."""
        with open(os.path.join(self.log_dir, "commands.log"), encoding="utf-8",
                  errors="surrogateescape") as f:
            return [json.loads(line) for line in f if line.strip()]

    def command_texts(self):
        return [" ".join(argv) for argv in self.commands()]

    # --- running commands -----------------------------------------------

    @property
    def module(self):
        return self.network.module

    @property
    def display(self):
        return self.network.display

    @property
    def radar(self):
        return self.network.radar

    def _argv_env(self, cmd, env):
        # The launcher (ip, unshare, mount) runs with this plain environment;
        # the command gets env on top of it, so e.g. an LD_PRELOAD reaches the
        # command alone.
        launcher_env = {name: os.environ[name] for name in PASSED_ON if name in os.environ}
        launcher_env.update({
            "PATH": SYSTEM_PATH,
            "SANDBOX_PATH": ":".join([self.bin] + self.extra_path + [SYSTEM_PATH]),
            "SANDBOX_BIN": self.bin,
            "SANDBOX_LOG": self.log_dir,
            "HOME": "/tmp",
            "LANG": "C",
        })
        settings = ["%s=%s" % item for item in (env or {}).items()]
        argv = [IP, "netns", "exec", self.module.name,
                UNSHARE, "--mount", "--propagation", "private",
                "/bin/sh", ENTER, self.scratch, "env"] + settings + self._emulated([str(a) for a in cmd])
        return argv, launcher_env

    @staticmethod
    def _emulated(cmd):
        if emulator() and os.path.dirname(os.path.abspath(cmd[0])) == bin_dir():
            return [emulator()] + cmd
        return cmd

    def start(self, cmd, env=None, label=None):
        """Starts cmd in the sandbox and returns at once; its output goes to a file."""
        label = label or "%s-%d" % (os.path.basename(str(cmd[0])), len(self._processes))
        output_path = os.path.join(self.log_dir, label + ".out")
        argv, full_env = self._argv_env(cmd, env)
        with open(output_path, "ab") as out:
            popen = subprocess.Popen(argv, env=full_env, stdin=subprocess.DEVNULL, stdout=out,
                                     stderr=subprocess.STDOUT, start_new_session=True)
        process = SandboxProcess(popen, label, output_path)
        self._processes.append(process)
        return process

    def run(self, cmd, timeout=30.0, env=None, input=None):
        """Runs cmd in the sandbox to its end; a CompletedProcess with text output."""
        argv, full_env = self._argv_env(cmd, env)
        popen = subprocess.Popen(argv, env=full_env, stdin=subprocess.PIPE,
                                 stdout=subprocess.PIPE, stderr=subprocess.PIPE,
                                 start_new_session=True, text=True)
        try:
            out, err = popen.communicate(input, timeout)
        except subprocess.TimeoutExpired:
            os.killpg(popen.pid, signal.SIGKILL)
            popen.communicate()
            raise
        return subprocess.CompletedProcess(argv, popen.returncode, out, err)

    def pids_of(self, program):
        """PIDs of the processes in the module namespace running program (e.g. a
        daemon that detached and so left the process we started)."""
        found = []
        name = os.path.basename(program)
        for pid in self.module.pids():
            try:
                with open("/proc/%d/comm" % pid) as f:
                    if f.read().rstrip("\n") == name[:15]:
                        found.append(pid)
                        continue
                if emulator():
                    # Under the emulator the process is the emulator, named
                    # after it; the program is its first argument.
                    with open("/proc/%d/cmdline" % pid, "rb") as f:
                        argv = f.read().split(b"\0")
                    if (len(argv) > 1 and os.path.basename(argv[0]) == os.path.basename(emulator()).encode()
                            and os.path.basename(argv[1]) == name.encode()):
                        found.append(pid)
            except (FileNotFoundError, ProcessLookupError):
                pass
        return found

    def kill(self, pid, timeout=2.0):
        """Ends one process of the module namespace (refuses any other): SIGTERM,
        then SIGKILL. Returns once it is gone."""
        if not self.module.owns(pid):
            raise ValueError("%d is not a process of this sandbox" % pid)
        for sig in (signal.SIGTERM, signal.SIGKILL):
            try:
                os.kill(pid, sig)
            except ProcessLookupError:
                return
            deadline = time.monotonic() + timeout
            while pid in self.module.pids():
                if time.monotonic() > deadline:
                    break
                time.sleep(0.02)
            else:
                return

    def dump(self, out=None):
        """Prints what a failed test needs: commands, log lines, outputs."""
        out = out or sys.stderr
        if not self.log_dir or not os.path.isdir(self.log_dir):
            return
        out.write("--- sandbox %s: commands run ---\n" % self.prefix)
        try:
            out.writelines("  %s\n" % text for text in self.command_texts()[-40:])
        except (OSError, ValueError):
            pass
        if self.log:
            out.write("--- system log ---\n")
            out.writelines("  %s\n" % e.raw for e in self.log.entries()[-40:])
        for process in self._processes:
            out.write("--- output of %s ---\n" % process.label)
            out.writelines("  %s\n" % line for line in process.output().splitlines()[-40:])
        out.flush()


def _scratch_base():
    # Not under /tmp, /etc or /run: those are covered inside the sandbox, and
    # the stand-ins must still reach the log directory.
    base = os.environ.get("VEX_SANDBOX_ROOT", "/var/tmp")
    os.makedirs(base, exist_ok=True)
    return base


def _close_all():
    try:
        for sandbox in list(Sandbox._open):
            sandbox.close()
    finally:
        Guard.shutdown()


def _raise_exit(signum, frame):
    sys.exit(128 + signum)


def _install_signal_handlers():
    if threading.current_thread() is not threading.main_thread():
        return
    for sig in (signal.SIGTERM, signal.SIGHUP):
        if signal.getsignal(sig) is signal.SIG_DFL:
            signal.signal(sig, _raise_exit)


atexit.register(_close_all)
