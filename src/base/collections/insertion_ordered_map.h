#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <unordered_set>
#include <utility>
#include <vector>

#include "base/collections/linked_list.h"

namespace QL {

/// A hash map that is enumerated in the order its keys were added. Like the list under it, it
/// reuses the memory of removed entries. A value stays where it is until it is removed.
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

    [[nodiscard]] bool Contains(KeyView key) const { return m_Index.contains(Lookup{key}); }

    /// Null when the key is absent.
    [[nodiscard]] TValue* Find(KeyView key) const {
        const auto found = m_Index.find(Lookup{key});
        return found != m_Index.end() ? &(*found)->Value().second : nullptr;
    }

    /// The key must be absent.
    TValue& Add(TKey key, TValue value) {
        Node* node = m_Entries.AddLast(Entry(std::move(key), std::move(value)));
        if (m_SpareSlots.empty()) {
            m_Index.insert(node);
        } else {
            m_SpareSlots.back().value() = node;
            m_Index.insert(std::move(m_SpareSlots.back()));
            m_SpareSlots.pop_back();
        }
        return node->Value().second;
    }

    /// Removes the key and answers its value, if it had one.
    std::optional<TValue> Take(KeyView key) {
        const auto found = m_Index.find(Lookup{key});
        if (found == m_Index.end()) {
            return std::nullopt;
        }
        Node* node = *found;
        m_SpareSlots.push_back(m_Index.extract(found));
        return m_Entries.Take(node).second;
    }

    void Clear() {
        while (Node* first = m_Entries.First()) {
            Take(first->Value().first);
        }
    }

private:
    using Node = LinkedListNode<Entry>;

    struct Lookup {
        KeyView key;
    };

    static KeyView KeyOf(const Node* node) { return node->Value().first; }
    static KeyView KeyOf(Lookup lookup) { return lookup.key; }

    struct Hash {
        using is_transparent = void;
        std::size_t operator()(auto item) const {
            return std::hash<std::remove_cvref_t<KeyView>>()(KeyOf(item));
        }
    };

    struct Equal {
        using is_transparent = void;
        bool operator()(auto left, auto right) const { return KeyOf(left) == KeyOf(right); }
    };

    using Index = std::unordered_set<Node*, Hash, Equal>;

    FrameworkLinkedList<Entry> m_Entries;
    Index m_Index;
    std::vector<typename Index::node_type> m_SpareSlots;
};

}  // namespace QL
