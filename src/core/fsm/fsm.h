#pragma once

#include <memory>
#include <vector>

#include "core/fsm/fsm_base.h"

namespace QL::Fsm {

template <class T>
class IFsm;

/// A state of a machine whose owner is a `T`. Its coroutines end when the machine is destroyed.
template <class T>
class FsmState : public FsmStateBase {
protected:
    /// Once, when the state joins a machine.
    virtual void OnInit(IFsm<T>& /*fsm*/) {}
    virtual void OnEnter(IFsm<T>& /*fsm*/) {}
    virtual void OnUpdate(IFsm<T>& /*fsm*/, float /*elapseSeconds*/, float /*realElapseSeconds*/) {}

    /// `isShutdown` says that the machine is being destroyed. No place to change the state from.
    virtual void OnLeave(IFsm<T>& /*fsm*/, bool /*isShutdown*/) {}
    virtual void OnDestroy(IFsm<T>& /*fsm*/) {}

    /// Leaves the current state and enters the other before it returns.
    template <std::derived_from<FsmState> TState>
    static void ChangeState(IFsm<T>& fsm) {
        fsm.ChangeState(Platform::TypeOf<TState>());
    }

    static void ChangeState(IFsm<T>& fsm, const Platform::Type& stateType) {
        fsm.ChangeState(stateType);
    }

    /// To the first state whose class name ends with the text, for classes that are not known when
    /// the caller is built. False, and no change, when there is none.
    static bool ChangeState(IFsm<T>& fsm, std::string_view stateTypeName) {
        return fsm.ChangeState(stateTypeName);
    }

private:
    static IFsm<T>& Typed(FsmBase& fsm) { return static_cast<IFsm<T>&>(fsm); }

    void Init(FsmBase& fsm) final { OnInit(Typed(fsm)); }
    void Enter(FsmBase& fsm) final { OnEnter(Typed(fsm)); }
    void Leave(FsmBase& fsm, bool isShutdown) final { OnLeave(Typed(fsm), isShutdown); }
    void Destroy(FsmBase& fsm) final { OnDestroy(Typed(fsm)); }

    void Update(FsmBase& fsm, float elapseSeconds, float realElapseSeconds) final {
        OnUpdate(Typed(fsm), elapseSeconds, realElapseSeconds);
    }
};

template <class T>
using FsmStates = std::vector<std::unique_ptr<FsmState<T>>>;

/// One new state of each of the given classes.
template <class T, class... TStates>
[[nodiscard]] FsmStates<T> MakeStates() {
    FsmStates<T> states;
    (states.push_back(std::make_unique<TStates>()), ...);
    return states;
}

/// A state machine whose owner is a `T`.
template <class T>
class IFsm : public FsmBase {
public:
    /// Borrowed; null once the machine is destroyed.
    [[nodiscard]] T* Owner() const { return static_cast<T*>(UntypedOwner()); }

    [[nodiscard]] FsmState<T>* CurrentState() const {
        return static_cast<FsmState<T>*>(UntypedCurrentState());
    }

    /// Each state has its OnInit before the next is added. Those before a bad one stay.
    void AddStates(FsmStates<T> states) {
        for (auto& state : states) {
            AddState(std::move(state));
        }
    }

    /// Null when absent.
    [[nodiscard]] FsmState<T>* GetState(const Platform::Type& stateType) const {
        return static_cast<FsmState<T>*>(FindState(stateType));
    }

    template <std::derived_from<FsmState<T>> TState>
    [[nodiscard]] TState* GetState() const {
        return static_cast<TState*>(GetState(Platform::TypeOf<TState>()));
    }

    /// In the order they were added.
    [[nodiscard]] std::vector<FsmState<T>*> GetAllStates() const {
        std::vector<FsmState<T>*> states(FsmStateCount());
        for (int i = 0; i < FsmStateCount(); ++i) {
            states[i] = &static_cast<FsmState<T>&>(StateAt(i));
        }
        return states;
    }
};

/// The machine that the FSM module takes from the reference pool.
template <class T>
class Fsm final : public IFsm<T> {
public:
    [[nodiscard]] static Pooled<Fsm> Create(std::string_view name, T* owner, FsmStates<T> states) {
        if (!owner) {
            throw FrameworkException("FSM owner is invalid.");
        }
        if (states.empty()) {
            throw FrameworkException("FSM states is invalid.");
        }
        Pooled<Fsm> fsm = ReferencePool::Acquire<Fsm>();
        fsm->Open(name, owner);
        fsm->AddStates(std::move(states));
        return fsm;
    }

    [[nodiscard]] const Platform::Type& OwnerType() const override { return Platform::TypeOf<T>(); }

private:
    [[nodiscard]] const Platform::Type& StateBaseType() const override {
        return Platform::TypeOf<FsmState<T>>();
    }
};

}  // namespace QL::Fsm
