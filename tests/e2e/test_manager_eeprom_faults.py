#!/usr/bin/python3
"""The manager against EEPROM faults, through the I2C bus stand-in: starts
without the part never cost it its identity, the one-shot check refuses to
apply a blank stand-in, and a part that refuses writes still leaves a module
that announces and answers."""

import struct
import time
import unittest

import t6wire as w
from sandbox import Sandbox
from t6run import NVM_FILE, Display, Manager, i2c_env, manager_program

EEPROM = "/run/eeprom.bin"
TRANSFERS = "/run/i2c.log"
TLA = "03912345"
LOG_ERR = 3
FACTORY = {w.TYPE1_SERIAL: b"11112222", w.TLA_SERIAL: TLA.encode(), w.PSU_SERIAL: b"55667788",
           w.MAC1: bytes.fromhex("00c0ffee0001"), w.MAC2: bytes.fromhex("02c0ffee0002"),
           w.LAN_SETTINGS: bytes([192, 0, 2, 1, 255, 255, 255, 0])}


def factory_image(protected=b"\x09\x08"):
    """A part as the factory leaves it: identity in the unprotected region,
    both protected copies valid with the given leading data bytes."""
    image = w.blank_image()
    for obj, data in FACTORY.items():
        w.put(image, obj, data)
    copy = bytearray(b"\xff" * w.PROTECTED_COPY_SIZE)
    struct.pack_into(">HH", copy, 0, 1, w.OBJECT_TABLE_CRC)
    copy[4:4 + len(protected)] = protected
    struct.pack_into(">H", copy, w.PROTECTED_COPY_SIZE - 2, w.crc16(bytes(copy[:-2])))
    image[w.MAIN_COPY:w.MAIN_COPY + len(copy)] = copy
    image[w.BACKUP_COPY:w.BACKUP_COPY + len(copy)] = copy
    return image


def faulty(fault, **kwargs):
    env = i2c_env(eeprom=EEPROM, **kwargs)
    env["I2C_STANDIN_EEPROM_FAIL"] = fault
    return env


class TransientLossTest(unittest.TestCase):
    def test_eeprom_keeps_its_identity_over_starts_without_it(self):
        with Sandbox() as sb:
            before = factory_image()
            sb.write(EEPROM, bytes(before))
            display = Display(sb)

            manager = Manager(sb, env=i2c_env(eeprom=EEPROM))
            self.assertEqual(w.node_id(TLA), manager.node_id)
            manager.stop()

            # The bus does not open: a blank file of the manager's own, and a
            # service tool writes a serial number into it.
            manager = Manager(sb)
            self.assertIn("No EEPROM and no %s: the module starts blank, with a new file store." % NVM_FILE,
                          sb.log.messages("T6Manager", manager.mark))
            self.assertEqual(w.DEFAULT_NODE_ID, manager.node_id)
            display.request(w.write_data_store(w.TLA_SERIAL[0], b"04954321"))
            display.barrier()
            manager.stop()

            # The bus opens, but nothing answers at 0x50.
            manager = Manager(sb, env=i2c_env())
            self.assertEqual(w.node_id("04954321"), manager.node_id)
            manager.stop()
            self.assertEqual(bytes(before), sb.read(EEPROM))

            manager = Manager(sb, env=i2c_env(eeprom=EEPROM))
            messages = sb.log.messages("T6Manager", manager.mark)
            self.assertIn("Done Building Eeprom Data from file.", messages)
            self.assertFalse(sb.exists(NVM_FILE))
            self.assertEqual(w.node_id("04954321"), manager.node_id)
            after = bytearray(before)
            w.put(after, w.TLA_SERIAL, b"04954321")
            self.assertEqual(bytes(after), sb.read(EEPROM))

            display.request(w.mac_request(1))
            reply = display.data.expect(w.is_id(w.MAC_RESPONSE))
            self.assertEqual(FACTORY[w.MAC1], reply.data[8:14])


class CheckCfgTest(unittest.TestCase):
    SEED = {"network.lan.proto": "static", "network.lan.ipaddr": "192.0.2.1",
            "network.lan.netmask": "255.255.255.0",
            "wireless.@wifi-iface[0].ssid": "Kelvara_T6_" + TLA,
            "wireless.@wifi-iface[0].key": w.derive_key("Kelvara_T6_", TLA)}

    def check(self, sb, env):
        mark = sb.log.mark()
        commands = len(sb.commands())
        result = sb.run([manager_program(), "--CheckCfg", "-n"], env=env)
        return result, sb.command_texts()[commands:], mark

    def test_stand_in_store_changes_nothing_and_fails(self):
        with Sandbox() as sb:
            sb.uci.seed(self.SEED)
            sb.write(EEPROM, bytes(factory_image()))
            result, commands, mark = self.check(sb, faulty("read"))
            self.assertNotEqual(0, result.returncode)
            self.assertEqual([], [c for c in commands if c.startswith("uci")])
            self.assertEqual(self.SEED, sb.uci.values())
            entry = sb.log.wait_for("CheckCfg not run: the data store is a blank stand-in", ident="T6Manager",
                                    since=mark)
            self.assertEqual(LOG_ERR, entry.severity)

    def test_blank_part_of_a_new_unit_asks_for_dhcp(self):
        with Sandbox() as sb:
            sb.uci.seed(self.SEED)
            result, commands, _ = self.check(sb, i2c_env(eeprom=EEPROM))
            self.assertEqual(0, result.returncode, result.stdout + result.stderr)
            self.assertIn("uci set network.lan.proto=dhcp", commands)
            self.assertEqual("dhcp", sb.uci.values()["network.lan.proto"])


class RefusedWritesTest(unittest.TestCase):
    def run_refusing(self, image, node_id, serial):
        with Sandbox() as sb:
            if image is not None:
                sb.write(EEPROM, bytes(image))
            display = Display(sb)
            started = time.monotonic()
            manager = Manager(sb, env=faulty("write", transfer_log=TRANSFERS))
            self.assertLess(time.monotonic() - started, 10)
            self.assertEqual(node_id, manager.node_id)
            entry = sb.log.wait_for("Writing the EEPROM failed", ident="T6Manager", since=manager.mark)
            self.assertEqual(LOG_ERR, entry.severity)

            # The broadcasts keep their rhythm while the store retries.
            display.data.drain()
            times = [d.time for d in display.data.collect(6.5) if w.message_id(d.data) == w.T6_STATUS]
            self.assertGreaterEqual(len(times), 5)
            gaps = [b - a for a, b in zip(times, times[1:])]
            self.assertLess(max(gaps), 2.0, gaps)

            display.request(w.serial_request(2))
            reply = display.control.expect(w.is_id(w.SERIAL_RESPONSE))
            self.assertEqual(serial, reply.data[8:])
            self.assertTrue(manager.alive())

            # Retries at a bounded pace: after 1, 2, 4 ... s, not every pass.
            failed = [line for line in sb.read(TRANSFERS, text=True).splitlines()
                      if line.startswith("write 50:") and line.endswith(" fail")]
            self.assertLessEqual(len(failed), 5, failed)

    def test_main_copy_valid_backup_damaged(self):
        image = factory_image()
        image[w.BACKUP_COPY + 100] ^= 0x01
        self.run_refusing(image, w.node_id(TLA), TLA.encode())

    def test_blank_part(self):
        self.run_refusing(None, w.DEFAULT_NODE_ID, b"\xff" * 8)


if __name__ == "__main__":
    unittest.main(verbosity=2)
