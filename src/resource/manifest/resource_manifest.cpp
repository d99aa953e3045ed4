#include "resource/manifest/resource_manifest.h"

#include "base/framework_exception.h"

namespace QL::Resource {

ResourceManifest::ResourceManifest(Contents contents)
    : m_Contents(std::make_shared<const Contents>(std::move(contents))) {}

std::string_view ResourceManifest::NativeVersion() const {
    return m_Contents ? m_Contents->NativeVersion : std::string_view();
}

std::int32_t ResourceManifest::ResourceVersion() const {
    return m_Contents ? m_Contents->ResourceVersion : 0;
}

bool ResourceManifest::AppendHash() const {
    return m_Contents && m_Contents->AppendHash;
}

const ResourceManifest::Contents& ResourceManifest::GetContents() const {
    return m_Contents ? *m_Contents : throw FrameworkException("Data is not ready");
}

}  // namespace QL::Resource
