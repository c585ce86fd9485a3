#!/usr/bin/python3
"""Side-by-side benchmark of the stack's media server and minidlna.

    sudo /usr/bin/python3 bench/sidebyside/sidebyside.py [--build-dir build-bench]

Generates one library of 10,000 small media files plus a 1 GiB transport
stream (outside any path the stack's scanner skips), then for each server:

  (a) time from process start until the index is complete, and the peak
      resident memory of the server's processes while indexing;
  (b) BrowseDirectChildren, pages of 100 of the largest container (first,
      middle and last page): requests per second under load (one request a
      connection) and the median latency, loaded and unloaded;
  (c) GET throughput of the large file and the time to the first byte of a
      Range request at 90 % of it;
  (d) Search of every music track that is no reference, sorted by title:
      the first request (through curl, which adds its own start-up to both
      servers alike), then pages of 100 (first, middle, last) as in (b).

Every server runs in its own network namespace; the load comes from a third
one over veth (a bridge joins the three). Nothing runs in the host
namespace and no packet leaves the namespaces. The generated tree and the
namespaces are removed at the end.
"""

import argparse
import glob
import json
import os
import re
import shutil
import sqlite3
import statistics
import subprocess
import sys
import tempfile
import threading
import time

HERE = os.path.dirname(os.path.abspath(__file__))
SOURCE = os.path.abspath(os.path.join(HERE, "..", ".."))
sys.path.insert(0, os.path.join(SOURCE, "tests", "net"))
sys.path.insert(0, HERE)

import netharness as nh  # noqa: E402
import mktree  # noqa: E402

CDS = "urn:schemas-upnp-org:service:ContentDirectory:1"
STACK_PORT = 49200
MINIDLNA_PORT = 8200


# ---------------------------------------------------------------------------
# Memory: peak resident set of a process and its children
# ---------------------------------------------------------------------------

def _children(pid):
    out = []
    for task in glob.glob("/proc/%d/task/*/children" % pid):
        try:
            with open(task) as f:
                out += [int(p) for p in f.read().split()]
        except OSError:
            pass
    return out


def _status_kb(pid, field):
    try:
        with open("/proc/%d/status" % pid) as f:
            for line in f:
                if line.startswith(field + ":"):
                    return int(line.split()[1])
    except OSError:
        pass
    return 0


class MemorySampler:
    """Samples the resident memory of a process tree every 20 ms: the largest
    sum over the tree, and each process's own high-water mark (VmHWM), which
    also covers peaks between samples."""

    def __init__(self, pid):
        self.pid = pid
        self.peak_sum_kb = 0
        self.hwm_kb = {}
        self._stop = threading.Event()
        self._thread = threading.Thread(target=self._run, daemon=True)
        self._thread.start()

    def _tree(self):
        seen, todo = [], [self.pid]
        while todo:
            p = todo.pop()
            seen.append(p)
            todo += _children(p)
        return seen

    def _run(self):
        while not self._stop.is_set():
            total = 0
            for p in self._tree():
                total += _status_kb(p, "VmRSS")
                hwm = _status_kb(p, "VmHWM")
                if hwm:
                    self.hwm_kb[p] = max(self.hwm_kb.get(p, 0), hwm)
            self.peak_sum_kb = max(self.peak_sum_kb, total)
            self._stop.wait(0.02)

    def stop(self):
        self._stop.set()
        self._thread.join(timeout=5)
        # The tree's peak: the sampled sum, or the largest single high-water
        # mark when one process peaked between samples.
        return max([self.peak_sum_kb] + list(self.hwm_kb.values()))


# ---------------------------------------------------------------------------
# The two servers
# ---------------------------------------------------------------------------

def soap_request(host, port, path, object_id, start, count=100, search=None):
    """A whole Browse request, or with search (criteria) a Search of it
    from the root, sorted by title."""
    if search is None:
        action = "Browse"
        args = ('<ObjectID>%s</ObjectID><BrowseFlag>BrowseDirectChildren</BrowseFlag><Filter>*</Filter>'
                '<StartingIndex>%d</StartingIndex><RequestedCount>%d</RequestedCount><SortCriteria></SortCriteria>'
                % (object_id, start, count))
    else:
        action = "Search"
        args = ('<ContainerID>0</ContainerID><SearchCriteria>%s</SearchCriteria><Filter>*</Filter>'
                '<StartingIndex>%d</StartingIndex><RequestedCount>%d</RequestedCount>'
                '<SortCriteria>+dc:title</SortCriteria>' % (search.replace("&", "&amp;"), start, count))
    body = ('<?xml version="1.0" encoding="utf-8"?>'
            '<s:Envelope xmlns:s="http://schemas.xmlsoap.org/soap/envelope/" '
            's:encodingStyle="http://schemas.xmlsoap.org/soap/encoding/"><s:Body>'
            '<u:%s xmlns:u="%s">%s</u:%s></s:Body></s:Envelope>' % (action, CDS, args, action))
    head = ("POST %s HTTP/1.1\r\nHOST: %s:%d\r\nCONTENT-TYPE: text/xml; charset=\"utf-8\"\r\n"
            "SOAPACTION: \"%s#%s\"\r\nCONNECTION: close\r\nCONTENT-LENGTH: %d\r\n\r\n" %
            (path, host, port, CDS, action, len(body.encode())))
    return (head + body).encode()


class Stack:
    name = "stack"

    def __init__(self, lab, ns, build_dir, pacing):
        self.lab, self.ns, self.pacing = lab, ns, pacing
        self.port = STACK_PORT
        self.control = "/upnp/service/ContentDirectory/cds_control"
        self.app = lab.tmpdir("stack-app")
        nh.HOST_PROGRAM = os.path.join(build_dir, "tools", "dlna-host")
        self.host = None

    def index(self, media):
        """Starts the host program and shares media; seconds until the share
        call returned (the scan runs inside it) and the peak memory."""
        start = time.monotonic()
        self.host = nh.HostProgram(self.ns, ["--iface", self.ns.iface, "--port", str(self.port), "--mode", "1",
                                             "--app-dir", self.app, "--log-level", "1"])
        sampler = MemorySampler(self.host.proc.pid)
        self.host.wait_ready(60)
        if not self.pacing:
            # Highest batch limit: the scan never pauses.
            self.host.command("share-params 4294967295 0")
        rc = self.host.command("share " + media.replace("%", "%25").replace(" ", "%20"), timeout=1800)
        seconds = time.monotonic() - start
        peak = sampler.stop()
        if rc != 0:
            raise AssertionError("share answered %d\n%s" % (rc, self.host.log()))
        return seconds, peak

    def _db(self):
        path = glob.glob(os.path.join(self.app, "*.db"))[0]
        return sqlite3.connect("file:%s?mode=ro" % path, uri=True)

    def largest_container(self):
        with self._db() as db:
            row = db.execute("SELECT ParentId, COUNT(*) c FROM DLNAObjectTable GROUP BY ParentId "
                             "ORDER BY c DESC LIMIT 1").fetchone()
            title = db.execute("SELECT Title FROM DLNAObjectBasePropertiesTable WHERE ObjectId = ?",
                               (row[0],)).fetchone()
        return str(row[0]), row[1], title[0] if title else "?"

    def object_count(self):
        with self._db() as db:
            return db.execute("SELECT COUNT(*) FROM DLNAObjectTable").fetchone()[0]

    def big_file_path(self, big):
        with self._db() as db:
            row = db.execute("SELECT ObjectId FROM DLNASingleBoxVideoItemTable WHERE VideoURI = ?",
                             (big,)).fetchone()
        return "/upnp/service/1/%d" % row[0] if row else None

    def stop(self):
        if self.host:
            self.host.stop()
            self.host = None


class Minidlna:
    name = "minidlna"

    def __init__(self, lab, ns):
        self.lab, self.ns = lab, ns
        self.port = MINIDLNA_PORT
        self.control = "/ctl/ContentDir"
        self.base = lab.tmpdir("minidlna")
        self.proc = None

    def index(self, media):
        conf = os.path.join(self.base, "minidlna.conf")
        with open(conf, "w") as f:
            f.write("network_interface=%s\nport=%d\nmedia_dir=%s\ndb_dir=%s\nlog_dir=%s\n"
                    "friendly_name=sidebyside\nuuid=4d696e69-444c-4e41-9d41-0000000000be\n"
                    "inotify=no\nnotify_interval=900\n" % (self.ns.iface, self.port, media, self.base, self.base))
        log = os.path.join(self.base, "minidlna.log")
        start = time.monotonic()
        self.proc = self.ns.popen(["minidlnad", "-S", "-f", conf, "-P", os.path.join(self.base, "minidlna.pid")],
                                  stdin=subprocess.DEVNULL, stdout=open(os.path.join(self.base, "out"), "w"),
                                  stderr=subprocess.STDOUT)
        sampler = MemorySampler(self.proc.pid)

        def finished():
            if self.proc.poll() is not None:
                raise AssertionError("minidlna exited: %s" % open(log).read()[-2000:])
            try:
                with open(log) as f:
                    return "Finished parsing playlists" in f.read()
            except OSError:
                return False
        nh.wait_until(finished, 1800, interval=0.01, what="minidlna's index")
        seconds = time.monotonic() - start
        return seconds, sampler.stop()

    def _db(self):
        return sqlite3.connect("file:%s?mode=ro" % os.path.join(self.base, "files.db"), uri=True)

    def largest_container(self):
        with self._db() as db:
            row = db.execute("SELECT PARENT_ID, COUNT(*) c FROM OBJECTS GROUP BY PARENT_ID "
                             "ORDER BY c DESC LIMIT 1").fetchone()
            title = db.execute("SELECT NAME FROM OBJECTS WHERE OBJECT_ID = ?", (row[0],)).fetchone()
        return row[0], row[1], title[0] if title else "?"

    def object_count(self):
        with self._db() as db:
            return db.execute("SELECT COUNT(*) FROM OBJECTS").fetchone()[0]

    def big_file_path(self, big):
        with self._db() as db:
            row = db.execute("SELECT ID FROM DETAILS WHERE PATH = ?", (big,)).fetchone()
        return "/MediaItems/%d.ts" % row[0] if row else None

    def stop(self):
        if self.proc and self.proc.poll() is None:
            self.proc.terminate()
            try:
                self.proc.wait(timeout=15)
            except subprocess.TimeoutExpired:
                self.proc.kill()
                self.proc.wait(timeout=5)


# ---------------------------------------------------------------------------
# Measurements from the client namespace
# ---------------------------------------------------------------------------

def run_load(client, server, request_file, threads, requests, seconds, loadgen):
    res = client.run([loadgen, server.ns.address, str(server.port), server.control, request_file, str(threads),
                      str(requests), str(seconds), "NumberReturned>"], timeout=int(seconds) + 60)
    lines = [l for l in res.stdout.splitlines() if l.startswith("{")]
    if not lines:
        raise AssertionError("load client failed: %s %s" % (res.stdout, res.stderr))
    return json.loads(lines[-1])


def number_returned(client, server, request_file, action="Browse"):
    """One Browse (or Search) through curl: (NumberReturned, TotalMatches) or None."""
    with open(request_file, "rb") as f:
        raw = f.read()
    body = raw.split(b"\r\n\r\n", 1)[1]
    body_file = request_file + ".body"
    with open(body_file, "wb") as f:
        f.write(body)
    status, _, out = client.curl("-X", "POST", "-H", 'Content-Type: text/xml; charset="utf-8"',
                                 "-H", 'SOAPACTION: "%s#%s"' % (CDS, action), "--data-binary", "@" + body_file,
                                 "http://%s:%d%s" % (server.ns.address, server.port, server.control))
    text = out.decode("utf-8", "replace")
    n = re.search(r"<NumberReturned>(\d+)</NumberReturned>", text)
    t = re.search(r"<TotalMatches>(\d+)</TotalMatches>", text)
    if status != 200 or not n or not t:
        fault = nh.soap_fault(text)
        return None, ("HTTP %d, UPnP error %d %s" % (status, fault[0], fault[1]) if fault else
                      "HTTP %d: %s" % (status, " ".join(text[:200].split())))
    return (int(n.group(1)), int(t.group(1))), None


def measure_browse(lab, client, server, loadgen, threads, requests, seconds):
    container, children, title = server.largest_container()
    pages = {"first": 0, "middle": (children // 100 // 2) * 100, "last": ((children - 1) // 100) * 100}
    out = {"container": container, "title": title, "children": children, "pages": {}}
    for name, start in pages.items():
        path = lab.tmpfile("browse-%s-%s.http" % (server.name, name), "")
        with open(path, "wb") as f:
            f.write(soap_request(server.ns.address, server.port, server.control, container, start))
        check, error = number_returned(client, server, path)
        expected = min(100, children - start)
        if check is None or check[0] != expected:
            out["pages"][name] = {"error": error or "NumberReturned %d, not %d" % (check[0], expected)}
            continue
        # Unloaded latency first (one connection at a time), then the load.
        single = run_load(client, server, path, 1, 200, 10, loadgen)
        loaded = run_load(client, server, path, threads, requests, seconds, loadgen)
        out["pages"][name] = {"start": start, "returned": check[0], "total": check[1], "rps": loaded["rps"],
                              "p50_ms": loaded["p50_ms"], "p90_ms": loaded["p90_ms"], "errors": loaded["errors"],
                              "ok": loaded["ok"], "unloaded_p50_ms": single["p50_ms"],
                              "first_error": loaded["first_error"]}
    return out


def curl_times(client, url, *extra, timeout=120):
    res = client.run(["curl", "-sS", "-o", "/dev/null", "--max-time", str(timeout), "-w",
                      "%{http_code} %{size_download} %{time_starttransfer} %{time_total}"] + list(extra) + [url],
                     timeout=timeout + 5)
    fields = res.stdout.split()
    if len(fields) != 4:
        raise AssertionError("curl failed: %s %s" % (res.stdout, res.stderr))
    return int(fields[0]), int(fields[1]), float(fields[2]), float(fields[3])


def measure_parallel_get(client, url, big_size, count):
    """count GETs of the whole file at once: their combined MB/s (all bytes
    over the time from the first start to the last end)."""
    results = [None] * count

    def one(i):
        results[i] = curl_times(client, url, timeout=300)

    threads = [threading.Thread(target=one, args=(i,)) for i in range(count)]
    started = time.monotonic()
    for t in threads:
        t.start()
    for t in threads:
        t.join()
    wall = time.monotonic() - started
    if any(r is None or r[0] != 200 or r[1] != big_size for r in results):
        return {"parallel_error": [r[:2] if r else None for r in results]}
    return {"parallel": count, "parallel_mb_per_s": count * big_size / wall / 1e6}


def measure_get(client, server, big, big_size, runs, parallel_gets=8):
    path = server.big_file_path(big)
    if not path:
        return {"error": "large file not in the index"}
    url = "http://%s:%d%s" % (server.ns.address, server.port, path)
    status, size, _, _ = curl_times(client, url, "-r", "0-1023")
    if status not in (200, 206):
        return {"error": "GET answered %d" % status, "url": path}
    speeds = []
    for _ in range(runs):
        status, size, _, total = curl_times(client, url)
        if status != 200 or size != big_size:
            return {"error": "GET answered %d with %d of %d bytes" % (status, size, big_size), "url": path}
        speeds.append(size / total / 1e6)
    parallel = measure_parallel_get(client, url, big_size, parallel_gets) if parallel_gets > 1 else {}
    offset = big_size * 9 // 10
    ttfb = []
    for _ in range(max(10, runs * 5)):
        status, size, first, _ = curl_times(client, url, "-r", "%d-%d" % (offset, offset + 65535))
        if status != 206 or size != 65536:
            return {"error": "Range answered %d with %d bytes" % (status, size), "url": path}
        ttfb.append(first * 1000)
    out = {"url": path, "mb_per_s": statistics.median(speeds), "all_mb_per_s": [round(s) for s in speeds],
           "first_mb_per_s": speeds[0], "range_ttfb_ms": statistics.median(ttfb)}
    out.update(parallel)
    return out


# ---------------------------------------------------------------------------
# The run
# ---------------------------------------------------------------------------

def evict_from_page_cache(path):
    """Drops the file's pages from the page cache (written back first), so
    that the next read comes from the disk."""
    fd = os.open(path, os.O_RDONLY)
    try:
        os.fsync(fd)
        os.posix_fadvise(fd, 0, 0, os.POSIX_FADV_DONTNEED)
    finally:
        os.close(fd)


SEARCH = 'upnp:class derivedfrom "object.item.audioItem" and @refID exists false'


def measure_search(lab, client, server, loadgen, threads, requests, seconds):
    """Search of every music track (no references) by title, pages of 100:
    the first request (which reads the matches), then the pages as in (b)."""
    first = lab.tmpfile("search-%s-probe.http" % server.name, "")
    with open(first, "wb") as f:
        f.write(soap_request(server.ns.address, server.port, server.control, None, 0, search=SEARCH))
    started = time.monotonic()
    check, error = number_returned(client, server, first, "Search")
    out = {"criteria": SEARCH, "first_request_ms": (time.monotonic() - started) * 1000, "pages": {}}
    if check is None:
        out["error"] = error
        return out
    total = check[1]
    out["matches"] = total
    pages = {"first": 0, "middle": (total // 100 // 2) * 100, "last": ((total - 1) // 100) * 100}
    for name, start in pages.items():
        path = lab.tmpfile("search-%s-%s.http" % (server.name, name), "")
        with open(path, "wb") as f:
            f.write(soap_request(server.ns.address, server.port, server.control, None, start, search=SEARCH))
        check, error = number_returned(client, server, path, "Search")
        expected = min(100, total - start)
        if check is None or check[0] != expected:
            out["pages"][name] = {"error": error or "NumberReturned %d, not %d" % (check[0], expected)}
            continue
        single = run_load(client, server, path, 1, 200, 10, loadgen)
        loaded = run_load(client, server, path, threads, requests, seconds, loadgen)
        out["pages"][name] = {"start": start, "returned": check[0], "total": check[1], "rps": loaded["rps"],
                              "p50_ms": loaded["p50_ms"], "errors": loaded["errors"], "ok": loaded["ok"],
                              "unloaded_p50_ms": single["p50_ms"], "first_error": loaded["first_error"]}
    return out


def measure_server(lab, server, client, media, tree, args, loadgen):
    seconds, peak_kb = server.index(media)
    result = {"index_s": seconds, "peak_mb": peak_kb / 1024.0, "objects": server.object_count()}
    print("  %s: index complete in %.2f s, peak %.1f MB, %d objects" %
          (server.name, seconds, peak_kb / 1024.0, result["objects"]), flush=True)
    if not args.skip_browse:
        result["browse"] = measure_browse(lab, client, server, loadgen, args.threads, args.requests, args.seconds)
        for name, page in result["browse"]["pages"].items():
            print("  %s: browse %s page %s" % (server.name, name, page), flush=True)
    if not args.skip_search:
        result["search"] = measure_search(lab, client, server, loadgen, args.threads, args.requests, args.seconds)
        print("  %s: search %s" % (server.name, result["search"]), flush=True)
    if args.cold_get:
        evict_from_page_cache(tree["big_path"])
    result["get"] = measure_get(client, server, tree["big_path"], tree["big_size"], args.get_runs, args.parallel_gets)
    print("  %s: get %s" % (server.name, result["get"]), flush=True)
    return result


def ratio(a, b):
    return a / b if a and b else float("nan")


def report(results, tree):
    s, m = results.get("stack"), results.get("minidlna")
    paced = results.get("stack_paced")
    rows = []

    def row(label, sv, mv, better, fmt="%.2f"):
        # better: "lower" or "higher"; the factor says how many times the
        # stack is better (> 1) or worse (< 1).
        if sv is None or mv is None:
            rows.append((label, "-" if sv is None else fmt % sv, "-" if mv is None else fmt % mv, "-"))
            return
        factor = ratio(mv, sv) if better == "lower" else ratio(sv, mv)
        rows.append((label, fmt % sv, fmt % mv, "%.2fx" % factor))

    row("(a) index complete, s", s["index_s"], m["index_s"], "lower")
    if paced:
        row("(a) index complete, default pacing, s", paced["index_s"], m["index_s"], "lower")
    row("(a) peak memory, MB", s["peak_mb"], m["peak_mb"], "lower", "%.1f")
    if paced:
        row("(a) peak memory, default pacing, MB", paced["peak_mb"], m["peak_mb"], "lower", "%.1f")
    for page in ("first", "middle", "last"):
        sp = s.get("browse", {}).get("pages", {}).get(page, {})
        mp = m.get("browse", {}).get("pages", {}).get(page, {})
        row("(b) %s page, requests/s" % page, sp.get("rps"), mp.get("rps"), "higher", "%.0f")
        row("(b) %s page, median ms under load" % page, sp.get("p50_ms"), mp.get("p50_ms"), "lower", "%.2f")
        row("(b) %s page, median ms alone" % page, sp.get("unloaded_p50_ms"), mp.get("unloaded_p50_ms"),
            "lower", "%.2f")
    if "search" in s and "search" in m:
        row("(d) Search, first request ms", s["search"].get("first_request_ms"),
            m["search"].get("first_request_ms"), "lower", "%.1f")
        for page in ("first", "middle", "last"):
            sp = s["search"].get("pages", {}).get(page, {})
            mp = m["search"].get("pages", {}).get(page, {})
            row("(d) Search %s page, requests/s" % page, sp.get("rps"), mp.get("rps"), "higher", "%.0f")
            row("(d) Search %s page, median ms alone" % page, sp.get("unloaded_p50_ms"), mp.get("unloaded_p50_ms"),
                "lower", "%.2f")
    row("(c) GET 1 GiB, MB/s", s["get"].get("mb_per_s"), m["get"].get("mb_per_s"), "higher", "%.0f")
    row("(c) first GET after the start, MB/s", s["get"].get("first_mb_per_s"), m["get"].get("first_mb_per_s"),
        "higher", "%.0f")
    row("(c) parallel GETs, combined MB/s", s["get"].get("parallel_mb_per_s"), m["get"].get("parallel_mb_per_s"),
        "higher", "%.0f")
    row("(c) Range at 90%, first byte ms", s["get"].get("range_ttfb_ms"), m["get"].get("range_ttfb_ms"), "lower",
        "%.2f")
    widths = [max(len(r[i]) for r in rows + [("figure", "stack", "minidlna", "stack better by")])
              for i in range(4)]
    line = "| %s | %s | %s | %s |"
    print()
    print("Library: %(files)d files (%(counts)s), large file %(big_size)d bytes" % tree)
    for key in ("stack", "minidlna"):
        b = results[key].get("browse")
        if b:
            print("Largest container of %s: %s (%s), %d children" % (key, b["container"], b["title"], b["children"]))
    print(line % tuple(h.ljust(w) for h, w in zip(("figure", "stack", "minidlna", "stack better by"), widths)))
    print(line % tuple("-" * w for w in widths))
    for r in rows:
        print(line % tuple(v.ljust(w) for v, w in zip(r, widths)))
    for key in ("stack", "minidlna"):
        for name, page in results[key].get("browse", {}).get("pages", {}).items():
            if "error" in page or page.get("errors"):
                print("note: %s %s page: %s" % (key, name, page.get("error") or page.get("first_error")))
        if "error" in results[key]["get"]:
            print("note: %s GET: %s" % (key, results[key]["get"]["error"]))


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--build-dir", default=os.path.join(SOURCE, "build-bench"))
    parser.add_argument("--workdir", help="where the library is generated (default: the build directory)")
    parser.add_argument("--files", type=int, default=10000)
    parser.add_argument("--big-mb", type=int, default=1024)
    parser.add_argument("--threads", type=int, default=16, help="load client connections at once")
    parser.add_argument("--requests", type=int, default=20000, help="most requests of one load run")
    parser.add_argument("--seconds", type=float, default=5, help="longest load run")
    parser.add_argument("--get-runs", type=int, default=3)
    parser.add_argument("--cold-get", action="store_true",
                        help="drop the large file from the page cache before each server's GETs")
    parser.add_argument("--parallel-gets", type=int, default=8, help="GETs of the large file at once (1: none)")
    parser.add_argument("--pacing", choices=("off", "default", "both"), default="both",
                        help="the stack's scan pacing: off (share-params with no pause), the default "
                        "pause of 100 ms every 51 entries, or both (two indexing runs)")
    parser.add_argument("--skip-browse", action="store_true")
    parser.add_argument("--skip-search", action="store_true")
    parser.add_argument("--only", choices=("stack", "minidlna"))
    parser.add_argument("--json", help="also write the figures to this file")
    parser.add_argument("--layout", choices=("library", "one-folder"), default="library",
                        help="the realistic library, or every file an MP3 in one folder")
    args = parser.parse_args()

    nh.require_root()
    build_dir = os.path.abspath(args.build_dir)
    loadgen = os.path.join(build_dir, "bench", "sidebyside", "dlna_bench_load")
    for program in (loadgen, os.path.join(build_dir, "tools", "dlna-host")):
        if not os.access(program, os.X_OK):
            sys.exit("missing %s: cmake --build %s --target dlna-host dlna_bench_load" % (program, build_dir))
    if not shutil.which("minidlnad"):
        sys.exit("minidlnad is not installed (Debian package minidlna)")

    workdir = os.path.abspath(args.workdir or build_dir)
    media_root = tempfile.mkdtemp(prefix="sidebyside-", dir=workdir)
    results = {}
    try:
        media = os.path.join(media_root, "library")
        started = time.monotonic()
        make = mktree.make_one_folder if args.layout == "one-folder" else mktree.make_tree
        tree = make(media, args.files, args.big_mb << 20, os.path.join(media_root, "seeds"))
        print("generated %d files in %.1f s under %s" % (tree["files"], time.monotonic() - started, media),
              flush=True)
        with nh.Lab() as lab:
            stack_ns, mini_ns, client_ns = lab.pair(3)
            # The client opens a connection per request: let it reuse ports.
            client_ns.run(["sysctl", "-qw", "net.ipv4.tcp_tw_reuse=1"])
            runs = []
            if args.only != "minidlna":
                if args.pacing in ("default", "both"):
                    runs.append(("stack_paced" if args.pacing == "both" else "stack", True))
                if args.pacing in ("off", "both"):
                    runs.append(("stack", False))
            if args.only != "stack":
                runs.append(("minidlna", None))
            for key, paced in runs:
                server = (Minidlna(lab, mini_ns) if key == "minidlna" else
                          Stack(lab, stack_ns, build_dir, pacing=paced))
                print("%s%s:" % (key, "" if paced is None else " (pacing %s)" % ("default" if paced else "off")),
                      flush=True)
                try:
                    if key == "stack_paced":
                        seconds, peak = server.index(media)
                        results[key] = {"index_s": seconds, "peak_mb": peak / 1024.0}
                        print("  index complete in %.2f s, peak %.1f MB" % (seconds, peak / 1024.0), flush=True)
                    else:
                        results[key] = measure_server(lab, server, client_ns, media, tree, args, loadgen)
                finally:
                    server.stop()
        if "stack" in results and "minidlna" in results:
            report(results, tree)
        if args.json:
            with open(args.json, "w") as f:
                json.dump({"tree": tree, "results": results}, f, indent=1)
    finally:
        shutil.rmtree(media_root, ignore_errors=True)


if __name__ == "__main__":
    main()
