#!/usr/bin/python3
"""Subscribers that left the network (or accept and never answer): the
server's event deliveries to them give up in bounded time, a live subscriber
still gets its events, and the stack's quit ends within 5 s. The callback addresses of the vanished ones
are firewalled (nftables drops the SYNs in the server's namespace), as a
peer that left answers nothing."""
import json
import subprocess
import time
import unittest

import netharness as nh

CDS_EVENT = "/upnp/service/ContentDirectory/cds_event"
DEAD_PORT = 50400       # callback ports DEAD_PORT.. are firewalled
LIVE_PORT = 50500

# Subscribes count vanished callbacks (or, with silent=1, callbacks that
# accept the connection and never answer), then one live callback that answers;
# prints the SUBSCRIBE statuses and the time from the live SUBSCRIBE to its
# initial event (null when none came within the wait).
SUBSCRIBERS = r'''
import http.client, http.server, json, sys, threading, time
import socket
host, port, own, dead, live, count, wait, silent = sys.argv[1], int(sys.argv[2]), sys.argv[3], int(sys.argv[4]), int(sys.argv[5]), int(sys.argv[6]), float(sys.argv[7]), sys.argv[8] == "1"
listeners = []
for i in range(count if silent else 0):
    s = socket.socket(); s.bind((own, dead + i)); s.listen(64); listeners.append(s)
got = threading.Event()
class Handler(http.server.BaseHTTPRequestHandler):
    def do_NOTIFY(self):
        self.rfile.read(int(self.headers.get("Content-Length", "0") or 0))
        self.send_response(200); self.send_header("Content-Length", "0"); self.end_headers()
        got.set()
    def log_message(self, *a):
        pass
server = http.server.ThreadingHTTPServer((own, live), Handler)
threading.Thread(target=server.serve_forever, daemon=True).start()
def subscribe(callback_port):
    conn = http.client.HTTPConnection(host, port, timeout=10)
    conn.request("SUBSCRIBE", "/upnp/service/ContentDirectory/cds_event",
                 headers={"CALLBACK": "<http://%s:%d/>" % (own, callback_port), "NT": "upnp:event",
                          "TIMEOUT": "Second-300"})
    r = conn.getresponse(); r.read(); conn.close()
    return r.status
statuses = [subscribe(dead + i) for i in range(count)]
start = time.monotonic()
statuses.append(subscribe(live))
latency = round(time.monotonic() - start, 2) if got.wait(wait) else None
print(json.dumps({"statuses": statuses, "live_latency": latency}))
'''


def firewall_callbacks(ns, peer, first_port, count):
    """Drops the server's TCP to those callback ports of the peer (its SYNs
    go unanswered); the server's own ports may fall in the same range."""
    rules = ("table inet vanished {\n chain out {\n  type filter hook output priority 0;\n"
             "  ip daddr %s tcp dport %d-%d drop\n }\n}\n" % (peer, first_port, first_port + count - 1))
    res = ns.run(["nft", "-f", "-"], input=rules)
    if res.returncode != 0:
        raise AssertionError("nft: %s" % res.stderr)


class VanishedSubscribers(unittest.TestCase):
    def run_case(self, count, silent=False):
        with nh.Lab() as lab:
            a, b = lab.pair()
            if not silent:
                firewall_callbacks(a, b.address, DEAD_PORT, count)
            host = lab.host(a, "--mode", "1", "--app-dir", lab.tmpdir("app"))
            out = b.python(SUBSCRIBERS, host.address, str(host.port), b.address, str(DEAD_PORT), str(LIVE_PORT),
                           str(count), "20", "1" if silent else "0", timeout=60)
            self.assertEqual(out["statuses"], [200] * (count + 1))
            self.assertIsNotNone(out["live_latency"], "the live subscriber got no initial event")
            # The deliveries to vanished subscribers hold no thread for long.
            # Connects are given up after 3 s, silent answers after 10 s.
            self.assertLess(out["live_latency"], 13.0 if silent else 8.0, out)
            start = time.monotonic()
            code = host.stop(timeout=60)
            took = time.monotonic() - start
            with open(host.log_path, errors="replace") as f:
                log = f.read()[-4000:]
            self.assertEqual(code, 0, log)
            self.assertLess(took, 5.0, "quit took %.1f s with %d vanished subscribers" % (took, count))
            print("%d %s: live initial event after %.2f s, quit %.2f s" % (count, "silent" if silent else "vanished", out["live_latency"], took))

    def test_one_vanished_subscriber(self):
        self.run_case(1)

    def test_twenty_vanished_subscribers(self):
        self.run_case(20)

    def test_subscribers_that_never_answer(self):
        self.run_case(5, silent=True)


if __name__ == "__main__":
    nh.main()
