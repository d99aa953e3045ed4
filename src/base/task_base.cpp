#include "base/task_base.h"

#include "base/framework_exception.h"

namespace QL {

void TaskBase::Initialize(int serialId, TaskTag tag, int priority, std::any userData) {
    m_SerialId = serialId;
    m_Tag = std::move(tag);
    m_Priority = priority;
    m_UserData = std::move(userData);
    m_Done = false;
}

void TaskBase::Clear() {
    Initialize(0, std::nullopt, DefaultPriority, {});
}

TaskInfo::TaskInfo(int serialId, TaskTag tag, int priority, std::any userData, TaskStatus status,
                   std::string description)
    : m_Data(Data{serialId, std::move(tag), priority, std::move(userData), status,
                  std::move(description)}) {}

const TaskInfo::Data& TaskInfo::Checked() const {
    if (!m_Data) {
        throw FrameworkException("Data is invalid.");
    }
    return *m_Data;
}

}  // namespace QL
