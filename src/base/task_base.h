#pragma once

#include <any>
#include <cstdint>
#include <optional>
#include <string>

#include "base/reference.h"

namespace QL {

/// Groups tasks. Having no tag is a group of its own, apart from the empty tag.
using TaskTag = std::optional<std::string>;

/// The record of one task in a TaskPool.
class TaskBase : public IReference {
public:
    static constexpr int DefaultPriority = 0;

    [[nodiscard]] int SerialId() const { return m_SerialId; }
    [[nodiscard]] const TaskTag& Tag() const { return m_Tag; }

    /// Higher starts first.
    [[nodiscard]] int Priority() const { return m_Priority; }
    [[nodiscard]] const std::any& UserData() const { return m_UserData; }
    [[nodiscard]] virtual std::string Description() const { return {}; }

    /// The agent sets it once the task has ended, well or badly.
    [[nodiscard]] bool Done() const { return m_Done; }
    void SetDone(bool done) { m_Done = done; }

    void Initialize(int serialId, TaskTag tag, int priority, std::any userData);
    void Clear() override;

protected:
    TaskBase() = default;

private:
    int m_SerialId = 0;
    TaskTag m_Tag;
    int m_Priority = DefaultPriority;
    std::any m_UserData;
    bool m_Done = false;
};

enum class TaskStatus : std::uint8_t {
    Todo,
    Doing,
    /// Ended, but not yet collected by the pool's next update.
    Done,
};

/// A copy of what there was to know about a task. Every read of an invalid one throws.
class TaskInfo {
public:
    TaskInfo() = default;
    TaskInfo(int serialId, TaskTag tag, int priority, std::any userData, TaskStatus status,
             std::string description);

    [[nodiscard]] bool IsValid() const { return m_Data.has_value(); }
    [[nodiscard]] int SerialId() const { return Checked().serialId; }
    [[nodiscard]] const TaskTag& Tag() const { return Checked().tag; }
    [[nodiscard]] int Priority() const { return Checked().priority; }
    [[nodiscard]] const std::any& UserData() const { return Checked().userData; }
    [[nodiscard]] TaskStatus Status() const { return Checked().status; }
    [[nodiscard]] const std::string& Description() const { return Checked().description; }

private:
    struct Data {
        int serialId;
        TaskTag tag;
        int priority;
        std::any userData;
        TaskStatus status;
        std::string description;
    };

    [[nodiscard]] const Data& Checked() const;

    std::optional<Data> m_Data;
};

}  // namespace QL
