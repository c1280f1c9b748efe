#include "engine/net/NetworkThread.h"

#include <boost/asio/executor_work_guard.hpp>
#include <boost/asio/post.hpp>
#include <openssl/ssl.h>
#include <future>
#include <memory>
#include <mutex>
#include <thread>

#include "engine/core/Log.h"
#include "engine/net/WebSocketSession.h"

namespace engine::net::detail {

namespace asio = boost::asio;

namespace {

struct Network {
    asio::io_context io;
    asio::executor_work_guard<asio::io_context::executor_type> work{io.get_executor()};
    std::promise<void> finished;
    std::future<void> done = finished.get_future();
    std::thread thread;

    Network() {
        thread = std::thread([this] {
            io.run();
            finished.set_value();
        });
    }
};

struct Holder {
    std::mutex mutex;
    std::unique_ptr<Network> network;
    void shutdown(std::chrono::milliseconds bound);
    // Tests and early exits never call shutdownNetwork(): end it here, bounded too.
    ~Holder() { shutdown(std::chrono::seconds(2)); }
};

Holder& holder() {
    // The thread's last sessions free their TLS contexts while the holder
    // ends it at exit, so OpenSSL's own exit-time cleanup must run after that:
    // set OpenSSL up (which registers that cleanup) before the holder exists.
    [[maybe_unused]] static const bool sslReady = OPENSSL_init_ssl(0, nullptr) == 1;
    static Holder h;
    return h;
}

}  // namespace

asio::io_context& networkContext() {
    Holder& h = holder();
    std::lock_guard lock(h.mutex);
    if (!h.network) h.network = std::make_unique<Network>();
    return h.network->io;
}

void shutdownNetwork(std::chrono::milliseconds bound) { holder().shutdown(bound); }

void Holder::shutdown(std::chrono::milliseconds bound) {
    std::unique_ptr<Network> net;
    {
        std::lock_guard lock(mutex);
        net = std::move(network);
    }
    if (!net) return;
    // Without the guard, run() returns once the connections still closing are done.
    Network* n = net.get();
    asio::post(n->io, [n] { n->work.reset(); });
    if (net->done.wait_for(bound) != std::future_status::ready) {
        net->io.stop();
        if (net->done.wait_for(std::chrono::seconds(1)) != std::future_status::ready) {
            Log::warning("WebSocketConnection==>the network thread did not stop; leaving it behind");
            net->thread.detach();
            (void)net.release();  // still in use by that thread
            return;
        }
    }
    net->thread.join();
}

}  // namespace engine::net::detail
