"""A GUPnP control point that searches a media server (run with
/usr/bin/python3 inside a test namespace). Prints one JSON line.

  search_peer.py search IFACE CRITERIA PAGE SECONDS
      Pages through Search of CRITERIA from container "0", PAGE objects per
      request, Filter "*", sorted by title. Every page is parsed with
      GUPnPAV's DIDL-Lite parser; the answer lists the objects and each
      page's NumberReturned, objects parsed and TotalMatches.
  search_peer.py search-udn IFACE UDN CRITERIA PAGE SECONDS
      The same of the server with that UDN ("uuid:...").
"""

import json
import sys

import gi

from browse_peer import parse, with_server  # noqa: E402

gi.require_version("GUPnP", "1.6")
from gi.repository import GObject, GUPnP  # noqa: E402

ARGS = ["ContainerID", "SearchCriteria", "Filter", "StartingIndex", "RequestedCount", "SortCriteria"]


def search(proxy, criteria, page):
    objects, pages, start = [], [], 0
    while len(pages) < 1000:
        values = ["0", criteria, "*", str(start), str(page), "+dc:title"]
        act = GUPnP.ServiceProxyAction.new_from_list("Search", ARGS,
                                                     [GObject.Value(GObject.TYPE_STRING, v) for v in values])
        proxy.call_action(act, None)
        ok, res = act.get_result_list(["Result", "NumberReturned", "TotalMatches", "UpdateID"],
                                      [GObject.TYPE_STRING] * 4)
        returned, total = int(res[1]), int(res[2])
        found = parse(res[0]) if returned else []
        pages.append({"returned": returned, "parsed": len(found), "total": total})
        objects += found
        start += returned
        if returned == 0 or start >= total:
            break
    return {"objects": objects, "pages": pages}


def main(argv):
    cmd, iface = argv[1], argv[2]
    if cmd == "search":
        out = with_server(iface, float(argv[5]), lambda p: search(p, argv[3], int(argv[4])))
    elif cmd == "search-udn":
        out = with_server(iface, float(argv[6]), lambda p: search(p, argv[4], int(argv[5])), udn=argv[3])
    else:
        raise SystemExit("unknown command " + cmd)
    print(json.dumps(out))


if __name__ == "__main__":
    main(sys.argv)
