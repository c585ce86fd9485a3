"""Devices that advertise but never answer: each listens on a TCP port of
its own, accepts connections and never sends a byte.

    silent_devices.py ADDRESS FIRST_PORT COUNT PERIOD SECONDS

Each device advertises a MediaRenderer (alive every PERIOD seconds, and
answers to M-SEARCH) with its description at http://ADDRESS:port/desc.xml.
Prints "ready" once listening, then after SECONDS a JSON object
{"accepted": {port: connections}} and exits.
"""

import json
import select
import socket
import struct
import sys
import threading
import time

ADDRESS, FIRST, COUNT, PERIOD, SECONDS = (sys.argv[1], int(sys.argv[2]), int(sys.argv[3]), float(sys.argv[4]),
                                          float(sys.argv[5]))
SSDP = ("239.255.255.250", 1900)
MR = "urn:schemas-upnp-org:device:MediaRenderer:1"
ports = [FIRST + i for i in range(COUNT)]
accepted = {p: 0 for p in ports}
held = []
lock = threading.Lock()


def targets(port):
    uuid = "uuid:silent-%05d-0000-0000-0000-000000000000" % port
    return [("upnp:rootdevice", uuid + "::upnp:rootdevice"), (uuid, uuid), (MR, uuid + "::" + MR)]


def accept_loop(listeners):
    by_fd = {s.fileno(): (s, p) for s, p in listeners}
    while True:
        ready, _, _ = select.select(list(by_fd), [], [], 1.0)
        for fd in ready:
            sock, port = by_fd[fd]
            conn, _ = sock.accept()
            with lock:
                accepted[port] += 1
                held.append(conn)  # never answered, never closed


def notify_loop(out):
    while True:
        for port in ports:
            for nt, usn in targets(port):
                msg = ("NOTIFY * HTTP/1.1\r\nHOST: 239.255.255.250:1900\r\nCACHE-CONTROL: max-age=1800\r\n"
                       "LOCATION: http://%s:%d/desc.xml\r\nNT: %s\r\nNTS: ssdp:alive\r\n"
                       "SERVER: Linux/1.0 UPnP/1.0 silent/1.0\r\nUSN: %s\r\n\r\n" % (ADDRESS, port, nt, usn))
                out.sendto(msg.encode(), SSDP)
        time.sleep(PERIOD)


def search_loop(inp, out):
    while True:
        data, peer = inp.recvfrom(65535)
        if not data.startswith(b"M-SEARCH"):
            continue
        for port in ports:
            for nt, usn in targets(port):
                msg = ("HTTP/1.1 200 OK\r\nCACHE-CONTROL: max-age=1800\r\nEXT:\r\nLOCATION: http://%s:%d/desc.xml\r\n"
                       "SERVER: Linux/1.0 UPnP/1.0 silent/1.0\r\nST: %s\r\nUSN: %s\r\n\r\n" % (ADDRESS, port, nt, usn))
                out.sendto(msg.encode(), peer)


def main():
    listeners = []
    for port in ports:
        s = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
        s.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
        s.bind((ADDRESS, port))
        s.listen(128)
        listeners.append((s, port))
    inp = socket.socket(socket.AF_INET, socket.SOCK_DGRAM, socket.IPPROTO_UDP)
    inp.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
    inp.bind(("", 1900))
    inp.setsockopt(socket.IPPROTO_IP, socket.IP_ADD_MEMBERSHIP,
                   struct.pack("4s4s", socket.inet_aton(SSDP[0]), socket.inet_aton(ADDRESS)))
    out = socket.socket(socket.AF_INET, socket.SOCK_DGRAM, socket.IPPROTO_UDP)
    out.setsockopt(socket.IPPROTO_IP, socket.IP_MULTICAST_IF, socket.inet_aton(ADDRESS))
    out.bind((ADDRESS, 0))
    for target, args in ((accept_loop, (listeners,)), (notify_loop, (out,)), (search_loop, (inp, out))):
        threading.Thread(target=target, args=args, daemon=True).start()
    print("ready", flush=True)
    time.sleep(SECONDS)
    with lock:
        print(json.dumps({"accepted": accepted}), flush=True)


if __name__ == "__main__":
    main()
