"""The scene of the bridge's end-to-end tests: a sandbox with a radar host on
the Wi-Fi side, KBridge on the module, a display host and the manager's notice
port on the wired side, and the radar's protocol messages.

    with BridgeScene() as scene:
        scene.start_bridge()
        scene.announce_until_relayed()
        ...
"""

import json
import re
import struct
import time

from sandbox import Sandbox, bin_dir

MODULE_WIRED = "192.0.2.1"
MODULE_WIRELESS = "198.51.100.1"
RADAR = "198.51.100.2"
CONTROL_PORT = 10000
# A radar that names no data endpoint sends its data to the module's wireless
# address at 4000 + its last octet; the displays get it on 232.1.<octet>.1:2574.
RADAR_DATA_RX = (MODULE_WIRELESS, 4002)
DISPLAY_DATA_GROUP = "232.1.2.1"
DISPLAY_DATA_PORT = 2574
NOTIFY_PORT = 5190
STATION_FILE = "/tmp/stations"
RADAR_NODE_ID = 0x0BADCAFE
NOTICE = bytes.fromhex("00102900")


def ip_number(dotted):
    a, b, c, d = (int(part) for part in dotted.split("."))
    return (a << 24) | (b << 16) | (c << 8) | d


def service_info(data_address, data_port, control_address, control_port, node_id=RADAR_NODE_ID,
                 service_type=40):
    """A ServiceInfo_t announcement; the uninterpreted words and the padding
    hold values the bridge must pass on untouched."""
    return struct.pack("<IIIHHHHIHHIHH", 0, node_id, service_type, 3, 100, 0x0806, 16,
                       ip_number(data_address), data_port, 0xA1A2,
                       ip_number(control_address), control_port, 0xB1B2)


def rewritten(announcement, data_address, data_port, control_address, control_port):
    """What the displays must receive for announcement: only the four
    endpoint fields differ."""
    out = bytearray(announcement)
    struct.pack_into("<IH", out, 20, ip_number(data_address), data_port)
    struct.pack_into("<IH", out, 28, ip_number(control_address), control_port)
    return bytes(out)


def unit_info_v2(address, port, name=b"Radar"):
    """A radar's UnitInfoV2 with a type-1 record, then its address record."""
    fixed = bytearray(60)
    struct.pack_into("<IIII", fixed, 0, 2, 99, RADAR_NODE_ID, 116)
    struct.pack_into("<I", fixed, 16, ip_number(RADAR))
    fixed[20:20 + len(name)] = name
    struct.pack_into("<HI", fixed, 54, 0, 62)
    records = struct.pack("<HHBB", 4, 1, 0x11, 0x22) + struct.pack("<HHIH", 8, 2, ip_number(address), port)
    message = fixed + records
    struct.pack_into("<H", message, 52, len(message) - 54)
    return bytes(message)


def signal_report(filled=0, signal=0):
    return struct.pack("<IIi", 0x280006, filled, signal)


def node_id(datagram):
    return struct.unpack_from("<I", datagram.data, 4)[0] if len(datagram.data) >= 8 else None


class BridgeScene:
    def __init__(self):
        self.sb = Sandbox(wireless=True)
        self.bridge = None

    def __enter__(self):
        self.sb.open()
        try:
            self._build()
        except BaseException:
            self.sb.dump()
            self.sb.close()
            raise
        return self

    def __exit__(self, exc_type, exc, tb):
        return self.sb.__exit__(exc_type, exc, tb)

    def _build(self):
        sb = self.sb
        # Radar side: the radar's own socket, where its control commands
        # arrive and from which it sends.
        self.radar = sb.radar.udp(bind=(RADAR, CONTROL_PORT))
        # Wired side: what a display listens to, and the manager's port.
        self.display_system = sb.display.udp(bind=("0.0.0.0", 5800))
        self.display_data = sb.display.udp(bind=("0.0.0.0", DISPLAY_DATA_PORT), join=[DISPLAY_DATA_GROUP])
        self.display = sb.display.udp(bind=("192.0.2.2", 0))
        self.manager = sb.module.udp(bind=(MODULE_WIRED, NOTIFY_PORT))

    def radar_is_a_station(self, signal_dbm, station_lines=""):
        """The radar host as the wireless tool would list it, with its MAC
        known to the module, so the bridge can fill in its signal."""
        mac = self.sb.radar.mac()
        self.sb.write(STATION_FILE, "Station %s (on wlan0)\n%s\tsignal avg:\t%d [%d] dBm\n"
                      % (mac, station_lines, signal_dbm, signal_dbm))
        self.sb.module.ip("neigh", "replace", RADAR, "lladdr", mac, "dev", "wlan0", "nud", "permanent")
        return mac

    def start_bridge(self, *extra, detach=False, station_file=STATION_FILE):
        args = [bin_dir() + "/KBridge", "--KelvaraNotifyPort", str(NOTIFY_PORT)]
        if station_file:
            args += ["-s", station_file]
        if not detach:
            args.append("-n")
        self.bridge = self.sb.start(args + list(extra), label="KBridge")
        return self.bridge

    def wait_until_listening(self):
        """The bridge is up once the system group is bound on the module."""
        deadline = time.monotonic() + 10
        while time.monotonic() < deadline:
            listening = self.sb.module.run(["ss", "-Hnlu"]).stdout
            if "232.1.1.1:5800" in listening:
                return
            time.sleep(0.05)
        raise AssertionError("KBridge never bound 232.1.1.1:5800")

    def announce_until_relayed(self, announcement=None, sender=None, timeout=5.0):
        """Announces (as real radars do, again and again) until a display hears
        the relayed announcement; returns it."""
        announcement = announcement or service_info("0.0.0.0", 0, RADAR, CONTROL_PORT)
        sender = sender or self.radar
        expected_node = struct.unpack_from("<I", announcement, 4)[0]
        deadline = time.monotonic() + timeout
        while True:
            sender.send(announcement, ("232.1.1.1", 5800))
            try:
                return self.display_system.expect(lambda d: node_id(d) == expected_node, timeout=0.3)
            except TimeoutError:
                if time.monotonic() > deadline:
                    raise AssertionError("no announcement relayed to the displays") from None

    def listening_ports(self):
        return self.sb.module.run(["ss", "-Hnlu"]).stdout


SPOOF_SCRIPT = r"""
import json, socket, struct, sys, time
s = socket.socket(socket.AF_INET, socket.SOCK_RAW, socket.IPPROTO_RAW)
for source, destination, port, data in json.load(sys.stdin):
    payload = bytes.fromhex(data)
    udp = struct.pack("!HHHH", port, port, 8 + len(payload), 0) + payload
    header = struct.pack("!BBHHHBBH4s4s", 0x45, 0, 20 + len(udp), 0, 0, 1, 17, 0,
                         socket.inet_aton(source), socket.inet_aton(destination))
    s.sendto(header + udp, (destination, 0))
"""


def send_spoofed(host, datagrams):
    """Sends each (source address, destination address, port, payload) from
    host with a forged source address (the port is both source and
    destination port). The host asks ARP with its own address, so the module
    never learns the forged ones."""
    host.run(["sysctl", "-qw", "net.ipv4.conf.all.arp_announce=2"], check=True)
    host.run(["sysctl", "-qw", "net.ipv4.conf.eth0.arp_announce=2"], check=True)
    host.run(["python3", "-c", SPOOF_SCRIPT], check=True,
             input=json.dumps([[s, d, p, bytes(x).hex()] for s, d, p, x in datagrams]))


def socket_memory(host, local):
    """{"r": queued bytes, "rb": receive queue limit} of each UDP socket of
    host bound at local ("192.0.2.1:5800"), from the kernel's own figures."""
    found = []
    for line in host.run(["ss", "-HuanmO"]).stdout.splitlines():
        fields = line.split()
        if len(fields) >= 5 and fields[3] == local:
            memory = re.search(r"skmem:\((.*?)\)", line)
            if memory:
                values = dict(re.match(r"([a-z]+)(\d+)", item).groups() for item in memory.group(1).split(","))
                found.append({"r": int(values["r"]), "rb": int(values["rb"])})
    return found
