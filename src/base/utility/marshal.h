#pragma once

#include <type_traits>

#include "platform/runtime/bytes.h"

/// Copies fixed-layout records to bytes and back, through one cached block. A `structureSize` below
/// the record's own size leaves its end out, and one above pads it with zeros. Bad sizes and
/// indexes throw FrameworkException. Any thread may call.
namespace QL::Utility::Marshal {

inline constexpr int BlockSize = 4096;

template <class T>
concept Structure = std::is_trivially_copyable_v<T> && std::is_standard_layout_v<T>;

[[nodiscard]] int CachedHGlobalSize();

/// The block grows in steps of BlockSize and never shrinks.
void EnsureCachedHGlobalSize(int ensureSize);
void FreeCachedHGlobal();

namespace Detail {

[[nodiscard]] Bytes Allocate(int structureSize);
void Store(ByteView structure, int structureSize, ByteSpan result, int startIndex);
void Load(ByteSpan structure, int structureSize, ByteView buffer, int startIndex);

}  // namespace Detail

template <Structure T>
void StructureToBytes(const T& structure, int structureSize, ByteSpan result, int startIndex = 0) {
    Detail::Store({reinterpret_cast<const std::uint8_t*>(&structure), sizeof(T)}, structureSize,
                  result, startIndex);
}

template <Structure T>
void StructureToBytes(const T& structure, ByteSpan result, int startIndex = 0) {
    StructureToBytes(structure, sizeof(T), result, startIndex);
}

template <Structure T>
[[nodiscard]] Bytes StructureToBytes(const T& structure, int structureSize = sizeof(T)) {
    Bytes result = Detail::Allocate(structureSize);
    StructureToBytes(structure, structureSize, result);
    return result;
}

template <Structure T>
[[nodiscard]] T BytesToStructure(int structureSize, ByteView buffer, int startIndex = 0) {
    T structure = {};
    Detail::Load({reinterpret_cast<std::uint8_t*>(&structure), sizeof(T)}, structureSize, buffer,
                 startIndex);
    return structure;
}

template <Structure T>
[[nodiscard]] T BytesToStructure(ByteView buffer, int startIndex = 0) {
    return BytesToStructure<T>(sizeof(T), buffer, startIndex);
}

}  // namespace QL::Utility::Marshal
