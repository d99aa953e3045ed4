/*
 * Answers whether an asset can be loaded, and stamps records so that whoever holds an older copy
 * can tell that something changed. One counter, m_Generation, is behind this: swaps and changes of
 * readiness raise it, and new revisions are taken from it. CheckAsset walks the current table and,
 * where allowed, falls back to a table of the package alone, which FindStandIn builds on first
 * need and SwapTable discards.
 */
#include "resource/catalog/resource_catalog.h"

#include <unordered_set>

#include "base/framework_exception.h"
#include "base/utility/text.h"

namespace QL::Resource {
namespace {

// Goes breadth first and lists each record once: if A needs B and C, and B needs C, the list is A,
// B, C. An unready record that is on demand or being replaced only lowers the result to NotReady,
// and the walk goes on, since a later record may still make it NotExist.
AssetCheck CheckIn(const ResourceTable& table, std::string_view assetName) {
    std::shared_ptr<const ResourceInfo> main = table.FindResourceOf(assetName);
    if (!main) {
        return {};
    }
    std::unordered_set<const ResourceInfo*> seen = {main.get()};
    AssetCheck check{CheckAssetResult::Ok, {std::move(main)}};
    // By index: the list grows.
    for (std::size_t i = 0; i < check.resources.size(); ++i) {
        const ResourceInfo& info = *check.resources[i];
        if (!info.IsReady) {
            if (info.UpdateTag != UpdateTag::OnDemand && !info.IsBeingReplaced) {
                return {};
            }
            check.result = CheckAssetResult::NotReady;
        }
        for (const ResourceId& id : info.DependencyResourceIds) {
            auto dependency = table.FindResource(id);
            if (!dependency) {
                throw FrameworkException(Utility::Text::Format("cannot find resource {0}", id));
            }
            if (seen.insert(dependency.get()).second) {
                check.resources.push_back(std::move(dependency));
            }
        }
    }
    return check;
}

}  // namespace

void ResourceCatalog::ReplaceTable(ResourceTable table) {
    for (const auto& info : table.resourceInfos) {
        Revise(*info);
    }
    std::ignore = SwapTable(std::move(table));
}

void ResourceCatalog::Revise(ResourceInfo& info) const {
    if (IsReady()) {
        const auto old = m_Table.FindResource(info.ResourceId);
        const bool isKept = old && old->IsSameFile(info) && old->IsReady == info.IsReady;
        // One ahead, because SwapTable raises the generation afterwards: at generation 7 a changed
        // record gets 8, and the swap then makes the catalog 8 too.
        info.Revision = isKept ? old->Revision : m_Generation + 1;
    }
}

ResourceTable ResourceCatalog::SwapTable(ResourceTable table) {
    ++m_Generation;
    m_PackageTable.reset();
    return std::exchange(m_Table, std::move(table));
}

void ResourceCatalog::MarkReady(const ResourceId& id) {
    if (const auto info = m_Table.FindResource(id)) {
        ++m_Generation;
        info->MarkReady(true);
    }
}

void ResourceCatalog::MarkUnready(const ResourceId& id, bool isBeingReplaced) {
    if (const auto info = m_Table.FindResource(id)) {
        info->MarkReady(false);
        info->IsBeingReplaced = isBeingReplaced;
        info->Revision = ++m_Generation;
    }
}

AssetCheck ResourceCatalog::CheckAsset(std::string_view assetName, bool mayStandIn) {
    if (!mayStandIn) {
        return CheckIn(m_Table, assetName);
    }
    AssetCheck check;
    try {
        check = CheckIn(m_Table, assetName);
    } catch (const FrameworkException&) {
        if (auto standIn = FindStandIn(assetName)) {
            return std::move(*standIn);
        }
        throw;
    }
    // NotExist covers two cases: a name without a record stays as it is, while a record whose file
    // is missing and not on demand is stuck. NotReady is stuck only until a patch has started.
    const bool isStuck = check.result == CheckAssetResult::NotExist
                             ? m_Table.FindResourceOf(assetName) != nullptr
                             : check.result == CheckAssetResult::NotReady && !knowsCdn;
    return isStuck ? FindStandIn(assetName).value_or(check) : check;
}

std::optional<AssetCheck> ResourceCatalog::FindStandIn(std::string_view assetName) {
    if (!m_PackageTable) {
        m_PackageTable = ResourceTable::Route(localVersionList, localVersionList, variants);
        ++m_Generation;
        for (const auto& info : m_PackageTable->resourceInfos) {
            info->Revision = m_Generation;
        }
    }
    AssetCheck check = CheckIn(*m_PackageTable, assetName);
    return check.result == CheckAssetResult::Ok ? std::optional(std::move(check)) : std::nullopt;
}

}  // namespace QL::Resource
