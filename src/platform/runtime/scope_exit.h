#pragma once

#include <utility>

namespace QL::Platform {

/// Runs an action when its scope is left, by whatever way. The action must not throw.
template <class Action>
class [[nodiscard]] ScopeExit {
public:
    explicit ScopeExit(Action action) : m_Action(std::move(action)) {}
    ScopeExit(const ScopeExit&) = delete;
    ScopeExit& operator=(const ScopeExit&) = delete;
    ~ScopeExit() { m_Action(); }

private:
    Action m_Action;
};

}  // namespace QL::Platform
