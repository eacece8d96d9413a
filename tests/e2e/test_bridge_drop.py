#!/usr/bin/python3
"""KBridge end to end, the slow case: a radar that falls silent is dropped 30
to about 41 seconds after its last announcement, while another radar that
keeps announcing stays bridged."""

import time
import unittest

from bridge_scene import CONTROL_PORT, RADAR_DATA_RX, BridgeScene, service_info

OTHER = "198.51.100.3"
OTHER_DATA_RX = ("198.51.100.1", 4003)


class BridgeDropTest(unittest.TestCase):
    def test_silent_radar_is_dropped_and_found_again(self):
        with BridgeScene() as scene:
            sb = scene.sb
            sb.radar.ip("addr", "add", OTHER + "/24", "dev", "eth0")
            other = sb.radar.udp(bind=(OTHER, CONTROL_PORT))
            other_announcement = service_info("0.0.0.0", 0, OTHER, CONTROL_PORT, node_id=0x0C0FFEE)
            other_data = sb.display.udp(bind=("0.0.0.0", 2574), join=["232.1.3.1"])
            scene.start_bridge()
            scene.wait_until_listening()
            scene.announce_until_relayed()
            last_heard = time.monotonic()
            scene.announce_until_relayed(other_announcement, sender=other)

            # The other radar keeps announcing every two seconds.
            dropped = None
            while dropped is None and time.monotonic() - last_heard < 50:
                other.send(other_announcement, ("232.1.1.1", 5800))
                try:
                    dropped = sb.log.wait_for("Dropping Radar 0xc6336402", ident="KBridge", timeout=2)
                except AssertionError:
                    pass
            self.assertIsNotNone(dropped, "the silent radar was never dropped")
            silent_for = time.monotonic() - last_heard
            self.assertGreaterEqual(silent_for, 29.5)
            self.assertLessEqual(silent_for, 42.5)
            self.assertIsNone(sb.log.find("Dropping Radar 0xc6336403", ident="KBridge"))

            # Its data goes nowhere now; the other radar's still flows.
            scene.display_data.drain()
            scene.radar.send(b"\x01\x02\x03\x04", RADAR_DATA_RX)
            other.send(b"\x05\x06\x07\x08", OTHER_DATA_RX)
            self.assertEqual(other_data.expect(lambda d: d.data == b"\x05\x06\x07\x08", timeout=3).source,
                             ("192.0.2.1", 2574))
            self.assertEqual([d for d in scene.display_data.collect(0.5) if d.data == b"\x01\x02\x03\x04"], [])

            # Announcing again bridges it afresh.
            scene.announce_until_relayed()
            scene.radar.send(b"\x01\x02\x03\x04", RADAR_DATA_RX)
            scene.display_data.expect(lambda d: d.data == b"\x01\x02\x03\x04", timeout=3)
            # The log line may trail the relayed datagram on a loaded machine.
            deadline = time.monotonic() + 10
            while True:
                found = [m for m in sb.log.messages("KBridge") if m.startswith("Radar Found, Control - 198.51.100.2:")]
                if len(found) >= 2 or time.monotonic() > deadline:
                    break
                time.sleep(0.1)
            self.assertEqual(len(found), 2)


if __name__ == "__main__":
    unittest.main()
