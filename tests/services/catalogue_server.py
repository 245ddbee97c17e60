#!/usr/bin/env python3
"""Loopback HTTPS version catalogue for the update-check tests.

Serves one answer per path (see ANSWERS) on 127.0.0.1, a free port written to --port-file once
listening, with the given certificate. Versions are made from --installed (the game's own version):
"newer" is its patch plus one, "equal" is the same version written with a "v". Ends by itself after
--lifetime seconds, so a test that dies leaves nothing running.
"""
import argparse
import http.server
import json
import os
import ssl
import threading
import time


def catalogue(entries):
    return json.dumps({"liveAppVersionPlatformCatalog": entries, "note": "ignored"}).encode()


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--cert", required=True)
    parser.add_argument("--key", required=True)
    parser.add_argument("--port-file", required=True)
    parser.add_argument("--installed", required=True)
    parser.add_argument("--lifetime", type=float, default=60)
    args = parser.parse_args()
    major, minor, patch = (int(p) for p in args.installed.split("."))
    newer = "%d.%d.%d" % (major, minor, patch + 1)
    equal = "v%d.%d.%d" % (major, minor, patch)
    store = "https://store.example/kinetra?from=app"

    def entry(version, optional):
        return {"url": store, "version": version, "isOptional": optional, "extra": 1}

    answers = {
        "/newer-optional": (200, catalogue({"linux": entry(newer, True), "android": entry("0.0.1", True)})),
        "/required": (200, catalogue({"linux": entry(newer, False)})),
        "/equal": (200, catalogue({"linux": entry(equal, True)})),
        "/bad-json": (200, b"{\"liveAppVersionPlatformCatalog\": {"),
        "/optional-text": (200, catalogue({"linux": {"url": store, "version": newer, "isOptional": "true"}})),
        "/no-linux": (200, catalogue({"android": entry(newer, True), "ios": entry(newer, True)})),
        "/bad-version": (200, catalogue({"linux": entry("1.2", True)})),
        "/big": (200, catalogue({"linux": entry(newer, True), "padding": "x" * (200 * 1024)})),
        "/not-found": (404, b"{}"),
    }
    # The game's own catalogue path, for runs of the executable against this server.
    answers["/v1/app-version-catalog"] = answers["/newer-optional"]

    class Handler(http.server.BaseHTTPRequestHandler):
        def do_GET(self):
            if self.path == "/slow":
                time.sleep(5)
            if self.path == "/redirect-http":
                self.send_response(302)
                self.send_header("Location", "http://127.0.0.1:9/newer-optional")
                self.send_header("Content-Length", "0")
                self.end_headers()
                return
            status, body = answers.get(self.path, (404, b"{}"))
            try:
                self.send_response(status)
                self.send_header("Content-Type", "application/json")
                self.send_header("Content-Length", str(len(body)))
                self.end_headers()
                self.wfile.write(body)
            except (BrokenPipeError, ConnectionResetError, ssl.SSLError):
                pass

        def log_message(self, *unused):
            pass

    server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), Handler)
    server.daemon_threads = True
    context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
    context.load_cert_chain(args.cert, args.key)
    server.socket = context.wrap_socket(server.socket, server_side=True)
    threading.Timer(args.lifetime, lambda: os._exit(0)).start()
    with open(args.port_file + ".part", "w") as file:
        file.write(str(server.server_address[1]))
    os.replace(args.port_file + ".part", args.port_file)
    server.serve_forever()


if __name__ == "__main__":
    main()
