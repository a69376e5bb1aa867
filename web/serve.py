#!/usr/bin/env python3
"""Serves the web build (build/web by default) on this machine, as the page needs it served.

Every answer carries Cross-Origin-Opener-Policy: same-origin and Cross-Origin-Embedder-Policy:
require-corp, which make the page cross-origin isolated so that its threads get SharedArrayBuffer
(--no-isolation leaves them out, as a plain static host does: the page's service worker then adds
them). Files are sent with the MIME type their suffix calls for (.wasm must be application/wasm for
streaming compilation). Only files inside the served folder are sent: a path with `..`, a NUL or a
backslash, a symlink that leads outside, and folder listings are refused. The first line printed is
"Serving DIR at URL"; Ctrl-C stops.

With --cert (and --key, unless the certificate's file holds the key too) it serves HTTPS: a browser
gives the page its threads only on a secure address, which from another machine (a phone on the
same network) means HTTPS with a certificate that machine trusts.
"""
import argparse
import http.server
import os
import posixpath
import ssl
import sys
import urllib.parse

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


class Handler(http.server.SimpleHTTPRequestHandler):
    root = "."
    isolation = True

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
        path = urllib.parse.unquote(urllib.parse.urlsplit(path).path, errors="strict")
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
            if not self.path.split("?", 1)[0].endswith("/"):
                self.send_response(301)
                parts = urllib.parse.urlsplit(self.path)
                self.send_header("Location", urllib.parse.urlunsplit(parts._replace(path=parts.path + "/")))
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
            super().log_message(format, *args)


class Server(http.server.ThreadingHTTPServer):
    def handle_error(self, request, client_address):
        """A browser that goes away in the middle of an answer (a page closed while its service worker
        fetches the site) is no fault of the server's: only other errors are printed."""
        if isinstance(sys.exc_info()[1], ConnectionError):
            return
        super().handle_error(request, client_address)


def main():
    parser = argparse.ArgumentParser(description="Serve the web build with the cross-origin isolation headers.")
    parser.add_argument("folder", nargs="?", default="build/web", help="the folder to serve (default: build/web)")
    parser.add_argument("--host", default="127.0.0.1", help="the address to listen on (default: 127.0.0.1)")
    parser.add_argument("--port", type=int, default=8000, help="the port (default: 8000; 0 picks a free one)")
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
    try:
        server = Server((args.host, args.port), Handler)
    except OSError as error:
        print(f"serve: cannot listen on {args.host}:{args.port}: {error.strerror}", file=sys.stderr)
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
    server.daemon_threads = True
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
