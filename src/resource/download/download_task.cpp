/*
 * Fills pooled download tasks, numbers them from 1 up within the process, and empties them for
 * their next use.
 */
#include "resource/download/download_task.h"

#include "base/reference_pool.h"
#include "base/utility/text.h"

namespace QL::Download {

Pooled<DownloadTask> DownloadTask::Create(Order order, DownloadOptions options) {
    static int s_Serial = 0;
    auto task = ReferencePool::Acquire<DownloadTask>();
    // The expected length that counts is the order's; the one in the options is not read here.
    task->Initialize(++s_Serial, std::move(options.tag), options.priority,
                     std::move(options.userData));
    task->m_Order = std::move(order);
    return task;
}

void DownloadTask::Clear() {
    TaskBase::Clear();
    m_Order = {};
    m_Status = DownloadTaskStatus::Todo;
}

std::string PartialPathOf(std::string_view downloadPath) {
    return Utility::Text::Format("{0}.download", downloadPath);
}

}  // namespace QL::Download
