"""The controller's own local files on a real network: pushed to a renderer
(SetAVTransportURI with the private file's URL and DIDL-Lite, served by the
controller's own web server) and uploaded to a remote media server, which
imports the file from that URL into the item CreateObject made."""

import hashlib
import os
import re
import shlex
import sys
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "peers"))
import netharness as nh  # noqa: E402
from dmc_host import device_ups  # noqa: E402

TARGET = "LocalFilesTarget"
CDS = ("/upnp/service/ContentDirectory/cds_control", "urn:schemas-upnp-org:service:ContentDirectory:1")
ELEMENTS = ('<DIDL-Lite xmlns="urn:schemas-upnp-org:metadata-1-0/DIDL-Lite/" '
            'xmlns:dc="http://purl.org/dc/elements/1.1/" xmlns:upnp="urn:schemas-upnp-org:metadata-1-0/upnp/">'
            '<item id="" parentID="DLNA.ORG_AnyContainer" restricted="0"><dc:title>pulled</dc:title>'
            '<upnp:class>object.item.audioItem.musicTrack</upnp:class></item></DIDL-Lite>')


class LocalFiles(unittest.TestCase):
    def test_push_to_a_renderer_and_upload_to_a_server(self):
        with nh.Lab() as lab:
            ctl_ns, target_ns = lab.pair()
            target_app = lab.tmpdir("target")
            target = lab.host(target_ns, "--mode", "1", "--mode", "2", "--name", TARGET, "--app-dir", target_app)
            ctl = lab.host(ctl_ns, "--option", "2", "--app-dir", lab.tmpdir("ctl"))
            song = os.path.join(lab.tmpdir("local"), "song.mp3")
            body = b"ID3" + os.urandom(300000)
            with open(song, "wb") as f:
                f.write(body)

            def ids():
                found = {(kind, name): dev_id for kind, dev_id, name, _, _ in device_ups(ctl)}
                if {(0, TARGET), (1, TARGET)} <= set(found):
                    return found
                ctl.command("msearch")
                return None
            found = nh.wait_until(ids, 40, interval=3, what="the target's server and renderer")
            server, renderer = found[(0, TARGET)], found[(1, TARGET)]

            mark = ctl.mark()
            self.assertEqual(ctl.command("dmc-play-local %d 0 %s" % (renderer, song)), 0)
            url = ctl.wait_line(r"^LOCAL-URL ", start=mark).split(" ", 1)[1]
            self.assertRegex(url, r"^http://%s:\d+/upnp/service/local/\d+/\d+/\d+\.mp3$" % re.escape(ctl_ns.address))
            seen = nh.wait_until(lambda: [shlex.split(l)[2:] for l in target.callbacks("DMR_SET_MEDIA_URI")], 5,
                                 what="the URI at the renderer")
            self.assertIn(url, seen[-1])
            self.assertTrue(any("<dc:title>song</dc:title>" in w for w in seen[-1]), seen[-1])
            status, _, got = target_ns.curl(url)
            self.assertEqual((status, got), (200, body), "the controller's web server serves the file")
            self.assertEqual(ctl.command("dmc-next-local %d 0 %s" % (renderer, song)), 0)
            self.assertEqual(ctl.command("dmc-play-local %d 0 %s" % (renderer, "/no/such/file.mp3")), 1)
            self.assertEqual(ctl.command("dmc-play-local %d 0 %s" % (renderer, "x" * 1100)), 1000)

            mark = ctl.mark()
            self.assertEqual(ctl.command("dmc-upload-local %d DLNA.ORG_AnyContainer %s %s" % (server, song, ELEMENTS)),
                             0)
            tid = shlex.split(ctl.wait_line(r"^DMC-OUT upload ", start=mark))[2]

            def completed():
                status, out = nh.soap(ctl_ns, target.url(CDS[0]), CDS[1], "GetTransferProgress",
                                      [("TransferID", tid)])
                return "<TransferStatus>COMPLETED</TransferStatus>" in out
            nh.wait_until(completed, 20, interval=0.2, what="the import")
            with open(os.path.join(target_app, "LuMoraDmsDefaultUploadDir", "pulled.mp3"), "rb") as f:
                self.assertEqual(hashlib.sha256(f.read()).digest(), hashlib.sha256(body).digest())


if __name__ == "__main__":
    nh.main()
