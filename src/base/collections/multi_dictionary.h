#pragma once

#include <optional>

#include "base/collections/insertion_ordered_map.h"
#include "base/collections/linked_list_range.h"

namespace QL {

/// A map from a key to its values, in the order they were added. All values live in one list, where
/// each key owns a run that a sentinel node closes. Not thread-safe.
template <class TKey, class TValue>
class FrameworkMultiDictionary {
public:
    using Range = FrameworkLinkedListRange<TValue>;
    using KeyView = typename InsertionOrderedMap<TKey, Range>::KeyView;

    /// The number of keys.
    [[nodiscard]] int Count() const { return m_Dictionary.Count(); }

    /// Pairs of key and range, in the order the keys were added.
    [[nodiscard]] auto begin() const { return m_Dictionary.begin(); }
    [[nodiscard]] auto end() const { return m_Dictionary.end(); }

    /// The invalid range for an absent key.
    [[nodiscard]] Range operator[](KeyView key) const { return TryGetValue(key).value_or(Range()); }

    [[nodiscard]] std::optional<Range> TryGetValue(KeyView key) const {
        const Range* range = m_Dictionary.Find(key);
        return range ? std::optional(*range) : std::nullopt;
    }

    [[nodiscard]] bool Contains(KeyView key) const { return m_Dictionary.Contains(key); }

    [[nodiscard]] bool Contains(KeyView key, const TValue& value) const {
        return (*this)[key].Contains(value);
    }

    void Add(KeyView key, TValue value) {
        if (const Range* range = m_Dictionary.Find(key)) {
            m_LinkedList.AddBefore(range->Terminal(), std::move(value));
            return;
        }
        auto* first = m_LinkedList.AddLast(std::move(value));
        m_Dictionary.Add(TKey(key), Range(first, m_LinkedList.AddLast(TValue())));
    }

    /// Removes the key's first equal value, and the key with its last one.
    bool Remove(KeyView key, const TValue& value) {
        Range* range = m_Dictionary.Find(key);
        auto* node = range ? range->Find(value) : nullptr;
        if (!node) {
            return false;
        }
        if (node == range->First() && node->Next() == range->Terminal()) {
            m_LinkedList.Remove(m_Dictionary.Take(key)->Terminal());
        } else if (node == range->First()) {
            *range = Range(node->Next(), range->Terminal());
        }
        m_LinkedList.Remove(node);
        return true;
    }

    bool RemoveAll(KeyView key) {
        const std::optional<Range> range = m_Dictionary.Take(key);
        if (!range) {
            return false;
        }
        for (auto* node = range->First(); node != range->Terminal();) {
            m_LinkedList.Remove(std::exchange(node, node->Next()));
        }
        m_LinkedList.Remove(range->Terminal());
        return true;
    }

    void Clear() {
        m_Dictionary.Clear();
        m_LinkedList.Clear();
    }

private:
    FrameworkLinkedList<TValue> m_LinkedList;
    InsertionOrderedMap<TKey, Range> m_Dictionary;
};

}  // namespace QL
