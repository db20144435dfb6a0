#pragma once
// A network receipt printer for the tests: a TCP listener on 127.0.0.1 that keeps every byte it
// receives and answers each status request (DLE EOT n) the way a printer with paper does. It can
// also play a printer that accepts connections and never reads, or one whose paper ran out.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace kel::test {

class FakePrinter {
public:
    enum Mode { Prints, NeverReads, PaperOut };

    explicit FakePrinter(Mode mode = Prints) : mode_(mode) {
        fd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::bind(fd_, reinterpret_cast<sockaddr*>(&a), sizeof a);
        ::listen(fd_, 8);
        socklen_t len = sizeof a;
        ::getsockname(fd_, reinterpret_cast<sockaddr*>(&a), &len);
        port_ = ntohs(a.sin_port);
        thread_ = std::thread([this] { serve(); });
    }
    ~FakePrinter() {
        stop_ = true;
        thread_.join();
        ::close(fd_);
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
        std::vector<int> clients;
        std::map<int, std::string> stream;  // per connection: what it sent so far
        std::map<int, size_t> scanned;      // and how far status requests were looked for
        while (!stop_) {
            std::vector<pollfd> fds{{fd_, POLLIN, 0}};
            if (mode_ != NeverReads)
                for (int c : clients) fds.push_back({c, POLLIN, 0});
            if (::poll(fds.data(), fds.size(), 50) <= 0) continue;
            if (fds[0].revents & POLLIN) {
                int c = ::accept4(fd_, nullptr, nullptr, SOCK_CLOEXEC);
                if (c >= 0) {
                    clients.push_back(c);
                    ++connections_;
                }
            }
            for (size_t i = 1; i < fds.size(); ++i) {
                if (!(fds[i].revents & (POLLIN | POLLHUP))) continue;
                char buf[4096];
                ssize_t n = ::recv(fds[i].fd, buf, sizeof buf, 0);
                if (n <= 0) {
                    stream.erase(fds[i].fd);
                    scanned.erase(fds[i].fd);
                    ::close(fds[i].fd);
                    std::erase(clients, fds[i].fd);
                    continue;
                }
                std::string got(buf, static_cast<size_t>(n));
                {
                    std::lock_guard l(mu_);
                    data_ += got;
                }
                auto& all = stream[fds[i].fd];
                all += got;
                answerStatus(fds[i].fd, all, scanned[fds[i].fd]);
            }
        }
        for (int c : clients) ::close(c);
    }
    // One status byte per DLE EOT n: paper present (0x12), or paper end for n = 4 (0x72).
    void answerStatus(int fd, const std::string& all, size_t& from) {
        for (; from + 2 < all.size(); ++from) {
            if (all[from] != 0x10 || all[from + 1] != 0x04) continue;
            const char answer = mode_ == PaperOut && all[from + 2] == 4 ? 0x72 : 0x12;
            ::send(fd, &answer, 1, MSG_NOSIGNAL);
            from += 2;
        }
    }

    Mode mode_;
    int fd_ = -1;
    int port_ = 0;
    std::atomic<bool> stop_{false};
    std::atomic<int> connections_{0};
    mutable std::mutex mu_;
    std::string data_;
    std::thread thread_;
};

}  // namespace kel::test
