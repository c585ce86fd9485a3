"""The controller's description parsing against crafted peers: embedded
devices with services of their own, a description without URLBase, a
service description that answers 404, a UDN of four characters, a device
of an unwanted type and a router. A crafted device also says bye-bye."""

import json
import os
import shlex
import subprocess
import sys
import threading
import time
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "peers"))
import netharness as nh  # noqa: E402
from dmc_host import action, device_ups  # noqa: E402

DEVICE = os.path.join(nh.PEERS_DIR, "crafted_device.py")
CDS = "urn:schemas-upnp-org:service:ContentDirectory:1"
CMS = "urn:schemas-upnp-org:service:ConnectionManager:1"
AVT = "urn:schemas-upnp-org:service:AVTransport:1"
RCS = "urn:schemas-upnp-org:service:RenderingControl:1"
SCENARIOS = "embedded,nobase,scpd404,shortudn,unwanted,router"


class CraftedDevice:
    """crafted_device.py in a namespace; collects its request log."""

    def __init__(self, ns, port=50100):
        self.proc = ns.popen([nh.PYTHON, DEVICE, ns.address, str(port), SCENARIOS], stdin=subprocess.PIPE,
                             stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, text=True, bufsize=1)
        self.requests = []
        self._lock = threading.Lock()
        first = self.proc.stdout.readline()
        if "ready" not in first:
            raise AssertionError("crafted device did not start: %r" % first)
        threading.Thread(target=self._read, daemon=True).start()

    def _read(self):
        for line in self.proc.stdout:
            entry = json.loads(line)
            with self._lock:
                self.requests.append(entry)

    def fetched(self, path):
        with self._lock:
            return [r["status"] for r in self.requests if r.get("method") == "GET" and r.get("path") == path]

    def say(self, line):
        self.proc.stdin.write(line + "\n")
        self.proc.stdin.flush()


def device_ups_by_name(host):
    """{friendly name: (kind, id, udn, base URL)}; a name seen twice fails."""
    out = {}
    for kind, dev_id, name, udn, base in device_ups(host):
        if name in out:
            raise AssertionError("two device-ups for %s" % name)
        out[name] = (kind, dev_id, udn, base)
    return out


class CraftedPeers(unittest.TestCase):
    def test_descriptions_are_read_per_device_and_defensively(self):
        with nh.Lab() as lab:
            stack_ns, peer_ns = lab.pair()
            peer = CraftedDevice(peer_ns)
            host = lab.host(stack_ns, "--mode", "4", "--app-dir", lab.tmpdir("app"))
            wanted = {"Crafted Root": 0, "Crafted Embedded": 1, "Crafted NoBase": 1, "Crafted Scpd404": 1,
                      "Crafted Short": 1}
            nh.wait_until(lambda: set(wanted) <= {name for _, _, name, _, _ in device_ups(host)}, 30, what="the wanted crafted devices")
            # The unwanted ones are not searched for; they show up by advertising.
            peer.say("alive unwanted")
            peer.say("alive router")
            nh.wait_until(lambda: peer.fetched("/unwanted/desc.xml") and peer.fetched("/router/desc.xml"), 10,
                          what="the unwanted descriptions fetched")
            # A refused device is remembered: its next advertisement fetches nothing.
            fetches = len(peer.fetched("/unwanted/desc.xml"))
            peer.say("alive unwanted")
            time.sleep(2)
            self.assertEqual(len(peer.fetched("/unwanted/desc.xml")), fetches)
            ups = device_ups_by_name(host)
            for name, kind in wanted.items():
                self.assertEqual(ups[name][0], kind, name)
            self.assertEqual(set(ups), set(wanted), "printer, router and WAN device are not reported")
            self.assertEqual(ups["Crafted Short"][2], "uuid")
            self.assertEqual(ups["Crafted NoBase"][3], "http://%s:50100/nobase/desc.xml" % peer_ns.address)

            # Each device has its own services: the root's control URLs are its
            # own and it has no RenderingControl; the embedded renderer has one.
            root_id, emb_id = ups["Crafted Root"][1], ups["Crafted Embedded"][1]
            cases = [
                ("root ContentDirectory", root_id, CDS, 0, "/root/cds/control"),
                ("root ConnectionManager", root_id, CMS, 0, "/root/cms/control"),
                ("root has no RenderingControl", root_id, RCS, 1, None),
                ("embedded RenderingControl", emb_id, RCS, 0, "/emb/rcs/control"),
                ("embedded ConnectionManager", emb_id, CMS, 0, "/emb/cms/control"),
                ("embedded has no ContentDirectory", emb_id, CDS, 1, None),
                ("relative URLs against the location", ups["Crafted NoBase"][1], RCS, 0,
                 "/nobase/nb/rcs/control"),
                ("404 SCPD drops its service", ups["Crafted Scpd404"][1], AVT, 1, None),
                ("the other services stay", ups["Crafted Scpd404"][1], RCS, 0, "/s4/rcs/control"),
                ("short UDN device works", ups["Crafted Short"][1], RCS, 0, "/su/rcs/control"),
            ]
            for label, dev_id, service, code, path in cases:
                got, outs = action(host, "action %d %s Probe" % (dev_id, service))
                self.assertEqual(got, code, label)
                if path:
                    self.assertEqual(outs.get("Path"), path, label)
            self.assertEqual(action(host, "action %d %s Fail" % (emb_id, RCS))[0], 1,
                             "a SOAP fault fails the action")
            self.assertEqual(peer.fetched("/s4/avt/scpd.xml")[:1], [404])
            # The router's description is never needed for its embedded device.
            self.assertFalse(peer.fetched("/wan/cms/scpd.xml"))

            # Bye-bye removes both devices of a description at once.
            mark = host.mark()
            peer.say("byebye embedded")
            host.wait_line(r"^CB DLNA_DMP_DEVICE_DOWN_IND %d$" % root_id, 10, start=mark)
            host.wait_line(r"^CB DLNA_DMP_DEVICE_DOWN_IND %d$" % emb_id, 10, start=mark)
            # An alive afterwards brings them back under new ids.
            peer.say("alive embedded")
            nh.wait_until(lambda: len(host.callbacks("DLNA_DMP_DEVICE_UP_IND")) >= len(wanted) + 2, 20,
                          what="devices back after alive")
            again = [shlex.split(l) for l in host.callbacks("DLNA_DMP_DEVICE_UP_IND")[len(wanted):]]
            self.assertEqual(sorted(w[4] for w in again), ["Crafted Embedded", "Crafted Root"])
            self.assertTrue(all(int(w[3]) > max(root_id, emb_id) for w in again), again)


if __name__ == "__main__":
    nh.main()
