#pragma once

#include <cstdint>

namespace QL::Resource {

/// How a resource is stored and brought into memory. "Decrypt" means that all of it is masked with
/// its hash code, "QuickDecrypt" that its first 220 bytes are.
enum class LoadType : std::uint8_t {
    LoadFromFile,
    LoadFromMemory,
    LoadFromMemoryAndQuickDecrypt,
    LoadFromMemoryAndDecrypt,
    LoadFromBinary,
    LoadFromBinaryAndQuickDecrypt,
    LoadFromBinaryAndDecrypt,
    LoadFromStreamAndDecrypt,
};

/// Whether the resource is handed out as bytes. All others are asset archives.
[[nodiscard]] constexpr bool IsBinary(LoadType type) {
    return type >= LoadType::LoadFromBinary && type <= LoadType::LoadFromBinaryAndDecrypt;
}

enum class UpdateTag : std::uint8_t {
    /// The patch brings it up to date before the game's code starts.
    Prerequisite,
    /// Downloaded when a load first needs it. It always lives in the sandbox.
    OnDemand,
};

}  // namespace QL::Resource
