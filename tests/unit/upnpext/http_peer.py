#!/usr/bin/python3
"""HTTP peer for the extension layer's tests: answers on 127.0.0.1:PORT.

GET/HEAD /length        body with Content-Length
GET /chunked            body in three chunks
GET /close              body without length, ended by closing
GET /host               the Host header it received, as the body
GET /status/NNN         status NNN with a short body
GET /big-length         announces a body above the client's cap
GET /big-chunked        streams 17 MiB in chunks
GET /dribble            a status line, then one header byte every 0.5 s
POST /echo              the request body back; X-Got-Length / X-Got-Chunked
                        tell how it was framed
POST /soap              a SOAP answer by the SOAPACTION header's action: "Fail"
                        the UPnP fault 718, "Bare" a 500 without an envelope,
                        any other its response with the header as Got
NOTIFY /sink            a GENA event: the body is kept
GET /events             every kept event, joined by a line "----"

Prints "ready" once listening. Started and ended (by PID) by the tests.
"""
import http.server
import socketserver
import sys
import threading
import time

EVENTS = []
EVENTS_LOCK = threading.Lock()


class Handler(http.server.BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"

    def log_message(self, *args):
        pass

    def send_body(self, code, body, ctype="text/plain", extra=None):
        self.send_response(code)
        self.send_header("Content-Type", ctype)
        self.send_header("Content-Length", str(len(body)))
        for k, v in (extra or {}).items():
            self.send_header(k, v)
        self.end_headers()
        if self.command != "HEAD":
            self.wfile.write(body)

    def do_HEAD(self):
        self.do_GET()

    def do_GET(self):
        p = self.path
        if p == "/length":
            self.send_body(200, b"hello with a length", "text/xml")
        elif p == "/chunked":
            self.send_response(200)
            self.send_header("Transfer-Encoding", "chunked")
            self.end_headers()
            for piece in (b"first,", b"second,", b"third"):
                self.wfile.write(b"%x;ext=1\r\n%s\r\n" % (len(piece), piece))
                self.wfile.flush()
            self.wfile.write(b"0\r\nX-Trailer: yes\r\n\r\n")
        elif p == "/close":
            self.send_response(200)
            self.send_header("Connection", "close")
            self.end_headers()
            self.wfile.write(b"until the end")
            self.wfile.flush()
            self.close_connection = True
        elif p == "/host":
            self.send_body(200, (self.headers.get("Host") or "").encode())
        elif p.startswith("/status/"):
            self.send_body(int(p[len("/status/"):]), b"status body")
        elif p == "/big-length":
            self.send_response(200)
            self.send_header("Content-Length", str(17 * 1024 * 1024))
            self.end_headers()
            self.close_connection = True
        elif p == "/big-chunked":
            self.send_response(200)
            self.send_header("Transfer-Encoding", "chunked")
            self.end_headers()
            piece = b"x" * (1024 * 1024)
            try:
                for _ in range(17):
                    self.wfile.write(b"%x\r\n%s\r\n" % (len(piece), piece))
                self.wfile.write(b"0\r\n\r\n")
            except OSError:
                pass
        elif p == "/dribble":
            self.wfile.write(b"HTTP/1.1 200 OK\r\n")
            try:
                for _ in range(120):
                    self.wfile.write(b"X")
                    self.wfile.flush()
                    time.sleep(0.5)
            except OSError:
                pass
            self.close_connection = True
        elif p == "/events":
            with EVENTS_LOCK:
                body = b"\n----\n".join(EVENTS)
            self.send_body(200, body)
        else:
            self.send_body(404, b"no such path")

    def read_request_body(self):
        if "chunked" in (self.headers.get("Transfer-Encoding") or ""):
            data = b""
            while True:
                size = int(self.rfile.readline().split(b";")[0], 16)
                if size == 0:
                    while self.rfile.readline() not in (b"\r\n", b"\n", b""):
                        pass
                    return data, True
                data += self.rfile.read(size)
                self.rfile.readline()
        return self.rfile.read(int(self.headers.get("Content-Length") or 0)), False

    def do_POST(self):
        body, chunked = self.read_request_body()
        if self.path == "/echo":
            self.send_body(200, body, extra={"X-Got-Length": self.headers.get("Content-Length") or "",
                                             "X-Got-Chunked": "1" if chunked else "0"})
        elif self.path == "/soap":
            header = self.headers.get("SOAPACTION", "")
            stype, _, action = header.strip('"').partition("#")
            env = ('<?xml version="1.0"?><s:Envelope xmlns:s="http://schemas.xmlsoap.org/soap/envelope/">'
                   '<s:Body>%s</s:Body></s:Envelope>')
            if action == "Fail":
                fault = ('<s:Fault><faultcode>s:Client</faultcode><faultstring>UPnPError</faultstring><detail>'
                         '<UPnPError xmlns="urn:schemas-upnp-org:control-1-0"><errorCode>718</errorCode>'
                         '<errorDescription>x</errorDescription></UPnPError></detail></s:Fault>')
                self.send_body(500, (env % fault).encode())
            elif action == "Bare":
                self.send_body(500, b"Internal Server Error")
            else:
                answer = '<u:%sResponse xmlns:u="%s"><Got>%s</Got></u:%sResponse>' % (action, stype, header, action)
                self.send_body(200, (env % answer).encode())
        else:
            self.send_body(404, b"")

    def do_NOTIFY(self):
        body, _ = self.read_request_body()
        with EVENTS_LOCK:
            EVENTS.append(body)
        self.send_body(200, b"")


class Server(socketserver.ThreadingMixIn, http.server.HTTPServer):
    daemon_threads = True
    allow_reuse_address = True

    def handle_error(self, request, client_address):
        pass  # clients that give up early are part of the tests


def main():
    server = Server(("127.0.0.1", int(sys.argv[1])), Handler)
    print("ready", flush=True)
    server.serve_forever()


if __name__ == "__main__":
    main()
