"""Runs inside a host namespace (ip netns exec NS python3 agent.py) on behalf of
a test: opens UDP sockets, sends datagrams, streams every datagram received,
and serves a directory over HTTP.

Requests arrive on stdin, one JSON object per line with an "id"; each gets one
reply line with the same "id" ("error" set on failure). Events carry "event"
instead: {"event": "rx", "sock", "data" (hex), "src", "time"} for a datagram,
{"event": "http", "server", "path", "status"} for a served request. Ends when
stdin closes.
"""

import functools
import http.server
import json
import os
import select
import socket
import sys
import threading
import time

_out_lock = threading.Lock()
_sockets = {}


def emit(message):
    with _out_lock:
        sys.stdout.write(json.dumps(message) + "\n")
        sys.stdout.flush()


def op_udp(bind, join=(), multicast_if=None, multicast_loop=False, ttl=1):
    s = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
    s.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
    s.bind(tuple(bind))
    for group in join:
        address, _, interface = group.partition("@")
        membership = socket.inet_aton(address) + socket.inet_aton(interface or "0.0.0.0")
        s.setsockopt(socket.IPPROTO_IP, socket.IP_ADD_MEMBERSHIP, membership)
    if multicast_if:
        s.setsockopt(socket.IPPROTO_IP, socket.IP_MULTICAST_IF, socket.inet_aton(multicast_if))
    s.setsockopt(socket.IPPROTO_IP, socket.IP_MULTICAST_LOOP, int(multicast_loop))
    s.setsockopt(socket.IPPROTO_IP, socket.IP_MULTICAST_TTL, ttl)
    s.setsockopt(socket.SOL_SOCKET, socket.SO_RCVBUF, 4 << 20)
    s.setblocking(False)
    _sockets[s.fileno()] = s
    return {"sock": s.fileno(), "bound": list(s.getsockname())}


def op_send(sock, to, data):
    return {"sent": _sockets[sock].sendto(bytes.fromhex(data), tuple(to))}


def op_close(sock):
    _sockets.pop(sock).close()
    return {}


class _Handler(http.server.SimpleHTTPRequestHandler):
    def log_request(self, code="-", size="-"):
        emit({"event": "http", "server": self.server.server_address[1],
              "path": self.path, "status": int(code) if str(code).isdigit() else 0})

    def log_message(self, *args):
        pass


def op_http(directory, address, port):
    server = http.server.ThreadingHTTPServer(
        (address, port), functools.partial(_Handler, directory=directory))
    threading.Thread(target=server.serve_forever, daemon=True).start()
    return {"port": server.server_address[1]}


OPERATIONS = {"udp": op_udp, "send": op_send, "close": op_close, "http": op_http,
              "hello": lambda: {}}


def handle(line):
    request = json.loads(line)
    rid = request.pop("id")
    op = OPERATIONS.get(request.pop("op"))
    try:
        if op is None:
            raise ValueError("unknown operation")
        reply = op(**request)
    except Exception as error:  # every failure goes back to the test
        reply = {"error": "%s: %s" % (type(error).__name__, error)}
    reply["id"] = rid
    emit(reply)


def drain(s):
    while True:
        try:
            data, source = s.recvfrom(65535)
        except (BlockingIOError, InterruptedError):
            return
        except OSError as error:  # e.g. ICMP port unreachable reported on the socket
            emit({"event": "error", "sock": s.fileno(), "error": str(error)})
            return
        emit({"event": "rx", "sock": s.fileno(), "data": data.hex(), "src": list(source),
              "time": time.monotonic()})


def main():
    pending = b""
    while True:
        readable, _, _ = select.select([0] + list(_sockets.values()), [], [])
        for r in readable:
            if r == 0:
                chunk = os.read(0, 1 << 20)
                if not chunk:
                    return
                pending += chunk
                *lines, pending = pending.split(b"\n")
                for line in lines:
                    handle(line)
            elif r.fileno() in _sockets:
                drain(r)


if __name__ == "__main__":
    main()
