"""The content cache under load: two servers of this stack change (files
added and removed, their ContentDirectory events raised) for a minute while
four application threads of the controller's host read the cache in a loop
(children, keyword searches, cache words, each read under the cache's read
lock), from the servers' first caching on. One server shows this stack's
product type (its events are applied in place: LastDel deletions,
objectUpdateID fetches), the other shows another maker's (every burst of
events drops and caches it anew).

Then the other server leaves while it is read (its objects are purged) and
comes back (it is tracked and cached anew). A second test removes files of
this family's server while its first caching job pages through it.

No deadlock: the host answers its commands all along and its readers stop.
No bad read: every result keeps what a read under the lock promises. No
lost object: once the changes stop, each server's cache must equal what
the server itself answers to the caching job's searches (a strict GUPnP
search). Under ThreadSanitizer a race report in a host's log fails the
test (the harness reads the logs); the tsan stage of scripts/test.sh runs
it (label stress). DLNA_STRESS_SECONDS (60) sets how long the servers
change, DLNA_STRESS_SEED the order of the changes."""

import json
import os
import random
import shlex
import shutil
import sys
import threading
import time
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "peers"))
import netharness as nh  # noqa: E402
from cache_host import cache_pages, cache_status, sample_dir  # noqa: E402
from dmc_host import device_downs, device_ups  # noqa: E402

SEARCH_PEER = os.path.join(nh.PEERS_DIR, "search_peer.py")
DURATION = float(os.environ.get("DLNA_STRESS_SECONDS", "60"))
READERS = 4
FOLDERS, FILES_PER_FOLDER = 3, 12
# name -> (title prefix, product type option)
SERVERS = {"StressSame": ("sa", []), "StressOther": ("so", ["--product", "0"])}
CLASSES = {0x40: "object.container", 0x01: "object.item.audioItem", 0x04: "object.item.imageItem"}
COMPLETE = 4


class SharedTree:
    """The files of one server's shared directory, changed at random."""

    def __init__(self, base, prefix, rng, per_folder=FILES_PER_FOLDER):
        self.base, self.prefix, self.rng = base, prefix, rng
        self.root = os.path.join(base, prefix)
        self.files = set()  # (folder, name)
        self.made = 0
        self.folders = ["%s_f%d" % (prefix, f) for f in range(FOLDERS)]
        for folder in self.folders:
            os.makedirs(os.path.join(self.root, folder))
            for _ in range(per_folder):
                self.place(folder)
        for dirpath, _dirs, _files in os.walk(base):
            os.chmod(dirpath, 0o755)

    def place(self, folder):
        ext = "jpg" if self.made % 4 == 3 else "mp3"
        name = "%s_%04d.%s" % (self.prefix, self.made, ext)
        self.made += 1
        shutil.copy(os.path.join(self.base, "sample." + ext), os.path.join(self.root, folder, name))
        os.chmod(os.path.join(self.root, folder, name), 0o644)
        self.files.add((folder, name))
        return name

    def change(self, removals=0.45):
        """One file added or removed: the host command that tells the server."""
        if self.files and self.rng.random() < removals:
            folder, name = self.rng.choice(sorted(self.files))
            self.files.discard((folder, name))
            os.remove(os.path.join(self.root, folder, name))
            return "update-shared delete files %s %s" % (os.path.join(self.root, folder), name)
        folder = self.rng.choice(self.folders)
        name = self.place(folder)
        return "update-shared add files %s %s" % (os.path.join(self.root, folder), name)

    def titles(self):
        return {name for _folder, name in self.files}


def server_objects(ns, udn):
    """{parent id: {(media type, id, title)}} of what the server answers to
    the caching job's searches, and its items' titles (references left
    out); None when a search failed."""
    by_parent, titles = {}, set()
    for media_type, cls in CLASSES.items():
        res = ns.run([nh.PYTHON, SEARCH_PEER, "search-udn", ns.iface, udn, 'upnp:class derivedfrom "%s"' % cls,
                      "100", "20"], timeout=40)
        lines = [l for l in res.stdout.splitlines() if l.strip()]
        answer = json.loads(lines[-1]) if lines else {"error": res.stderr[-500:]}
        if "error" in answer:
            sys.stderr.write("search of %s: %s\n" % (udn, answer["error"]))
            return None
        for obj in answer["result"]["objects"]:
            by_parent.setdefault(obj["parent"], set()).add((media_type, obj["id"], obj["title"]))
            if media_type != 0x40 and not obj["ref"]:
                titles.add(obj["title"])
    return by_parent, titles


def cached_children(host, dev_id, parent):
    """{(media type, id, title)} of the container's children in the cache."""
    rows = cache_pages(host, "cache-children %d %s %%d 100" % (dev_id, shlex.quote(parent).replace("%", "%%")))
    return {(int(w[1]), w[2], w[4]) for w in rows}


def cached_titles(host, dev_id, prefix, asked=None):
    """Titles of the server's cached items that start with the prefix (the
    cache's keyword search, which covers every server, asked through the
    server asked; references are not answered)."""
    rows = cache_pages(host, "cache-search %d %s_ 0 %%d 100" % (asked or dev_id, prefix))
    return {w[4] for w in rows if int(w[5]) == dev_id and int(w[1]) != 0x40}


class CacheUnderChanges(unittest.TestCase):
    maxDiff = None

    def test_this_familys_server_changing_while_it_is_copied(self):
        """Files removed while the first caching job pages through the
        server move objects below the job's index: the copy must still end
        equal to the server (its events are applied to it in place)."""
        with nh.Lab() as lab:
            ctl_ns, same_ns, ref_ns = lab.pair(3)
            base = sample_dir(ctl_ns, "cachecopy-")
            try:
                tree = SharedTree(base, "sa", random.Random(7), per_folder=150)
                server = lab.host(same_ns, "--mode", "1", "--name", "StressSame", "--app-dir", lab.tmpdir("app"),
                                  "--share", tree.root)
                server.wait_line(r"^SHARED ", timeout=120)
                # The files change from before the controller starts until
                # after its job has begun.
                stop = threading.Event()

                def change():
                    while not stop.is_set():
                        self.assertEqual(server.command(tree.change(removals=0.7)), 0)
                        time.sleep(0.05)
                changer = threading.Thread(target=change)
                changer.start()
                ctl = lab.host(ctl_ns, "--option", "12", "--log-level", "1", "--app-dir", lab.tmpdir("ctl"),
                               "--cache-dir", lab.tmpdir("cache"), "--cache-space", "20")

                def tracked():
                    found = [(i, udn) for _, i, n, udn, _ in device_ups(ctl) if n == "StressSame"]
                    if found:
                        return found[-1]
                    ctl.command("msearch")
                    return None
                try:
                    dev_id, udn = nh.wait_until(tracked, 60, interval=0.1, what="the server tracked")
                    statuses = []
                    for _ in range(10):
                        statuses.append(cache_status(ctl, dev_id))
                        time.sleep(0.1)
                finally:
                    stop.set()
                    changer.join()
                self.assertIn(3, statuses, "changes while the job copies the server")

                seen = {}

                def same():
                    seen["status"] = cache_status(ctl, dev_id)
                    answer = server_objects(ref_ns, udn)
                    if seen["status"] != COMPLETE or answer is None:
                        return False
                    ours = cached_titles(ctl, dev_id, "sa")
                    seen.update({"server lacks": sorted(tree.titles() - answer[1])[:5],
                                 "cache lacks": sorted(answer[1] - ours)[:5], "cache extra": sorted(ours - answer[1])[:5]})
                    return answer[1] == tree.titles() and ours == answer[1]
                try:
                    nh.wait_until(same, 90, interval=2, what="the cache equal to the server")
                except TimeoutError:
                    self.fail("the cache differs from the server: %s" % seen)
                self.assertEqual(ctl.stop(timeout=60), 0)
            finally:
                shutil.rmtree(base, ignore_errors=True)

    def test_two_changing_servers_read_in_a_loop(self):
        with nh.Lab() as lab:
            # The reference searches run from a namespace of their own: the
            # readers' live requests keep many of the controller's ports busy.
            ctl_ns, same_ns, other_ns, self.ref_ns = lab.pair(4)
            base = sample_dir(ctl_ns, "cachestress-")
            try:
                self.run_lab(lab, ctl_ns, {"StressSame": same_ns, "StressOther": other_ns}, base)
            finally:
                shutil.rmtree(base, ignore_errors=True)

    def run_lab(self, lab, ctl_ns, spaces, base):
        rng = random.Random(int(os.environ.get("DLNA_STRESS_SEED", "20")))
        trees, servers, apps = {}, {}, {}

        def serve(name):
            prefix, product = SERVERS[name]
            apps.setdefault(name, lab.tmpdir("app"))
            servers[name] = lab.host(spaces[name], "--mode", "1", "--name", name, "--app-dir", apps[name],
                                     "--share", trees[name].root, *product)
        for name, (prefix, _product) in SERVERS.items():
            trees[name] = SharedTree(base, prefix, rng)
            serve(name)
        for name, host in servers.items():
            host.wait_line(r"^SHARED ", timeout=120)

        ctl = lab.host(ctl_ns, "--option", "12", "--log-level", "1", "--app-dir", lab.tmpdir("ctl"),
                       "--cache-dir", lab.tmpdir("cache"), "--cache-space", "20")
        ctl.command("cache-listen")

        def tracked():
            found = {n: (i, udn) for _, i, n, udn, _ in device_ups(ctl)
                     if n in SERVERS and i not in device_downs(ctl)}
            if len(found) == len(SERVERS):
                return found
            ctl.command("msearch")
            return None
        ids = nh.wait_until(tracked, 60, interval=4, what="device-up of both servers")

        def start_readers():
            line = "cache-readers start %d %s" % (READERS, " ".join(str(i) for i, _ in ids.values()))
            self.assertEqual(ctl.command(line), 0)

        def stop_readers():
            """Reads and result codes of the readers since their start; fails
            on a bad read."""
            mark = ctl.mark()
            self.assertEqual(ctl.command("cache-readers stop", timeout=60), 0, "the readers end")
            lines = ctl.lines[mark:]
            summary = next(l for l in lines if l.startswith("DMC-OUT cache-readers ")).split()
            bad = [shlex.split(l)[1] for l in lines if l.startswith("DMC-BAD ")]
            self.assertEqual((int(summary[3]), bad), (0, []), "bad reads")
            return int(summary[2]), summary[4:]

        def differences():
            """{name: what differs} between each server, its cache and the
            files: {} once every cache equals its server and the server has
            taken every change."""
            differ = {}
            for name, (dev_id, udn) in ids.items():
                status = cache_status(ctl, dev_id)
                answer = server_objects(self.ref_ns, udn)
                if answer is None or status != COMPLETE:
                    differ[name] = {"status": status, "server answered": answer is not None}
                    continue
                theirs, titles = answer
                wrong = {}
                for parent in sorted(set(theirs) | {"0"}):
                    ours = cached_children(ctl, dev_id, parent)
                    if ours != theirs.get(parent, set()):
                        wrong[parent] = {"missing": sorted(theirs.get(parent, set()) - ours)[:5],
                                         "extra": sorted(ours - theirs.get(parent, set()))[:5]}
                files = trees[name].titles()
                ours = cached_titles(ctl, dev_id, SERVERS[name][0])
                if wrong or titles != files or ours != titles:
                    differ[name] = {"children": wrong, "server lacks": sorted(files - titles)[:5],
                                    "server extra": sorted(titles - files)[:5],
                                    "cache lacks": sorted(titles - ours)[:5],
                                    "cache extra": sorted(ours - titles)[:5]}
            return differ

        def wait_converged(what, timeout):
            deadline = time.monotonic() + timeout
            while True:
                differ = differences()
                if not differ:
                    return
                if time.monotonic() > deadline:
                    self.fail("%s: caches differ from their servers: %s" % (what, differ))
                time.sleep(2)

        start_readers()
        wait_converged("first caching", 120)
        started, changes, step = time.monotonic(), 0, 0
        statuses = {name: set() for name in SERVERS}
        while time.monotonic() - started < DURATION:
            for name in SERVERS:
                self.assertEqual(servers[name].command(trees[name].change()), 0)
                changes += 1
            step += 1
            if step % 4 == 0:
                # The controller answers its own commands all along (no deadlock).
                for name, (dev_id, _udn) in ids.items():
                    statuses[name].add(cache_status(ctl, dev_id))
            time.sleep(0.2)
        # Both ways of taking changes ran: this family's server is changed in
        # place, complete throughout; the other is dropped and cached anew.
        self.assertEqual(statuses["StressSame"], {COMPLETE})
        self.assertIn(3, statuses["StressOther"])
        wait_converged("after %d changes" % changes, 120)

        # A server that leaves while it is read is purged; back, it is
        # tracked and cached anew, read all the while.
        gone, same = ids["StressOther"][0], ids["StressSame"][0]
        self.assertEqual(servers["StressOther"].stop(timeout=60), 0)
        nh.wait_until(lambda: gone in device_downs(ctl), 60, interval=0.5, what="StressOther down")
        nh.wait_until(lambda: cached_titles(ctl, gone, "so", asked=same) == set(), 60, interval=0.5,
                      what="StressOther purged")
        reads, codes = stop_readers()
        serve("StressOther")
        servers["StressOther"].wait_line(r"^SHARED ", timeout=120)
        ids = nh.wait_until(tracked, 60, interval=4, what="StressOther tracked again")
        self.assertNotEqual(ids["StressOther"][0], gone)
        start_readers()
        wait_converged("back", 120)
        more, more_codes = stop_readers()

        sys.stderr.write("stress: %d changes, %d + %d reads, codes %s %s\n" % (changes, reads, more, codes, more_codes))
        self.assertGreater(reads, 100 * READERS, "the readers read all along")
        self.assertGreater(len(ctl.callbacks("DLNA_DMC_CACHE_MEDIA_CHANGE")), 0)
        for host in list(servers.values()) + [ctl]:
            self.assertEqual(host.stop(timeout=60), 0)


if __name__ == "__main__":
    nh.main()
