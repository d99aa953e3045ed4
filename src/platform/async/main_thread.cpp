#include "platform/async/main_thread.h"

#include <condition_variable>
#include <mutex>
#include <vector>

#include "platform/runtime/console.h"

namespace QL::Platform::MainThread {
namespace {

struct Queue {
    std::mutex mutex;
    std::condition_variable posted;
    std::vector<std::function<void()>> actions;
};

Queue& TheQueue() {
    static auto& s_Queue = *new Queue;
    return s_Queue;
}

}  // namespace

void Post(std::function<void()> action) {
    Queue& queue = TheQueue();
    const std::scoped_lock lock(queue.mutex);
    queue.actions.push_back(std::move(action));
    queue.posted.notify_one();
}

bool WaitForPosted(std::chrono::steady_clock::time_point deadline) {
    Queue& queue = TheQueue();
    std::unique_lock lock(queue.mutex);
    return queue.posted.wait_until(lock, deadline, [&] { return !queue.actions.empty(); });
}

void RunPosted() {
    std::vector<std::function<void()>> actions;
    {
        Queue& queue = TheQueue();
        const std::scoped_lock lock(queue.mutex);
        actions.swap(queue.actions);
    }
    for (const auto& action : actions) {
        Console::Guard(action);
    }
}

}  // namespace QL::Platform::MainThread
