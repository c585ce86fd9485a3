"""The controller's content cache reads real servers' pages: minidlna,
gerbera, rygel and this stack's own server share one tree made with ffmpeg,
each in its own namespace; a GUPnP control point saves every Browse page
of each and parses it with GUPnPAV's strict parser, the reference. The
cache's parser must make every object a record of the right kind (items
of classes it does not cache left out, the rest of the page kept), and the
cache database must give each back under its parent."""

import json
import os
import shutil
import sys
import tempfile
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "peers"))
import netharness as nh  # noqa: E402
import av_peers  # noqa: E402

PEER = os.path.join(nh.PEERS_DIR, "cache_pages_peer.py")
TOOL = os.path.join(os.environ.get("DLNA_BUILD_DIR", "build"), "tests", "cache_pages")
OWN_NAME = "CacheOwnServer"
MEDIA = {
    "music/song.mp3": ["-f", "lavfi", "-i", "sine=frequency=440:duration=2", "-metadata", "title=Song",
                       "-metadata", "artist=Artist", "-metadata", "album=Album", "-c:a", "libmp3lame"],
    "music/Tom & Jerry's \"best\".mp3": ["-f", "lavfi", "-i", "sine=frequency=660:duration=1", "-c:a", "libmp3lame"],
    "video/film.mp4": ["-f", "lavfi", "-i", "testsrc=size=160x120:rate=10:duration=2", "-c:v", "mpeg4"],
    "photos/red.jpg": ["-f", "lavfi", "-i", "color=c=red:s=64x48", "-frames:v", "1"],
    "photos/deeper/blue.png": ["-f", "lavfi", "-i", "color=c=blue:s=32x32", "-frames:v", "1"],
}
MEDIA_ITEMS = len(MEDIA)

# The cache's class table: exact classes, and their subclasses by prefix.
CLASSES = {
    "object.item.audioItem.musicTrack": 0x01, "object.item.audioItem": 0x01,
    "object.item.videoItem": 0x02, "object.item.videoItem.movie": 0x02,
    "object.item.imageItem.photo": 0x04, "object.item.imageItem": 0x04,
    "object.item.epgItem": 0x10, "object.item.pvr": 0x08, "object.item.download": 0x80,
    "object.item.videoItem.videoBroadcast": 0x20,
}


def expected_type(obj):
    if obj["kind"] == "container":
        return 0x40
    cls = obj["class"] or ""
    if cls in CLASSES:
        return CLASSES[cls]
    best = max((c for c in CLASSES if cls.startswith(c + ".")), key=len, default=None)
    return CLASSES[best] if best else None


class CachePagesOfRealServers(unittest.TestCase):
    def make_media(self, ns):
        base = "/dev/shm" if os.path.isdir("/dev/shm") else None
        self.base = tempfile.mkdtemp(prefix="cachepages-", dir=base)
        if "/tmp" in self.base:
            raise unittest.SkipTest("no media directory outside the scanner's filtered paths")
        root = os.path.join(self.base, "share")
        for relative, args in MEDIA.items():
            path = os.path.join(root, relative)
            os.makedirs(os.path.dirname(path), exist_ok=True)
            made = ns.run(["ffmpeg", "-hide_banner", "-loglevel", "error", "-nostdin", "-y"] + args + [path],
                          timeout=60)
            if made.returncode != 0:
                raise unittest.SkipTest("ffmpeg cannot make %s: %s" % (relative, made.stderr[-300:]))
        with open(os.path.join(root, "notes.txt"), "w") as f:
            f.write("not media\n")
        os.chmod(self.base, 0o755)
        return root

    def pages_of(self, ns, name, lab):
        outdir = lab.tmpdir("pages-" + name)
        res = ns.run([nh.PYTHON, PEER, ns.iface, name, outdir, str(MEDIA_ITEMS), "60"], timeout=120)
        lines = [l for l in res.stdout.splitlines() if l.strip()]
        self.assertTrue(lines, "peer for %s: %s" % (name, res.stderr[-2000:]))
        out = json.loads(lines[-1])
        self.assertNotIn("error", out, name)
        return out["result"]

    def check_server(self, name, device, walk, parsed, stored):
        self.assertGreaterEqual(walk["items"], MEDIA_ITEMS, "%s lists the shared media" % name)
        cached_ids = set()
        for page in walk["pages"]:
            ours = parsed[page["file"]]
            self.assertEqual(ours["ret"], 0, "%s %s" % (name, page["file"]))
            self.assertEqual(ours["add"], 0, "%s %s" % (name, page["file"]))
            by_id = {e["id"]: e for e in ours["entries"]}
            self.assertEqual(len(by_id), len(ours["entries"]), "one entry per object")
            wanted = {}
            for obj in page["objects"]:
                kind = expected_type(obj)
                if kind is None:
                    self.assertNotIn(obj["id"], by_id, "%s: %s of class %s is not cached" % (name, obj["id"], obj["class"]))
                    continue
                wanted[obj["id"]] = obj
                entry = by_id.get(obj["id"])
                self.assertIsNotNone(entry, "%s: %s (%s) parsed" % (name, obj["id"], obj["class"]))
                self.assertEqual(entry["type"], kind, "%s: %s" % (name, obj["id"]))
                self.assertEqual(entry["title"], obj["title"] or "", "%s: %s" % (name, obj["id"]))
                self.assertEqual(entry["class"], obj["class"] or "", "%s: %s" % (name, obj["id"]))
                self.assertEqual(entry["parent"], obj["parent"] or "", "%s: %s" % (name, obj["id"]))
                if obj["kind"] == "item" and obj["res"]:
                    first = obj["res"][0]
                    self.assertEqual(entry["res"], first["uri"] or "", "%s: %s" % (name, obj["id"]))
                    self.assertEqual(entry["size"], max(first["size"], 0), "%s: %s" % (name, obj["id"]))
            self.assertEqual(set(by_id), set(wanted), "%s: nothing beyond the page's objects" % name)
            cached_ids |= set(wanted)
        back = stored[device]
        self.assertEqual({o["id"] for o in back["stored"]}, cached_ids, "%s: the database gives back every object" % name)
        self.assertEqual(back["total"], len(cached_ids))
        titles = {o["id"]: (o["type"], o["title"]) for o in back["stored"]}
        for page in walk["pages"]:
            for e in parsed[page["file"]]["entries"]:
                self.assertEqual(titles[e["id"]], (e["type"], e["title"]), "%s: %s read back" % (name, e["id"]))

    def test_pages_of_minidlna_gerbera_rygel_and_our_server(self):
        with nh.Lab() as lab:
            crawler, mini_ns, gerbera_ns, rygel_ns, own_ns = lab.pair(5)
            root = self.make_media(crawler)
            try:
                av_peers.start_minidlna(lab, mini_ns, media=root)
                av_peers.start_gerbera(lab, gerbera_ns, media=root)
                av_peers.start_rygel(lab, rygel_ns, media=root)
                host = lab.host(own_ns, "--mode", "1", "--name", OWN_NAME, "--app-dir", lab.tmpdir("app"),
                                "--share", root)
                host.wait_line(r"^SHARED ", timeout=60)
                servers = [(av_peers.MINIDLNA_NAME, mini_ns), (av_peers.GERBERA_NAME, gerbera_ns),
                           (av_peers.RYGEL_NAME, rygel_ns), (OWN_NAME, own_ns)]
                walks, lines = {}, []
                for device, (name, _ns) in enumerate(servers, start=11):
                    walks[name] = self.pages_of(crawler, name, lab)
                    for page in walks[name]["pages"]:
                        lines.append("%d\t%d\t%s" % (device, page["returned"], page["file"]))
                listing = lab.tmpfile("pages.txt", "\n".join(lines) + "\n")
                res = crawler.run([TOOL, lab.tmpdir("cachedb"), listing], timeout=60)
                self.assertEqual(res.returncode, 0, res.stderr[-3000:])
                parsed, stored = {}, {}
                for line in res.stdout.splitlines():
                    if not line.startswith("{"):
                        continue
                    rec = json.loads(line)
                    if "page" in rec:
                        parsed[rec["page"]] = rec
                    else:
                        stored[rec["device"]] = rec
                for device, (name, _ns) in enumerate(servers, start=11):
                    with self.subTest(server=name):
                        self.check_server(name, device, walks[name], parsed, stored)
            finally:
                shutil.rmtree(self.base, ignore_errors=True)


if __name__ == "__main__":
    nh.main()
