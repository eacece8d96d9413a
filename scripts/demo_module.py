#!/usr/bin/python3
"""The simulated module: T6Manager and KBridge run in a sandbox on a module
network namespace, between a simulated radar on the Wi-Fi side and a simulated
display on the wired side, and the display's view of it all is printed as a
short trace. Everything (namespaces, processes, scratch files) is removed at
the end.

    scripts/demo_module.py BIN_DIR        (scripts/demo.sh runs it)
"""

import os
import struct
import subprocess
import sys
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "tests", "e2e"))

import t6wire as w  # noqa: E402
from sandbox import Sandbox  # noqa: E402
from t6run import Display, Manager, NVM_FILE  # noqa: E402

RADAR = "198.51.100.2"
RADAR_CONTROL_PORT = 10000
RADAR_NODE_ID = 0x0A5C0DE5
# A radar that names no data endpoint streams to the module's Wi-Fi address at
# port 4000 + its last octet; the displays get the stream on 232.1.<octet>.1.
BRIDGE_DATA_RX = ("198.51.100.1", 4002)
DISPLAY_DATA = ("232.1.2.1", 2574)
SERIAL = "03912345"

# The bridging service as the firmware image would have it: the manager runs
# it with "start" and "stop"; KBridge tells the manager of every radar it
# hears, on the manager's control port. Like the other stand-ins, it records
# its calls.
BRIDGE_INIT_SCRIPT = """#!/bin/sh
python3 -S -c 'import os, sys; sys.path.insert(0, os.environ["SANDBOX_BIN"]); import standin; standin.record(sys.argv[1:])' "$0" "$@"
case "$1" in
    start) KBridge --KelvaraNotifyPort 5190 -p /run/KBridge.pid ;;
    stop) [ -f /run/KBridge.pid ] && kill "$(cat /run/KBridge.pid)" ;;
esac
exit 0
"""

STARTED = time.monotonic()


def say(who, text):
    print("[%5.1fs] %-8s %s" % (time.monotonic() - STARTED, who, text), flush=True)


def radar_announcement():
    return struct.pack("<IIIHHHHIHHIHH", w.SERVICE_INFO, RADAR_NODE_ID, 40, 3, 100, 0x0806, 16,
                       0, 0, 0, w.address_value(RADAR), RADAR_CONTROL_PORT, 0)


def radar_frame(number):
    """A stand-in for one spoke of radar video: an id the bridge does not
    look into, a counter and some samples."""
    return struct.pack("<II", 0x280010, number) + bytes((number * 13 + i) & 0xFF for i in range(256))


def describe_service_info(data):
    node, service = struct.unpack_from("<II", data, 4)
    data_address, data_port = struct.unpack_from("<IH", data, 20)
    control_address, control_port = struct.unpack_from("<IH", data, 28)
    return "node 0x%08x, service %d, control %s:%d, data %s:%d" % (
        node, service, w.dotted(control_address), control_port, w.dotted(data_address), data_port)


def package(sb, bin_dir, firmware):
    directory = os.path.join(sb.scratch, "www")
    os.makedirs(directory)
    image = os.path.join(sb.scratch, "firmware.img")
    with open(image, "wb") as f:
        f.write(firmware)
    subprocess.run([os.path.join(bin_dir, "Pakwrap"), "-o", os.path.join(directory, "Update.vpkg"),
                    "-c", "12", "-s", image], check=True, capture_output=True)
    return directory


def main(bin_dir):
    with Sandbox(wireless=True, extra_path=[bin_dir]) as sb:
        say("setup", "module namespace: eth1 192.0.2.1 (wired), wlan0 198.51.100.1 (Wi-Fi)")
        say("setup", "display 192.0.2.2 on the wired side, radar %s on the Wi-Fi side" % RADAR)
        sb.write("/etc/init.d/Skerrylink", BRIDGE_INIT_SCRIPT, mode=0o755)
        key = w.derive_key("Kelvara_T6_", SERIAL)
        sb.uci.seed({"wireless.@wifi-iface[0].ssid": "Kelvara_T6_" + SERIAL,
                     "wireless.@wifi-iface[0].key": key, "network.lan.proto": "dhcp"})
        image = w.blank_image()
        w.put(image, w.TLA_SERIAL, SERIAL.encode())

        display = Display(sb)
        radar_data = sb.display.udp(bind=("0.0.0.0", DISPLAY_DATA[1]), join=[DISPLAY_DATA[0]])
        radar = sb.radar.udp(bind=(RADAR, RADAR_CONTROL_PORT))

        manager = Manager(sb, image=image, label="T6Manager")
        say("module", "T6Manager started: TLA serial %s, node id 0x%08x, Wi-Fi %s / key %s"
            % (SERIAL, manager.node_id, "Kelvara_T6_" + SERIAL, key))
        sb.log.wait_for("CBridgingProcess Created", ident="KBridge", timeout=10)
        say("module", "bridging service started: KBridge pid %s" % sb.read("/run/KBridge.pid", text=True))

        heard = display.announcements.expect(w.is_id(w.SERVICE_INFO), timeout=3)
        unit = display.announcements.expect(w.is_id(w.UNIT_INFO), timeout=3)
        say("display", "hears the module from %s: %s" % (heard.source[0], describe_service_info(heard.data)))
        say("display", "  unit name %r" % unit.data[20:52].rstrip(b"\0").decode())

        announcement = radar_announcement()
        relayed = None
        for _ in range(20):
            radar.send(announcement, ("232.1.1.1", 5800))
            try:
                relayed = display.announcements.expect(lambda d: d.data[:8] == announcement[:8], timeout=0.5)
                break
            except TimeoutError:
                pass
        if relayed is None:
            raise SystemExit("the radar's announcement never reached the display")
        say("radar", "announces on 232.1.1.1:5800: " + describe_service_info(announcement))
        say("display", "hears it relayed: " + describe_service_info(relayed.data))

        for number in range(1, 4):
            radar.send(radar_frame(number), BRIDGE_DATA_RX)
            frame = radar_data.recv(timeout=3)
            say("display", "radar data frame %d: %d bytes on %s:%d" % (
                struct.unpack_from("<I", frame.data, 4)[0], len(frame.data), DISPLAY_DATA[0], DISPLAY_DATA[1]))

        heartbeat = struct.pack("<I", 0x280000) + b"Radar\0\0\0"
        display.control.send(heartbeat, ("192.0.2.1", RADAR_CONTROL_PORT))
        command = radar.recv(timeout=3)
        say("radar", "receives the display's heartbeat through the module, from %s:%d" % command.source)

        radar.send(announcement, ("232.1.1.1", 5800))
        display.data.drain()
        sensor, since = display.statuses(1.5)[0]
        say("display", "module status: radar last heard %d ms ago, sensor %s" % (
            since, "not fitted" if sensor == 0xFFFFFFFF else sensor))

        display.request(w.serial_request(2))
        reply = display.control.expect(w.is_id(w.SERIAL_RESPONSE), timeout=3)
        say("display", "asks for the TLA serial number: %s" % reply.data[8:].decode())

        firmware = bytes((i * 31 + 7) & 0xFF for i in range(200000))
        server = sb.display.serve_http(package(sb, bin_dir, firmware))
        display.request(w.update_command(manager.node_id, server.url("Update.vpkg"), len(firmware)))
        say("display", "orders an update from %s" % server.url("Update.vpkg"))
        names = {1: "downloading", 2: "checking", 3: "flashing"}
        for node, status, progress in display.update_statuses(3, timeout=15):
            say("module", "update status %d (%s, %.1f %%)" % (status, names[status], progress / 10))
        deadline = time.monotonic() + 5
        flashed = os.path.join(sb.log_dir, "sysupgrade.img")
        while not os.path.exists(flashed) and time.monotonic() < deadline:
            time.sleep(0.05)
        with open(flashed, "rb") as f:
            same = f.read() == firmware
        say("module", "sysupgrade got %s" % ("the image, byte for byte" if same else "a different image!"))
        if not same:
            raise SystemExit(1)
        say("module", "NVM file %s: %d bytes" % (NVM_FILE, len(sb.read(NVM_FILE))))
    say("cleanup", "daemons stopped, namespaces and scratch files removed")


if __name__ == "__main__":
    if len(sys.argv) != 2:
        sys.exit("usage: demo_module.py BIN_DIR")
    os.environ["VEX_BIN_DIR"] = os.path.abspath(sys.argv[1])
    main(os.environ["VEX_BIN_DIR"])
