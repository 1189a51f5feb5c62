#!/usr/bin/env python3
"""A transcription provider stand-in for the benchmarks that time Lumo from outside: an HTTP/1.1 server on
loopback, written apart from Lumo's own code, that answers every POST with a fixed JSON transcript.

It keeps connections open, sends each answer in one write with Nagle's algorithm off, and prints one JSON line
per request on standard output with the monotonic clock's nanoseconds (the clock Qt's QElapsedTimer reads):
when the request line arrived ("first"), when the whole body had arrived ("all") and when the answer was
written ("answered"). The first line it prints is {"port": N}.

Usage: loopback_provider.py TRANSCRIPT
"""
import http.server
import json
import socketserver
import sys
import time

TRANSCRIPT = sys.argv[1] if len(sys.argv) > 1 else "Hello from the benchmark."
ANSWER = json.dumps({"text": TRANSCRIPT}).encode()


class Handler(http.server.BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"
    disable_nagle_algorithm = True

    def parse_request(self):
        # Called as soon as the request line is in: the request has begun to arrive.
        self.first = time.monotonic_ns()
        return super().parse_request()

    def do_POST(self):
        length = int(self.headers.get("Content-Length", "0"))
        body = self.rfile.read(length)
        received = time.monotonic_ns()
        head = ("HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nContent-Length: %d\r\n\r\n"
                % len(ANSWER)).encode()
        self.wfile.write(head + ANSWER)
        answered = time.monotonic_ns()
        print(json.dumps({"path": self.path, "bytes": len(body), "first": self.first, "all": received,
                          "answered": answered}), flush=True)

    def log_message(self, format, *args):
        pass


class Server(socketserver.ThreadingMixIn, http.server.HTTPServer):
    daemon_threads = True
    allow_reuse_address = True


def main():
    server = Server(("127.0.0.1", 0), Handler)
    print(json.dumps({"port": server.server_address[1]}), flush=True)
    server.serve_forever()


if __name__ == "__main__":
    main()
