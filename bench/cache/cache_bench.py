"""Caching a generated server against a plain crawl of it by the same host
program (run by hand as root; not a test):

    DLNA_BUILD_DIR=build /usr/bin/python3 bench/cache/cache_bench.py [FILES] [--server minidlna|stack] [--runs N]

The server (minidlna, or this stack's own media server in a host program
of its own) shares FILES hard links of one small mp3 and one jpg (4 of 5
are audio), 100 to a folder. The host program (controller with a content
cache) first crawls the server with plain Browse pages through its command
line (dmc-browse, every container, pages of 100), then, after a restart of
the controller, the cache copies it. Each run prints both times, their
ratio, the CPU seconds the server and the host spent in each, the host's
resident memory before and after caching, and its resident memory and heap
in use after the destroy."""

import argparse
import os
import re
import shutil
import signal
import subprocess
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
STACK_NAME = "CacheBenchServer"
TICKS = os.sysconf("SC_CLK_TCK")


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


def cpu_s(pid):
    """User plus system CPU seconds of a process (all its threads)."""
    with open("/proc/%d/stat" % pid) as f:
        words = f.read().rsplit(")", 1)[1].split()
    return (int(words[11]) + int(words[12])) / float(TICKS)


class Profile:
    """perf record -g of the given processes while it lasts (--perf)."""

    def __init__(self, ns, prefix, phase, pids):
        self.proc = None
        if prefix:
            out = "%s-%s.data" % (prefix, phase)
            self.proc = subprocess.Popen(ns.cmd(["perf", "record", "-q", "-g", "-o", out,
                                                 "-p", ",".join(str(p) for p in pids)]),
                                         stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
            time.sleep(1)  # perf attaches

    def stop(self):
        if self.proc:
            self.proc.send_signal(signal.SIGINT)
            self.proc.wait(timeout=120)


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


def heap_kb(host):
    """Bytes the host's allocator has handed out and not had back, in kB."""
    mark = host.mark()
    host.command("memory")
    line = next(l for l in host.lines[mark:] if l.startswith("MEMORY "))
    return int(dict(w.split("=") for w in line.split()[1:])["heap"]) // 1024


def status(host, dev_id):
    mark = host.mark()
    host.command("cache-status %d" % dev_id)
    line = next((l for l in host.lines[mark:] if l.startswith("DMC-OUT cache-status ")), "x x 0")
    return int(line.split()[2])


def server_id(host, name, newer_than=0):
    for _, dev_id, found, _, _ in device_ups(host):
        if found == name and dev_id > newer_than:
            return dev_id
    host.command("msearch")
    return None


def wait_server(host, name, newer_than, timeout=60):
    """The server's device id as soon as its device-up callback is printed
    (looked for every 50 ms; an M-SEARCH every 2 s)."""
    deadline = time.monotonic() + timeout
    asked = time.monotonic()
    while time.monotonic() < deadline:
        for _, dev_id, found, _, _ in device_ups(host):
            if found == name and dev_id > newer_than:
                return dev_id
        if time.monotonic() - asked >= 2:
            host.command("msearch")
            asked = time.monotonic()
        time.sleep(0.05)
    raise TimeoutError("no device-up of %s" % name)


def start_minidlna(lab, ns, root, files, host):
    """minidlna's pid once its index holds every file."""
    proc = av_peers.start_minidlna(lab, ns, media=root)
    dev_id = nh.wait_until(lambda: server_id(host, av_peers.MINIDLNA_NAME), 60, interval=2, what="minidlna")
    # minidlna indexes at its start: wait until its root stops growing.
    last = -1
    while True:
        time.sleep(5)
        mark = host.mark()
        host.command("dmc-search %d 0 0 1 upnp:class derivedfrom \"object.item\"" % dev_id)
        found = [l for l in host.lines[mark:] if l.startswith("DMC-OUT search ")]
        count = int(found[0].split()[3]) if found else 0
        if count == last and count >= files:
            return proc.pid
        last = count


def start_stack(lab, ns, root):
    """The pid of a host program serving root, once its share is indexed."""
    server = lab.host(ns, "--mode", "1", "--name", STACK_NAME, "--app-dir", lab.tmpdir("server-app"),
                      "--log-level", "1", env={"DLNA_LOG_STDERR": "0"})
    server.command("share-params 4294967295 0")  # no pauses: a first index
    if server.command("share " + root.replace("%", "%25").replace(" ", "%20"), timeout=1800) != 0:
        raise AssertionError("share failed\n%s" % server.log())
    return server.proc.pid


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("files", nargs="?", type=int, default=50000)
    parser.add_argument("--server", choices=("minidlna", "stack"), default="minidlna")
    parser.add_argument("--runs", type=int, default=1, help="crawl and cache this many times")
    parser.add_argument("--perf", metavar="PREFIX",
                        help="perf record the server and the host: PREFIX-crawl.data, PREFIX-cache.data")
    args = parser.parse_args()
    name = av_peers.MINIDLNA_NAME if args.server == "minidlna" else STACK_NAME
    with nh.Lab() as lab:
        stack_ns, server_ns = lab.pair(2)
        base, root = make_tree(stack_ns, args.files)
        try:
            host = lab.host(stack_ns, "--option", "4", "--app-dir", lab.tmpdir("app"),
                            "--cache-dir", lab.tmpdir("cache"), "--cache-space", "512",
                            env={"DLNA_LOG_STDERR": "0"})
            started = time.monotonic()
            if args.server == "minidlna":
                server_pid = start_minidlna(lab, server_ns, root, args.files, host)
            else:
                server_pid = start_stack(lab, server_ns, root)
            print("server %s indexed %d files in %.1f s" % (args.server, args.files, time.monotonic() - started))
            dev_id = nh.wait_until(lambda: server_id(host, name), 60, interval=2, what=name)
            for run in range(1, args.runs + 1):
                # Let the cache job queued at tracking end, then time both.
                nh.wait_until(lambda: status(host, dev_id) == 4, 1800, interval=1, what="first cache")
                profile = Profile(stack_ns, args.perf, "crawl", (server_pid, host.proc.pid))
                server_cpu, host_cpu, started = cpu_s(server_pid), cpu_s(host.proc.pid), time.monotonic()
                objects = crawl(host, dev_id)
                crawl_s = time.monotonic() - started
                profile.stop()
                crawl_server, crawl_host = cpu_s(server_pid) - server_cpu, cpu_s(host.proc.pid) - host_cpu

                host.command("destroy", timeout=60)
                destroyed_rss, destroyed_heap = rss_kb(host.proc.pid), heap_kb(host)
                host.command("init 4")
                # The job is queued when the server is tracked, just before
                # its device-up callback: the clock starts there.
                dev_id = wait_server(host, name, dev_id)
                rss_before = rss_kb(host.proc.pid)
                server_cpu, host_cpu, started = cpu_s(server_pid), cpu_s(host.proc.pid), time.monotonic()
                profile = Profile(stack_ns, args.perf, "cache", (server_pid, host.proc.pid))
                nh.wait_until(lambda: status(host, dev_id) == 4, 1800, interval=0.2, what="cache complete")
                cache_s = time.monotonic() - started
                profile.stop()
                cache_server, cache_host = cpu_s(server_pid) - server_cpu, cpu_s(host.proc.pid) - host_cpu
                rss_after = rss_kb(host.proc.pid)
                print("run %d: files %d, objects crawled %d" % (run, args.files, objects))
                print("  plain crawl %.1f s (server CPU %.1f s, host CPU %.1f s)" % (crawl_s, crawl_server, crawl_host))
                print("  cache %.1f s (server CPU %.1f s, host CPU %.1f s), ratio %.2f"
                      % (cache_s, cache_server, cache_host, cache_s / crawl_s))
                print("  host RSS %d kB before, %d kB after caching (%+.1f MB)"
                      % (rss_before, rss_after, (rss_after - rss_before) / 1024.0))
                print("  host after the destroy: RSS %d kB, heap in use %d kB" % (destroyed_rss, destroyed_heap),
                      flush=True)
        finally:
            shutil.rmtree(base, ignore_errors=True)


if __name__ == "__main__":
    main()
