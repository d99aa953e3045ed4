#pragma once

#include <cstdint>

namespace QL {

/// When the launch scene turns the reference pool's strict check on.
enum class ReferenceStrictCheckType : std::uint8_t {
    AlwaysEnable,
    OnlyEnableWhenDevelopment,
    OnlyEnableInEditor,
    AlwaysDisable,
};

}  // namespace QL
