#pragma once
// Test support: a loopback relay between the program and the real database server that can lose
// the answer to one COMMIT. The server receives and carries out the commit; the relay waits for its
// answer and then cuts the program's connection instead of passing the answer on, as a network
// fault or a dying server would at the worst moment. Everything else passes through unchanged.
#include <atomic>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "platform/net.hpp"

namespace kel::test {

class LossyRelay {
public:
    explicit LossyRelay(int serverPort);
    ~LossyRelay();
    LossyRelay(const LossyRelay&) = delete;
    LossyRelay& operator=(const LossyRelay&) = delete;

    int port() const { return port_; }
    // The next COMMIT's answer is lost (once).
    void loseNextCommitAnswer() { armed_ = true; }
    // How many answers were lost so far.
    int lost() const { return lost_; }
    // From the lost answer on, every connection through the relay is cut and new ones are dropped,
    // as when the database server itself went away with it.
    void goDarkAfterLoss() { dark_ = true; }

private:
    void acceptLoop();
    void relay(platform::Socket client);
    int serverPort_;
    platform::Socket listener_;
    int port_ = 0;
    std::atomic<bool> armed_{false};
    std::atomic<bool> dark_{false};
    std::atomic<bool> stopping_{false};
    std::atomic<int> lost_{0};
    std::thread acceptor_;
    std::mutex mu_;
    std::vector<std::thread> pumps_;
};

}  // namespace kel::test
