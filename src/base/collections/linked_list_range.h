#pragma once

#include <cstddef>
#include <iterator>

#include "base/collections/linked_list.h"

namespace QL {

/// A run of a list's nodes, from a first one up to a terminal that is not part of it.
template <class T>
class FrameworkLinkedListRange {
public:
    using Node = LinkedListNode<T>;

    /// Yields copies and reads ahead: the current node may be removed, the one after it may not.
    class Iterator {
    public:
        using value_type = T;
        using difference_type = std::ptrdiff_t;

        Iterator() = default;
        Iterator(Node* first, Node* terminal) : m_Next(first), m_Terminal(terminal) { ++*this; }

        T operator*() const { return m_Current->Value(); }

        Iterator& operator++() {
            m_Current = m_Next != m_Terminal ? m_Next : nullptr;
            m_Next = m_Current ? m_Current->Next() : nullptr;
            return *this;
        }

        Iterator operator++(int) { return std::exchange(*this, ++Iterator(*this)); }
        bool operator==(const Iterator& other) const { return m_Current == other.m_Current; }

    private:
        Node* m_Current = nullptr;
        Node* m_Next = nullptr;
        Node* m_Terminal = nullptr;
    };

    /// The invalid range: it counts 0 and contains nothing, but cannot be enumerated.
    FrameworkLinkedListRange() = default;

    FrameworkLinkedListRange(Node* first, Node* terminal) : m_First(first), m_Terminal(terminal) {
        CheckValid();
    }

    [[nodiscard]] bool IsValid() const { return m_First && m_Terminal && m_First != m_Terminal; }
    [[nodiscard]] Node* First() const { return m_First; }
    [[nodiscard]] Node* Terminal() const { return m_Terminal; }

    [[nodiscard]] int Count() const {
        return IsValid() ? static_cast<int>(std::ranges::distance(*this)) : 0;
    }

    /// The first node of the run that holds an equal value, or null.
    [[nodiscard]] Node* Find(const T& value) const {
        for (Node* node = m_First; node && node != m_Terminal; node = node->Next()) {
            if (node->Value() == value) {
                return node;
            }
        }
        return nullptr;
    }

    [[nodiscard]] bool Contains(const T& value) const { return Find(value) != nullptr; }

    [[nodiscard]] Iterator begin() const {
        CheckValid();
        return {m_First, m_Terminal};
    }

    [[nodiscard]] Iterator end() const { return {}; }

private:
    void CheckValid() const {
        if (!IsValid()) {
            throw FrameworkException("Range is invalid.");
        }
    }

    Node* m_First = nullptr;
    Node* m_Terminal = nullptr;
};

}  // namespace QL
