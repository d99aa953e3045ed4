#pragma once

#include <string_view>

#include "platform/runtime/bytes.h"
#include "resource/manifest/resource_manifest.h"

// A manifest as a whole file. Any thread may call. `kind` is "local", "sandbox" or "update", for
// the messages.
namespace QL::Resource {

inline constexpr std::string_view ResManifestFileName = "ResManifest.dat";
inline constexpr std::string_view FileSystemExt = "pak";

/// Room for some 800,000 assets.
inline constexpr std::int64_t MaxManifestLength = 32 << 20;

/// Inflates the bytes when they are compressed. Throws for whatever is no manifest.
[[nodiscard]] ResourceManifest ReadManifest(ByteView bytes, std::string_view kind);

/// Throws FrameworkException for an index, a load type or a tag that means nothing, and for files
/// that could not lie side by side. All other code relies on this.
void ValidateManifest(const ResourceManifest& manifest, std::string_view kind);

/// "<name>.pak"
[[nodiscard]] std::string FileSystemFileName(std::string_view fileSystemName);

}  // namespace QL::Resource
