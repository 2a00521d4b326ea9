#!/usr/bin/env python3
"""A small HTTP server for the transfer tests, on port 80 of a loopback address of its own.

Usage: httpserver.py RUN_DIR
Picks a free address in 127.0.0.0/8 (so parallel test runs do not collide), binds port 80, writes the
address to RUN_DIR/address when it is ready and logs to RUN_DIR/server.log. It ends on GET /shutdown,
after ten idle minutes, or when the process that started it has gone.
"""
import os
import random
import socket
import sys
import threading
import time
from http.server import BaseHTTPRequestHandler, ThreadingHTTPServer

SAMPLE = "Grüße 1€"
SAMPLE_WIDE = "Grüße 1€ ✓ 日本"


def file_bytes(size):
    return bytes((i * 7 + 3) % 251 for i in range(size))


class Handler(BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.0"

    def log_message(self, fmt, *args):
        sys.stderr.write("%s %s\n" % (self.address_string(), fmt % args))
        sys.stderr.flush()

    def reply(self, body, status=200, length=True, content_type="application/octet-stream"):
        self.send_response(status)
        self.send_header("Content-Type", content_type)
        if length:
            self.send_header("Content-Length", str(len(body)))
        self.end_headers()
        self.wfile.write(body)

    def do_GET(self):
        self.server.last_request = time.monotonic()
        path, _, query = self.path.partition("?")
        params = dict(p.partition("=")[::2] for p in query.split("&") if p)
        if path == "/text/ansi":
            self.reply(SAMPLE.encode("cp1252"), content_type="text/plain; charset=windows-1252")
        elif path == "/text/utf8":
            self.reply(SAMPLE_WIDE.encode("utf-8"), content_type="text/plain; charset=utf-8")
        elif path == "/text/utf16":
            # An odd trailing byte that the decoder drops.
            self.reply(SAMPLE_WIDE.encode("utf-16-le") + b"\x41", content_type="text/plain; charset=utf-16le")
        elif path == "/file":
            self.reply(file_bytes(int(params.get("size", "40000"))))
        elif path == "/nolength":
            self.reply(b"no length here", length=False, content_type="text/plain")
        elif path == "/empty":
            self.reply(b"")
        elif path == "/empty-nolength":
            self.reply(b"", length=False)
        elif path == "/truncated":
            self.send_response(200)
            self.send_header("Content-Length", "1000")
            self.end_headers()
            self.wfile.write(b"0123456789")
        elif path == "/slow":
            # Announces a megabyte and trickles it out; the client aborts long before the end.
            self.send_response(200)
            self.send_header("Content-Length", str(1 << 20))
            self.end_headers()
            deadline = time.monotonic() + 30
            try:
                while time.monotonic() < deadline:
                    self.wfile.write(b"x" * 1024)
                    self.wfile.flush()
                    time.sleep(0.05)
            except OSError:
                pass
        elif path == "/echo":
            lines = [self.requestline] + ["%s: %s" % (k, v) for k, v in self.headers.items()]
            self.reply("\n".join(lines).encode("utf-8"), content_type="text/plain")
        elif path == "/shutdown":
            self.reply(b"bye")
            threading.Thread(target=self.server.shutdown, daemon=True).start()
        else:
            self.reply(b"not here", status=404, content_type="text/plain")


def detach_output(run_dir):
    """Never hold the caller's pipes: stdin from /dev/null, output to the log, no other inherited files."""
    null = os.open(os.devnull, os.O_RDONLY)
    log = os.open(os.path.join(run_dir, "server.log"), os.O_WRONLY | os.O_CREAT | os.O_APPEND, 0o644)
    os.dup2(null, 0)
    os.dup2(log, 1)
    os.dup2(log, 2)
    os.closerange(3, 4096)


def bind_server():
    for _ in range(200):
        address = "127.%d.%d.%d" % (random.randint(1, 254), random.randint(0, 255), random.randint(1, 254))
        try:
            return ThreadingHTTPServer((address, 80), Handler), address
        except OSError:
            continue
    raise SystemExit("no free loopback address for port 80")


def watch(server, parent):
    while True:
        time.sleep(0.5)
        if os.getppid() != parent or time.monotonic() - server.last_request > 600:
            server.shutdown()
            return


def main():
    run_dir = sys.argv[1]
    parent = os.getppid()
    detach_output(run_dir)
    server, address = bind_server()
    server.daemon_threads = True
    server.last_request = time.monotonic()
    threading.Thread(target=watch, args=(server, parent), daemon=True).start()
    tmp = os.path.join(run_dir, "address.tmp")
    with open(tmp, "w") as f:
        f.write(address)
    os.rename(tmp, os.path.join(run_dir, "address"))
    print("serving on %s:80" % address, flush=True)
    server.serve_forever()
    server.server_close()


if __name__ == "__main__":
    main()
