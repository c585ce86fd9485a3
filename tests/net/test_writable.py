"""Peers writing to the media server on a real network: CreateObject and an
HTTP POST to its importUri, ImportResource from a Python HTTP server in the
other namespace (completed, stalled, stopped), ExportResource to a Python
receiver, TransferIDs evented to a GENA subscriber, the auto-destroy of an
entry nobody fills, DestroyObject with its refusals, and private files (the
host's local files) whose URL stops serving once the slot is reused."""

import hashlib
import json
import os
import re
import shutil
import sqlite3
import subprocess
import sys
import tempfile
import time
import unittest
from xml.sax.saxutils import escape

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import netharness as nh  # noqa: E402
import test_server_core as core  # noqa: E402

CDS = core.CDS
ANY = "DLNA.ORG_AnyContainer"

# Serves DIR on PORT: "/file" whole, "/stall" announces 10 MB and stops
# after 64 KiB, "/slow" sends 10 MB in small pieces over ~20 s; POST saves
# its body to DIR/posted (answering STATUS).
PEER_HTTP = r'''
import http.server, os, sys, time
own, port, root = sys.argv[1], int(sys.argv[2]), sys.argv[3]
class Handler(http.server.BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"
    def head(self):
        if self.path == "/file":
            size = os.path.getsize(os.path.join(root, "file"))
        elif self.path in ("/stall", "/slow"):
            size = 10 * 1024 * 1024
        else:
            self.send_response(404); self.send_header("Content-Length", "0"); self.end_headers(); return None
        self.send_response(200)
        self.send_header("Content-Type", "video/mpeg")
        self.send_header("Content-Length", str(size))
        self.end_headers()
        return size
    def do_HEAD(self):
        self.head()
    def do_GET(self):
        size = self.head()
        if size is None:
            return
        if self.path == "/file":
            with open(os.path.join(root, "file"), "rb") as f:
                self.wfile.write(f.read())
        elif self.path == "/stall":
            self.wfile.write(b"s" * 65536); self.wfile.flush(); time.sleep(60)
        else:
            for _ in range(size // 16384):
                self.wfile.write(b"w" * 16384); self.wfile.flush(); time.sleep(0.03)
    def do_POST(self):
        n = int(self.headers.get("Content-Length", "0"))
        with open(os.path.join(root, "posted"), "wb") as f:
            while n > 0:
                chunk = self.rfile.read(min(n, 65536))
                if not chunk:
                    break
                f.write(chunk); n -= len(chunk)
        status = int(open(os.path.join(root, "status")).read()) if os.path.exists(os.path.join(root, "status")) else 200
        self.send_response(status); self.send_header("Content-Length", "0"); self.end_headers()
    def log_message(self, *a):
        pass
http.server.ThreadingHTTPServer.daemon_threads = True
srv = http.server.ThreadingHTTPServer((own, port), Handler)
print("ready", flush=True)
srv.serve_forever()
'''


# Times NUMBER Browse requests of the root from this namespace: the sorted
# latencies in seconds.
TIMED_BROWSE = r'''
import http.client, json, sys, time
host, port, number = sys.argv[1], int(sys.argv[2]), int(sys.argv[3])
body = ('<?xml version="1.0"?><s:Envelope xmlns:s="http://schemas.xmlsoap.org/soap/envelope/" '
        's:encodingStyle="http://schemas.xmlsoap.org/soap/encoding/"><s:Body>'
        '<u:Browse xmlns:u="urn:schemas-upnp-org:service:ContentDirectory:1"><ObjectID>0</ObjectID>'
        '<BrowseFlag>BrowseDirectChildren</BrowseFlag><Filter>*</Filter><StartingIndex>0</StartingIndex>'
        '<RequestedCount>0</RequestedCount><SortCriteria></SortCriteria></u:Browse></s:Body></s:Envelope>')
out = []
for _ in range(number):
    t = time.monotonic()
    conn = http.client.HTTPConnection(host, port, timeout=10)
    conn.request("POST", "/upnp/service/ContentDirectory/cds_control", body,
                 {"Content-Type": 'text/xml; charset="utf-8"',
                  "SOAPACTION": '"urn:schemas-upnp-org:service:ContentDirectory:1#Browse"'})
    resp = conn.getresponse(); resp.read(); conn.close()
    assert resp.status == 200, resp.status
    out.append(time.monotonic() - t)
    time.sleep(0.05)
print(json.dumps(sorted(out)))
'''


def item(title, cls, res=None, restricted="0", extra=""):
    res_xml = "" if res is None else '<res protocolInfo="%s">%s</res>' % res
    return ('<DIDL-Lite xmlns="urn:schemas-upnp-org:metadata-1-0/DIDL-Lite/" '
            'xmlns:dc="http://purl.org/dc/elements/1.1/" xmlns:upnp="urn:schemas-upnp-org:metadata-1-0/upnp/">'
            '<item id="" parentID="%s" restricted="%s"%s><dc:title>%s</dc:title><upnp:class>%s</upnp:class>%s'
            '</item></DIDL-Lite>' % (ANY, restricted, extra, escape(title), cls, res_xml))


def sha(data):
    return hashlib.sha256(data).hexdigest()


class Server:
    def __init__(self, lab):
        self.lab = lab
        self.a, self.b = lab.pair()
        base = "/dev/shm" if os.path.isdir("/dev/shm") else None
        self.base = tempfile.mkdtemp(prefix="writable-", dir=base)
        if "/tmp" in self.base or "/temp" in self.base:
            raise unittest.SkipTest("no media directory outside the scanner's filtered paths")
        self.share = os.path.join(self.base, "share")
        self.outside = os.path.join(self.base, "outside")
        os.makedirs(os.path.join(self.share, "photos"))
        os.makedirs(os.path.join(self.share, "moved"))
        os.makedirs(self.outside)
        for name, where in (("kept.jpg", self.share + "/photos"), ("gone.jpg", self.share + "/photos"),
                            ("locked.jpg", self.share + "/photos"), ("far.jpg", self.share + "/moved")):
            with open(os.path.join(where, name), "wb") as f:
                f.write(b"\xff\xd8\xff\xe0" + os.urandom(4000))
        self.app_dir = lab.tmpdir("app")
        self.host = lab.host(self.a, "--option", "2", "--app-dir", self.app_dir, "--share", self.share)
        line = self.host.wait_line(r"^SHARED ", timeout=60)
        assert line.startswith("SHARED 0 "), line
        self.peer_dir = lab.tmpdir("peer")
        script = lab.tmpfile("peer_http.py", PEER_HTTP)
        self.peer_port = 18080
        self.http = self.b.popen([nh.PYTHON, script, self.b.address, str(self.peer_port), self.peer_dir],
                                 stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True)
        assert "ready" in self.http.stdout.readline()

    def close(self):
        shutil.rmtree(self.base, ignore_errors=True)

    def peer_url(self, path):
        return "http://%s:%d%s" % (self.b.address, self.peer_port, path)

    def soap(self, action, args=()):
        status, body = nh.soap(self.b, self.host.url(CDS[0]), CDS[1], action, args)
        if status == 200:
            return 0, dict(core.response_args(body, CDS[1], action))
        fault = nh.soap_fault(body)
        return (fault[0] if fault else -status), {}

    def create(self, title, cls="object.item.videoItem", **kw):
        code, out = self.soap("CreateObject", [("ContainerID", ANY), ("Elements", escape(item(title, cls, **kw)))])
        assert code == 0, (title, code)
        uri = re.search(r'importUri="([^"]+)"', out["Result"]).group(1)
        return int(out["ObjectID"]), uri.replace("&amp;", "&"), out["Result"]

    def metadata(self, oid):
        code, out = self.soap("Browse", [("ObjectID", oid), ("BrowseFlag", "BrowseMetadata"), ("Filter", "*"),
                                         ("StartingIndex", 0), ("RequestedCount", 0), ("SortCriteria", "")])
        return code, out.get("Result", "")

    def progress(self, tid):
        code, out = self.soap("GetTransferProgress", [("TransferID", tid)])
        return code, out.get("TransferStatus"), int(out.get("TransferLength", -1)), int(out.get("TransferTotal", -1))

    def wait_status(self, tid, status, timeout):
        last = []
        def reached():
            last[:] = [self.progress(tid)]
            return last[0][1] == status
        nh.wait_until(reached, timeout, interval=0.2, what="transfer %d %s (last %s)" % (tid, status, last))
        return last[0]

    def upload_dir(self):
        return os.path.join(self.app_dir, "LuMoraDmsDefaultUploadDir")

    def object_id(self, path):
        db = os.path.join(self.app_dir, "zem_dlna_singlebox.db")
        with sqlite3.connect(db, timeout=10) as conn:
            row = conn.execute("SELECT ObjectId FROM DLNASingleBoxImageItemTable WHERE PhotoURI = ?", (path,)).fetchone()
        return row[0] if row else None


class WritableContent(unittest.TestCase):
    def test_uploads_imports_exports_and_destroys(self):
        with nh.Lab() as lab:
            s = Server(lab)
            try:
                sinks = core.GenaSinks(s.b, s.host, 18200, 12, core.CDS_EVENT)
                unused_oid, _, _ = s.create("never filled")
                created_at = time.monotonic()
                self.check_create_refusals(s)
                uploaded = self.check_post_upload(s)
                imported_tid, import_tids = self.check_import(s)
                export_tids = self.check_export(s)
                self.check_destroy(s, uploaded)
                self.check_private_files(s)
                notes = sinks.result(timeout=60)["notes"][core.CDS_EVENT]
                transfer_ids = [dict(core.properties(n["body"])).get("TransferIDs") for n in notes]
                evented = {int(i) for t in transfer_ids if t for i in t.split(",")}
                # Exports are transfers too: one in progress at an event is listed.
                self.assertTrue(evented and evented <= set(import_tids + export_tids),
                                "TransferIDs evented: %s" % transfer_ids)
                # 30 s after CreateObject the unused entry is gone; 30 s
                # after the import the record is gone.
                time.sleep(max(0.0, created_at + 31 - time.monotonic()))
                nh.wait_until(lambda: s.metadata(unused_oid)[0] == 701, 5, what="auto-destroy")
                self.assertFalse(os.path.exists(os.path.join(s.upload_dir(), "never filled.mpeg")))
                nh.wait_until(lambda: s.progress(imported_tid)[0] == 717, 35, interval=0.5, what="record removal")
                # A stop takes the uploads still pending with it.
                s.create("pending at stop")
                pending = os.path.join(s.upload_dir(), "pending at stop.mpeg")
                self.assertTrue(os.path.exists(pending))
                self.assertEqual(s.host.command("destroy"), 0)
                self.assertFalse(os.path.exists(pending))
            finally:
                s.close()

    def check_create_refusals(self, s):
        cases = [
            ("0", item("x", "object.item.videoItem"), 402),
            (ANY, item("x", "object.item.videoItem", restricted="1"), 713),
            (ANY, item("x", "object.container"), 712),
            (ANY, item("x", "object.item.videoItem", res=("http-get:*:no/such:*", "")), 712),
            (ANY, item("x", "object.item.videoItem", extra=' dlnaManaged="1"'), 712),
            (ANY, item("..", "object.item.videoItem"), 712),
            (ANY, item("a/../../escape", "object.item.videoItem"), 712),
        ]
        for container, elements, code in cases:
            got, _ = s.soap("CreateObject", [("ContainerID", container), ("Elements", escape(elements))])
            self.assertEqual(got, code, elements)
        self.assertFalse(os.path.exists(os.path.join(s.app_dir, "escape.mpeg")))

    def check_post_upload(self, s):
        oid, uri, result = s.create("clip & one", "object.item.imageItem.photo")
        self.assertIn('protocolInfo="http-get:*:image/jpeg:"', result)
        body = os.urandom(3 * 1024 * 1024)
        path = s.lab.tmpfile("upload.bin", "")
        with open(path, "wb") as f:
            f.write(body)
        # Another ItemUpdatedId is refused; the right URI stores the body.
        wrong = re.sub(r"/(\d+)/item\?id=", lambda m: "/%d/item?id=" % (int(m.group(1)) + 7), uri)
        status, _, _ = s.b.curl("-X", "POST", "--data-binary", "@" + path, wrong)
        self.assertNotEqual(status, 200)
        status, _, _ = s.b.curl("-X", "POST", "-H", "Content-Type: image/jpeg", "--data-binary", "@" + path, uri,
                                timeout=60)
        self.assertEqual(status, 200)
        stored = os.path.join(s.upload_dir(), "clip & one.jpeg")
        with open(stored, "rb") as f:
            self.assertEqual(sha(f.read()), sha(body))
        # The web server completes the upload when it closes the file.
        nh.wait_until(lambda: 'size="%d"' % len(body) in s.metadata(oid)[1], 5, what="the upload's size stored")
        self.assertNotIn("importUri", s.metadata(oid)[1])
        return oid, stored

    def check_import(self, s):
        body = os.urandom(2 * 1024 * 1024)
        with open(os.path.join(s.peer_dir, "file"), "wb") as f:
            f.write(body)
        oid, uri, _ = s.create("imported")
        self.assertEqual(s.soap("ImportResource", [("SourceURI", s.peer_url("/missing")),
                                                   ("DestinationURI", uri)])[0], 714)
        self.assertEqual(s.soap("ImportResource", [("SourceURI", s.peer_url("/file")),
                                                   ("DestinationURI", uri.replace("id=%d" % oid, "id=999999"))])[0],
                         718)
        code, out = s.soap("ImportResource", [("SourceURI", s.peer_url("/file")), ("DestinationURI", uri)])
        self.assertEqual(code, 0)
        tid = int(out["TransferID"])
        _, _, length, total = s.wait_status(tid, "COMPLETED", 30)
        self.assertEqual((length, total), (len(body), len(body)))
        with open(os.path.join(s.upload_dir(), "imported.mpeg"), "rb") as f:
            self.assertEqual(sha(f.read()), sha(body))
        self.assertIn('size="%d"' % len(body), s.metadata(oid)[1])
        self.assertEqual(s.soap("StopTransferResource", [("TransferID", tid)])[0], 717)
        # An item naming an http resource is fetched at once.
        fetched_oid, _, result = s.create("fetched", res=("http-get:*:video/mpeg:*", s.peer_url("/file")))
        self.assertIn(s.peer_url("/file"), result)
        with open(os.path.join(s.upload_dir(), "fetched.mpeg"), "rb") as f:
            self.assertEqual(sha(f.read()), sha(body))
        self.assertIn('size="%d"' % len(body), s.metadata(fetched_oid)[1])
        code, _ = s.soap("CreateObject", [("ContainerID", ANY), ("Elements", escape(item(
            "not fetched", "object.item.videoItem", res=("http-get:*:video/mpeg:*", s.peer_url("/missing")))))])
        self.assertEqual(code, 501)
        self.assertFalse(os.path.exists(os.path.join(s.upload_dir(), "not fetched.mpeg")))
        self.assertEqual(s.soap("GetTransferProgress", [("TransferID", "4294967295")])[0], 402)
        # A source that stops sending ends as ERROR within the client's timeout.
        _, stall_uri, _ = s.create("stalled")
        code, out = s.soap("ImportResource", [("SourceURI", s.peer_url("/stall")), ("DestinationURI", stall_uri)])
        self.assertEqual(code, 0)
        stalled = int(out["TransferID"])
        # A slow one is stopped mid-way.
        slow_oid, slow_uri, _ = s.create("slow")
        code, out = s.soap("ImportResource", [("SourceURI", s.peer_url("/slow")), ("DestinationURI", slow_uri)])
        self.assertEqual(code, 0)
        slow = int(out["TransferID"])
        nh.wait_until(lambda: s.progress(slow)[2] > 0, 10, what="slow import under way")
        # Another peer's Browse is not held up by the running import.
        latencies = s.b.python(TIMED_BROWSE, s.host.address, s.host.port, 7)
        self.assertLess(latencies[3], 0.1, latencies)
        self.assertEqual(s.progress(slow)[1], "IN_PROGRESS")
        self.assertEqual(s.soap("StopTransferResource", [("TransferID", slow)])[0], 0)
        self.assertEqual(s.progress(slow)[1], "STOPPED")
        nh.wait_until(lambda: s.metadata(slow_oid)[0] == 701, 10, what="the stopped import's item gone")
        s.wait_status(stalled, "ERROR", 45)
        return tid, [tid, stalled, slow]

    def check_export(self, s):
        kept = os.path.join(s.share, "photos", "kept.jpg")
        oid = s.object_id(kept)
        self.assertIsNotNone(oid)
        token_path = re.search(r"<res[^>]*>http://[^/]+(/upnp/service/\d+/\d+)</res>", s.metadata(oid)[1]).group(1)
        code, out = s.soap("ExportResource", [("SourceURI", s.host.url(token_path)),
                                              ("DestinationURI", s.peer_url("/posted"))])
        self.assertEqual(code, 0)
        exported = int(out["TransferID"])
        _, _, length, _ = s.wait_status(exported, "COMPLETED", 30)
        with open(kept, "rb") as f:
            data = f.read()
        self.assertEqual(length, len(data))
        with open(os.path.join(s.peer_dir, "posted"), "rb") as f:
            self.assertEqual(sha(f.read()), sha(data))
        with open(os.path.join(s.peer_dir, "status"), "w") as f:
            f.write("201")
        code, out = s.soap("ExportResource", [("SourceURI", s.host.url(token_path)),
                                              ("DestinationURI", s.peer_url("/posted"))])
        refused = int(out["TransferID"])
        s.wait_status(refused, "ERROR", 30)
        self.assertEqual(s.soap("ExportResource", [("SourceURI", s.host.url("/upnp/service/des/x.xml")),
                                                   ("DestinationURI", s.peer_url("/posted"))])[0], 714)
        return [exported, refused]

    def check_destroy(self, s, uploaded):
        oid, stored = uploaded
        self.assertEqual(s.soap("DestroyObject", [("ObjectID", oid)])[0], 0)
        self.assertFalse(os.path.exists(stored))
        self.assertEqual(s.metadata(oid)[0], 701)
        self.assertEqual(s.soap("DestroyObject", [("ObjectID", "0")])[0], 402)
        self.assertEqual(s.soap("DestroyObject", [("ObjectID", "987654")])[0], 701)
        gone = os.path.join(s.share, "photos", "gone.jpg")
        self.assertEqual(s.soap("DestroyObject", [("ObjectID", s.object_id(gone))])[0], 0)
        self.assertFalse(os.path.exists(gone))
        locked = os.path.join(s.share, "photos", "locked.jpg")
        db = os.path.join(s.app_dir, "zem_dlna_singlebox.db")
        with sqlite3.connect(db, timeout=10) as conn:
            conn.execute("UPDATE DLNAObjectBasePropertiesTable SET Restricted = 1 WHERE ObjectId = ?",
                         (s.object_id(locked),))
        self.assertEqual(s.soap("DestroyObject", [("ObjectID", s.object_id(locked))])[0], 711)
        self.assertTrue(os.path.exists(locked))
        # A shared folder replaced by a symlink to elsewhere after the scan.
        far_oid = s.object_id(os.path.join(s.share, "moved", "far.jpg"))
        self.assertIsNotNone(far_oid)
        os.rmdir(s.outside)
        shutil.move(os.path.join(s.share, "moved"), s.outside)
        os.symlink(s.outside, os.path.join(s.share, "moved"))
        self.assertEqual(s.soap("DestroyObject", [("ObjectID", far_oid)])[0], 714)
        self.assertTrue(os.path.exists(os.path.join(s.outside, "far.jpg")), "nothing outside is deleted")

    def check_private_files(self, s):
        files = []
        for i in range(11):
            path = os.path.join(s.base, "local%d.jpg" % i)
            with open(path, "wb") as f:
                f.write(b"\xff\xd8" + bytes([i]) * (100 + i))
            files.append(path)
        self.assertEqual(s.host.command("local-url " + files[0]), 0)
        first = s.host.wait_line(r"^LOCAL-URL ").split(" ", 1)[1]
        self.assertTrue(first.startswith(s.host.url("/")), "served through the web front: %s" % first)
        status, _, body = s.b.curl(first)
        self.assertEqual((status, body), (200, open(files[0], "rb").read()))
        for path in files[1:]:
            mark = s.host.mark()
            self.assertEqual(s.host.command("local-url " + path), 0)
            s.host.wait_line(r"^LOCAL-URL ", start=mark)
        self.assertEqual(s.b.curl(first)[0], 404, "the reused slot no longer serves the old URL")


if __name__ == "__main__":
    nh.main()
