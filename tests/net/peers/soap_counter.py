"""Watches the SOAP requests that reach one TCP port of this namespace.

    soap_counter.py IFACE PORT

Reads the TCP segments sent to PORT on IFACE (a packet socket: nothing is
in the path of the requests, the server answers as ever), puts each
connection's stream back together and prints one JSON line per SOAP
request: {"n": <count so far>, "action": "Browse", "args": {...}}. Prints
{"ready": true} once it listens. Runs until killed.
"""

import json
import re
import socket
import struct
import sys

ETH_P_ALL = 0x0003
ACTION_RX = re.compile(rb"<u:(\w+)\b[^>]*>(.*)</u:\1>", re.S)
ARG_RX = re.compile(rb"<(\w+)>([^<]*)</\1>")


def unescape(text):
    return (text.replace("&lt;", "<").replace("&gt;", ">").replace("&quot;", '"')
            .replace("&apos;", "'").replace("&amp;", "&"))


class Stream:
    """One direction of one connection: segments in sequence order."""

    def __init__(self):
        self.next_seq = None
        self.early = {}      # seq -> payload that came before its turn
        self.data = b""

    def add(self, seq, payload, syn):
        if syn:
            self.next_seq = (seq + 1) & 0xFFFFFFFF
            return
        if not payload:
            return
        if self.next_seq is None:  # joined mid-connection
            self.next_seq = seq
        self.early[seq] = payload
        while self.next_seq in self.early:
            chunk = self.early.pop(self.next_seq)
            self.data += chunk
            self.next_seq = (self.next_seq + len(chunk)) & 0xFFFFFFFF
        # Retransmissions of what was already taken.
        for old in [s for s in self.early if ((self.next_seq - s) & 0xFFFFFFFF) < 0x80000000]:
            del self.early[old]

    def requests(self):
        """Complete SOAP requests taken from the front of the stream."""
        out = []
        while True:
            start = self.data.find(b"POST ")
            if start < 0:
                self.data = self.data[-4:]
                return out
            head_end = self.data.find(b"\r\n\r\n", start)
            if head_end < 0:
                self.data = self.data[start:]
                return out
            head = self.data[start:head_end].decode("latin-1")
            length = re.search(r"(?im)^content-length:\s*(\d+)", head)
            body_start = head_end + 4
            if not length:
                self.data = self.data[body_start:]
                continue
            body_end = body_start + int(length.group(1))
            if len(self.data) < body_end:
                self.data = self.data[start:]
                return out
            body = self.data[body_start:body_end]
            self.data = self.data[body_end:]
            soap = re.search(r'(?im)^soapaction:\s*"?([^"\r\n]*)', head)
            if soap:
                out.append((soap.group(1), body))


def describe(soapaction, body):
    found = ACTION_RX.search(body)
    name = soapaction.rsplit("#", 1)[-1]
    args = {}
    if found:
        name = found.group(1).decode()
        for key, value in ARG_RX.findall(found.group(2)):
            args[key.decode()] = unescape(value.decode("utf-8", "replace"))
    return name, args


def main():
    iface, port = sys.argv[1], int(sys.argv[2])
    sock = socket.socket(socket.AF_PACKET, socket.SOCK_RAW, socket.htons(ETH_P_ALL))
    sock.bind((iface, 0))
    print(json.dumps({"ready": True}), flush=True)
    streams, count = {}, 0
    while True:
        frame, address = sock.recvfrom(65535)
        if address[2] == socket.PACKET_OUTGOING:
            continue
        if frame[12:14] != b"\x08\x00":  # IPv4 (loopback frames too have this header)
            continue
        ip = frame[14:]
        if len(ip) < 20 or ip[0] >> 4 != 4 or ip[9] != 6:
            continue
        ihl = (ip[0] & 0x0F) * 4
        total = struct.unpack("!H", ip[2:4])[0]
        tcp = ip[ihl:total]
        if len(tcp) < 20:
            continue
        src_port, dst_port, seq = struct.unpack("!HHI", tcp[:8])
        if dst_port != port:
            continue
        flags = tcp[13]
        key = (ip[12:16], src_port)
        if flags & 0x02:  # SYN: a new connection from that port
            streams[key] = Stream()
        stream = streams.setdefault(key, Stream())
        stream.add(seq, tcp[(tcp[12] >> 4) * 4:], bool(flags & 0x02))
        for soapaction, body in stream.requests():
            count += 1
            name, args = describe(soapaction, body)
            print(json.dumps({"n": count, "action": name, "args": args}), flush=True)
        if flags & 0x05:  # FIN or RST: nothing more comes on it
            streams.pop(key, None)


if __name__ == "__main__":
    main()
