"""The three ways the radar's data stream crosses the module: KBridge started
by its init script, socat relaying the same stream, and the kernel's own
forwarding. Each gives the sender a destination and, where a process does the
relaying, that process's PID for its CPU time."""

import ipaddress
import os
import struct
import time

from netns import WIRED_PREFIX, WIRELESS_PREFIX
from relaylib import radar

INIT_SCRIPT = """#!/bin/sh
# The bridging service, as the manager starts and stops it.
PIDFILE=/run/KBridge.pid
case "$1" in
    start) exec KBridge -p "$PIDFILE" --KelvaraNotifyPort 5190 -s /tmp/station_dump ;;
    stop) [ -f "$PIDFILE" ] && kill "$(cat "$PIDFILE")" ;;
    *) exit 1 ;;
esac
"""
RADAR_NODE_ID = 0x4B520001
RADAR_CONTROL_PORT = 10002
HEARTBEAT_ID = 0x280000
SOCAT_PORT = 5002


def _network_of(address, prefix):
    return str(ipaddress.ip_interface("%s/%d" % (address, prefix)).network)


def wait_until(condition, timeout, what):
    deadline = time.monotonic() + timeout
    while True:
        value = condition()
        if value:
            return value
        if time.monotonic() > deadline:
            raise RuntimeError("timed out waiting for %s" % what)
        time.sleep(0.05)


class KBridgePath:
    """KBridge in the sandbox. The radar announces itself without a data
    endpoint; the display learns the data group from the rewritten
    announcement and sends a command to the control endpoint it names; the
    radar sends its data back to where that command came from, as a radar
    does."""

    name = "KBridge"

    def __init__(self, sb, program_dir):
        self.sb = sb
        self.program = os.path.join(program_dir, "KBridge")
        self.pid = None
        self.destination = None
        self.display_group = None
        self.announcer = None

    def available(self):
        return os.access(self.program, os.X_OK)

    def start(self):
        sb = self.sb
        sb.write("/tmp/station_dump", radar.station_dump(sb.radar.mac(), -48))
        sb.module.ip("neigh", "replace", sb.radar.address, "lladdr", sb.radar.mac(),
                     "dev", "wlan0", "nud", "permanent")
        sb.write("/etc/init.d/Skerrylink", INIT_SCRIPT, mode=0o755)
        started = sb.run(["/etc/init.d/Skerrylink", "start"], timeout=10)
        if started.returncode != 0:
            raise RuntimeError("KBridge's init script failed: %s%s" % (started.stdout, started.stderr))
        self.pid = int(wait_until(lambda: sb.exists("/run/KBridge.pid") and sb.read("/run/KBridge.pid"),
                                  10, "KBridge's PID file"))

        display = sb.display.udp(bind=("0.0.0.0", radar.WIRED_SYSTEM_PORT))
        control = sb.radar.udp(bind=(sb.radar.address, RADAR_CONTROL_PORT))
        self.announcer = radar.Announcer(sb.radar, radar.announcement(
            RADAR_NODE_ID, "0.0.0.0", 0, sb.radar.address, RADAR_CONTROL_PORT)).start()
        try:
            seen = display.expect(lambda d: radar.announced_endpoints(d.data) is not None, timeout=15)
            group, port, control_address, control_port = radar.announced_endpoints(seen.data)
            if control_address != sb.module.address:
                raise RuntimeError("the relayed announcement names control at %s" % control_address)
            self.display_group = (group, port)
            commander = sb.display.udp(bind=(sb.display.address, 0))
            commander.send(struct.pack("<I8s", HEARTBEAT_ID, b"Radar"), (control_address, control_port))
            command = control.expect(lambda d: d.data[:4] == struct.pack("<I", HEARTBEAT_ID), timeout=5)
            self.destination = command.source
            self.announcer.data_endpoint = command.source
            commander.close()
        finally:
            display.close()
            control.close()

    def stop(self):
        if self.announcer:
            self.announcer.stop()
        if self.pid:
            self.sb.run(["/etc/init.d/Skerrylink", "stop"], timeout=10)
            try:
                wait_until(lambda: not self.sb.module.owns(self.pid), 3, "KBridge to end")
            except RuntimeError:
                self.sb.kill(self.pid)
            self.pid = None


class SocatPath:
    """socat receiving the same stream on the module's wireless address and
    sending each datagram on to the display group through the wired side;
    with the system's receive queue unless receive_queue (bytes) is given."""

    name = "socat"

    def __init__(self, sb, display_group, receive_queue=None):
        self.sb = sb
        self.display_group = display_group
        self.receive_queue = receive_queue
        self.process = None
        self.pid = None
        self.destination = (sb.module.wlan_address, SOCAT_PORT)

    def start(self):
        eth = self.sb.module.address
        group, port = self.display_group
        queue = ",rcvbuf=%d" % self.receive_queue if self.receive_queue else ""
        self.process = self.sb.start(
            ["socat", "-u", "UDP4-RECV:%d,bind=%s%s" % (SOCAT_PORT, self.sb.module.wlan_address, queue),
             "UDP4-SENDTO:%s:%d,bind=%s,ip-multicast-if=%s" % (group, port, eth, eth)], label="socat")
        self.pid = self.process.pid

    def stop(self):
        if self.process:
            self.process.stop()
            self.process = None
            self.pid = None


class KernelPath:
    """The kernel forwarding the stream, unicast to the display host: no
    process of ours relays, so it is the floor."""

    name = "kernel"
    pid = None

    def __init__(self, sb, port):
        self.sb = sb
        self.destination = (sb.display.address, port)

    def start(self):
        sb = self.sb
        sb.module.run(["sysctl", "-qw", "net.ipv4.ip_forward=1"], check=True)
        wired = _network_of(sb.display.address, WIRED_PREFIX)
        wireless = _network_of(sb.radar.address, WIRELESS_PREFIX)
        sb.radar.ip("route", "replace", wired, "via", sb.module.wlan_address)
        sb.display.ip("route", "replace", wireless, "via", sb.module.address)

    def stop(self):
        self.sb.module.run(["sysctl", "-qw", "net.ipv4.ip_forward=0"])
