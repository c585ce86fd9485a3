"""The stack frame on a real network: SSDP announcements and searches,
device descriptions, service descriptions seen by a GUPnP control point,
the hidden server, and several devices in one process."""

import os
import re
import subprocess
import sys
import unittest
import xml.etree.ElementTree as ET

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import netharness as nh  # noqa: E402

DEV_NS = "{urn:schemas-upnp-org:device-1-0}"
MS = "urn:schemas-upnp-org:device:MediaServer:1"
MR = "urn:schemas-upnp-org:device:MediaRenderer:1"
GUPNP_CP = os.path.join(nh.PEERS_DIR, "gupnp_cp.py")
SCPD_PATHS = ["cds.xml", "cms.xml", "srs.xml", "avt.xml", "rcs.xml", "ruic.xml", "ruircuc.xml",
              "RemoteControlSCPD.xml"]


def mac_of(ns, dev):
    out = ns.run(["cat", "/sys/class/net/%s/address" % dev]).stdout.strip()
    return out.replace(":", "").lower()


def udn_of(role_number, mac):
    return "uuid:bb5e21ce-%s-11b2-f918-%s" % (role_number, mac)


def description(ns, location):
    status, headers, body = ns.curl(location)
    assert status == 200, (location, status)
    return ET.fromstring(body)


def device_field(root, name):
    el = root.find("%sdevice/%s%s" % (DEV_NS, DEV_NS, name))
    return None if el is None else (el.text or "")


class SsdpAnnouncements(unittest.TestCase):
    def test_byebye_then_alive_then_one_readvertisement(self):
        with nh.Lab() as lab:
            a, b = lab.pair()
            listener = nh.SsdpListener(b, 14)
            host = lab.host(a, "--mode", "1", "--mode", "2", "--app-dir", lab.tmpdir("app"))
            msgs = [m for m in listener.result() if m["start"].startswith("NOTIFY")]
            mac = mac_of(a, a.iface)
            for role, devtype in (("2222", MS), ("1111", MR)):
                udn = udn_of(role, mac)
                mine = [m for m in msgs if m["h"].get("USN", "").startswith(udn)]
                self.assertTrue(mine, "no NOTIFY for %s" % udn)
                byes = [m for m in mine if m["h"].get("NTS") == "ssdp:byebye"]
                alives = [m for m in mine if m["h"].get("NTS") == "ssdp:alive"]
                self.assertTrue(byes and alives)
                # the first announcement: bye-bye before alive, alive with max-age 1800
                self.assertLess(min(m["t"] for m in byes), min(m["t"] for m in alives))
                first_alive = [m for m in alives if "max-age=1800" in m["h"].get("CACHE-CONTROL", "")]
                nts = {m["h"]["NT"] for m in first_alive}
                self.assertIn("upnp:rootdevice", nts)
                self.assertIn(udn, nts)
                self.assertIn(devtype, nts)
                self.assertTrue(any(n.startswith("urn:schemas-upnp-org:service:") for n in nts))
                for m in first_alive:
                    self.assertTrue(m["h"]["LOCATION"].startswith("http://%s:%d/" % (a.address, host.port)))
                # one re-advertisement 0-9 s later with the configured max-age (300 by default)
                later = [m for m in alives if "max-age=300" in m["h"].get("CACHE-CONTROL", "")]
                self.assertTrue(later, "no re-advertisement with max-age 300 for %s" % udn)
                self.assertLess(min(m["t"] for m in later), 12.0)
            # each device its own LOCATION
            locs = {m["h"]["USN"].split("::")[0]: m["h"]["LOCATION"] for m in msgs if "LOCATION" in m["h"]}
            self.assertNotEqual(locs[udn_of("2222", mac)], locs[udn_of("1111", mac)])
            host.stop()


class ControllerSearches(unittest.TestCase):
    def test_searches_and_hidden_server(self):
        with nh.Lab() as lab:
            a, b = lab.pair()
            listener = nh.SsdpListener(b, 13)
            host = lab.host(a, "--mode", "4", "--app-dir", lab.tmpdir("app"))
            self.assertEqual(host.command("roles"), 5)  # hidden server and controller
            msgs = listener.result()
            searches = [m for m in msgs if m["start"].startswith("M-SEARCH")]
            for target in (MS, MR):
                mine = [m for m in searches if m["h"].get("ST") == target]
                # one search and one repeat (the SDK may send each twice)
                self.assertGreaterEqual(len(mine), 2, target)
                self.assertTrue(all(m["h"].get("MX") == "5" for m in mine))
                times = sorted(m["t"] for m in mine)
                self.assertLessEqual(times[-1] - times[0], 10.5)
            mac = mac_of(a, a.iface)
            server_udn = udn_of("2222", mac)
            self.assertFalse([m for m in msgs if m["start"].startswith("NOTIFY")
                              and server_udn in m["h"].get("USN", "")], "hidden server advertised")
            answers = nh.msearch(b, "ssdp:all", mx=1, seconds=3)
            self.assertFalse([h for h in answers if server_udn in h.get("USN", "")],
                             "hidden server answers M-SEARCH")
            # started as a server, it becomes visible
            listener = nh.SsdpListener(b, 4)
            self.assertEqual(host.command("start 1"), 0)
            self.assertEqual(host.command("roles"), 5)
            msgs = listener.result()
            self.assertTrue([m for m in msgs if m["h"].get("NTS") == "ssdp:alive"
                             and server_udn in m["h"].get("USN", "")])
            answers = nh.msearch(b, MS, mx=1, seconds=3)
            self.assertTrue([h for h in answers if server_udn in h.get("USN", "")])
            # stopped as a server while the controller runs, it hides again
            self.assertEqual(host.command("stop 1"), 0)
            self.assertEqual(host.command("roles"), 5)
            answers = nh.msearch(b, MS, mx=1, seconds=3)
            self.assertFalse([h for h in answers if server_udn in h.get("USN", "")])
            self.assertEqual(host.command("stop 4"), 0)
            self.assertEqual(host.command("roles"), 0)
            host.stop()


class Descriptions(unittest.TestCase):
    def test_patched_descriptions_and_service_descriptions(self):
        with nh.Lab() as lab:
            a, b = lab.pair()
            host = lab.host(a, "--mode", "1", "--mode", "2", "--app-dir", lab.tmpdir("app"),
                            "--name", "Box & Co <1>", "--product", "4")
            mac = mac_of(a, a.iface)
            answers = nh.msearch(b, "upnp:rootdevice", mx=1, seconds=3)
            locations = {h["USN"].split("::")[0]: h["LOCATION"] for h in answers}
            for role, devtype in (("2222", MS), ("1111", MR)):
                udn = udn_of(role, mac)
                self.assertIn(udn, locations)
                root = description(b, locations[udn])
                self.assertEqual(device_field(root, "UDN"), udn)
                self.assertEqual(device_field(root, "deviceType"), devtype)
                self.assertEqual(device_field(root, "friendlyName"), "Box & Co <1>")
                self.assertEqual(device_field(root, "productType"), "pc")
            for name in SCPD_PATHS:
                status, headers, body = b.curl(host.url("/upnp/service/" + name))
                self.assertEqual(status, 200, name)
                self.assertEqual(headers.get("content-type"), 'text/xml; charset="utf-8"', name)
                self.assertEqual(int(headers.get("content-length", -1)), len(body), name)
                self.assertEqual(ET.fromstring(body).tag, "{urn:schemas-upnp-org:service-1-0}scpd")
            # a GUPnP control point introspects every service of both devices
            res = b.run([nh.PYTHON, GUPNP_CP, "introspect", b.iface, "ssdp:all", "15", "7"],
                      timeout=40)
            found = __import__("json").loads(res.stdout.strip().splitlines()[-1])
            ids = {}
            for sid, info in found.items():
                self.assertIsNotNone(info, sid)
                self.assertNotIn("error", info, sid)
                self.assertTrue(info["actions"], sid)
                ids.setdefault(sid, info)
            for sid in ("ContentDirectory", "ConnectionManager", "ScheduledRecording", "AVTransport",
                        "RenderingControl", "X-DVQ_RemoteControl"):
                self.assertIn("urn:upnp-org:serviceId:" + sid, ids)
            host.stop()

    def test_builtin_name_after_a_full_stop(self):
        with nh.Lab() as lab:
            a, b = lab.pair()
            host = lab.host(a, "--mode", "1", "--app-dir", lab.tmpdir("app"), "--name", "First")
            self.assertEqual(host.command("stop 1"), 0)
            self.assertEqual(host.command("roles"), 0)
            host.command("start 1")
            # the application directory went with the full stop too: the
            # least server role does not need it, the real one answers its code
            answers = nh.msearch(b, MS, mx=1, seconds=3)
            if answers:
                root = description(b, answers[0]["LOCATION"])
                self.assertEqual(device_field(root, "friendlyName"), "LumoraMediaServer")
            host.stop()


class TwoDevicesInOneProcess(unittest.TestCase):
    def test_stopping_one_leaves_the_other_answering(self):
        with nh.Lab() as lab:
            a, b = lab.pair()
            host = lab.host(a, "--mode", "1", "--mode", "2", "--app-dir", lab.tmpdir("app"))
            mac = mac_of(a, a.iface)
            answers = nh.msearch(b, "upnp:rootdevice", mx=1, seconds=3)
            locations = {h["USN"].split("::")[0]: h["LOCATION"] for h in answers}
            server, renderer = locations[udn_of("2222", mac)], locations[udn_of("1111", mac)]
            self.assertNotEqual(server, renderer)
            self.assertEqual(host.command("stop 2"), 0)
            self.assertEqual(host.command("roles"), 1)
            # the server still answers its description, SOAP and M-SEARCH
            self.assertEqual(description(b, server).find(".//%sUDN" % DEV_NS).text, udn_of("2222", mac))
            status, body = nh.soap(b, host.url("/upnp/service/ContentDirectory/cds_control"),
                                   "urn:schemas-upnp-org:service:ContentDirectory:1",
                                   "GetSystemUpdateID")
            self.assertIn(status, (200, 500))
            self.assertIn("Envelope", body)
            answers = nh.msearch(b, MS, mx=1, seconds=3)
            self.assertTrue([h for h in answers if udn_of("2222", mac) in h.get("USN", "")])
            answers = nh.msearch(b, MR, mx=1, seconds=3)
            self.assertFalse([h for h in answers if udn_of("1111", mac) in h.get("USN", "")])
            status, _, _ = b.curl(renderer)
            self.assertEqual(status, 404)
            host.stop()


if __name__ == "__main__":
    nh.main()
