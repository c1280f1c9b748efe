#include "WssProbe.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <openssl/ssl.h>
#include <openssl/x509v3.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

namespace vyrtest {

namespace {

// SSL_read may deliver fewer bytes than asked, so the loop goes on from where it stopped. A closed
// connection, an error or a receive timeout gives false and may leave the buffer partly filled; n
// of 0 succeeds without reading.
bool readExact(SSL* ssl, unsigned char* out, size_t n) {
    size_t got = 0;
    while (got < n) {
        int r = SSL_read(ssl, out + got, int(n - got));
        if (r <= 0) return false;
        got += size_t(r);
    }
    return true;
}

void sendFrame(SSL* ssl, unsigned char opcode, const std::string& payload) {
    std::string frame;
    frame += char(0x80 | opcode);
    if (payload.size() < 126) {
        frame += char(0x80 | payload.size());
    } else {
        // Marker 126 announces a two-byte big-endian length: 300 bytes are sent as 0xfe 0x01 0x2c.
        frame += char(0x80 | 126);
        frame += char((payload.size() >> 8) & 0xff);
        frame += char(payload.size() & 0xff);
    }
    const unsigned char mask[4] = {0x12, 0x34, 0x56, 0x78};
    frame.append(reinterpret_cast<const char*>(mask), 4);
    for (size_t i = 0; i < payload.size(); ++i) frame += char(payload[i] ^ mask[i % 4]);
    SSL_write(ssl, frame.data(), int(frame.size()));
}

}  // namespace

WssExchange WssSendText(int port, const std::string& caFile, const std::string& path, const std::string& message) {
    WssExchange result;
    int fd = socket(AF_INET, SOCK_STREAM, 0);
    timeval tv{10, 0};
    setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_port = htons(uint16_t(port));
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) {
        close(fd);
        result.error = "connect failed";
        return result;
    }
    SSL_CTX* ctx = SSL_CTX_new(TLS_client_method());
    SSL_CTX_set_verify(ctx, SSL_VERIFY_PEER, nullptr);
    SSL_CTX_load_verify_locations(ctx, caFile.c_str(), nullptr);
    SSL* ssl = SSL_new(ctx);
    X509_VERIFY_PARAM_set1_ip_asc(SSL_get0_param(ssl), "127.0.0.1");
    SSL_set_fd(ssl, fd);
    if (SSL_connect(ssl) != 1) {
        result.error = "TLS handshake failed";
    } else {
        std::string upgrade = "GET " + path + " HTTP/1.1\r\nHost: 127.0.0.1:" + std::to_string(port) +
                              "\r\nUpgrade: websocket\r\nConnection: Upgrade\r\n"
                              "Sec-WebSocket-Key: dGhlIHNhbXBsZSBub25jZQ==\r\nSec-WebSocket-Version: 13\r\n\r\n";
        SSL_write(ssl, upgrade.data(), int(upgrade.size()));
        std::string head;
        // Reading single bytes stops exactly after the blank line, so no byte of a following frame
        // is swallowed.
        unsigned char c;
        while (head.find("\r\n\r\n") == std::string::npos && readExact(ssl, &c, 1)) head += char(c);
        // "HTTP/1.1 " is nine characters long, so the status digits start at index 9.
        if (head.size() > 12) result.status = std::atoi(head.c_str() + 9);
        if (result.status == 101) {
            sendFrame(ssl, 0x1, message);
            unsigned char h[2];
            if (readExact(ssl, h, 2)) {
                size_t len = h[1] & 0x7f;
                unsigned char ext[8];
                if (len == 126 && readExact(ssl, ext, 2)) len = (size_t(ext[0]) << 8) | ext[1];
                std::string payload(len, '\0');
                if (readExact(ssl, reinterpret_cast<unsigned char*>(payload.data()), len)) result.reply = payload;
            }
            sendFrame(ssl, 0x8, std::string("\x03\xe8", 2));
        }
        SSL_shutdown(ssl);
    }
    SSL_free(ssl);
    SSL_CTX_free(ctx);
    close(fd);
    return result;
}

}  // namespace vyrtest
