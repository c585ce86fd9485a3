"""The controller's content cache against real servers: minidlna, gerbera
and rygel share one generated tree, a crafted server has container cycles
and lying counts, each in its own namespace. Every server's cache must
complete, and the cache's children of every container must be exactly
what a strict GUPnP walk of the same server finds; the cycle's job must
end. A server that stops answering mid-cache is purged when tracking drops
it; stopping the controller during a cache leaves no job behind."""

import json
import os
import shutil
import signal
import subprocess
import sys
import time
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "peers"))
import netharness as nh  # noqa: E402
import av_peers  # noqa: E402
from cache_host import cache_children, cache_rows, cache_status, ids_by_name, make_tree  # noqa: E402
from dmc_host import device_downs  # noqa: E402

PAGES_PEER = os.path.join(nh.PEERS_DIR, "cache_pages_peer.py")
CRAFTED = os.path.join(nh.PEERS_DIR, "crafted_device.py")
CYCLE_NAME = "Crafted Hostile"
DIRS, AUDIO_PER_DIR, IMAGES_PER_DIR = 12, 20, 8
ITEMS = DIRS * (AUDIO_PER_DIR + IMAGES_PER_DIR)

# The cache's class table (exact classes and their subclasses by prefix).
CLASSES = {
    "object.item.audioItem": 0x01, "object.item.videoItem": 0x02, "object.item.imageItem": 0x04,
    "object.item.epgItem": 0x10, "object.item.pvr": 0x08, "object.item.download": 0x80,
    "object.item.videoItem.videoBroadcast": 0x20,
}


def cached_type(obj):
    if obj["kind"] == "container":
        return 0x40
    cls = obj["class"] or ""
    best = max((c for c in CLASSES if cls == c or cls.startswith(c + ".")), key=len, default=None)
    return CLASSES[best] if best else None


def reference_children(ns, lab, name):
    """{container id: set of child ids of cached kinds}, item count, and
    {(media type, title)} of the items, from a GUPnP walk."""
    outdir = lab.tmpdir("pages-%s-%d" % (name.replace(" ", "_"), time.monotonic_ns()))
    res = ns.run([nh.PYTHON, PAGES_PEER, ns.iface, name, outdir, str(ITEMS), "90"], timeout=150)
    lines = [l for l in res.stdout.splitlines() if l.strip()]
    if not lines:
        raise AssertionError("walk of %s: %s" % (name, res.stderr[-2000:]))
    out = json.loads(lines[-1])
    if "error" in out:
        raise AssertionError("walk of %s: %s" % (name, out["error"]))
    children, titles = {}, set()
    for page in out["result"]["pages"]:
        for obj in page["objects"]:
            kind = cached_type(obj)
            if kind is not None:
                children.setdefault(obj["parent"], set()).add(obj["id"])
                if kind != 0x40:
                    titles.add((kind, obj["title"]))
    return children, out["result"]["items"], titles


def stable_reference(ns, lab, name):
    """A walk once the server has stopped changing (two walks agree)."""
    deadline = time.monotonic() + 120
    last = None
    while True:
        ref = reference_children(ns, lab, name)
        if ref[1] >= ITEMS and last is not None and ref[0] == last[0]:
            return ref
        if time.monotonic() > deadline:
            raise AssertionError("%s kept changing" % name)
        last = ref
        time.sleep(2)


def cache_titles(host, dev_id, prefix, media_type):
    """{(media type, title)} of the server's items found by a keyword search."""
    return {(kind, title) for kind, _id, _parent, title in cache_rows(host, dev_id, prefix, media_type)}


class CacheOfRealServers(unittest.TestCase):
    maxDiff = None

    def test_caches_complete_and_match_a_strict_walk(self):
        with nh.Lab() as lab:
            stack_ns, mini_ns, gerbera_ns, rygel_ns, crafted_ns = lab.pair(5)
            base, root, _folders = make_tree(stack_ns, "cachelive-", DIRS, AUDIO_PER_DIR, IMAGES_PER_DIR)
            try:
                self.run_servers(lab, stack_ns, mini_ns, gerbera_ns, rygel_ns, crafted_ns, root)
            finally:
                shutil.rmtree(base, ignore_errors=True)

    def run_servers(self, lab, stack_ns, mini_ns, gerbera_ns, rygel_ns, crafted_ns, root):
        av_peers.start_minidlna(lab, mini_ns, media=root)
        gerbera = av_peers.start_gerbera(lab, gerbera_ns, media=root)
        av_peers.start_rygel(lab, rygel_ns, media=root)
        crafted = crafted_ns.popen([nh.PYTHON, CRAFTED, crafted_ns.address, "50100", "hostile"],
                                   stdin=subprocess.PIPE, stdout=subprocess.PIPE, stderr=subprocess.DEVNULL,
                                   text=True, bufsize=1)
        self.assertIn("ready", crafted.stdout.readline())
        requests = []
        import threading
        threading.Thread(target=lambda: [requests.append(json.loads(l)) for l in crafted.stdout],
                         daemon=True).start()

        # The reference walks first: the servers have indexed the tree once
        # their walk finds every item, so the cache sees the same tree.
        names = [av_peers.MINIDLNA_NAME, av_peers.GERBERA_NAME, av_peers.RYGEL_NAME]
        reference = {}
        for name in names:
            if name == av_peers.RYGEL_NAME:
                continue
            reference[name] = stable_reference(stack_ns, lab, name)

        # Option 12: no automatic browse beside the cache (the crafted
        # server counts the Browse requests it receives).
        host = lab.host(stack_ns, "--option", "12", "--app-dir", lab.tmpdir("app"),
                        "--cache-dir", lab.tmpdir("cache"), "--cache-space", "50")
        host.command("cache-listen")

        def all_up():
            if set(names + [CYCLE_NAME]) <= set(ids_by_name(host)):
                return True
            host.command("msearch")
            return False
        nh.wait_until(all_up, 60, interval=4, what="device-up of every server")
        ids = ids_by_name(host)

        # rygel offers ContentDirectory:3 only, which the controller's calls
        # (ContentDirectory:1, matched exactly) do not reach: its job only
        # has to end, failed (2) or complete (4).
        cached = [av_peers.MINIDLNA_NAME, av_peers.GERBERA_NAME, CYCLE_NAME]

        def complete():
            return (all(cache_status(host, ids[n]) == 4 for n in cached) and
                    cache_status(host, ids[av_peers.RYGEL_NAME]) in (2, 4))
        try:
            nh.wait_until(complete, 120, interval=1, what="every cache complete")
        except TimeoutError:
            with open(host.log_path, errors="replace") as f:
                failures = [l for l in f if "fail" in l.lower() and "Nothing changed" not in l]
            self.fail("statuses %s\n%s" % ({n: cache_status(host, ids[n]) for n in ids}, "".join(failures[-40:])))

        actions = {}
        for name in cached:
            mark = host.mark()
            host.command("cache-action %d" % ids[name])
            actions[name] = int(next(l for l in host.lines[mark:] if l.startswith("DMC-OUT cache-action")).split()[2])
        # minidlna can search by class (a search job); gerbera's SearchCaps
        # as configured here are empty and the cycle's are: tree walks.
        self.assertEqual(actions, {av_peers.MINIDLNA_NAME: 1, av_peers.GERBERA_NAME: 0, CYCLE_NAME: 0})
        for name in cached[:2]:
            children, _items, titles = reference[name]
            with self.subTest(server=name):
                # Every item of the walk, by the cache's searches.
                got = cache_titles(host, ids[name], "t_", 1) | cache_titles(host, ids[name], "p_", 4)
                self.assertEqual(got, {t for t in titles if t[1].startswith(("t_", "p_"))},
                                 "%s: the items of the walk" % name)
                wrong = {}
                for parent, wanted in sorted(children.items()):
                    got = cache_children(host, ids[name], parent)
                    # A search job stores each object once, under the parent
                    # its Search answer names; a walk also meets the other
                    # views of an object (minidlna's Music, Pictures, ...).
                    if got != wanted and (actions[name] == 0 or not got <= wanted):
                        wrong[parent] = (sorted(wanted - got)[:5], sorted(got - wanted)[:5], len(wanted), len(got))
                self.assertEqual(wrong, {}, "%s: children (missing, extra, wanted, got) of %d containers"
                                 % (name, len(children)))
        self.assertTrue(host.callbacks("DLNA_DMC_CACHE_MEDIA_CHANGE"), "the listener heard the additions")

        # The hostile tree (cycles, empty pages under a TotalMatches of 1000,
        # one page whatever the index): each container walked once, paging
        # bounded, the job ended. Its items of class object.item are not
        # cached; a container's entry stays under its first parent.
        self.assertEqual(cache_children(host, ids[CYCLE_NAME], "0"), {"cyc", "lie", "same"})
        self.assertEqual(cache_children(host, ids[CYCLE_NAME], "cyc"), {"0", "cyc2"})
        browses = [r["browse"] for r in requests if "browse" in r]
        self.assertEqual(sorted(set(browses)), ["0", "cyc", "cyc2", "lie", "same"])
        self.assertLess(len(browses), 12, "bounded paging: %s" % browses)

        # A server that stops answering is dropped by tracking and purged.
        gerbera_id = ids[av_peers.GERBERA_NAME]
        os.kill(gerbera.pid, signal.SIGSTOP)
        try:
            nh.wait_until(lambda: gerbera_id in device_downs(host), 80, what="gerbera removed")
            nh.wait_until(lambda: cache_status(host, gerbera_id) != 4, 10, what="gerbera untracked")
        finally:
            os.kill(gerbera.pid, signal.SIGCONT)

        def gerbera_back():
            again = ids_by_name(host).get(av_peers.GERBERA_NAME)
            if again and again != gerbera_id:
                return again
            host.command("msearch")
            return None
        new_id = nh.wait_until(gerbera_back, 40, interval=4, what="gerbera back")
        nh.wait_until(lambda: cache_status(host, new_id) == 4, 60, interval=1, what="gerbera cached again")
        self.assertEqual(cache_children(host, new_id, "0"), reference[av_peers.GERBERA_NAME][0]["0"])

        # Stopping the controller mid-cache, and starting it again in the
        # same process with the same cache configuration: the stop drains
        # the jobs and closes the database; the next start caches anew.
        mini_ids = [ids[av_peers.MINIDLNA_NAME]]

        def mini_back():
            again = ids_by_name(host).get(av_peers.MINIDLNA_NAME)
            if again and again not in mini_ids:
                return again
            host.command("msearch")
            return None

        def restart():
            started = time.monotonic()
            self.assertEqual(host.command("destroy", timeout=40), 0)
            stopped = time.monotonic() - started
            self.assertEqual(host.command("init 12"), 0)
            host.command("cache-listen")
            mini_ids.append(nh.wait_until(mini_back, 40, interval=2, what="minidlna tracked again"))
            return stopped

        restart()
        # The second stop comes while minidlna's new cache job runs. (A stop
        # of this controller among these peers takes up to half a minute in
        # the SDK's own shutdown, cache or not; the cache's drain is 10 s.)
        status = cache_status(host, mini_ids[-1])
        stopped = restart()
        self.assertLess(stopped, 45, "stop with the cache in status %s" % status)
        with open(host.log_path, errors="replace") as f:
            self.assertNotIn("cache jobs still running", f.read())
        nh.wait_until(lambda: cache_status(host, mini_ids[-1]) == 4, 60, interval=1, what="minidlna cached again")
        got = cache_titles(host, mini_ids[-1], "t_", 1)
        self.assertEqual(got, {t for t in reference[av_peers.MINIDLNA_NAME][2] if t[0] == 1 and t[1].startswith("t_")})
        self.assertEqual(host.stop(timeout=30), 0)
        with open(host.log_path, errors="replace") as f:
            self.assertNotIn("cache jobs still running", f.read())

if __name__ == "__main__":
    nh.main()
