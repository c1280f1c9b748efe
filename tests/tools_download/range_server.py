#!/usr/bin/env python3
"""A loopback HTTP server for the downloader tests: serves one file of
--size bytes (byte i is i % 251) at any path, with HEAD and open-ended
Range requests. Prints "PORT <n>", then one line per request:
"<METHOD> <range or ->". --no-length leaves Content-Length out of HEAD;
--chunk-delay-ms paces the body in 64 KiB chunks.

--mode makes it misbehave on GET:
  ignore-range    always 200 with the whole file
  wrong-start     a ranged request gets a 206 that starts 1000 bytes early
  unsatisfiable   a ranged request from past 0 gets a 416
  short-body      announces the rest, sends half of it, closes
  cut-once        the first GET closes after --cut-at bytes of body
  other-total     a 206 whose Content-Range names another total
  extra-bytes     a 206 that sends 5000 bytes more than the file (no length)
"""
import argparse, http.server, socket, sys, time

def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--size", type=int, required=True)
    ap.add_argument("--no-length", action="store_true")
    ap.add_argument("--chunk-delay-ms", type=float, default=0)
    ap.add_argument("--mode", default="")
    ap.add_argument("--cut-at", type=int, default=0)
    args = ap.parse_args()
    body = bytes(i % 251 for i in range(args.size))
    state = {"gets": 0}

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

        def send_body(self, part, limit=None):
            sent = 0
            try:
                # Slow enough that a segment limit is seen mid-transfer.
                for i in range(0, len(part), 65536):
                    chunk = part[i:i + 65536]
                    if limit is not None and sent + len(chunk) > limit:
                        chunk = chunk[:limit - sent]
                    self.wfile.write(chunk)
                    self.wfile.flush()
                    sent += len(chunk)
                    if limit is not None and sent >= limit:
                        break
                    if args.chunk_delay_ms:
                        time.sleep(args.chunk_delay_ms / 1000.0)
            except (BrokenPipeError, ConnectionResetError):
                pass

        def cut(self):
            self.close_connection = True
            try:
                self.wfile.flush()
                self.connection.shutdown(socket.SHUT_RDWR)
            except OSError:
                pass

        def do_GET(self):
            self.note()
            state["gets"] += 1
            rng = self.headers.get("Range")
            start = 0
            if rng and rng.startswith("bytes=") and rng.endswith("-"):
                start = int(rng[6:-1])
            mode = args.mode
            if mode == "ignore-range":
                rng, start = None, 0
            if mode == "unsatisfiable" and rng and start > 0:
                self.send_response(416)
                self.send_header("Content-Range", "bytes */%d" % len(body))
                self.send_header("Content-Length", "0")
                self.end_headers()
                return
            if mode == "wrong-start" and rng and start > 0:
                start = max(0, start - 1000)
            part = body[start:]
            total = len(body) + (7 if mode == "other-total" else 0)
            self.send_response(206 if rng else 200)
            if mode == "extra-bytes":
                part = part + bytes(5000)
                self.send_header("Connection", "close")
            else:
                self.send_header("Content-Length", str(len(part)))
            if rng:
                self.send_header("Content-Range", "bytes %d-%d/%d" % (start, len(body) - 1, total))
            self.end_headers()
            if mode == "short-body":
                self.send_body(part, len(part) // 2)
                self.cut()
            elif mode == "cut-once" and state["gets"] == 1:
                self.send_body(part, args.cut_at)
                self.cut()
            else:
                self.send_body(part)
                if mode == "extra-bytes":
                    self.cut()

    srv = http.server.ThreadingHTTPServer(("127.0.0.1", 0), Handler)
    srv.timeout = 60
    print("PORT %d" % srv.server_address[1], flush=True)
    srv.serve_forever()

if __name__ == "__main__":
    main()
