#!/usr/bin/python3
"""The demo's radar on the Wi-Fi side: it announces itself once a second on
232.1.1.1:5800, streams ten frames of radar data a second to the bridge (a
radar that names no data endpoint sends to the module's Wi-Fi address at port
4000 + its last octet) and reports its signal strength once a second with the
measurement left for the bridge to fill in. Runs until it is killed.

    demo_radar.py RADAR_ADDRESS CONTROL_PORT NODE_ID MODULE_WIFI_ADDRESS
"""

import socket
import struct
import sys
import time


def main(radar, control_port, node_id, module_wifi):
    last_octet = int(radar.rsplit(".", 1)[1])
    bridge_data = (module_wifi, 4000 + last_octet)
    announcement = struct.pack("<IIIHHHHIHHIHH", 0, node_id, 40, 3, 100, 0x0806, 16, 0, 0, 0,
                               struct.unpack(">I", socket.inet_aton(radar))[0], control_port, 0)
    signal_report = struct.pack("<IIi", 0x280006, 0, 0)
    sock = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
    sock.bind((radar, 0))
    sock.setsockopt(socket.IPPROTO_IP, socket.IP_MULTICAST_TTL, 1)
    frame = 0
    while True:
        if frame % 10 == 0:
            sock.sendto(announcement, ("232.1.1.1", 5800))
            sock.sendto(signal_report, bridge_data)
        # A stand-in for one spoke of radar video: an id the bridge does not
        # look into, a counter and some samples.
        sock.sendto(struct.pack("<II", 0x280010, frame) + bytes((frame * 13 + i) & 0xFF for i in range(256)),
                    bridge_data)
        frame += 1
        time.sleep(0.1)


if __name__ == "__main__":
    if len(sys.argv) != 5:
        sys.exit(__doc__)
    main(sys.argv[1], int(sys.argv[2]), int(sys.argv[3], 0), sys.argv[4])
