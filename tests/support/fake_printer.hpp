#pragma once
// A network receipt printer for the tests: a TCP listener on 127.0.0.1 that keeps every byte it
// receives and answers each status request (DLE EOT n) the way a printer with paper does. It can
// also play a printer that accepts connections and never reads, or one whose paper ran out.
#include <atomic>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/net.hpp"

namespace kel::test {

class FakePrinter {
public:
    enum Mode { Prints, NeverReads, PaperOut };

    explicit FakePrinter(Mode mode = Prints) : mode_(mode) {
        if (auto l = platform::listenLoopback(0, true)) {
            listener_ = std::move(l->socket);
            port_ = l->port;
        }
        thread_ = std::thread([this] { serve(); });
    }
    ~FakePrinter() {
        stop_ = true;
        thread_.join();
    }
    FakePrinter(const FakePrinter&) = delete;
    FakePrinter& operator=(const FakePrinter&) = delete;

    int port() const { return port_; }
    std::string address() const { return "127.0.0.1:" + std::to_string(port_); }
    // Every byte received so far, all connections one after the other.
    std::string received() const {
        std::lock_guard l(mu_);
        return data_;
    }
    int connections() const { return connections_; }

private:
    void serve() {
        std::map<platform::SocketId, platform::Socket> clients;
        std::map<platform::SocketId, std::string> stream;  // per connection: what it sent so far
        std::map<platform::SocketId, size_t> scanned;      // and how far status requests were looked for
        while (!stop_) {
            std::vector<pollfd> fds{{listener_.get(), POLLIN, 0}};
            if (mode_ != NeverReads)
                for (const auto& [id, c] : clients) fds.push_back({id, POLLIN, 0});
            if (platform::pollSockets(fds.data(), fds.size(), 50) <= 0) continue;
            if (fds[0].revents & POLLIN) {
                if (platform::Socket c = platform::acceptConnection(listener_.get())) {
                    const platform::SocketId id = c.get();
                    clients.emplace(id, std::move(c));
                    ++connections_;
                }
            }
            for (size_t i = 1; i < fds.size(); ++i) {
                if (!(fds[i].revents & (POLLIN | POLLHUP | POLLERR))) continue;
                const platform::SocketId id = fds[i].fd;
                char buf[4096];
                const auto n = platform::recvSome(id, buf, sizeof buf);
                if (n < 0 && platform::wouldBlock(platform::socketError())) continue;
                if (n <= 0) {
                    stream.erase(id);
                    scanned.erase(id);
                    clients.erase(id);
                    continue;
                }
                std::string got(buf, static_cast<size_t>(n));
                {
                    std::lock_guard l(mu_);
                    data_ += got;
                }
                auto& all = stream[id];
                all += got;
                answerStatus(id, all, scanned[id]);
            }
        }
    }
    // One status byte per DLE EOT n: paper present (0x12), or paper end for n = 4 (0x72).
    void answerStatus(platform::SocketId s, const std::string& all, size_t& from) {
        for (; from + 2 < all.size(); ++from) {
            if (all[from] != 0x10 || all[from + 1] != 0x04) continue;
            const char answer = mode_ == PaperOut && all[from + 2] == 4 ? 0x72 : 0x12;
            platform::sendSome(s, &answer, 1);
            from += 2;
        }
    }

    Mode mode_;
    platform::Socket listener_;
    int port_ = 0;
    std::atomic<bool> stop_{false};
    std::atomic<int> connections_{0};
    mutable std::mutex mu_;
    std::string data_;
    std::thread thread_;
};

}  // namespace kel::test
