#!/usr/bin/python3
"""A display sets the module's TLA serial number: the manager stores it and
renames the Wi-Fi network after it, stopping and restarting the bridge and the
Wi-Fi around the change. The waits in between are real (about 11 s)."""

import time
import unittest

import t6wire as w
from sandbox import Sandbox
from t6run import NVM_FILE, Display, Manager, wait_until

SERIAL = "03912345"
SECTION = "wireless.@wifi-iface[0]"


class SerialSetTest(unittest.TestCase):
    def test_serial_set_stores_it_and_renames_the_wifi_in_order(self):
        with Sandbox() as sb:
            sb.uci.seed({SECTION + ".ssid": "Tdcdvwl_Hjgsrvxp", SECTION + ".key": "Rjopxk_Wqqcpbqgg"})
            display = Display(sb)
            manager = Manager(sb, image=w.blank_image())
            self.assertEqual(w.DEFAULT_NODE_ID, manager.node_id)

            mark = len(sb.commands())
            log_mark = sb.log.mark()
            # Not valid (serial type 3): ignored, nothing runs.
            display.request(w.set_serial(3, SERIAL))
            sent = time.monotonic()
            display.request(w.set_serial(2, SERIAL))
            key = w.derive_key("Kelvara_T6_", SERIAL)
            expected = ["uci get %s.ssid" % SECTION,
                        "uci get %s.key" % SECTION,
                        "/etc/init.d/Skerrylink stop",
                        "wifi down",
                        "uci set %s.ssid=Kelvara_T6_%s" % (SECTION, SERIAL),
                        "uci set %s.key=%s" % (SECTION, key),
                        "uci commit",
                        "wifi reload",
                        "wifi",
                        "/etc/init.d/Skerrylink start"]
            wait_until(lambda: len(sb.commands()) - mark >= len(expected), timeout=20, what="reconfiguration")
            self.assertGreater(time.monotonic() - sent, 10.5)
            display.barrier()
            self.assertEqual(expected, sb.command_texts()[mark:])
            self.assertEqual(SERIAL.encode(), w.get(sb.read(NVM_FILE), w.TLA_SERIAL))
            self.assertEqual({SECTION + ".ssid": "Kelvara_T6_" + SERIAL, SECTION + ".key": key},
                             sb.uci.committed("wireless"))
            sb.log.wait_for("CheckConfig - Reconfigure to Datastore TLA.", ident="T6Manager", since=log_mark)
            sb.log.wait_for("Reconfiguring System to Kelvara_T6_%s with key %s" % (SERIAL, key),
                            ident="T6Manager", severity=5, since=log_mark)

            # The node id follows at the next start only.
            display.announcements.drain()
            announced = display.announcements.expect(w.is_id(w.SERVICE_INFO))
            self.assertEqual(w.u32(w.DEFAULT_NODE_ID), announced.data[4:8])
            manager.stop()
            manager = Manager(sb)
            self.assertEqual(w.node_id(SERIAL), manager.node_id)


if __name__ == "__main__":
    unittest.main(verbosity=2)
