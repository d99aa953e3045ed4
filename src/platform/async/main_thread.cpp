#include "platform/async/main_thread.h"

#include <mutex>
#include <vector>

#include "platform/runtime/console.h"

namespace QL::Platform::MainThread {
namespace {

struct Queue {
    std::mutex mutex;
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
