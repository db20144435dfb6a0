/*
 * Gives each accepted client its own thread and its own connection to the database server, copying
 * bytes both ways. The acceptor and pump threads share the armed, dark, lost and stopping flags as
 * atomics, and mu_ guards pumps_. Once armed, the relay marks the next client chunk that begins
 * with a COMMIT packet, swallows the server's next reply on that connection and closes both
 * sockets.
 */
#include "support/lossy_relay.hpp"

#include <chrono>
#include <cstring>
#include <string_view>

namespace kel::test {

namespace {

platform::Socket connectLoopback(int port) {
    platform::Socket s = platform::openSocket(AF_INET, SOCK_STREAM, 0, false);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(static_cast<uint16_t>(port));
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // An empty Socket means failure, and relay then drops the client.
    if (!s || ::connect(s.get(), reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) return {};
    return s;
}

bool sendAll(platform::SocketId s, const char* p, size_t n) {
    while (n > 0) {
        const auto w = platform::sendSome(s, p, n);
        // When the buffer is full, it waits up to 200 ms for room and tries again; only an error
        // or a zero-byte send returns false.
        if (w < 0 && platform::wouldBlock(platform::socketError())) {
            pollfd f{s, POLLOUT, 0};
            platform::pollSockets(&f, 1, 200);
            continue;
        }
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
    if (auto l = platform::listenLoopback(0, true)) {
        listener_ = std::move(l->socket);
        port_ = l->port;
    }
    acceptor_ = std::thread([this] { acceptLoop(); });
}

LossyRelay::~LossyRelay() {
    stopping_ = true;
    // Joining the acceptor first means pumps_ stops growing before it is walked; each pump sees
    // stopping_ within one 200 ms poll.
    acceptor_.join();
    std::lock_guard lk(mu_);
    for (auto& t : pumps_) t.join();
}

void LossyRelay::acceptLoop() {
    while (!stopping_) {
        pollfd p{listener_.get(), POLLIN, 0};
        if (platform::pollSockets(&p, 1, 100) <= 0) continue;
        platform::Socket client = platform::acceptConnection(listener_.get());
        if (!client) continue;
        std::lock_guard lk(mu_);
        pumps_.emplace_back([this, c = std::make_shared<platform::Socket>(std::move(client))] { relay(std::move(*c)); });
    }
}

void LossyRelay::relay(platform::Socket client) {
    // Going dark takes effect only after a loss; from then on a new client is closed unanswered
    // when its socket is dropped on return.
    auto dark = [this] { return dark_ && lost_ > 0; };
    if (dark()) return;
    const platform::Socket server = connectLoopback(serverPort_);
    if (!server) return;
    char buf[65536];
    bool dropAnswer = false;
    while (!stopping_ && !dark()) {
        pollfd fds[2] = {{client.get(), POLLIN, 0}, {server.get(), POLLIN, 0}};
        if (platform::pollSockets(fds, 2, 200) < 0) break;
        if (fds[0].revents) {
            const auto n = platform::recvSome(client.get(), buf, sizeof buf);
            if (n < 0 && platform::wouldBlock(platform::socketError())) continue;
            if (n <= 0) break;
            // exchange clears the flag in one step, so only one COMMIT across all connections is
            // picked; the COMMIT is still forwarded, so the server carries it out.
            if (isCommit(std::string_view(buf, static_cast<size_t>(n))) && armed_.exchange(false)) dropAnswer = true;
            if (!sendAll(server.get(), buf, static_cast<size_t>(n))) break;
        }
        if (fds[1].revents) {
            const auto n = platform::recvSome(server.get(), buf, sizeof buf);
            if (n <= 0) break;
            // Whatever the server sends next on this connection counts as the COMMIT's answer;
            // returning closes both sockets.
            if (dropAnswer) {
                // The server has committed and answered: the program never hears of it.
                ++lost_;
                break;
            }
            if (!sendAll(client.get(), buf, static_cast<size_t>(n))) break;
        }
    }
}

}  // namespace kel::test
