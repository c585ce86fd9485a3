"""Network test harness: private namespaces, the host program, peers.

Every test makes its own network namespaces (unique names, removed on
exit), starts the stack's host program and the peers inside them, and
bounds every wait. Nothing runs in the host namespace and no packet leaves
the namespaces.

    with Lab() as lab:
        a, b = lab.pair()                 # two namespaces joined by veth
        dms = lab.host(a, "--mode", "1", "--app-dir", lab.tmpdir("app"))
        out = b.run(["curl", "-s", dms.url("/upnp/service/cds.xml")])

Run a test file directly with /usr/bin/python3 (it needs root and skips
with exit code 77 without it).
"""

import atexit
import json
import os
import queue
import re
import shutil
import signal
import subprocess
import sys
import tempfile
import threading
import time
import unittest

SKIP = 77
BUILD_DIR = os.environ.get("DLNA_BUILD_DIR") or os.path.join(
    os.path.dirname(os.path.abspath(__file__)), "..", "..", "build")
SOURCE_DIR = os.environ.get("DLNA_SOURCE_DIR") or os.path.join(
    os.path.dirname(os.path.abspath(__file__)), "..", "..")
HOST_PROGRAM = os.path.join(BUILD_DIR, "tools", "dlna-host")
PYTHON = "/usr/bin/python3"  # Debian's, with python3-gi
PEERS_DIR = os.path.join(os.path.dirname(os.path.abspath(__file__)), "peers")
# A sanitizer build (DLNA_SANITIZE, set by CTest) runs several times slower:
# an upper bound on a latency that one stall of a loaded machine exceeds is
# multiplied by this there. Bounds that tell two behaviours apart (at once
# or at the next eventing run) are not scaled.
SANITIZED = os.environ.get("DLNA_SANITIZE", "OFF").upper() not in ("", "OFF", "0", "FALSE")
SLOWDOWN = 3.0 if SANITIZED else 1.0


def require_root():
    """Exit with the skip code unless namespaces can be made here."""
    if os.geteuid() != 0 or shutil.which("ip") is None:
        print("skipped: network tests need root and iproute2")
        sys.exit(SKIP)


def wait_until(predicate, timeout, interval=0.05, what="condition"):
    """Polls predicate until it returns a true value; raises on timeout."""
    deadline = time.monotonic() + timeout
    while True:
        value = predicate()
        if value:
            return value
        if time.monotonic() >= deadline:
            raise TimeoutError("timed out after %.1fs waiting for %s" % (timeout, what))
        time.sleep(interval)


def _sh(args, check=True, **kw):
    return subprocess.run(args, check=check, stdout=subprocess.PIPE, stderr=subprocess.PIPE,
                          text=True, **kw)


class Namespace:
    """One network namespace with an address (on veth or loopback)."""

    def __init__(self, lab, name, address, iface):
        self.lab = lab
        self.name = name
        self.address = address  # where peers reach processes of this namespace
        self.iface = iface      # interface the SDK should use ("lo" = loopback form)

    def cmd(self, args):
        return ["ip", "netns", "exec", self.name] + list(args)

    def run(self, args, timeout=30, check=False, input=None):
        """Runs a command inside the namespace and returns CompletedProcess."""
        return subprocess.run(self.cmd(["timeout", str(timeout)] + list(args)), input=input,
                              stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True,
                              timeout=timeout + 5, check=check)

    def popen(self, args, **kw):
        proc = subprocess.Popen(self.cmd(args), **kw)
        self.lab._processes.append(proc)
        return proc

    def python(self, script, *args, timeout=60):
        """Runs a Python script (text) with Debian's python3 in the namespace,
        the peers' modules importable; returns the JSON object it prints
        last, or raises with its stderr."""
        path = self.lab.tmpfile("script.py", script)
        # The peers' modules (gupnp_cp) importable from the copied script.
        res = self.run(["env", "PYTHONPATH=" + PEERS_DIR, PYTHON, path] + [str(a) for a in args], timeout=timeout)
        lines = [l for l in res.stdout.splitlines() if l.strip()]
        if res.returncode != 0 or not lines:
            raise AssertionError("script in %s failed (%d):\n%s\n%s" %
                                 (self.name, res.returncode, res.stdout, res.stderr))
        return json.loads(lines[-1])

    def curl(self, *args, timeout=20):
        """curl inside the namespace: (status, headers dict, body bytes)."""
        hdr = self.lab.tmpfile("headers.txt", "")
        res = subprocess.run(self.cmd(["timeout", str(timeout), "curl", "-sS", "-D", hdr,
                                       "--max-time", str(timeout)] + list(args)),
                             stdout=subprocess.PIPE, stderr=subprocess.PIPE, timeout=timeout + 5)
        status, headers = 0, {}
        with open(hdr, "r", errors="replace") as f:
            for line in f:
                line = line.rstrip("\r\n")
                m = re.match(r"HTTP/\S+ (\d+)", line)
                if m:
                    status, headers = int(m.group(1)), {}
                elif ":" in line:
                    k, v = line.split(":", 1)
                    headers[k.strip().lower()] = v.strip()
        return status, headers, res.stdout


# Reports of the sanitizers in the host programs' logs (sanitizer builds):
# each makes the test program fail after its tests have run. Besides data
# races and leaks, a sanitizer dies with a report of its own on a signal or
# an internal check (exit code 66 under ThreadSanitizer).
SANITIZER_REPORT = re.compile(r"(Address|Leak|Thread|UndefinedBehavior)Sanitizer[: ]|runtime error:")
_labs = []
_sanitizer_reports = []
# The logs of every lab (host programs and peers) are kept here until the
# test program ends; a program that failed leaves them for a look.
KEPT_LOGS = os.path.join(BUILD_DIR, "Testing", "net-logs",
                         os.path.splitext(os.path.basename(sys.argv[0]))[0])


def _scan_for_sanitizer_reports(path):
    try:
        with open(path, errors="replace") as f:
            text = f.read()
    except OSError:
        return
    found = SANITIZER_REPORT.search(text)
    if found:
        at = text.rfind("\n", 0, max(0, found.start() - 200)) + 1
        report = "%s:\n%s" % (path, text[at:at + 16000])
        _sanitizer_reports.append(report)
        sys.stderr.write("sanitizer report in a host program's log, %s\n" % report)


def _keep_logs(src_dir, tag):
    """Copies the *.log files of a lab's directory to KEPT_LOGS/tag."""
    if not os.path.isdir(src_dir):
        return
    try:
        names = [n for n in os.listdir(src_dir) if n.endswith(".log")]
        if not names:
            return
        dest = os.path.join(KEPT_LOGS, tag)
        os.makedirs(dest, exist_ok=True)
        for name in names:
            shutil.copy(os.path.join(src_dir, name), dest)
    except OSError as e:
        sys.stderr.write("logs of %s not kept: %s\n" % (tag, e))


class HostProgram:
    """The stack's host program running in a namespace."""

    def __init__(self, ns, args, env=None):
        self.ns = ns
        self.args = list(args)
        full_env = dict(os.environ)
        full_env.setdefault("DLNA_LOG_STDERR", "1")
        if env:
            full_env.update(env)
        self.log_path = ns.lab.tmpfile("host-%d.log" % len(ns.lab._processes), "")
        ns.lab._host_logs.append(self.log_path)
        self._log = open(self.log_path, "w")
        self.proc = ns.popen([HOST_PROGRAM] + self.args, stdin=subprocess.PIPE,
                             stdout=subprocess.PIPE, stderr=self._log, text=True, env=full_env,
                             bufsize=1)
        self.lines = []          # every stdout line so far
        self._lock = threading.Lock()
        self._replies = queue.Queue()
        self._reader = threading.Thread(target=self._read, daemon=True)
        self._reader.start()
        self.address = None
        self.port = None

    def _read(self):
        for line in self.proc.stdout:
            line = line.rstrip("\n")
            with self._lock:
                self.lines.append(line)
            if line.startswith(("OK ", "ERR ")):
                self._replies.put(line)

    def wait_ready(self, timeout=30):
        line = self.wait_line(r"^(READY|FAILED) ", timeout)
        if line.startswith("FAILED"):
            raise AssertionError("host program failed to start: %s\n%s" % (line, self.log()))
        addr = line.split()[1]
        self.address, port = addr.rsplit(":", 1)
        self.port = int(port)
        return self

    def wait_line(self, pattern, timeout=10, start=0):
        """First stdout line (from index start) matching pattern."""
        rx = re.compile(pattern)

        def find():
            with self._lock:
                for line in self.lines[start:]:
                    if rx.search(line):
                        return line
            if self.proc.poll() is not None:
                with self._lock:
                    for line in self.lines[start:]:
                        if rx.search(line):
                            return line
                raise AssertionError("host program exited (%s) before %r\n%s" %
                                     (self.proc.returncode, pattern, self.log()))
            return None
        return wait_until(find, timeout, what="line %r" % pattern)

    def callbacks(self, slot=None):
        with self._lock:
            return [l for l in self.lines if l.startswith("CB ") and
                    (slot is None or l.split()[1] == slot)]

    def mark(self):
        """Index to pass as start= to wait_line for lines after now."""
        with self._lock:
            return len(self.lines)

    def command(self, line, timeout=30):
        """Sends one stdin command and returns its result code."""
        while not self._replies.empty():
            self._replies.get_nowait()
        self.proc.stdin.write(line + "\n")
        self.proc.stdin.flush()
        try:
            reply = self._replies.get(timeout=timeout)
        except queue.Empty:
            raise TimeoutError("no answer to %r\n%s" % (line, self.log()))
        if reply.startswith("ERR"):
            raise AssertionError(reply)
        return int(reply.split()[1])

    def url(self, path):
        return "http://%s:%d%s" % (self.address, self.port, path)

    def log(self):
        self._log.flush()
        with open(self.log_path, errors="replace") as f:
            text = f.read()
        return text[-6000:]

    def stop(self, timeout=20):
        if self.proc.poll() is None:
            try:
                self.proc.stdin.write("quit\n")
                self.proc.stdin.flush()
            except (BrokenPipeError, ValueError):
                pass
            try:
                self.proc.wait(timeout=timeout)
            except subprocess.TimeoutExpired:
                self.proc.kill()
                self.proc.wait(timeout=5)
        self._log.close()
        return self.proc.returncode


class Lab:
    """Namespaces and processes of one test; everything is removed on exit."""

    def __init__(self):
        require_root()
        self.tag = "dl%d%04d" % (os.getpid() % 100000, int(time.time() * 1000) % 10000)
        self._namespaces = []
        self._processes = []
        self._counter = 0
        self._tmp = tempfile.mkdtemp(prefix="dlna-net-")
        self._host_logs = []
        _labs.append(self)
        atexit.register(self.close)

    def __enter__(self):
        return self

    def __exit__(self, *exc):
        self.close()

    def _new_name(self):
        self._counter += 1
        return "%s-%d" % (self.tag, self._counter)

    def _make(self, name):
        _sh(["ip", "netns", "add", name])
        self._namespaces.append(name)
        _sh(["ip", "-n", name, "link", "set", "lo", "up"])
        for key in ("all", "default"):
            _sh(["ip", "netns", "exec", name, "sysctl", "-qw",
                 "net.ipv6.conf.%s.disable_ipv6=1" % key], check=False)
        # Ephemeral ports between the ones tests bind themselves (peers'
        # fixed ports below 20000; host ports from 49152, callback ports
        # around 50000, the SDK's internal ports from 61000): an outgoing
        # connection or its TIME_WAIT never takes a port a test is about to
        # bind. As many as the kernel's default range.
        _sh(["ip", "netns", "exec", name, "sysctl", "-qw", "net.ipv4.ip_local_port_range=20000 49151"])

    def loopback(self):
        """One namespace; processes talk over 127.0.0.1 (give each its own port)."""
        name = self._new_name()
        self._make(name)
        _sh(["ip", "-n", name, "route", "add", "224.0.0.0/4", "dev", "lo"])
        return Namespace(self, name, "127.0.0.1", "127.0.0.1")

    def pair(self, count=2):
        """count namespaces on one link (a bridge in a hub namespace for
        more than two); each gets 169.254.100.<n> on its veth."""
        names = [self._new_name() for _ in range(count)]
        for n in names:
            self._make(n)
        result = []
        if count == 2:
            a, b = names
            _sh(["ip", "link", "add", "va", "netns", a, "type", "veth", "peer", "name", "vb",
                 "netns", b])
            links = [(a, "va"), (b, "vb")]
        else:
            hub = self._new_name()
            self._make(hub)
            _sh(["ip", "-n", hub, "link", "add", "br0", "type", "bridge"])
            _sh(["ip", "-n", hub, "link", "set", "br0", "up"])
            links = []
            for i, n in enumerate(names):
                _sh(["ip", "link", "add", "v%d" % i, "netns", n, "type", "veth", "peer",
                     "name", "p%d" % i, "netns", hub])
                _sh(["ip", "-n", hub, "link", "set", "p%d" % i, "master", "br0"])
                _sh(["ip", "-n", hub, "link", "set", "p%d" % i, "up"])
                links.append((n, "v%d" % i))
        for i, (n, dev) in enumerate(links):
            addr = "169.254.100.%d" % (i + 1)
            _sh(["ip", "-n", n, "addr", "add", addr + "/24", "dev", dev])
            _sh(["ip", "-n", n, "link", "set", dev, "up"])
            _sh(["ip", "-n", n, "route", "add", "224.0.0.0/4", "dev", dev])
            result.append(Namespace(self, n, addr, dev))
        return result

    def host(self, ns, *args, port=None, env=None, ready=True, timeout=30):
        """Starts the host program in ns on its interface; waits for READY."""
        if port is None:
            port = 49152 + (os.getpid() * 7 + self._counter * 13 + len(self._processes)) % 10000
        base = ["--address", ns.address] if ns.iface == "127.0.0.1" else ["--iface", ns.iface]
        host = HostProgram(ns, base + ["--port", str(port)] + list(args), env)
        return host.wait_ready(timeout) if ready else host

    def tmpdir(self, name):
        self._counter += 1
        path = os.path.join(self._tmp, "%s-%d" % (name, self._counter))
        os.makedirs(path)
        return path

    def tmpfile(self, name, text):
        self._counter += 1
        path = os.path.join(self._tmp, "%d-%s" % (self._counter, name))
        with open(path, "w") as f:
            f.write(text)
        return path

    def close(self):
        for proc in reversed(self._processes):
            if proc.poll() is None:
                try:
                    proc.send_signal(signal.SIGTERM)
                    proc.wait(timeout=10)
                except Exception:
                    proc.kill()
                    try:
                        proc.wait(timeout=5)
                    except Exception:
                        pass
        self._processes = []
        for name in reversed(self._namespaces):
            # End anything still running in the namespace before removing it.
            pids = _sh(["ip", "netns", "pids", name], check=False).stdout.split()
            for pid in pids:
                try:
                    os.kill(int(pid), signal.SIGKILL)
                except (ProcessLookupError, ValueError):
                    pass
            _sh(["ip", "netns", "del", name], check=False)
        self._namespaces = []
        for path in self._host_logs:
            _scan_for_sanitizer_reports(path)
        self._host_logs = []
        _keep_logs(self._tmp, self.tag)
        shutil.rmtree(self._tmp, ignore_errors=True)


# ---------------------------------------------------------------------------
# Scripts run inside namespaces (they print one JSON line last)
# ---------------------------------------------------------------------------

SSDP_LISTENER = r'''
import json, socket, struct, sys, time
seconds = float(sys.argv[1]); iface_addr = sys.argv[2]
s = socket.socket(socket.AF_INET, socket.SOCK_DGRAM, socket.IPPROTO_UDP)
s.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
s.bind(("", 1900))
mreq = struct.pack("4s4s", socket.inet_aton("239.255.255.250"), socket.inet_aton(iface_addr))
s.setsockopt(socket.IPPROTO_IP, socket.IP_ADD_MEMBERSHIP, mreq)
s.settimeout(0.2)
print(json.dumps({"listening": True}), flush=True)
out = []; start = time.monotonic()
while time.monotonic() - start < seconds:
    try:
        data, peer = s.recvfrom(65535)
    except socket.timeout:
        continue
    text = data.decode("utf-8", "replace")
    lines = text.split("\r\n")
    headers = {}
    for l in lines[1:]:
        if ":" in l:
            k, v = l.split(":", 1); headers[k.strip().upper()] = v.strip()
    out.append({"t": time.monotonic() - start, "start": lines[0], "from": peer[0], "h": headers})
print(json.dumps(out))
'''


class SsdpListener:
    """Collects SSDP messages in a namespace for a while (in the background)."""

    def __init__(self, ns, seconds):
        path = ns.lab.tmpfile("ssdp.py", SSDP_LISTENER)
        bind_addr = ns.address
        self.proc = ns.popen([PYTHON, path, str(seconds), bind_addr], stdout=subprocess.PIPE,
                             stderr=subprocess.PIPE, text=True)
        first = self.proc.stdout.readline()
        if "listening" not in first:
            raise AssertionError("ssdp listener failed: " + self.proc.stderr.read())
        self.started = time.monotonic()

    def result(self, timeout=60):
        out, err = self.proc.communicate(timeout=timeout)
        lines = [l for l in out.splitlines() if l.strip()]
        if not lines:
            raise AssertionError("ssdp listener: no output\n" + err)
        return json.loads(lines[-1])


def msearch(ns, target, mx=1, seconds=3.0):
    """Sends one M-SEARCH from ns and returns the unicast answers."""
    script = r'''
import json, socket, sys, time
target, mx, seconds = sys.argv[1], int(sys.argv[2]), float(sys.argv[3])
s = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
s.setsockopt(socket.IPPROTO_IP, socket.IP_MULTICAST_TTL, 2)
msg = ("M-SEARCH * HTTP/1.1\r\nHOST: 239.255.255.250:1900\r\nMAN: \"ssdp:discover\"\r\n"
       "MX: %d\r\nST: %s\r\n\r\n" % (mx, target)).encode()
s.sendto(msg, ("239.255.255.250", 1900))
s.settimeout(0.2); out = []; start = time.monotonic()
while time.monotonic() - start < seconds:
    try:
        data, peer = s.recvfrom(65535)
    except socket.timeout:
        continue
    h = {}
    for l in data.decode("utf-8", "replace").split("\r\n")[1:]:
        if ":" in l:
            k, v = l.split(":", 1); h[k.strip().upper()] = v.strip()
    out.append(h)
print(json.dumps(out))
'''
    return ns.python(script, target, mx, seconds, timeout=int(seconds) + 20)


def soap(ns, url, service_type, action, args=(), prefix="u", body_override=None, timeout=20):
    """Sends a SOAP action with curl from ns: (HTTP status, body text)."""
    if body_override is None:
        inner = "".join("<%s>%s</%s>" % (k, v, k) for k, v in args)
        body_override = ('<?xml version="1.0" encoding="utf-8"?>'
                         '<s:Envelope xmlns:s="http://schemas.xmlsoap.org/soap/envelope/" '
                         's:encodingStyle="http://schemas.xmlsoap.org/soap/encoding/"><s:Body>'
                         '<%s:%s xmlns:%s="%s">%s</%s:%s></s:Body></s:Envelope>' %
                         (prefix, action, prefix, service_type, inner, prefix, action))
    body_path = ns.lab.tmpfile("soap.xml", body_override)
    status, _, out = ns.curl("-X", "POST", "-H", 'Content-Type: text/xml; charset="utf-8"',
                             "-H", 'SOAPACTION: "%s#%s"' % (service_type, action),
                             "--data-binary", "@" + body_path, url, timeout=timeout)
    return status, out.decode("utf-8", "replace")


def soap_fault(body):
    """(errorCode, errorDescription) of a UPnP SOAP fault body, or None."""
    code = re.search(r"<errorCode>\s*(-?\d+)\s*</errorCode>", body)
    desc = re.search(r"<errorDescription>(.*?)</errorDescription>", body, re.S)
    if not code:
        return None
    return int(code.group(1)), (desc.group(1) if desc else "")


def main():
    """unittest main that maps 'all skipped' to the skip exit code."""
    require_root()
    shutil.rmtree(KEPT_LOGS, ignore_errors=True)
    program = unittest.main(verbosity=2, exit=False)
    for lab in _labs:
        lab.close()
    passed = program.result.wasSuccessful() and not _sanitizer_reports
    if _sanitizer_reports:
        sys.stderr.write("%d host program log(s) with a sanitizer report (printed above)\n" %
                         len(_sanitizer_reports))
    if passed:
        shutil.rmtree(KEPT_LOGS, ignore_errors=True)
    elif os.path.isdir(KEPT_LOGS):
        sys.stderr.write("logs of the host programs and peers kept in %s\n" % KEPT_LOGS)
    sys.exit(0 if passed else 1)
