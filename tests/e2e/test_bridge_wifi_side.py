#!/usr/bin/python3
"""KBridge end to end against what anyone on the radar's Wi-Fi network can
send: announcements that would take the manager's port or serve no one, the
forms of data endpoint a radar may announce, signal reports from hosts the
module cannot resolve, and datagrams aimed at sockets the bridge only sends
from."""

import json
import subprocess
import time
import unittest

from bridge_scene import (CONTROL_PORT, DISPLAY_DATA_GROUP, DISPLAY_DATA_PORT, MODULE_WIRED, MODULE_WIRELESS,
                          RADAR, RADAR_DATA_RX, BridgeScene, node_id, service_info,
                          signal_report, socket_memory)
from sandbox import Sandbox, bin_dir
from t6run import Display, Manager

HOSTILE = "198.51.100.5"

# The bridging service as the firmware image has it: the manager starts
# KBridge with its notices going to the manager's own port.
BRIDGE_INIT_SCRIPT = """#!/bin/sh
python3 -S -c 'import os, sys; sys.path.insert(0, os.environ["SANDBOX_BIN"]); import standin; standin.record(sys.argv[1:])' "$0" "$@"
case "$1" in
    start) KBridge --KelvaraNotifyPort 5190 -p /run/KBridge.pid ;;
    stop) [ -f /run/KBridge.pid ] && kill "$(cat /run/KBridge.pid)" ;;
esac
exit 0
"""


def not_bridged(sb):
    return [m for m in sb.log.messages("KBridge") if " not bridged" in m]


def wait_for_lines(sb, count, timeout=10):
    deadline = time.monotonic() + timeout
    while len(not_bridged(sb)) < count and time.monotonic() < deadline:
        time.sleep(0.1)
    return not_bridged(sb)


class ManagerPortTest(unittest.TestCase):
    def test_radar_announcing_the_managers_port_is_not_bridged_and_the_manager_keeps_answering(self):
        with Sandbox(wireless=True, extra_path=[bin_dir()]) as sb:
            sb.write("/etc/init.d/Skerrylink", BRIDGE_INIT_SCRIPT, mode=0o755)
            display = Display(sb)
            Manager(sb)
            sb.log.wait_for("CBridgingProcess Created", ident="KBridge", timeout=10)
            for _ in range(3):
                display.barrier()

            sb.radar.ip("addr", "add", HOSTILE + "/24", "dev", "eth0")
            hostile = sb.radar.udp(bind=(HOSTILE, 0))
            control_at_5190 = service_info("0.0.0.0", 0, HOSTILE, 5190, node_id=0xBAD1)
            data_at_5190 = service_info("232.1.9.1", 5190, HOSTILE, 10001, node_id=0xBAD2)
            for _ in range(3):
                hostile.send(control_at_5190, ("232.1.1.1", 5800))
                hostile.send(data_at_5190, ("232.1.1.1", 5800))
                time.sleep(0.1)
            self.assertEqual(wait_for_lines(sb, 2), [
                "Radar 198.51.100.5 not bridged (data 198.51.100.1:4005, control 192.0.2.1:5190): "
                "Control port 5190 is reserved on the wired side",
                "Radar 198.51.100.5 not bridged (data 232.1.9.1:5190, control 192.0.2.1:10001): "
                "Data port 5190 is reserved on the wired side"])
            self.assertNotIn("KBridge", sb.module.run(["ss", "-Hnaup", "sport", "=", ":5190"]).stdout)

            # Every request is still answered, and a genuine radar still
            # reaches the manager as a notice.
            for _ in range(3):
                display.barrier()
            radar = sb.radar.udp(bind=(RADAR, CONTROL_PORT))
            announcement = service_info("0.0.0.0", 0, RADAR, CONTROL_PORT)
            deadline = time.monotonic() + 10
            heard = False
            while not heard and time.monotonic() < deadline:
                radar.send(announcement, ("232.1.1.1", 5800))
                heard = any(since < 2000 for _, since in display.statuses(1.2))
            self.assertTrue(heard, "the manager never heard of the genuine radar")
            sb.log.wait_for("Radar Found, Control - 198.51.100.2:10000", ident="KBridge")


class AnnouncementFormTest(unittest.TestCase):
    def test_radar_chosen_data_group_is_joined_on_wifi_and_resent_on_the_wired_side(self):
        with BridgeScene() as scene:
            sb = scene.sb
            group, port = "232.1.7.7", 6000
            displays = sb.display.udp(bind=("0.0.0.0", port), join=[group])
            scene.start_bridge()
            scene.wait_until_listening()
            announcement = service_info(group, port, RADAR, CONTROL_PORT)
            relayed = scene.announce_until_relayed(announcement)
            self.assertEqual(relayed.data[20:36], service_info(group, port, MODULE_WIRED, CONTROL_PORT)[20:36])

            memberships = sb.module.run(["ip", "maddr", "show", "dev", "wlan0"]).stdout
            self.assertIn(group, memberships)
            self.assertNotIn(group, sb.module.run(["ip", "maddr", "show", "dev", "eth1"]).stdout)

            streamer = sb.radar.udp(bind=(RADAR, 0), multicast_if=RADAR)
            streamer.send(b"\x11\x22\x33\x44", (group, port))
            got = displays.expect(lambda d: d.data == b"\x11\x22\x33\x44", timeout=3)
            self.assertEqual(got.source, (MODULE_WIRED, port))

            # Commands leave from the Wi-Fi address at the data port: that is
            # where the radar's replies go.
            scene.display.send(b"\x05\x00\x28\x00", (MODULE_WIRED, CONTROL_PORT))
            got = scene.radar.expect(lambda d: d.data == b"\x05\x00\x28\x00", timeout=3)
            self.assertEqual(got.source, (MODULE_WIRELESS, port))

    def test_data_port_without_an_address_is_refused_once(self):
        with BridgeScene() as scene:
            sb = scene.sb
            scene.start_bridge()
            scene.wait_until_listening()
            scene.announce_until_relayed()
            sb.radar.ip("addr", "add", HOSTILE + "/24", "dev", "eth0")
            other = sb.radar.udp(bind=(HOSTILE, 0))
            port_only = service_info("0.0.0.0", 6001, HOSTILE, CONTROL_PORT + 1, node_id=0x0DA7A)
            other.send(port_only, ("232.1.1.1", 5800))
            time.sleep(0.3)
            other.send(port_only, ("232.1.1.1", 5800))
            self.assertEqual(wait_for_lines(sb, 1), [
                "Radar %s not bridged (data 0.0.0.0:6001, control 192.0.2.1:10001): Data endpoint has no address"
                % HOSTILE])
            self.assertFalse([d for d in scene.display_system.collect(0.5) if node_id(d) == 0x0DA7A])
            self.assertNotIn(":6001", scene.listening_ports())


class StationLookupTest(unittest.TestCase):
    # The radar streams for three seconds at 2,000 datagrams/s, each
    # stamped with its sending time; every 200 ms a signal report with Filled
    # 0 goes to the same socket from another address nobody answers for.
    RADAR_SCRIPT = r"""
import socket, struct, time
rate, seconds = 2000, 3.0
stream = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
stream.bind(("%s", 0))
raw = socket.socket(socket.AF_INET, socket.SOCK_RAW, socket.IPPROTO_RAW)
report = struct.pack("<IIi", 0x280006, 0, 0)
start = next_send = time.monotonic()
next_report, k = start, 0
while time.monotonic() < start + seconds:
    now = time.monotonic()
    if now < next_send:
        continue
    # Late (the machine is busy): carry on from now rather than in a burst.
    next_send = max(next_send + 1.0 / rate, now - 0.01)
    stream.sendto(b"STRM" + struct.pack("<d", time.time()) + bytes(200), ("%s", %d))
    if now >= next_report:
        udp = struct.pack("!HHHH", 7000, %d, 8 + len(report), 0) + report
        header = struct.pack("!BBHHHBBH4s4s", 0x45, 0, 20 + len(udp), 0, 0, 64, 17, 0,
                             socket.inet_aton("198.51.100.%%d" %% (100 + k)), socket.inet_aton("%s"))
        raw.sendto(header + udp, ("%s", 0))
        next_report, k = next_report + 0.2, k + 1
"""

    # Kernel arrival time less sending time of every stream datagram, and the
    # signal reports, until the stream has been silent for a second and a half.
    DISPLAY_SCRIPT = r"""
import json, socket, struct, time
TIMESTAMPNS = getattr(socket, "SO_TIMESTAMPNS", 35)
s = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
s.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
s.setsockopt(socket.SOL_SOCKET, socket.SO_RCVBUF, 4 << 20)
s.setsockopt(socket.SOL_SOCKET, TIMESTAMPNS, 1)
s.bind(("0.0.0.0", %d))
s.setsockopt(socket.IPPROTO_IP, socket.IP_ADD_MEMBERSHIP, socket.inet_aton("%s") + socket.inet_aton("0.0.0.0"))
s.settimeout(1.5)
print("ready", flush=True)
delays, reports = [], []
end = time.monotonic() + 60
while time.monotonic() < end:
    try:
        data, ancillary, _, _ = s.recvmsg(2048, 64)
    except socket.timeout:
        if delays:
            break
        continue
    for level, kind, value in ancillary:
        if level == socket.SOL_SOCKET and kind == TIMESTAMPNS and data[:4] == b"STRM":
            seconds, nanoseconds = struct.unpack("qq", value[:16])
            delays.append(seconds + nanoseconds / 1e9 - struct.unpack_from("<d", data, 4)[0])
    if data[:4] == bytes.fromhex("06002800"):
        reports.append(data.hex())
print(json.dumps({"delays": delays, "reports": reports}))
"""

    def test_reports_from_unresolvable_hosts_do_not_stall_the_radars_stream(self):
        with BridgeScene() as scene:
            sb = scene.sb
            scene.radar_is_a_station(-55)
            # The radar host asks ARP with its own address only, so the module
            # never learns the forged ones.
            for key in ("all", "eth0"):
                sb.radar.run(["sysctl", "-qw", "net.ipv4.conf.%s.arp_announce=2" % key], check=True)
            scene.start_bridge()
            scene.wait_until_listening()
            scene.announce_until_relayed()

            display = subprocess.Popen(
                ["ip", "netns", "exec", sb.display.name, "python3", "-c",
                 self.DISPLAY_SCRIPT % (DISPLAY_DATA_PORT, DISPLAY_DATA_GROUP)], stdout=subprocess.PIPE, text=True)
            try:
                self.assertEqual(display.stdout.readline().strip(), "ready")
                radar = (RADAR, MODULE_WIRELESS, RADAR_DATA_RX[1], RADAR_DATA_RX[1], MODULE_WIRELESS, MODULE_WIRELESS)
                sb.radar.run(["python3", "-c", self.RADAR_SCRIPT % radar], check=True, timeout=60)
                result = json.loads(display.communicate(timeout=90)[0].splitlines()[-1])
            finally:
                if display.poll() is None:
                    display.kill()
                    display.communicate()

            delays = result["delays"]
            # Fewer than 6,000 when the shared machine starves the sender.
            self.assertGreater(len(delays), 500)
            self.assertLess(max(delays), 0.150, "the stream was held up for %.3f s" % max(delays))
            # The reports went on unfilled, and pings were started for them.
            self.assertIn(signal_report().hex(), result["reports"])
            self.assertIn("ping", [argv[0] for argv in sb.commands()])


class ReceiveQueueTest(unittest.TestCase):
    def test_sockets_the_bridge_only_sends_from_keep_a_small_queue(self):
        with BridgeScene() as scene:
            sb = scene.sb
            scene.start_bridge()
            scene.wait_until_listening()
            scene.announce_until_relayed()
            scene.manager.recv(timeout=3)

            sender = sb.display.udp(bind=("192.0.2.2", 0))
            send_only = ["192.0.2.1:5800", "192.0.2.1:%d" % DISPLAY_DATA_PORT]
            for _ in range(500):
                for local in send_only:
                    address, port = local.split(":")
                    sender.send(bytes(1400), (address, int(port)))
            time.sleep(0.5)

            for local in send_only:
                memory = socket_memory(sb.module, local)
                self.assertEqual(len(memory), 1, local)
                self.assertLessEqual(memory[0]["rb"], 16 << 10, local)
                self.assertLessEqual(memory[0]["r"], memory[0]["rb"] + (8 << 10), local)
            for local in ["232.1.1.1:5800", "%s:%d" % RADAR_DATA_RX, "192.0.2.1:%d" % CONTROL_PORT]:
                memory = socket_memory(sb.module, local)
                self.assertEqual(len(memory), 1, local)
                self.assertGreaterEqual(memory[0]["rb"], 8 << 20, local)


if __name__ == "__main__":
    unittest.main()
