#include "platform/scene/durable_state.h"

#include <algorithm>
#include <utility>
#include <vector>

#include "platform/runtime/composite_format.h"
#include "platform/runtime/console.h"

namespace QL::Platform {
namespace {

/// About a second at 30 frames a second.
constexpr int LongestWait = 31;

std::vector<DurableState*>& States() {
    static auto& s_States = *new std::vector<DurableState*>;
    return s_States;
}

}  // namespace

DurableState::DurableState(std::string what, std::function<void()> write)
    : m_What(std::move(what)), m_Write(std::move(write)) {
    States().push_back(this);
}

DurableState::~DurableState() {
    std::erase(States(), this);
}

bool DurableState::Write() {
    // Cleared first, so that a change that the write itself makes is not lost.
    m_IsPending = false;
    try {
        m_Write();
    } catch (const std::exception& error) {
        m_IsPending = true;
        if (m_Failures++ == 0) {
            Console::Warning(Format("The {0} can not be saved: {1}", m_What, error.what()));
        }
        m_FramesToWait = std::min((1 << std::min(m_Failures - 1, 5)) - 1, LongestWait);
        return false;
    }
    if (std::exchange(m_Failures, 0) > 0) {
        Console::Log(Format("The {0} are saved again.", m_What));
    }
    m_FramesToWait = 0;
    return true;
}

void DurableState::WritePending() {
    // By index, and without a copy, which would cost every frame an allocation. A write may add a
    // state, which is then written too, or remove one, and another may then wait for the next
    // frame.
    const std::vector<DurableState*>& states = States();
    for (std::size_t i = 0; i < states.size(); ++i) {
        DurableState& state = *states[i];
        if (!state.m_IsPending) {
            continue;
        }
        if (state.m_FramesToWait > 0) {
            --state.m_FramesToWait;
            continue;
        }
        state.Write();
    }
}

}  // namespace QL::Platform
