"""The controller destroyed and started again, several times, each time
after its automatic browse has walked the whole tree of this stack's own
media server: the heap the host program holds after each destroy stays
where it was after the first one. Every page of the walk used to stay
allocated (the SDK frees neither the request nor the answer document of an
asynchronous action after its callback): some 850 KB a walk of 36 pages
here. The figure is the allocator's count of bytes in use (glibc's, or the
sanitizer's), read by the host's memory command: not the resident size,
which also holds what the allocator keeps free."""

import os
import shutil
import sys
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "peers"))
import netharness as nh  # noqa: E402
from cache_host import make_tree  # noqa: E402

NAME = "Restarted Walk Server"
DIRS, AUDIO_PER_DIR, IMAGES_PER_DIR = 3, 80, 20  # full pages of 100
CYCLES = 4
# What the heap may gain from the first destroy to the last: glibc's count
# moves by some 20-30 KB a cycle with what its arenas and thread caches
# hold; the pages of three walks left behind were 2.5 MB.
BOUND = 256 * 1024


def heap_in_use(host):
    mark = host.mark()
    host.command("memory")
    line = next(l for l in host.lines[mark:] if l.startswith("MEMORY "))
    return int(dict(w.split("=") for w in line.split()[1:])["heap"])


def walk_done_since(host, mark):
    """The pages of the walk since mark once its last page came, else None."""
    pages = [l.split(" ", 6) for l in host.lines[mark:] if l.startswith("CB DLNA_BROWSE_RESULT ")]
    return len(pages) if any(p[4] == "1" for p in pages) else None


def server_up_since(host, mark):
    """True once the server's device-up came after mark (an M-SEARCH else)."""
    if any(l.startswith("CB DLNA_DMP_DEVICE_UP_IND ") and NAME in l for l in host.lines[mark:]):
        return True
    host.command("msearch")
    return False


class RestartMemory(unittest.TestCase):
    def test_heap_after_each_destroy_does_not_grow_with_the_pages_walked(self):
        with nh.Lab() as lab:
            ctl_ns, srv_ns = lab.pair()
            base, root, _folders = make_tree(srv_ns, "restartmem-", DIRS, AUDIO_PER_DIR, IMAGES_PER_DIR)
            try:
                server = lab.host(srv_ns, "--mode", "1", "--name", NAME, "--app-dir", lab.tmpdir("app"))
                server.command("share-params 4294967295 0")
                self.assertEqual(server.command("share " + root, timeout=120), 0)
                host = lab.host(ctl_ns, "--option", "4", "--app-dir", lab.tmpdir("ctl"))
                heaps, walks, mark = [], [], 0
                for cycle in range(CYCLES):
                    nh.wait_until(lambda: server_up_since(host, mark), 60 * nh.SLOWDOWN, interval=2,
                                  what="device-up of the server, cycle %d" % cycle)
                    walks.append(nh.wait_until(lambda: walk_done_since(host, mark), 120 * nh.SLOWDOWN,
                                               interval=0.5, what="the whole walk, cycle %d" % cycle))
                    self.assertEqual(host.command("destroy", timeout=60), 0)
                    heaps.append(heap_in_use(host))
                    mark = host.mark()
                    self.assertEqual(host.command("init 4", timeout=60), 0)
                report = "pages of each walk %s, heap in use after each destroy %s" % (walks, heaps)
                print(report)
                self.assertLess(heaps[-1] - heaps[0], BOUND, report)
            finally:
                shutil.rmtree(base, ignore_errors=True)


if __name__ == "__main__":
    nh.main()
