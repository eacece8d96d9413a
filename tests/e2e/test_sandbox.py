#!/usr/bin/python3
"""Self-test of the end-to-end harness: namespaces, mount sandbox, stand-ins,
system log, datagrams and HTTP, and that nothing outlives a test."""

import json
import os
import shutil
import signal
import subprocess
import sys
import tempfile
import time
import unittest

from sandbox import Sandbox
from syslog_listener import LOG_INFO, LOG_NOTICE, LOG_USER

HERE = os.path.dirname(os.path.abspath(__file__))
CAP_SYS_BOOT = 22


def netns_names():
    out = subprocess.run(["ip", "netns", "list"], capture_output=True, text=True, check=True).stdout
    return {line.split()[0] for line in out.splitlines() if line.strip()}


def running(pid):
    """Alive and not a zombie waiting for its reaper."""
    try:
        with open("/proc/%d/stat" % pid) as f:
            return f.read().rsplit(")", 1)[1].split()[0] != "Z"
    except FileNotFoundError:
        return False


def wait_until(condition, timeout=30.0):
    deadline = time.monotonic() + timeout
    while not condition():
        if time.monotonic() > deadline:
            return False
        time.sleep(0.05)
    return True


class SandboxLifetimeTest(unittest.TestCase):
    def test_namespaces_and_interfaces_exist_while_open_and_vanish_after(self):
        with Sandbox(wireless=True) as sb:
            names = [ns.name for ns in sb.network.namespaces]
            self.assertEqual(len(names), 3)
            self.assertLessEqual(set(names), netns_names())
            self.assertTrue(all(str(os.getpid()) in name for name in names))
            addresses = sb.module.run(["ip", "-4", "-o", "addr", "show"]).stdout
            self.assertRegex(addresses, r"eth1\s+inet 192\.0\.2\.1/24")
            self.assertRegex(addresses, r"wlan0\s+inet 198\.51\.100\.1/24")
            scratch = sb.scratch
        self.assertFalse(set(names) & netns_names())
        self.assertFalse(os.path.exists(scratch))

    def test_wired_only_sandbox_has_no_radar_side(self):
        with Sandbox() as sb:
            self.assertIsNone(sb.radar)
            self.assertEqual(len(sb.network.namespaces), 2)
            self.assertNotIn("wlan0", sb.module.run(["ip", "-o", "link"]).stdout)

    def test_failing_test_still_removes_everything(self):
        with self.assertRaises(RuntimeError):
            with Sandbox(wireless=True) as sb:
                names = [ns.name for ns in sb.network.namespaces]
                sleeper = sb.start(["sleep", "1000"])
                raise RuntimeError("test failed")
        self.assertFalse(set(names) & netns_names())
        self.assertFalse(running(sleeper.pid))

    def test_detached_child_is_stopped_with_the_sandbox(self):
        with Sandbox() as sb:
            started = sb.start(["sh", "-c", "setsid sleep 1000 & exec sleep 1001"])
            self.assertTrue(wait_until(lambda: len(sb.pids_of("sleep")) == 2))
            pids = sb.pids_of("sleep")
            self.assertIn(started.pid, pids)
            self.assertEqual(len({os.getsid(pid) for pid in pids}), 2)
        self.assertFalse([pid for pid in pids if running(pid)])

    def test_kill_ends_a_sandbox_process_and_refuses_any_other(self):
        with Sandbox() as sb:
            started = sb.start(["sleep", "1000"])
            self.assertTrue(wait_until(lambda: sb.pids_of("sleep") == [started.pid]))
            with self.assertRaises(ValueError):
                sb.kill(os.getpid())
            sb.kill(started.pid)
            self.assertEqual(started.wait(2), -signal.SIGTERM)

    def test_environment_reaches_the_command_but_not_the_launcher(self):
        # The loader complains once per program that gets a preload it cannot
        # find: once for the command, never for ip, unshare, mount or cmp.
        with Sandbox() as sb:
            result = sb.run(["sh", "-c", "echo probe=$VEX_PROBE"],
                            env={"VEX_PROBE": "set", "LD_PRELOAD": "/nonexistent/vex-probe.so"})
            self.assertEqual(result.stdout, "probe=set\n")
            self.assertEqual(result.stderr.count("vex-probe.so"), 1, result.stderr)

    def test_programs_under_a_covered_directory_stay_reachable(self):
        # As from a checkout under /tmp: its programs stay where they are,
        # while /tmp and /run are still the sandbox's own.
        programs = tempfile.mkdtemp(prefix="vex-programs-", dir="/tmp")
        self.addCleanup(shutil.rmtree, programs)
        with open(os.path.join(programs, "probe"), "w") as f:
            f.write("#!/bin/sh\necho reached\n")
        os.chmod(os.path.join(programs, "probe"), 0o755)
        with Sandbox(extra_path=[programs]) as sb:
            result = sb.run(["sh", "-ec", 'probe; "$1/probe"; ls -A /run; echo written > /tmp/probe', "sh", programs])
            self.assertEqual(result.returncode, 0, result.stderr)
            self.assertEqual(result.stdout, "reached\nreached\n")
            self.assertEqual(sb.read("/tmp/probe"), b"written\n")
        self.assertEqual(os.listdir(programs), ["probe"])

    def test_killed_test_process_is_cleaned_up_by_the_guard(self):
        child = subprocess.Popen([sys.executable, "-c", """
import json, os, sys, time
sys.path.insert(0, %r)
from sandbox import Sandbox
sb = Sandbox(wireless=True).open()
p = sb.start(["sleep", "1000"])
print(json.dumps({"names": [ns.name for ns in sb.network.namespaces],
                  "scratch": sb.scratch, "pid": p.pid}), flush=True)
time.sleep(1000)
""" % HERE], stdout=subprocess.PIPE, text=True)
        try:
            state = json.loads(child.stdout.readline())
        finally:
            child.kill()
            child.wait()
            child.stdout.close()
        self.assertTrue(wait_until(lambda: not set(state["names"]) & netns_names()))
        self.assertTrue(wait_until(lambda: not os.path.exists(state["scratch"])))
        self.assertTrue(wait_until(lambda: not running(state["pid"])))


class SandboxFilesystemTest(unittest.TestCase):
    def setUp(self):
        self.sb = Sandbox().open()
        self.addCleanup(self.sb.close)

    def test_command_sees_scratch_directories_and_gpio_files(self):
        marker = "scratch-%d" % os.getpid()
        self.sb.write("/etc/marker", marker + "\n")
        result = self.sb.run(["sh", "-ec", """
            cat /etc/marker
            cat /sys/class/gpio/gpio20/direction /sys/class/gpio/gpio20/value
            echo 20 > /sys/class/gpio/export
            echo out > /sys/class/gpio/gpio20/direction
            echo 1 > /sys/class/gpio/gpio20/value
            echo written > /tmp/probe
            ls -A /run | wc -l
            echo $PATH
        """])
        self.assertEqual(result.returncode, 0, result.stderr)
        lines = result.stdout.splitlines()
        self.assertEqual(lines[:3], [marker, "in", "0"])
        self.assertEqual(lines[3], "0")
        self.assertTrue(lines[4].startswith(self.sb.bin + ":"))
        self.assertEqual(self.sb.read("/sys/class/gpio/export"), b"20\n")
        self.assertEqual(self.sb.read("/sys/class/gpio/gpio20/direction"), b"out\n")
        self.assertEqual(self.sb.read("/sys/class/gpio/gpio20/value"), b"1\n")
        self.assertEqual(self.sb.read("/tmp/probe"), b"written\n")
        self.assertFalse(os.path.exists("/etc/marker"))
        self.assertNotEqual(marker, _read_or_none("/tmp/probe"))

    def test_reboot_is_the_stand_in_even_by_absolute_path(self):
        # The script only runs a path after proving it is the stand-in: a broken
        # sandbox fails this test instead of restarting the machine.
        paths = [p for p in ("/sbin/reboot", "/usr/sbin/reboot", "/sbin/poweroff", "/sbin/halt",
                             "/usr/sbin/shutdown", "/bin/systemctl") if os.path.exists(p)]
        result = self.sb.run(["sh", "-ec", """
            [ "$(command -v reboot)" = "$SANDBOX_BIN/reboot" ]
            reboot
            for p in "$@"; do
                cmp -s "$p" "$SANDBOX_BIN/reboot"
                "$p" -f
            done
            grep CapBnd /proc/self/status
        """, "sh"] + paths)
        self.assertEqual(result.returncode, 0, result.stderr)
        self.assertEqual(self.sb.commands(), [["reboot"]] + [[p, "-f"] for p in paths])
        bounding = int(result.stdout.split()[-1], 16)
        self.assertFalse(bounding & (1 << CAP_SYS_BOOT))

    def test_stand_ins_record_calls_and_answer_like_the_platform(self):
        self.sb.uci.seed({"network.lan.ipaddr": "192.0.2.1"})
        self.sb.write("/tmp/update.bin", b"\x27\x05\x19\x56image")
        # (argument vector, exit status, standard output)
        cases = [
            (["uci", "get", "network.lan.ipaddr"], 0, "192.0.2.1\n"),
            (["uci", "get", "network.lan.proto"], 1, ""),
            (["uci", "set", "network.lan.proto=static"], 0, ""),
            (["uci", "get", "network.lan.proto"], 0, "static\n"),
            (["uci", "set", "wireless.@wifi-iface[0].ssid=Kelvara_T6_12345678"], 0, ""),
            (["uci", "commit"], 0, ""),
            (["uci", "delete", "network.lan.netmask"], 1, ""),
            (["uci", "delete", "network.lan.ipaddr"], 0, ""),
            (["uci", "get", "network.lan.ipaddr"], 1, ""),
            (["uci", "bogus"], 1, ""),
            (["wifi", "down"], 0, ""),
            (["wifi", "reload"], 0, ""),
            (["wifi"], 0, ""),
            (["wifi", "sideways"], 1, ""),
            (["/etc/init.d/Skerrylink", "stop"], 0, ""),
            (["/etc/init.d/Skerrylink", "start"], 0, ""),
            (["/etc/init.d/network", "restart"], 0, ""),
            (["/etc/init.d/T6Telnet", "start"], 0, ""),
            (["/etc/init.d/T6Telnet", "sideways"], 1, ""),
            (["T6PostUpdate"], 0, ""),
            (["sysupgrade", "/tmp/update.bin"], 0, ""),
            (["sysupgrade", "/tmp/missing.bin"], 1, ""),
        ]
        runner = ("import json, subprocess, sys\n"
                  "for argv in json.load(sys.stdin):\n"
                  "    r = subprocess.run(argv, capture_output=True, text=True)\n"
                  "    print(json.dumps([r.returncode, r.stdout]))\n")
        result = self.sb.run(["python3", "-c", runner], input=json.dumps([c[0] for c in cases]))
        self.assertEqual(result.returncode, 0, result.stderr)
        answers = [json.loads(line) for line in result.stdout.splitlines()]
        for (argv, status, stdout), answer in zip(cases, answers):
            self.assertEqual(answer, [status, stdout], argv)
        self.assertEqual(len(answers), len(cases))
        self.assertEqual(self.sb.commands(), [c[0] for c in cases])
        self.assertEqual(self.sb.uci.committed(), {
            "network.lan.ipaddr": "192.0.2.1", "network.lan.proto": "static",
            "wireless.@wifi-iface[0].ssid": "Kelvara_T6_12345678"})
        self.assertEqual(self.sb.uci.pending(), [("delete", "network.lan.ipaddr", None)])
        with open(os.path.join(self.sb.log_dir, "sysupgrade.img"), "rb") as f:
            self.assertEqual(f.read(), b"\x27\x05\x19\x56image")

    def test_arguments_reach_the_log_exactly(self):
        url = "http://192.0.2.2/a;b$(reboot)`x`'\"\nc d"
        result = self.sb.run(["T6PostUpdate", url, "", "\xe9"])
        self.assertEqual(result.returncode, 0, result.stderr)
        self.assertEqual(self.sb.commands(), [["T6PostUpdate", url, "", "\xe9"]])

    def test_syslog_from_logger_and_python_reaches_the_listener(self):
        mark = self.sb.log.mark()
        result = self.sb.run(["sh", "-ec", """
            logger --socket-errors=on -t vexprobe "hello from logger"
            python3 -c 'import syslog
syslog.openlog("T6Manager", syslog.LOG_CONS | syslog.LOG_NDELAY, syslog.LOG_USER)
syslog.syslog(syslog.LOG_NOTICE, "Starting Skerrylink")'
        """])
        self.assertEqual(result.returncode, 0, result.stderr)
        entry = self.sb.log.wait_for("hello from logger", since=mark)
        self.assertEqual(entry.ident, "vexprobe")
        entry = self.sb.log.wait_for("Starting Skerrylink", ident="T6Manager", since=mark)
        self.assertEqual((entry.facility, entry.severity), (LOG_USER, LOG_NOTICE))
        with self.assertRaises(AssertionError):
            self.sb.log.wait_for("never logged", timeout=0.2)
        self.assertIsNone(self.sb.log.find("Starting Skerrylink", severity=LOG_INFO))


class SandboxNetworkTest(unittest.TestCase):
    def setUp(self):
        self.sb = Sandbox(wireless=True).open()
        self.addCleanup(self.sb.close)

    def test_datagrams_reach_their_receivers_through_the_right_interface(self):
        sb = self.sb
        send_from_sandbox = ("import socket, sys\n"
                             "s = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)\n"
                             "s.sendto(sys.argv[3].encode(), (sys.argv[1], int(sys.argv[2])))\n")
        # (sender, destination, receiver, receiver's bind address, groups joined)
        cases = [
            ("display", ("192.0.2.1", 5190), "module", "192.0.2.1", []),
            ("sandbox", ("224.0.0.1", 5800), "display", "0.0.0.0", []),
            ("sandbox", ("232.0.1.0", 5190), "display", "0.0.0.0", ["232.0.1.0"]),
            ("radar", ("232.1.1.1", 5800), "module", "0.0.0.0", ["232.1.1.1@198.51.100.1"]),
            ("module", ("198.51.100.2", 6000), "radar", "198.51.100.2", []),
        ]
        for sender, destination, receiver, bind, join in cases:
            with self.subTest(sender=sender, destination=destination):
                payload = "%s->%s:%d" % ((sender,) + destination)
                rx = getattr(sb, receiver).udp(bind=(bind, destination[1]), join=join)
                others = [getattr(sb, name).udp(bind=("0.0.0.0", destination[1]),
                                                join=[group.split("@")[0] for group in join])
                          for name in ("display", "radar") if name != receiver]
                if sender == "sandbox":
                    result = sb.run(["python3", "-c", send_from_sandbox, destination[0],
                                     str(destination[1]), payload])
                    self.assertEqual(result.returncode, 0, result.stderr)
                else:
                    getattr(sb, sender).udp().send(payload.encode(), destination)
                datagram = rx.recv(timeout=3)
                self.assertEqual(datagram.data, payload.encode())
                expected_source = {"display": "192.0.2.2", "radar": "198.51.100.2"}.get(sender)
                if expected_source:
                    self.assertEqual(datagram.source[0], expected_source)
                for other in others:
                    self.assertEqual(other.collect(0.2), [])
                for sock in [rx] + others:
                    sock.close()

    def test_http_server_serves_a_file_to_wget_in_the_sandbox(self):
        content = bytes(range(256)) * 40
        with tempfile.TemporaryDirectory() as www:
            with open(os.path.join(www, "Update.vpkg"), "wb") as f:
                f.write(content)
            server = self.sb.display.serve_http(www)
            url = server.url("Update.vpkg")
            self.assertTrue(url.startswith("http://192.0.2.2:"))
            fetched = self.sb.run(["wget", "-q", "-O", "/tmp/Update.vpkg", url])
            missing = self.sb.run(["wget", "-q", "-O", "/tmp/none", server.url("none")])
            self.assertEqual(fetched.returncode, 0, fetched.stderr)
            self.assertEqual(self.sb.read("/tmp/Update.vpkg"), content)
            self.assertEqual(missing.returncode, 8)
            requests = server.requests(count=2, timeout=2)
            self.assertEqual([(r["path"], r["status"]) for r in requests],
                             [("/Update.vpkg", 200), ("/none", 404)])
            self.assertEqual(self.sb.commands()[0], ["wget", "-q", "-O", "/tmp/Update.vpkg", url])


def _read_or_none(path):
    try:
        with open(path) as f:
            return f.read().strip()
    except OSError:
        return None


if __name__ == "__main__":
    unittest.main(verbosity=2)
