#!/usr/bin/python3
"""KBridge end to end under a flood of spoofed radar announcements: the radar
table stays bounded, the radar bridged before the flood loses nothing, the
spoofed radars' sockets are closed when they are dropped for silence, and a
genuine radar announced afterwards is bridged."""

import os
import time
import unittest

from bridge_scene import (CONTROL_PORT, RADAR_DATA_RX, BridgeScene, send_spoofed, service_info)

OTHER = "198.51.100.3"
OTHER_DATA_RX = ("198.51.100.1", 4003)
SPOOFED = ["198.51.100.%d" % octet for octet in range(10, 250)]


def descriptors(pid):
    return len(os.listdir("/proc/%d/fd" % pid))


class BridgeFloodTest(unittest.TestCase):
    def test_spoofed_announcements_cannot_exhaust_the_bridge(self):
        with BridgeScene() as scene:
            sb = scene.sb
            scene.start_bridge()
            scene.wait_until_listening()
            scene.announce_until_relayed()
            scene.manager.drain()
            baseline = descriptors(scene.bridge.pid)

            # Each spoofed source announces once, with a control port of its
            # own; the genuine radar goes on announcing and streaming
            # throughout. All of it leaves the radar host from one program, so
            # that the flood is over well within the radar timeout.
            genuine = service_info("0.0.0.0", 0, "198.51.100.2", CONTROL_PORT)
            datagrams, expected = [], []
            for chunk in range(0, len(SPOOFED), 40):
                for i, source in enumerate(SPOOFED[chunk:chunk + 40], start=chunk):
                    datagrams.append((source, "232.1.1.1", 5800,
                                      service_info("0.0.0.0", 0, source, 20000 + i, node_id=0xF00D + i)))
                datagrams.append(("198.51.100.2", "232.1.1.1", 5800, genuine))
                for n in range(10):
                    expected.append(b"DATA" + bytes([chunk // 40, n]))
                    datagrams.append(("198.51.100.2", RADAR_DATA_RX[0], RADAR_DATA_RX[1], expected[-1]))
            scene.display_data.drain()
            send_spoofed(sb.radar, datagrams)
            flood_done = time.monotonic()
            relayed = []
            while len(relayed) < len(expected) and time.monotonic() - flood_done < 10:
                try:
                    datagram = scene.display_data.recv(timeout=0.5)
                except TimeoutError:
                    continue
                if datagram.data[:4] == b"DATA":
                    relayed.append(datagram.data)
            self.assertEqual(sorted(relayed), sorted(expected))
            scene.announce_until_relayed()

            full = [m for m in sb.log.messages("KBridge") if "already bridging 8 radars" in m]
            self.assertEqual(len(full), 1, full)
            self.assertLessEqual(descriptors(scene.bridge.pid), baseline + 7 * 2)

            # The genuine radar keeps announcing; the spoofed ones are dropped
            # for silence.
            while time.monotonic() - flood_done < 45:
                scene.radar.send(genuine, ("232.1.1.1", 5800))
                time.sleep(2)
                if len([m for m in sb.log.messages("KBridge") if m.startswith("Dropping Radar")]) >= 7:
                    break
            dropped = [m for m in sb.log.messages("KBridge") if m.startswith("Dropping Radar")]
            self.assertEqual(len(dropped), 7, dropped)
            self.assertNotIn("Dropping Radar 0xc6336402", dropped)
            self.assertEqual(descriptors(scene.bridge.pid), baseline)

            # A genuine radar announced now is bridged.
            sb.radar.ip("addr", "add", OTHER + "/24", "dev", "eth0")
            other = sb.radar.udp(bind=(OTHER, CONTROL_PORT))
            other_data = sb.display.udp(bind=("0.0.0.0", 2574), join=["232.1.3.1"])
            scene.announce_until_relayed(service_info("0.0.0.0", 0, OTHER, CONTROL_PORT, node_id=0xC0FFEE),
                                         sender=other)
            other.send(b"\x05\x06\x07\x08", OTHER_DATA_RX)
            other_data.expect(lambda d: d.data == b"\x05\x06\x07\x08", timeout=3)


if __name__ == "__main__":
    unittest.main()
