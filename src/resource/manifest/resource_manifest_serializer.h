#pragma once

#include "base/serialization/framework_serializer.h"
#include "resource/manifest/resource_manifest.h"

namespace QL::Resource {

/// Reads and writes "ResManifest.dat" (docs/formats.md). Any thread may call.
///
/// Reading is safe on any input. It throws Platform::EndOfStreamError for a file that is cut short
/// or announces more than it holds, and FrameworkException for one that is malformed or names a
/// file outside its root. TryGetValue serves "ResourceVersion", as a std::int32_t.
class ResourceManifestSerializer final : public FrameworkSerializer<ResourceManifest> {
public:
    ResourceManifestSerializer();

    [[nodiscard]] Header GetHeader() const override { return {'Q', 'L', 'M'}; }
};

}  // namespace QL::Resource
