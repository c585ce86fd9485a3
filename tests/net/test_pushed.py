"""The application's own content on a real network: the host program
pushes a channel group with two channels, EPG events, a download, a
recording and a photo album; a GUPnP control point in the other namespace
browses ChannelGroup, EPG, Download and PVR and the album, parsed by
GUPnPAV, and finds every object once; each channel, recording and download
URL streams through the stream bridge exactly the bytes the host's Unix
socket serves (a checksum of several MB), with Range where the length is
known; after the server moves to another address the URLs that peers get
still work. The vendor album actions and MoveObject are answered through
SOAP with the host's callbacks."""

import hashlib
import os
import sqlite3
import sys
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import netharness as nh  # noqa: E402

PEER = os.path.join(nh.PEERS_DIR, "browse_peer.py")
CDS = ("/upnp/service/ContentDirectory/cds_control", "urn:schemas-upnp-org:service:ContentDirectory:1")
SIZE = 5 * 1024 * 1024 + 321
MOVED = "169.254.101.1"  # another subnet: removing the old address keeps it
PEER_MOVED = "169.254.101.2"


def sha(data):
    return hashlib.sha256(data).hexdigest()


class Box:
    def __init__(self, lab):
        self.lab = lab
        self.a, self.b = lab.pair()
        self.stream = os.path.join(lab.tmpdir("stream"), "stream.ts")
        with open(self.stream, "wb") as f:
            f.write(os.urandom(SIZE))
        with open(self.stream, "rb") as f:
            self.bytes = f.read()
        self.app_dir = lab.tmpdir("app")
        self.host = lab.host(self.a, "--mode", "1", "--app-dir", self.app_dir)
        self.push()

    def command(self, line):
        return self.host.command(line)

    def push(self):
        assert self.command("dms-stream-source %s" % self.stream) == 0
        channels = self.lab.tmpfile("channels.txt", "\n".join([
            "id=7", "channelnr=21", "channelname=Sport & News <1>", "channelgroupid=3",
            "channelgroupname=Sports", "rescontentsource=1", "--",
            "id=8", "channelnr=22", "channelname=Movies 'late'", "channelgroupid=3",
            "channelgroupname=Sports", "rescontentsource=1", ""]))
        assert self.command("dms-push-file channel %s" % channels) == 0
        events = self.lab.tmpfile("events.txt", "\n".join([
            "id=100", "title=Final tonight", "channelnr=21", "channelname=Sport & News <1>",
            "programtitle=Final", "programid=P1", "scheduledstarttime=2026-12-29",
            "scheduledendtime=2026-12-29", "channelidtype=1", "rescontentsource=1", "genre=Sport", "--",
            "id=101", "title=Highlights", "channelnr=21", "channelname=Sport & News <1>",
            "programtitle=Highlights", "programid=P2", "scheduledstarttime=2026-12-30",
            "scheduledendtime=2026-12-30", "channelidtype=1", "rescontentsource=1", ""]))
        assert self.command("dms-push-file epg %s" % events) == 0
        assert self.command("dms-push download id=200 filepath=%s size=%d mimetype=http-get:*:video/mpeg:* "
                            "xdmrtype=TV programtitle=Downloaded%%20film appmetadata=m "
                            "xdatetime=2026-12-29" % (self.stream, SIZE)) == 0
        assert self.command("dms-push pvr id=300 title=Recorded%%20final filepath=%s size=%d "
                            "mimetype=http-get:*:video/mpeg:* scheduleid=S1 createtime=2026-12-29 "
                            "contenttype=1 description=en|Final|The%%20final" % (self.stream, SIZE)) == 0
        assert self.command("dms-album-add Holiday%20Trip") == 0

    def walk(self):
        res = self.b.run([nh.PYTHON, PEER, "walk", self.b.iface, "50", "60"], timeout=90)
        lines = [l for l in res.stdout.splitlines() if l.strip()]
        import json
        out = json.loads(lines[-1]) if lines else {"error": res.stderr[-2000:]}
        if "error" in out:
            raise AssertionError("peer: %s" % out["error"])
        return out["result"]["objects"]

    def soap(self, action, args=()):
        status, body = nh.soap(self.b, self.host.url(CDS[0]), CDS[1], action, args)
        fault = nh.soap_fault(body)
        return (fault[0] if fault else 0) if status in (200, 500) else -status


class PushedContent(unittest.TestCase):
    def test_pushed_objects_streams_address_change_and_album_actions(self):
        with nh.Lab() as lab:
            box = Box(lab)
            objects = box.walk()
            ids = [o["id"] for o in objects]
            self.assertEqual(len(ids), len(set(ids)), "every object once")
            by_parent = {}
            for o in objects:
                by_parent.setdefault(o["parent"], []).append(o)

            groups = by_parent.get("5", [])
            self.assertEqual([(g["title"], g["class"]) for g in groups],
                             [("channelGroup", "object.container.channelGroup")])
            channels = sorted(by_parent.get(groups[0]["id"], []), key=lambda o: o["title"])
            self.assertEqual([c["title"] for c in channels], ["Movies 'late'", "Sport & News <1>"])
            epg = by_parent.get("6", [])
            self.assertEqual([(e["title"], e["class"]) for e in epg],
                             [("Sport & News <1>", "object.container.epgContainer")])
            events = sorted(o["title"] for o in by_parent.get(epg[0]["id"], []))
            self.assertEqual(events, ["Final tonight", "Highlights"])
            downloads = by_parent.get("8", [])
            self.assertEqual([d["title"] for d in downloads], ["Downloaded film"])
            recordings = by_parent.get("9", [])
            self.assertEqual([r["title"] for r in recordings], ["Recorded final"])
            self.assertEqual([a["title"] for a in by_parent.get("11", [])], ["Holiday Trip"])
            video_all = [o for o in by_parent.get("30", []) if o["class"].endswith("videoBroadcast")]
            self.assertEqual(len(video_all), 2, "each channel referenced in Video_All")

            for obj in channels + recordings + downloads:
                self.check_stream(box, obj, ranged=obj not in channels)
            self.check_album_actions(box, downloads[0]["id"], recordings[0]["id"])
            self.check_address_change(box, channels[0]["id"])

    def check_stream(self, box, obj, ranged):
        url = obj["res"][0]["uri"]
        mark = box.host.mark()
        status, headers, body = box.b.curl(url, timeout=60)
        self.assertEqual(status, 200, obj["title"])
        self.assertEqual((len(body), sha(body)), (SIZE, sha(box.bytes)), "%s streams the socket's bytes" % url)
        box.host.wait_line(r"^CB STREAM_OPEN ", start=mark)
        box.host.wait_line(r"^CB STREAM_CLOSE ", start=mark)
        if ranged:
            status, headers, body = box.b.curl("-r", "1000000-1999999", url, timeout=60)
            self.assertEqual((status, sha(body)), (206, sha(box.bytes[1000000:2000000])), "Range of %s" % url)

    def check_album_actions(self, box, download_id, recording_id):
        mark = box.host.mark()
        self.assertEqual(box.soap("X_AddContainer", [("AlbumName", "Trip &amp; Co")]), 0)
        box.host.wait_line(r'^CB DMS_ADD_CONTAINER "Trip & Co"$', start=mark)
        self.assertEqual(box.soap("X_UpdateContainer", [("AlbumName", "Trip"), ("AlbumNewName", "Tour")]), 0)
        box.host.wait_line(r'^CB DMS_UPDATE_CONTAINER "Trip" "Tour"$', start=mark)
        self.assertEqual(box.soap("X_DeleteContainer", [("AlbumName", "Tour")]), 0)
        box.host.wait_line(r'^CB DMS_DELETE_CONTAINER "Tour"$', start=mark)
        self.assertEqual(box.soap("X_UpdateItem", [("AlbumName", "Tour"),
                                                   ("ObjectIdsList", "%s,%s" % (download_id, recording_id)),
                                                   ("ItemInOut", "1")]), 0)
        box.host.wait_line(r'^CB DMS_UPDATE_ITEM "Tour" "200,300" 1$', start=mark)
        self.assertEqual(box.soap("X_UpdateItem", [("AlbumName", "Tour"), ("ObjectIdsList", "5"),
                                                   ("ItemInOut", "1")]), 500, "a container has no application id")
        self.assertEqual(box.soap("X_UpdateContainer", [("AlbumName", "Tour")]), 402)
        self.assertEqual(box.soap("MoveObject", [("ObjectID", download_id), ("NewParentID", "9")]), 602)
        self.assertEqual(box.command("dms-fail DMS_ADD_CONTAINER"), 0)
        self.assertEqual(box.soap("X_AddContainer", [("AlbumName", "x")]), 805)
        self.assertEqual(box.command("dms-fail none"), 0)

    def check_address_change(self, box, channel_id):
        stored = self.stored_url(box, channel_id)
        self.assertIn("//%s:%d/" % (box.host.address, box.host.port), stored)
        self.assertEqual(box.command("stop 1"), 0)
        nh._sh(["ip", "-n", box.a.name, "addr", "add", MOVED + "/24", "dev", box.a.iface])
        nh._sh(["ip", "-n", box.a.name, "addr", "del", box.a.address + "/24", "dev", box.a.iface])
        nh._sh(["ip", "-n", box.b.name, "addr", "add", PEER_MOVED + "/24", "dev", box.b.iface])
        port = box.host.port + 1
        self.assertEqual(box.command("netif %s %d" % (box.a.iface, port)), 0)
        self.assertEqual(box.command("start 1"), 0, box.host.log()[-3000:])
        self.assertEqual(self.stored_url(box, channel_id), stored, "the stored URL stays as the caller wrote it")
        objects = box.walk()
        channel = next(o for o in objects if o["id"] == channel_id)
        url = channel["res"][0]["uri"]
        self.assertTrue(url.startswith("http://%s:%d/" % (MOVED, port)), url)
        status, _, body = box.b.curl(url, timeout=60)
        self.assertEqual((status, sha(body)), (200, sha(box.bytes)), "the channel still streams after the move")

    def stored_url(self, box, channel_id):
        db = os.path.join(box.app_dir, "zem_dlna_singlebox.db")
        with sqlite3.connect("file:%s?mode=ro" % db, uri=True, timeout=10) as conn:
            row = conn.execute("SELECT VideoUri FROM DLNAVideoBroadcastItemTable WHERE ObjectId = ?",
                               (int(channel_id),)).fetchone()
        return row[0]


if __name__ == "__main__":
    nh.main()
