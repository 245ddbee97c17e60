#!/usr/bin/env python3
"""Loopback HTTPS server for the analytics network tests.

Listens on 127.0.0.1 (a free port, written to --port-file once listening) with the given certificate
and records every request as one JSON line (path, headers, body) in --log. --mode says how it answers:
ok (204), fail500 (500), redirect (302 to an http:// address), silent (accepts connections and never
says a word, not even the TLS handshake).
"""
import argparse
import http.server
import json
import socket
import ssl
import threading
import time


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--cert", required=True)
    parser.add_argument("--key", required=True)
    parser.add_argument("--port-file", required=True)
    parser.add_argument("--log", required=True)
    parser.add_argument("--mode", default="ok")
    args = parser.parse_args()
    lock = threading.Lock()

    if args.mode == "silent":
        listener = socket.socket()
        listener.bind(("127.0.0.1", 0))
        listener.listen(16)
        publish(args.port_file, listener.getsockname()[1])
        held = []
        while True:
            connection, _ = listener.accept()
            held.append(connection)

    class Handler(http.server.BaseHTTPRequestHandler):
        def do_POST(self):
            length = int(self.headers.get("Content-Length", "0"))
            body = self.rfile.read(length).decode("utf-8", "replace")
            with lock, open(args.log, "a", encoding="utf-8") as log:
                log.write(json.dumps({"path": self.path, "headers": dict(self.headers.items()), "body": body}) + "\n")
            if args.mode == "fail500":
                self.send_response(500)
            elif args.mode == "redirect":
                self.send_response(302)
                self.send_header("Location", "http://127.0.0.1:9/plain")
            else:
                self.send_response(204)
            self.send_header("Content-Length", "0")
            self.end_headers()

        def log_message(self, *unused):
            pass

    server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), Handler)
    context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
    context.load_cert_chain(args.cert, args.key)
    server.socket = context.wrap_socket(server.socket, server_side=True)
    publish(args.port_file, server.server_address[1])
    server.serve_forever()


def publish(path, port):
    with open(path + ".part", "w") as file:
        file.write(str(port))
    import os
    os.replace(path + ".part", path)


if __name__ == "__main__":
    main()
