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

/// Whether a patch to the table of `info` has to download it: a prerequisite of the sandbox that
/// `current` does not hold.
[[nodiscard]] bool IsToDownload(const ResourceTable& current, const ResourceInfo& info);

/// Whether a file of the sandbox that `info` describes will not be that of `target`.
[[nodiscard]] bool IsSuperseded(const ResourceInfo& info, const ResourceTable& target);

}  // namespace QL::Resource
