/*
 * Works out a download speed over a sliding window. Recorded bytes gather in nodes, oldest first,
 * which age with each update and drop out at the record interval; the speed is the sum of the rest
 * over the time covered.
 */
#include "resource/download/download_counter.h"

#include <algorithm>

#include "base/framework_exception.h"

namespace QL::Download {

DownloadCounter::DownloadCounter(float updateInterval, float recordInterval) {
    SetUpdateInterval(updateInterval);
    SetRecordInterval(recordInterval);
}

void DownloadCounter::SetUpdateInterval(float seconds) {
    m_UpdateInterval =
        seconds > 0 ? seconds : throw FrameworkException("Update interval is invalid.");
    Reset();
}

void DownloadCounter::SetRecordInterval(float seconds) {
    m_RecordInterval =
        seconds > 0 ? seconds : throw FrameworkException("Record interval is invalid.");
    Reset();
}

void DownloadCounter::RecordDeltaLength(std::int64_t deltaLength) {
    if (deltaLength <= 0) {
        return;
    }
    // Bytes share a node until it is one update interval old, so intervals of 1 and 10 seconds
    // keep about ten nodes, however many chunks arrive.
    if (auto* newest = m_Nodes.Last(); newest && newest->Value().elapseSeconds < m_UpdateInterval) {
        newest->Value().deltaLength += deltaLength;
    } else {
        m_Nodes.AddLast({.deltaLength = deltaLength});
    }
}

void DownloadCounter::Update(float /*elapseSeconds*/, float realElapseSeconds) {
    if (m_Nodes.Count() == 0) {
        return;
    }
    // Grows only up to the window, so 3 MB in the first 2 seconds count as 1.5 MB/s, not as 0.3.
    m_Accumulator = std::min(m_Accumulator + realElapseSeconds, m_RecordInterval);
    m_TimeLeft -= realElapseSeconds;

    std::int64_t total = 0;
    for (auto* next = m_Nodes.First(); next;) {
        auto* node = std::exchange(next, next->Next());
        node->Value().elapseSeconds += realElapseSeconds;
        if (node->Value().elapseSeconds >= m_RecordInterval) {
            m_Nodes.Remove(node);
        } else {
            total += node->Value().deltaLength;
        }
    }

    // Without the reset the last speed would stay, since an empty list ends the update early.
    if (m_Nodes.Count() == 0) {
        Reset();
    } else if (m_TimeLeft <= 0) {
        m_CurrentSpeed = m_Accumulator > 0 ? static_cast<float>(total) / m_Accumulator : 0;
        m_TimeLeft += m_UpdateInterval;
    }
}

void DownloadCounter::Reset() {
    m_Nodes.Clear();
    m_CurrentSpeed = 0;
    m_Accumulator = 0;
    m_TimeLeft = 0;
}

}  // namespace QL::Download
