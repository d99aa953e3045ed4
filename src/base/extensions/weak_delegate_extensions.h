#pragma once

#include <stdexcept>

#include "base/framework_exception.h"
#include "base/utility/text.h"
#include "platform/runtime/delegate.h"
#include "platform/runtime/type.h"

namespace QL::WeakDelegateExtensions {

template <class Signature>
[[nodiscard]] bool IsClosure(const Platform::Delegate<Signature>& callback) {
    return callback.Kind() == Platform::DelegateKind::Closure;
}

/// True for a method of a Tracked object, or of one that was bound by its std::shared_ptr.
template <class Signature>
[[nodiscard]] bool IsCanWeaken(const Platform::Delegate<Signature>& callback) {
    return callback.CanWeaken();
}

/// A callback that does not keep its object alive. Once that is gone it does nothing, or throws
/// FrameworkException if it owes a result. Functions and lambdas come back as they are. A method of
/// an object whose end cannot be observed throws std::invalid_argument: it would only dangle.
template <class Result, class... Arguments>
[[nodiscard]] Platform::Delegate<Result(Arguments...)> AsWeak(
    Platform::Delegate<Result(Arguments...)> callback) {
    if (callback.Kind() != Platform::DelegateKind::Method) {
        return callback;
    }
    if (!callback.CanWeaken()) {
        throw std::invalid_argument("The callback's object is neither tracked nor shared.");
    }
    return callback.Weaken([]([[maybe_unused]] const std::type_info& target,
                              [[maybe_unused]] const std::type_info& method) -> Result {
        if constexpr (!std::is_void_v<Result>) {
            throw FrameworkException(Utility::Text::Format(
                "You are trying to invoke a weak reference delegate({0}.{1}), and the target "
                "object has been destroyed.",
                Platform::DottedName(target), Platform::MethodName(method)));
        }
    });
}

}  // namespace QL::WeakDelegateExtensions
