"""Network namespaces joined by veth pairs: the module, a display host on the
wired side and a radar host on the wireless side.

    display [eth0 192.0.2.2] ---- [eth1 192.0.2.1] module [wlan0 198.51.100.1] ---- [eth0 198.51.100.2] radar

Each namespace has its loopback up and a route for 224.0.0.0/4, so multicast
that names no interface leaves the module through eth1 (towards the displays)
and each host through its only link.
"""

import json
import subprocess

from guard import Guard, remove_netns
from hostagent import Agent

WIRED_PREFIX = 24
WIRELESS_PREFIX = 24


class Namespace:
    """One network namespace; its name includes the test's PID."""

    def __init__(self, name, address=None, ifname=None):
        self.name = name
        self.address = address
        self.ifname = ifname
        self._agent = None

    def ip(self, *args):
        subprocess.run(["ip", "-n", self.name] + list(args), check=True,
                       stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)

    def run(self, cmd, timeout=30, check=False, **kwargs):
        """Runs a command in this namespace (no mount sandbox: never a daemon)."""
        kwargs.setdefault("capture_output", True)
        kwargs.setdefault("text", True)
        return subprocess.run(["ip", "netns", "exec", self.name] + list(cmd),
                              timeout=timeout, check=check, **kwargs)

    def pids(self):
        result = subprocess.run(["ip", "netns", "pids", self.name], capture_output=True, text=True)
        return [int(word) for word in result.stdout.split()]

    def owns(self, pid):
        return pid in self.pids()

    def mac(self, ifname=None):
        out = subprocess.run(["ip", "-n", self.name, "-j", "link", "show", ifname or self.ifname],
                             check=True, capture_output=True, text=True).stdout
        return json.loads(out)[0]["address"]

    @property
    def agent(self):
        """The namespace's UDP and HTTP agent, started on first use."""
        if self._agent is None:
            self._agent = Agent(self.name)
        return self._agent

    def udp(self, *args, **kwargs):
        return self.agent.udp(*args, **kwargs)

    def serve_http(self, directory, port=0):
        return self.agent.serve_http(directory, self.address or "0.0.0.0", port)

    def close_agent(self):
        if self._agent is not None:
            self._agent.close()
            self._agent = None


class Network:
    """Builds the namespaces; remove() takes them down, and the guard does if we die."""

    def __init__(self, prefix, wireless, module_eth="192.0.2.1", display="192.0.2.2",
                 module_wlan="198.51.100.1", radar="198.51.100.2"):
        self._guard = Guard.get()
        self.namespaces = []
        self.module = self._add(prefix + "-module", module_eth, "eth1")
        self.module.wlan_address = module_wlan if wireless else None
        self.display = self._add(prefix + "-display", display, "eth0")
        self.radar = self._add(prefix + "-radar", radar, "eth0") if wireless else None
        try:
            self._link(self.display, WIRED_PREFIX, module_eth, "eth1")
            if wireless:
                self._link(self.radar, WIRELESS_PREFIX, module_wlan, "wlan0")
            self.module.ip("route", "add", "224.0.0.0/4", "dev", "eth1")
        except BaseException:
            self.remove()
            raise

    def _add(self, name, address, ifname):
        self._guard.watch("netns", name)
        subprocess.run(["ip", "netns", "add", name], check=True)
        ns = Namespace(name, address, ifname)
        self.namespaces.append(ns)
        ns.ip("link", "set", "lo", "up")
        return ns

    def _link(self, host, prefix_len, module_address, module_ifname):
        self.module.ip("link", "add", module_ifname, "type", "veth",
                       "peer", "name", host.ifname, "netns", host.name)
        for ns, ifname, address in ((self.module, module_ifname, module_address),
                                    (host, host.ifname, host.address)):
            ns.ip("addr", "add", "%s/%d" % (address, prefix_len), "dev", ifname)
            ns.ip("link", "set", ifname, "up")
        host.ip("route", "add", "224.0.0.0/4", "dev", host.ifname)

    def remove(self):
        for ns in self.namespaces:
            try:
                ns.close_agent()
            finally:
                remove_netns(ns.name)
                self._guard.release("netns", ns.name)
        self.namespaces = []
