/*
 * Keeps records in insertion order and finds them by id through linear probing. A slot stores the
 * index plus one, so the first entry is 1 and 0 can mean empty. Insert and Reserve grow the slots
 * before they fill up, which Probe relies on: it stops only at a match or an empty slot.
 */
#include "resource/catalog/resource_info_map.h"

#include <bit>

namespace QL::Resource {
namespace {

std::size_t SlotsFor(std::size_t count) {
    // For 5 records, 7 rounds up to 8 slots; for 6 records, 9 rounds up to 16. So at least one
    // slot stays empty.
    return std::bit_ceil(count * 4 / 3 + 1);
}

}  // namespace

void ResourceInfoMap::Reserve(std::size_t count) {
    m_Entries.reserve(count);
    if (SlotsFor(count) > m_Slots.size()) {
        Rehash(SlotsFor(count));
    }
}

bool ResourceInfoMap::Insert(std::shared_ptr<ResourceInfo> info) {
    if (SlotsFor(m_Entries.size() + 1) > m_Slots.size()) {
        // Doubled, so that inserts without a Reserve rehash less often.
        Rehash(SlotsFor(m_Entries.size() + 1) * 2);
    }
    Slot& slot = m_Slots[Probe(info->ResourceId)];
    if (slot != 0) {
        return false;
    }
    m_Entries.push_back(std::move(info));
    slot = static_cast<Slot>(m_Entries.size());
    return true;
}

const std::shared_ptr<ResourceInfo>* ResourceInfoMap::Find(const ResourceId& id) const {
    // Also what a move left, which has no slot.
    if (m_Entries.empty()) {
        return nullptr;
    }
    const Slot slot = m_Slots[Probe(id)];
    return slot != 0 ? &m_Entries[slot - 1] : nullptr;
}

std::size_t ResourceInfoMap::Probe(const ResourceId& id) const {
    const std::size_t mask = m_Slots.size() - 1;
    for (std::size_t position = id.Hash() & mask;; position = (position + 1) & mask) {
        const Slot slot = m_Slots[position];
        if (slot == 0 || m_Entries[slot - 1]->ResourceId == id) {
            return position;
        }
    }
}

void ResourceInfoMap::Rehash(std::size_t slotCount) {
    m_Slots.assign(slotCount, 0);
    const std::size_t mask = slotCount - 1;
    // The ids are distinct already, so each entry takes the next free slot without a comparison.
    for (std::size_t index = 0; index < m_Entries.size(); ++index) {
        std::size_t position = m_Entries[index]->ResourceId.Hash() & mask;
        while (m_Slots[position] != 0) {
            position = (position + 1) & mask;
        }
        m_Slots[position] = static_cast<Slot>(index + 1);
    }
}

}  // namespace QL::Resource
