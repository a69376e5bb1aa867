#!/usr/bin/env python3
"""Serves the web build (build/web by default) on this machine, as the page needs it served.

Every answer carries Cross-Origin-Opener-Policy: same-origin and Cross-Origin-Embedder-Policy:
require-corp, which make the page cross-origin isolated so that its threads get SharedArrayBuffer
(--no-isolation leaves them out, as a plain static host does: the page's service worker then adds
them). Files are sent with the MIME type their suffix calls for (.wasm must be application/wasm for
streaming compilation). Only files inside the served folder are sent: a path with `..`, a NUL or a
backslash, a symlink that leads outside, and folder listings are refused. The first line printed is
"Serving DIR at URL"; Ctrl-C stops.

Whoever reaches the port cannot hold the server: at most --max-connections connections are served at
once (more wait in the listen queue), and a connection that has not sent a whole request head within
--timeout seconds of being ready for one (or that stops sending or taking data for as long) is closed.
A request's host, even in the absolute form (GET http://host/path), never leaves this server: a
redirect names a path only. Errors are one "serve:" line each; a client that went away (a closed tab)
is logged like a request, so --quiet leaves it out.

With --cert (and --key, unless the certificate's file holds the key too) it serves HTTPS: a browser
gives the page its threads only on a secure address, which from another machine (a phone on the
same network) means HTTPS with a certificate that machine trusts.
"""
import argparse
import http.server
import io
import os
import posixpath
import ssl
import sys
import threading
import time
import urllib.parse

TIMEOUT_SECONDS = 20
MAX_CONNECTIONS = 64

TYPES = {
    ".html": "text/html; charset=utf-8",
    ".js": "text/javascript; charset=utf-8",
    ".mjs": "text/javascript; charset=utf-8",
    ".css": "text/css; charset=utf-8",
    ".wasm": "application/wasm",
    ".data": "application/octet-stream",
    ".json": "application/json",
    ".webmanifest": "application/manifest+json",
    ".png": "image/png",
    ".ico": "image/x-icon",
    ".txt": "text/plain; charset=utf-8",
}


def request_target(target):
    """The path and query of a request target, origin-form ("/a/b?q") or absolute-form
    ("http://host/a/b?q"), whose scheme and host are dropped: only this server's files are served."""
    if not target.startswith("/"):
        parts = urllib.parse.urlsplit(target)
        target = parts.path + ("?" + parts.query if parts.query else "")
    path, _, query = target.partition("#")[0].partition("?")
    return path or "/", query


class DeadlineReader(io.RawIOBase):
    """A connection's bytes for the handler: each read waits at most the handler's timeout, and no
    longer than its deadline for the request head, so a client that trickles bytes is closed too."""

    def __init__(self, handler):
        super().__init__()
        self.handler = handler

    def readable(self):
        return True

    def readinto(self, buffer):
        handler = self.handler
        wait = handler.timeout
        if handler.deadline is not None:
            wait = min(wait, handler.deadline - time.monotonic())
            if wait <= 0:
                raise TimeoutError("no whole request within %g s" % handler.timeout)
        handler.connection.settimeout(wait)
        return handler.connection.recv_into(buffer)


class Handler(http.server.SimpleHTTPRequestHandler):
    root = "."
    isolation = True
    timeout = TIMEOUT_SECONDS
    deadline = None

    def setup(self):
        super().setup()
        self.rfile.close()
        self.rfile = io.BufferedReader(DeadlineReader(self))

    def handle_one_request(self):
        # The request's head must come whole within one timeout; then sending the answer may take longer,
        # as long as the client keeps taking data.
        self.deadline = time.monotonic() + self.timeout
        super().handle_one_request()

    def parse_request(self):
        done = super().parse_request()
        self.deadline = None
        self.connection.settimeout(self.timeout)
        return done

    def end_headers(self):
        if self.isolation:
            self.send_header("Cross-Origin-Opener-Policy", "same-origin")
            self.send_header("Cross-Origin-Embedder-Policy", "require-corp")
        # A rebuilt page must never meet a cached program of the build before.
        self.send_header("Cache-Control", "no-cache")
        super().end_headers()

    def guess_type(self, path):
        return TYPES.get(posixpath.splitext(path)[1].lower(), "application/octet-stream")

    def translate_path(self, path):
        """The file inside the root that the URL path names, or None when it names none."""
        path = urllib.parse.unquote(request_target(path)[0], errors="strict")
        parts = [p for p in path.split("/") if p not in ("", ".")]
        if any(p == ".." or "\0" in p or "\\" in p for p in parts):
            return None
        full = os.path.realpath(os.path.join(self.root, *parts))
        if full != self.root and not full.startswith(self.root + os.sep):
            return None
        return full

    def send_head(self):
        try:
            full = self.translate_path(self.path)
        except UnicodeDecodeError:
            full = None
        if full is None:
            self.send_error(403, "Outside the served folder")
            return None
        if os.path.isdir(full):
            path, query = request_target(self.path)
            if not path.endswith("/"):
                self.send_response(301)
                # A path on this server only: never a scheme or a host, nor "//host" (another host too).
                self.send_header("Location", "/" + path.lstrip("/") + "/" + ("?" + query if query else ""))
                self.send_header("Content-Length", "0")
                self.end_headers()
                return None
            full = os.path.join(full, "index.html")
        if not os.path.isfile(full):
            self.send_error(404, "Not found")
            return None
        try:
            handle = open(full, "rb")
        except OSError:
            self.send_error(404, "Not found")
            return None
        size = os.fstat(handle.fileno()).st_size
        self.send_response(200)
        self.send_header("Content-Type", self.guess_type(full))
        self.send_header("Content-Length", str(size))
        self.end_headers()
        return handle

    def list_directory(self, path):
        self.send_error(404, "Not found")
        return None

    def log_message(self, format, *args):
        if not self.server.quiet:
            # A request line is the client's text: its control characters are shown, not sent to the terminal.
            message = (format % args).translate(CONTROL_ESCAPES)
            say(f"{self.address_string()} - - [{self.log_date_time_string()}] {message}")


LOG_LOCK = threading.Lock()
CONTROL_ESCAPES = {c: f"\\x{c:02x}" for c in [*range(0x20), *range(0x7f, 0xa0)]}


def say(line):
    """One whole line on standard error: the threads' lines never run into each other."""
    with LOG_LOCK:
        sys.stderr.write(line + "\n")
        sys.stderr.flush()


class Server(http.server.ThreadingHTTPServer):
    """One thread per connection, at most max_connections at once; the rest wait to be accepted."""

    daemon_threads = True
    request_queue_size = MAX_CONNECTIONS
    quiet = False

    def __init__(self, address, handler, max_connections):
        self.slots = threading.BoundedSemaphore(max_connections)
        super().__init__(address, handler)

    def process_request(self, request, client_address):
        self.slots.acquire()
        try:
            super().process_request(request, client_address)
        except BaseException:
            self.slots.release()
            raise

    def process_request_thread(self, request, client_address):
        try:
            super().process_request_thread(request, client_address)
        finally:
            self.slots.release()

    def handle_error(self, request, client_address):
        """One line, where socketserver prints a traceback."""
        error = sys.exc_info()[1]
        who = ":".join(str(part) for part in client_address[:2])
        if isinstance(error, (ConnectionError, TimeoutError, ssl.SSLError)):
            if not self.quiet:
                say(f"serve: {who}: the client went away or stalled: {error.strerror or error}")
        else:
            say(f"serve: {who}: {type(error).__name__}: {error}")


class Parser(argparse.ArgumentParser):
    def error(self, message):
        print(f"serve: {message} (try --help)", file=sys.stderr)
        sys.exit(2)


def number(kind, low, high=None):
    def parse(text):
        try:
            value = kind(text)
        except ValueError:
            value = None
        if value is None or value != value or value < low or (high is not None and value > high):
            bound = f"{low} to {high}" if high is not None else f"at least {low}"
            raise argparse.ArgumentTypeError(f"{text!r} is not a number {bound}")
        return value
    return parse


def main():
    parser = Parser(description="Serve the web build with the cross-origin isolation headers.")
    parser.add_argument("folder", nargs="?", default="build/web", help="the folder to serve (default: build/web)")
    parser.add_argument("--host", default="127.0.0.1", help="the address to listen on (default: 127.0.0.1)")
    parser.add_argument("--port", type=number(int, 0, 65535), default=8000,
                        help="the port (default: 8000; 0 picks a free one)")
    parser.add_argument("--timeout", type=number(float, 0.1, 3600), default=TIMEOUT_SECONDS, metavar="SECONDS",
                        help=f"close a connection that sends no whole request head for this long (default: {TIMEOUT_SECONDS})")
    parser.add_argument("--max-connections", type=number(int, 1), default=MAX_CONNECTIONS, metavar="N",
                        help=f"connections served at once (default: {MAX_CONNECTIONS})")
    parser.add_argument("--no-isolation", action="store_true", help="leave out the two isolation headers")
    parser.add_argument("--quiet", action="store_true", help="do not log requests")
    parser.add_argument("--cert", help="serve HTTPS with this PEM certificate (chain)")
    parser.add_argument("--key", help="the certificate's private key, when not in the --cert file")
    args = parser.parse_args()
    if args.key and not args.cert:
        print("serve: --key goes with --cert", file=sys.stderr)
        return 2

    root = os.path.realpath(args.folder)
    if not os.path.isfile(os.path.join(root, "index.html")):
        print(f"serve: {args.folder} holds no index.html: build the page first with `make web`", file=sys.stderr)
        return 1
    Handler.root = root
    Handler.isolation = not args.no_isolation
    Handler.timeout = args.timeout
    try:
        server = Server((args.host, args.port), Handler, args.max_connections)
    except (OSError, OverflowError, ValueError) as error:
        print(f"serve: cannot listen on {args.host}:{args.port}: {getattr(error, 'strerror', None) or error}",
              file=sys.stderr)
        return 1
    scheme = "http"
    if args.cert:
        context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
        try:
            context.load_cert_chain(args.cert, args.key)
        except (OSError, ssl.SSLError) as error:
            server.server_close()
            print(f"serve: cannot use the certificate {args.cert}: {error.strerror or error}", file=sys.stderr)
            return 1
        # The handshake happens on the request's own thread: a client that stalls holds up no other.
        server.socket = context.wrap_socket(server.socket, server_side=True, do_handshake_on_connect=False)
        scheme = "https"
    server.quiet = args.quiet
    host = server.server_address[0]
    shown = f"[{host}]" if ":" in host else host
    print(f"Serving {args.folder} at {scheme}://{shown}:{server.server_address[1]}/", flush=True)
    try:
        server.serve_forever()
    except KeyboardInterrupt:
        pass
    finally:
        server.server_close()
    return 0


if __name__ == "__main__":
    sys.exit(main())
