#!/usr/bin/python3
"""The OpenWrt package's scripts in the sandbox: the init scripts of the
manager, the bridging service and telnet under a stand-in of procd's shell
functions, the station-file writer and the post-update command."""

import os
import time
import unittest

from sandbox import Sandbox, bin_dir
from t6run import wait_until

HERE = os.path.dirname(os.path.abspath(__file__))
TOP = os.path.dirname(os.path.dirname(HERE))
FILES = os.path.join(TOP, "openwrt", "kelvara-wifi-module", "files")
RC_COMMON = os.path.join(HERE, "stand-ins", "procd", "rc.common")

TELNETD = "#!/bin/sh\nwhile :; do sleep 1; done\n"

STATIONS_A = "".join("Station 02:00:00:00:00:%02x (on wlan0)\n\tsignal:  \t-50 dBm\n"
                     "\tsignal avg:\t-%d dBm\n" % (i, 40 + i) for i in range(200))
STATIONS_B = STATIONS_A.replace("signal avg:\t-", "signal avg:\t-1")


def file_text(name):
    with open(os.path.join(FILES, name)) as f:
        return f.read()


def install(sb, name, target):
    """Puts a package script at its place in the sandbox, with the programs
    it names taken from this build and this checkout."""
    text = file_text(name)
    for program in ("T6Manager", "KBridge"):
        text = text.replace("/usr/sbin/" + program, os.path.join(bin_dir(), program))
    text = text.replace("/usr/sbin/T6StationDump", os.path.join(FILES, "T6StationDump"))
    text = text.replace("/usr/sbin/telnetd", "/etc/telnetd")
    sb.write(target, text, mode=0o755)


def with_rc_common(sb):
    with open(RC_COMMON) as f:
        sb.write("/etc/rc.common", f.read(), mode=0o755)


def argv_of(pid):
    with open("/proc/%d/cmdline" % pid, "rb") as f:
        return [word.decode() for word in f.read().split(b"\0")[:-1]]


def runs(pid, program):
    """Whether pid runs program itself (directly or as a script), not a shell
    that only bears its name for a moment, such as the init script's shell
    between starting the supervisor and its exec."""
    try:
        return program in [os.path.basename(word) for word in argv_of(pid)[:2]]
    except (FileNotFoundError, ProcessLookupError):
        return False


def one_pid(sb, program, other_than=None, timeout=15.0):
    def find():
        pids = [p for p in sb.pids_of(program) if p != other_than and runs(p, program)]
        return pids[0] if len(pids) == 1 else None
    return wait_until(find, timeout, "one %s" % program)


def stays_gone(sb, program, duration=2.5):
    deadline = time.monotonic() + duration
    while time.monotonic() < deadline:
        if sb.pids_of(program):
            return False
        time.sleep(0.1)
    return True


class InitScriptTest(unittest.TestCase):
    def test_manager_runs_with_its_options_file_respawns_and_starts_the_bridge(self):
        with Sandbox(wireless=True, extra_path=[bin_dir()]) as sb:
            with_rc_common(sb)
            install(sb, "T6Manager.init", "/etc/init.d/T6Manager")
            install(sb, "Skerrylink.init", "/etc/init.d/Skerrylink")
            sb.write("/etc/iw/wlan0.stations", STATIONS_A)
            # What the mode request writes, and a pattern that must reach
            # the daemon as it is.
            sb.write("/etc/T6Manager.conf", " --T6Prefix Kelvara_ * ")

            result = sb.run(["/etc/init.d/T6Manager", "start"])
            self.assertEqual(0, result.returncode, result.stderr)
            manager = one_pid(sb, "T6Manager")
            self.assertEqual([os.path.join(bin_dir(), "T6Manager"), "-n", "-p", "/var/run/T6Manager.pid",
                              "--T6Prefix", "Kelvara_", "*"], argv_of(manager))
            wait_until(lambda: sb.exists("/run/T6Manager.pid")
                       and sb.read("/run/T6Manager.pid", text=True) == str(manager),
                       what="the manager's PID file")

            # The manager starts the bridging service, whose notices reach it.
            bridge = one_pid(sb, "KBridge")
            self.assertEqual([os.path.join(bin_dir(), "KBridge"), "-n", "-w", "wlan0", "-e", "eth1",
                              "-p", "/var/run/KBridge.pid", "--KelvaraNotifyPort", "5190",
                              "-s", "/var/run/T6Stations"], argv_of(bridge))
            one_pid(sb, "T6StationDump")
            wait_until(lambda: sb.exists("/run/T6Stations")
                       and sb.read("/run/T6Stations", text=True) == STATIONS_A, what="the station file")

            sb.kill(manager)
            respawned = one_pid(sb, "T6Manager", other_than=manager)
            self.assertNotEqual(manager, respawned)

            self.assertEqual(0, sb.run(["/etc/init.d/T6Manager", "stop"]).returncode)
            self.assertTrue(stays_gone(sb, "T6Manager"), "the manager came back after stop")
            self.assertEqual(0, sb.run(["/etc/init.d/Skerrylink", "stop"]).returncode)
            self.assertTrue(stays_gone(sb, "KBridge"), "the bridge came back after stop")
            self.assertEqual([], sb.pids_of("T6StationDump"))

    def test_manager_without_options_file_gets_the_plain_command_line(self):
        with Sandbox(extra_path=[bin_dir()]) as sb:
            with_rc_common(sb)
            install(sb, "T6Manager.init", "/etc/init.d/T6Manager")
            self.assertEqual(0, sb.run(["/etc/init.d/T6Manager", "start"]).returncode)
            manager = one_pid(sb, "T6Manager")
            self.assertEqual([os.path.join(bin_dir(), "T6Manager"), "-n", "-p", "/var/run/T6Manager.pid"],
                             argv_of(manager))
            sb.run(["/etc/init.d/T6Manager", "stop"])

    def test_only_the_manager_starts_at_boot(self):
        with Sandbox() as sb:
            with_rc_common(sb)
            for name in ("T6Manager", "Skerrylink", "T6Telnet"):
                install(sb, name + ".init", "/etc/init.d/" + name)
                self.assertEqual(0, sb.run(["/etc/init.d/" + name, "enable"]).returncode)
            self.assertEqual(["K10T6Manager", "S95T6Manager"], sorted(os.listdir(sb.path("/etc/rc.d"))))

    def test_telnet_starts_and_stops_on_request(self):
        with Sandbox() as sb:
            with_rc_common(sb)
            install(sb, "T6Telnet.init", "/etc/init.d/T6Telnet")
            sb.write("/etc/telnetd", TELNETD, mode=0o755)
            self.assertEqual(0, sb.run(["/etc/init.d/T6Telnet", "start"]).returncode)
            telnetd = one_pid(sb, "telnetd")
            self.assertEqual(["-F", "-l", "/bin/login.sh"], argv_of(telnetd)[-3:])
            self.assertEqual(0, sb.run(["/etc/init.d/T6Telnet", "stop"]).returncode)
            self.assertTrue(stays_gone(sb, "telnetd"))


class StationDumpTest(unittest.TestCase):
    def test_readers_see_whole_dumps_and_an_empty_file_when_the_interface_goes(self):
        with Sandbox() as sb:
            sb.write("/etc/iw/wlan0.stations", STATIONS_A)
            writer = sb.start([os.path.join(FILES, "T6StationDump"), "wlan0", "/tmp/stations", "1"])
            stations = sb.path("/tmp/stations")
            wait_until(lambda: os.path.exists(stations), what="the station file")

            # Change the dump while reading the file as fast as we can: every
            # read must be one whole dump, the old or the new.
            source = sb.path("/etc/iw/wlan0.stations")
            for dump, other in ((STATIONS_B, STATIONS_A), (STATIONS_A, STATIONS_B)):
                sb.write("/etc/iw/next", dump)
                os.replace(sb.path("/etc/iw/next"), source)
                deadline = time.monotonic() + 15
                text = None
                while text != dump:
                    self.assertLess(time.monotonic(), deadline, "the new dump never came")
                    with open(stations) as f:
                        text = f.read()
                    self.assertIn(text, (dump, other), "a reader saw %d bytes" % len(text))

            os.unlink(source)
            wait_until(lambda: os.path.getsize(stations) == 0, what="an empty station file")
            self.assertEqual([], [name for name in os.listdir(sb.path("/tmp")) if ".partial." in name])
            self.assertTrue(writer.alive())

    def test_bad_arguments_are_refused(self):
        script = os.path.join(FILES, "T6StationDump")
        with Sandbox() as sb:
            for args in ([], ["wlan0"], ["wlan0", "/tmp/s", "0"], ["wlan0", "/tmp/s", "x"],
                         ["wlan0", "/tmp/s", "1", "extra"]):
                with self.subTest(args=args):
                    result = sb.run([script] + args)
                    self.assertEqual(2, result.returncode)
                    self.assertIn("usage: T6StationDump", result.stderr)
                    self.assertFalse(sb.exists("/tmp/s"))


class PostUpdateTest(unittest.TestCase):
    STEP = "#!/bin/sh\necho %s >> /tmp/steps\nexit %d\n"

    def run_post_update(self, marker, steps):
        with Sandbox() as sb:
            if marker:
                sb.write("/etc/T6Updating", "")
            for name, status, executable in steps:
                sb.write("/etc/T6PostUpdate.d/" + name, self.STEP % (name, status),
                         mode=0o755 if executable else 0o644)
            result = sb.run([os.path.join(FILES, "T6PostUpdate")])
            ran = sb.read("/tmp/steps", text=True).split() if sb.exists("/tmp/steps") else []
            failures = [m for m in sb.log.messages("T6PostUpdate") if "failed" in m]
            return result, ran, sb.exists("/etc/T6Updating"), failures

    def test_steps_run_once_in_order_and_a_failure_does_not_stop_them(self):
        cases = [
            # marker, steps (name, exit status, executable) -> steps run, failures logged
            (False, [("10-a", 0, True)], [], []),
            (True, [], [], []),
            (True, [("20-b", 3, True), ("10-a", 0, True), ("15-notes", 0, False), ("30-c", 0, True)],
             ["10-a", "20-b", "30-c"], ["/etc/T6PostUpdate.d/20-b failed with status 3"]),
        ]
        for marker, steps, expected_ran, expected_failures in cases:
            with self.subTest(marker=marker, steps=steps):
                result, ran, marker_left, failures = self.run_post_update(marker, steps)
                self.assertEqual((0, "", ""), (result.returncode, result.stdout, result.stderr))
                self.assertEqual(expected_ran, ran)
                self.assertFalse(marker_left)
                self.assertEqual(expected_failures, failures)


if __name__ == "__main__":
    unittest.main()
