#!/usr/bin/python3
"""The manager daemon on the wired network: its announcements, and its answers
to the display's requests, with the data store in the file."""

import random
import struct
import time
import unittest

import t6wire as w
from sandbox import Sandbox
from t6run import MODULE, NVM_FILE, Display, Manager, wait_until

TLA = w.SEEDED_TLA


class AnnouncementTest(unittest.TestCase):
    def test_four_messages_byte_exact_about_once_a_second_even_under_traffic(self):
        with Sandbox() as sb:
            display = Display(sb)
            Manager(sb)
            quiet = display.announcements.collect(4.6)
            statuses = display.statuses(0)

            expected = [w.expected_service_info(w.DEFAULT_NODE_ID, MODULE),
                        w.expected_unit_info(w.DEFAULT_NODE_ID, MODULE),
                        w.expected_unit_info_v2(w.DEFAULT_NODE_ID, MODULE)]
            self.assertGreaterEqual(len(quiet), 12)
            for i, datagram in enumerate(quiet):
                self.assertEqual(expected[i % 3].hex(), datagram.data.hex(), "datagram %d" % i)
                self.assertEqual(MODULE, datagram.source[0])
            self.assertIn(len(quiet) // 3, (4, 5, 6))
            # No I2C bus in the sandbox: the sensor reads as failed; no bridge
            # has reported a radar yet.
            self.assertGreaterEqual(len(statuses), 4)
            self.assertEqual({(0xFFFFFFFF, 0xFFFFFFFF)}, set(statuses))

            # Requests make the loop turn faster, never the broadcast cycle.
            display.announcements.drain()
            started = time.monotonic()
            while time.monotonic() - started < 3.5:
                display.request(w.id_only(w.MODE_REQUEST))
                time.sleep(0.03)
            busy = display.announcements.collect(0.2)
            for label, datagrams in (("quiet", quiet), ("busy", busy)):
                times = [d.time for d in datagrams if w.message_id(d.data) == w.SERVICE_INFO]
                gaps = [b - a for a, b in zip(times, times[1:])]
                self.assertTrue(gaps, label)
                self.assertGreater(min(gaps), 0.85, "%s: %s" % (label, gaps))
                self.assertLess(max(gaps), 1.5, "%s: %s" % (label, gaps))


class RequestTest(unittest.TestCase):
    def test_identity_requests_answered_from_the_store(self):
        with Sandbox() as sb:
            display = Display(sb)
            manager = Manager(sb, image=w.seeded_image())
            self.assertEqual(w.node_id(TLA), manager.node_id)
            announced = display.announcements.expect(w.is_id(w.SERVICE_INFO))
            self.assertEqual(w.expected_service_info(w.node_id(TLA), MODULE), announced.data)

            # Serial numbers come back to the requesting socket, from the
            # control port. A type-0 request, or one a byte too long, gets
            # no answer: the next reply is the one to the following request.
            for serial_type, obj in ((1, w.TYPE1_SERIAL), (2, w.TLA_SERIAL), (4, w.PSU_SERIAL)):
                display.request(w.serial_request(0))
                display.request(w.serial_request(serial_type) + b"\0")
                display.request(w.serial_request(serial_type))
                reply = display.control.recv()
                self.assertEqual((MODULE, w.CONTROL_PORT), reply.source)
                self.assertEqual(w.u32(w.SERIAL_RESPONSE) + w.u32(serial_type) + w.SEEDED[obj], reply.data)

            # MAC addresses go to the module's data group.
            for mac_type, obj in ((1, w.MAC1), (2, w.MAC2)):
                display.request(w.mac_request(0))
                display.request(w.mac_request(3))
                display.request(w.mac_request(mac_type))
                reply = display.data.expect(w.is_id(w.MAC_RESPONSE))
                self.assertEqual(16, len(reply.data))
                self.assertEqual(w.u32(mac_type) + w.SEEDED[obj], reply.data[4:14])

            display.data.drain()
            display.request(w.id_only(w.MODE_REQUEST))
            reply = display.data.expect(w.is_id(w.MODE_REPLY))
            self.assertEqual(w.u32(w.MODE_REPLY) + w.u32(0), reply.data)
            self.assertTrue(manager.alive())

    def test_data_store_reads_and_writes_reach_the_file(self):
        with Sandbox() as sb:
            display = Display(sb)
            Manager(sb, image=w.seeded_image())

            def read(object_id, index=0):
                display.data.drain()
                display.request(w.read_data_store(object_id, index))
                replies = [d.data for d in display.barrier()
                           if w.message_id(d.data) == w.DATA_STORE_RESPONSE]
                self.assertLessEqual(len(replies), 1)
                return replies[0] if replies else None

            self.assertEqual(w.u32(w.DATA_STORE_RESPONSE) + w.u32(w.TLA_SERIAL[0]) + w.u32(0) + w.u32(8)
                             + TLA.encode(), read(w.TLA_SERIAL[0]))
            self.assertIsNone(read(0x28000099), "unknown object")
            self.assertIsNone(read(w.TLA_SERIAL[0], 1), "index out of range")

            # An unprotected object lands at its fixed offset.
            word = bytes.fromhex("c0ffee42")
            display.request(w.write_data_store(w.SPARE_WORD[0], word))
            wait_until(lambda: w.get(sb.read(NVM_FILE), w.SPARE_WORD) == word, what="word in the file")
            self.assertEqual(word, read(w.SPARE_WORD[0])[16:])

            # A protected object lands in both copies, each with a valid CRC.
            display.request(w.write_data_store(0x20000002, b"\x2a"))
            # The copy's CRC is written after its data: wait for both.
            def copies():
                image = sb.read(NVM_FILE)
                return [(w.protected_bytes(image, copy, 2), w.protected_copy_valid(image, copy))
                        for copy in (w.MAIN_COPY, w.BACKUP_COPY)]
            wait_until(lambda: copies() == [(b"\x06\x2a", True)] * 2, what="both copies written")

            # A volatile object round-trips without touching the file; a
            # write whose length is not the object's changes nothing.
            before = sb.read(NVM_FILE)
            block = bytes(range(144))
            display.request(w.write_data_store(0x10000003, block))
            self.assertEqual(block, read(0x10000003)[16:])
            display.request(w.write_data_store(w.SPARE_WORD[0], b"\x01\x02\x03"))
            display.request(w.write_data_store(w.SPARE_WORD[0], b"\x01\x02\x03\x04", length=3))
            display.request(w.write_data_store(w.TLA_SERIAL[0], b"9999999"))
            display.barrier()
            self.assertEqual(word, read(w.SPARE_WORD[0])[16:])
            self.assertEqual(TLA.encode(), read(w.TLA_SERIAL[0])[16:])
            self.assertEqual(before, sb.read(NVM_FILE))

    def test_lan_settings_write_reconfigures_the_lan(self):
        with Sandbox() as sb:
            display = Display(sb)
            manager = Manager(sb, image=w.seeded_image())
            static = bytes([192, 0, 2, 50, 255, 255, 255, 0])

            def commands_for(settings):
                mark = len(sb.commands())
                display.request(w.write_data_store(w.LAN_SETTINGS[0], settings))
                display.barrier(timeout=10)
                return sb.command_texts()[mark:]

            self.assertEqual(["uci get network.lan.proto",
                              "uci set network.lan.proto=static",
                              "uci set network.lan.ipaddr=192.0.2.50",
                              "uci set network.lan.netmask=255.255.255.0",
                              "uci commit",
                              "/etc/init.d/network restart"], commands_for(static))
            self.assertEqual(static, w.get(sb.read(NVM_FILE), w.LAN_SETTINGS))
            self.assertEqual(["uci get network.lan.proto",
                              "uci get network.lan.ipaddr",
                              "uci get network.lan.netmask"], commands_for(static))
            self.assertEqual(["uci get network.lan.proto",
                              "uci get network.lan.ipaddr",
                              "uci get network.lan.netmask",
                              "uci set network.lan.proto=dhcp",
                              "uci delete network.lan.ipaddr",
                              "uci delete network.lan.netmask",
                              "uci commit",
                              "/etc/init.d/network restart"], commands_for(bytes(8)))
            self.assertEqual({"network.lan.proto": "dhcp"}, sb.uci.committed("network"))
            self.assertTrue(manager.alive())

    def test_service_commands_and_radar_notice(self):
        with Sandbox() as sb:
            display = Display(sb)
            manager = Manager(sb)
            mark = len(sb.commands())
            for ident in (w.TELNET_START, w.TELNET_STOP, w.REBOOT):
                display.request(w.id_only(ident) + b"ignored tail")
            display.barrier()
            self.assertEqual(["/etc/init.d/T6Telnet start", "/etc/init.d/T6Telnet stop", "reboot"],
                             sb.command_texts()[mark:])

            display.data.drain()
            for _ in range(2):
                display.request(w.id_only(w.KELVARA_HEARD))
                display.barrier()
            sensor, since = display.statuses(1.5)[0]
            self.assertLess(since, 1500)
            heard = [m for m in sb.log.messages("T6Manager", manager.mark) if "Kelvara Heard" in m]
            self.assertEqual(["Kelvara Heard (first Time)"], heard)


class HostileTrafficTest(unittest.TestCase):
    # Ids whose handling blocks for seconds (reconfiguration, mode change,
    # update) or restarts things; the rest of the id space is fair game.
    SLOW = {w.UPDATE_CMD, w.SET_SERIAL, w.REBOOT, w.RESET_TO_FACTORY, w.RESET_TO_PRE_EOL,
            w.TELNET_START, w.TELNET_STOP, w.MODE_SET}
    KNOWN = [w.SERVICE_INFO, w.UNIT_INFO, w.UNIT_INFO_V2, w.UPDATE_STATUS, w.T6_STATUS, w.KELVARA_HEARD,
             w.SERIAL_REQUEST, w.MAC_REQUEST, w.READ_DATA_STORE, w.WRITE_DATA_STORE, w.MODE_REQUEST,
             w.SERIAL_RESPONSE, w.MAC_RESPONSE, w.DATA_STORE_RESPONSE, w.MODE_REPLY, 0x291004]

    def datagram(self, rng):
        length = rng.choice([0, 1, 2, 3, 4, 5, 7, 8, 9, 12, 15, 16, 17, 20, 24, 60, 267, 268, 269,
                             rng.randrange(0, 1500)])
        data = bytearray(rng.getrandbits(8) for _ in range(length))
        if length >= 4 and rng.random() < 0.7:
            data[0:4] = w.u32(rng.choice(self.KNOWN))
        if length >= 16 and w.message_id(data) == w.WRITE_DATA_STORE and rng.random() < 0.5:
            data[12:16] = w.u32(length - 16)
        if w.message_id(data) in self.SLOW:
            data[0:4] = w.u32(w.MODE_REQUEST)
        return bytes(data)

    def test_random_datagrams_leave_it_running_and_answering(self):
        seed = random.randrange(1 << 32)
        rng = random.Random(seed)
        with Sandbox() as sb:
            display = Display(sb)
            manager = Manager(sb, image=w.seeded_image())
            before = sb.read(NVM_FILE)
            mark = len(sb.commands())
            # In bursts the manager's receive queue can hold, each closed by a
            # read whose answer no random datagram can give.
            for burst in range(10):
                for _ in range(40):
                    display.request(self.datagram(rng))
                display.request(w.read_data_store(w.SPARE_WORD[0], 0))
                display.data.expect(lambda d: d.data[:8] == w.u32(w.DATA_STORE_RESPONSE) + w.u32(w.SPARE_WORD[0]),
                                    timeout=10)
            self.assertTrue(manager.alive(), "seed %d" % seed)
            display.control.drain()
            display.request(w.serial_request(2))
            reply = display.control.expect(w.is_id(w.SERIAL_RESPONSE))
            self.assertEqual(TLA.encode(), reply.data[8:])
            display.announcements.drain()
            display.announcements.expect(w.is_id(w.SERVICE_INFO), timeout=2)
            self.assertEqual([], sb.command_texts()[mark:], "seed %d" % seed)
            self.assertEqual(before[:0x100], sb.read(NVM_FILE)[:0x100], "seed %d" % seed)


class ModeTest(unittest.TestCase):
    def test_mode_set_writes_the_options_file_and_reboots(self):
        with Sandbox() as sb:
            display = Display(sb)
            manager = Manager(sb)
            display.request(w.mode_set(1) + b"\0")
            display.barrier()
            self.assertFalse(sb.exists("/etc/T6Manager.conf"))

            mark = len(sb.commands())
            display.request(w.mode_set(1))
            wait_until(lambda: sb.command_texts()[mark:] == ["reboot"], timeout=5, what="reboot")
            self.assertEqual(b" --T6Prefix Kelvara_ ", sb.read("/etc/T6Manager.conf"))
            manager.stop()

            # What the start script makes of the file at the next start.
            manager = Manager(sb, args=["--T6Prefix", "Kelvara_"])
            display.data.drain()
            display.request(w.id_only(w.MODE_REQUEST))
            self.assertEqual(w.u32(w.MODE_REPLY) + w.u32(1), display.data.expect(w.is_id(w.MODE_REPLY)).data)

            mark = len(sb.commands())
            display.request(w.mode_set(0))
            wait_until(lambda: sb.command_texts()[mark:] == ["reboot"], timeout=5, what="reboot")
            self.assertEqual(b"", sb.read("/etc/T6Manager.conf"))
            manager.stop()


if __name__ == "__main__":
    unittest.main(verbosity=2)
