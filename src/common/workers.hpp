#pragma once
// A fixed set of threads that run the tasks handed to them, several at once: the front doors (the
// desktop window and the HTTP bridge) run the page's operations on one, so a slow operation never
// holds up the others or the door itself.
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace kel {

class WorkerPool {
public:
    explicit WorkerPool(size_t threads);
    ~WorkerPool();
    WorkerPool(const WorkerPool&) = delete;
    WorkerPool& operator=(const WorkerPool&) = delete;

    // Queues a task for the next free thread; once stopping, the task is dropped.
    void submit(std::function<void()> task);
    // Lets the running tasks finish, drops the queued ones and joins the threads; a second call
    // does nothing.
    void stop();

private:
    void run();

    std::mutex mu_;
    std::condition_variable cv_;
    std::deque<std::function<void()>> queue_;
    std::vector<std::thread> threads_;
    bool stopping_ = false;
};

}  // namespace kel
