"""Browse and the media server's web forms on a real network: a GUPnP
control point in another namespace walks the whole tree of a server that
shares generated photos, music and video (pages that GUPnPAV parses, that
count what they hold and add up to TotalMatches), fetches every res URL
with GET, HEAD and a Range request, sees titles with XML's special
characters intact, and finds that a Filter belongs to its request. A
channel URL streams chunked from the host program's stream callbacks, and
a photo above the compress threshold is served as the host program's small
copy, handed back at close."""

import json
import os
import shutil
import sqlite3
import sys
import tempfile
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import netharness as nh  # noqa: E402

PEER = os.path.join(nh.PEERS_DIR, "browse_peer.py")
# A title with every XML special character and a control character, as a
# file name (the scanner titles files by their names).
SPECIAL = "Tom & Jerry <\"1\"> 'x'\x01.mp3"
SPECIAL_PARSED = "Tom & Jerry <\"1\"> 'x'.mp3"
MEDIA = {
    "music/song.mp3": ["-f", "lavfi", "-i", "sine=frequency=440:duration=2", "-c:a", "libmp3lame"],
    "music/" + SPECIAL: ["-f", "lavfi", "-i", "sine=frequency=660:duration=1", "-c:a", "libmp3lame"],
    "video/film.mp4": ["-f", "lavfi", "-i", "testsrc=size=320x240:rate=10:duration=2", "-c:v", "mpeg4"],
    "photos/small.jpg": ["-f", "lavfi", "-i", "color=c=red:s=64x48", "-frames:v", "1"],
    "photos/large.jpg": ["-f", "lavfi", "-i", "testsrc=size=1920x1080", "-frames:v", "1", "-q:v", "1"],
}
COPY = "copy-of-large.jpg"  # beside the share: the host's "small copy"
CHANNEL_ID = 900000


class Server:
    """The generated media (outside any "/tmp" path: the scanner skips
    those), the host program sharing it in namespace a, peers in b."""

    def __init__(self, lab):
        self.a, self.b = lab.pair()
        base = "/dev/shm" if os.path.isdir("/dev/shm") else None
        self.base = tempfile.mkdtemp(prefix="browse-", dir=base)
        if "/tmp" in self.base or "/temp" in self.base:
            raise unittest.SkipTest("no media directory outside the scanner's filtered paths")
        self.root = os.path.join(self.base, "share")
        for relative, args in MEDIA.items():
            path = os.path.join(self.root, relative)
            os.makedirs(os.path.dirname(path), exist_ok=True)
            made = self.a.run(["ffmpeg", "-hide_banner", "-loglevel", "error", "-nostdin", "-y"] + args + [path],
                              timeout=60)
            if made.returncode != 0:
                raise unittest.SkipTest("ffmpeg cannot make %s: %s" % (relative, made.stderr[-300:]))
        shutil.copy(os.path.join(self.root, "photos", "small.jpg"), os.path.join(self.base, COPY))
        self.app_dir = lab.tmpdir("app")
        self.host = lab.host(self.a, "--mode", "1", "--app-dir", self.app_dir, "--share", self.root)
        line = self.host.wait_line(r"^SHARED ", timeout=60)
        assert line.startswith("SHARED 0 "), line

    def close(self):
        shutil.rmtree(self.base, ignore_errors=True)

    def file(self, relative):
        with open(os.path.join(self.root, relative), "rb") as f:
            return f.read()

    def peer(self, *args, timeout=90):
        res = self.b.run([nh.PYTHON, PEER] + [str(a) for a in args], timeout=timeout)
        lines = [l for l in res.stdout.splitlines() if l.strip()]
        if res.returncode != 0 or not lines:
            raise AssertionError("peer failed (%d):\n%s\n%s" % (res.returncode, res.stdout, res.stderr[-3000:]))
        out = json.loads(lines[-1])
        if "error" in out:
            raise AssertionError("peer: %s" % out["error"])
        return out["result"]

    def add_channel(self):
        """A channel row as the application's TV writer stores one (that
        writer comes with the pushed TV objects), written into the file."""
        url = self.host.url("/upnp/service/channel/%d" % CHANNEL_ID)
        db = os.path.join(self.app_dir, "zem_dlna_singlebox.db")
        with sqlite3.connect(db, timeout=10) as conn:
            i = CHANNEL_ID
            conn.execute("INSERT INTO DLNAObjectTable VALUES(?, 5, -1, 'DLNAItemsALLTable')", (i,))
            conn.execute("INSERT INTO DLNAObjectBasePropertiesTable VALUES(?, 'News & Weather', "
                         "'object.item.videoItem.videoBroadcast', 0, 0, 1)", (i,))
            conn.execute("INSERT INTO DLNAItemsALLTable VALUES(?, 7, 1, 'DLNAVideoItemTable')", (i,))
            conn.execute("INSERT INTO DLNAVideoItemTable (ObjectId, TargetTableType) "
                         "VALUES(?, 'DLNAVideoBroadcastItemTable')", (i,))
            conn.execute("INSERT INTO DLNAVideoBroadcastItemTable (ObjectId, Id, ChannelNr, ChannelName, "
                         "ChannelIcon, ChannelId, ChannelIdType, VideoUri, MimeType, ResContentSource) "
                         "VALUES(?, '42', 7, 'News', '', 7, 'DIGITAL', ?, "
                         "'http-get:*:video/mpeg:DLNA.ORG_PN=MPEG_TS_SD_EU', 1)", (i, url))
        return url


def content_type(headers):
    return headers.get("content-type", "").split(";")[0].strip()


class BrowseOverTheNetwork(unittest.TestCase):
    def test_walk_fetch_filters_streams_and_photo_copies(self):
        with nh.Lab() as lab:
            s = Server(lab)
            try:
                channel_url = s.add_channel()
                walked = s.peer("walk", s.b.iface, 3, 60)
                self.check_pages(walked)
                objects = walked["objects"]
                items = [o for o in objects if o["kind"] == "item"]
                titles = {o["title"] for o in items}
                self.assertIn(SPECIAL_PARSED, titles, "special characters arrive intact, the control dropped")
                self.assertIn("News & Weather", titles)
                self.check_resources(s, items)
                self.check_filters(s, objects)
                self.check_channel(s, channel_url)
                self.check_photo_copy(s, items)
            finally:
                s.close()

    def check_pages(self, walked):
        for oid, pages in walked["pages"].items():
            for p in pages:
                self.assertEqual(p["returned"], p["parsed"], "container %s: NumberReturned" % oid)
            self.assertEqual(sum(p["returned"] for p in pages), pages[-1]["total"],
                             "container %s: the pages add up to TotalMatches" % oid)
            self.assertEqual(len({p["update"] for p in pages}), 1, oid)
        self.assertEqual(walked["pages"]["0"][-1]["total"], 8, "the root's eight containers")
        self.assertEqual([p["returned"] for p in walked["pages"]["0"]], [3, 3, 2], "pages of three")

    def check_resources(self, s, items):
        files = {os.path.basename(r): r for r in MEDIA}
        seen = 0
        for item in items:
            relative = files.get(item["title"])
            if not relative or not item["res"]:
                continue
            seen += 1
            res = item["res"][0]
            body = s.file(relative)
            status, headers, got = s.b.curl(res["uri"])
            self.assertEqual((status, got), (200, body), item["title"])
            self.assertEqual(res["size"], len(body), "size attribute: %s" % item["title"])
            self.assertEqual(content_type(headers), res["mime"], item["title"])
            self.assertIn("contentfeatures.dlna.org", headers, item["title"])
            status, headers, _ = s.b.curl("-I", res["uri"])
            self.assertEqual(status, 200, "HEAD " + item["title"])
            self.assertEqual(int(headers.get("content-length", -1)), len(body), "HEAD " + item["title"])
            self.assertEqual(content_type(headers), res["mime"], "HEAD " + item["title"])
            status, headers, got = s.b.curl("-r", "1-4", res["uri"])
            self.assertEqual((status, got), (206, body[1:5]), "Range " + item["title"])
        self.assertGreaterEqual(seen, len(MEDIA), "every file's original and its references")

    def check_filters(self, s, objects):
        music = next(o["parent"] for o in objects if o["title"] == "song.mp3" and o["parent"] != "20"
                     and o["kind"] == "item")
        out = s.peer("filters", s.b.iface, music, "dc:title,res@size;dc:title;res@protocolInfo;*", 40)
        self.assertEqual([(f["filter"], f["items"]) for f in out],
                         [("dc:title,res@size", 2), ("dc:title", 2), ("res@protocolInfo", 2), ("*", 2)])
        self.assertEqual(out[0]["res"], [True, True])
        self.assertEqual(out[0]["size"], [True, True])
        self.assertEqual(out[1]["res"], [False, False], "the earlier res@size does not leak into this request")
        self.assertEqual(out[2]["res"], [True, True])
        self.assertEqual(out[2]["size"], [False, False])
        self.assertEqual(out[3]["size"], [True, True])

    def check_channel(self, s, url):
        self.assertEqual(s.host.command("dms-stream 50000"), 0)
        mark = s.host.mark()
        status, headers, body = s.b.curl(url)
        self.assertEqual(status, 200)
        self.assertEqual(headers.get("transfer-encoding", "").lower(), "chunked")
        self.assertNotIn("content-length", headers)
        self.assertEqual(content_type(headers), "video/mpeg")
        self.assertEqual(body, bytes(ord("a") + i % 26 for i in range(50000)))
        opened = s.host.wait_line(r"^CB DMS_OPEN_MEDIA ", start=mark)
        instance = opened.split()[2]
        self.assertIn('"%s"' % url, opened, "the stored resource reaches the application")
        s.host.wait_line(r"^CB DMS_CLOSE_MEDIA %s " % instance, start=mark)

    def check_photo_copy(self, s, items):
        large = next(o for o in items if o["title"] == "large.jpg" and o["res"])
        small = next(o for o in items if o["title"] == "small.jpg" and o["res"])
        large_bytes = s.file("photos/large.jpg")
        copy_path = os.path.join(s.base, COPY)
        with open(copy_path, "rb") as f:
            copy_bytes = f.read()
        self.assertGreater(len(large_bytes), 20000)
        self.assertEqual(s.host.command("dms-compress-size 20000"), 0)
        self.assertEqual(s.host.command("dms-photo-copy %s" % copy_path), 0)
        mark = s.host.mark()
        status, headers, body = s.b.curl(large["res"][0]["uri"])
        self.assertEqual((status, body), (200, copy_bytes), "the small copy is served")
        self.assertEqual(content_type(headers), "image/jpeg")
        self.assertIn("JPEG_SM", headers.get("contentfeatures.dlna.org", ""))
        s.host.wait_line(r'^CB DMS_RELEASE_COMPRESS_PICTURE "%s" 1$' % copy_path, start=mark)
        status, _, body = s.b.curl(small["res"][0]["uri"])
        self.assertEqual((status, body), (200, s.file("photos/small.jpg")), "below the threshold: the photo")


if __name__ == "__main__":
    nh.main()
