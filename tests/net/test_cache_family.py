"""The controller's content cache kept current from the change events of a
server of the same family: this stack's own media server shares a
generated tree in one namespace, the controller caches it in another.
Unsharing a folder removes exactly that folder's items from the cache
through LastDel; adding a file fetches only the new object, by one
objectUpdateID range Search, no walk again. The SOAP requests the server
receives are read off its link by a packet socket (soap_counter.py)."""

import json
import os
import re
import shutil
import subprocess
import sys
import threading
import time
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "peers"))
import netharness as nh  # noqa: E402
from cache_host import cache_children, cache_rows, cache_status, ids_by_name, make_tree  # noqa: E402

PAGES_PEER = os.path.join(nh.PEERS_DIR, "cache_pages_peer.py")
SOAP_COUNTER = os.path.join(nh.PEERS_DIR, "soap_counter.py")
NAME = "Family Server"
DIRS, AUDIO_PER_DIR, IMAGES_PER_DIR = 6, 15, 5
ITEMS = DIRS * (AUDIO_PER_DIR + IMAGES_PER_DIR)
UNSHARED = 3  # d03, with a folder inside it
RANGE = re.compile(r"^upnp:objectUpdateID:\[(\d+),(\d+)\]$")


class ServerTree:
    """A strict GUPnP walk of the server: its objects by id."""

    def __init__(self, out):
        self.objects = {}
        for page in out["pages"]:
            for obj in page["objects"]:
                self.objects.setdefault(obj["id"], obj)

    def folder(self, title):
        return next(i for i, o in self.objects.items() if o["kind"] == "container" and o["title"] == title)

    def below(self, top):
        """Ids of the objects under the container (not the container)."""
        found, queue = set(), [top]
        while queue:
            parent = queue.pop()
            for i, o in self.objects.items():
                if o["parent"] == parent and i not in found:
                    found.add(i)
                    queue.append(i)
        return found

    def items(self, within):
        """{(id, parent, title)} of the items among the ids."""
        return {(i, self.objects[i]["parent"], self.objects[i]["title"]) for i in within
                if self.objects[i]["kind"] == "item"}

    def files(self):
        """{(id, parent, title)} of the items of the file system view (the
        server's other views hold references to them)."""
        return self.items(self.below(self.folder("File_System")))

    def children(self, parent):
        return {i for i, o in self.objects.items() if o["parent"] == parent}


def walk(ns, lab, files):
    """The server's tree once its file system view holds that many items
    (the server indexes as it goes)."""
    deadline = time.monotonic() + 90
    while True:
        res = ns.run([nh.PYTHON, PAGES_PEER, ns.iface, NAME, lab.tmpdir("pages"), "0", "0"], timeout=60)
        lines = [l for l in res.stdout.splitlines() if l.strip()]
        if not lines:
            raise AssertionError("walk: %s" % res.stderr[-2000:])
        out = json.loads(lines[-1])
        if "error" in out:
            raise AssertionError("walk: %s" % out["error"])
        tree = ServerTree(out["result"])
        found = len(tree.files())
        if found == files:
            return tree
        if time.monotonic() > deadline:
            raise AssertionError("the server's file system view kept %d items, not %d" % (found, files))
        time.sleep(1)


def cached_items(host, dev_id):
    """{(id, parent, title)} of the server's cached audio and image items."""
    rows = set()
    for prefix, media_type in (("t_", 1), ("p_", 4), ("n_", 1)):
        rows |= cached_rows(host, dev_id, prefix, media_type)
    return rows


def cached_rows(host, dev_id, prefix, media_type):
    return {(i, parent, title) for _kind, i, parent, title in cache_rows(host, dev_id, prefix, media_type)}


class SoapRequests:
    """The Browse and Search requests the server receives, in order."""

    def __init__(self, ns, port):
        self.proc = ns.popen([nh.PYTHON, SOAP_COUNTER, ns.iface, str(port)], stdout=subprocess.PIPE,
                             stderr=subprocess.DEVNULL, text=True, bufsize=1)
        if "ready" not in self.proc.stdout.readline():
            raise AssertionError("the request counter did not start")
        self.seen, self.last_at = [], time.monotonic()
        self._lock = threading.Lock()
        threading.Thread(target=self._read, daemon=True).start()

    def _read(self):
        for line in self.proc.stdout:
            request = json.loads(line)
            if request["action"] in ("Browse", "Search"):
                with self._lock:
                    self.seen.append(request)
                    self.last_at = time.monotonic()

    def mark(self):
        with self._lock:
            return len(self.seen)

    def since(self, mark):
        with self._lock:
            return list(self.seen[mark:])

    def quiet_for(self, seconds):
        with self._lock:
            return time.monotonic() - self.last_at >= seconds


def describe(requests):
    return [(r["action"], r["args"].get("ObjectID") or r["args"].get("SearchCriteria"),
             r["args"].get("StartingIndex")) for r in requests]


class CacheOfAFamilyServer(unittest.TestCase):
    maxDiff = None

    def test_unshare_and_add_reach_the_cache_by_the_change_information(self):
        with nh.Lab() as lab:
            ctl_ns, srv_ns = lab.pair(2)
            base, _root, shares = make_tree(srv_ns, "cachefamily-", DIRS, AUDIO_PER_DIR, IMAGES_PER_DIR)
            try:
                self.run_server_and_cache(lab, ctl_ns, srv_ns, base, shares)
            finally:
                shutil.rmtree(base, ignore_errors=True)

    def settled(self, requests, since, what):
        """The requests of the update, once the server has had none for a
        while (its events come every half second)."""
        nh.wait_until(lambda: requests.quiet_for(2.5), 30, interval=0.25, what="no requests after %s" % what)
        return requests.since(since)

    def assert_range_searches(self, got, what):
        """Only Searches of an objectUpdateID range from "0", one page each,
        the ranges following each other; returns them."""
        ranges = []
        for r in got:
            match = RANGE.match(r["args"].get("SearchCriteria", ""))
            self.assertTrue(r["action"] == "Search" and match and r["args"]["ContainerID"] == "0" and
                            r["args"]["StartingIndex"] == "0",
                            "%s: only objectUpdateID range searches, got %s" % (what, describe(got)))
            ranges.append((int(match.group(1)), int(match.group(2))))
        for (_lo, hi), (next_lo, _hi) in zip(ranges, ranges[1:]):
            self.assertEqual(next_lo, hi + 1, "%s: ranges follow each other: %s" % (what, ranges))
        return ranges

    def run_server_and_cache(self, lab, ctl_ns, srv_ns, base, shares):
        args = ["--mode", "1", "--name", NAME, "--app-dir", lab.tmpdir("app")]
        for share in shares:
            args += ["--share", share]
        server = lab.host(srv_ns, *args)
        requests = SoapRequests(srv_ns, server.port)
        before = walk(ctl_ns, lab, ITEMS)

        # Option 12: no automatic browse beside the cache.
        host = lab.host(ctl_ns, "--option", "12", "--app-dir", lab.tmpdir("app"),
                        "--cache-dir", lab.tmpdir("cache"), "--cache-space", "50")
        host.command("cache-listen")

        def up():
            if NAME in ids_by_name(host):
                return True
            host.command("msearch")
            return False
        nh.wait_until(up, 60, interval=4, what="device-up of the server")
        dev = ids_by_name(host)[NAME]
        nh.wait_until(lambda: cache_status(host, dev) == 4, 60, interval=0.5, what="the cache complete")
        # The server can search by class: a search job, which stores each
        # object once, under the parent its Search answer names.
        mark = host.mark()
        host.command("cache-action %d" % dev)
        self.assertIn("DMC-OUT cache-action 1", host.lines[mark:])

        self.assertEqual(cached_items(host, dev), before.files(), "the cache holds the shared items")
        # The subscription's first event has been taken (its SystemUpdateID
        # is where the partial updates start).
        nh.wait_until(lambda: requests.quiet_for(2.5), 30, interval=0.25, what="the caching job's requests")

        # (a) Unsharing a folder: LastDel lists its items (every level).
        unshared = before.folder("d%02d" % UNSHARED)
        gone = before.items(before.below(unshared))
        self.assertEqual(len(gone), AUDIO_PER_DIR + IMAGES_PER_DIR)
        mark = requests.mark()
        changes = len(host.callbacks("DLNA_DMC_CACHE_MEDIA_CHANGE"))
        self.assertEqual(server.command("unshare " + shares[UNSHARED]), 0)
        nh.wait_until(lambda: not (cached_items(host, dev) & gone), 30, interval=0.5,
                      what="the unshared items gone from the cache")
        got = self.settled(requests, mark, "the unshare")
        first = self.assert_range_searches(got, "unshare")
        self.assertTrue(first, "the partial update follows the deletion")
        self.assertEqual(cache_status(host, dev), 4)
        self.assertGreater(len(host.callbacks("DLNA_DMC_CACHE_MEDIA_CHANGE")), changes, "the listener heard it")

        after = walk(ctl_ns, lab, ITEMS - len(gone))
        self.assertNotIn(unshared, after.objects, "the server dropped the folder")
        self.assertEqual(cached_items(host, dev), after.files(), "the cache's items are the server's items now")
        self.assertEqual(before.files() - after.files(), gone, "exactly the folder's items went")
        # The server's LastDel names items only, not containers: the folder's
        # containers stay cached, empty, beside what the server still has.
        left = {i for i in before.below(unshared) | {unshared} if before.objects[i]["kind"] == "container"}
        kept = after.below(after.folder("File_System"))
        for folder in sorted(i for i in kept if after.objects[i]["kind"] == "container"):
            with self.subTest(container=folder):
                self.assertEqual(cache_children(host, dev, folder) - left, after.children(folder))
        for folder in sorted(left):
            self.assertLessEqual(cache_children(host, dev, folder), left, "no item left under %s" % folder)

        # (b) Adding a file: one range Search brings it, nothing is walked.
        target = shares[1]
        shutil.copy(os.path.join(base, "sample.mp3"), os.path.join(target, "n_added.mp3"))
        os.chmod(os.path.join(target, "n_added.mp3"), 0o644)
        mark = requests.mark()
        self.assertEqual(server.command("update-shared add files %s n_added.mp3" % target), 0)
        nh.wait_until(lambda: cached_rows(host, dev, "n_", 1), 30, interval=0.5, what="the new file in the cache")
        got = self.settled(requests, mark, "the addition")
        ranges = self.assert_range_searches(got, "add")
        self.assertEqual(ranges[0][0], first[-1][1] + 1, "the update starts after the last one: %s %s" % (first, ranges))
        self.assertEqual(cache_status(host, dev), 4)

        final = walk(ctl_ns, lab, ITEMS - len(gone) + 1)
        files_final = final.files()
        added = {row for row in files_final if row[2] == "n_added.mp3"}
        folder = final.folder("d01")
        self.assertEqual(len(added), 1)
        self.assertEqual({r[1] for r in added}, {folder}, "the server files it under its folder")
        self.assertEqual(cached_rows(host, dev, "n_", 1), added, "cached once, under the right parent")
        self.assertIn(next(iter(added))[0], cache_children(host, dev, folder))
        self.assertEqual(cached_items(host, dev), files_final)
        self.assertEqual(host.stop(timeout=30), 0)


if __name__ == "__main__":
    nh.main()
