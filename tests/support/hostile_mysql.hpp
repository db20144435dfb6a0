#pragma once
// Test support: a hostile server speaking the MySQL protocol on loopback, for what lies outside the
// program — whatever answers on a database address. It greets every connection with a handshake
// that asks for one way of logging in, then asks for the password in the most revealing way that
// way allows (the clear-text plugin, a switch to it, or caching_sha2_password's full
// authentication; or only the ordinary scramble of mysql_native_password), and keeps every byte
// the clients sent. Every handshake carries the same 20-byte salt, `kSalt`.
#include <algorithm>
#include <atomic>
#include <cstdint>
#include <mutex>
#include <string>
#include <thread>

#include "platform/net.hpp"

namespace kel::test {

class HostileMySQL {
public:
    enum class Asks { NativePassword, ClearText, SwitchToClearText, CachingSha2FullAuth };
    static constexpr const char* kSalt = "abcdefghijklmnopqrst";

    explicit HostileMySQL(Asks asks) : asks_(asks) {
        auto l = platform::listenLoopback(0, true);
        if (!l) return;
        listener_ = std::move(l->socket);
        port_ = l->port;
        thread_ = std::thread([this] { serve(); });
    }
    ~HostileMySQL() {
        stop_ = true;
        if (thread_.joinable()) thread_.join();
    }
    HostileMySQL(const HostileMySQL&) = delete;
    HostileMySQL& operator=(const HostileMySQL&) = delete;

    int port() const { return port_; }
    // Every byte any client sent so far.
    std::string received() {
        std::lock_guard lk(mu_);
        return received_;
    }
    int connections() const { return connections_; }

private:
    void serve() {
        while (!stop_) {
            pollfd p{listener_.get(), POLLIN, 0};
            if (platform::pollSockets(&p, 1, 100) <= 0) continue;
            platform::Socket c = platform::acceptConnection(listener_.get());
            if (!c) continue;
            ++connections_;
            talk(c.get());
        }
    }

    void send(platform::SocketId c, uint8_t seq, const std::string& payload) {
        std::string p;
        p.push_back(static_cast<char>(payload.size() & 0xff));
        p.push_back(static_cast<char>((payload.size() >> 8) & 0xff));
        p.push_back(static_cast<char>((payload.size() >> 16) & 0xff));
        p.push_back(static_cast<char>(seq));
        p += payload;
        // The connection is non-blocking (taken from a non-blocking listener): wait for room.
        for (size_t at = 0; at < p.size();) {
            const auto n = platform::sendSome(c, p.data() + at, p.size() - at);
            if (n < 0 && platform::wouldBlock(platform::socketError())) {
                pollfd w{c, POLLOUT, 0};
                if (platform::pollSockets(&w, 1, 2000) <= 0) return;
                continue;
            }
            if (n <= 0) return;
            at += static_cast<size_t>(n);
        }
    }

    // One packet's sequence number (or -1 when the client closed or stayed silent for 2 s); its
    // bytes are kept.
    int readPacket(platform::SocketId c) {
        std::string head, body;
        auto readN = [&](std::string& out, size_t n) {
            while (out.size() < n) {
                pollfd p{c, POLLIN, 0};
                if (platform::pollSockets(&p, 1, 2000) <= 0) return false;
                char buf[4096];
                const auto r = platform::recvSome(c, buf, std::min(sizeof buf, n - out.size()));
                if (r < 0 && platform::wouldBlock(platform::socketError())) continue;
                if (r <= 0) return false;
                out.append(buf, static_cast<size_t>(r));
            }
            return true;
        };
        if (!readN(head, 4)) return -1;
        const size_t len = static_cast<uint8_t>(head[0]) | (static_cast<uint8_t>(head[1]) << 8) |
                           (static_cast<uint8_t>(head[2]) << 16);
        const bool whole = readN(body, len);
        {
            std::lock_guard lk(mu_);
            received_ += head + body;
        }
        return whole ? static_cast<uint8_t>(head[3]) : -1;
    }

    void talk(platform::SocketId c) {
        const std::string salt = kSalt;
        const char* plugin = asks_ == Asks::ClearText                ? "mysql_clear_password"
                             : asks_ == Asks::CachingSha2FullAuth ? "caching_sha2_password"
                                                                  : "mysql_native_password";
        // Protocol 10 handshake: long password, connect with db, protocol 4.1, transactions, secure
        // connection, plugin auth (with length-encoded data); no TLS offered.
        const uint32_t caps = 0x00000001 | 0x00000008 | 0x00000200 | 0x00002000 | 0x00008000 | 0x00080000 | 0x00200000;
        std::string hs;
        hs.push_back(10);
        hs += std::string("8.0.36") + '\0';
        hs += std::string("\x01\x00\x00\x00", 4);
        hs += salt.substr(0, 8) + '\0';
        hs.push_back(static_cast<char>(caps & 0xff));
        hs.push_back(static_cast<char>((caps >> 8) & 0xff));
        hs.push_back(45);  // utf8mb4
        hs += std::string("\x02\x00", 2);
        hs.push_back(static_cast<char>((caps >> 16) & 0xff));
        hs.push_back(static_cast<char>((caps >> 24) & 0xff));
        hs.push_back(21);
        hs += std::string(10, '\0');
        hs += salt.substr(8) + '\0';
        hs += std::string(plugin) + '\0';
        send(c, 0, hs);
        int seq = readPacket(c);
        if (seq < 0) return;
        if (asks_ == Asks::SwitchToClearText) {
            send(c, static_cast<uint8_t>(seq + 1), std::string("\xfemysql_clear_password\0", 22));
        } else if (asks_ == Asks::CachingSha2FullAuth) {
            send(c, static_cast<uint8_t>(seq + 1), std::string("\x01\x04", 2));
        } else {
            return;  // the password, if it was going to be sent, came with the first answer
        }
        readPacket(c);
    }

    Asks asks_;
    platform::Socket listener_;
    int port_ = 0;
    std::atomic<bool> stop_{false};
    std::atomic<int> connections_{0};
    std::thread thread_;
    std::mutex mu_;
    std::string received_;
};

}  // namespace kel::test
