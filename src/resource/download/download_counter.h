#pragma once

#include <cstdint>

#include "base/collections/linked_list.h"

namespace QL::Download {

/// Average download speed over the last few seconds. Main thread only.
class DownloadCounter {
public:
    /// Throws FrameworkException unless both intervals are positive.
    DownloadCounter(float updateInterval, float recordInterval);

    /// How often the speed is worked out, and how far back it looks. Setting either starts afresh.
    [[nodiscard]] float UpdateInterval() const { return m_UpdateInterval; }
    void SetUpdateInterval(float seconds);
    [[nodiscard]] float RecordInterval() const { return m_RecordInterval; }
    void SetRecordInterval(float seconds);

    /// Bytes per second; 0 once nothing has arrived for a whole record interval.
    [[nodiscard]] float CurrentSpeed() const { return m_CurrentSpeed; }

    void RecordDeltaLength(std::int64_t deltaLength);
    void Update(float elapseSeconds, float realElapseSeconds);
    void Reset();

private:
    struct DownloadCounterNode {
        std::int64_t deltaLength = 0;
        float elapseSeconds = 0;
    };

    FrameworkLinkedList<DownloadCounterNode> m_Nodes;
    float m_UpdateInterval = 0;
    float m_RecordInterval = 0;
    float m_CurrentSpeed = 0;
    float m_Accumulator = 0;
    float m_TimeLeft = 0;
};

}  // namespace QL::Download
