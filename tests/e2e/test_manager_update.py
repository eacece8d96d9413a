#!/usr/bin/python3
"""The manager's software update: download with the real wget from an HTTP
server on the display host, check and extraction with the real Pakunwrap, a
package built with Pakwrap, flashing by the sysupgrade stand-in."""

import os
import subprocess
import unittest

import t6wire as w
from sandbox import Sandbox, bin_dir, emulator
from t6run import Display, Manager, wait_until

TLA = "05823456"
FIRMWARE = bytes((i * 7 + 3) & 0xFF for i in range(5001))  # not a multiple of 4: padded


def image_with_serial():
    image = w.blank_image()
    w.put(image, w.TLA_SERIAL, TLA.encode())
    return image


def pakwrap(output, component, payload_path, strip=False):
    argv = ([emulator()] if emulator() else []) + [os.path.join(bin_dir(), "Pakwrap"), "-o", output,
                                                   "-c", str(component)]
    argv += ["-s"] if strip else []
    subprocess.run(argv + [payload_path], check=True, capture_output=True)


class UpdateFixture:
    """A served directory with a good package (component 12 without the strip
    option), one without component 12 and a corrupted one."""

    def __init__(self, sb):
        self.directory = os.path.join(sb.scratch, "www")
        os.makedirs(self.directory)
        firmware = os.path.join(sb.scratch, "firmware.bin")
        with open(firmware, "wb") as f:
            f.write(FIRMWARE)
        pakwrap(os.path.join(self.directory, "good.vpkg"), 12, firmware)
        pakwrap(os.path.join(self.directory, "other.vpkg"), 7, firmware, strip=True)
        with open(os.path.join(self.directory, "good.vpkg"), "rb") as f:
            corrupted = bytearray(f.read())
        corrupted[300] ^= 0x01
        with open(os.path.join(self.directory, "corrupted.vpkg"), "wb") as f:
            f.write(corrupted)
        self.server = sb.display.serve_http(self.directory)

    def url(self, name):
        return self.server.url(name)


class UpdateTest(unittest.TestCase):
    def assert_statuses(self, display, node_id, stages):
        found = display.update_statuses(len(stages), timeout=15)
        self.assertEqual([(node_id, s, w.PROGRESS[s]) for s in stages], found)

    def test_rejected_packages_and_hostile_urls_run_nothing_but_wget(self):
        with Sandbox(extra_path=[bin_dir()]) as sb:
            fixture = UpdateFixture(sb)
            display = Display(sb)
            manager = Manager(sb, image=image_with_serial())
            node = manager.node_id
            self.assertEqual(w.node_id(TLA), node)

            mark = len(sb.commands())
            log_mark = sb.log.mark()
            display.request(w.update_command(node ^ 1, fixture.url("good.vpkg")))
            display.barrier()
            sb.log.wait_for("Update Message Node ID MissMatch, Expected 0x%x received 0x%x" % (node, node ^ 1),
                            ident="T6Manager", since=log_mark)
            self.assertEqual([], sb.command_texts()[mark:])

            for name, result in (("other.vpkg", "404 Target Payload Not Found."),
                                 ("corrupted.vpkg", "403"),
                                 ("missing.vpkg", "403 Package is Not Valid. 0bytes")):
                with self.subTest(package=name):
                    sb.write("/tmp/update.bin", b"left from before")
                    mark = len(sb.commands())
                    log_mark = sb.log.mark()
                    display.request(w.update_command(node, fixture.url(name)))
                    self.assert_statuses(display, node, [1, 2, 5, 5])
                    entry = sb.log.wait_for("Update Rejected: ", ident="T6Manager", since=log_mark)
                    self.assertTrue(entry.message.startswith("Update Rejected: " + result), entry.message)
                    self.assertEqual([["wget", "-O", "/tmp/Update.vpkg", fixture.url(name)]],
                                     sb.commands()[mark:])
                    self.assertFalse(sb.exists("/tmp/Update.vpkg"))
                    self.assertFalse(sb.exists("/tmp/update.bin"))

            base = fixture.url("none.vpkg")
            hostile = [base + ";touch /tmp/pwned",
                       base + "$(touch /tmp/pwned)",
                       base + "`touch /tmp/pwned`",
                       base + "'; touch /tmp/pwned; '",
                       base + "\"; touch /tmp/pwned; \"",
                       base + "\ntouch /tmp/pwned",
                       base + " && touch /tmp/pwned #",
                       base + "|touch${IFS}/tmp/pwned",
                       # Fills the field: no terminator inside the message.
                       (base + "?" + "a" * 256)[:256],
                       # Taken by wget for an option, it would write the file.
                       "-O/tmp/pwned"]
            for url in hostile:
                with self.subTest(url=url):
                    mark = len(sb.commands())
                    display.request(w.update_command(node, url))
                    display.barrier(timeout=15)
                    commands = sb.commands()[mark:]
                    wget = [["wget", "-O", "/tmp/Update.vpkg", url]]
                    self.assertIn(commands, ([], wget) if url.startswith("-") else (wget,))
                    self.assertFalse(sb.exists("/tmp/pwned"))
                    self.assertFalse(sb.exists("/etc/T6Updating"))
            self.assertTrue(manager.alive())

    def test_accepted_package_is_flashed_and_post_update_runs_at_next_start(self):
        with Sandbox(extra_path=[bin_dir()]) as sb:
            fixture = UpdateFixture(sb)
            display = Display(sb)
            manager = Manager(sb, image=image_with_serial())
            node = manager.node_id
            # No marker: no update status at start-up.
            self.assertEqual([], [d for d in display.announcements.drain()
                                  if w.message_id(d.data) == w.UPDATE_STATUS])

            mark = len(sb.commands())
            log_mark = sb.log.mark()
            display.request(w.update_command(node, fixture.url("good.vpkg"), package_size=1234))
            self.assert_statuses(display, node, [1, 2, 3])
            wait_until(lambda: len(sb.commands()) > mark + 1, what="sysupgrade")
            self.assertEqual([["wget", "-O", "/tmp/Update.vpkg", fixture.url("good.vpkg")],
                              ["sysupgrade", "/tmp/update.bin"]], sb.commands()[mark:])
            with open(os.path.join(sb.log_dir, "sysupgrade.img"), "rb") as f:
                self.assertEqual(FIRMWARE, f.read())
            self.assertTrue(sb.exists("/etc/T6Updating"))
            messages = sb.log.messages("T6Manager", log_mark)
            for text in ("Downloading Update", "Verifying and Extracting Update", "Applying Update"):
                self.assertIn(text, messages)
            self.assertEqual(1, len(fixture.server.requests(count=1, timeout=1)))
            # The stand-in returned where the real one would restart: the
            # manager goes on serving.
            display.barrier()
            manager.stop()

            mark = len(sb.commands())
            display.announcements.drain()
            manager = Manager(sb, image=None)
            self.assert_statuses(display, node, [4])
            commands = sb.command_texts()[mark:]
            self.assertEqual(["T6PostUpdate", "/etc/init.d/Skerrylink start"], commands)
            self.assertIn("Post-Update Actions Complete.", sb.log.messages("T6Manager", manager.mark))
            # The marker stays: every start runs the post-update command.
            self.assertTrue(sb.exists("/etc/T6Updating"))


if __name__ == "__main__":
    unittest.main(verbosity=2)
