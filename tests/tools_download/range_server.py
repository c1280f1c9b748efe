#!/usr/bin/env python3
"""A loopback HTTP server for the downloader tests: serves one file of
--size bytes (byte i is i % 251) at any path, with HEAD and open-ended
Range requests. Prints "PORT <n>", then one line per request:
"<METHOD> <range or ->". --no-length leaves Content-Length out of HEAD; --chunk-delay-ms paces
the body in 64 KiB chunks.
"""
import argparse, http.server, sys, time

def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--size", type=int, required=True)
    ap.add_argument("--no-length", action="store_true")
    ap.add_argument("--chunk-delay-ms", type=float, default=0)
    args = ap.parse_args()
    body = bytes(i % 251 for i in range(args.size))

    class Handler(http.server.BaseHTTPRequestHandler):
        protocol_version = "HTTP/1.1"

        def log_message(self, *a):
            pass

        def note(self):
            sys.stdout.write("%s %s\n" % (self.command, self.headers.get("Range", "-")))
            sys.stdout.flush()

        def do_HEAD(self):
            self.note()
            self.send_response(200)
            if not args.no_length:
                self.send_header("Content-Length", str(len(body)))
            self.send_header("Accept-Ranges", "bytes")
            self.end_headers()

        def do_GET(self):
            self.note()
            rng = self.headers.get("Range")
            start = 0
            if rng and rng.startswith("bytes=") and rng.endswith("-"):
                start = int(rng[6:-1])
            part = body[start:]
            self.send_response(206 if rng else 200)
            self.send_header("Content-Length", str(len(part)))
            if rng:
                self.send_header("Content-Range", "bytes %d-%d/%d" % (start, len(body) - 1, len(body)))
            self.end_headers()
            try:
                # Slow enough that a segment limit is seen mid-transfer.
                for i in range(0, len(part), 65536):
                    self.wfile.write(part[i:i + 65536])
                    self.wfile.flush()
                    if args.chunk_delay_ms:
                        time.sleep(args.chunk_delay_ms / 1000.0)
            except (BrokenPipeError, ConnectionResetError):
                pass

    srv = http.server.ThreadingHTTPServer(("127.0.0.1", 0), Handler)
    srv.timeout = 60
    print("PORT %d" % srv.server_address[1], flush=True)
    srv.serve_forever()

if __name__ == "__main__":
    main()
