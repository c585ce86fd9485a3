"""A large upload through the web front: a 200 MB body POSTed with curl to
the importUri that CreateObject answered lands byte-identical and browsable
with its size, while the server's resident memory grows by less than
20 MB, and another peer's Browse is answered within 100 ms during a slow
upload."""

import hashlib
import os
import subprocess
import sys
import time
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import netharness as nh  # noqa: E402
import test_writable as tw  # noqa: E402

BIG = 200 * 1024 * 1024


def rss_peak_kib(pid):
    with open("/proc/%d/status" % pid) as f:
        for line in f:
            if line.startswith("VmHWM:"):
                return int(line.split()[1])
    raise AssertionError("no VmHWM for %d" % pid)


def write_random(path, size):
    h = hashlib.sha256()
    with open(path, "wb") as f:
        left = size
        while left > 0:
            chunk = os.urandom(min(left, 1 << 20))
            h.update(chunk)
            f.write(chunk)
            left -= len(chunk)
    return h.hexdigest()


def file_sha(path):
    h = hashlib.sha256()
    with open(path, "rb") as f:
        for chunk in iter(lambda: f.read(1 << 20), b""):
            h.update(chunk)
    return h.hexdigest()


class LargeUpload(unittest.TestCase):
    def test_large_post_is_streamed_and_browse_stays_quick(self):
        with nh.Lab() as lab:
            s = tw.Server(lab)
            try:
                body = os.path.join(lab.tmpdir("big"), "big.bin")
                digest = write_random(body, BIG)
                oid, uri, _ = s.create("big one")
                pid = s.host.proc.pid
                with open("/proc/%d/comm" % pid) as f:
                    self.assertEqual(f.read().strip(), "dlna-host")
                before = rss_peak_kib(pid)
                status, _, _ = s.b.curl("-X", "POST", "-H", "Expect:", "--data-binary", "@" + body, uri,
                                        timeout=120)
                self.assertEqual(status, 200)
                grown = rss_peak_kib(pid) - before
                self.assertLess(grown, 20 * 1024, "peak resident memory grew by %d KiB" % grown)
                stored = os.path.join(s.upload_dir(), "big one.mpeg")
                self.assertEqual(file_sha(stored), digest)
                nh.wait_until(lambda: 'size="%d"' % BIG in s.metadata(oid)[1], 10, what="the size stored")
                # A slow upload: another peer's Browse is answered meanwhile.
                _, slow_uri, _ = s.create("slow one")
                slow = s.b.popen(["curl", "-sS", "-o", "/dev/null", "-X", "POST", "-H", "Expect:",
                                  "--limit-rate", "2M", "--data-binary", "@" + body, "--max-time", "60",
                                  slow_uri], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
                time.sleep(1.0)
                latencies = s.b.python(tw.TIMED_BROWSE, s.host.address, s.host.port, 7)
                self.assertLess(latencies[3], 0.1, latencies)
                slow.kill()
                slow.wait(timeout=10)
            finally:
                s.close()


if __name__ == "__main__":
    nh.main()
