"""What a radar on the Wi-Fi side sends besides its data: an announcement on
the system group every second, and an unfilled signal-strength message on its
data stream, as a radar asks the module to fill it in."""

import ipaddress
import struct
import threading

SYSTEM_GROUP = ("232.1.1.1", 5800)
WIRED_SYSTEM_PORT = 5800
SERVICE_TYPE_RADAR = 40
WIFI_SIGNAL_STRENGTH_ID = 0x280006


def address_number(dotted):
    return int(ipaddress.IPv4Address(dotted))


def announcement(node_id, data_address, data_port, control_address, control_port):
    """A 36-byte ServiceInfo_t, little-endian; addresses as dotted text."""
    return struct.pack("<IIIHHHHIHHIHH", 0, node_id, SERVICE_TYPE_RADAR, 3, 100, 0x0806, 16,
                       address_number(data_address), data_port, 0,
                       address_number(control_address), control_port, 0)


def announced_endpoints(data):
    """(data address, data port, control address, control port) of a ServiceInfo_t, or None."""
    if len(data) != 36 or data[:4] != b"\0\0\0\0":
        return None
    data_address, data_port = struct.unpack_from("<IH", data, 20)
    control_address, control_port = struct.unpack_from("<IH", data, 28)
    return (str(ipaddress.IPv4Address(data_address)), data_port,
            str(ipaddress.IPv4Address(control_address)), control_port)


def signal_strength_request():
    return struct.pack("<IIi", WIFI_SIGNAL_STRENGTH_ID, 0, 0)


def station_dump(mac, signal_dbm):
    """A station file as the wireless tool's station dump prints it."""
    return ("Station %s (on wlan0)\n"
            "\tinactive time:\t20 ms\n"
            "\trx bytes:\t1048576\n"
            "\tsignal:  \t%d [%d, %d] dBm\n"
            "\tsignal avg:\t%d [%d, %d] dBm\n"
            "\ttx bitrate:\t65.0 MBit/s MCS 7\n") % ((mac,) + (signal_dbm,) * 6)


class Announcer:
    """Announces the radar once a second from the radar host, in a thread,
    until stopped; data_endpoint, once set, also gets a signal-strength request."""

    def __init__(self, radar_host, message, period=1.0):
        self._socket = radar_host.udp(bind=(radar_host.address, 0), ttl=1)
        self._message = message
        self._period = period
        self.data_endpoint = None
        self._stop = threading.Event()
        self._thread = threading.Thread(target=self._run, daemon=True)

    def start(self):
        self._thread.start()
        return self

    def _run(self):
        while True:
            self._socket.send(self._message, SYSTEM_GROUP)
            if self.data_endpoint:
                self._socket.send(signal_strength_request(), self.data_endpoint)
            if self._stop.wait(self._period):
                return

    def stop(self):
        self._stop.set()
        if self._thread.is_alive():
            self._thread.join(5)
