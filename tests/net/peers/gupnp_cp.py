"""A GUPnP control point for the network tests (run with /usr/bin/python3
inside a test namespace). Prints one JSON line with its findings.

  gupnp_cp.py discover   IFACE TARGET SECONDS
  gupnp_cp.py introspect IFACE TARGET SECONDS [MIN_SERVICES]
  gupnp_cp.py subscribe  IFACE SERVICE_TYPE VAR[,VAR...] COUNT SECONDS
  gupnp_cp.py action     IFACE SERVICE_TYPE ACTION JSON_IN JSON_OUT_NAMES SECONDS

IFACE is the interface name ("lo" on loopback). TARGET is an SSDP search
target (a device or service type, or "ssdp:all").
"""

import json
import sys

import gi

gi.require_version("GUPnP", "1.6")
gi.require_version("GSSDP", "1.6")
from gi.repository import GLib, GObject, GSSDP, GUPnP  # noqa: E402

# Keep every proxy referenced: a collected proxy drops its subscription.
_keep = []


def context(iface):
    # GUPnP's HTTP server takes the TCP port of the number the kernel gave
    # its SSDP socket; a TCP connection of the namespace may hold that one
    # ("Could not create HTTP server"): a new context gets another number.
    for attempt in range(10):
        try:
            return GUPnP.Context.new_full(iface, None, 0, GSSDP.UDAVersion.VERSION_1_0)
        except GLib.Error:
            if attempt == 9:
                raise


def run_loop(seconds, done=lambda: False):
    loop = GLib.MainLoop()

    def tick():
        if done():
            loop.quit()
            return False
        return True

    GLib.timeout_add(50, tick)
    GLib.timeout_add(int(seconds * 1000), loop.quit)
    loop.run()


def device_record(dev):
    services = []
    for s in dev.list_services():
        _keep.append(s)
        services.append({"id": s.get_id(), "type": s.get_service_type(),
                         "control": s.get_control_url(), "event": s.get_event_subscription_url(),
                         "scpd": s.get_scpd_url()})
    return {"udn": dev.get_udn(), "type": dev.get_device_type(),
            "friendly": dev.get_friendly_name(), "location": dev.get_location(),
            "services": services}


def discover(iface, target, seconds):
    cp = GUPnP.ControlPoint.new(context(iface), target)
    found = {}

    def on_device(_cp, dev):
        _keep.append(dev)
        found[dev.get_udn()] = device_record(dev)

    cp.connect("device-proxy-available", on_device)
    cp.set_active(True)
    _keep.append(cp)
    run_loop(seconds)
    return list(found.values())


def introspect(iface, target, seconds, min_services=1):
    cp = GUPnP.ControlPoint.new(context(iface), target)
    pending, result = [], {}

    def on_service(_cp, proxy):
        _keep.append(proxy)
        sid = proxy.get_id()
        if sid in result:
            return
        result[sid] = None
        pending.append(sid)

        def done(p, res):
            try:
                intro = p.introspect_finish(res)
            except GLib.Error as e:
                result[sid] = {"error": str(e)}
            else:
                actions = {}
                for name in intro.list_action_names():
                    info = intro.get_action(name)
                    actions[name] = [{"name": a.name, "dir": "in" if a.direction == GUPnP.ServiceActionArgDirection.IN else "out",
                                      "var": a.related_state_variable} for a in info.arguments]
                variables = {}
                for name in intro.list_state_variable_names():
                    v = intro.get_state_variable(name)
                    variables[name] = {"evented": bool(v.send_events), "type": GObject.type_name(v.type)}
                result[sid] = {"type": p.get_service_type(), "actions": actions, "variables": variables}
            pending.remove(sid)

        proxy.introspect_async(None, done)

    cp.connect("service-proxy-available", on_service)
    cp.set_active(True)
    _keep.append(cp)
    run_loop(seconds, lambda: len(result) >= min_services and not pending)
    return result


def subscribe(iface, service_type, variables, count, seconds):
    cp = GUPnP.ControlPoint.new(context(iface), service_type)
    events, seen = [], set()

    def on_service(_cp, proxy):
        key = (proxy.get_udn(), proxy.get_id())
        if key in seen:
            return
        seen.add(key)
        _keep.append(proxy)
        for var in variables:
            proxy.add_notify(var, GObject.TYPE_STRING,
                             lambda _p, name, value, *rest: events.append({"var": name, "value": value}))
        proxy.set_subscribed(True)

    cp.connect("service-proxy-available", on_service)
    cp.set_active(True)
    _keep.append(cp)
    run_loop(seconds, lambda: len(events) >= count)
    return events


def action(iface, service_type, name, args_in, out_names, seconds):
    cp = GUPnP.ControlPoint.new(context(iface), service_type)
    result = {}

    def on_service(_cp, proxy):
        if result:
            return
        _keep.append(proxy)
        act = GUPnP.ServiceProxyAction.new_from_list(name, list(args_in.keys()),
                                                     [GObject.Value(GObject.TYPE_STRING, v) for v in args_in.values()])
        try:
            proxy.call_action(act, None)
            ok, values = act.get_result_list(out_names, [GObject.TYPE_STRING] * len(out_names))
            result["out"] = dict(zip(out_names, values)) if ok else {}
        except GLib.Error as e:
            result["error"] = {"code": e.code, "message": e.message}

    cp.connect("service-proxy-available", on_service)
    cp.set_active(True)
    _keep.append(cp)
    run_loop(seconds, lambda: bool(result))
    return result


def main(argv):
    cmd, iface = argv[1], argv[2]
    if cmd == "discover":
        out = discover(iface, argv[3], float(argv[4]))
    elif cmd == "introspect":
        out = introspect(iface, argv[3], float(argv[4]), int(argv[5]) if len(argv) > 5 else 1)
    elif cmd == "subscribe":
        out = subscribe(iface, argv[3], argv[4].split(","), int(argv[5]), float(argv[6]))
    elif cmd == "action":
        out = action(iface, argv[3], argv[4], json.loads(argv[5]), json.loads(argv[6]), float(argv[7]))
    else:
        raise SystemExit("unknown command " + cmd)
    print(json.dumps(out))


if __name__ == "__main__":
    main(sys.argv)
