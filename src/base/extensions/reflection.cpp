/*
 * Finds a member by kind and name in the private members of the instance's type, then runs the
 * accessor stored there on the object's address. A missing member yields an empty std::any, which
 * Unbox turns into T().
 */
#include "base/extensions/reflection.h"

#include <stdexcept>

#include "platform/runtime/composite_format.h"

namespace QL::Reflection::Detail {

std::any Get(Platform::ObjectRef instance, Kind kind, std::string_view name) {
    const auto* member = instance.GetType().FindPrivateMember(kind, name);
    return member ? member->get(instance.Address()) : std::any();
}

void Set(Platform::ObjectRef instance, Kind kind, std::string_view name, const std::any& value) {
    const auto* member = instance.GetType().FindPrivateMember(kind, name);
    if (!member) {
        return;
    }
    // A member without a setter is refused with an exception, unlike a missing one.
    if (!member->set) {
        throw std::invalid_argument(Platform::Format("Property '{0}' is read-only.", name));
    }
    member->set(instance.Address(), value);
}

std::any Call(Platform::ObjectRef instance, std::string_view name,
              std::span<const std::any> parameters) {
    const auto* member = instance.GetType().FindPrivateMember(Kind::Method, name);
    return member ? member->call(instance.Address(), parameters) : std::any();
}

}  // namespace QL::Reflection::Detail
