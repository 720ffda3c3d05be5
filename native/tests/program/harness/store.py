"""The test store site: a small https server on 127.0.0.1:443 inside the test namespace.

It answers for every test host (store.test, sub.store.test, other.test) and records every
request (method, host, path, query, headers, body) as a JSON line in its log. It serves:
- files a test put under PAGES/<host>/<path> (or <path>.html): pages made for one test;
- the desktop API under /api/desktop/: products, device registration, notices, with answers a
  test can set in STATE/products.json and STATE/notices.json;
- files under /files/, as attachments (named by the path or by the query's `name`) or inline
  PDFs (see file_answer); /__slow, which answers only after `seconds` (20 unless told) or once
  the test lets it (`until`);
- /__stream, an attachment that arrives slowly (see stream); /__image, a small PNG picture
  named `name` in its Content-Disposition (inline);
- /robots.txt; /__probe, which pages fetch to report what they see (the query is the report);
  /__t.js, the helpers that pages written for a test use to report;
- /__status?code=N (that status, no body; with `until`, only until the state folder has the file
  of that name, then a plain store page), /__redirect?to=URL (a 302 there, or
  the status in `code`: 307 keeps a POST's method and body) and /__auth (a 401
  asking for Basic credentials, whose body reports "unauthorized" once it is shown);
- for any other path, a plain store page that reports its own load through /__probe.

Run: store.py --cert C --key K --log LOG --pages DIR --state DIR [--port 443] [--plain]
(--plain: plain http, no TLS). Prints "ready" once it listens.
"""

import argparse
import html
import json
import ssl
import struct
import sys
import threading
import time
import zlib
from http.server import BaseHTTPRequestHandler, ThreadingHTTPServer
from pathlib import Path
from urllib.parse import parse_qsl, urlsplit

TYPES = {".html": "text/html; charset=utf-8", ".js": "text/javascript; charset=utf-8",
         ".css": "text/css; charset=utf-8", ".json": "application/json",
         ".png": "image/png", ".txt": "text/plain; charset=utf-8"}

# Every generated page tells the test what its top-level document sees, through the helpers of
# /__t.js inlined (so that the page asks the store for nothing more than before).
PROBE = """<script>
%s
(() => {
  const sees = () => ({ vlm: typeof window.__vlm, shell: typeof window.velmoraShell,
                        width: String(innerWidth), height: String(innerHeight) });
  report('load', sees());
  let timer = 0;
  addEventListener('resize', () => {
    clearTimeout(timer);
    timer = setTimeout(() => report('resize', sees()), 300);
  });
})();
</script>""" % (Path(__file__).parent / "t.js").read_text(encoding="utf-8")

# The body of /__auth's 401 answer: shown, and reported, only once no login prompt waits.
AUTH_REFUSED = b"""<!doctype html><title>refused</title><script src="/__t.js"></script>
<script>report('unauthorized');</script>"""

AREAS = [("/workspace", "Workspace"), ("/workspace/scan", "Scan a part"),
         ("/workspace/requests", "Ask for parts"), ("/cart", "Cart"),
         ("/account/orders", "Orders"), ("/search", "Search the catalog")]
SAMPLE_PRODUCTS = ["usb-c-port", "iphone-13-screen", "pixel-7-battery"]


def store_page(host, path, query):
    title = dict(AREAS).get(path, path)
    body = [f"<h1>{html.escape(title)}</h1>"]
    if path == "/workspace/scan" and "code" in query:
        body.append(f'<p id="code">Scan result for <b>{html.escape(query["code"])}</b></p>')
    if path.startswith("/products/"):
        body.append(f"<p>Product page of {html.escape(path[len('/products/'):])}</p>")
    nav = " ".join(f'<a href="{p}">{html.escape(t)}</a>' for p, t in AREAS)
    products = " ".join(f'<a href="/products/{s}">{s}</a>' for s in SAMPLE_PRODUCTS)
    return f"""<!doctype html>
<html lang="en"><head><meta charset="utf-8"><title>{html.escape(title)}: test store</title>
{PROBE}
<style>body{{font:15px/1.5 sans-serif;margin:24px}} nav a{{margin-right:12px}}</style>
</head><body>
<nav>{nav}</nav>
<p>Test store at {html.escape(host)}. Products: {products}</p>
{''.join(body)}
</body></html>"""


def product(slug):
    return {"slug": slug, "name": slug.replace("-", " ").title(), "category": "Parts",
            "variants": [{"sku": slug.upper(), "name": "", "base_price_cents": 1999,
                          "stock": "In stock"}]}


class Handler(BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"
    # As servers do (nginx's tcp_nodelay): without it, an answer's body waits behind its headers
    # for the client's delayed acknowledgement, 40 ms on Linux, in every answer.
    disable_nagle_algorithm = True
    server_version = "TestStore/1"

    def log_message(self, *args):
        pass

    def do_GET(self):
        self.answer()

    def do_HEAD(self):
        self.answer()

    def do_POST(self):
        self.answer()

    def answer(self):
        url = urlsplit(self.path)
        host = (self.headers.get("Host") or "").split(":")[0].lower()
        query = dict(parse_qsl(url.query, keep_blank_values=True))
        length = int(self.headers.get("Content-Length") or 0)
        body = self.rfile.read(length).decode("utf-8", "replace") if length else ""
        self.server.record({
            "time": time.time(), "method": self.command, "host": host, "path": url.path,
            "query": url.query, "params": query, "body": body,
            "headers": {k.lower(): v for k, v in self.headers.items()},
            # Which connection it came on: requests on one connection share the client's port.
            "client_port": self.client_address[1]})
        if url.path == "/__stream":
            return self.stream(query)
        status, ctype, data, *extra = self.route(host, url.path, query)
        self.send_response(status)
        for name, value in (extra[0] if extra else {}).items():
            self.send_header(name, value)
        self.send_header("Content-Type", ctype)
        self.send_header("Content-Length", str(len(data)))
        self.send_header("Cache-Control", "no-store")
        self.end_headers()
        if self.command != "HEAD":
            self.wfile.write(data)

    def stream(self, query):
        """An attachment named `name` of a declared 10 MB that arrives a little at a time, until
        the client goes away; or, with `cut`, until the file of that name appears in the state
        folder, when the connection is cut off mid-body."""
        size = 10_000_000
        name = query.get("name", "stream.bin")
        self.send_response(200)
        self.send_header("Content-Type", "application/octet-stream")
        self.send_header("Content-Length", str(size))
        self.send_header("Content-Disposition", f'attachment; filename="{name}"')
        self.send_header("Cache-Control", "no-store")
        self.end_headers()
        cut = self.server.state / query["cut"] if "cut" in query else None
        try:
            for _ in range(size // STREAM_CHUNK):
                if cut and cut.exists():
                    break
                self.wfile.write(b"x" * STREAM_CHUNK)
                self.wfile.flush()
                time.sleep(0.2)
        except OSError:
            pass   # the client cancelled
        self.close_connection = True

    def route(self, host, path, query):
        state = self.server.state
        if path == "/__probe":
            return 200, "text/plain; charset=utf-8", b""
        if path == "/__t.js":
            return 200, TYPES[".js"], (Path(__file__).parent / "t.js").read_bytes()
        if path == "/robots.txt":
            return 200, TYPES[".txt"], b"User-agent: *\nDisallow:\n"
        if path.startswith("/api/desktop/"):
            return self.api(path[len("/api/desktop/"):], query, state)
        if path == "/__status" and not ("until" in query and (state / query["until"]).exists()):
            return int(query.get("code", "500")), TYPES[".txt"], b""
        if path == "/__redirect":
            return int(query.get("code", "302")), TYPES[".txt"], b"", \
                {"Location": query.get("to", "/")}
        if path == "/__auth":
            return 401, TYPES[".html"], AUTH_REFUSED, {"WWW-Authenticate": 'Basic realm="test"'}
        if path.startswith("/files/"):
            return file_answer(path, query)
        if path == "/__image":
            name = query.get("name", "picture.png").replace('"', '\\"')
            return 200, TYPES[".png"], PNG, {"Content-Disposition": f'inline; filename="{name}"'}
        if path == "/__slow":
            # Answers only after this many seconds (a store under load), or with `until`, once
            # the file of that name appears in the state folder (two minutes at most).
            if "until" in query:
                for _ in range(1200):
                    if (state / query["until"]).exists():
                        break
                    time.sleep(0.1)
            else:
                time.sleep(float(query.get("seconds", "20")))
        page = self.server.pages / host / path.lstrip("/")
        for candidate in (page, page.with_name(page.name + ".html"), page / "index.html"):
            if candidate.is_file() and self.server.pages in candidate.resolve().parents:
                return 200, TYPES.get(candidate.suffix, "application/octet-stream"), \
                    candidate.read_bytes()
        return 200, TYPES[".html"], store_page(host, path, query).encode()

    def api(self, name, query, state):
        def js(value, status=200):
            return status, "application/json", json.dumps(value).encode()

        if name == "products" and self.command == "GET":
            catalog = load(state / "products.json", {})
            slugs = [s for s in query.get("slugs", "").split(",") if s]
            return js({"data": [catalog.get(s, product(s)) for s in slugs],
                       "at": "2026-03-04T14:05:00Z"})
        if name == "device" and self.command == "POST":
            return 204, "text/plain", b""
        if name == "notices" and self.command == "GET":
            answer = load(state / "notices.json", {"data": [], "latest": 0})
            # Past the latest notice nothing is new.
            if query.get("after") == str(answer.get("latest")):
                answer = {"data": [], "latest": answer.get("latest")}
            return js(answer)
        return js({"error": "not found"}, 404)


# The smallest PDF that viewers show: one empty page.
PDF = b"""%PDF-1.4
1 0 obj<</Type/Catalog/Pages 2 0 R>>endobj
2 0 obj<</Type/Pages/Kids[3 0 R]/Count 1>>endobj
3 0 obj<</Type/Page/Parent 2 0 R/MediaBox[0 0 300 200]>>endobj
trailer<</Root 1 0 R>>
%%EOF
"""


STREAM_CHUNK = 16384


def png(width, height, rgb):
    """A PNG picture of one colour."""
    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + \
            struct.pack(">I", zlib.crc32(kind + data))
    rows = b"".join(b"\0" + bytes(rgb) * width for _ in range(height))
    header = struct.pack(">IIBBBBB", width, height, 8, 2, 0, 0, 0)   # 8-bit RGB
    return b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", zlib.compress(rows)) \
        + chunk(b"IEND", b"")


PNG = png(240, 160, (40, 110, 200))


def file_answer(path, query):
    """A file under /files/: a PDF for names ending in .pdf, a line of text otherwise. As an
    attachment named like the path's last part, or like `name` (whatever it holds, quoted as
    the server sent it); shown in the page with `inline`. `size` pads the text to that many
    bytes; `delay` answers after that many seconds."""
    time.sleep(float(query.get("delay", "0")))
    base = path.rsplit("/", 1)[-1]
    if base.endswith(".pdf"):
        ctype, data = "application/pdf", PDF
    else:
        ctype = "text/csv; charset=utf-8" if base.endswith(".csv") else "application/octet-stream"
        data = f"{path} from the test store\n".encode()
        data += b"x" * max(0, int(query.get("size", "0")) - len(data))
    name = query.get("name", base).replace("\\", "\\\\").replace('"', '\\"')
    disposition = "inline" if "inline" in query else "attachment"
    return 200, ctype, data, {"Content-Disposition": f'{disposition}; filename="{name}"'}


def load(path, default):
    try:
        return json.loads(path.read_text(encoding="utf-8"))
    except (OSError, ValueError):
        return default


class Store(ThreadingHTTPServer):
    daemon_threads = True

    def __init__(self, address, log, pages, state):
        super().__init__(address, Handler)
        self.log_path, self.pages, self.state = Path(log), Path(pages).resolve(), Path(state)
        self.lock = threading.Lock()

    def record(self, entry):
        with self.lock, open(self.log_path, "a", encoding="utf-8") as f:
            f.write(json.dumps(entry, ensure_ascii=False) + "\n")


def main():
    ap = argparse.ArgumentParser()
    for name in ("cert", "key", "log", "pages", "state"):
        ap.add_argument(f"--{name}", required=True)
    ap.add_argument("--port", type=int, default=443)
    ap.add_argument("--plain", action="store_true")
    args = ap.parse_args()
    server = Store(("127.0.0.1", args.port), args.log, args.pages, args.state)
    if not args.plain:
        ctx = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
        ctx.load_cert_chain(args.cert, args.key)
        # The handshake runs in each connection's thread, not in the accepting one.
        server.socket = ctx.wrap_socket(server.socket, server_side=True,
                                        do_handshake_on_connect=False)
    print("ready", flush=True)
    try:
        server.serve_forever()
    except KeyboardInterrupt:
        pass
    return 0


if __name__ == "__main__":
    sys.exit(main())
