#!/usr/bin/env python3
"""Loopback HTTP(S) server for the download tests.

usage: http_fixture.py PORTFILE LOGFILE LIFETIME [CERTFILE KEYFILE]

Listens on 127.0.0.1 at a free port, writes the port number to PORTFILE, appends each
request path to LOGFILE and stops by itself after LIFETIME seconds.
  /ok        200 with a fixed body
  /missing   404
  /stall     accepts and sends nothing until the lifetime ends
  /to-file   302 to a file: address
  /go?URL    302 to URL
  /stream/N  200 with N bytes and no Content-Length (the answer ends with the connection)
  /echo...   200 with the request path as body
  other      the file of that path (query dropped) below the folder "files" beside
             PORTFILE when there is one, else 404
"""
import http.server
import os
import ssl
import sys
import threading
import time

OK_BODY = b"hello from the fixture\n"


def main():
    portfile, logfile, lifetime = sys.argv[1], sys.argv[2], float(sys.argv[3])
    deadline = time.monotonic() + lifetime
    files = os.path.realpath(os.path.join(os.path.dirname(portfile), "files"))

    def served_file(path):
        name = os.path.realpath(os.path.join(files, path.split("?", 1)[0].lstrip("/")))
        if name.startswith(files + os.sep) and os.path.isfile(name):
            with open(name, "rb") as f:
                return f.read()
        return None

    class Handler(http.server.BaseHTTPRequestHandler):
        def log_message(self, *args):
            pass

        def answer(self, status, body=b"", headers=()):
            self.send_response(status)
            for k, v in headers:
                self.send_header(k, v)
            self.send_header("Content-Length", str(len(body)))
            self.end_headers()
            self.wfile.write(body)

        def do_GET(self):
            with open(logfile, "a") as log:
                log.write(self.path + "\n")
            if self.path == "/ok":
                self.answer(200, OK_BODY)
            elif self.path == "/missing":
                self.answer(404, b"not here\n")
            elif self.path == "/stall":
                time.sleep(max(0.0, deadline - time.monotonic()))
            elif self.path == "/to-file":
                self.answer(302, b"", [("Location", "file:///etc/hostname")])
            elif self.path.startswith("/go?"):
                self.answer(302, b"", [("Location", self.path[4:])])
            elif self.path.startswith("/stream/"):
                self.send_response(200)
                self.send_header("Connection", "close")
                self.end_headers()
                self.wfile.write(b"s" * int(self.path[8:]))
                self.close_connection = True
            elif self.path.startswith("/echo"):
                self.answer(200, self.path.encode())
            elif (body := served_file(self.path)) is not None:
                self.answer(200, body)
            else:
                self.answer(404)

    server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), Handler)
    server.daemon_threads = True
    if len(sys.argv) > 5:
        ctx = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
        ctx.load_cert_chain(sys.argv[4], sys.argv[5])
        server.socket = ctx.wrap_socket(server.socket, server_side=True)
    tmp = portfile + ".tmp"
    with open(tmp, "w") as f:
        f.write(str(server.server_address[1]))
    os.rename(tmp, portfile)
    threading.Thread(target=server.serve_forever, daemon=True).start()
    time.sleep(max(0.0, deadline - time.monotonic()))
    os._exit(0)


if __name__ == "__main__":
    main()
