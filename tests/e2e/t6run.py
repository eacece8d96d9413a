"""Running the manager daemon in a sandbox, and the display host that talks
to it.

    with Sandbox() as sb:
        display = Display(sb)                    # bind before the first cycle
        manager = Manager(sb, image=image)       # returns once it polls
        display.request(t6wire.serial_request(2))
        reply = display.control.expect(t6wire.is_id(t6wire.SERIAL_RESPONSE))
"""

import os
import time

import t6wire as w
from sandbox import bin_dir

MODULE = "192.0.2.1"
DISPLAY = "192.0.2.2"
NVM_FILE = "/etc/VexT6NVM.bin"


def manager_program():
    return os.path.join(bin_dir(), "T6Manager")


def i2c_env(eeprom=None, sensor=None, transfer_log=None):
    """Environment that gives the manager an emulated I2C bus: an EEPROM
    backed by the sandbox file eeprom, a sensor word, the write-protect line
    of the sandbox's GPIO 20."""
    library = os.path.join(os.path.dirname(bin_dir()), "tests", "stand-ins", "libI2cBusStandIn.so")
    asan = os.environ.get("ASAN_OPTIONS", "")
    env = {"LD_PRELOAD": library,
           "ASAN_OPTIONS": (asan + ":" if asan else "") + "verify_asan_link_order=0",
           "I2C_STANDIN_WP": "/sys/class/gpio/gpio20/value"}
    if eeprom:
        env["I2C_STANDIN_EEPROM"] = eeprom
    if sensor is not None:
        env["I2C_STANDIN_SENSOR"] = "0x%04x" % sensor
    if transfer_log:
        env["I2C_STANDIN_LOG"] = transfer_log
    return env


def wait_until(condition, timeout=5.0, what="condition"):
    deadline = time.monotonic() + timeout
    while True:
        value = condition()
        if value:
            return value
        if time.monotonic() > deadline:
            raise AssertionError("%s not met in %.1f s" % (what, timeout))
        time.sleep(0.05)


class Display:
    """The display host: announcements, the module's data group, and a socket
    of its own for requests (replies to requests come back to it)."""

    def __init__(self, sb):
        self.sb = sb
        self.announcements = sb.display.udp(bind=("0.0.0.0", w.ANNOUNCE_PORT))
        self.data = sb.display.udp(bind=("0.0.0.0", w.CONTROL_PORT), join=[w.DATA_GROUP])
        self.control = sb.display.udp(bind=(DISPLAY, 0))

    def request(self, message):
        self.control.send(message, (MODULE, w.CONTROL_PORT))

    def barrier(self, timeout=5.0):
        """Returns once the manager has handled everything sent before (it
        handles requests in order, one at a time), with what reached the data
        group until then."""
        self.request(w.id_only(w.MODE_REQUEST))
        before = []
        deadline = time.monotonic() + timeout
        while True:
            datagram = self.data.recv(max(deadline - time.monotonic(), 0.01))
            if w.message_id(datagram.data) == w.MODE_REPLY:
                return before
            before.append(datagram)

    def statuses(self, duration):
        """(sensor, since heard) of every status message within duration."""
        return [w.status_fields(d.data) for d in self.data.collect(duration)
                if w.message_id(d.data) == w.T6_STATUS]

    def update_statuses(self, count, timeout=10.0):
        """The next count update statuses, as (node id, status, progress)."""
        found = []
        deadline = time.monotonic() + timeout
        while len(found) < count:
            datagram = self.announcements.expect(w.is_id(w.UPDATE_STATUS),
                                                 max(deadline - time.monotonic(), 0.01))
            found.append(w.update_status(datagram.data))
        return found


class Manager:
    """T6Manager in the foreground (-n) in the sandbox; construction returns
    once its start-up step has run, so it is polling."""

    def __init__(self, sb, args=(), env=None, image=None, label=None):
        self.sb = sb
        if image is not None:
            sb.write(NVM_FILE, bytes(image))
        self.mark = sb.log.mark()
        self.command_mark = len(sb.commands())
        self.proc = sb.start([manager_program(), "-n"] + list(args), env=env, label=label)
        # A carry-over into an emulated EEPROM formats it page by page: on a
        # busy machine that alone can take longer than a quarter of a minute.
        entry = sb.log.wait_for("Node ID is 0x", ident="T6Manager", since=self.mark, timeout=60)
        self.node_id = int(entry.message.rsplit("0x", 1)[1], 16)
        sb.log.wait_for("Starting Skerrylink", ident="T6Manager", since=self.mark, timeout=15)
        wait_until(lambda: "/etc/init.d/Skerrylink start" in self.commands_since_start(), timeout=10,
                   what="bridging service start")

    def commands_since_start(self):
        return self.sb.command_texts()[self.command_mark:]

    def alive(self):
        return self.proc.alive()

    def stop(self):
        self.proc.stop()
