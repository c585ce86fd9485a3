"""The media server's device core on a real network: the initial events of
its three services seen by a GUPnP subscriber, the 500 ms moderation of
ContentDirectory and ScheduledRecording events seen by raw GENA
subscribers, ConnectionManager and the small ContentDirectory actions
through curl, the tuner query reaching the application, and a restart that
reopens the content database with its counters."""

import json
import os
import sqlite3
import subprocess
import sys
import time
import unittest
import xml.etree.ElementTree as ET

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import netharness as nh  # noqa: E402

CDS = ("/upnp/service/ContentDirectory/cds_control", "urn:schemas-upnp-org:service:ContentDirectory:1")
CMS = ("/upnp/service/ConnectionManager/Control", "urn:schemas-upnp-org:service:ConnectionManager:1")
SRS = ("/upnp/service/ScheduledRecording/Control", "urn:schemas-upnp-org:service:ScheduledRecording:2")
CDS_EVENT = "/upnp/service/ContentDirectory/cds_event"
SRS_EVENT = "/upnp/service/ScheduledRecording/Event"
EVENT_NS = "{urn:schemas-upnp-org:event-1-0}"
DEFAULT_SOURCE_FIRST = "http-get:*:video/x-ms-asf:DLNA.ORG_PN=VC1_ASF_AP_L1_WMA"
FEATURES = ('<Feature name="TUNER" version="1">\r\n    <objectIDs>5</objectIDs>\r\n</Feature>\r\n'
            '<Feature name="EPG" version="1">\r\n    <objectIDs>6</objectIDs>\r\n</Feature>\r\n')
FOUR = ["SystemUpdateID", "TransferIDs", "LastDel", "ChangedClass"]

# One GUPnP context subscribed to the server's three services; prints the
# evented (name, value) pairs by service type once every service has its
# initial variables, or at the deadline. GUPnP sometimes raises no signal
# for an initial event that follows its SUBSCRIBE answer within a
# millisecond (its own race), so the test runs this peer afresh rather
# than resubscribing the same proxies.
GUPNP_INITIAL = r'''
import json, sys
import gi
gi.require_version("GUPnP", "1.6")
gi.require_version("GSSDP", "1.6")
from gi.repository import GLib, GObject, GSSDP, GUPnP
import gupnp_cp
iface, seconds = sys.argv[1], float(sys.argv[2])
want = {"urn:schemas-upnp-org:service:ContentDirectory:1": ["SystemUpdateID"],
        "urn:schemas-upnp-org:service:ConnectionManager:1": ["SourceProtocolInfo", "CurrentConnectionIDs",
                                                             "SinkProtocolInfo"],
        "urn:schemas-upnp-org:service:ScheduledRecording:2": ["StateUpdateID"]}
ctx = gupnp_cp.context(iface)
keep, seen = [ctx], set()
events = {t: [] for t in want}
loop = GLib.MainLoop()
def complete():
    return all(len(events[t]) >= len(want[t]) for t in want)
def on_event(stype, name, value):
    events[stype].append([name, value])
    if complete():
        loop.quit()
for stype, names in want.items():
    cp = GUPnP.ControlPoint.new(ctx, stype)
    keep.append(cp)
    def on_service(_cp, proxy, stype=stype, names=names):
        if stype in seen:
            return
        seen.add(stype)
        keep.append(proxy)
        for name in names:
            proxy.add_notify(name, GObject.TYPE_STRING,
                             lambda _p, n, v, *rest, stype=stype: on_event(stype, n, v))
        proxy.set_subscribed(True)
    cp.connect("service-proxy-available", on_service)
    cp.set_active(True)
GLib.timeout_add(int(seconds * 1000), loop.quit)
loop.run()
print(json.dumps({"events": events, "complete": complete()}))
'''

# Raw GENA subscribers: one NOTIFY sink per event path, each subscribed
# once; prints "ready" when subscribed, then after SECONDS every NOTIFY
# with its arrival time (the same monotonic clock as the test's).
GENA_SINKS = r'''
import http.client, http.server, json, sys, threading, time
base_host, base_port, own, first_port, seconds = sys.argv[1], int(sys.argv[2]), sys.argv[3], int(sys.argv[4]), float(sys.argv[5])
paths = sys.argv[6:]
class Sink(http.server.ThreadingHTTPServer):
    daemon_threads = True
class Handler(http.server.BaseHTTPRequestHandler):
    def do_NOTIFY(self):
        t = time.monotonic()
        body = self.rfile.read(int(self.headers.get("Content-Length", "0") or 0)).decode("utf-8", "replace")
        with lock:
            notes[self.server.path].append({"t": t, "seq": int(self.headers.get("SEQ", "-1")), "body": body})
        self.send_response(200)
        self.send_header("Content-Length", "0")
        self.end_headers()
    def log_message(self, *a):
        pass
lock = threading.Lock()
notes, subs = {p: [] for p in paths}, {}
for i, path in enumerate(paths):
    sink = Sink((own, first_port + i), Handler)
    sink.path = path
    threading.Thread(target=sink.serve_forever, daemon=True).start()
    conn = http.client.HTTPConnection(base_host, base_port, timeout=10)
    conn.request("SUBSCRIBE", path, headers={"CALLBACK": "<http://%s:%d/>" % (own, first_port + i),
                                             "NT": "upnp:event", "TIMEOUT": "Second-300"})
    resp = conn.getresponse(); resp.read(); conn.close()
    subs[path] = resp.status
deadline = time.monotonic() + 5
while time.monotonic() < deadline and not all(notes[p] for p in paths):
    time.sleep(0.01)
print("ready", flush=True)
time.sleep(seconds)
with lock:
    print(json.dumps({"subscribe": subs, "notes": notes}))
'''


def properties(body):
    """[(name, text)] of a NOTIFY body, in order."""
    root = ET.fromstring(body)
    return [(el.tag.split("}")[-1], el.text or "") for prop in root.findall(EVENT_NS + "property") for el in prop]


def response_args(body, service_type, action):
    """[(name, text)] of a SOAP response's out-arguments."""
    response = ET.fromstring(body).find(".//{%s}%sResponse" % (service_type, action))
    assert response is not None, body
    return [(el.tag.split("}")[-1], el.text or "") for el in response]


class GenaSinks:
    """GENA_SINKS running in a namespace in the background."""

    def __init__(self, ns, host, first_port, seconds, *paths):
        script = ns.lab.tmpfile("sinks.py", GENA_SINKS)
        self.proc = ns.popen([nh.PYTHON, script, host.address, str(host.port), ns.address, str(first_port),
                              str(seconds)] + list(paths), stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True)
        line = self.proc.stdout.readline()
        if "ready" not in line:
            raise AssertionError("sinks failed: %s %s" % (line, self.proc.stderr.read()))

    def result(self, timeout=60):
        out, err = self.proc.communicate(timeout=timeout)
        lines = [l for l in out.splitlines() if l.strip()]
        if not lines:
            raise AssertionError("sinks: no output\n" + err)
        return json.loads(lines[-1])


def run_for(seconds, step, action):
    """Calls action every step seconds for a while; returns the time it ended."""
    end = time.monotonic() + seconds
    while time.monotonic() < end:
        action()
        time.sleep(step)
    return time.monotonic()


class Server:
    """The host program as a server in namespace a, peers in namespace b."""

    def __init__(self, lab):
        self.a, self.b = lab.pair()
        self.app_dir = lab.tmpdir("app")
        self.host = lab.host(self.a, "--mode", "1", "--app-dir", self.app_dir)

    def soap(self, service, action, args=()):
        status, body = nh.soap(self.b, self.host.url(service[0]), service[1], action, args)
        if status == 200:
            return 0, response_args(body, service[1], action)
        fault = nh.soap_fault(body)
        return (fault[0] if fault else -status), []

    def system_update_id(self):
        code, out = self.soap(CDS, "GetSystemUpdateID")
        assert code == 0, code
        return int(dict(out)["Id"])


CMS_EVENT = "/upnp/service/ConnectionManager/Event"


class InitialEvents(unittest.TestCase):
    def check_connection_manager(self, pairs):
        self.assertEqual(len(pairs), 3, pairs)
        cms = dict(pairs)
        source = cms["SourceProtocolInfo"].split(",")
        self.assertEqual(len(source), 52)
        self.assertEqual(source[0], DEFAULT_SOURCE_FIRST)
        self.assertEqual(cms["CurrentConnectionIDs"], "0")
        self.assertEqual(cms["SinkProtocolInfo"], "")

    def test_initial_variables_of_the_three_services_on_the_wire(self):
        with nh.Lab() as lab:
            s = Server(lab)
            out = GenaSinks(s.b, s.host, 50211, 0.2, CDS_EVENT, CMS_EVENT, SRS_EVENT).result()
            self.assertEqual(out["subscribe"], {CDS_EVENT: 200, CMS_EVENT: 200, SRS_EVENT: 200})
            first = {path: notes[0] for path, notes in out["notes"].items() if notes}
            self.assertEqual(sorted(first), sorted([CDS_EVENT, CMS_EVENT, SRS_EVENT]), "one initial event each")
            self.assertEqual({path: n["seq"] for path, n in first.items()}, {p: 0 for p in first})
            self.assertEqual(properties(first[CDS_EVENT]["body"]), [("SystemUpdateID", "0")])
            self.assertEqual(properties(first[SRS_EVENT]["body"]), [("StateUpdateID", "0")])
            self.check_connection_manager(properties(first[CMS_EVENT]["body"]))

    def test_gupnp_subscriber_gets_the_three_services_initial_variables(self):
        with nh.Lab() as lab:
            s = Server(lab)
            runs = []
            for _ in range(3):  # a fresh peer each time (see GUPNP_INITIAL)
                runs.append(s.b.python(GUPNP_INITIAL, s.b.iface, 10, timeout=30))
                if runs[-1]["complete"]:
                    break
            events = runs[-1]["events"]
            self.assertTrue(runs[-1]["complete"], runs)
            self.assertEqual(events[CDS[1]], [["SystemUpdateID", "0"]])
            self.assertEqual(events[SRS[1]], [["StateUpdateID", "0"]])
            self.check_connection_manager(events[CMS[1]])


class EventModeration(unittest.TestCase):
    def test_one_event_per_period_after_changes_and_none_without(self):
        with nh.Lab() as lab:
            s = Server(lab)
            sinks = GenaSinks(s.b, s.host, 50311, 7, CDS_EVENT, SRS_EVENT)
            marks = {"idle_start": time.monotonic()}
            time.sleep(1.2)
            marks["burst_start"] = time.monotonic()
            toggle = [0]

            def change():
                toggle[0] ^= 1
                self.assertEqual(s.host.command("dms-enable-share %d" % toggle[0]), 0)
            marks["burst_end"] = run_for(1.6, 0.05, change)
            time.sleep(1.2)
            marks["srs_start"] = time.monotonic()
            self.assertEqual(s.host.command("dms-schedules-changed"), 0)
            self.assertEqual(s.host.command("dms-schedules-changed"), 0)
            last_id = s.system_update_id()
            out = sinks.result()
            self.assertEqual(out["subscribe"], {CDS_EVENT: 200, SRS_EVENT: 200})

            cds = out["notes"][CDS_EVENT]
            self.assertEqual(cds[0]["seq"], 0)
            self.assertEqual(properties(cds[0]["body"]), [("SystemUpdateID", "0")], "initial event")
            later = cds[1:]
            self.assertFalse([n for n in later if n["t"] < marks["burst_start"]], "nothing changed, nothing sent")
            self.assertGreaterEqual(len(later), 2)
            for n in later:
                props = properties(n["body"])
                self.assertEqual([p[0] for p in props], FOUR, "the four variables together, in order")
                self.assertEqual(props[1:], [("TransferIDs", ""), ("LastDel", ""), ("ChangedClass", "")])
            gaps = [b["t"] - a["t"] for a, b in zip(later, later[1:])]
            self.assertTrue(all(g >= 0.45 for g in gaps), "at most one event per 500 ms: %s" % gaps)
            ids = [int(properties(n["body"])[0][1]) for n in later]
            self.assertEqual(ids, sorted(ids))
            self.assertEqual(ids[-1], last_id, "the last change is evented")
            self.assertLess(later[-1]["t"] - marks["burst_end"], 0.9)
            self.assertLessEqual(len(later), 1.6 / 0.5 + 2)

            srs = out["notes"][SRS_EVENT]
            self.assertEqual(properties(srs[0]["body"]), [("StateUpdateID", "0")])
            self.assertEqual([properties(n["body"]) for n in srs[1:]], [[("StateUpdateID", "2")]],
                             "two announcements in one period make one event")
            self.assertLess(srs[1]["t"] - marks["srs_start"], 0.9)


class Actions(unittest.TestCase):
    def test_connection_manager_and_small_content_directory_actions(self):
        with nh.Lab() as lab:
            s = Server(lab)
            rows = [
                ("connection ids", CMS, "GetCurrentConnectionIDs", [], 0, [("ConnectionIDs", "0")]),
                ("connection ids with an argument", CMS, "GetCurrentConnectionIDs", [("X", "1")], 402, None),
                ("protocol info with an argument", CMS, "GetProtocolInfo", [("Extra", "1")], 402, None),
                ("connection 0", CMS, "GetCurrentConnectionInfo", [("ConnectionID", "0")], 0,
                 [("RcsID", "-1"), ("AVTransportID", "-1"), ("ProtocolInfo", ""), ("PeerConnectionManager", ""),
                  ("PeerConnectionID", "-1"), ("Direction", "Output"), ("Status", "OK")]),
                ("connection 1", CMS, "GetCurrentConnectionInfo", [("ConnectionID", "1")], 706, None),
                ("connection -1", CMS, "GetCurrentConnectionInfo", [("ConnectionID", "-1")], 706, None),
                ("connection abc", CMS, "GetCurrentConnectionInfo", [("ConnectionID", "abc")], 402, None),
                ("search caps", CDS, "GetSearchCapabilities", [], 0,
                 [("SearchCaps", "upnp:class,@refID,upnp:objectUpdateID")]),
                ("sort caps", CDS, "GetSortCapabilities", [], 0, [("SortCaps", "dc:date,dc:title")]),
                ("sort caps with an argument", CDS, "GetSortCapabilities", [("X", "1")], 402, None),
                # A parser reads the CR LF line ends as LF (checked raw below).
                ("feature list", CDS, "GetFeatureList", [], 0, [("Features", FEATURES.replace("\r\n", "\n"))]),
                ("system update id", CDS, "GetSystemUpdateID", [], 0, [("Id", "0")]),
                ("Browse has its handler: an ObjectID alone is not enough", CDS, "Browse", [("ObjectID", "0")], 402,
                 None),
            ]
            for label, service, action, args, code, out in rows:
                got_code, got_out = s.soap(service, action, args)
                self.assertEqual(got_code, code, label)
                if out is not None:
                    self.assertEqual(got_out, out, label)
            status, body = nh.soap(s.b, s.host.url(CDS[0]), CDS[1], "GetFeatureList")
            self.assertEqual(status, 200)
            escaped = FEATURES.replace("<", "&lt;").replace(">", "&gt;").replace('"', "&quot;")
            self.assertIn("<Features>%s</Features>" % escaped, body, "CR LF on the wire")
            code, out = s.soap(CMS, "GetProtocolInfo")
            self.assertEqual(code, 0)
            source = dict(out)["Source"].split(",")
            self.assertEqual((len(source), source[0], dict(out)["Sink"]), (52, DEFAULT_SOURCE_FIRST, ""))

    def test_tuner_query_reaches_the_application(self):
        with nh.Lab() as lab:
            s = Server(lab)
            query = [("InstanceID", "0"), ("MediaID", "42"), ("MediaUriType", "DLNA_TV_MEDIA_URI_TYPE_CHANNEL"),
                     ("StreamType", "DLNA_QUERY_TYPE_OUTPUT_STREAM"), ("SignalType", "DLNA_TV_SIGNAL_TYPE_IPTV")]
            self.assertEqual(s.soap(CDS, "QueryChannelUsability", query),
                             (0, [("TunerStatus", "1"), ("ErrorCode", "0")]))
            # The host prints its callback line beside the answer: wait for it.
            s.host.wait_line(r"^CB DMS_QUERY_TUNER_USABILITY ", 5)
            self.assertEqual(s.host.callbacks("DMS_QUERY_TUNER_USABILITY"),
                             ["CB DMS_QUERY_TUNER_USABILITY 0 42 1 0 1"])
            self.assertEqual(s.host.command("dms-tuner -1 9"), 0)
            self.assertEqual(s.soap(CDS, "QueryChannelUsability", query),
                             (0, [("TunerStatus", "-1"), ("ErrorCode", "9")]))
            self.assertEqual(s.host.command("dms-fail DMS_QUERY_TUNER_USABILITY"), 0)
            self.assertEqual(s.soap(CDS, "QueryChannelUsability", query)[0], 500)
            calls = nh.wait_until(lambda: len(s.host.callbacks("DMS_QUERY_TUNER_USABILITY")) >= 3 and
                                  len(s.host.callbacks("DMS_QUERY_TUNER_USABILITY")), 5, what="three tuner queries")
            bad = [("InstanceID 1", [("InstanceID", "1")] + query[1:], 702),
                   ("type in lower case", query[:2] + [("MediaUriType", "dlna_tv_media_uri_type_channel")] + query[3:],
                    703),
                   ("no SignalType", query[:4], 402)]
            for label, args, code in bad:
                self.assertEqual(s.soap(CDS, "QueryChannelUsability", args)[0], code, label)
            self.assertEqual(len(s.host.callbacks("DMS_QUERY_TUNER_USABILITY")), calls,
                             "a bad query never reaches the application")
            # An action no table holds goes to the application's generic slot.
            self.assertEqual(s.soap(CDS, "X_Unheard", [("A", "1")])[0], 401)
            line = s.host.wait_line(r"^CB DMS_ACTION_HANDLER ")
            self.assertIn('"X_Unheard" "%s" A="1"' % CDS[1], line)


class Restart(unittest.TestCase):
    def test_restart_reopens_the_database_with_its_counters_and_one_event_chain(self):
        with nh.Lab() as lab:
            s = Server(lab)
            db = os.path.join(s.app_dir, "zem_dlna_singlebox.db")
            self.assertTrue(os.path.exists(db))
            self.assertEqual(s.system_update_id(), 0, "a new file starts afresh")
            for value in (0, 1):
                self.assertEqual(s.host.command("dms-enable-share %d" % value), 0)
            self.assertEqual(s.system_update_id(), 2)
            inode = os.stat(db).st_ino

            self.assertEqual(s.host.command("stop 1"), 0)
            self.assertEqual(s.host.command("roles"), 0)
            self.assertEqual(s.host.command("start 1"), 0)
            self.assertEqual(os.stat(db).st_ino, inode, "mode 0 reuses the file")
            with sqlite3.connect("file:%s?mode=ro" % db, uri=True) as conn:
                stored = conn.execute("SELECT MAX(ObjectUpdateId) FROM DLNAContainerALLTable").fetchone()[0]
            self.assertGreater(stored, 0)
            self.assertEqual(s.system_update_id(), stored, "counters resumed from the file")

            sinks = GenaSinks(s.b, s.host, 50411, 3, CDS_EVENT)
            end = run_for(1.6, 0.05, lambda: s.host.command("dms-enable-share 1"))
            last_id = s.system_update_id()
            notes = sinks.result()["notes"][CDS_EVENT]
            self.assertEqual(properties(notes[0]["body"]), [("SystemUpdateID", str(stored))])
            later = notes[1:]
            gaps = [b["t"] - a["t"] for a, b in zip(later, later[1:])]
            self.assertGreaterEqual(len(later), 2)
            # Events 0.5 s apart: a second chain would put one gap at 0.25 s
            # or less; above 0.3 leaves room for a delivery that came late.
            self.assertTrue(all(g >= 0.3 for g in gaps), "one chain after the restart: %s" % gaps)
            self.assertEqual(int(properties(later[-1]["body"])[0][1]), last_id)
            self.assertLess(later[-1]["t"] - end, 0.9)


if __name__ == "__main__":
    nh.main()
