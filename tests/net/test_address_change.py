"""An address change while the roles run: the box's veth address is moved,
the application says so (DlnaApiIpChange), and the server and renderer
run again on the new address: descriptions, SOAP, media URLs and
advertisements name it, and the old address answers nothing."""

import html
import os
import re
import shutil
import sys
import tempfile
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import netharness as nh  # noqa: E402

CDS = ("/upnp/service/ContentDirectory/cds_control", "urn:schemas-upnp-org:service:ContentDirectory:1")
AUDIO_ALL = "20"
NEW_ADDRESS = "169.254.100.11"


def browse_children(ns, base, object_id):
    status, body = nh.soap(ns, base + CDS[0], CDS[1], "Browse",
                           [("ObjectID", object_id), ("BrowseFlag", "BrowseDirectChildren"), ("Filter", "*"),
                            ("StartingIndex", "0"), ("RequestedCount", "0"), ("SortCriteria", "")])
    assert status == 200, (status, body)
    result = html.unescape(re.search(r"<Result>(.*)</Result>", body, re.S).group(1))
    return re.findall(r"<res [^>]*>([^<]+)</res>", result)


class AddressChange(unittest.TestCase):
    def test_every_role_runs_again_on_the_new_address(self):
        with nh.Lab() as lab:
            a, b = lab.pair()
            base_dir = tempfile.mkdtemp(prefix="ipchange-", dir="/dev/shm" if os.path.isdir("/dev/shm") else None)
            self.addCleanup(shutil.rmtree, base_dir, True)
            if "/tmp" in base_dir or "/temp" in base_dir:
                raise unittest.SkipTest("no media directory outside the scanner's filtered paths")
            share = os.path.join(base_dir, "share")
            os.makedirs(share)
            song = os.path.join(share, "song.mp3")
            made = a.run(["ffmpeg", "-hide_banner", "-loglevel", "error", "-nostdin", "-y", "-f", "lavfi", "-i",
                          "sine=frequency=440:duration=1", "-c:a", "libmp3lame", song], timeout=60)
            if made.returncode != 0:
                raise unittest.SkipTest("ffmpeg cannot make the fixture: " + made.stderr[-300:])
            host = lab.host(a, "--mode", "2", "--mode", "1", "--rui", "2", "--app-dir", lab.tmpdir("app"),
                            "--share", share)
            host.wait_line(r"^SHARED 0 ", timeout=60)
            old = "http://%s:%d" % (host.address, host.port)
            new = "http://%s:%d" % (NEW_ADDRESS, host.port)
            self.assertEqual(len(browse_children(b, old, AUDIO_ALL)), 1)
            roles = host.command("roles")
            self.assertEqual(roles, 1 | 2 | 16, "server, renderer and the Remote UI client device")

            # (Deleting a primary address takes the secondaries of its subnet along.)
            a.run(["ip", "addr", "del", host.address + "/24", "dev", a.iface], check=True)
            a.run(["ip", "addr", "add", NEW_ADDRESS + "/24", "dev", a.iface], check=True)
            listener = nh.SsdpListener(b, 4)
            self.assertEqual(host.command("ipchange"), 0)
            self.assertEqual(host.command("roles"), roles, "the same roles run")

            notify = [m for m in listener.result() if m["start"].startswith("NOTIFY")]
            alive = [m["h"].get("LOCATION", "") for m in notify if m["h"].get("NTS") == "ssdp:alive"]
            self.assertTrue(alive, "no advertisement after the change")
            self.assertTrue(all(loc.startswith(new + "/") for loc in alive), alive)
            for location in sorted(set(alive)):
                status, _, body = b.curl(location)
                self.assertEqual(status, 200, location)
                self.assertIn(b"<URLBase>%s/</URLBase>" % new.encode(), body)

            urls = browse_children(b, new, AUDIO_ALL)
            self.assertEqual(len(urls), 1, "the shared content is still there")
            self.assertTrue(urls[0].startswith(new + "/"), urls)
            status, _, body = b.curl(urls[0])
            self.assertEqual(status, 200)
            with open(song, "rb") as f:
                self.assertEqual(body, f.read())
            status, _, _ = b.curl(old + "/upnp/service/rootdev/0.xml", timeout=3)
            self.assertEqual(status, 0, "the old address answers nothing")
            self.assertEqual(host.command("ipchange"), 0, "an unchanged address changes nothing")
            self.assertEqual(host.stop(), 0)


if __name__ == "__main__":
    nh.main()
