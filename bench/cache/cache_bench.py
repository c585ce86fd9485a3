"""Caching a generated minidlna server against a plain crawl of it by the
same host program (run by hand as root; not a test):

    DLNA_BUILD_DIR=build /usr/bin/python3 bench/cache/cache_bench.py [FILES]   # default 50000

minidlna shares FILES hard links of one small mp3 and one jpg (4 of 5 are
audio), 100 to a folder. The host program (controller with a content cache)
first crawls the server with plain Browse pages through its command line
(dmc-browse, every container, pages of 100), then the cache copies it; the
figures are both times, their ratio, and the host's resident memory before
and after caching."""

import os
import re
import shutil
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "..", "tests", "net"))
sys.path.insert(0, os.path.join(HERE, "..", "..", "tests", "net", "peers"))
import netharness as nh  # noqa: E402
import av_peers  # noqa: E402
from dmc_host import device_ups  # noqa: E402

CONTAINER = re.compile(r'<container [^>]*id=\\?"([^"\\]+)\\?"')


def make_tree(ns, files):
    base = tempfile.mkdtemp(prefix="cachebench-", dir="/dev/shm")
    root = os.path.join(base, "share")
    os.makedirs(root)
    for ext, args in {"mp3": ["-f", "lavfi", "-i", "sine=duration=1", "-c:a", "libmp3lame"],
                      "jpg": ["-f", "lavfi", "-i", "color=c=red:s=16x16", "-frames:v", "1"]}.items():
        ns.run(["ffmpeg", "-loglevel", "error", "-nostdin", "-y"] + args + [os.path.join(base, "s." + ext)],
               timeout=60)
    for i in range(files):
        folder = os.path.join(root, "f%04d" % (i // 100))
        if i % 100 == 0:
            os.makedirs(folder)
        ext = "jpg" if i % 5 == 4 else "mp3"
        os.link(os.path.join(base, "s." + ext), os.path.join(folder, "n_%06d.%s" % (i, ext)))
    for dirpath, _d, _f in os.walk(base):
        os.chmod(dirpath, 0o755)
    return base, root


def rss_kb(pid):
    with open("/proc/%d/status" % pid) as f:
        for line in f:
            if line.startswith("VmRSS:"):
                return int(line.split()[1])
    return 0


def crawl(host, dev_id):
    """Objects a plain Browse walk finds, through the host's dmc-browse."""
    queue, objects = ["0"], 0
    while queue:
        oid, start = queue.pop(), 0
        while True:
            mark = host.mark()
            if host.command("dmc-browse %d %s %d 100" % (dev_id, oid, start)) != 0:
                raise AssertionError("browse %s failed" % oid)
            line = next(l for l in host.lines[mark:] if l.startswith("DMC-OUT browse "))
            words = line.split(" ", 5)
            returned, total = int(words[2]), int(words[3])
            queue += CONTAINER.findall(words[5])
            objects += returned
            start += returned
            if returned == 0 or start >= total:
                break
    return objects


def main():
    files = int(sys.argv[1]) if len(sys.argv) > 1 else 50000
    with nh.Lab() as lab:
        stack_ns, mini_ns = lab.pair(2)
        base, root = make_tree(stack_ns, files)
        try:
            av_peers.start_minidlna(lab, mini_ns, media=root)
            host = lab.host(stack_ns, "--option", "4", "--app-dir", lab.tmpdir("app"),
                            "--cache-dir", lab.tmpdir("cache"), "--cache-space", "512",
                            env={"DLNA_LOG_STDERR": "0"})

            def mini():
                for _, dev_id, name, _, _ in device_ups(host):
                    if name == av_peers.MINIDLNA_NAME:
                        return dev_id
                host.command("msearch")
                return None
            dev_id = nh.wait_until(mini, 60, interval=2, what="minidlna")
            # minidlna indexes at its start: wait until its root stops growing.
            last = -1
            while True:
                time.sleep(5)
                mark = host.mark()
                host.command("dmc-search %d 0 0 1 upnp:class derivedfrom \"object.item\"" % dev_id)
                found = [l for l in host.lines[mark:] if l.startswith("DMC-OUT search ")]
                count = int(found[0].split()[3]) if found else 0
                if count == last and count >= files:
                    break
                last = count
            # Let the first cache job (queued at tracking) end, then time both.
            nh.wait_until(lambda: status(host, dev_id) == 4, 1800, interval=1, what="first cache")
            started = time.monotonic()
            objects = crawl(host, dev_id)
            crawl_s = time.monotonic() - started

            host.command("destroy", timeout=60)
            host.command("init 4")
            dev_id = nh.wait_until(lambda: new_id(host, dev_id), 60, interval=2, what="minidlna again")
            rss_before = rss_kb(host.proc.pid)
            started = time.monotonic()
            nh.wait_until(lambda: status(host, dev_id) == 4, 1800, interval=0.2, what="cache complete")
            cache_s = time.monotonic() - started
            rss_after = rss_kb(host.proc.pid)
            print("files %d, objects crawled %d" % (files, objects))
            print("plain crawl %.1f s, cache %.1f s, ratio %.2f" % (crawl_s, cache_s, cache_s / crawl_s))
            print("host RSS %d kB before, %d kB after caching (+%.1f MB)"
                  % (rss_before, rss_after, (rss_after - rss_before) / 1024.0))
        finally:
            shutil.rmtree(base, ignore_errors=True)


def status(host, dev_id):
    mark = host.mark()
    host.command("cache-status %d" % dev_id)
    line = next((l for l in host.lines[mark:] if l.startswith("DMC-OUT cache-status ")), "x x 0")
    return int(line.split()[2])


def new_id(host, old):
    for _, dev_id, name, _, _ in device_ups(host):
        if name == av_peers.MINIDLNA_NAME and dev_id > old:
            return dev_id
    host.command("msearch")
    return None


if __name__ == "__main__":
    main()
