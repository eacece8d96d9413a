#!/usr/bin/python3
"""The manager daemon's start-up: usage, settings, detaching, PID file, the
wait for the wired address, the one-shot configuration check, and a unit
without the I2C bus or any stored data."""

import time
import unittest

import t6wire as w
from sandbox import Sandbox
from t6run import NVM_FILE, Display, Manager, manager_program, wait_until

SETTINGS_LABELS = ["         wired IF: ", "          verbose: ", "           Daemon? ", "         PID file: ",
                   "  Skerrylink Init: ", "  wless Config IF: ", "        T6 Prefix: ", "       PSU Prefix: ",
                   "    Failsafe SSID: ", "    Failsafe  Key: "]


class StartupTest(unittest.TestCase):
    def test_help_prints_usage_and_touches_nothing(self):
        with Sandbox() as sb:
            result = sb.run([manager_program(), "--help", "-n"])
            self.assertEqual(0, result.returncode, result.stderr)
            self.assertIn("T6Manager Usage:", result.stdout)
            self.assertIn("Check Cfg Settings and exit", result.stdout)
            self.assertEqual([], sb.log.messages("T6Manager"))
            self.assertFalse(sb.exists(NVM_FILE))
            # The write-protect line is raised before main, whatever follows.
            self.assertEqual(("20\n", "out\n", "1\n"),
                             (sb.read("/sys/class/gpio/export", text=True),
                              sb.read("/sys/class/gpio/gpio20/direction", text=True),
                              sb.read("/sys/class/gpio/gpio20/value", text=True)))

    def test_foreground_start_in_order_without_bus_or_stored_data(self):
        with Sandbox() as sb:
            display = Display(sb)
            manager = Manager(sb, args=["-d", "-v", "-p", "/run/t6.pid"])
            lines = manager.proc.output().splitlines()
            self.assertEqual(SETTINGS_LABELS, [line[:19] for line in lines[:10]])
            self.assertIn("          verbose: 1", lines)
            self.assertIn("           Daemon? No", lines)
            wait_until(lambda: "Eth Addr: 192.0.2.1\n" in manager.proc.output(), what="Eth Addr line")
            self.assertEqual(str(manager.proc.pid), sb.read("/run/t6.pid", text=True))

            # No /dev/i2c-0 and no file: a blank unit on a new file store.
            in_order = ["Cannot use the I2C bus /dev/i2c-0",
                        "the module starts blank",
                        "PID %d Logged to file /run/t6.pid" % manager.proc.pid,
                        "if eth1 has address 192.0.2.1",
                        "CT6Manager Started",
                        "TLA SN: ",
                        "TLS SN Not Valid",
                        "Node ID is 0xcbc00000",
                        "Starting Skerrylink"]
            messages = sb.log.messages("T6Manager", manager.mark)
            positions = []
            for text in in_order:
                found = [i for i, m in enumerate(messages) if text in m]
                self.assertTrue(found, "%r not logged:\n%s" % (text, "\n".join(messages)))
                positions.append(found[0])
            self.assertEqual(sorted(positions), positions, "\n".join(messages))
            self.assertEqual(w.NVM_SIZE, len(sb.read(NVM_FILE)))
            sensor, since = display.statuses(1.5)[0]
            self.assertEqual(0xFFFFFFFF, sensor)

    def test_detaches_by_default_and_then_prints_nothing(self):
        with Sandbox() as sb:
            display = Display(sb)
            started = sb.start([manager_program()])
            self.assertEqual(0, started.wait(10))
            pids = wait_until(lambda: sb.pids_of("T6Manager"), what="detached daemon")
            display.announcements.expect(w.is_id(w.SERVICE_INFO), timeout=5)
            self.assertEqual("", started.output())
            self.assertFalse(sb.exists("/run/t6.pid"))
            sb.kill(pids[0])

            started = sb.start([manager_program(), "-v", "-p", "/run/t6.pid"])
            self.assertEqual(0, started.wait(10))
            pids = wait_until(lambda: sb.pids_of("T6Manager"), what="detached daemon")
            display.announcements.drain()
            display.announcements.expect(w.is_id(w.SERVICE_INFO), timeout=5)
            output = started.output()
            self.assertIn("          verbose: 1\n           Daemon? Yes\n", output)
            self.assertNotIn("Eth Addr", output)
            self.assertNotIn(started.pid, pids)
            self.assertEqual(str(pids[0]), sb.read("/run/t6.pid", text=True))
            sb.kill(pids[0])

    def test_unwritable_pid_file_is_reported_and_the_daemon_runs_on(self):
        with Sandbox() as sb:
            display = Display(sb)
            manager = Manager(sb, args=["-p", "/run/missing/t6.pid"])
            entry = sb.log.find("PID %d could not be written to file /run/missing/t6.pid" % manager.proc.pid,
                                ident="T6Manager", since=manager.mark)
            self.assertIsNotNone(entry)
            self.assertIsNone(sb.log.find("Logged to file", ident="T6Manager", since=manager.mark))
            display.announcements.expect(w.is_id(w.SERVICE_INFO), timeout=3)

    def test_waits_for_an_ipv4_address_and_takes_the_first(self):
        with Sandbox() as sb:
            # A veth pair inside the module: an interface nobody has addressed.
            sb.module.ip("link", "add", "eth9", "type", "veth", "peer", "name", "eth9p")
            sb.module.ip("link", "set", "eth9", "up")
            sb.module.ip("link", "set", "eth9p", "up")
            mark = sb.log.mark()
            proc = sb.start([manager_program(), "-n", "-e", "eth9"])
            sb.log.wait_for("_InitDataStore() Done", ident="T6Manager", since=mark, timeout=10)
            time.sleep(2.5)
            sb.module.ip("-6", "addr", "add", "2001:db8::9/64", "dev", "eth9", "nodad")
            time.sleep(2.5)
            self.assertIsNone(sb.log.find("has address", ident="T6Manager", since=mark))
            self.assertTrue(proc.alive())
            sb.module.ip("addr", "add", "192.0.2.77/32", "dev", "eth9")
            sb.module.ip("addr", "add", "192.0.2.78/32", "dev", "eth9")
            sb.log.wait_for("if eth9 has address 192.0.2.77", ident="T6Manager", since=mark, timeout=5)
            sb.log.wait_for("Starting Skerrylink", ident="T6Manager", since=mark, timeout=5)


class CheckCfgTest(unittest.TestCase):
    def run_check(self, sb):
        mark = len(sb.commands())
        result = sb.run([manager_program(), "--CheckCfg", "-n", "-p", "/run/t6.pid"])
        self.assertEqual(0, result.returncode, result.stdout + result.stderr)
        self.assertFalse(sb.exists("/run/t6.pid"))
        return sb.command_texts()[mark:]

    def test_one_shot_check_changes_uci_only_and_exits(self):
        with Sandbox() as sb:
            sb.uci.seed({"network.lan.proto": "static", "network.lan.ipaddr": "192.0.2.9",
                         "network.lan.netmask": "255.255.255.0",
                         "wireless.@wifi-iface[0].ssid": "Kelvara_T6_05823456",
                         "wireless.@wifi-iface[0].key": "0123abcd"})
            sb.write(NVM_FILE, bytes(w.blank_image()))
            # Blank LAN settings ask for DHCP; the serial number in the
            # Wi-Fi name is copied into the empty store, and kept.
            self.assertEqual(["uci get network.lan.proto",
                              "uci get network.lan.ipaddr",
                              "uci get network.lan.netmask",
                              "uci set network.lan.proto=dhcp",
                              "uci delete network.lan.ipaddr",
                              "uci delete network.lan.netmask",
                              "uci commit",
                              "uci get wireless.@wifi-iface[0].ssid",
                              "uci get wireless.@wifi-iface[0].key"], self.run_check(sb))
            self.assertEqual(b"05823456", w.get(sb.read(NVM_FILE), w.TLA_SERIAL))
            self.assertIsNotNone(sb.log.find("CheckConfig - Config->DataStore TLA.", ident="T6Manager"))

            # A stored serial number the Wi-Fi name does not match renames
            # the network, without restarting anything.
            image = w.blank_image()
            w.put(image, w.TLA_SERIAL, b"03912345")
            w.put(image, w.LAN_SETTINGS, bytes([192, 0, 2, 9, 255, 255, 255, 0]))
            sb.write(NVM_FILE, bytes(image))
            sb.uci.seed({"network.lan.proto": "static", "network.lan.ipaddr": "192.0.2.9",
                         "network.lan.netmask": "255.255.255.0"})
            key = w.derive_key("Kelvara_T6_", "03912345")
            self.assertEqual(["uci get network.lan.proto",
                              "uci get network.lan.ipaddr",
                              "uci get network.lan.netmask",
                              "uci get wireless.@wifi-iface[0].ssid",
                              "uci get wireless.@wifi-iface[0].key",
                              "uci set wireless.@wifi-iface[0].ssid=Kelvara_T6_03912345",
                              "uci set wireless.@wifi-iface[0].key=" + key,
                              "uci commit"], self.run_check(sb))
            self.assertEqual("Kelvara_T6_03912345", sb.uci.get("wireless.@wifi-iface[0].ssid"))


if __name__ == "__main__":
    unittest.main(verbosity=2)
