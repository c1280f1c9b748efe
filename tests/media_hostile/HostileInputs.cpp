/*
 * Builds the awkward media sources the tests feed to a decoder and measures what they cost in
 * memory. The PNG is written to disk in one call, while the FIFO and the HTTP server keep a thread
 * running for the life of their object. Those threads never block for long: they use non-blocking
 * writes and short waits, so they soon see the atomic stop flag. Destructors set that flag, join,
 * and only then close descriptors, so no thread touches a closed or reused one.
 */
#include "HostileInputs.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zlib.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <random>
#include <sstream>
#include <vector>

namespace hostile {

namespace {

// Most significant byte first, as PNG requires: 16000 (0x3E80) becomes 00 00 3E 80.
void put32(std::string& s, uint32_t v) {
    for (int shift : {24, 16, 8, 0}) s.push_back(char((v >> shift) & 0xff));
}

// The length counts only the data, but the CRC covers the type as well, so both are joined before
// hashing. IEND thus has length 0 and still a CRC over its four letters.
void chunk(std::string& png, const char* type, const std::string& data) {
    put32(png, uint32_t(data.size()));
    std::string body = std::string(type, 4) + data;
    png += body;
    put32(png, uint32_t(crc32(0, reinterpret_cast<const Bytef*>(body.data()), uInt(body.size()))));
}

// The field includes its colon; n + 1 also skips the tab after it, and stoll stops before the "
// kB" suffix. Gives -1 when no line matches.
std::int64_t statusKb(const char* field) {
    std::ifstream in("/proc/self/status");
    std::string line;
    size_t n = std::strlen(field);
    while (std::getline(in, line))
        if (line.compare(0, n, field) == 0) return std::stoll(line.substr(n + 1));
    return -1;
}

}  // namespace

bool writeBlackPng(const std::string& path, int width, int height) {
    std::string png = "\x89PNG\r\n\x1a\n";
    std::string ihdr;
    put32(ihdr, uint32_t(width));
    put32(ihdr, uint32_t(height));
    // The explicit length keeps the zero bytes, which would otherwise end the string early.
    ihdr += std::string("\x08\x00\x00\x00\x00", 5);  // 8-bit grey, deflate, no filter, no interlace
    chunk(png, "IHDR", ihdr);
    z_stream z{};
    if (deflateInit(&z, 1) != Z_OK) return false;
    std::vector<unsigned char> row(size_t(width) + 1, 0);  // filter byte 0, then black
    std::vector<unsigned char> out(1 << 16);
    std::string idat;
    // One row is compressed again and again, so the raw image (about 256 MB at 16000 x 16000) is
    // never held in memory.
    for (int y = 0; y < height; ++y) {
        z.next_in = row.data();
        z.avail_in = uInt(row.size());
        int flush = y + 1 == height ? Z_FINISH : Z_NO_FLUSH;
        // A full output buffer may mean more is pending, so deflate runs again until it leaves
        // room.
        do {
            z.next_out = out.data();
            z.avail_out = uInt(out.size());
            deflate(&z, flush);
            idat.append(reinterpret_cast<char*>(out.data()), out.size() - z.avail_out);
        } while (z.avail_out == 0);
    }
    deflateEnd(&z);
    chunk(png, "IDAT", idat);
    chunk(png, "IEND", "");
    std::ofstream f(path, std::ios::binary);
    f << png;
    return bool(f);
}

PeakMemory::PeakMemory() {
    // The temporary stream closes at the end of this statement, so the reset happens before the
    // baseline is read.
    std::ofstream("/proc/self/clear_refs") << "5";  // resets VmHWM to the current size
    baseline_ = statusKb("VmRSS:") * 1024;
}

std::int64_t PeakMemory::riseBytes() const { return statusKb("VmHWM:") * 1024 - baseline_; }

Fifo::Fifo(std::string path, bool feedForever) : path_(std::move(path)) {
    // mkfifo fails if the path already exists.
    std::remove(path_.c_str());
    ok_ = ::mkfifo(path_.c_str(), 0600) == 0;
    if (!ok_ || !feedForever) return;
    // Our own write end (read-write, so the open does not wait for a reader).
    writer_ = ::open(path_.c_str(), O_RDWR | O_NONBLOCK);
    ok_ = writer_ >= 0;
    if (!ok_) return;
    feeder_ = std::thread([this] {
        std::mt19937 rng(11);
        std::string noise(4096, '\0');
        auto until = std::chrono::steady_clock::now() + std::chrono::seconds(60);  // watchdog
        while (!stop_ && std::chrono::steady_clock::now() < until) {
            // Fresh noise each round; when the pipe is full (EAGAIN) the block is dropped and the
            // loop goes on to check the stop flag.
            for (auto& c : noise) c = char(rng());
            if (::write(writer_, noise.data(), noise.size()) < 0 && errno != EAGAIN) break;
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    });
}

Fifo::~Fifo() {
    stop_ = true;
    if (feeder_.joinable()) feeder_.join();
    if (writer_ >= 0) ::close(writer_);
    std::remove(path_.c_str());
}

LoopbackServer::LoopbackServer(Mode mode) : mode_(mode) {
    listener_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (listener_ < 0) return;
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof addr;
    // The port was left 0, so the kernel picks a free one and getsockname reads it back. On
    // failure port_ stays 0, which makes ok() false, and no thread starts.
    if (::bind(listener_, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 || ::listen(listener_, 16) != 0 ||
        ::getsockname(listener_, reinterpret_cast<sockaddr*>(&addr), &len) != 0)
        return;
    port_ = ntohs(addr.sin_port);
    thread_ = std::thread([this] { serve(); });
}

LoopbackServer::~LoopbackServer() {
    stop_ = true;
    if (thread_.joinable()) thread_.join();
    if (listener_ >= 0) ::close(listener_);
}

std::string LoopbackServer::url(const std::string& path) const {
    return "http://127.0.0.1:" + std::to_string(port_) + path;
}

void LoopbackServer::serve() {
    std::vector<int> clients;
    std::mt19937 rng(5);
    std::string noise(16384, '\0');
    auto until = std::chrono::steady_clock::now() + std::chrono::seconds(120);  // watchdog
    while (!stop_ && std::chrono::steady_clock::now() < until) {
        // The 1 ms timeout bounds the wait, so the stop flag is noticed without any connection.
        pollfd p{listener_, POLLIN, 0};
        if (::poll(&p, 1, 1) > 0) {
            int c = ::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
            if (c >= 0) {
                // Kept open until serve() ends, so a client of the silent mode waits instead of
                // seeing a close.
                clients.push_back(c);
                if (mode_ == Mode::Endless) {
                    // With no Content-Length, the body lasts until the connection closes.
                    std::string head = "HTTP/1.1 200 OK\r\nContent-Type: video/mp4\r\nConnection: close\r\n\r\n";
                    (void)::send(c, head.data(), head.size(), MSG_NOSIGNAL);
                }
            }
        }
        if (mode_ != Mode::Endless) continue;
        // As fast as the reader takes it: a full or closed socket just drops the rest.
        for (int c : clients) {
            for (auto& ch : noise) ch = char(rng());
            // The same block is resent until send reports a full or closed socket; MSG_NOSIGNAL
            // turns a closed peer into an error instead of a SIGPIPE that would kill the process.
            ssize_t n = 0;
            while (!stop_ && (n = ::send(c, noise.data(), noise.size(), MSG_NOSIGNAL)) > 0) sent_ += n;
        }
    }
    for (int c : clients) ::close(c);
}

}  // namespace hostile
