#pragma once

#include <cstdint>
#include <optional>

#include "resource/manifest/resource_info.h"

namespace QL::Resource {

/// Decides which of two manifests describes a resource, and so where its file is.
class ResourceRouter {
public:
    enum class StoreStatus : std::uint8_t { Unknown, Local, Sandbox, Obsolete };

    explicit ResourceRouter(ResourceId resourceId) : m_ResourceId(std::move(resourceId)) {}

    /// Takes the package's description or the sandbox's.
    void SetInfo(bool isLocal, ResourceInfo info);

    void ResolveStatus();
    [[nodiscard]] StoreStatus Status() const { return m_Status; }

    /// The description that counts. Only a file of the package is ready as yet. Throws
    /// FrameworkException before the status is resolved.
    [[nodiscard]] ResourceInfo TakeInfo();

private:
    ResourceId m_ResourceId;
    std::optional<ResourceInfo> m_LocalRouteInfo;
    std::optional<ResourceInfo> m_SandboxRouteInfo;
    StoreStatus m_Status = StoreStatus::Unknown;
};

}  // namespace QL::Resource
