"""The web front on the advertised port under load and hostile bodies, seen
from a peer in another namespace: with 200 idle and 20 trickling
connections open, a Browse, a description GET and a media GET each answer
within 2 s, and the idle connections are closed after the front's idle
time; a control body above the bound is refused with 413 before it is
sent, nesting, argument counts and an open CDATA section are refused with
a SOAP fault before the SDK's parser sees them, and the server answers
normally afterwards."""

import os
import shutil
import sys
import tempfile
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import netharness as nh  # noqa: E402

IDLE_TIMEOUT = 10  # the front's idle time (core/webfront.h)
CDS = "urn:schemas-upnp-org:service:ContentDirectory:1"

PEER = r'''
import json, re, socket, sys, threading, time
host, port = sys.argv[1], int(sys.argv[2])
mode = sys.argv[3]
CDS = "urn:schemas-upnp-org:service:ContentDirectory:1"

def envelope(inner):
    return ('<?xml version="1.0"?><s:Envelope xmlns:s="http://schemas.xmlsoap.org/soap/envelope/" '
            's:encodingStyle="http://schemas.xmlsoap.org/soap/encoding/"><s:Body>' + inner +
            '</s:Body></s:Envelope>')

def browse_body(oid, extra=""):
    return envelope('<u:Browse xmlns:u="%s"><ObjectID>%s</ObjectID><BrowseFlag>BrowseDirectChildren</BrowseFlag>'
                    '<Filter>*</Filter><StartingIndex>0</StartingIndex><RequestedCount>10</RequestedCount>'
                    '<SortCriteria></SortCriteria>%s</u:Browse>' % (CDS, oid, extra))

def request(method, path, body=b"", headers=(), timeout=10, send_body=True, declared=None):
    """One request on a new connection: (status, body, seconds)."""
    start = time.monotonic()
    s = socket.create_connection((host, port), timeout=timeout)
    head = "%s %s HTTP/1.1\r\nHost: %s:%d\r\nConnection: close\r\n" % (method, path, host, port)
    for h in headers:
        head += h + "\r\n"
    if body or declared is not None:
        head += "Content-Length: %d\r\n" % (declared if declared is not None else len(body))
    s.sendall(head.encode() + b"\r\n")
    if send_body and body:
        try:
            s.sendall(body)
        except OSError:
            pass
    data = b""
    try:
        while True:
            chunk = s.recv(65536)
            if not chunk:
                break
            data += chunk
            if declared is not None and b"\r\n\r\n" in data:
                break
    except OSError:
        pass
    s.close()
    took = time.monotonic() - start
    m = re.match(rb"HTTP/1\.[01] (\d+)", data)
    head_end = data.find(b"\r\n\r\n")
    return (int(m.group(1)) if m else 0), data[head_end + 4:] if head_end >= 0 else b"", took

def soap(body, **kw):
    return request("POST", "/upnp/service/ContentDirectory/cds_control", body.encode(),
                   ('SOAPACTION: "%s#Browse"' % CDS, 'Content-Type: text/xml; charset="utf-8"'), **kw)

def fault(body):
    m = re.search(rb"<errorCode>(\d+)</errorCode>", body)
    return int(m.group(1)) if m else None

out = {}
if mode == "load":
    idle = [socket.create_connection((host, port), timeout=5) for _ in range(200)]
    stop = threading.Event()
    def trickle():
        s = socket.create_connection((host, port), timeout=5)
        text = b"GET /upnp/service/cds.xml HTTP/1.1\r\nHost: x\r\nX-Slow: " + b"a" * 4000
        for c in text:
            if stop.is_set():
                break
            try:
                s.send(bytes([c]))
            except OSError:
                break
            time.sleep(0.5)
        s.close()
    threads = [threading.Thread(target=trickle, daemon=True) for _ in range(20)]
    for t in threads:
        t.start()
    time.sleep(0.5)
    opened = time.monotonic()
    status, body, took = soap(browse_body(20))
    out["browse"] = [status, took]
    text = body.decode("utf-8", "replace").replace("&amp;", "&").replace("&lt;", "<").replace("&gt;", ">")
    urls = re.findall(r"<res[^>]*>(http://[^<]+)</res>", text)
    status, body, took = request("GET", "/upnp/service/rootdev/0.xml")
    out["description"] = [status, took, body.count(b"<root")]
    if urls:
        path = "/" + urls[0].split("/", 3)[3]
        status, body, took = request("GET", path)
        out["media"] = [status, took, len(body)]
        ranges = {}
        for name, value in (("suffix", "bytes=-5"), ("open", "bytes=7-"), ("list", "bytes=0-1,5-6"),
                            ("beyond", "bytes=99999999-"), ("malformed", "bytes=x-y")):
            status, part, _ = request("GET", path, headers=("Range: " + value,))
            ranges[name] = [status, part == (body[-5:] if name == "suffix" else body[7:] if name == "open"
                                             else body[0:2] if name == "list" else b"" if name == "beyond" else body)]
        out["ranges"] = ranges
    # The idle connections are closed by the front.
    closed = []
    for s in idle:
        s.settimeout(max(0.1, opened + 20 - time.monotonic()))
        try:
            gone = s.recv(1) == b""
        except socket.timeout:
            gone = False
        except OSError:
            gone = True
        closed.append(time.monotonic() - opened if gone else None)
        s.close()
    out["idle_closed"] = closed
    stop.set()
else:
    status, _, took = request("POST", "/upnp/service/ContentDirectory/cds_control", b"<Filter>" + b"a" * 65536,
                              ('SOAPACTION: "%s#Browse"' % CDS,), declared=50 * 1024 * 1024)
    out["huge"] = [status, took]
    deep = "<a>" * 5000 + "</a>" * 5000
    status, body, took = soap(browse_body(0, deep))
    out["deep"] = [status, fault(body), took]
    many = "<a/>" * 100000  # 400 KB: within the size bound, past the count
    status, body, took = soap(browse_body(0, many))
    out["many"] = [status, fault(body), took]
    nested = "<a>" * 200000 + "</a>" * 200000  # 1.4 MB: past the size bound
    status, body, took = soap(browse_body(0, nested))
    out["nested"] = [status, took]
    status, body, took = soap(browse_body(0, "<![CDATA[open"))
    out["cdata"] = [status, fault(body), took]
    status, body, took = soap(browse_body(0))
    out["after"] = [status, body.count(b"BrowseResponse") > 0, took]
print(json.dumps(out))
'''


class WebFront(unittest.TestCase):
    def setUp(self):
        base = "/dev/shm" if os.path.isdir("/dev/shm") else None
        self.media = tempfile.mkdtemp(prefix="webfront-", dir=base)
        if "/tmp" in self.media:
            raise unittest.SkipTest("no media directory outside the scanner's filtered paths")

    def tearDown(self):
        shutil.rmtree(self.media, ignore_errors=True)

    def start(self, lab):
        a, b = lab.pair()
        os.makedirs(os.path.join(self.media, "music"))
        made = a.run(["ffmpeg", "-hide_banner", "-loglevel", "error", "-nostdin", "-y", "-f", "lavfi", "-i",
                      "sine=frequency=440:duration=3", "-c:a", "libmp3lame",
                      os.path.join(self.media, "music", "tone.mp3")], timeout=60)
        if made.returncode != 0:
            raise unittest.SkipTest("ffmpeg cannot make the fixture")
        host = lab.host(a, "--mode", "1", "--app-dir", lab.tmpdir("app"), "--share", self.media)
        host.wait_line(r"^SHARED 0 ", timeout=60)
        return a, b, host

    def test_idle_and_trickling_connections_do_not_hold_other_peers(self):
        with nh.Lab() as lab:
            a, b, host = self.start(lab)
            out = b.python(PEER, a.address, host.port, "load", timeout=90)
            self.assertEqual(out["browse"][0], 200, out)
            self.assertLess(out["browse"][1], 2.0, out)
            self.assertEqual(out["description"][0], 200, out)
            self.assertLess(out["description"][1], 2.0, out)
            self.assertEqual(out["description"][2], 1, out)
            self.assertIn("media", out, "the Browse names a res URL")
            self.assertEqual(out["media"][0], 200, out)
            self.assertLess(out["media"][1], 2.0, out)
            self.assertEqual(out["ranges"], {"suffix": [206, True], "open": [206, True], "list": [206, True],
                                             "beyond": [416, True], "malformed": [200, True]})
            closed = out["idle_closed"]
            self.assertNotIn(None, closed, "every idle connection is closed by the front")
            self.assertLess(max(closed), IDLE_TIMEOUT + 5, closed)

    def test_bodies_above_the_bounds_are_refused_at_once(self):
        with nh.Lab() as lab:
            a, b, host = self.start(lab)
            out = b.python(PEER, a.address, host.port, "bodies", timeout=60)
            self.assertEqual(out["huge"][0], 413, out)
            self.assertLess(out["huge"][1], 2.0, out)
            self.assertEqual(out["nested"][0], 413, out)
            for case in ("deep", "many", "cdata"):
                self.assertEqual(out[case][:2], [500, 402], (case, out))
                self.assertLess(out[case][2], 2.0, (case, out))
            self.assertEqual(out["after"][:2], [200, True], out)
            # The SDK's answer comes back with its headers, the empty EXT included.
            body = lab.tmpfile("browse.xml", '<?xml version="1.0"?><s:Envelope xmlns:s="http://schemas.xmlsoap.org/'
                               'soap/envelope/"><s:Body><u:GetSystemUpdateID xmlns:u="%s"/></s:Body></s:Envelope>'
                               % CDS)
            status, headers, _ = b.curl("-H", 'SOAPACTION: "%s#GetSystemUpdateID"' % CDS, "-H",
                                        'Content-Type: text/xml; charset="utf-8"', "--data-binary",
                                        "@" + body, host.url("/upnp/service/ContentDirectory/cds_control"))
            self.assertEqual(status, 200)
            self.assertIn("ext", headers)
            self.assertIn("UPnP/1.0", headers.get("server", ""))


if __name__ == "__main__":
    nh.main()
