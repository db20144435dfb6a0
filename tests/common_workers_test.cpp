// The worker pool the front doors run the page's operations on.
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

#include <gtest/gtest.h>

#include "common/workers.hpp"

namespace kel {
namespace {

using namespace std::chrono_literals;

// A flag tasks wait for, with a limit so a fault fails the test instead of hanging it.
class Signal {
public:
    void set() {
        {
            std::lock_guard lk(mu_);
            on_ = true;
        }
        cv_.notify_all();
    }
    bool wait() {
        std::unique_lock lk(mu_);
        return cv_.wait_for(lk, 10s, [this] { return on_; });
    }

private:
    std::mutex mu_;
    std::condition_variable cv_;
    bool on_ = false;
};

TEST(WorkerPool, RunsAsManyTasksAtOnceAsItHasThreads) {
    for (size_t n : {1u, 3u, 8u}) {
        SCOPED_TRACE(n);
        WorkerPool pool(n);
        std::atomic<size_t> started{0}, met{0}, ended{0};
        Signal all, done;
        for (size_t i = 0; i < n; ++i) {
            pool.submit([&] {
                if (++started == n) all.set();
                // Every task waits for the others: only n tasks running together get past this.
                if (all.wait()) ++met;
                if (++ended == n) done.set();
            });
        }
        ASSERT_TRUE(done.wait());
        EXPECT_EQ(met.load(), n);
    }
}

TEST(WorkerPool, StopLetsTheRunningTaskFinishAndTakesNoMore) {
    WorkerPool pool(1);
    Signal running, release;
    std::atomic<bool> finished{false}, finishedWhenStopped{false};
    pool.submit([&] {
        running.set();
        release.wait();
        finished = true;
    });
    ASSERT_TRUE(running.wait());
    std::thread stopper([&] {
        pool.stop();
        finishedWhenStopped = finished.load();
    });
    release.set();
    stopper.join();
    EXPECT_TRUE(finishedWhenStopped);

    std::atomic<bool> late{false};
    pool.submit([&] { late = true; });
    pool.stop();  // a second stop does nothing
    EXPECT_FALSE(late);
}

}  // namespace
}  // namespace kel
