#!/usr/bin/python3
"""Subscribers that left the network (or accept and never answer): the
server's event deliveries to them give up in bounded time, a live
subscriber's events (the initial one and later ones) are not held behind
theirs, and the stack's stop, start, address change and quit each end
within 5 s, the server serving normally afterwards. The callback addresses
of the vanished ones are firewalled (nftables drops the SYNs in the
server's namespace), as a peer that left answers nothing."""
import json
import os
import re
import select
import subprocess
import sys
import time
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import netharness as nh  # noqa: E402

CDS = ("/upnp/service/ContentDirectory/cds_control", "urn:schemas-upnp-org:service:ContentDirectory:1")
CDS_EVENT = "/upnp/service/ContentDirectory/cds_event"
DEAD_PORT = 50400       # callback ports DEAD_PORT.. are firewalled (or answer until they are)
SILENT_PORT = 50450     # callbacks that accept and never answer
LIVE_PORT = 50500
NEW_ADDRESS = "169.254.100.11"

# Without the watchdog's crowded bound and list of unanswering peers a
# live subscriber's event waited 3.2 s behind 20 vanished ones (2.6-5.8 s
# after a change); with them it takes about 0.6 s (initial) and 0.2-1.0 s
# after a change (the server's event period of 500 ms included).
INITIAL_EVENT_BOUND = 1.5
LATER_EVENT_BOUND = 2.0
STOP_BOUND = 5.0
# With 5 never-answering subscribers beside them, 5 of the SDK's 12 send
# threads wait 10 s on those, and the vanished ones go through the other 7
# half a second at a time: about 1.5 s.
INITIAL_EVENT_BESIDE_SILENT_BOUND = 4.0

# Subscribes callbacks of three kinds on commands read from stdin and
# answers each command with one JSON line:
#   host ADDRESS             the server's address from now on
#   dead FIRST COUNT         callbacks FIRST.. (nothing listens there: the
#                            server's SYNs are dropped by its firewall)
#   answering FIRST COUNT    callbacks FIRST.. that answer (until firewalled)
#   silent FIRST COUNT       callbacks FIRST.. that accept and never answer
#   live                     the live callback; its subscribe time
#   notes                    every NOTIFY the live callback got
PEER = r'''
import http.client, http.server, json, socket, sys, threading, time
host, port, own, live_port = sys.argv[1], int(sys.argv[2]), sys.argv[3], int(sys.argv[4])
lock = threading.Lock()
notes = []
class Server(http.server.ThreadingHTTPServer):
    daemon_threads = True
class Handler(http.server.BaseHTTPRequestHandler):
    def do_NOTIFY(self):
        t = time.monotonic()
        body = self.rfile.read(int(self.headers.get("Content-Length", "0") or 0)).decode("utf-8", "replace")
        if self.server.server_address[1] == live_port:
            with lock:
                notes.append({"t": t, "sid": self.headers.get("SID", ""), "seq": int(self.headers.get("SEQ", "-1")),
                              "body": body})
        self.send_response(200); self.send_header("Content-Length", "0"); self.end_headers()
    def log_message(self, *a):
        pass
def serve(callback_port):
    server = Server((own, callback_port), Handler)
    threading.Thread(target=server.serve_forever, daemon=True).start()
def subscribe(callback_port):
    conn = http.client.HTTPConnection(host, port, timeout=10)
    conn.request("SUBSCRIBE", "/upnp/service/ContentDirectory/cds_event",
                 headers={"CALLBACK": "<http://%s:%d/>" % (own, callback_port), "NT": "upnp:event",
                          "TIMEOUT": "Second-300"})
    r = conn.getresponse(); r.read(); conn.close()
    return r.status, r.getheader("SID", "")
serve(live_port)
held = []
for line in sys.stdin:
    words = line.split()
    if words[0] == "host":
        host = words[1]; out = {}
    elif words[0] == "live":
        t = time.monotonic()
        status, sid = subscribe(live_port)
        out = {"status": status, "sid": sid, "t": t}
    elif words[0] == "notes":
        with lock:
            out = {"notes": list(notes)}
    else:
        first, count = int(words[1]), int(words[2])
        for i in range(count):
            if words[0] == "answering":
                serve(first + i)
            elif words[0] == "silent" and first + i not in [s.getsockname()[1] for s in held]:
                s = socket.socket(); s.bind((own, first + i)); s.listen(64); held.append(s)
        out = {"statuses": [subscribe(first + i)[0] for i in range(count)]}
    print(json.dumps(out), flush=True)
'''


def firewall_callbacks(ns, peer, first_port, count):
    """Drops the server's SYNs to those callback ports of the peer (its
    connects go unanswered). Only SYNs: the peer's own SUBSCRIBEs may come
    from the same port numbers (ephemeral ports), and the server's SYN-ACKs
    and answers to them must pass."""
    rules = ("table inet vanished {\n chain out {\n  type filter hook output priority 0;\n"
             "  ip daddr %s tcp dport %d-%d tcp flags & (syn | ack) == syn drop\n }\n}\n"
             % (peer.address, first_port, first_port + count - 1))
    res = ns.run(["nft", "-f", "-"], input=rules)
    if res.returncode != 0:
        raise AssertionError("nft: %s" % res.stderr)


class Subscribers:
    """PEER running in a namespace, one command at a time."""

    def __init__(self, ns, host):
        script = ns.lab.tmpfile("subscribers.py", PEER)
        self.proc = ns.popen([nh.PYTHON, script, host.address, str(host.port), ns.address, str(LIVE_PORT)],
                             stdin=subprocess.PIPE, stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True)

    def close(self):
        for pipe in (self.proc.stdin, self.proc.stdout, self.proc.stderr):
            pipe.close()

    def ask(self, line, timeout=30):
        self.proc.stdin.write(line + "\n")
        self.proc.stdin.flush()
        ready, _, _ = select.select([self.proc.stdout], [], [], timeout)
        reply = self.proc.stdout.readline() if ready else ""
        if not reply:
            raise AssertionError("subscribers: no answer to %r\n%s" % (line, self.proc.stderr.read()
                                                                    if self.proc.poll() is not None else ""))
        return json.loads(reply)

    def subscribe(self, kind, first, count):
        statuses = self.ask("%s %d %d" % (kind, first, count))["statuses"]
        if statuses != [200] * count:
            raise AssertionError("%s subscriptions: %s" % (kind, statuses))

    def live(self):
        out = self.ask("live")
        if out["status"] != 200:
            raise AssertionError("live subscription: %s" % out)
        return out

    def event_after(self, sid, since, timeout, update_id=None):
        """Seconds from since to the live callback's first NOTIFY for sid
        after since (carrying SystemUpdateID update_id when given); None
        when none came within timeout."""
        deadline = time.monotonic() + timeout
        while True:
            for note in self.ask("notes")["notes"]:
                if note["sid"] == sid and note["t"] >= since and (
                        update_id is None or "<SystemUpdateID>%d<" % update_id in note["body"]):
                    return round(note["t"] - since, 2)
            if time.monotonic() > deadline:
                return None
            time.sleep(0.02)


def system_update_id(ns, host):
    status, body = nh.soap(ns, host.url(CDS[0]), CDS[1], "GetSystemUpdateID")
    assert status == 200, (status, body)
    return int(re.search(r"<Id>(\d+)</Id>", body).group(1))


def timed(action):
    start = time.monotonic()
    result = action()
    return result, time.monotonic() - start


class VanishedSubscribers(unittest.TestCase):
    def start(self, lab):
        a, b = lab.pair()
        host = lab.host(a, "--mode", "1", "--app-dir", lab.tmpdir("app"))
        peer = Subscribers(b, host)
        self.addCleanup(peer.close)
        return a, b, host, peer

    def assert_live_initial_event(self, peer, what, bound=INITIAL_EVENT_BOUND):
        live = peer.live()
        latency = peer.event_after(live["sid"], live["t"], 20)
        self.assertIsNotNone(latency, "%s: the live subscriber got no initial event" % what)
        self.assertLess(latency, bound, what)
        return live, latency

    def assert_quit(self, host, what):
        code, took = timed(lambda: host.stop(timeout=60))
        with open(host.log_path, errors="replace") as f:
            log = f.read()[-4000:]
        self.assertEqual(code, 0, log)
        self.assertLess(took, STOP_BOUND, "quit took %.1f s with %s" % (took, what))
        return took

    def test_quit_and_the_live_initial_event(self):
        # (kind, count): subscribers that vanished before subscribing, or
        # that accept and never answer (deliveries to them end after 10 s).
        for kind, count in (("dead", 1), ("dead", 20), ("silent", 5)):
            with self.subTest(kind=kind, count=count), nh.Lab() as lab:
                a, b, host, peer = self.start(lab)
                first = DEAD_PORT if kind == "dead" else SILENT_PORT
                if kind == "dead":
                    firewall_callbacks(a, b, first, count)
                peer.subscribe(kind, first, count)
                _, latency = self.assert_live_initial_event(peer, "%d %s" % (count, kind))
                took = self.assert_quit(host, "%d %s subscribers" % (count, kind))
                print("%d %s: live initial event after %.2f s, quit %.2f s" % (count, kind, latency, took))

    def test_live_events_are_not_held_behind_twenty_vanished_subscribers(self):
        # Twenty subscribers that vanished before their initial event, or
        # that answered it and vanished afterwards; each change of the
        # content is evented to the live subscriber promptly.
        for vanished in ("before", "after"):
            with self.subTest(vanished=vanished), nh.Lab() as lab:
                a, b, host, peer = self.start(lab)
                if vanished == "before":
                    firewall_callbacks(a, b, DEAD_PORT, 20)
                    peer.subscribe("dead", DEAD_PORT, 20)
                else:
                    peer.subscribe("answering", DEAD_PORT, 20)
                live, initial = self.assert_live_initial_event(peer, "20 vanished %s" % vanished)
                if vanished == "after":
                    firewall_callbacks(a, b, DEAD_PORT, 20)
                later = []
                for share in (0, 1, 0):
                    changed = time.monotonic()
                    self.assertEqual(host.command("dms-enable-share %d" % share), 0)
                    update_id = system_update_id(b, host)
                    latency = peer.event_after(live["sid"], changed, 20, update_id)
                    self.assertIsNotNone(latency, "no event for SystemUpdateID %d" % update_id)
                    self.assertLess(latency, LATER_EVENT_BOUND, "20 vanished %s: %s" % (vanished, later))
                    later.append(latency)
                    time.sleep(0.6)  # past the moderation period
                self.assert_quit(host, "20 subscribers that vanished")
                print("20 vanished %s: live initial event after %.2f s, later events after %s s" %
                      (vanished, initial, later))

    def test_stop_start_and_address_change_with_vanished_and_silent_subscribers(self):
        with nh.Lab() as lab:
            a, b, host, peer = self.start(lab)
            firewall_callbacks(a, b, DEAD_PORT, 20)
            figures = []

            def subscribe_all(what):
                peer.subscribe("dead", DEAD_PORT, 20)
                peer.subscribe("silent", SILENT_PORT, 5)
                # Deliveries in flight when the roles stop: an initial event
                # to each, and a change evented to all.
                self.assert_live_initial_event(peer, what, INITIAL_EVENT_BESIDE_SILENT_BOUND)
                self.assertEqual(host.command("dms-enable-share 0"), 0)
                self.assertEqual(host.command("dms-enable-share 1"), 0)
                time.sleep(0.6)

            subscribe_all("first start")
            for command in ("stop 1", "start 1"):
                code, took = timed(lambda: host.command(command, timeout=60))
                self.assertEqual(code, 0, command)
                self.assertLess(took, STOP_BOUND, "%s took %.1f s" % (command, took))
                figures.append("%s %.2f s" % (command, took))
            system_update_id(b, host)
            subscribe_all("after the restart")

            a.run(["ip", "addr", "del", host.address + "/24", "dev", a.iface], check=True)
            a.run(["ip", "addr", "add", NEW_ADDRESS + "/24", "dev", a.iface], check=True)
            code, took = timed(lambda: host.command("ipchange", timeout=60))
            self.assertEqual(code, 0)
            self.assertLess(took, STOP_BOUND, "ipchange took %.1f s" % took)
            figures.append("ipchange %.2f s" % took)
            host.address = NEW_ADDRESS
            peer.ask("host " + NEW_ADDRESS)
            system_update_id(b, host)
            subscribe_all("after the address change")
            figures.append("quit %.2f s" % self.assert_quit(host, "20 vanished and 5 silent subscribers"))
            print("20 vanished and 5 silent subscribers: " + ", ".join(figures))


if __name__ == "__main__":
    nh.main()
