"""Requests of the cache API while a server is being cached are answered
by the server itself: a crafted server that takes its time over every
Browse keeps the caching job busy for seconds; the children of a folder
the job has not reached yet, and a keyword search of items it has not
stored yet, must be exactly what the server answers to those requests,
and the server must have been asked (a Browse and a Search that are not
the job's). Once the cache is complete the same requests are answered
from the cache, without asking the server."""

import json
import os
import subprocess
import sys
import threading
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "peers"))
import netharness as nh  # noqa: E402
from cache_host import cache_read, cache_status  # noqa: E402
from dmc_host import device_ups  # noqa: E402

CRAFTED = os.path.join(nh.PEERS_DIR, "crafted_device.py")
SLOW_NAME = "Crafted Slow"
FOLDERS = ["c%02d" % f for f in range(30)]
ONLINE, COMPLETE = 3, 4
# The caching job's pages: 100 objects, no sort; the API's requests below
# ask for 50, sorted by title.
JOB_COUNT, ASKED = 100, 50


class RequestsDuringCaching(unittest.TestCase):
    def test_children_and_search_during_caching_come_from_the_server(self):
        with nh.Lab() as lab:
            stack_ns, crafted_ns = lab.pair(2)
            crafted = crafted_ns.popen([nh.PYTHON, CRAFTED, crafted_ns.address, "50100", "slow"],
                                       stdin=subprocess.PIPE, stdout=subprocess.PIPE, stderr=subprocess.DEVNULL,
                                       text=True, bufsize=1)
            self.assertIn("ready", crafted.stdout.readline())
            requests, lock = [], threading.Lock()

            def read():
                for line in crafted.stdout:
                    record = json.loads(line)
                    if "action" in record:
                        with lock:
                            requests.append(record)
            threading.Thread(target=read, daemon=True).start()

            def seen(since=0):
                with lock:
                    return list(requests[since:])

            host = lab.host(stack_ns, "--option", "12", "--app-dir", lab.tmpdir("app"),
                            "--cache-dir", lab.tmpdir("cache"), "--cache-space", "10")

            def slow_id():
                ids = [i for _, i, name, _, _ in device_ups(host) if name == SLOW_NAME]
                if ids:
                    return ids[-1]
                host.command("msearch")
                return None
            dev = nh.wait_until(slow_id, 40, interval=2, what="the slow server tracked")

            def job_browsed():
                return [r["object"] for r in seen() if r["action"] == "Browse" and r["count"] == JOB_COUNT]
            nh.wait_until(lambda: len(set(job_browsed()) & set(FOLDERS)) >= 2, 30, what="the job walking")
            walked = set(job_browsed())
            left = [f for f in FOLDERS if f not in walked]
            self.assertGreaterEqual(len(left), 10, "the job is not slow enough to be caught: %s" % sorted(walked))
            folder, keyword = left[0], left[1] + "-item"

            self.assertEqual(cache_status(host, dev), ONLINE)
            mark = len(seen())
            code, count, total, children = cache_read(host, "cache-children %d %s 0 %d" % (dev, folder, ASKED))
            self.assertEqual(code, 0)
            code, found, found_total, items = cache_read(host, "cache-search %d %s 0 0 %d" % (dev, keyword, ASKED))
            self.assertEqual(code, 0)
            self.assertEqual(cache_status(host, dev), ONLINE, "answered while the cache was not complete")

            asked = [r for r in seen(mark) if r["count"] == ASKED]
            browse = [r for r in asked if r["action"] == "Browse" and r["object"] == folder]
            search = [r for r in asked if r["action"] == "Search"]
            self.assertEqual(len(browse), 1, "one live Browse of %s: %s" % (folder, asked))
            self.assertEqual(len(search), 1, "one live Search: %s" % asked)
            self.assertEqual(search[0]["object"], 'upnp:Keywords="%s" and MatchType="0"' % keyword)
            self.assertEqual(sorted(w[2] for w in children), sorted(browse[0]["ids"]), "the server's children")
            self.assertEqual(sorted(w[2] for w in items), sorted(search[0]["ids"]), "the server's search answer")
            self.assertEqual(sorted(browse[0]["ids"]), ["%s-i%d" % (folder, i) for i in range(4)])
            self.assertEqual(sorted(search[0]["ids"]), ["%s-i%d" % (left[1], i) for i in range(4)])
            self.assertEqual((count, total, found, found_total), (4, 4, 4, 4))
            self.assertEqual({w[3] for w in children}, {folder})
            before_job = seen()[:seen().index(browse[0])]
            self.assertNotIn(folder, [r["object"] for r in before_job if r["action"] == "Browse"],
                             "the job had not reached the folder")

            # Complete: the same requests come from the cache.
            nh.wait_until(lambda: cache_status(host, dev) == COMPLETE, 60, interval=0.5,
                          what="the cache complete")
            mark = len(seen())
            again = cache_read(host, "cache-children %d %s 0 %d" % (dev, folder, ASKED))
            self.assertEqual(sorted(w[2] for w in again[3]), sorted(browse[0]["ids"]))
            again = cache_read(host, "cache-search %d %s 0 0 %d" % (dev, keyword, ASKED))
            self.assertEqual(sorted(w[2] for w in again[3]), sorted(search[0]["ids"]))
            self.assertEqual(seen(mark), [], "a complete cache does not ask the server")
            self.assertEqual(host.stop(timeout=30), 0)


if __name__ == "__main__":
    nh.main()
