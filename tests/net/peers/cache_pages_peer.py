"""Saves the Browse pages of one media server for the content cache's tests
(run with /usr/bin/python3 inside a test namespace). Prints one JSON line.

  cache_pages_peer.py IFACE NAME OUTDIR MIN_ITEMS SECONDS
      Finds the MediaServer whose friendly name is NAME and walks its tree
      from "0" (BrowseDirectChildren, 100 objects a page, Filter "*"),
      again until the walk finds MIN_ITEMS items or SECONDS pass (servers
      that index slowly). The pages of the last walk are saved as
      OUTDIR/<n>.didl; the answer lists each page's file, NumberReturned
      and the objects GUPnPAV's strict parser read from it.
"""

import json
import os
import sys
import time

import gi

import gupnp_cp as g
from browse_peer import browse, parse

gi.require_version("GUPnP", "1.6")
from gi.repository import GLib, GUPnP  # noqa: E402

SERVER = "urn:schemas-upnp-org:device:MediaServer:1"
CDS = "urn:schemas-upnp-org:service:ContentDirectory:1"


def walk(proxy, outdir):
    pages, queue, items = [], ["0"], 0
    while queue and len(pages) < 500:
        oid, start = queue.pop(0), 0
        while True:
            result, returned, total, _update = browse(proxy, oid, "BrowseDirectChildren", "*", start, 100)
            found = parse(result) if returned else []
            path = os.path.join(outdir, "%d.didl" % len(pages))
            with open(path, "w") as f:
                f.write(result or "")
            pages.append({"file": path, "returned": returned, "objects": found})
            items += sum(1 for o in found if o["kind"] == "item")
            queue += [o["id"] for o in found if o["kind"] == "container"]
            start += returned
            if returned == 0 or start >= total:
                break
    return pages, items


def main(argv):
    iface, name, outdir, min_items, seconds = argv[1], argv[2], argv[3], int(argv[4]), float(argv[5])
    deadline = time.monotonic() + seconds
    cp = GUPnP.ControlPoint.new(g.context(iface), SERVER)
    g._keep.append(cp)
    out = {}

    def on_device(_cp, dev):
        g._keep.append(dev)
        if out or dev.get_friendly_name() != name:
            return
        proxy = dev.get_service(CDS)
        if proxy is None:
            out["error"] = {"code": -1, "message": "no ContentDirectory"}
            return
        g._keep.append(proxy)
        try:
            while True:
                pages, items = walk(proxy, outdir)
                if items >= min_items or time.monotonic() > deadline:
                    break
                time.sleep(2)
            out["result"] = {"pages": pages, "items": items}
        except GLib.Error as e:
            out["error"] = {"code": e.code, "message": e.message}

    cp.connect("device-proxy-available", on_device)
    cp.set_active(True)
    g.run_loop(seconds + 30, lambda: bool(out))
    print(json.dumps(out or {"error": {"code": -1, "message": "no server named %s" % name}}))


if __name__ == "__main__":
    main(sys.argv)
