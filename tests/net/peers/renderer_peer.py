"""Peers of the renderer's network tests (run with /usr/bin/python3 inside a
test namespace). Each prints one JSON line last.

  renderer_peer.py drive IFACE METADATA SECONDS
      A GUPnP control point finds the MediaRenderer, subscribes to the
      AVTransport LastChange and drives SetAVTransportURI (with METADATA),
      Play, GetPositionInfo, Pause, Seek, Stop and GetMediaInfo; prints the
      action results and the LastChange texts it received.

  renderer_peer.py described IFACE VALUES_JSON SECONDS
      A GUPnP control point introspects the renderer's services and calls
      each action named in VALUES_JSON ({"service id": {"action":
      {"argument": value}}}) with exactly the in-arguments its description
      declares, in their order; prints the declared arguments and results.

  renderer_peer.py initial BASE_URL OWN_ADDRESS PORT
      One raw subscriber to ConnectionManager, RenderingControl, the
      remote-key service and AVTransport; after the initial events it selects a preset and
      prints every NOTIFY by service.

  renderer_peer.py pressure BASE_URL METADATA_BYTES SECONDS
      One thread sets DIDL-Lite metadata of METADATA_BYTES, nested deep, and
      asks GetCurrentConnectionInfo, over and over, while another times
      GetTransportInfo; prints the answers and the times.

  renderer_peer.py moderation BASE_URL OWN_ADDRESS PORT1 PORT2
      Two raw GENA subscribers (NOTIFY sinks on PORT1 and PORT2) watch the
      AVTransport events while the script drives actions over SOAP; prints
      every NOTIFY with its arrival time and the times of the actions.
"""

import http.client
import http.server
import json
import sys
import threading
import time
import urllib.parse

AVT_TYPE = "urn:schemas-upnp-org:service:AVTransport:1"


# ---------------------------------------------------------------------------
# GUPnP control point
# ---------------------------------------------------------------------------

def drive(iface, metadata, seconds):
    import gi
    gi.require_version("GUPnP", "1.6")
    gi.require_version("GSSDP", "1.6")
    from gi.repository import GLib, GObject, GSSDP, GUPnP
    import gupnp_cp

    keep = []
    events = []
    results = []
    state = {"proxy": None, "done": False}
    uri = "http://169.254.100.9/media/clip.mp4?a=1&b=<2>"

    ctx = gupnp_cp.context(iface)
    cp = GUPnP.ControlPoint.new(ctx, AVT_TYPE)
    keep += [ctx, cp]

    def call(proxy, name, args, outs):
        act = GUPnP.ServiceProxyAction.new_from_list(
            name, [k for k, _ in args], [GObject.Value(GObject.TYPE_STRING, v) for _, v in args])
        entry = {"action": name}
        try:
            proxy.call_action(act, None)
            ok, values = act.get_result_list(outs, [GObject.TYPE_STRING] * len(outs))
            entry["out"] = dict(zip(outs, values)) if ok else {}
        except GLib.Error as e:
            entry["error"] = {"code": e.code, "message": e.message}
        results.append(entry)

    # One step every 300 ms, so that each change goes out in an event of
    # its own (changes within 180 ms would share one).
    steps = [
        ("SetAVTransportURI", [("InstanceID", "0"), ("CurrentURI", uri), ("CurrentURIMetaData", metadata)], []),
        ("Play", [("InstanceID", "0"), ("Speed", "1")], []),
        ("GetPositionInfo", [("InstanceID", "0")], ["Track", "TrackDuration", "TrackMetaData", "TrackURI", "RelTime"]),
        ("Pause", [("InstanceID", "0")], []),
        ("Seek", [("InstanceID", "0"), ("Unit", "REL_TIME"), ("Target", "0:00:30")], []),
        ("Stop", [("InstanceID", "0")], []),
        ("GetMediaInfo", [("InstanceID", "0")], ["NrTracks", "CurrentURI", "CurrentURIMetaData", "PlayMedium"]),
        ("GetTransportInfo", [("InstanceID", "0")], ["CurrentTransportState"]),
    ]

    def sequence():
        name, args, outs = steps[len(results)]
        call(state["proxy"], name, args, outs)
        if len(results) < len(steps):
            return True
        state["done"] = time.monotonic()
        return False

    def start_steps():
        if not state.get("started"):
            state["started"] = True
            GLib.timeout_add(300, sequence)
        return False

    def on_event(_proxy, name, value, *rest):
        events.append({"t": time.monotonic(), "value": value})
        # The initial event first (a loaded machine may take longer than any
        # fixed wait to accept the subscription), then the steps.
        if len(events) == 1:
            start_steps()

    def on_service(_cp, proxy):
        if state["proxy"] is not None:
            return
        keep.append(proxy)
        state["proxy"] = proxy
        proxy.add_notify("LastChange", GObject.TYPE_STRING, on_event)
        proxy.set_subscribed(True)
        GLib.timeout_add(10000, start_steps)  # should the initial event never be signalled

    cp.connect("service-proxy-available", on_service)
    cp.set_active(True)

    loop = GLib.MainLoop()
    deadline = time.monotonic() + seconds

    def tick():
        # Changes of the last period go out within 180 ms of the last action.
        settled = state["done"] and time.monotonic() - state["done"] > 0.8
        if settled or time.monotonic() > deadline:
            loop.quit()
            return False
        return True

    GLib.timeout_add(50, tick)
    loop.run()
    return {"found": state["proxy"] is not None, "uri": uri, "results": results,
            "events": [e["value"] for e in events]}


def described(iface, values, seconds):
    """Calls built from the description alone, as a generic control point does."""
    import gi
    gi.require_version("GUPnP", "1.6")
    gi.require_version("GSSDP", "1.6")
    from gi.repository import GLib, GObject, GSSDP, GUPnP
    import gupnp_cp

    keep, out = [], {}
    ctx = gupnp_cp.context(iface)
    cp = GUPnP.ControlPoint.new(ctx, "ssdp:all")
    keep += [ctx, cp]

    # Asynchronous throughout: a synchronous call from a callback can wait
    # for ever on a connection that another pending request holds.
    def call_next(proxy, intro, sid, queue):
        if not queue:
            out[sid] = results[sid]
            return
        action, given = queue.pop(0)
        info = intro.get_action(action)
        if info is None:
            results[sid][action] = {"error": "not declared"}
            return call_next(proxy, intro, sid, queue)
        names = [a.name for a in info.arguments if a.direction == GUPnP.ServiceActionArgDirection.IN]
        entry = results[sid][action] = {"declared": names}
        missing = [n for n in names if n not in given]
        if missing:
            entry["error"] = "no value for declared arguments %s" % missing
            return call_next(proxy, intro, sid, queue)
        act = GUPnP.ServiceProxyAction.new_from_list(
            action, names, [GObject.Value(GObject.TYPE_STRING, given[n]) for n in names])

        def answered(p, res):
            try:
                p.call_action_finish(res)
                act.get_result_list([], [])
            except GLib.Error as e:
                entry["error"] = {"code": e.code, "message": e.message}
            call_next(proxy, intro, sid, queue)

        proxy.call_action_async(act, None, answered)

    results = {}

    def on_service(_cp, proxy):
        sid = proxy.get_id()
        if sid not in values or sid in results:
            return
        keep.append(proxy)
        results[sid] = {}

        def done(p, res):
            try:
                intro = p.introspect_finish(res)
            except GLib.Error as e:
                out[sid] = {"error": str(e)}
                return
            call_next(p, intro, sid, list(values[sid].items()))

        proxy.introspect_async(None, done)

    cp.connect("service-proxy-available", on_service)
    cp.set_active(True)
    loop = GLib.MainLoop()
    deadline = time.monotonic() + seconds

    def tick():
        if len(out) == len(values) or time.monotonic() > deadline:
            loop.quit()
            return False
        return True

    GLib.timeout_add(50, tick)
    loop.run()
    return out


# ---------------------------------------------------------------------------
# Raw GENA subscribers
# ---------------------------------------------------------------------------

class Sink(http.server.ThreadingHTTPServer):
    daemon_threads = True

    def __init__(self, address, port):
        self.notifications = []
        self.lock = threading.Lock()
        super().__init__((address, port), SinkHandler)


class SinkHandler(http.server.BaseHTTPRequestHandler):
    def do_NOTIFY(self):
        arrived = time.monotonic()
        length = int(self.headers.get("Content-Length", "0") or 0)
        body = self.rfile.read(length).decode("utf-8", "replace")
        with self.server.lock:
            self.server.notifications.append({"t": arrived, "seq": int(self.headers.get("SEQ", "-1")),
                                              "body": body})
        self.send_response(200)
        self.send_header("Content-Length", "0")
        self.end_headers()

    def log_message(self, *args):
        pass


def request(base, method, path, headers, body=b""):
    url = urllib.parse.urlsplit(base)
    conn = http.client.HTTPConnection(url.hostname, url.port, timeout=10)
    conn.request(method, path, body=body, headers=headers)
    resp = conn.getresponse()
    data = resp.read()
    conn.close()
    return resp.status, dict(resp.getheaders()), data.decode("utf-8", "replace")


def soap(base, action, args, service="AVTransport", path="/upnp/service/AVTransport/Control"):
    return soap_answer(base, action, args, service, path)[0]


def soap_answer(base, action, args, service="AVTransport", path="/upnp/service/AVTransport/Control"):
    service_type = "urn:schemas-upnp-org:service:%s:1" % service
    inner = "".join("<%s>%s</%s>" % (k, v, k) for k, v in args)
    body = ('<?xml version="1.0" encoding="utf-8"?><s:Envelope '
            'xmlns:s="http://schemas.xmlsoap.org/soap/envelope/" '
            's:encodingStyle="http://schemas.xmlsoap.org/soap/encoding/"><s:Body><u:%s xmlns:u="%s">%s'
            '</u:%s></s:Body></s:Envelope>' % (action, service_type, inner, action)).encode()
    status, _, text = request(base, "POST", path,
                              {"Content-Type": 'text/xml; charset="utf-8"',
                               "SOAPACTION": '"%s#%s"' % (service_type, action)}, body)
    return status, text


def subscribe(base, event_path, own, port):
    status, headers, _ = request(base, "SUBSCRIBE", event_path,
                                 {"CALLBACK": "<http://%s:%d/>" % (own, port), "NT": "upnp:event",
                                  "TIMEOUT": "Second-300"})
    return {"status": status, "sid": headers.get("SID", headers.get("sid", ""))}


def wait_for(predicate, timeout):
    deadline = time.monotonic() + timeout
    while time.monotonic() < deadline:
        if predicate():
            return True
        time.sleep(0.005)
    return False


def moderation(base, own, port1, port2):
    sinks = [Sink(own, port1), Sink(own, port2)]
    for s in sinks:
        threading.Thread(target=s.serve_forever, daemon=True).start()
    sids = [subscribe(base, "/upnp/service/AVTransport/Event", own, s.server_address[1]) for s in sinks]

    def count(s):
        with s.lock:
            return len(s.notifications)

    wait_for(lambda: all(count(s) >= 1 for s in sinks), 5)
    time.sleep(0.6)  # the job has found nothing to send: idle

    marks = {}
    marks["play_start"] = time.monotonic()
    marks["play_status"] = soap(base, "Play", [("InstanceID", "0"), ("Speed", "1")])
    marks["play_end"] = time.monotonic()
    time.sleep(0.05)
    marks["stop_start"] = time.monotonic()
    marks["stop_status"] = soap(base, "Stop", [("InstanceID", "0")])
    marks["stop_end"] = time.monotonic()
    wait_for(lambda: count(sinks[0]) >= 3, 3)
    time.sleep(0.6)

    # A burst of changes 30 ms apart for about a second.
    marks["burst_start"] = time.monotonic()
    modes = ["SHUFFLE", "NORMAL"]
    for i in range(32):
        soap(base, "SetPlayMode", [("InstanceID", "0"), ("NewPlayMode", modes[i % 2])])
        time.sleep(0.03)
    marks["burst_end"] = time.monotonic()
    time.sleep(0.6)

    out = {"subscribe": sids, "marks": marks, "sinks": []}
    for s in sinks:
        with s.lock:
            out["sinks"].append(list(s.notifications))
        s.shutdown()
    return out


def initial(base, own, port):
    # One sink per service, so that each NOTIFY names its service.
    services = {"ConnectionManager": "/upnp/service/RendererConnectionManager/Event",
                "RenderingControl": "/upnp/service/RenderingControl/Event",
                "X-DVQ_RemoteControl": "/upnp/service/X-DVQ_RemoteControl/Event",
                "AVTransport": "/upnp/service/AVTransport/Event"}
    out = {"subscribe": {}, "notify": {}}
    sinks = {}
    for i, (name, path) in enumerate(services.items()):
        sink = Sink(own, port + i)
        threading.Thread(target=sink.serve_forever, daemon=True).start()
        sinks[name] = sink
        out["subscribe"][name] = subscribe(base, path, own, port + i)

    def count(name):
        with sinks[name].lock:
            return len(sinks[name].notifications)

    wait_for(lambda: all(count(name) >= 1 for name in services), 5)
    time.sleep(0.5)
    out["preset_status"] = soap(base, "SelectPreset", [("InstanceID", "0"), ("PresetName", "FactoryDefaults")],
                                "RenderingControl", "/upnp/service/RenderingControl/Control")
    out["preset_time"] = time.monotonic()
    wait_for(lambda: count("RenderingControl") >= 2, 3)
    time.sleep(0.5)
    for name, sink in sinks.items():
        with sink.lock:
            out["notify"][name] = list(sink.notifications)
        sink.shutdown()
    return out


def pressure(base, size, seconds):
    depth = max(0, (size - 200) // 7)
    meta = ("<DIDL-Lite><item>" + "<d>" * depth + "</d>" * depth +
            '<res protocolInfo="http-get:*:audio/mpeg:*">http://h/a</res></item></DIDL-Lite>')
    escaped = meta.replace("&", "&amp;").replace("<", "&lt;").replace(">", "&gt;")
    deadline = time.monotonic() + seconds
    out = {"metadata_bytes": len(meta), "set": [], "info": [], "transport": []}

    def timed(action, args, service="AVTransport", path="/upnp/service/AVTransport/Control"):
        start = time.monotonic()
        status, body = soap_answer(base, action, args, service, path)
        return status, body, time.monotonic() - start

    def heavy():
        while time.monotonic() < deadline:
            status, body, took = timed("SetAVTransportURI", [("InstanceID", "0"), ("CurrentURI", "http://h/a"),
                                                             ("CurrentURIMetaData", escaped)])
            code = body.split("<errorCode>")[1].split("<")[0] if "<errorCode>" in body else ""
            out["set"].append({"status": status, "code": code, "t": took})
            status, body, took = timed("GetCurrentConnectionInfo", [("ConnectionID", "0")], "ConnectionManager",
                                       "/upnp/service/RendererConnectionManager/Control")
            info = body.split("<ProtocolInfo>")[1].split("<")[0] if "<ProtocolInfo>" in body else None
            out["info"].append({"status": status, "protocol_info": info, "t": took})

    worker = threading.Thread(target=heavy)
    worker.start()
    while time.monotonic() < deadline:
        status, _, took = timed("GetTransportInfo", [("InstanceID", "0")])
        out["transport"].append({"status": status, "t": took})
        time.sleep(0.02)
    worker.join(timeout=60)
    return out


def main(argv):
    cmd = argv[1]
    if cmd == "drive":
        out = drive(argv[2], argv[3], float(argv[4]))
    elif cmd == "described":
        out = described(argv[2], json.loads(argv[3]), float(argv[4]))
    elif cmd == "initial":
        out = initial(argv[2], argv[3], int(argv[4]))
    elif cmd == "pressure":
        out = pressure(argv[2], int(argv[3]), float(argv[4]))
    elif cmd == "moderation":
        out = moderation(argv[2], argv[3], int(argv[4]), int(argv[5]))
    else:
        raise SystemExit("unknown command " + cmd)
    print(json.dumps(out))


if __name__ == "__main__":
    main(sys.argv)
