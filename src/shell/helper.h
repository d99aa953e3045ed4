#pragma once

#include <string_view>

#include "platform/runtime/type.h"
#include "platform/scene/component.h"

namespace QL::Helper {

[[nodiscard]] Platform::Component* CreateHelper(const Platform::Type& helperBase,
                                                std::string_view helperTypeName,
                                                Platform::Component* customHelper, int index);

/// A component of the named type on a new, unnamed object; null when the name is no `T`'s. Without
/// a name it is `customHelper`: itself when it stands in a scene and `index` is 0, else a copy.
template <std::derived_from<Platform::Component> T>
[[nodiscard]] T* CreateHelper(std::string_view helperTypeName, T* customHelper, int index = 0) {
    return static_cast<T*>(
        CreateHelper(Platform::TypeOf<T>(), helperTypeName, customHelper, index));
}

}  // namespace QL::Helper
