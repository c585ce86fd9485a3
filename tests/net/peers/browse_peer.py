"""A GUPnP control point that browses a media server (run with
/usr/bin/python3 inside a test namespace). Prints one JSON line.

  browse_peer.py walk IFACE PAGE SECONDS
      Walks the whole tree from "0" with BrowseDirectChildren, PAGE objects
      per request and Filter "*". Every page is parsed with GUPnPAV's
      DIDL-Lite parser; the answer lists the objects and, per container,
      the pages' NumberReturned, objects parsed and TotalMatches.
  browse_peer.py walk-udn IFACE UDN PAGE SECONDS
      The same walk of the server with that UDN ("uuid:...").
  browse_peer.py filters IFACE OBJECT_ID FILTER[;FILTER...] SECONDS
      Browses the children of one container once per Filter, in order, and
      tells for each whether its items carried res and res@size.
"""

import json
import sys

import gi

import gupnp_cp as g  # the context and main loop of the other peer scripts

gi.require_version("GUPnPAV", "1.0")
from gi.repository import GLib, GObject, GUPnP, GUPnPAV  # noqa: E402

CDS = "urn:schemas-upnp-org:service:ContentDirectory:1"
ARGS = ["ObjectID", "BrowseFlag", "Filter", "StartingIndex", "RequestedCount", "SortCriteria"]


def browse(proxy, oid, flag, filt, start, count):
    values = [oid, flag, filt, str(start), str(count), ""]
    act = GUPnP.ServiceProxyAction.new_from_list("Browse", ARGS,
                                                 [GObject.Value(GObject.TYPE_STRING, v) for v in values])
    proxy.call_action(act, None)
    ok, res = act.get_result_list(["Result", "NumberReturned", "TotalMatches", "UpdateID"],
                                  [GObject.TYPE_STRING] * 4)
    return res[0], int(res[1]), int(res[2]), res[3]


def resource(r):
    info = r.get_protocol_info()
    return {"uri": r.get_uri(), "size": r.get_size64(), "mime": info.get_mime_type() if info else None,
            "protocolInfo": info.to_string() if info else None}


def parse(result):
    """Objects of a DIDL-Lite text, parsed by GUPnPAV (raises on a bad one)."""
    found = []

    def record(kind, o):
        found.append({"kind": kind, "id": o.get_id(), "parent": o.get_parent_id(), "title": o.get_title(),
                      "class": o.get_upnp_class(), "res": [resource(r) for r in o.get_resources()],
                      "ref": o.get_ref_id() if kind == "item" else None})

    parser = GUPnPAV.DIDLLiteParser()
    parser.connect("container-available", lambda _p, c: record("container", c))
    parser.connect("item-available", lambda _p, i: record("item", i))
    parser.parse_didl(result)
    return found


def walk(proxy, page):
    objects, pages, queue = [], {}, ["0"]
    while queue and len(objects) < 5000:
        oid, start = queue.pop(0), 0
        pages[oid] = []
        while True:
            result, returned, total, update = browse(proxy, oid, "BrowseDirectChildren", "*", start, page)
            found = parse(result) if returned else []
            pages[oid].append({"returned": returned, "parsed": len(found), "total": total, "update": update})
            objects += found
            queue += [o["id"] for o in found if o["kind"] == "container"]
            start += returned
            if returned == 0 or start >= total:
                break
    return {"objects": objects, "pages": pages}


def filters(proxy, oid, texts):
    out = []
    for filt in texts:
        result, returned, _total, _update = browse(proxy, oid, "BrowseDirectChildren", filt, 0, 0)
        items = [o for o in parse(result) if o["kind"] == "item"] if returned else []
        out.append({"filter": filt, "items": len(items),
                    "res": [bool(o["res"]) for o in items],
                    "size": [all(r["size"] >= 0 for r in o["res"]) and bool(o["res"]) for o in items]})
    return out


def with_server(iface, seconds, work, udn=None):
    cp = GUPnP.ControlPoint.new(g.context(iface), CDS)
    g._keep.append(cp)
    out = {}

    def on_service(_cp, proxy):
        if out or (udn and proxy.get_udn() != udn):
            return
        g._keep.append(proxy)
        try:
            out["result"] = work(proxy)
        except GLib.Error as e:
            out["error"] = {"code": e.code, "message": e.message}

    cp.connect("service-proxy-available", on_service)
    cp.set_active(True)
    g.run_loop(seconds, lambda: bool(out))
    return out or {"error": {"code": -1, "message": "no ContentDirectory found"}}


def main(argv):
    cmd, iface = argv[1], argv[2]
    if cmd == "walk":
        out = with_server(iface, float(argv[4]), lambda p: walk(p, int(argv[3])))
    elif cmd == "walk-udn":
        out = with_server(iface, float(argv[5]), lambda p: walk(p, int(argv[4])), udn=argv[3])
    elif cmd == "filters":
        out = with_server(iface, float(argv[5]), lambda p: filters(p, argv[3], argv[4].split(";")))
    else:
        raise SystemExit("unknown command " + cmd)
    print(json.dumps(out))


if __name__ == "__main__":
    main(sys.argv)
