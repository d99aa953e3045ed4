#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "resource/manifest/resource_info.h"

namespace QL::Resource {

/// The records of a table by their ids. A game has very many resources, so this is a vector in the
/// order of insertion under a flat hash table of positions, with no node for each record. Any
/// thread may read it.
class ResourceInfoMap {
public:
    void Reserve(std::size_t count);

    /// Under its own id. False, and nothing changes, when the id is there already.
    bool Insert(std::shared_ptr<ResourceInfo> info);

    /// Null when absent.
    [[nodiscard]] const std::shared_ptr<ResourceInfo>* Find(const ResourceId& id) const;

    [[nodiscard]] std::size_t size() const { return m_Entries.size(); }
    [[nodiscard]] auto begin() const { return m_Entries.begin(); }
    [[nodiscard]] auto end() const { return m_Entries.end(); }

private:
    /// The position of the entry behind one, and 0 for an empty slot.
    using Slot = std::uint32_t;

    /// The slot that holds the id, or the empty one where it belongs.
    [[nodiscard]] std::size_t Probe(const ResourceId& id) const;
    void Rehash(std::size_t slotCount);

    std::vector<std::shared_ptr<ResourceInfo>> m_Entries;
    /// A power of two, and at most three quarters full.
    std::vector<Slot> m_Slots = std::vector<Slot>(1);
};

}  // namespace QL::Resource
