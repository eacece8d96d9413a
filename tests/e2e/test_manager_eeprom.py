#!/usr/bin/python3
"""The manager on a unit with the EEPROM and the sensor, through the I2C bus
stand-in and the real i2c-dev driver: the one-time carry-over from the file,
writes landing in the EEPROM behind its write-protect line, sensor scaling."""

import unittest

import t6wire as w
from sandbox import Sandbox
from t6run import NVM_FILE, Display, Manager, i2c_env, wait_until

EEPROM = "/run/eeprom.bin"
SENSOR = 0x1234
TLA = "03912345"


def write_protected(sb):
    return sb.read("/sys/class/gpio/gpio20/value", text=True).strip() == "1"


class EepromTest(unittest.TestCase):
    def test_file_carried_over_once_then_eeprom_serves_and_stores(self):
        with Sandbox() as sb:
            image = w.blank_image()
            carried = {w.TLA_SERIAL: TLA.encode(), w.PSU_SERIAL: b"55667788",
                       w.MAC1: bytes.fromhex("00c0ffee0001"), w.MAC2: bytes.fromhex("02c0ffee0002")}
            for obj, data in carried.items():
                w.put(image, obj, data)
            w.put(image, w.TYPE1_SERIAL, b"11223344")  # not carried over
            sb.write(NVM_FILE, bytes(image))

            display = Display(sb)
            manager = Manager(sb, env=i2c_env(eeprom=EEPROM, sensor=SENSOR))
            messages = sb.log.messages("T6Manager", manager.mark)
            building = messages.index("Building Eeprom Data From File...")
            done = messages.index("Done Building Eeprom Data from file.")
            self.assertLess(building, done)
            self.assertLess(done, messages.index("EEPROM Storage Enabled."))
            self.assertFalse(sb.exists(NVM_FILE))
            self.assertEqual(w.node_id(TLA), manager.node_id)

            eeprom = sb.read(EEPROM)
            for obj, data in carried.items():
                self.assertEqual(data, w.get(eeprom, obj))
            self.assertEqual(b"\xff" * 8, w.get(eeprom, w.TYPE1_SERIAL))
            for copy in (w.MAIN_COPY, w.BACKUP_COPY):
                self.assertTrue(w.protected_copy_valid(eeprom, copy))
                self.assertEqual(b"\x06\x01", w.protected_bytes(eeprom, copy, 2))
            wait_until(lambda: write_protected(sb), what="write protection raised")

            sensor, since = display.statuses(1.5)[0]
            self.assertEqual(w.scaled_sensor(SENSOR), sensor)

            display.request(w.serial_request(4))
            self.assertEqual(b"55667788", display.control.expect(w.is_id(w.SERIAL_RESPONSE)).data[8:])
            word = bytes.fromhex("0badcafe")
            display.request(w.write_data_store(w.SPARE_WORD[0], word))
            wait_until(lambda: w.get(sb.read(EEPROM), w.SPARE_WORD) == word, what="word in the EEPROM")
            wait_until(lambda: write_protected(sb), what="write protection raised")
            manager.stop()

            # Next start: the EEPROM alone, no carry-over, no file left.
            manager = Manager(sb, env=i2c_env(eeprom=EEPROM, sensor=SENSOR))
            messages = sb.log.messages("T6Manager", manager.mark)
            self.assertIn("EEPROM Storage Enabled.", messages)
            self.assertNotIn("Building Eeprom Data From File...", messages)
            self.assertFalse(sb.exists(NVM_FILE))
            display.request(w.read_data_store(w.SPARE_WORD[0]))
            reply = display.data.expect(w.is_id(w.DATA_STORE_RESPONSE))
            self.assertEqual(word, reply.data[16:])

    def test_bus_without_eeprom_or_sensor_uses_the_file(self):
        with Sandbox() as sb:
            image = w.blank_image()
            w.put(image, w.TLA_SERIAL, TLA.encode())
            display = Display(sb)
            manager = Manager(sb, env=i2c_env(), image=image)
            self.assertIn("Using File-based Persistent Storage!", sb.log.messages("T6Manager", manager.mark))
            self.assertEqual(w.node_id(TLA), manager.node_id)
            sensor, since = display.statuses(1.5)[0]
            self.assertEqual(0xFFFFFFFF, sensor)
            self.assertTrue(sb.exists(NVM_FILE))


if __name__ == "__main__":
    unittest.main(verbosity=2)
