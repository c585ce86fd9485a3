"""minidlna's change events for the controller's tests.

minidlna 1.3.0 as Debian 12 ships it accepts subscriptions but never sends
a NOTIFY: it opens the connection to the callback and then leaves it
silent, because its notify socket joins its select loop only when the
non-blocking connect() completes at once, which a TCP connect never does.
So the tests stand in for that one step: they read what minidlna recorded
for a subscription (callback URL and SID, from its debug log) and its
SystemUpdateID (its GetSystemUpdateID action), and send from its namespace
the NOTIFY it builds from them, in its form byte for byte.

minidlna raises SystemUpdateID at most every 2 s, and only while an HTTP
request to it is open: polling GetSystemUpdateID both reads the value and
keeps a request open.
"""

import html
import re
import time
import xml.etree.ElementTree as ET
from xml.sax.saxutils import escape

import netharness as nh

CDS = "urn:schemas-upnp-org:service:ContentDirectory:1"
DC_TITLE = "{http://purl.org/dc/elements/1.1/}title"

# What minidlna's upnp_event_prepare() sends for its ContentDirectory.
_SEND_EVENT = r'''
import json, socket, sys
callback, sid, seq, update_id = sys.argv[1], sys.argv[2], int(sys.argv[3]), int(sys.argv[4])
rest = callback[len("http://"):]
cut = min([i for i in (rest.find("/"), len(rest)) if i >= 0])
hostport, path = rest[:cut], rest[cut:] or "/"
host, _, port = hostport.partition(":")
xml = ('<e:propertyset xmlns:e="urn:schemas-upnp-org:event-1-0" '
       'xmlns:s="urn:schemas-upnp-org:service:ContentDirectory:1">'
       '<e:property><TransferIDs></TransferIDs></e:property>'
       '<e:property><SystemUpdateID>%d</SystemUpdateID></e:property></e:propertyset>' % update_id)
msg = ("NOTIFY %s HTTP/1.1\r\nHost: %s%s\r\nContent-Type: text/xml; charset=\"utf-8\"\r\n"
       "Content-Length: %d\r\nNT: upnp:event\r\nNTS: upnp:propchange\r\nSID: %s\r\nSEQ: %u\r\n"
       "Connection: close\r\nCache-Control: no-cache\r\n\r\n%s\r\n"
       % (path, host, ":" + port if port else "", len(xml) + 2, sid, seq, xml))
s = socket.create_connection((host, int(port or 80)), timeout=10)
s.sendall(msg.encode())
answer = b""
while b"\r\n" not in answer:
    chunk = s.recv(4096)
    if not chunk:
        break
    answer += chunk
status = answer.split(b" ")[1] if answer.startswith(b"HTTP/") else b"0"
print(json.dumps({"status": int(status)}))
'''


def wait_watching(proc, path, timeout=30):
    """Waits until minidlna watches path (its first scan has ended)."""
    def watching():
        with open(proc.log_path, errors="replace") as f:
            return ("Added watch to %s " % path.rstrip("/")) in f.read()
    nh.wait_until(watching, timeout, interval=0.2, what="minidlna watching %s" % path)


def subscription(proc, event_path):
    """(callback URL, SID) of minidlna's latest subscription to the event
    path (say "/evt/ContentDir"), from its log; None when it has none."""
    found, pending = None, None
    with open(proc.log_path, errors="replace") as f:
        for line in f:
            m = re.search(r"addSubscriber\((\S+), (\S+), -?\d+\)", line)
            if m:
                pending = m.groups()
                continue
            m = re.search(r"generated sid=(\S+)", line)
            if m and pending:
                if pending[0] == event_path:
                    found = (pending[1], m.group(1))
                pending = None
    return found


def send_event(ns, sub, seq, update_id):
    """Sends minidlna's ContentDirectory NOTIFY for the subscription from
    ns (minidlna's namespace); the HTTP status the subscriber answered."""
    callback, sid = sub
    return ns.python(_SEND_EVENT, callback, sid, seq, update_id, timeout=20)["status"]


def _control_url(ns, port):
    return "http://%s:%d/ctl/ContentDir" % (ns.address, port)


def system_update_id(ns, port=8200):
    status, body = nh.soap(ns, _control_url(ns, port), CDS, "GetSystemUpdateID")
    m = re.search(r"<Id>(\d+)</Id>", body)
    if status != 200 or not m:
        raise AssertionError("GetSystemUpdateID: %d %s" % (status, body[:300]))
    return int(m.group(1))


def titles_matching(ns, text, port=8200):
    """Titles of the items minidlna finds whose title contains text."""
    criteria = 'upnp:class derivedfrom "object.item" and dc:title contains "%s"' % text
    status, body = nh.soap(ns, _control_url(ns, port), CDS, "Search",
                           [("ContainerID", "0"), ("SearchCriteria", escape(criteria)), ("Filter", "*"),
                            ("StartingIndex", "0"), ("RequestedCount", "100"), ("SortCriteria", "")])
    m = re.search(r"<Result>(.*?)</Result>", body, re.S)
    if status != 200 or not m:
        raise AssertionError("Search: %d %s" % (status, body[:300]))
    return {el.text for el in ET.fromstring(html.unescape(m.group(1))).iter(DC_TITLE)}


def wait_for_change(ns, before, present=(), absent=(), timeout=40, port=8200):
    """Waits until minidlna holds the titles present and not those absent,
    and its SystemUpdateID has grown past before and stayed for one of its
    2 s ticks; returns that SystemUpdateID."""
    deadline = time.monotonic() + timeout

    def indexed():
        return all(t in titles_matching(ns, t, port) for t in present) and \
            not any(t in titles_matching(ns, t, port) for t in absent)
    nh.wait_until(indexed, timeout, interval=0.5, what="minidlna's index of the change")
    last, since = None, None
    while True:
        value = system_update_id(ns, port)
        now = time.monotonic()
        if value != last:
            last, since = value, now
        elif value > before and now - since >= 2.5:
            return value
        if now >= deadline:
            raise TimeoutError("minidlna's SystemUpdateID stayed at %s (was %d)" % (last, before))
        time.sleep(0.3)
