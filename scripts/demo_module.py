#!/usr/bin/python3
"""The simulated module: T6Manager and KBridge run in a sandbox on a module
network namespace, between a simulated radar on the Wi-Fi side and a simulated
display on the wired side. The display's view is printed as a short trace, and
a service engineer's laptop on the display's side uses t6ctl: it finds the
module and the relayed radar, watches the radar's data and signal strength,
reads the module's status, sets a serial number (the Wi-Fi name and key
follow) and updates the module. Everything (namespaces, processes, scratch
files) is removed at the end; with --keep the network stays up until Enter or
Ctrl-C, for trying t6ctl by hand.

    scripts/demo_module.py BIN_DIR [--keep]     (scripts/demo.sh runs it)
"""

import os
import shlex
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
MODULE_WIFI = "198.51.100.1"
RADAR_CONTROL_PORT = 10000
RADAR_NODE_ID = 0x0A5C0DE5
# A radar that names no data endpoint streams to the module's Wi-Fi address at
# port 4000 + its last octet; the displays get the stream on 232.1.<octet>.1.
DISPLAY_DATA = ("232.1.2.1", 2574)
SERIAL = "03912345"
NEW_SERIAL = "04912345"
STATION_FILE = "/tmp/stations"
SSID_KEY = "wireless.@wifi-iface[0].ssid"
KEY_KEY = "wireless.@wifi-iface[0].key"

# The bridging service as the firmware image would have it: the manager runs
# it with "start" and "stop"; KBridge tells the manager of every radar it
# hears, on the manager's control port, and fills in the radar's signal
# strength from the station file. Like the other stand-ins, it records its
# calls.
BRIDGE_INIT_SCRIPT = """#!/bin/sh
python3 -S -c 'import os, sys; sys.path.insert(0, os.environ["SANDBOX_BIN"]); import standin; standin.record(sys.argv[1:])' "$0" "$@"
case "$1" in
    start) KBridge --KelvaraNotifyPort 5190 -s %s -p /run/KBridge.pid ;;
    stop) [ -f /run/KBridge.pid ] && kill "$(cat /run/KBridge.pid)" ;;
esac
exit 0
""" % STATION_FILE

STARTED = time.monotonic()


def say(who, text):
    print("[%5.1fs] %-8s %s" % (time.monotonic() - STARTED, who, text), flush=True)


def describe_service_info(data):
    node, service = struct.unpack_from("<II", data, 4)
    data_address, data_port = struct.unpack_from("<IH", data, 20)
    control_address, control_port = struct.unpack_from("<IH", data, 28)
    return "node 0x%08x, service %d, control %s:%d, data %s:%d" % (
        node, service, w.dotted(control_address), control_port, w.dotted(data_address), data_port)


def package(sb, bin_dir, firmware):
    image = os.path.join(sb.scratch, "firmware.img")
    with open(image, "wb") as f:
        f.write(firmware)
    path = os.path.join(sb.scratch, "Update.vpkg")
    subprocess.run([os.path.join(bin_dir, "Pakwrap"), "-o", path, "-c", "12", "-s", image],
                   check=True, capture_output=True)
    return path


def t6ctl(sb, bin_dir, *args):
    """Runs t6ctl on the display host as an engineer would type it; its
    output goes straight to ours (a terminal shows the live table and bar)."""
    say("laptop", "$ t6ctl " + " ".join(args))
    sys.stdout.flush()
    result = subprocess.run(["ip", "netns", "exec", sb.display.name, os.path.join(bin_dir, "t6ctl")] + list(args),
                            stdin=subprocess.DEVNULL, timeout=120)
    if result.returncode != 0:
        raise SystemExit("t6ctl %s failed with status %d" % (" ".join(args), result.returncode))


def start_radar(sb):
    say("radar", "starts: announces itself, streams its data and reports its signal strength")
    return subprocess.Popen(["ip", "netns", "exec", sb.radar.name, sys.executable,
                             os.path.join(HERE, "demo_radar.py"), RADAR, str(RADAR_CONTROL_PORT),
                             str(RADAR_NODE_ID), MODULE_WIFI])


def keep_up(sb, bin_dir):
    tool = shlex.quote(os.path.join(bin_dir, "t6ctl"))
    enter = "ip netns exec %s" % sb.display.name
    print("\nThe simulated network stays up. As root, in another shell, the display's side:\n"
          "    %s %s discover\n"
          "    %s %s radar watch\n"
          "    %s %s status --follow\n"
          "    %s %s --help\n"
          "or a shell there: %s bash\n"
          "Press Enter (or Ctrl-C) to take everything down." % (enter, tool, enter, tool, enter, tool, enter, tool,
                                                              enter), flush=True)
    try:
        input()
    except EOFError:
        while True:
            time.sleep(3600)


def main(bin_dir, keep):
    with Sandbox(wireless=True, extra_path=[bin_dir]) as sb:
        say("setup", "module namespace: eth1 192.0.2.1 (wired), wlan0 %s (Wi-Fi)" % MODULE_WIFI)
        say("setup", "display 192.0.2.2 on the wired side, radar %s on the Wi-Fi side" % RADAR)
        sb.write("/etc/init.d/Skerrylink", BRIDGE_INIT_SCRIPT, mode=0o755)
        # What the Wi-Fi driver would report for the radar's station.
        mac = sb.radar.mac()
        sb.write(STATION_FILE, "Station %s (on wlan0)\n\tsignal:  \t-52 [-52] dBm\n\tsignal avg:\t-54 [-54] dBm\n" % mac)
        sb.module.ip("neigh", "replace", RADAR, "lladdr", mac, "dev", "wlan0", "nud", "permanent")
        key = w.derive_key("Kelvara_T6_", SERIAL)
        sb.uci.seed({SSID_KEY: "Kelvara_T6_" + SERIAL, KEY_KEY: key, "network.lan.proto": "dhcp"})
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

        start_radar(sb)
        relayed = display.announcements.expect(
            lambda d: w.message_id(d.data) == w.SERVICE_INFO and d.data[4:8] == struct.pack("<I", RADAR_NODE_ID),
            timeout=10)
        say("display", "hears the radar relayed: " + describe_service_info(relayed.data))
        for _ in range(3):
            frame = radar_data.expect(lambda d: w.message_id(d.data) == 0x280010, timeout=3)
            say("display", "radar data frame %d: %d bytes on %s:%d" % (
                struct.unpack_from("<I", frame.data, 4)[0], len(frame.data), DISPLAY_DATA[0], DISPLAY_DATA[1]))
        heartbeat = struct.pack("<I", 0x280000) + b"Radar\0\0\0"
        display.control.send(heartbeat, ("192.0.2.1", RADAR_CONTROL_PORT))
        command = radar.recv(timeout=3)
        say("radar", "receives the display's heartbeat through the module, from %s:%d" % command.source)

        # The service engineer's laptop on the display's side.
        t6ctl(sb, bin_dir, "discover", "--time", "2.5")
        t6ctl(sb, bin_dir, "radar", "watch", "--time", "3")
        t6ctl(sb, bin_dir, "status")
        t6ctl(sb, bin_dir, "serial", "get", "tla")
        t6ctl(sb, bin_dir, "serial", "set", "tla", NEW_SERIAL, "--yes")
        say("module", "Wi-Fi now %s / key %s (the stand-in's uci configuration)"
            % (sb.uci.values().get(SSID_KEY), sb.uci.values().get(KEY_KEY)))
        if sb.uci.values().get(SSID_KEY) != "Kelvara_T6_" + NEW_SERIAL:
            raise SystemExit("the Wi-Fi name did not follow the serial number")

        firmware = bytes((i * 31 + 7) & 0xFF for i in range(200000))
        t6ctl(sb, bin_dir, "update", package(sb, bin_dir, firmware), "--yes")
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
        if keep:
            keep_up(sb, bin_dir)
    say("cleanup", "daemons and radar stopped, namespaces and scratch files removed")


if __name__ == "__main__":
    arguments = [a for a in sys.argv[1:] if a != "--keep"]
    if len(arguments) != 1:
        sys.exit("usage: demo_module.py BIN_DIR [--keep]")
    os.environ["VEX_BIN_DIR"] = os.path.abspath(arguments[0])
    main(os.environ["VEX_BIN_DIR"], "--keep" in sys.argv[1:])
