"""A small UPnP device with crafted descriptions, for the controller's tests.

    crafted_device.py ADDRESS PORT SCENARIO[,SCENARIO...]

Serves the descriptions of the named scenarios over HTTP on ADDRESS:PORT,
advertises each root device with SSDP (alive at start, answers to M-SEARCH,
bye-bye on SIGTERM or on the stdin line "byebye NAME") and answers SOAP
actions: every action answers its out-argument "Path" with the control path
it reached, except an action named "Fail", which answers the UPnP fault 718,
and one named "Stall", which answers after STALL_SECONDS (a frozen peer).
SUBSCRIBE is accepted. Every HTTP request is printed as one JSON line
{"method", "path", "status"}; "ready" is printed once everything listens.

Scenarios:
  embedded  MediaServer root with its own services and an embedded
            MediaRenderer with other services of its own
  nobase    MediaRenderer without URLBase, relative URLs
  scpd404   MediaRenderer whose AVTransport SCPD answers 404
  shortudn  MediaRenderer whose UDN is the four characters "uuid"
  vendor    MediaRenderer with a vendor service beside its standard ones
  unwanted  a Printer
  router    an InternetGatewayDevice with an embedded WANDevice
  hostile   MediaServer whose ContentDirectory Browse answers a tree that
            never ends: containers that list an ancestor or themselves,
            one with empty pages and a TotalMatches of 1000, one that
            answers the same full page whatever the StartingIndex. Each
            Browse is printed as {"browse": ObjectID, "start": index}.
  searchjob-MODE
            MediaServer "Crafted Search MODE" whose SearchCaps name
            upnp:class, with a small tree (folders music and photos, three
            audio items, two images) that Browse and Search (by class,
            derivedfrom) answer. MODE says which Search requests answer the
            UPnP fault 720: "all" the first seven (one whole caching job),
            "first" the first one, "last" those of EPG items, "none" none.
  browsefault
            MediaServer "Crafted BrowseFault" with the small tree of a
            searchjob server, whose first Browse of the root's children
            answers the UPnP fault 720 (a control point drops it then).
            It answers only the M-SEARCHes for its UDN: a control point
            finds it by its advertisements and by that search alone.
  slow      MediaServer "Crafted Slow" with empty SearchCaps, 30 folders of 4
            audio items, that answers every Browse and Search after
            SLOW_SECONDS; Search also takes the keyword form
            upnp:Keywords="K" (items whose title contains K).
Browse and Search of these content servers are printed as {"device",
"action", "object" (ObjectID or SearchCriteria), "start", "count", "sort",
"ids" (the objects answered, or null for a fault)}.
"""

import json
import re
import signal
import socket
import struct
import sys
import threading
import time
from http.server import BaseHTTPRequestHandler, ThreadingHTTPServer

ADDRESS, PORT = sys.argv[1], int(sys.argv[2])
SCENARIOS = sys.argv[3].split(",")
SSDP = ("239.255.255.250", 1900)
MAX_AGE = 1800
STALL_SECONDS = 6
SLOW_SECONDS = 0.3
# Scenarios that answer only the M-SEARCHes for their UDN.
UDN_SEARCH_ONLY = ("browsefault",)

CDS = "urn:schemas-upnp-org:service:ContentDirectory:1"
CMS = "urn:schemas-upnp-org:service:ConnectionManager:1"
AVT = "urn:schemas-upnp-org:service:AVTransport:1"
RCS = "urn:schemas-upnp-org:service:RenderingControl:1"
VENDOR = "urn:schemas-crafted-org:service:X_Crafted:1"
SERVICE_IDS = {CDS: "urn:upnp-org:serviceId:ContentDirectory", CMS: "urn:upnp-org:serviceId:ConnectionManager",
               AVT: "urn:upnp-org:serviceId:AVTransport", RCS: "urn:upnp-org:serviceId:RenderingControl",
               VENDOR: "urn:crafted-org:serviceId:X_Crafted"}
SCPD = ('<?xml version="1.0"?><scpd xmlns="urn:schemas-upnp-org:service-1-0">'
        '<specVersion><major>1</major><minor>0</minor></specVersion><actionList>'
        '<action><name>Probe</name><argumentList><argument><name>Path</name><direction>out</direction>'
        '<relatedStateVariable>A_ARG_TYPE_Path</relatedStateVariable></argument></argumentList></action>'
        '<action><name>Fail</name></action></actionList><serviceStateTable>'
        '<stateVariable sendEvents="no"><name>A_ARG_TYPE_Path</name><dataType>string</dataType></stateVariable>'
        '</serviceStateTable></scpd>')


def service(prefix, stype):
    """A service element with URLs relative to the base, under prefix/."""
    return ("<service><serviceType>%s</serviceType><serviceId>%s</serviceId>"
            "<SCPDURL>%s/scpd.xml</SCPDURL><controlURL>%s/control</controlURL>"
            "<eventSubURL>%s/event</eventSubURL></service>" % (stype, SERVICE_IDS[stype], prefix, prefix, prefix))


def device(dtype, udn, name, services, embedded=""):
    body = ("<device><deviceType>%s</deviceType><friendlyName>%s</friendlyName>"
            "<manufacturer>Crafted</manufacturer><modelName>crafted</modelName><UDN>%s</UDN>"
            % (dtype, name, udn))
    if services:
        body += "<serviceList>%s</serviceList>" % "".join(services)
    if embedded:
        body += "<deviceList>%s</deviceList>" % embedded
    return body + "</device>"


def root(dev, base=True):
    url_base = "<URLBase>http://%s:%d/</URLBase>" % (ADDRESS, PORT) if base else ""
    return ('<?xml version="1.0"?><root xmlns="urn:schemas-upnp-org:device-1-0">'
            '<specVersion><major>1</major><minor>0</minor></specVersion>%s%s</root>' % (url_base, dev))


MS = "urn:schemas-upnp-org:device:MediaServer:1"
MR = "urn:schemas-upnp-org:device:MediaRenderer:1"


def scenario(name):
    """(root UUID text as advertised, device type, description text, 404 paths)."""
    if name == "embedded":
        inner = device(MR, "uuid:crafted-embedded", "Crafted Embedded",
                       [service("emb/cms", CMS), service("emb/rcs", RCS), service("emb/avt", AVT)])
        text = root(device(MS, "uuid:crafted-root", "Crafted Root",
                           [service("root/cds", CDS), service("root/cms", CMS)], inner))
        return [("uuid:crafted-root", MS, text, ()), ("uuid:crafted-embedded", MR, None, ())]
    if name == "nobase":
        text = root(device(MR, "uuid:crafted-nobase", "Crafted NoBase",
                           [service("nb/cms", CMS), service("nb/rcs", RCS)]), base=False)
        return [("uuid:crafted-nobase", MR, text, ())]
    if name == "scpd404":
        text = root(device(MR, "uuid:crafted-scpd404", "Crafted Scpd404",
                           [service("s4/cms", CMS), service("s4/rcs", RCS), service("s4/avt", AVT)]))
        return [("uuid:crafted-scpd404", MR, text, ("/s4/avt/scpd.xml",))]
    if name == "shortudn":
        text = root(device(MR, "uuid", "Crafted Short", [service("su/cms", CMS), service("su/rcs", RCS)]))
        return [("uuid:crafted-short", MR, text, ())]
    if name == "vendor":
        text = root(device(MR, "uuid:crafted-vendor", "Crafted Vendor",
                           [service("vd/cms", CMS), service("vd/rcs", RCS), service("vd/x", VENDOR)]))
        return [("uuid:crafted-vendor", MR, text, ())]
    if name == "unwanted":
        text = root(device("urn:schemas-upnp-org:device:Printer:1", "uuid:crafted-printer", "Crafted Printer",
                           [service("pr/cms", CMS)]))
        return [("uuid:crafted-printer", "urn:schemas-upnp-org:device:Printer:1", text, ())]
    if name == "router":
        inner = device("urn:schemas-upnp-org:device:WANDevice:1", "uuid:crafted-wan", "Crafted WAN",
                       [service("wan/cms", CMS)])
        text = root(device("urn:schemas-upnp-org:device:InternetGatewayDevice:1", "uuid:crafted-router",
                           "Crafted Router", [service("gw/cms", CMS)], inner))
        return [("uuid:crafted-router", "urn:schemas-upnp-org:device:InternetGatewayDevice:1", text, ())]
    if name.startswith("searchjob-") or name in ("slow", "browsefault"):
        prefix = name
        titles = {"slow": "Crafted Slow", "browsefault": "Crafted BrowseFault"}
        title = titles.get(name) or "Crafted Search " + name.split("-", 1)[1]
        udn = "uuid:crafted-" + name
        CONTENT[prefix] = ContentServer(name)
        text = root(device(MS, udn, title, [service(prefix + "/cds", CDS), service(prefix + "/cms", CMS)]))
        return [(udn, MS, text, ())]
    if name == "hostile":
        text = root(device(MS, "uuid:crafted-hostile", "Crafted Hostile",
                           [service("ho/cds", CDS), service("ho/cms", CMS)]))
        return [("uuid:crafted-hostile", MS, text, ())]
    raise SystemExit("unknown scenario " + name)


FOLDER = "object.container.storageFolder"
AUDIO = "object.item.audioItem.musicTrack"
IMAGE = "object.item.imageItem.photo"
# Search requests of one caching job of a searchjob server (one per class).
SEARCH_JOB_REQUESTS = 7


class ContentServer:
    """The tree and the failures of one content server scenario."""

    def __init__(self, name):
        self.name = name
        self.mode = name.split("-", 1)[1] if name.startswith("searchjob-") else None
        self.slow = name == "slow"
        self.caps = "" if self.slow else "upnp:class"
        self.searches = 0
        self.root_faults = 1 if name == "browsefault" else 0
        self.lock = threading.Lock()
        self.objects = {}  # id -> (parent, title, class), in listing order
        if self.slow:
            for f in range(30):
                folder = "c%02d" % f
                self.objects[folder] = ("0", folder, FOLDER)
                for i in range(4):
                    self.objects["%s-i%d" % (folder, i)] = (folder, "%s-item%d" % (folder, i), AUDIO)
        else:
            self.objects.update({"music": ("0", "music", FOLDER), "photos": ("0", "photos", FOLDER)})
            for i in range(3):
                self.objects["a%d" % i] = ("music", "song %d" % i, AUDIO)
            for i in range(2):
                self.objects["p%d" % i] = ("photos", "photo %d" % i, IMAGE)

    def didl(self, oid):
        parent, title, cls = self.objects[oid]
        if cls == FOLDER:
            count = sum(1 for p, _, _ in self.objects.values() if p == oid)
            return ('<container id="%s" parentID="%s" restricted="1" childCount="%d"><dc:title>%s</dc:title>'
                    '<upnp:class>%s</upnp:class></container>' % (oid, parent, count, title, cls))
        mime = "audio/mpeg" if cls == AUDIO else "image/jpeg"
        return ('<item id="%s" parentID="%s" restricted="1"><dc:title>%s</dc:title><upnp:class>%s</upnp:class>'
                '<res protocolInfo="http-get:*:%s:*">http://%s:%d/media/%s</res></item>'
                % (oid, parent, title, cls, mime, ADDRESS, PORT, oid))

    def fails(self, criteria):
        with self.lock:
            self.searches += 1
            n = self.searches
        return ((self.mode == "all" and n <= SEARCH_JOB_REQUESTS) or (self.mode == "first" and n == 1) or
                (self.mode == "last" and "epgItem" in criteria))

    def take_root_fault(self):
        with self.lock:
            if not self.root_faults:
                return False
            self.root_faults -= 1
            return True

    def matches(self, criteria):
        cls = re.search(r'upnp:class derivedfrom "([^"]*)"', criteria)
        if cls:
            return [o for o, (_, _, c) in self.objects.items() if c == cls.group(1) or c.startswith(cls.group(1) + ".")]
        keyword = re.search(r'upnp:Keywords="([^"]*)"', criteria)
        if keyword:
            return [o for o, (_, t, c) in self.objects.items() if c != FOLDER and keyword.group(1) in t]
        return None

    def answer(self, action, request):
        """(SOAP body of the answer, or None for the fault 720)."""
        def arg(name, default=""):
            m = re.search(r"<%s>([^<]*)</%s>" % (name, name), request)
            return m.group(1).replace("&quot;", '"').replace("&amp;", "&") if m else default
        if action == "GetSearchCapabilities":
            return "<SearchCaps>%s</SearchCaps>" % self.caps
        if action == "GetSortCapabilities":
            return "<SortCaps>dc:title</SortCaps>"
        if action == "GetSystemUpdateID":
            return "<Id>1</Id>"
        if action not in ("Browse", "Search"):
            return "<Path>%s</Path>" % action
        if self.slow:
            time.sleep(SLOW_SECONDS)
        start, count = int(arg("StartingIndex", "0")), int(arg("RequestedCount", "0"))
        if action == "Browse":
            oid = arg("ObjectID")
            if arg("BrowseFlag") == "BrowseMetadata":
                found = [oid] if oid in self.objects else []
            elif oid == "0" and self.take_root_fault():
                found = None
            else:
                found = [o for o, (p, _, _) in self.objects.items() if p == oid]
        else:
            oid = arg("SearchCriteria")
            found = None if self.fails(oid) else self.matches(oid)
        page = None if found is None else found[start:start + count if count else None]
        emit({"device": self.name, "action": action, "object": oid, "start": start, "count": count,
              "sort": arg("SortCriteria"), "ids": page})
        if page is None:
            return None
        didl = ('<DIDL-Lite xmlns="urn:schemas-upnp-org:metadata-1-0/DIDL-Lite/" '
                'xmlns:dc="http://purl.org/dc/elements/1.1/" xmlns:upnp="urn:schemas-upnp-org:metadata-1-0/upnp/">'
                '%s</DIDL-Lite>' % "".join(self.didl(o) for o in page))
        escaped = didl.replace("&", "&amp;").replace("<", "&lt;").replace(">", "&gt;")
        return ("<Result>%s</Result><NumberReturned>%d</NumberReturned><TotalMatches>%d</TotalMatches>"
                "<UpdateID>1</UpdateID>" % (escaped, len(page), len(found)))


# prefix of the control path -> ContentServer
CONTENT = {}


def didl_container(oid, parent):
    return ('<container id="%s" parentID="%s" restricted="1"><dc:title>%s</dc:title>'
            '<upnp:class>object.container</upnp:class></container>' % (oid, parent, oid))


def didl_item(oid, parent):
    return ('<item id="%s" parentID="%s" restricted="1"><dc:title>%s</dc:title>'
            '<upnp:class>object.item</upnp:class></item>' % (oid, parent, oid))


def hostile_page(oid, start):
    """(DIDL-Lite body, NumberReturned, TotalMatches) of one Browse."""
    if oid == "0":
        objs = [didl_container(c, "0") for c in ("cyc", "lie", "same")] + [didl_item("root-item", "0")]
        return "".join(objs), len(objs), len(objs)
    if oid == "cyc":  # lists the root, itself and a child that lists it again
        objs = [didl_container("0", "cyc"), didl_container("cyc", "cyc"), didl_container("cyc2", "cyc"),
                didl_item("cyc-item", "cyc")]
        return "".join(objs), len(objs), len(objs)
    if oid == "cyc2":
        return didl_container("cyc", "cyc2") + didl_item("cyc2-item", "cyc2"), 2, 2
    if oid == "lie":
        return "", 0, 1000
    if oid == "same":
        return "".join(didl_item("same-%d" % i, "same") for i in range(100)), 100, 100000
    return "", 0, 0


def browse_answer(body):
    oid = re.search(r"<ObjectID>([^<]*)</ObjectID>", body)
    start = re.search(r"<StartingIndex>([^<]*)</StartingIndex>", body)
    oid, start = (oid.group(1) if oid else ""), int(start.group(1)) if start else 0
    emit({"browse": oid, "start": start})
    didl, returned, total = hostile_page(oid, start)
    didl = ('<DIDL-Lite xmlns="urn:schemas-upnp-org:metadata-1-0/DIDL-Lite/" '
            'xmlns:dc="http://purl.org/dc/elements/1.1/" xmlns:upnp="urn:schemas-upnp-org:metadata-1-0/upnp/">'
            '%s</DIDL-Lite>' % didl)
    escaped = didl.replace("&", "&amp;").replace("<", "&lt;").replace(">", "&gt;")
    return ("<Result>%s</Result><NumberReturned>%d</NumberReturned><TotalMatches>%d</TotalMatches>"
            "<UpdateID>1</UpdateID>" % (escaped, returned, total))


# name -> list of (uuid, device type, description path or None)
DEVICES = {}
DOCUMENTS = {}
MISSING = set()
for sc in SCENARIOS:
    entries = scenario(sc)
    path = "/%s/desc.xml" % sc
    DOCUMENTS[path] = entries[0][2]
    DEVICES[sc] = [(uuid, dtype, path) for uuid, dtype, _, _ in entries]
    for uuid, dtype, _, missing in entries:
        MISSING.update(missing)

OUT_LOCK = threading.Lock()


def emit(obj):
    with OUT_LOCK:
        print(json.dumps(obj), flush=True)


class Handler(BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"

    def log_message(self, *args):
        pass

    def answer(self, status, body=b"", ctype="text/xml; charset=\"utf-8\"", extra=()):
        emit({"method": self.command, "path": self.path, "status": status})
        self.send_response(status)
        self.send_header("Content-Type", ctype)
        self.send_header("Content-Length", str(len(body)))
        for k, v in extra:
            self.send_header(k, v)
        self.send_header("Connection", "close")
        self.end_headers()
        if self.command != "HEAD":
            self.wfile.write(body)

    def do_GET(self):
        if self.path in MISSING:
            return self.answer(404)
        if self.path in DOCUMENTS:
            return self.answer(200, DOCUMENTS[self.path].encode())
        if self.path.endswith("/scpd.xml"):
            return self.answer(200, SCPD.encode())
        return self.answer(404)

    do_HEAD = do_GET

    def do_POST(self):
        length = int(self.headers.get("Content-Length", "0"))
        request = self.rfile.read(length).decode("utf-8", "replace")
        soap_action = self.headers.get("SOAPACTION", "").strip('"')
        stype, _, action = soap_action.partition("#")
        if action == "Stall":
            time.sleep(STALL_SECONDS)
        content = CONTENT.get(self.path.split("/")[1]) if self.path.endswith("/cds/control") else None
        if action == "Fail":
            return self.fault(718)
        if content:
            out = content.answer(action, request)
            if out is None:
                return self.fault(720)
        elif action == "Browse" and self.path.startswith("/ho/"):
            out = browse_answer(request)
        else:
            out = "<Path>%s</Path>" % self.path
        body = ('<?xml version="1.0"?><s:Envelope xmlns:s="http://schemas.xmlsoap.org/soap/envelope/" '
                's:encodingStyle="http://schemas.xmlsoap.org/soap/encoding/"><s:Body>'
                '<u:%sResponse xmlns:u="%s">%s</u:%sResponse></s:Body></s:Envelope>' % (action, stype, out, action))
        return self.answer(200, body.encode())

    def fault(self, code):
        body = ('<?xml version="1.0"?><s:Envelope xmlns:s="http://schemas.xmlsoap.org/soap/envelope/" '
                's:encodingStyle="http://schemas.xmlsoap.org/soap/encoding/"><s:Body><s:Fault>'
                '<faultcode>s:Client</faultcode><faultstring>UPnPError</faultstring><detail>'
                '<UPnPError xmlns="urn:schemas-upnp-org:control-1-0"><errorCode>%d</errorCode>'
                '<errorDescription>Crafted fault</errorDescription></UPnPError></detail></s:Fault>'
                '</s:Body></s:Envelope>' % code)
        return self.answer(500, body.encode())

    def do_SUBSCRIBE(self):
        self.answer(200, extra=(("SID", "uuid:crafted-sid-%d" % time.monotonic_ns()),
                                ("TIMEOUT", "Second-300")))

    def do_UNSUBSCRIBE(self):
        self.answer(200)


def notifications(nts):
    """(NT, USN) pairs of one root device entry list."""
    out = []
    for uuid, dtype, path in nts:
        if path is not None:
            out.append(("upnp:rootdevice", uuid + "::upnp:rootdevice", path))
        out.append((uuid, uuid, path))
        out.append((dtype, uuid + "::" + dtype, path))
    return out


def describe_path(entries):
    return next(p for _, _, p in entries if p is not None)


def send_notify(sock, entries, sub):
    location = "http://%s:%d%s" % (ADDRESS, PORT, describe_path(entries))
    for nt, usn, _ in notifications(entries):
        msg = ("NOTIFY * HTTP/1.1\r\nHOST: 239.255.255.250:1900\r\nCACHE-CONTROL: max-age=%d\r\n"
               "LOCATION: %s\r\nNT: %s\r\nNTS: %s\r\nSERVER: Linux/1.0 UPnP/1.0 crafted/1.0\r\n"
               "USN: %s\r\n\r\n" % (MAX_AGE, location, nt, sub, usn))
        sock.sendto(msg.encode(), SSDP)


def ssdp_loop(sock_in, sock_out):
    while True:
        try:
            data, peer = sock_in.recvfrom(65535)
        except OSError:
            return
        text = data.decode("utf-8", "replace")
        if not text.startswith("M-SEARCH"):
            continue
        st = ""
        for line in text.split("\r\n"):
            if line.upper().startswith("ST:"):
                st = line[3:].strip()
        for name, entries in DEVICES.items():
            location = "http://%s:%d%s" % (ADDRESS, PORT, describe_path(entries))
            for nt, usn, _ in notifications(entries):
                if name in UDN_SEARCH_ONLY and st != usn:
                    continue
                if st in ("ssdp:all", nt):
                    msg = ("HTTP/1.1 200 OK\r\nCACHE-CONTROL: max-age=%d\r\nEXT:\r\nLOCATION: %s\r\n"
                           "SERVER: Linux/1.0 UPnP/1.0 crafted/1.0\r\nST: %s\r\nUSN: %s\r\n\r\n"
                           % (MAX_AGE, location, nt, usn))
                    sock_out.sendto(msg.encode(), peer)


def main():
    server = ThreadingHTTPServer((ADDRESS, PORT), Handler)
    threading.Thread(target=server.serve_forever, daemon=True).start()

    sock_in = socket.socket(socket.AF_INET, socket.SOCK_DGRAM, socket.IPPROTO_UDP)
    sock_in.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
    sock_in.bind(("", 1900))
    mreq = struct.pack("4s4s", socket.inet_aton(SSDP[0]), socket.inet_aton(ADDRESS))
    sock_in.setsockopt(socket.IPPROTO_IP, socket.IP_ADD_MEMBERSHIP, mreq)
    sock_out = socket.socket(socket.AF_INET, socket.SOCK_DGRAM, socket.IPPROTO_UDP)
    sock_out.setsockopt(socket.IPPROTO_IP, socket.IP_MULTICAST_IF, socket.inet_aton(ADDRESS))
    sock_out.setsockopt(socket.IPPROTO_IP, socket.IP_MULTICAST_TTL, 2)
    sock_out.bind((ADDRESS, 0))
    threading.Thread(target=ssdp_loop, args=(sock_in, sock_out), daemon=True).start()

    def byebye_all(*_):
        for entries in DEVICES.values():
            send_notify(sock_out, entries, "ssdp:byebye")
        sys.exit(0)

    signal.signal(signal.SIGTERM, byebye_all)
    for entries in DEVICES.values():
        send_notify(sock_out, entries, "ssdp:alive")
    emit({"ready": True})
    for line in sys.stdin:
        words = line.split()
        if len(words) == 2 and words[0] in ("byebye", "alive") and words[1] in DEVICES:
            send_notify(sock_out, DEVICES[words[1]], "ssdp:" + words[0])
            emit({"sent": words[0], "device": words[1]})
    while True:
        time.sleep(3600)


if __name__ == "__main__":
    main()
