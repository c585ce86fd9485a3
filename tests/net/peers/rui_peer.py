"""A GUPnP peer of the Remote UI client device (run with /usr/bin/python3
inside a test namespace). Prints one JSON line last.

  rui_peer.py listen IFACE SECONDS TEXT
      Subscribes to RUIRCUClient's LastChange; after the initial event it
      sends TEXT with SendTextEvent (REPLACE) and waits for the event that
      carries it. Prints every LastChange text with its arrival time and the
      time of the call.
"""

import json
import sys
import time
import xml.etree.ElementTree as ET

RCU_TYPE = "urn:schemas-upnp-org:service:RUIRCUClient:1"


def variables(lastchange):
    """{name: val} of the InstanceID element of a LastChange text."""
    root = ET.fromstring(lastchange.strip())
    instance = next(el for el in root if el.tag.endswith("InstanceID"))
    return {el.tag.split("}")[-1]: el.get("val") for el in instance}


def listen(iface, seconds, text):
    import gi
    gi.require_version("GUPnP", "1.6")
    gi.require_version("GSSDP", "1.6")
    from gi.repository import GLib, GObject, GSSDP, GUPnP
    import gupnp_cp

    keep, events = [], []
    state = {"proxy": None, "sent": None, "error": None}
    ctx = gupnp_cp.context(iface)
    cp = GUPnP.ControlPoint.new(ctx, RCU_TYPE)
    keep += [ctx, cp]

    def send():
        act = GUPnP.ServiceProxyAction.new_from_list(
            "SendTextEvent", ["InstanceID", "SendType", "TextValue"],
            [GObject.Value(GObject.TYPE_STRING, v) for v in ("0", "RCU_TEXT_SEND_TYPE_REPLACE", text)])
        state["sent"] = time.monotonic()
        try:
            state["proxy"].call_action(act, None)
            act.get_result_list([], [])
        except GLib.Error as e:
            state["error"] = {"code": e.code, "message": e.message}
        return False

    def on_event(_proxy, name, value, *rest):
        events.append({"t": time.monotonic(), "value": value})
        if len(events) == 1:
            GLib.timeout_add(200, send)

    def on_service(_cp, proxy):
        if state["proxy"] is not None:
            return
        keep.append(proxy)
        state["proxy"] = proxy
        proxy.add_notify("LastChange", GObject.TYPE_STRING, on_event)
        proxy.set_subscribed(True)

    cp.connect("service-proxy-available", on_service)
    cp.set_active(True)
    loop = GLib.MainLoop()
    deadline = time.monotonic() + seconds

    def tick():
        done = state["sent"] and any(variables(e["value"]).get("Text") == text for e in events[1:])
        if done or state["error"] or time.monotonic() > deadline:
            loop.quit()
            return False
        return True

    GLib.timeout_add(50, tick)
    loop.run()
    return {"found": state["proxy"] is not None, "events": events, "sent": state["sent"], "error": state["error"]}


def main(argv):
    if argv[1] == "listen":
        out = listen(argv[2], float(argv[3]), argv[4])
    else:
        raise SystemExit("unknown command " + argv[1])
    print(json.dumps(out))


if __name__ == "__main__":
    main(sys.argv)
