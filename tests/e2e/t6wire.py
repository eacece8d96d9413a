"""The manager's side of the message protocol, as a display or service tool
sees it: builders for the requests and commands it sends, decoders for what
the module sends back, and the module's non-volatile image layout. Every
integer is little-endian on the wire; the image is big-endian.
"""

import ipaddress
import struct

# Message ids.
SERVICE_INFO = 0x0
UNIT_INFO = 0x1
UNIT_INFO_V2 = 0x2
UPDATE_CMD = 0x3
UPDATE_STATUS = 0x4
T6_STATUS = 0x290000
KELVARA_HEARD = 0x291000
SET_SERIAL = 0x291001
SERIAL_REQUEST = 0x291002
MAC_REQUEST = 0x291003
REBOOT = 0x291005
RESET_TO_FACTORY = 0x291006
RESET_TO_PRE_EOL = 0x291007
READ_DATA_STORE = 0x291008
WRITE_DATA_STORE = 0x291009
TELNET_START = 0x29100A
TELNET_STOP = 0x29100B
MODE_SET = 0x29100C
MODE_REQUEST = 0x29100D
SERIAL_RESPONSE = 0x292000
MAC_RESPONSE = 0x292001
DATA_STORE_RESPONSE = 0x292002
MODE_REPLY = 0x292003

ANNOUNCE_GROUP = "224.0.0.1"
ANNOUNCE_PORT = 5800
DATA_GROUP = "232.0.1.0"
CONTROL_PORT = 5190

DEFAULT_NODE_ID = 0xCBC00000

# Data-store objects: id -> (offset in the device image, size) of the
# unprotected ones the tests look at.
TYPE1_SERIAL = (0x28000008, 0x10, 8)
TLA_SERIAL = (0x28000009, 0x20, 8)
MAC1 = (0x2800000D, 0x70, 6)
MAC2 = (0x2800000E, 0x76, 6)
PSU_SERIAL = (0x2800000F, 0x7C, 8)
LAN_SETTINGS = (0x28000011, 0x84, 8)
SPARE_WORD = (0x28000064, 0xF0, 4)

NVM_SIZE = 8192
UNPROTECTED_SIZE = 256
PROTECTED_COPY_SIZE = (NVM_SIZE - UNPROTECTED_SIZE) // 2
MAIN_COPY = UNPROTECTED_SIZE
BACKUP_COPY = UNPROTECTED_SIZE + PROTECTED_COPY_SIZE
OBJECT_TABLE_CRC = 0xA59F


def u32(value):
    return struct.pack("<I", value)


def message_id(data):
    return struct.unpack_from("<I", data)[0] if len(data) >= 4 else None


def is_id(ident):
    """A match for UdpSocket.expect: the datagram carries this message id."""
    return lambda datagram: message_id(datagram.data) == ident


def address_value(dotted):
    return int(ipaddress.IPv4Address(dotted))


def dotted(value):
    return str(ipaddress.IPv4Address(value))


# --- requests and commands -------------------------------------------------

def id_only(ident):
    return u32(ident)


def serial_request(serial_type):
    return u32(SERIAL_REQUEST) + u32(serial_type)


def set_serial(serial_type, serial):
    return u32(SET_SERIAL) + u32(serial_type) + serial.encode().ljust(8, b"\0")[:8]


def mac_request(mac_type):
    return u32(MAC_REQUEST) + u32(mac_type)


def read_data_store(object_id, index=0):
    return u32(READ_DATA_STORE) + u32(object_id) + u32(index)


def write_data_store(object_id, data, index=0, length=None):
    return (u32(WRITE_DATA_STORE) + u32(object_id) + u32(index)
            + u32(len(data) if length is None else length) + bytes(data))


def mode_set(mode):
    return u32(MODE_SET) + u32(mode)


def update_command(node_id, url, package_size=0):
    """url: text or bytes, NUL-padded to the 256-byte field (not terminated
    when it fills the field)."""
    raw = url.encode("utf-8", "surrogateescape") if isinstance(url, str) else bytes(url)
    if len(raw) > 256:
        raise ValueError("URL longer than its field")
    return u32(UPDATE_CMD) + u32(node_id) + u32(package_size) + raw.ljust(256, b"\0")


# --- what the module sends ---------------------------------------------------

def _name_field(name):
    return name.encode().ljust(32, b"\0")


def expected_service_info(node_id, address):
    return (u32(SERVICE_INFO) + u32(node_id) + u32(41) + struct.pack("<4H", 3, 100, 0x0806, 16)
            + u32(address_value(DATA_GROUP)) + struct.pack("<HH", CONTROL_PORT, 0)
            + u32(address_value(address)) + struct.pack("<HH", CONTROL_PORT, 0))


def expected_unit_info(node_id, address):
    return (u32(UNIT_INFO) + u32(77) + u32(node_id) + u32(116) + u32(address_value(address))
            + _name_field("Kelvara_T6") + struct.pack("<HH", 2, 0))


def expected_unit_info_v2(node_id, address):
    return (u32(UNIT_INFO_V2) + u32(77) + u32(node_id) + u32(116) + u32(address_value(address))
            + _name_field("Kelvara_T6") + struct.pack("<HH", 16, 0) + u32(62)
            + struct.pack("<HH", 8, 2) + u32(address_value(address)) + struct.pack("<H", CONTROL_PORT))


def status_fields(data):
    """(sensor reading, ms since heard) of a T6StatusMessage, checking its
    fixed words."""
    if len(data) != 24 or message_id(data) != T6_STATUS:
        raise ValueError("not a status message: %s" % data.hex())
    ident, one, sixteen, sixty_two, sensor, since = struct.unpack("<6I", data)
    if (one, sixteen, sixty_two) != (1, 16, 62):
        raise ValueError("status constants wrong: %s" % data.hex())
    return sensor, since


def update_status(data):
    """(node id, status, progress) of a SystemUpdateStatus_t."""
    if len(data) != 16 or message_id(data) != UPDATE_STATUS:
        raise ValueError("not an update status: %s" % data.hex())
    return struct.unpack_from("<3I", data, 4)


PROGRESS = {1: 10, 2: 300, 3: 350, 4: 1000, 5: 1000}


# --- identity ----------------------------------------------------------------

def crc16(data):
    """CRC-16/XMODEM."""
    crc = 0
    for byte in data:
        crc ^= byte << 8
        for _ in range(8):
            crc = ((crc << 1) ^ 0x1021) if crc & 0x8000 else crc << 1
            crc &= 0xFFFF
    return crc


def derive_key(prefix, serial):
    return "%04x%04x" % (crc16(serial.encode()), crc16((prefix + serial).encode()))


def node_id(serial):
    """Node id of part M52816 (product code 0x12F) for a valid serial."""
    month, year, sequence = int(serial[0:2]), int(serial[2]), int(serial[3:7])
    return 0x80000000 | (0x12F << 22) | ((sequence & 0x3FFF) << 8) | (month << 4) | year


def scaled_sensor(raw16):
    """The manager's scaling of a 16-bit sensor word, in single precision."""
    def f32(x):
        return struct.unpack("<f", struct.pack("<f", x))[0]
    return int(f32(f32(raw16 >> 2) * struct.unpack("<f", bytes.fromhex("f2030b42"))[0]))


# --- the non-volatile image ----------------------------------------------------

def blank_image():
    return bytearray(b"\xff" * NVM_SIZE)


def put(image, obj, data):
    _, offset, size = obj
    if len(data) != size:
        raise ValueError("object takes %d bytes" % size)
    image[offset:offset + size] = data


# A unit's identity as the factory would have written it, for tests that
# start the manager on a seeded store.
SEEDED_TLA = "03912345"
SEEDED = {
    TYPE1_SERIAL: b"11223344",
    TLA_SERIAL: SEEDED_TLA.encode(),
    PSU_SERIAL: b"55667788",
    MAC1: bytes.fromhex("00c0ffee0001"),
    MAC2: bytes.fromhex("02c0ffee0002"),
}


def seeded_image():
    image = blank_image()
    for obj, data in SEEDED.items():
        put(image, obj, data)
    return image


def get(image, obj):
    _, offset, size = obj
    return bytes(image[offset:offset + size])


def protected_copy_valid(image, start):
    """Whether the protected copy at start carries version 1, the manager's
    object table CRC and a correct CRC of its own."""
    copy = bytes(image[start:start + PROTECTED_COPY_SIZE])
    version, table_crc = struct.unpack_from(">HH", copy)
    stored = struct.unpack_from(">H", copy, PROTECTED_COPY_SIZE - 2)[0]
    return version == 1 and table_crc == OBJECT_TABLE_CRC and crc16(copy[:-2]) == stored


def protected_bytes(image, start, count):
    """The first count bytes of the protected data area of one copy."""
    return bytes(image[start + 4:start + 4 + count])
