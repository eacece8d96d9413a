#!/usr/bin/python3
"""KBridge end to end: a radar on the Wi-Fi side, the module with wlan0 and
eth1, a display and the manager's notice port on the wired side."""

import os
import re
import struct
import time
import unittest

from bridge_scene import (CONTROL_PORT, DISPLAY_DATA_GROUP, DISPLAY_DATA_PORT, MODULE_WIRED,
                          MODULE_WIRELESS, NOTICE, NOTIFY_PORT, RADAR, RADAR_DATA_RX, STATION_FILE,
                          BridgeScene, node_id, rewritten, service_info, signal_report, unit_info_v2)

LOG_ERR = 3
LOG_NOTICE = 5


class BridgeDiscoveryTest(unittest.TestCase):
    def test_announcement_is_rewritten_for_the_displays_and_the_manager_is_told(self):
        with BridgeScene() as scene:
            sb = scene.sb
            scene.start_bridge("-v", "-p", "/run/KBridge.pid")
            scene.wait_until_listening()

            announcement = service_info("0.0.0.0", 0, RADAR, CONTROL_PORT)
            relayed = scene.announce_until_relayed(announcement)
            self.assertEqual(relayed.data, rewritten(announcement, DISPLAY_DATA_GROUP, DISPLAY_DATA_PORT,
                                                     MODULE_WIRED, CONTROL_PORT))
            self.assertEqual(relayed.source, (MODULE_WIRED, 5800))

            notice = scene.manager.recv(timeout=3)
            self.assertEqual(notice.data, NOTICE)
            self.assertEqual(notice.source, (MODULE_WIRED, DISPLAY_DATA_PORT))
            sb.log.wait_for("Radar Found, Control - %s:%d Data - 0.0.0.0:0 Time: " % (RADAR, CONTROL_PORT),
                                    ident="KBridge")

            # A known radar: every announcement is relayed and noticed again.
            scene.manager.drain()
            again = scene.announce_until_relayed(announcement)
            self.assertEqual(again.data, relayed.data)
            self.assertEqual(scene.manager.recv(timeout=3).data, NOTICE)
            self.assertEqual(len([m for m in sb.log.messages("KBridge") if "Radar Found" in m]), 1)

            # The address record of its UnitInfoV2 points at the bridge too.
            scene.radar.send(unit_info_v2(RADAR, CONTROL_PORT), ("232.1.1.1", 5800))
            info = scene.display_system.expect(lambda d: d.data[:4] == b"\x02\x00\x00\x00", timeout=3)
            self.assertEqual(info.data, unit_info_v2(MODULE_WIRED, CONTROL_PORT))

            # Foreground and verbose: the settings and both addresses printed,
            # and the PID written.
            output = scene.bridge.output()
            self.assertIn("wless IF: wlan0\nwired IF: eth1\n verbose: 1\n  Daemon? No\n"
                          "PID file: /run/KBridge.pid\n  KNPort: 5190\n", output)
            self.assertIn("Eth Addr: %s\n" % MODULE_WIRED, output)
            self.assertIn("wless Addr: %s\n" % MODULE_WIRELESS, output)
            self.assertEqual(sb.read("/run/KBridge.pid", text=True), str(scene.bridge.pid))
            for line in ("PID %d Logged to file /run/KBridge.pid" % scene.bridge.pid,
                         "if eth1 has address 192.0.2.1", "if wlan0 has address 198.51.100.1",
                         'Signal Strength Script: "%s"' % STATION_FILE):
                self.assertIsNotNone(sb.log.find(line, ident="KBridge"), line)

    def test_module_announcement_is_relayed_unchanged_and_creates_nothing(self):
        with BridgeScene() as scene:
            scene.start_bridge()
            scene.wait_until_listening()
            module = service_info("232.0.1.0", 5190, "198.51.100.2", 5190, node_id=0x77, service_type=41)
            relayed = scene.announce_until_relayed(module)
            self.assertEqual(relayed.data, module)
            self.assertEqual(scene.manager.collect(0.5), [])
            self.assertIsNone(scene.sb.log.find("Radar Found", ident="KBridge"))


class BridgeRelayTest(unittest.TestCase):
    def test_data_and_control_flow_between_radar_and_display(self):
        with BridgeScene() as scene:
            sb = scene.sb
            mac = sb.radar.mac()
            sb.write(STATION_FILE, "Station %s (on wlan0)\n\tinactive time:\t10 ms\n\tsignal:  \t-50 [-50] dBm\n"
                                   "\tsignal avg:\t-55 [-55] dBm\n" % mac.upper())
            sb.module.ip("neigh", "replace", RADAR, "lladdr", mac, "dev", "wlan0", "nud", "permanent")
            scene.start_bridge()
            scene.wait_until_listening()
            scene.announce_until_relayed()

            # Data: whole datagrams, up to the largest UDP payload, to the
            # displays' group from the bridge's wired address.
            for size in (1400, 9000, 65507):
                payload = bytes((i * 7 + size) & 0xFF for i in range(size))
                scene.radar.send(payload, RADAR_DATA_RX)
                got = scene.display_data.expect(lambda d, n=size: len(d.data) == n, timeout=3)
                self.assertEqual(got.data, payload)
                self.assertEqual(got.source, (MODULE_WIRED, DISPLAY_DATA_PORT))

            # Control: a display's command reaches the radar from the socket
            # the radar's data must come back to.
            command = bytes.fromhex("00002800") + b"Radar\x00\x00\x00"
            scene.display.send(command, (MODULE_WIRED, CONTROL_PORT))
            got = scene.radar.expect(lambda d: d.data == command, timeout=3)
            self.assertEqual(got.source, RADAR_DATA_RX)
            sb.log.wait_for("Kelvara Heartbeat Present on MFD Side of bridge.", ident="KBridge")

            # Signal strength: filled from the station file (the MAC taken from
            # the neighbour table, no ping needed); a filled one passes as is.
            scene.radar.send(signal_report(), RADAR_DATA_RX)
            got = scene.display_data.expect(lambda d: d.data[:4] == bytes.fromhex("06002800"), timeout=3)
            self.assertEqual(got.data, signal_report(1, -55))
            scene.radar.send(signal_report(1, -70), RADAR_DATA_RX)
            got = scene.display_data.expect(lambda d: d.data[:4] == bytes.fromhex("06002800"), timeout=3)
            self.assertEqual(got.data, signal_report(1, -70))
            self.assertNotIn("ping", [argv[0] for argv in sb.commands()])

    def test_signal_reports_are_dropped_without_station_file(self):
        with BridgeScene() as scene:
            scene.start_bridge(station_file=None)
            scene.wait_until_listening()
            scene.announce_until_relayed()
            scene.radar.send(signal_report(), RADAR_DATA_RX)
            scene.radar.send(b"\x01\x02\x03\x04", RADAR_DATA_RX)
            got = scene.display_data.recv(timeout=3)
            self.assertEqual(got.data, b"\x01\x02\x03\x04")
            self.assertEqual(scene.display_data.collect(0.5), [])


class BridgeFailureTest(unittest.TestCase):
    def test_hostile_announcements_are_given_up_while_the_radar_keeps_flowing(self):
        with BridgeScene() as scene:
            sb = scene.sb
            hostile_address = "198.51.100.5"
            sb.radar.ip("addr", "add", hostile_address + "/24", "dev", "eth0")
            hostile = sb.radar.udp(bind=(hostile_address, 0))
            scene.start_bridge()
            scene.wait_until_listening()
            scene.announce_until_relayed()
            scene.manager.drain()

            # A data address that is not this host's cannot be bound; a data
            # endpoint on the system group would take over discovery.
            unbindable = service_info("198.51.100.77", 2574, hostile_address, 10001, node_id=0xBAD1)
            on_system_group = service_info("232.1.1.1", 5800, hostile_address, 10002, node_id=0xBAD2)
            for _ in range(3):
                hostile.send(unbindable, ("232.1.1.1", 5800))
                hostile.send(on_system_group, ("232.1.1.1", 5800))
                payload = os.urandom(1000)
                scene.radar.send(payload, RADAR_DATA_RX)
                self.assertEqual(scene.display_data.expect(lambda d: len(d.data) == 1000, timeout=3).data, payload)
                scene.announce_until_relayed()
                time.sleep(0.2)

            heard = scene.display_system.collect(0.5)
            self.assertFalse([d for d in heard if node_id(d) in (0xBAD1, 0xBAD2)])
            self.assertTrue(all(d.data == NOTICE for d in scene.manager.drain()))

            failures = [e for e in sb.log.entries("KBridge") if "not bridged" in e.message]
            self.assertEqual([e.message for e in failures], [
                "Radar 198.51.100.5 not bridged (data 198.51.100.77:2574, control 192.0.2.1:10001): "
                "Socket Allocation Failed",
                "Radar 198.51.100.5 not bridged (data 232.1.1.1:5800, control 192.0.2.1:10002): "
                "Data endpoint is the system message group"])
            self.assertTrue(all(e.severity == LOG_NOTICE for e in failures))
            listening = scene.listening_ports()
            self.assertNotIn(":10001", listening)
            self.assertNotIn(":10002", listening)
            self.assertTrue(scene.bridge.alive())

            # Commands still reach the good radar.
            scene.display.send(b"\x05\x00\x28\x00", (MODULE_WIRED, CONTROL_PORT))
            scene.radar.expect(lambda d: d.data == b"\x05\x00\x28\x00", timeout=3)

    def test_unbindable_system_bridge_ends_the_daemon_with_an_error(self):
        with BridgeScene() as scene:
            sb = scene.sb
            holder = sb.start(["python3", "-c",
                               "import socket, time\n"
                               "s = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)\n"
                               "s.bind(('%s', 5800))\n"
                               "print('bound', flush=True)\n"
                               "time.sleep(60)\n" % MODULE_WIRED], label="holder")
            holder.wait_for_output("bound")
            bridge = scene.start_bridge()
            self.assertNotEqual(bridge.wait(timeout=10), 0)
            entry = sb.log.wait_for("Cannot bridge system messages (232.1.1.1:5800 to 192.0.2.1:5800): "
                                    "Socket Allocation Failed", ident="KBridge")
            self.assertEqual(entry.severity, LOG_ERR)


class BridgeDaemonTest(unittest.TestCase):
    def test_bridge_detaches_logs_its_pid_and_relays(self):
        with BridgeScene() as scene:
            sb = scene.sb
            started = scene.start_bridge("-p", "/run/KBridge.pid", detach=True)
            self.assertEqual(started.wait(timeout=10), 0)
            entry = sb.log.wait_for(re.compile(r"^PID (\d+) Logged to file /run/KBridge\.pid$"), ident="KBridge")
            pid = int(entry.message.split()[1])
            self.assertEqual(sb.pids_of("KBridge"), [pid])
            self.assertEqual(sb.read("/run/KBridge.pid", text=True), str(pid))
            scene.wait_until_listening()
            scene.announce_until_relayed()
            self.assertEqual(started.output(), "")
            sb.kill(pid)


if __name__ == "__main__":
    unittest.main()
