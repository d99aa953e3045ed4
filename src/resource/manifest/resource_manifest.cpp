/*
 * Makes the ids of the resources once and keeps them with the contents in one shared block, which
 * the getters read. A default-constructed manifest has no block: its versions and AppendHash then
 * come back empty, zero or false, while GetContents and GetResourceIds go through Checked and
 * throw.
 */
#include "resource/manifest/resource_manifest.h"

#include "base/framework_exception.h"

namespace QL::Resource {

ResourceManifest::ResourceManifest(Contents contents) {
    std::vector<ResourceId> ids;
    ids.reserve(contents.Resources.size());
    for (const Resource& resource : contents.Resources) {
        ids.push_back(resource.Id());
    }
    // The ids must be complete by now, because the contents they are made from are moved away
    // here.
    m_Data = std::make_shared<const Data>(Data{std::move(contents), std::move(ids)});
}

std::string_view ResourceManifest::NativeVersion() const {
    return m_Data ? m_Data->contents.NativeVersion : std::string_view();
}

std::int32_t ResourceManifest::ResourceVersion() const {
    return m_Data ? m_Data->contents.ResourceVersion : 0;
}

bool ResourceManifest::AppendHash() const {
    return m_Data && m_Data->contents.AppendHash;
}

const ResourceManifest::Contents& ResourceManifest::GetContents() const {
    return Checked().contents;
}

const std::vector<ResourceId>& ResourceManifest::GetResourceIds() const {
    return Checked().ids;
}

const ResourceManifest::Data& ResourceManifest::Checked() const {
    return m_Data ? *m_Data : throw FrameworkException("Data is not ready");
}

}  // namespace QL::Resource
