#pragma once

#include "resource/catalog/resource_table.h"

// What a patch comes to, worked out without touching a file.
namespace QL::Resource {

/// The files that a sandbox at `base` has to be rid of before `update` may be its manifest, of
/// whatever variant and tag. Most of them need not exist.
[[nodiscard]] std::vector<StoredFile> FindDiscards(const ResourceManifest& base,
                                                   const ResourceManifest& update);

/// Whether `table` has the very file that `info` describes, ready.
[[nodiscard]] bool HoldsFile(const ResourceTable& table, const ResourceInfo& info);

/// The prerequisites of `target` that are neither in the package nor held by `current`, in the
/// order of their manifest.
[[nodiscard]] std::vector<ResourceInfo> MakeUpdateList(const ResourceTable& current,
                                                       const ResourceTable& target);

/// The resources in the sandbox whose files will not be those of `target`.
[[nodiscard]] std::vector<ResourceId> FindSuperseded(const ResourceTable& current,
                                                     const ResourceTable& target);

}  // namespace QL::Resource
