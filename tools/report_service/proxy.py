#!/usr/bin/env python3
"""A loopback HTTP proxy in front of the report service stand-in, for testing a client that
finds its proxy in the user's settings.

A plain-HTTP GET in absolute form (`GET http://HOST:PORT/path HTTP/1.1`, as a client sends it
to a proxy) is forwarded to the stand-in on 127.0.0.1:UPSTREAM in origin form, whatever host
and port it names, so that a test can name a port where nothing listens (reachable only
through the proxy) and never leave 127.0.0.1; the answer comes back as the stand-in sends it,
byte for byte, with `Connection: close`. Other requests in origin form are the proxy's own:

    GET /proxy.pac     an auto-config script that sends every URL through this proxy
    GET /broken.pac    404: an auto-config script that cannot be had
                       (a query is ignored: it makes a script's URL one a client has not seen)
    GET /control       one line: forwarded=N pac=N (proxy.pac and broken.pac asked)

CONNECT (an https URL through the proxy) gets 405. Every request is one log line, written
before it is answered. Standard library only; run with --help.
"""

import argparse
import datetime as dt
import os
import select
import signal
import socket
import socketserver
import sys
import threading
import time
import urllib.parse

HEAD_LIMIT = 65536


def pac_script(port):
    return (
        "function FindProxyForURL(url, host) {\n"
        f'    return "PROXY 127.0.0.1:{port}";\n'
        "}\n"
    ).encode()


class ProxyState:
    def __init__(self, upstream, log_file):
        self.lock = threading.Lock()
        self.upstream = upstream
        self.log_file = log_file
        self.forwarded = 0
        self.pac = 0
        self.stopping = threading.Event()

    def log(self, text):
        stamp = dt.datetime.now(dt.timezone.utc).strftime("%Y-%m-%dT%H:%M:%S.%f")[:-3] + "Z"
        with self.lock:
            self.log_file.write(f"{stamp} {text}\n")
            self.log_file.flush()


def quoted(text):
    out = []
    for ch in text[:512]:
        if ch in '"\\':
            out.append("\\" + ch)
        elif " " <= ch <= "~":
            out.append(ch)
        else:
            out.append(f"\\x{ord(ch) & 0xFF:02x}")
    return '"' + "".join(out) + '"'


def read_head(sock):
    """The request's head (up to and with its blank line) and what came after it."""
    data = b""
    while b"\r\n\r\n" not in data:
        if len(data) > HEAD_LIMIT:
            return None, b""
        chunk = sock.recv(4096)
        if not chunk:
            return None, b""
        data += chunk
    end = data.index(b"\r\n\r\n") + 4
    return data[:end], data[end:]


def with_connection_close(head_lines):
    kept = [line for line in head_lines if not line.lower().startswith((b"connection:", b"proxy-connection:"))]
    return kept + [b"Connection: close"]


class ProxyHandler(socketserver.BaseRequestHandler):
    def handle(self):
        state = self.server.state
        self.request.settimeout(60)
        try:
            head, rest = read_head(self.request)
        except OSError:
            return
        if head is None:
            return
        lines = head[:-4].split(b"\r\n")
        parts = lines[0].decode("latin-1").split(" ")
        client = self.client_address[0]
        if len(parts) != 3:
            state.log(f"other client={client} status=400 line={quoted(lines[0].decode('latin-1'))}")
            self.reply(400, b"Bad Request\n")
            return
        method, target, version = parts
        if method == "CONNECT":
            state.log(f"refused client={client} status=405 method=CONNECT target={quoted(target)}")
            self.reply(405, b"CONNECT is not supported here\n")
            return
        if target.startswith("/"):
            self.own(method, target, client)
            return
        url = urllib.parse.urlsplit(target)
        if method != "GET" or url.scheme != "http":
            state.log(f"refused client={client} status=405 method={method} target={quoted(target)}")
            self.reply(405, b"Only plain-HTTP GET is forwarded\n")
            return
        with state.lock:
            state.forwarded += 1
        agent = next((line[11:].strip().decode("latin-1") for line in lines if line.lower().startswith(b"user-agent:")), "-")
        state.log(
            f"forward client={client} upstream=127.0.0.1:{state.upstream} ua={quoted(agent)} url={quoted(target)}"
        )
        path = (url.path or "/") + (f"?{url.query}" if url.query else "")
        request = [f"GET {path} {version}".encode()] + with_connection_close(lines[1:])
        self.forward(b"\r\n".join(request) + b"\r\n\r\n" + rest)

    def own(self, method, target, client):
        state = self.server.state
        port = self.server.server_address[1]
        path = target.split("?")[0]  # a query tells one script's URL from another's
        if path == "/proxy.pac":
            status, body = 200, pac_script(port)
        elif path == "/broken.pac":
            status, body = 404, b"Not Found\n"
        elif path == "/control":
            status = 200
            with state.lock:
                body = f"forwarded={state.forwarded} pac={state.pac}\n".encode()
        else:
            status, body = 404, b"Not Found\n"
        if path.endswith(".pac"):
            with state.lock:
                state.pac += 1
        state.log(f"own client={client} status={status} method={method} path={quoted(target)}")
        self.reply(status, body, "application/x-ns-proxy-autoconfig" if path == "/proxy.pac" else "text/plain")

    def reply(self, status, body, content_type="text/plain"):
        reason = {200: "OK", 400: "Bad Request", 404: "Not Found", 405: "Method Not Allowed", 502: "Bad Gateway"}[status]
        head = (
            f"HTTP/1.1 {status} {reason}\r\nContent-Type: {content_type}\r\n"
            f"Content-Length: {len(body)}\r\nConnection: close\r\n\r\n"
        )
        try:
            self.request.sendall(head.encode() + body)
        except OSError:
            pass

    def forward(self, request):
        """Sends the request upstream, then relays the answer until either side closes (a
        silent or dripping stand-in holds both open until the client gives up)."""
        state = self.server.state
        try:
            upstream = socket.create_connection(("127.0.0.1", state.upstream), timeout=10)
        except OSError:
            state.log(f"upstream-refused upstream=127.0.0.1:{state.upstream} status=502")
            self.reply(502, b"Bad Gateway\n")
            return
        with upstream:
            try:
                upstream.sendall(request)
                self.relay(upstream)
            except OSError:
                pass

    def relay(self, upstream):
        state = self.server.state
        head = b""
        head_done = False
        while not state.stopping.is_set():
            readable, _, _ = select.select([upstream, self.request], [], [], 0.25)
            if self.request in readable and not self.request.recv(4096):
                return  # the client gave up (anything more it sends is not asked for)
            if upstream not in readable:
                continue
            data = upstream.recv(65536)
            if not data:
                if not head_done and head:
                    self.request.sendall(head)
                return
            if head_done:
                self.request.sendall(data)
                continue
            head += data
            if b"\r\n\r\n" in head:
                end = head.index(b"\r\n\r\n")
                lines = head[:end].split(b"\r\n")
                self.request.sendall(
                    b"\r\n".join([lines[0]] + with_connection_close(lines[1:])) + b"\r\n\r\n" + head[end + 4 :]
                )
                head_done = True


class ProxyServer(socketserver.ThreadingTCPServer):
    daemon_threads = True
    allow_reuse_address = True

    def __init__(self, port, state):
        self.state = state
        super().__init__(("127.0.0.1", port), ProxyHandler)


def write_port_file(path, port):
    temporary = f"{path}.tmp{os.getpid()}"
    with open(temporary, "w") as f:
        f.write(f"{port}\n")
    os.replace(temporary, path)


def main(argv=None):
    parser = argparse.ArgumentParser(description="Loopback HTTP proxy in front of the report service stand-in.")
    parser.add_argument("--upstream", type=int, required=True, help="the stand-in's port on 127.0.0.1")
    parser.add_argument("--port", type=int, default=0, help="port to listen on; 0 (default) picks a free one")
    parser.add_argument("--port-file", help="write the port listened on to this file (whole, then renamed)")
    parser.add_argument("--log", help="append one line per request here (default: standard error)")
    parser.add_argument("--max-seconds", type=float, default=0, help="end by itself after this long (0 = never)")
    args = parser.parse_args(argv)
    log = open(args.log, "a", encoding="utf-8") if args.log else sys.stderr
    state = ProxyState(args.upstream, log)
    try:
        server = ProxyServer(args.port, state)
    except OSError as e:
        print(f"proxy: cannot listen on 127.0.0.1:{args.port}: {e.strerror}", file=sys.stderr)
        return 2
    port = server.server_address[1]
    stop = threading.Event()
    signal.signal(signal.SIGTERM, lambda *_: stop.set())
    signal.signal(signal.SIGINT, lambda *_: stop.set())
    threading.Thread(target=server.serve_forever, kwargs={"poll_interval": 0.2}, daemon=True).start()
    state.log(f"start port={port} pid={os.getpid()} upstream=127.0.0.1:{args.upstream}")
    if args.port_file:
        write_port_file(args.port_file, port)
    deadline = time.monotonic() + args.max_seconds if args.max_seconds > 0 else None
    reason = "signal"
    while not stop.wait(0.25):
        if deadline is not None and time.monotonic() >= deadline:
            reason = "max-seconds"
            break
    state.stopping.set()
    server.shutdown()
    server.server_close()
    state.log(f"stop reason={reason} forwarded={state.forwarded} pac={state.pac}")
    return 0


if __name__ == "__main__":
    sys.exit(main())
