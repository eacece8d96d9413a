"""Test side of agent.py: UDP sockets and an HTTP server living in another
network namespace, used as if they were local.

    sock = display.udp(bind=("0.0.0.0", 5800), join=["224.0.0.1"])
    sock.send(b"...", ("192.0.2.1", 5190))
    d = sock.expect(lambda d: d.data[:4] == b"\\x01\\x00\\x00\\x00", timeout=3)
"""

import collections
import json
import os
import queue
import subprocess
import sys
import threading
import time

AGENT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "agent.py")

Datagram = collections.namedtuple("Datagram", "data source time")
"""data: bytes; source: (address, port); time: arrival, time.monotonic() clock."""


class AgentError(Exception):
    pass


class Agent:
    def __init__(self, netns, reply_timeout=10.0):
        self.netns = netns
        self._reply_timeout = reply_timeout
        self._proc = subprocess.Popen(
            ["ip", "netns", "exec", netns, sys.executable, "-u", AGENT],
            stdin=subprocess.PIPE, stdout=subprocess.PIPE, start_new_session=True)
        self._lock = threading.Condition()
        self._replies = {}
        self._next_id = 0
        self._inboxes = collections.defaultdict(queue.Queue)
        self._http = collections.defaultdict(list)
        self._reader = threading.Thread(target=self._read, daemon=True)
        self._reader.start()
        self.call("hello")

    def _read(self):
        for line in self._proc.stdout:
            message = json.loads(line)
            event = message.get("event")
            if event == "rx":
                self._inboxes[message["sock"]].put(Datagram(
                    bytes.fromhex(message["data"]), tuple(message["src"]), message["time"]))
            else:
                with self._lock:
                    if event == "http":
                        self._http[message["server"]].append(message)
                    elif event is None:
                        self._replies[message["id"]] = message
                    self._lock.notify_all()
        with self._lock:
            self._lock.notify_all()

    def call(self, op, **args):
        with self._lock:
            rid = self._next_id
            self._next_id += 1
        self._proc.stdin.write((json.dumps(dict(args, id=rid, op=op)) + "\n").encode())
        self._proc.stdin.flush()
        with self._lock:
            if not self._lock.wait_for(lambda: rid in self._replies or self._proc.poll() is not None,
                                       self._reply_timeout):
                raise AgentError("agent in %s did not answer %s" % (self.netns, op))
            reply = self._replies.pop(rid, None)
        if reply is None:
            raise AgentError("agent in %s ended" % self.netns)
        if "error" in reply:
            raise AgentError("%s in %s: %s" % (op, self.netns, reply["error"]))
        return reply

    def udp(self, bind=("0.0.0.0", 0), join=(), multicast_if=None, multicast_loop=False, ttl=1):
        """A UDP socket; join lists groups as "232.1.1.1" or "232.1.1.1@<interface address>"."""
        reply = self.call("udp", bind=list(bind), join=list(join), multicast_if=multicast_if,
                          multicast_loop=multicast_loop, ttl=ttl)
        return UdpSocket(self, reply["sock"], tuple(reply["bound"]))

    def serve_http(self, directory, address="0.0.0.0", port=0):
        reply = self.call("http", directory=os.path.abspath(directory), address=address, port=port)
        return HttpServer(self, address, reply["port"])

    def _inbox(self, sock):
        return self._inboxes[sock]

    def _wait_http(self, port, count, timeout):
        with self._lock:
            self._lock.wait_for(lambda: len(self._http[port]) >= count, timeout)
            return list(self._http[port])

    def close(self):
        try:
            self._proc.stdin.close()
        except OSError:
            pass
        try:
            self._proc.wait(5)
        except subprocess.TimeoutExpired:
            self._proc.kill()
            self._proc.wait()
        self._reader.join(5)
        self._proc.stdout.close()


class UdpSocket:
    def __init__(self, agent, sock, bound):
        self._agent = agent
        self._sock = sock
        self.bound = bound

    @property
    def port(self):
        return self.bound[1]

    def send(self, data, to):
        return self._agent.call("send", sock=self._sock, to=list(to), data=bytes(data).hex())["sent"]

    def recv(self, timeout=3.0):
        """The next datagram; TimeoutError if none arrives in time."""
        try:
            return self._agent._inbox(self._sock).get(timeout=timeout)
        except queue.Empty:
            raise TimeoutError("no datagram on %s:%d in %.1f s" % (self.bound + (timeout,))) from None

    def expect(self, match, timeout=3.0):
        """The first datagram for which match(datagram) holds; earlier ones are dropped."""
        deadline = time.monotonic() + timeout
        while True:
            remaining = deadline - time.monotonic()
            if remaining <= 0:
                raise TimeoutError("no matching datagram on %s:%d in %.1f s"
                                   % (self.bound + (timeout,)))
            try:
                datagram = self.recv(remaining)
            except TimeoutError:
                continue
            if match(datagram):
                return datagram

    def collect(self, duration):
        """Every datagram arriving within duration seconds from now (and any queued)."""
        found = []
        deadline = time.monotonic() + duration
        while True:
            remaining = deadline - time.monotonic()
            try:
                found.append(self._agent._inbox(self._sock).get(timeout=max(remaining, 0)))
            except queue.Empty:
                return found

    def drain(self):
        """Drops what has arrived so far; returns it."""
        return self.collect(0)

    def close(self):
        self._agent.call("close", sock=self._sock)


class HttpServer:
    def __init__(self, agent, address, port):
        self._agent = agent
        self.address = address
        self.port = port

    def url(self, path=""):
        return "http://%s:%d/%s" % (self.address, self.port, path.lstrip("/"))

    def requests(self, count=0, timeout=0.0):
        """Requests served so far as {"path", "status"}, waiting up to timeout for count."""
        return self._agent._wait_http(self.port, count, timeout)
