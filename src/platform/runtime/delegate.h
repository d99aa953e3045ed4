#pragma once

#include <concepts>
#include <functional>
#include <memory>
#include <string>
#include <type_traits>
#include <typeinfo>
#include <utility>

#include "platform/runtime/tracked.h"

namespace QL::Platform {

/// A member function with its object, as Bind makes it. Converts to any Delegate that it suits.
template <auto Method>
struct BoundMethod {
    template <class Member, class Owner>
    static Owner* OwnerOf(Member Owner::*);

    decltype(OwnerOf(Method)) target = nullptr;
    const std::type_info* targetType = nullptr;
    Handle<Tracked> life;
    std::shared_ptr<void> owner;
};

/// Borrows `target`: the delegate must not be called after the object's end.
template <auto Method, class Target>
[[nodiscard]] BoundMethod<Method> Bind(Target* target) {
    BoundMethod<Method> bound{.target = target, .targetType = &typeid(*target)};
    if constexpr (std::derived_from<Target, Tracked>) {
        bound.life = target;
    } else if constexpr (std::is_polymorphic_v<Target>) {
        bound.life = dynamic_cast<Tracked*>(target);
    }
    return bound;
}

/// Keeps `target` alive.
template <auto Method, class Target>
[[nodiscard]] BoundMethod<Method> Bind(std::shared_ptr<Target> target) {
    BoundMethod<Method> bound = Bind<Method>(target.get());
    bound.owner = std::move(target);
    return bound;
}

/// The name of `Method` without its class, given typeid(BoundMethod<Method>).
[[nodiscard]] std::string MethodName(const std::type_info& boundMethod);

enum class DelegateKind { Empty, Function, Method, Closure };

template <class Signature>
class Delegate;

/// A callback that can be compared, and so removed again. Two are equal when they call the same
/// function on the same object; one made from a lambda equals only its own copies. Copying and
/// calling allocate nothing, and a delegate may be destroyed by the call that it is making.
///
///     events.Subscribe(id, Bind<&Stage::OnPatchState>(this));
template <class Result, class... Arguments>
class Delegate<Result(Arguments...)> {
public:
    /// Called in place of a method whose object is gone.
    using OnExpired = Result (*)(const std::type_info& target, const std::type_info& boundMethod);

    Delegate() = default;
    Delegate(std::nullptr_t) {}

    template <auto Method>
    Delegate(BoundMethod<Method> bound)
        : m_Callee(std::make_shared<MethodCallee<Method>>(std::move(bound))) {}

    template <class Callable>
        requires(!std::same_as<Callable, Delegate> &&
                 std::is_invocable_r_v<Result, Callable&, Arguments...>)
    Delegate(Callable callable) {
        if constexpr (std::is_pointer_v<Callable> ||
                      std::same_as<Callable, std::function<Result(Arguments...)>>) {
            if (!callable) {
                return;
            }
        }
        m_Callee = std::make_shared<PlainCallee<Callable>>(std::move(callable));
    }

    explicit operator bool() const { return m_Callee != nullptr; }

    [[nodiscard]] DelegateKind Kind() const {
        return m_Callee ? m_Callee->Kind() : DelegateKind::Empty;
    }

    /// Throws std::bad_function_call when empty.
    Result operator()(Arguments... arguments) const {
        const std::shared_ptr<Callee> callee = m_Callee;
        if (!callee) {
            throw std::bad_function_call();
        }
        return callee->Invoke(std::forward<Arguments>(arguments)...);
    }

    /// Whether this is a method of an object whose end can be observed: a Tracked or a shared one.
    [[nodiscard]] bool CanWeaken() const { return m_Callee && m_Callee->CanWeaken(); }

    /// The same call, without keeping the object alive or outliving it. Needs CanWeaken.
    [[nodiscard]] Delegate Weaken(OnExpired onExpired) const { return m_Callee->Weaken(onExpired); }

    friend bool operator==(const Delegate& left, const Delegate& right) {
        return left.m_Callee == right.m_Callee ||
               (left && right && left.m_Callee->Equals(*right.m_Callee));
    }

private:
    struct Callee {
        virtual ~Callee() = default;
        virtual Result Invoke(Arguments... arguments) = 0;
        [[nodiscard]] virtual DelegateKind Kind() const = 0;
        [[nodiscard]] virtual bool Equals(const Callee& other) const = 0;
        [[nodiscard]] virtual bool CanWeaken() const { return false; }
        [[nodiscard]] virtual Delegate Weaken(OnExpired /*onExpired*/) const { return {}; }
    };

    template <class Callable>
    struct PlainCallee final : Callee {
        explicit PlainCallee(Callable wrapped) : callable(std::move(wrapped)) {}

        Result Invoke(Arguments... arguments) override {
            return static_cast<Result>(callable(std::forward<Arguments>(arguments)...));
        }

        [[nodiscard]] DelegateKind Kind() const override {
            return std::is_pointer_v<Callable> ? DelegateKind::Function : DelegateKind::Closure;
        }

        [[nodiscard]] bool Equals([[maybe_unused]] const Callee& other) const override {
            if constexpr (std::is_pointer_v<Callable>) {
                const auto* same = dynamic_cast<const PlainCallee*>(&other);
                return same && same->callable == callable;
            }
            return false;
        }

        Callable callable;
    };

    template <auto Method>
    struct WeakMethod {
        Result operator()(Arguments... arguments) const {
            const std::shared_ptr<void> held = owner.lock();
            if (bound.life.Identity() ? !bound.life : !held) {
                return onExpired(*bound.targetType, typeid(bound));
            }
            return static_cast<Result>(
                (bound.target->*Method)(std::forward<Arguments>(arguments)...));
        }

        BoundMethod<Method> bound;
        std::weak_ptr<void> owner;
        OnExpired onExpired;
    };

    template <auto Method>
    struct MethodCallee final : Callee {
        explicit MethodCallee(BoundMethod<Method> method) : bound(std::move(method)) {}

        Result Invoke(Arguments... arguments) override {
            return static_cast<Result>(
                (bound.target->*Method)(std::forward<Arguments>(arguments)...));
        }

        [[nodiscard]] DelegateKind Kind() const override { return DelegateKind::Method; }

        [[nodiscard]] bool Equals(const Callee& other) const override {
            const auto* same = dynamic_cast<const MethodCallee*>(&other);
            return same && same->bound.target == bound.target;
        }

        [[nodiscard]] bool CanWeaken() const override {
            return bound.owner || bound.life.Identity();
        }

        [[nodiscard]] Delegate Weaken(OnExpired onExpired) const override {
            WeakMethod<Method> weak{bound, bound.owner, onExpired};
            weak.bound.owner = nullptr;
            return weak;
        }

        BoundMethod<Method> bound;
    };

    std::shared_ptr<Callee> m_Callee;
};

}  // namespace QL::Platform
