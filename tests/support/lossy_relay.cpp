#include "support/lossy_relay.hpp"

#include <cstring>
#include <string_view>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace kel::test {

namespace {

int connectLoopback(int port) {
    int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(static_cast<uint16_t>(port));
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

bool sendAll(int fd, const char* p, size_t n) {
    while (n > 0) {
        ssize_t w = ::send(fd, p, n, MSG_NOSIGNAL);
        if (w <= 0) return false;
        p += w;
        n -= static_cast<size_t>(w);
    }
    return true;
}

// A client packet carrying the text-protocol command COMMIT (COM_QUERY is byte 0x03).
bool isCommit(std::string_view chunk) { return chunk.size() >= 11 && chunk.substr(4, 7) == "\x03" "COMMIT"; }

}  // namespace

LossyRelay::LossyRelay(int serverPort) : serverPort_(serverPort) {
    listenFd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(listenFd_, reinterpret_cast<sockaddr*>(&a), sizeof a);
    ::listen(listenFd_, 64);
    socklen_t len = sizeof a;
    ::getsockname(listenFd_, reinterpret_cast<sockaddr*>(&a), &len);
    port_ = ntohs(a.sin_port);
    acceptor_ = std::thread([this] { acceptLoop(); });
}

LossyRelay::~LossyRelay() {
    stopping_ = true;
    ::shutdown(listenFd_, SHUT_RDWR);
    acceptor_.join();
    ::close(listenFd_);
    std::lock_guard lk(mu_);
    for (auto& t : pumps_) t.join();
}

void LossyRelay::acceptLoop() {
    while (!stopping_) {
        int client = ::accept4(listenFd_, nullptr, nullptr, SOCK_CLOEXEC);
        if (client < 0) return;
        std::lock_guard lk(mu_);
        pumps_.emplace_back([this, client] { relay(client); });
    }
}

void LossyRelay::relay(int client) {
    auto dark = [this] { return dark_ && lost_ > 0; };
    int server = dark() ? -1 : connectLoopback(serverPort_);
    if (server < 0) {
        ::close(client);
        return;
    }
    char buf[65536];
    bool dropAnswer = false;
    while (!stopping_ && !dark()) {
        pollfd fds[2] = {{client, POLLIN, 0}, {server, POLLIN, 0}};
        if (::poll(fds, 2, 200) < 0) break;
        if (fds[0].revents) {
            ssize_t n = ::recv(client, buf, sizeof buf, 0);
            if (n <= 0) break;
            if (isCommit(std::string_view(buf, static_cast<size_t>(n))) && armed_.exchange(false)) dropAnswer = true;
            if (!sendAll(server, buf, static_cast<size_t>(n))) break;
        }
        if (fds[1].revents) {
            ssize_t n = ::recv(server, buf, sizeof buf, 0);
            if (n <= 0) break;
            if (dropAnswer) {
                // The server has committed and answered: the program never hears of it.
                ++lost_;
                break;
            }
            if (!sendAll(client, buf, static_cast<size_t>(n))) break;
        }
    }
    ::close(client);
    ::close(server);
}

}  // namespace kel::test
