#include "resource/catalog/resource_router.h"

#include "base/framework_exception.h"
#include "base/utility/text.h"

namespace QL::Resource {
namespace {

[[noreturn]] void Fail(std::string_view format, const ResourceId& id) {
    throw FrameworkException(Utility::Text::Format(format, id));
}

}  // namespace

void ResourceRouter::SetInfo(bool isLocal, ResourceInfo info) {
    (isLocal ? m_LocalRouteInfo : m_SandboxRouteInfo) = std::move(info);
}

void ResourceRouter::ResolveStatus() {
    if (!m_LocalRouteInfo && !m_SandboxRouteInfo) {
        Fail("{0}: no info found in manifest", m_ResourceId);
    }
    if (!m_SandboxRouteInfo) {
        m_Status = StoreStatus::Obsolete;
        return;
    }
    // The package has no file for what it lists as on demand.
    const bool isInPackage = m_LocalRouteInfo &&
                             m_LocalRouteInfo->UpdateTag != UpdateTag::OnDemand &&
                             m_LocalRouteInfo->HasSameContent(*m_SandboxRouteInfo);
    m_Status = isInPackage ? StoreStatus::Local : StoreStatus::Sandbox;
}

ResourceInfo ResourceRouter::TakeInfo() {
    if (m_Status == StoreStatus::Unknown) {
        Fail("{0} router is not resolved properly.", m_ResourceId);
    }
    const bool inSandbox = m_Status == StoreStatus::Sandbox;
    ResourceInfo info = std::move(inSandbox ? *m_SandboxRouteInfo : *m_LocalRouteInfo);
    if (m_Status == StoreStatus::Local) {
        // The file is the same, but what it depends on may have been split up or dropped since.
        info.DependencyResourceIds = std::move(m_SandboxRouteInfo->DependencyResourceIds);
    }
    info.InSandbox = inSandbox;
    info.IsReady = !inSandbox;
    return info;
}

}  // namespace QL::Resource
