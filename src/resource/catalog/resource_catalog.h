#pragma once

#include <optional>

#include "resource/catalog/resource_table.h"

namespace QL::Resource {

enum class CheckAssetResult { Ok, NotExist, NotReady };

/// What a load of one asset needs.
struct AssetCheck {
    CheckAssetResult result = CheckAssetResult::NotExist;
    /// The asset's resource, then all that it depends on, directly or not. Empty for NotExist.
    std::vector<std::shared_ptr<const ResourceInfo>> resources;
};

/// What the device has: its manifests, and the table that loads go by. Main thread only.
class ResourceCatalog {
public:
    ResourceManifest localVersionList;
    ResourceManifest sandboxVersionList;
    ResourceManifest updateVersionList;
    VariantCollector variants;
    /// Whether a patch has been started since the table was built from the device.
    bool knowsCdn = false;
    /// Until the hand-over to the game's code.
    bool isLaunching = true;

    /// Whether there is a table. Until then it is empty.
    [[nodiscard]] bool IsReady() const { return m_Table.manifest.IsValid(); }
    [[nodiscard]] const ResourceTable& Table() const { return m_Table; }

    /// Changes with the table and with the readiness of any record.
    [[nodiscard]] int Generation() const { return m_Generation; }

    /// A record keeps its revision only if its file has been ready throughout.
    void ReplaceTable(ResourceTable table);

    /// ReplaceTable in steps, for a table too large to revise within a frame: Revise gives a
    /// record of the table that is to come what ReplaceTable would, as long as the generation
    /// stays what it is; SwapTable then puts in the table whose records were all revised in this
    /// generation, and answers the old one.
    void Revise(ResourceInfo& info) const;
    [[nodiscard]] ResourceTable SwapTable(ResourceTable table);

    void MarkReady(const ResourceId& id);

    /// For files of the sandbox that are about to go or change.
    void MarkUnready(const ResourceId& id, bool isBeingReplaced);

    /// Throws FrameworkException for a dependency that has no record.
    ///
    /// With `mayStandIn`, when the asset needs something that is missing and cannot be fetched yet,
    /// the package's version of it stands in. So the launch screen shows, and the launch reaches
    /// the patch, whatever a kill has left of the sandbox. The game's code is told instead, and
    /// never gets older content than the table names.
    [[nodiscard]] AssetCheck CheckAsset(std::string_view assetName, bool mayStandIn);

private:
    [[nodiscard]] std::optional<AssetCheck> FindStandIn(std::string_view assetName);

    ResourceTable m_Table;
    std::optional<ResourceTable> m_PackageTable;
    int m_Generation = 0;
};

}  // namespace QL::Resource
