#!/usr/bin/python3
"""The service tool t6ctl from the display host, against the real manager
(and the real bridge for discovery and the radar's data)."""

import json
import os
import struct
import subprocess
import time
import unittest

import t6wire as w
from bridge_scene import (CONTROL_PORT, DISPLAY_DATA_GROUP, DISPLAY_DATA_PORT, RADAR, RADAR_DATA_RX,
                          RADAR_NODE_ID, BridgeScene, service_info, signal_report)
from sandbox import Sandbox, bin_dir
from t6ctlrun import T6Ctl
from t6run import MODULE, Manager, wait_until

TLA = w.SEEDED_TLA
SILENT = "192.0.2.77"


def pakwrap(directory, name, component, payload):
    image = os.path.join(directory, name + ".img")
    with open(image, "wb") as f:
        f.write(payload)
    package = os.path.join(directory, name)
    subprocess.run([os.path.join(bin_dir(), "Pakwrap"), "-o", package, "-c", str(component), "-s", image],
                   check=True, capture_output=True)
    return package


class QueryTest(unittest.TestCase):
    def test_every_query_answers_from_the_store_in_text_and_json(self):
        with Sandbox() as sb:
            manager = Manager(sb, image=w.seeded_image())
            tool = T6Ctl(sb)
            node = "0x%08x" % manager.node_id

            [module] = tool.json("discover", "--time", "2")
            self.assertEqual({"kind": "module", "node_id": node, "address": MODULE, "unit_name": "Kelvara_T6",
                              "model_code": 77, "control": MODULE + ":5190", "data": "232.0.1.0:5190"}, module)
            # No I2C bus and no bridge in this sandbox.
            self.assertEqual([{"module": MODULE, "sensor": None, "since_heard_ms": None}], tool.json("status"))

            # Each row: arguments, the JSON line, the text line. The module is
            # named each way a user can name it; by address needs no discovery.
            rows = [
                (["serial", "get", "1"], {"type": 1, "serial": "11223344", "hex": "3131323233333434"}, "11223344"),
                (["serial", "get", "tla", "-m", node], {"type": 2, "serial": TLA, "hex": TLA.encode().hex()}, TLA),
                (["serial", "get", "psu", "-m", MODULE], {"type": 4, "serial": "55667788",
                                                          "hex": b"55667788".hex()}, "55667788"),
                (["mac", "get", "1", "-m", MODULE], {"type": 1, "mac": "00:c0:ff:ee:00:01"}, "00:c0:ff:ee:00:01"),
                (["mac", "get", "2", "-m", MODULE], {"type": 2, "mac": "02:c0:ff:ee:00:02"}, "02:c0:ff:ee:00:02"),
                (["mode", "get", "-m", MODULE], {"mode": 0}, "0 (default)"),
                (["lan", "get", "-m", MODULE], {"proto": "dhcp"}, "dhcp"),
                (["store", "read", "tlaserial", "-m", MODULE], {"object": "0x28000009", "name": "TLASerial", "index": 0,
                                                  "data": TLA.encode().hex()}, TLA.encode().hex()),
                (["store", "read", "0x20000001", "0", "-m", MODULE], {"object": "0x20000001", "name": None, "index": 0,
                                                        "data": "06"}, "06"),
            ]
            for args, expected_json, expected_text in rows:
                with self.subTest(args=args):
                    self.assertEqual([expected_json], tool.json(*args))
                    result = tool.run(*args)
                    self.assertEqual((0, expected_text + "\n", ""), (result.returncode, result.stdout, result.stderr))

    def test_commands_reach_the_platform_and_changes_are_read_back(self):
        with Sandbox() as sb:
            Manager(sb, image=w.seeded_image())
            tool = T6Ctl(sb)

            # Unconfirmed, nothing is sent; confirmed on standard input, it is.
            marks = len(sb.commands())
            refused = tool.run("reboot", input="n\n")
            self.assertEqual(2, refused.returncode)
            self.assertIn("--yes", refused.stderr)
            self.assertEqual(2, tool.run("reboot").returncode)  # no answer at all
            self.assertEqual(2, tool.run("store", "write", "0x28000064", "01020304").returncode)
            time.sleep(0.5)
            self.assertNotIn(["reboot"], sb.commands()[marks:])
            self.assertEqual(0, tool.run("reboot", input="y\n").returncode)
            wait_until(lambda: ["reboot"] in sb.commands()[marks:], what="reboot run")

            for action in ("start", "stop"):
                result = tool.run("telnet", action)
                self.assertEqual(0, result.returncode, result.stderr)
                wait_until(lambda: ["/etc/init.d/T6Telnet", action] in sb.commands(), what="telnet " + action)

            written = tool.json("store", "write", "0x28000064", "0", "de:ad:be:ef", "--yes")
            self.assertEqual([{"object": "0x28000064", "index": 0, "data": "deadbeef", "verified": True}], written)
            self.assertEqual(b"\xde\xad\xbe\xef", w.get(sb.read("/etc/VexT6NVM.bin"), w.SPARE_WORD))

            lan = tool.json("lan", "set", "192.0.2.50/255.255.255.0", "--yes")
            self.assertEqual([{"proto": "static", "address": "192.0.2.50", "netmask": "255.255.255.0",
                               "verified": True}], lan)
            self.assertEqual("192.0.2.50", sb.uci.values().get("network.lan.ipaddr"))
            self.assertEqual([{"proto": "static", "address": "192.0.2.50", "netmask": "255.255.255.0"}],
                             tool.json("lan", "get"))
            self.assertEqual([{"proto": "dhcp", "verified": True}], tool.json("lan", "set", "dhcp", "--yes"))
            self.assertEqual("dhcp", sb.uci.values().get("network.lan.proto"))

            # The new TLA serial renames the Wi-Fi network (the manager
            # restarts services first, so the read-back waits for it).
            result = tool.run("serial", "set", "2", "04912345", "--yes")
            self.assertEqual((0, ""), (result.returncode, result.stderr))
            self.assertIn("04912345 (read back)", result.stdout)
            self.assertEqual("Kelvara_T6_04912345", sb.uci.values().get("wireless.@wifi-iface[0].ssid"))
            self.assertEqual(w.derive_key("Kelvara_T6_", "04912345"), sb.uci.values().get("wireless.@wifi-iface[0].key"))

    def test_resets_are_checked_by_reading_back(self):
        with Sandbox() as sb:
            Manager(sb, image=w.seeded_image(), args=["--FailsafeSSID", "SafeNet", "--FailsafeKey", "SafeKey1"])
            tool = T6Ctl(sb)
            self.assertEqual([{"reset": "pre-eol", "verified": True}], tool.json("reset", "pre-eol", "--yes"))
            self.assertEqual([{"type": 2, "serial": None, "hex": "ff" * 8}], tool.json("serial", "get", "2"))
            self.assertEqual("not set\n", tool.run("mac", "get", "1").stdout)
            # The serial number of type 1 is not the pre-end-of-line test's.
            self.assertEqual("11223344\n", tool.run("serial", "get", "1").stdout)
            self.assertEqual([{"reset": "factory", "verified": True}], tool.json("reset", "factory", "--yes"))
            self.assertEqual("SafeNet", sb.uci.values().get("wireless.@wifi-iface[0].ssid"))

    def test_mode_set_writes_the_start_options_and_waits_for_the_restart(self):
        with Sandbox() as sb:
            Manager(sb, image=w.seeded_image())
            tool = T6Ctl(sb)
            # The stand-in reboot returns and the manager then sleeps: the
            # module goes silent and never comes back here.
            result = tool.run("mode", "set", "1", "--yes", "--wait", "6")
            self.assertEqual(3, result.returncode, result.stderr)
            self.assertIn("did not come back", result.stderr)
            self.assertEqual(" --T6Prefix Kelvara_ ", sb.read("/etc/T6Manager.conf", text=True))
            self.assertIn(["reboot"], sb.commands())


class TimeoutTest(unittest.TestCase):
    def test_a_silent_module_or_network_times_out_with_status_3(self):
        with Sandbox() as sb:
            tool = T6Ctl(sb)
            rows = [
                (["-m", SILENT, "serial", "get", "2", "-t", "1"], "did not answer"),
                (["-m", SILENT, "lan", "get", "-t", "1"], "did not answer"),
                (["-m", SILENT, "mode", "get", "-t", "1"], "did not answer"),
                (["-m", SILENT, "status", "-t", "1"], "sent no status"),
                (["-m", "0x12345678", "mac", "get", "1", "-t", "1"], "did not announce itself"),
                (["mac", "get", "1", "-t", "1"], "no module announced itself"),
                (["discover", "--time", "1"], "nothing announced itself"),
                (["radar", "watch", "-t", "1"], "no radar was relayed"),
            ]
            for args, message in rows:
                with self.subTest(args=args):
                    started = time.monotonic()
                    result = tool.run(*args)
                    self.assertEqual(3, result.returncode, result.stderr)
                    self.assertIn(message, result.stderr)
                    self.assertEqual(1, len(result.stderr.splitlines()))
                    self.assertLess(time.monotonic() - started, 5)


class UpdateTest(unittest.TestCase):
    def test_update_is_served_flashed_and_reported_stage_by_stage(self):
        with Sandbox(extra_path=[bin_dir()]) as sb:
            manager = Manager(sb, image=w.seeded_image())
            tool = T6Ctl(sb)
            firmware = bytes((i * 7 + 3) & 0xFF for i in range(300000))
            package = pakwrap(sb.scratch, "Update.vpkg", 12, firmware)
            lines = tool.json("update", package, "--yes")
            self.assertEqual([1, 2, 3], [line["stage"] for line in lines[:-1]])
            self.assertEqual([1.0, 30.0, 35.0], [line["progress"] for line in lines[:-1]])
            self.assertEqual("flashing", lines[-1]["outcome"])
            self.assertEqual(os.path.getsize(package), lines[-1]["bytes_served"])
            flashed = os.path.join(sb.log_dir, "sysupgrade.img")
            wait_until(lambda: os.path.exists(flashed), what="sysupgrade run")
            with open(flashed, "rb") as f:
                self.assertEqual(firmware, f.read())
            [wget] = [c for c in sb.commands() if c[0] == "wget"]
            self.assertRegex(wget[-1], r"^http://192\.0\.2\.2:\d+/Update\.vpkg$")
            # The server stopped with the tool.
            port = int(wget[-1].rsplit(":", 1)[1].split("/")[0])
            self.assertNotIn(":%d " % port, sb.display.run(["ss", "-Hnlt"]).stdout)
            self.assertEqual(manager.node_id, w.node_id(TLA))

    def test_refused_update_and_unfit_packages(self):
        # Without Pakunwrap on the module's PATH every package is refused.
        with Sandbox() as sb:
            Manager(sb, image=w.seeded_image())
            tool = T6Ctl(sb)
            good = pakwrap(sb.scratch, "Good.vpkg", 12, b"firmware" * 100)
            refused = tool.run("update", good, "--yes", "--json")
            self.assertEqual(1, refused.returncode, refused.stderr)
            self.assertIn("rejected the package", refused.stderr)
            stages = [json.loads(line) for line in refused.stdout.splitlines()]
            self.assertEqual([1, 2, 5], [line["stage"] for line in stages if "stage" in line])
            self.assertEqual("rejected", stages[-1]["outcome"])

            # Refused here, before the module hears of it.
            mark = len(sb.commands())
            other = pakwrap(sb.scratch, "Other.vpkg", 7, b"not for the module")
            damaged = os.path.join(sb.scratch, "Damaged.vpkg")
            with open(good, "rb") as f:
                data = bytearray(f.read())
            data[-1] ^= 0xFF
            with open(damaged, "wb") as f:
                f.write(data)
            rows = [
                ([other], "no valid payload of component 12"),
                ([good, "--component", "7"], "no valid payload of component 7"),
                ([damaged], "not a valid package"),
                ([os.path.join(sb.scratch, "missing.vpkg")], "cannot read the package"),
            ]
            for args, message in rows:
                with self.subTest(args=args):
                    result = tool.run("update", *args, "--yes")
                    self.assertEqual(2, result.returncode, result.stderr)
                    self.assertIn(message, result.stderr)
            time.sleep(1)
            self.assertEqual([], [c for c in sb.commands()[mark:] if c[0] == "wget"])

            timed_out = tool.run("-m", SILENT, "update", good, "--yes", "-t", "1")
            self.assertEqual(3, timed_out.returncode, timed_out.stderr)


class BridgeTest(unittest.TestCase):
    def test_discover_and_watch_a_relayed_radar(self):
        with BridgeScene() as scene:
            sb = scene.sb
            scene.radar_is_a_station(-61)
            scene.start_bridge()
            scene.wait_until_listening()
            scene.announce_until_relayed()
            tool = T6Ctl(sb)

            with tool.start("discover", "--time", "2.5", "--json") as discover:
                for _ in range(3):
                    scene.announce_until_relayed()
                    time.sleep(0.5)
            self.assertEqual(0, discover.result.returncode, discover.result.stderr)
            [radar] = [json.loads(line) for line in discover.result.stdout.splitlines()]
            self.assertEqual({"kind": "radar", "node_id": "0x%08x" % RADAR_NODE_ID, "service_type": 40,
                              "bridge": MODULE, "control": "%s:%d" % (MODULE, CONTROL_PORT),
                              "data": "%s:%d" % (DISPLAY_DATA_GROUP, DISPLAY_DATA_PORT)}, radar)

            with tool.start("radar", "watch", "0x%08x" % RADAR_NODE_ID, "--time", "3.5", "--json") as watch:
                ended = time.monotonic() + 4
                for tick in range(1000):
                    if time.monotonic() > ended:
                        break
                    if tick % 5 == 0:
                        scene.radar.send(service_info("0.0.0.0", 0, RADAR, CONTROL_PORT), ("232.1.1.1", 5800))
                    scene.radar.send(struct.pack("<II", 0x280010, 1) + bytes(96), RADAR_DATA_RX)
                    scene.radar.send(signal_report(), RADAR_DATA_RX)
                    time.sleep(0.1)
            self.assertEqual(0, watch.result.returncode, watch.result.stderr)
            seconds = [json.loads(line) for line in watch.result.stdout.splitlines()]
            self.assertGreaterEqual(len(seconds), 2)
            busy = [s for s in seconds if s["datagrams"] > 0]
            self.assertTrue(busy, seconds)
            self.assertEqual(-61, busy[-1]["signal_dbm"])
            self.assertEqual(set(["radar", "second", "datagrams", "bytes", "longest_gap_ms", "signal_dbm"]),
                             set(busy[-1]))
            # Ten datagrams a second: no second in the stream's midst waits
            # anywhere near as long as a frozen stream would.
            self.assertLess(min(s["longest_gap_ms"] for s in busy), 900)


if __name__ == "__main__":
    unittest.main()
