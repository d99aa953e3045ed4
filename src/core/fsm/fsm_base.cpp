#include "core/fsm/fsm_base.h"

#include <algorithm>

#include "base/type_name_pair.h"
#include "base/utility/text.h"
#include "platform/runtime/scope_exit.h"

namespace QL::Fsm {
namespace {

using Platform::Type;
using Utility::Text::Format;

std::string_view CheckedDataName(std::string_view name) {
    return name.empty() ? throw FrameworkException("Data name is invalid.") : name;
}

}  // namespace

std::string FsmBase::FullName() const {
    return TypeNamePair(OwnerType(), m_Name).ToString();
}

std::string_view FsmBase::CurrentStateName() const {
    return m_CurrentState ? Platform::DynamicTypeOf(*m_CurrentState).FullName()
                          : std::string_view();
}

void FsmBase::Open(std::string_view name, void* owner) {
    m_Name = name;
    m_Owner = owner;
    m_IsDestroyed = false;
}

void FsmBase::AddState(std::unique_ptr<FsmStateBase> state) {
    if (!state) {
        throw FrameworkException("FSM states is invalid.");
    }
    if (m_IsDestroyed) {
        return;
    }
    const Type& type = Platform::DynamicTypeOf(*state);
    if (std::ranges::count(m_States, &type, &TypedState::type) > 0) {
        throw FrameworkException(
            Format("FSM '{0}' state '{1}' is already exist.", FullName(), type));
    }
    m_States.push_back({&type, std::move(state)});
    m_States.back().state->Init(*this);
}

FsmStateBase* FsmBase::FindState(const Type& stateType) const {
    const auto found = std::ranges::find(m_States, &stateType, &TypedState::type);
    if (found != m_States.end()) {
        return found->state.get();
    }
    if (!StateBaseType().IsAssignableFrom(stateType)) {
        throw FrameworkException(Format("State type '{0}' is invalid.", stateType));
    }
    return nullptr;
}

void FsmBase::Start(const Type& stateType) {
    if (IsRunning()) {
        throw FrameworkException("FSM is running, can not start again.");
    }
    FsmStateBase* state = FindState(stateType);
    if (!state) {
        throw FrameworkException(Format("FSM '{0}' can not start state '{1}' which is not exist.",
                                        FullName(), stateType));
    }
    Enter(*state);
}

void FsmBase::Update(float elapseSeconds, float realElapseSeconds) {
    if (m_CurrentState) {
        m_CurrentStateTime += elapseSeconds;
        m_CurrentState->Update(*this, elapseSeconds, realElapseSeconds);
    }
}

void FsmBase::ChangeState(const Type& stateType) {
    FsmStateBase* state = FindState(stateType);
    CheckRunning();
    if (!state) {
        throw FrameworkException(Format(
            "FSM '{0}' can not change state to '{1}' which is not exist.", FullName(), stateType));
    }
    {
        const bool wasLeaving = std::exchange(m_IsLeaving, true);
        const Platform::ScopeExit left([&] { m_IsLeaving = wasLeaving; });
        m_CurrentState->Leave(*this, false);
    }
    if (!m_IsDestroyed) {
        Enter(*state);
    }
}

bool FsmBase::ChangeState(std::string_view stateTypeName) {
    if (stateTypeName.empty()) {
        throw std::invalid_argument("stateTypeName");
    }
    CheckRunning();
    const auto found = std::ranges::find_if(m_States, [&](const TypedState& candidate) {
        return candidate.type->Name().ends_with(stateTypeName);
    });
    if (found == m_States.end()) {
        return false;
    }
    ChangeState(*found->type);
    return true;
}

void FsmBase::CheckRunning() const {
    if (!IsRunning() || m_IsShuttingDown) {
        throw FrameworkException("Current state is invalid.");
    }
}

void FsmBase::Enter(FsmStateBase& state) {
    m_CurrentState = &state;
    m_CurrentStateTime = 0;
    state.Enter(*this);
}

bool FsmBase::HasData(std::string_view name) const {
    return m_Datas.Contains(CheckedDataName(name));
}

Variable* FsmBase::GetData(std::string_view name) const {
    const Pooled<Variable>* data = m_Datas.Find(CheckedDataName(name));
    return data ? data->get() : nullptr;
}

void FsmBase::SetData(std::string_view name, Pooled<Variable> data) {
    Pooled<Variable>* stored = m_Datas.Find(CheckedDataName(name));
    if (!stored) {
        m_Datas.Add(std::string(name), std::move(data));
    } else if (*stored == data) {
        // A second owner of what is stored already must not release it.
        std::ignore = data.release();
    } else {
        *stored = std::move(data);
    }
}

bool FsmBase::RemoveData(std::string_view name) {
    return m_Datas.Take(CheckedDataName(name)).has_value();
}

void FsmBase::Shutdown() {
    if (m_IsDestroyed || std::exchange(m_IsShuttingDown, true)) {
        return;
    }
    const Platform::ScopeExit finish([this] {
        m_IsDestroyed = true;
        m_IsShuttingDown = false;
        m_CurrentState = nullptr;
        m_CurrentStateTime = 0;
        m_Owner = nullptr;
        m_Name.clear();
        m_EndedStates = std::exchange(m_States, {});
        for (const TypedState& ended : m_EndedStates) {
            ended.state->Expire();
        }
        m_Datas.Clear();
    });
    if (m_CurrentState && !m_IsLeaving) {
        m_CurrentState->Leave(*this, true);
    }
    // By index: a state may add others even now.
    for (int i = 0; i < FsmStateCount(); ++i) {
        StateAt(i).Destroy(*this);
    }
}

void FsmBase::Clear() {
    Shutdown();
    m_EndedStates.clear();
    m_Datas.Clear();
}

}  // namespace QL::Fsm
