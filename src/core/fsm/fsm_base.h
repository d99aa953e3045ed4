#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "base/collections/insertion_ordered_map.h"
#include "base/variable.h"

namespace QL::Fsm {

class FsmBase;

/// A state as its machine sees it, whatever the owner's type. States derive from FsmState.
class FsmStateBase : public Platform::Tracked {
private:
    friend class FsmBase;

    virtual void Init(FsmBase& fsm) = 0;
    virtual void Enter(FsmBase& fsm) = 0;
    virtual void Update(FsmBase& fsm, float elapseSeconds, float realElapseSeconds) = 0;
    virtual void Leave(FsmBase& fsm, bool isShutdown) = 0;
    virtual void Destroy(FsmBase& fsm) = 0;
};

/// A state machine, whatever its owner's type. It owns its states, at most one of each class, and
/// its named data. Failures are FrameworkExceptions. Main thread only.
///
/// A machine may be destroyed from anywhere, its own states included. It and they stay in memory,
/// answering IsDestroyed, until the FSM module's next update.
class FsmBase : public IReference {
public:
    [[nodiscard]] const std::string& Name() const { return m_Name; }
    [[nodiscard]] std::string FullName() const;
    [[nodiscard]] virtual const Platform::Type& OwnerType() const = 0;

    [[nodiscard]] int FsmStateCount() const { return static_cast<int>(m_States.size()); }
    [[nodiscard]] bool IsRunning() const { return m_CurrentState != nullptr; }
    [[nodiscard]] bool IsDestroyed() const { return m_IsDestroyed; }

    /// The full name of the current state's class; empty while not running.
    [[nodiscard]] std::string_view CurrentStateName() const;

    /// Game time since the last change of state.
    [[nodiscard]] float CurrentStateTime() const { return m_CurrentStateTime; }

    void Start(const Platform::Type& stateType);

    template <class TState>
    void Start() {
        Start(Platform::TypeOf<TState>());
    }

    /// States are found by their exact class.
    [[nodiscard]] bool HasState(const Platform::Type& stateType) const {
        return FindState(stateType) != nullptr;
    }

    template <class TState>
    [[nodiscard]] bool HasState() const {
        return HasState(Platform::TypeOf<TState>());
    }

    [[nodiscard]] bool HasData(std::string_view name) const;

    /// Null when absent. Good until the name is set again or removed.
    [[nodiscard]] Variable* GetData(std::string_view name) const;

    /// Throws std::bad_cast for a variable of another kind.
    template <std::derived_from<Variable> TData>
    [[nodiscard]] TData* GetData(std::string_view name) const {
        Variable* data = GetData(name);
        return data ? &dynamic_cast<TData&>(*data) : nullptr;
    }

    /// Both release the variable that stood under the name.
    void SetData(std::string_view name, Pooled<Variable> data);
    bool RemoveData(std::string_view name);

    void Clear() final;

protected:
    void Open(std::string_view name, void* owner);
    void AddState(std::unique_ptr<FsmStateBase> state);

    /// Throws when the type is no state of this kind of machine at all.
    [[nodiscard]] FsmStateBase* FindState(const Platform::Type& stateType) const;

    [[nodiscard]] virtual const Platform::Type& StateBaseType() const = 0;
    [[nodiscard]] FsmStateBase& StateAt(int index) const { return *m_States[index].state; }
    [[nodiscard]] FsmStateBase* UntypedCurrentState() const { return m_CurrentState; }
    [[nodiscard]] void* UntypedOwner() const { return m_Owner; }

private:
    friend class FsmManager;

    template <class T>
    friend class FsmState;

    struct TypedState {
        const Platform::Type* type;
        std::unique_ptr<FsmStateBase> state;
    };

    void Update(float elapseSeconds, float realElapseSeconds);
    void Shutdown();
    void ChangeState(const Platform::Type& stateType);
    bool ChangeState(std::string_view stateTypeName);
    void CheckRunning() const;
    void Enter(FsmStateBase& state);

    std::string m_Name;
    void* m_Owner = nullptr;
    std::vector<TypedState> m_States;
    /// Those of a destroyed machine, one of which may still be running.
    std::vector<TypedState> m_EndedStates;
    InsertionOrderedMap<std::string, Pooled<Variable>> m_Datas;
    FsmStateBase* m_CurrentState = nullptr;
    float m_CurrentStateTime = 0;
    bool m_IsDestroyed = true;
    bool m_IsLeaving = false;
    bool m_IsShuttingDown = false;
};

}  // namespace QL::Fsm
