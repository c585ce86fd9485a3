"""The controller's automatic browse and event processing against real
servers (minidlna, gerbera, rygel) and a crafted server whose tree never
ends, and the player-side control point against minidlna and gerbera.

Every object a server holds reaches the application once per walk, the
same objects a strict GUPnP walk of that server finds. SystemUpdateID
events are covered by the unit tests, by the walks restarted on each
server's initial event (gerbera events none of its import) and, for
minidlna, whose 1.3.0 sends no NOTIFY at all, by test_controller_events."""

import os
import shlex
import signal
import subprocess
import sys
import threading
import json
import unittest
import xml.etree.ElementTree as ET

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "peers"))
import av_peers  # noqa: E402
import netharness as nh  # noqa: E402
from dmc_host import device_downs, device_ups  # noqa: E402

BROWSE_PEER = os.path.join(nh.PEERS_DIR, "browse_peer.py")
GUPNP_CP = os.path.join(nh.PEERS_DIR, "gupnp_cp.py")
CRAFTED = os.path.join(nh.PEERS_DIR, "crafted_device.py")
HOSTILE = "Crafted Hostile"
DIDL_NS = "{urn:schemas-upnp-org:metadata-1-0/DIDL-Lite/}"
DC_TITLE = "{http://purl.org/dc/elements/1.1/}title"


def ffmpeg(ns, *args):
    res = ns.run(["ffmpeg", "-loglevel", "error", "-y"] + list(args), timeout=60)
    if res.returncode != 0:
        raise AssertionError("ffmpeg %s: %s" % (args, res.stderr))


def make_tree(lab, ns):
    """A small media tree: music in two folders, a picture, a clip."""
    root = lab.tmpdir("tree")
    ffmpeg = lambda *args: globals()["ffmpeg"](ns, *args)  # noqa: E731
    for sub in ("Music/Alpha", "Music/Beta", "Pictures"):
        os.makedirs(os.path.join(root, sub))
    for i, sub in enumerate(("Music/Alpha", "Music/Alpha", "Music/Beta")):
        ffmpeg("-f", "lavfi", "-i", "sine=frequency=%d:duration=1" % (300 + 100 * i),
               "-metadata", "title=Tone %d" % i, os.path.join(root, sub, "tone%d.mp3" % i))
    ffmpeg("-f", "lavfi", "-i", "color=c=red:s=32x32", "-frames:v", "1", os.path.join(root, "Pictures", "red.jpg"))
    ffmpeg("-f", "lavfi", "-i", "testsrc=size=64x48:rate=5:duration=1", os.path.join(root, "clip.mp4"))
    return root


def page_lines(host, dev_id):
    """(first, last, DIDL text) of every page of the device, in order."""
    out = []
    for line in host.callbacks("DLNA_BROWSE_RESULT"):
        w = shlex.split(line)
        if int(w[2]) == dev_id:
            out.append((int(w[3]), int(w[4]), w[5]))
    return out


def last_walk(host, dev_id):
    """Object ids (with repeats) of the latest complete walk, or None."""
    walks, current = [], None
    for first, last, text in page_lines(host, dev_id):
        if first or current is None:
            current = []
        current.append(text)
        if last:
            walks.append(current)
            current = None
    if not walks:
        return None
    ids = []
    for text in walks[-1]:
        for el in ET.fromstring(text):
            if el.tag in (DIDL_NS + "container", DIDL_NS + "item"):
                ids.append(el.get("id"))
    return ids


def strict_objects(ns, udn):
    res = ns.run([nh.PYTHON, BROWSE_PEER, "walk-udn", ns.iface, udn, "7", "20"], timeout=60)
    lines = res.stdout.strip().splitlines()
    if not lines:
        raise AssertionError("strict walk of %s gave nothing (exit %d): %s" % (udn, res.returncode, res.stderr[-2000:]))
    out = json.loads(lines[-1])
    if "error" in out:
        raise AssertionError("strict walk of %s: %s" % (udn, out["error"]))
    return out["result"]["objects"]


def strict_walk(ns, udn):
    return sorted(o["id"] for o in strict_objects(ns, udn))


def wait_imported(ns, names, items):
    """Waits until each server (by friendly name) shows at least that many
    items to a strict walk: gerbera and rygel import after they start, and
    gerbera events no change of its import."""
    udns = {}

    def imported(name):
        # A server that starts slowly on a loaded machine may miss the
        # first discovery: discover again until it answers.
        if name not in udns:
            res = ns.run([nh.PYTHON, GUPNP_CP, "discover", ns.iface, "urn:schemas-upnp-org:device:MediaServer:1",
                          "4"], timeout=30)
            udns.update({d["friendly"]: d["udn"] for d in json.loads(res.stdout.strip().splitlines()[-1])})
        return name in udns and sum(o["kind"] == "item" for o in strict_objects(ns, udns[name])) >= items

    for name in names:
        nh.wait_until(lambda: imported(name), 120, interval=1, what="%s's import" % name)


def assert_walk_agrees(test, host, ns, dev_id, udn, name):
    """Waits until the latest walk of the device holds every object once,
    the objects a strict walk finds (a server still importing may change
    under a walk)."""
    seen = {}

    def agrees():
        seen["got"] = last_walk(host, dev_id)
        try:
            seen["strict"] = strict_walk(ns, udn)
        except AssertionError as e:  # a server under load may miss one strict walk
            seen["strict"] = str(e)
            return False
        got = seen["got"]
        return got is not None and len(got) == len(set(got)) and sorted(got) == seen["strict"]
    try:
        nh.wait_until(agrees, 60, interval=2, what="the walk of %s" % name)
    except TimeoutError:
        log = [l for l in host.log().splitlines() if any(k in l for k in ("Event", "Sid", "ebrowse", "walk of", "SytemUpdate")) and "Nothing changed" not in l]
        pages = [p[:2] + (p[2][:300],) for p in page_lines(host, dev_id)]
        test.fail("walk of %s: %s\nstrict walk: %s\npages: %s\n%s" % (name, seen.get("got"), seen.get("strict"),
                                                                        pages, "\n".join(log[-40:])))


def ups_by_name(host, kind):
    return {name: (dev_id, udn) for k, dev_id, name, udn, _ in device_ups(host) if k == kind}


class CraftedServer:
    def __init__(self, ns, port=50110):
        self.proc = ns.popen([nh.PYTHON, CRAFTED, ns.address, str(port), "hostile"], stdin=subprocess.PIPE,
                             stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, text=True, bufsize=1)
        if "ready" not in self.proc.stdout.readline():
            raise AssertionError("crafted server did not start")
        self.browses = []
        self._lock = threading.Lock()
        threading.Thread(target=self._read, daemon=True).start()

    def _read(self):
        for line in self.proc.stdout:
            entry = json.loads(line)
            if "browse" in entry:
                with self._lock:
                    self.browses.append(entry["browse"])

    def count(self, oid):
        with self._lock:
            return self.browses.count(oid)


class ControllerBrowse(unittest.TestCase):
    def test_every_object_once_and_a_hostile_tree_ends(self):
        with nh.Lab() as lab:
            stack_ns, peer_ns = lab.pair()
            tree = make_tree(lab, peer_ns)
            av_peers.start_minidlna(lab, peer_ns, media=tree)
            av_peers.start_gerbera(lab, peer_ns, media=tree)
            av_peers.start_rygel(lab, peer_ns, media=tree)
            hostile = CraftedServer(peer_ns)
            wait_imported(peer_ns, (av_peers.GERBERA_NAME, av_peers.RYGEL_NAME), 5)
            host = lab.host(stack_ns, "--mode", "4", "--app-dir", lab.tmpdir("app"))
            names = (av_peers.MINIDLNA_NAME, av_peers.GERBERA_NAME, av_peers.RYGEL_NAME, HOSTILE)
            nh.wait_until(lambda: set(names) <= set(ups_by_name(host, 0)), 60, what="the four servers")
            ups = ups_by_name(host, 0)
            nh.wait_until(lambda: all(last_walk(host, ups[n][0]) is not None for n in names), 90,
                          what="a finished walk of every server")

            # The hostile tree ends: every container browsed once, the one
            # that repeats its page a bounded number of times.
            for oid in ("0", "cyc", "cyc2", "lie"):
                self.assertEqual(hostile.count(oid), 1, oid)
            self.assertLessEqual(hostile.count("same"), 3)
            got = last_walk(host, ups[HOSTILE][0])
            # Its pages list some containers under several parents; the
            # page that comes again and again is reported once.
            self.assertEqual(got.count("same-0"), 1, got)
            self.assertIn("cyc2-item", got)

            for name in (av_peers.MINIDLNA_NAME, av_peers.GERBERA_NAME, av_peers.RYGEL_NAME):
                dev_id, udn = ups[name]
                assert_walk_agrees(self, host, peer_ns, dev_id, udn, name)


class PlayerSideControlPoint(unittest.TestCase):
    def test_finds_crawls_drops_a_frozen_server_and_finds_it_again(self):
        with nh.Lab() as lab:
            stack_ns, peer_ns = lab.pair()
            tree = make_tree(lab, peer_ns)
            # The player-side control point sends no search: it finds servers
            # as they advertise. Gerbera imports first, then comes back with
            # its tree once the control point runs.
            gerbera = av_peers.start_gerbera(lab, peer_ns, media=tree)
            wait_imported(peer_ns, (av_peers.GERBERA_NAME,), 5)
            gerbera.terminate()
            gerbera.wait(20)
            host = lab.host(stack_ns, "--mode", "1", "--app-dir", lab.tmpdir("app"))
            # Stop and start leave no SDK client behind (the SDK has room for one).
            for _ in range(10):
                self.assertEqual(host.command("dmp-init"), 0)
                self.assertEqual(host.command("dmp-deinit"), 0)
            self.assertEqual(host.command("dmp-init"), 0)
            minidlna = av_peers.start_minidlna(lab, peer_ns, media=tree, notify_interval=10)
            av_peers.start_gerbera(lab, peer_ns, home=gerbera.home)
            names = (av_peers.MINIDLNA_NAME, av_peers.GERBERA_NAME)
            nh.wait_until(lambda: set(names) <= set(ups_by_name(host, 2)), 60, what="both servers, kind 2")
            ups = ups_by_name(host, 2)
            for name in names:
                dev_id, udn = ups[name]
                mark = host.mark()
                self.assertEqual(host.command("dmp-udn %d" % dev_id), 0)
                self.assertIn('DMP-UDN "%s"' % udn, host.lines[mark:])
                assert_walk_agrees(self, host, peer_ns, dev_id, udn, name)

            frozen = ups[av_peers.MINIDLNA_NAME][0]
            os.kill(minidlna.pid, signal.SIGSTOP)
            try:
                nh.wait_until(lambda: frozen in device_downs(host), 60, what="the frozen server dropped")
                # Gerbera is still there and answers.
                self.assertNotIn(ups[av_peers.GERBERA_NAME][0], device_downs(host))
            finally:
                os.kill(minidlna.pid, signal.SIGCONT)
            nh.wait_until(lambda: any(name == av_peers.MINIDLNA_NAME and dev_id > frozen
                                      for k, dev_id, name, _, _ in device_ups(host) if k == 2), 60,
                          what="minidlna found again")
            self.assertEqual(host.command("dmp-deinit"), 0)


class FaultingServer:
    """The crafted server whose first Browse of the root answers a fault.
    It answers only searches for its UDN, and advertises when told to."""
    NAME = "Crafted BrowseFault"
    OBJECTS = ["a0", "a1", "a2", "music", "p0", "p1", "photos"]

    def __init__(self, ns, port=50120):
        self.proc = ns.popen([nh.PYTHON, CRAFTED, ns.address, str(port), "browsefault"], stdin=subprocess.PIPE,
                             stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, text=True, bufsize=1)
        if "ready" not in self.proc.stdout.readline():
            raise AssertionError("crafted server did not start")
        self.root_faults = 0
        self._lock = threading.Lock()
        threading.Thread(target=self._read, daemon=True).start()

    def _read(self):
        for line in self.proc.stdout:
            entry = json.loads(line)
            if entry.get("action") == "Browse" and entry.get("object") == "0" and entry.get("ids") is None:
                with self._lock:
                    self.root_faults += 1

    def advertise(self):
        self.proc.stdin.write("alive browsefault\n")
        self.proc.stdin.flush()

    def faults(self):
        with self._lock:
            return self.root_faults


class DroppedOnBrowseFault(unittest.TestCase):
    def test_a_server_whose_walk_fails_is_dropped_and_searched_for_again(self):
        # (host mode, the command that starts the control point, device-up kind)
        for mode, start, kind in (("4", None, 0), ("1", "dmp-init", 2)):
            with self.subTest(mode=mode), nh.Lab() as lab:
                stack_ns, peer_ns = lab.pair()
                server = FaultingServer(peer_ns)
                host = lab.host(stack_ns, "--mode", mode, "--app-dir", lab.tmpdir("app"))
                if start:
                    self.assertEqual(host.command(start), 0)

                def first_up():
                    ups = [(i, u) for k, i, n, u, _ in device_ups(host) if k == kind and n == FaultingServer.NAME]
                    if not ups:
                        server.advertise()
                    return ups[0] if ups else None
                first, udn = nh.wait_until(first_up, 30, interval=2, what="the faulting server")
                nh.wait_until(lambda: first in device_downs(host), 30, what="the server dropped on its fault")
                self.assertEqual(server.faults(), 1)
                # No advertisement comes now: only the search for its UDN finds it.
                again = nh.wait_until(lambda: next((i for k, i, n, u, _ in device_ups(host)
                                                    if k == kind and u == udn and i > first), None),
                                      30, what="the server found again")
                nh.wait_until(lambda: last_walk(host, again) is not None, 30, what="the walk after the fault")
                self.assertEqual(sorted(last_walk(host, again)), FaultingServer.OBJECTS)
                self.assertNotIn(again, device_downs(host))


if __name__ == "__main__":
    nh.main()
