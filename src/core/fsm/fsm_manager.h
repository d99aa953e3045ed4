#pragma once

#include <type_traits>

#include "core/fsm/fsm.h"

namespace QL::Fsm {

/// Owns the state machines by owner type and name, and updates them in the order of their creation.
/// One that is created during the update first runs in the next. Main thread only.
class IFsmManager {
public:
    virtual ~IFsmManager() = default;

    [[nodiscard]] virtual int Count() const = 0;
    [[nodiscard]] virtual std::vector<FsmBase*> GetAllFsms() const = 0;

    /// Null when absent.
    [[nodiscard]] virtual FsmBase* GetFsm(const Platform::Type& ownerType,
                                          std::string_view name = {}) const = 0;

    template <class T>
    [[nodiscard]] IFsm<T>* GetFsm(std::string_view name = {}) const {
        return static_cast<IFsm<T>*>(GetFsm(Platform::TypeOf<T>(), name));
    }

    [[nodiscard]] bool HasFsm(const Platform::Type& ownerType, std::string_view name = {}) const {
        return GetFsm(ownerType, name) != nullptr;
    }

    template <class T>
    [[nodiscard]] bool HasFsm(std::string_view name = {}) const {
        return HasFsm(Platform::TypeOf<T>(), name);
    }

    /// The owner must outlive the machine.
    template <class T>
    IFsm<T>& CreateFsm(std::string_view name, std::type_identity_t<T*> owner, FsmStates<T> states) {
        CheckAbsent(Platform::TypeOf<T>(), name);
        return static_cast<IFsm<T>&>(AddFsm(Fsm<T>::Create(name, owner, std::move(states))));
    }

    template <class T>
    IFsm<T>& CreateFsm(std::type_identity_t<T*> owner, FsmStates<T> states) {
        return CreateFsm<T>({}, owner, std::move(states));
    }

    /// Leaves the current state and destroys all states. False when there is no such machine.
    virtual bool DestroyFsm(const Platform::Type& ownerType, std::string_view name = {}) = 0;

    template <class T>
    bool DestroyFsm(std::string_view name = {}) {
        return DestroyFsm(Platform::TypeOf<T>(), name);
    }

    bool DestroyFsm(const FsmBase& fsm) {
        // A destroyed machine has lost its name, and must not pass for the one without a name.
        return !fsm.IsDestroyed() && DestroyFsm(fsm.OwnerType(), fsm.Name());
    }

protected:
    virtual void CheckAbsent(const Platform::Type& ownerType, std::string_view name) const = 0;
    virtual FsmBase& AddFsm(Pooled<FsmBase> fsm) = 0;
};

}  // namespace QL::Fsm
