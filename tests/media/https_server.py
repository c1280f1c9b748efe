# Serves a folder over HTTPS on loopback for the media tests; prints
# "PORT <n>" once listening and exits by itself after a minute.
import functools, http.server, os, ssl, sys, threading

root, cert, key = sys.argv[1:4]


class Quiet(http.server.SimpleHTTPRequestHandler):
    def log_message(self, *args):
        pass


httpd = http.server.ThreadingHTTPServer(("127.0.0.1", 0), functools.partial(Quiet, directory=root))
ctx = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
ctx.load_cert_chain(cert, key)
httpd.socket = ctx.wrap_socket(httpd.socket, server_side=True)
threading.Timer(60, lambda: os._exit(0)).start()
print("PORT %d" % httpd.server_address[1], flush=True)
httpd.serve_forever()
