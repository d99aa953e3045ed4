#pragma once

#include <bit>
#include <cstdint>
#include <functional>
#include <limits>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include "base/collections/linked_list.h"

namespace QL {

/// A hash map that is enumerated in the order its keys were added. Like the list under it, it
/// reuses the memory of removed entries, and its index only grows. A value stays where it is until
/// it is removed.
///
/// The index is one flat table probed in a line, so a lookup reads one slot and the entry it names
/// rather than a chain of separately allocated nodes: in a large map each of those is a cache miss.
template <class TKey, class TValue>
class InsertionOrderedMap {
public:
    using Entry = std::pair<TKey, TValue>;

    /// Text keys are looked up without being copied.
    using KeyView =
        std::conditional_t<std::same_as<TKey, std::string>, std::string_view, const TKey&>;

    [[nodiscard]] int Count() const { return m_Entries.Count(); }
    [[nodiscard]] auto begin() const { return m_Entries.begin(); }
    [[nodiscard]] auto end() const { return m_Entries.end(); }

    [[nodiscard]] bool Contains(KeyView key) const { return Find(key) != nullptr; }

    /// Null when the key is absent.
    [[nodiscard]] TValue* Find(KeyView key) const {
        const std::size_t slot = SlotOf(key, HashOf(key));
        return slot != NoSlot ? &m_Slots[slot].node->Value().second : nullptr;
    }

    /// The key must be absent.
    TValue& Add(TKey key, TValue value) {
        if (4 * (static_cast<std::size_t>(Count()) + 1) > 3 * std::size(m_Slots)) {
            Grow();
        }
        const std::size_t hash = HashOf(key);
        Node* node = m_Entries.AddLast(Entry(std::move(key), std::move(value)));
        Place({hash, node});
        return node->Value().second;
    }

    /// Removes the key and answers its value, if it had one.
    std::optional<TValue> Take(KeyView key) {
        const std::size_t slot = SlotOf(key, HashOf(key));
        if (slot == NoSlot) {
            return std::nullopt;
        }
        Node* node = m_Slots[slot].node;
        Vacate(slot);
        return m_Entries.Take(node).second;
    }

    void Clear() {
        while (Node* first = m_Entries.First()) {
            Take(first->Value().first);
        }
    }

private:
    using Node = LinkedListNode<Entry>;

    /// An empty slot has no node.
    struct Slot {
        std::size_t hash = 0;
        Node* node = nullptr;
    };

    static constexpr std::size_t NoSlot = std::numeric_limits<std::size_t>::max();

    static std::size_t HashOf(KeyView key) {
        return std::hash<std::remove_cvref_t<KeyView>>()(key);
    }

    /// Spreads hashes that differ only in their high bits, as addresses do, over the table.
    [[nodiscard]] std::size_t HomeOf(std::size_t hash) const {
        return static_cast<std::size_t>((static_cast<std::uint64_t>(hash) * 0x9E3779B97F4A7C15U) >>
                                        m_Shift);
    }

    [[nodiscard]] std::size_t Mask() const { return std::size(m_Slots) - 1; }

    [[nodiscard]] std::size_t SlotOf(KeyView key, std::size_t hash) const {
        if (m_Slots.empty()) {
            return NoSlot;
        }
        for (std::size_t slot = HomeOf(hash);; slot = (slot + 1) & Mask()) {
            const Slot& probed = m_Slots[slot];
            if (!probed.node) {
                return NoSlot;
            }
            if (probed.hash == hash && probed.node->Value().first == key) {
                return slot;
            }
        }
    }

    void Place(Slot placed) {
        std::size_t slot = HomeOf(placed.hash);
        while (m_Slots[slot].node) {
            slot = (slot + 1) & Mask();
        }
        m_Slots[slot] = placed;
    }

    /// Moves back the slots behind that would no longer be found across the gap.
    void Vacate(std::size_t slot) {
        for (std::size_t next = (slot + 1) & Mask(); m_Slots[next].node;
             next = (next + 1) & Mask()) {
            const std::size_t home = HomeOf(m_Slots[next].hash);
            if (((next - home) & Mask()) >= ((next - slot) & Mask())) {
                m_Slots[slot] = m_Slots[next];
                slot = next;
            }
        }
        m_Slots[slot] = {};
    }

    /// Keeps the table at most three quarters full.
    void Grow() {
        std::vector<Slot> slots(std::max<std::size_t>(8, 2 * std::size(m_Slots)));
        std::swap(m_Slots, slots);
        m_Shift = 64 - std::countr_zero(std::size(m_Slots));
        for (const Slot& moved : slots) {
            if (moved.node) {
                Place(moved);
            }
        }
    }

    FrameworkLinkedList<Entry> m_Entries;
    /// A power of two in size.
    std::vector<Slot> m_Slots;
    int m_Shift = 64;
};

}  // namespace QL
