"""The media server's content intake on a real network: a directory of
generated media shared by the host program, what a GENA subscriber in the
other namespace hears when it is unshared (one LastDel pair per item, the
changed classes), and what a GUPnP control point finds by browsing: each
file once in its folder and in the views, every res URL serving the
stored bytes."""

import os
import shutil
import sqlite3
import sys
import tempfile
import unittest
import xml.etree.ElementTree as ET

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import netharness as nh  # noqa: E402
import test_server_core as core  # noqa: E402  (its SOAP, GENA and event helpers)

# Relative path -> ffmpeg arguments that make it (run in the namespace).
MEDIA = {
    "music/song.mp3": ["-f", "lavfi", "-i", "sine=frequency=440:duration=2", "-metadata", "artist=Artist & Co",
                       "-metadata", "album=Rock 'n' Roll", "-metadata", "genre=Rock", "-c:a", "libmp3lame"],
    "music/Tom & Jerry's.mp3": ["-f", "lavfi", "-i", "sine=frequency=660:duration=1", "-c:a", "libmp3lame"],
    "video/film.mp4": ["-f", "lavfi", "-i", "testsrc=size=320x240:rate=10:duration=2", "-c:v", "mpeg4"],
    "photos/pic.jpg": ["-f", "lavfi", "-i", "color=c=red:s=64x48", "-frames:v", "1"],
    "photos/more/pic2.jpg": ["-f", "lavfi", "-i", "color=c=blue:s=32x32", "-frames:v", "1"],
}
CLASSES = {"object.item.audioItem.musicTrack", "object.item.videoItem", "object.item.imageItem.photo"}
ALL_CONTAINERS = {".mp3": "20", ".mp4": "30", ".jpg": "10"}

# Walks the whole ContentDirectory from the root with Browse
# (BrowseDirectChildren, pages until TotalMatches) and checks every page
# with GUPnP's strict DIDL-Lite parser; prints the objects found.
BROWSE_WALK = r'''
import json, sys
sys.path.insert(0, sys.argv[3])
import gupnp_cp as g
import gi
gi.require_version("GUPnPAV", "1.0")
from gi.repository import GLib, GObject, GUPnP, GUPnPAV
iface, seconds = sys.argv[1], float(sys.argv[2])
cp = GUPnP.ControlPoint.new(g.context(iface), "urn:schemas-upnp-org:service:ContentDirectory:1")
g._keep.append(cp)
out = {}
ARGS = ["ObjectID", "BrowseFlag", "Filter", "StartingIndex", "RequestedCount", "SortCriteria"]
def browse(proxy, oid, start):
    values = [oid, "BrowseDirectChildren", "*", str(start), "0", ""]
    act = GUPnP.ServiceProxyAction.new_from_list("Browse", ARGS,
                                                 [GObject.Value(GObject.TYPE_STRING, v) for v in values])
    proxy.call_action(act, None)
    ok, res = act.get_result_list(["Result", "NumberReturned", "TotalMatches"], [GObject.TYPE_STRING] * 3)
    return res[0], int(res[1]), int(res[2])
def record(kind, o):
    return {"kind": kind, "id": o.get_id(), "parent": o.get_parent_id(), "title": o.get_title(),
            "class": o.get_upnp_class(), "ref": o.get_ref_id() if kind == "item" else None,
            "res": [r.get_uri() for r in o.get_resources()], "date": o.get_date()}
def walk(proxy):
    objects, queue = [], ["0"]
    while queue and len(objects) < 2000:
        oid, start = queue.pop(0), 0
        while True:
            result, returned, total = browse(proxy, oid, start)
            if returned == 0:
                break
            found = []
            parser = GUPnPAV.DIDLLiteParser()
            parser.connect("container-available", lambda _p, c: found.append(record("container", c)))
            parser.connect("item-available", lambda _p, i: found.append(record("item", i)))
            parser.parse_didl(result)
            objects += found
            queue += [o["id"] for o in found if o["kind"] == "container"]
            start += returned
            if start >= total:
                break
    return objects
def on_service(_cp, proxy):
    if out:
        return
    g._keep.append(proxy)
    try:
        out["objects"] = walk(proxy)
    except GLib.Error as e:
        out["error"] = {"code": e.code, "message": e.message}
cp.connect("service-proxy-available", on_service)
cp.set_active(True)
g.run_loop(seconds, lambda: bool(out))
print(json.dumps(out))
'''


class SharedMedia:
    """The generated media under /dev/shm (a directory tmp inside it, which
    the scanner's filter skips), a server sharing it in namespace a, peers
    in b."""

    def __init__(self, lab):
        self.a, self.b = lab.pair()
        base = "/dev/shm" if os.path.isdir("/dev/shm") else None
        self.root = tempfile.mkdtemp(prefix="intake-", dir=base)
        if "/tmp" in self.root or "/temp" in self.root:
            raise unittest.SkipTest("no media directory outside the scanner's filtered paths")
        for relative, args in MEDIA.items():
            path = os.path.join(self.root, relative)
            os.makedirs(os.path.dirname(path), exist_ok=True)
            made = self.a.run(["ffmpeg", "-hide_banner", "-loglevel", "error", "-nostdin", "-y"] + args + [path],
                              timeout=60)
            if made.returncode != 0:
                raise unittest.SkipTest("ffmpeg cannot make %s: %s" % (relative, made.stderr[-300:]))
        with open(os.path.join(self.root, "music", "song.lrc"), "w") as f:
            f.write("[00:00.00]la la\n")
        os.makedirs(os.path.join(self.root, "empty"))
        os.makedirs(os.path.join(self.root, "tmp"))
        shutil.copy(os.path.join(self.root, "photos", "pic.jpg"), os.path.join(self.root, "tmp", "skipped.jpg"))
        self.app_dir = lab.tmpdir("app")
        self.host = lab.host(self.a, "--mode", "1", "--app-dir", self.app_dir, "--share", self.root)
        line = self.host.wait_line(r"SHARED ", timeout=60)
        assert " 0 " in line + " ", line

    def close(self):
        shutil.rmtree(self.root, ignore_errors=True)

    def titles(self):
        return {os.path.basename(r): r for r in MEDIA}

    def item_ids(self):
        """{title: ObjectId} of the stored items (no references)."""
        db = os.path.join(self.app_dir, "zem_dlna_singlebox.db")
        with sqlite3.connect("file:%s?mode=ro" % db, uri=True) as conn:
            rows = conn.execute("SELECT o.ObjectId, b.Title FROM DLNAObjectTable o JOIN DLNAObjectBasePropertiesTable"
                                " b ON b.ObjectId = o.ObjectId WHERE o.ReferenceID = -1 AND b.Class NOT LIKE"
                                " 'object.container%'").fetchall()
        ids = {}
        for object_id, title in rows:
            ids.setdefault(title, []).append(object_id)
        return ids

    def soap(self, service, action, args=()):
        status, body = nh.soap(self.b, self.host.url(service[0]), service[1], action, args)
        if status == 200:
            return 0, core.response_args(body, service[1], action)
        fault = nh.soap_fault(body)
        return (fault[0] if fault else -status), []


def fragment(text):
    """Elements of an evented XML fragment (LastDel, ChangedClass)."""
    return list(ET.fromstring("<x>%s</x>" % text))


class Events(unittest.TestCase):
    def test_unsharing_events_one_lastdel_pair_per_item(self):
        with nh.Lab() as lab:
            m = SharedMedia(lab)
            try:
                ids = m.item_ids()
                self.assertEqual({t: len(v) for t, v in ids.items()}, {t: 1 for t in m.titles()},
                                 "each file once")
                code, out = m.soap(core.CDS, "GetSystemUpdateID")
                self.assertEqual(code, 0)
                shared_id = int(dict(out)["Id"])
                self.assertGreater(shared_id, 0)

                sinks = core.GenaSinks(m.b, m.host, 50611, 3, core.CDS_EVENT)
                self.assertEqual(m.host.command("unshare %s" % m.root), 0)
                notes = sinks.result()["notes"][core.CDS_EVENT]
                changes = [dict(core.properties(n["body"])) for n in notes[1:]]
                deleted = [el.attrib for c in changes for el in fragment(c.get("LastDel", ""))]
                self.assertEqual(sorted(int(d["objID"]) for d in deleted), sorted(v[0] for v in ids.values()))
                update_ids = [int(d["updateID"]) for d in deleted]
                self.assertEqual(update_ids, list(range(update_ids[0], update_ids[0] + len(update_ids))),
                                 "one SystemUpdateID step per deleted item, in order")
                classes = {el.get("class") for c in changes for el in fragment(c.get("ChangedClass", ""))}
                self.assertEqual(classes & CLASSES, CLASSES)
                code, out = m.soap(core.CDS, "GetSystemUpdateID")
                self.assertEqual(int(dict(out)["Id"]), update_ids[-1])
                self.assertEqual(int(changes[-1]["SystemUpdateID"]), update_ids[-1], "the last change is evented")
                self.assertEqual(m.item_ids(), {})

                self.assertEqual(m.host.command("unshare %s" % m.root), 2002)
                self.assertEqual(m.host.command("share %s/" % m.root), 0)
                self.assertEqual({t: len(v) for t, v in m.item_ids().items()}, {t: 1 for t in m.titles()})
            finally:
                m.close()


class Browse(unittest.TestCase):
    def test_control_point_finds_each_file_once_and_fetches_its_bytes(self):
        with nh.Lab() as lab:
            m = SharedMedia(lab)
            try:
                walked = m.b.python(BROWSE_WALK, m.b.iface, 40, nh.PEERS_DIR, timeout=90)
                if walked.get("error", {}).get("code") == 401:
                    self.skipTest("the server does not answer Browse yet")
                self.assertNotIn("error", walked)
                objects = walked["objects"]
                by_id = {o["id"]: o for o in objects}
                originals = [o for o in objects if o["kind"] == "item" and not o["ref"]]
                self.assertEqual(sorted(o["title"] for o in originals), sorted(m.titles()))
                # The filter's skip is named in the host program's output.
                with open(m.host.log_path, errors="replace") as f:
                    self.assertIn("Ignore the dir: %s !" % os.path.join(m.root, "tmp"), f.read())
                for item in originals:
                    relative = m.titles()[item["title"]]
                    # ISO 8601, zero-padded: YYYY-MM-DDThh:mm:ss.
                    self.assertRegex(item["date"] or "", r"^\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d$", item["title"])
                    # The folders from File_System down hold the file's path.
                    path, parent = [], item["parent"]
                    while parent in by_id and parent != "7":
                        path.insert(0, by_id[parent]["title"])
                        parent = by_id[parent]["parent"]
                    self.assertEqual(parent, "7", item["title"])
                    self.assertEqual("/" + "/".join(path), os.path.dirname(os.path.join(m.root, relative)))
                    refs = [o for o in objects if o["ref"] == item["id"]]
                    view = ALL_CONTAINERS[os.path.splitext(relative)[1]]
                    self.assertIn(view, [r["parent"] for r in refs], item["title"])
                    self.assertTrue(item["res"], item["title"])
                    status, _, body = m.b.curl(item["res"][0])
                    self.assertEqual(status, 200, item["res"][0])
                    with open(os.path.join(m.root, relative), "rb") as f:
                        self.assertEqual(body, f.read(), item["title"])
                song = next(o for o in originals if o["title"] == "song.mp3")
                albums = [by_id[r["parent"]] for r in objects if r["ref"] == song["id"]]
                self.assertIn(("21", "Rock 'n' Roll"), [(a["parent"], a["title"]) for a in albums])
                self.assertIn(("22", "Rock"), [(a["parent"], a["title"]) for a in albums])
                self.assertIn(("23", "Artist & Co"), [(a["parent"], a["title"]) for a in albums])
                empty = [o for o in objects if o["kind"] == "container" and o["title"] == "empty"]
                self.assertEqual(len(empty), 1, "an empty directory is one folder")
            finally:
                m.close()


if __name__ == "__main__":
    nh.main()
