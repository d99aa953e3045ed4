/*
 * Keeps values in a doubly linked chain and parks emptied nodes in a second chain, linked one way,
 * that works as a queue. New values go through Insert, which takes the oldest parked node or
 * allocates one, while nodes of the caller's go through Adopt; both end in Link. Removals end in
 * Take, which unlinks the node, parks it and moves its value out. Only Link and Unlink change the
 * count and the version, and an iterator compares that version with its own before each step.
 */
#pragma once

#include <algorithm>
#include <cstddef>
#include <iterator>
#include <memory>
#include <span>
#include <stdexcept>
#include <utility>

#include "base/framework_exception.h"

namespace QL {

template <class T>
class FrameworkLinkedList;

/// A value with its place in a list. The list owns its nodes and keeps them for reuse, so a pointer
/// to a removed node may later show another value.
template <class T>
class LinkedListNode {
public:
    explicit LinkedListNode(T value = T()) : m_Value(std::move(value)) {}
    LinkedListNode(const LinkedListNode&) = delete;
    LinkedListNode& operator=(const LinkedListNode&) = delete;

    [[nodiscard]] T& Value() { return m_Value; }
    [[nodiscard]] const T& Value() const { return m_Value; }

    /// All three are null while the node is in no list.
    [[nodiscard]] const FrameworkLinkedList<T>* List() const { return m_List; }
    // In a parked node m_Next leads to the next parked one, so it is hidden here. Unlink nulls
    // m_Previous, which therefore needs no such test.
    [[nodiscard]] LinkedListNode* Next() const { return m_List ? m_Next : nullptr; }
    [[nodiscard]] LinkedListNode* Previous() const { return m_Previous; }

private:
    friend class FrameworkLinkedList<T>;

    T m_Value;
    const FrameworkLinkedList<T>* m_List = nullptr;
    LinkedListNode* m_Previous = nullptr;
    /// Also links the cache.
    LinkedListNode* m_Next = nullptr;
};

/// A doubly linked list that reuses removed nodes, oldest first, so that steady churn allocates
/// nothing. A node that is not in this list is refused with std::invalid_argument. Not thread-safe.
template <class T>
class FrameworkLinkedList {
public:
    using Node = LinkedListNode<T>;

    /// Throws std::logic_error at its next step once the list has changed.
    class Iterator {
    public:
        using value_type = T;
        using difference_type = std::ptrdiff_t;

        Iterator() = default;
        Iterator(const FrameworkLinkedList& list, Node* node)
            : m_List(&list), m_Node(node), m_Version(list.m_Version) {}

        const T& operator*() const { return m_Node->Value(); }

        Iterator& operator++() {
            // Has to come before the step: a removed node answers null from Next, which would pass
            // for the end and stop the loop early. Changing a value in place leaves the version
            // alone and is not noticed.
            if (m_Version != m_List->m_Version) {
                throw std::logic_error("The list was changed while it was being enumerated.");
            }
            m_Node = m_Node->Next();
            return *this;
        }

        Iterator operator++(int) { return std::exchange(*this, ++Iterator(*this)); }
        bool operator==(const Iterator& other) const { return m_Node == other.m_Node; }

    private:
        const FrameworkLinkedList* m_List = nullptr;
        Node* m_Node = nullptr;
        unsigned m_Version = 0;
    };

    FrameworkLinkedList() = default;
    FrameworkLinkedList(const FrameworkLinkedList&) = delete;
    FrameworkLinkedList& operator=(const FrameworkLinkedList&) = delete;

    ~FrameworkLinkedList() {
        // Clear only parks the nodes, so the cache has to be emptied after it for them to be
        // freed.
        Clear();
        ClearCachedNodes();
    }

    [[nodiscard]] int Count() const { return m_Count; }
    [[nodiscard]] int CachedNodeCount() const { return m_CachedCount; }
    [[nodiscard]] Node* First() const { return m_First; }
    [[nodiscard]] Node* Last() const { return m_Last; }
    [[nodiscard]] Iterator begin() const { return {*this, m_First}; }
    [[nodiscard]] Iterator end() const { return {*this, nullptr}; }

    // In an empty list m_First is null, which Link reads as the end, and there that is the same
    // place.
    Node* AddFirst(T value) { return Insert(m_First, std::move(value)); }
    Node* AddLast(T value) { return Insert(nullptr, std::move(value)); }
    Node* AddBefore(Node* node, T value) { return Insert(Checked(node), std::move(value)); }
    Node* AddAfter(Node* node, T value) { return Insert(Checked(node)->m_Next, std::move(value)); }
    void Add(T value) { AddLast(std::move(value)); }

    /// These adopt a node of the caller's and leave the cache alone.
    void AddFirst(std::unique_ptr<Node> node) { Adopt(m_First, std::move(node)); }
    void AddLast(std::unique_ptr<Node> node) { Adopt(nullptr, std::move(node)); }
    void AddBefore(Node* node, std::unique_ptr<Node> newNode) {
        Adopt(Checked(node), std::move(newNode));
    }
    void AddAfter(Node* node, std::unique_ptr<Node> newNode) {
        Adopt(Checked(node)->m_Next, std::move(newNode));
    }

    /// Removes the node and answers its value, whose destructor so finds the list in order.
    T Take(Node* node) {
        // Unlink also nulls the node's m_Next, so the node can become the tail of the cache as it
        // is.
        Unlink(Checked(node));
        (m_CacheHead ? m_CacheTail->m_Next : m_CacheHead) = node;
        m_CacheTail = node;
        ++m_CachedCount;
        // Leaves T() behind, so that a parked node does not hold on to what the old value owned.
        return std::exchange(node->m_Value, T());
    }

    void Remove(Node* node) { Take(node); }

    /// Removes the first equal value; false when there is none.
    bool Remove(const T& value) {
        Node* node = Find(value);
        if (node) {
            Remove(node);
        }
        return node != nullptr;
    }

    void RemoveFirst() {
        Remove(m_First ? m_First : throw FrameworkException("First is invalid."));
    }
    void RemoveLast() { Remove(m_Last ? m_Last : throw FrameworkException("Last is invalid.")); }

    void Clear() {
        // Reads m_First afresh each round, because the destructor of the value just taken may
        // itself change the list.
        while (m_First) {
            Take(m_First);
        }
    }

    void ClearCachedNodes() {
        while (m_CacheHead) {
            delete PopCache();
        }
    }

    [[nodiscard]] bool Contains(const T& value) const { return Find(value) != nullptr; }
    [[nodiscard]] Node* Find(const T& value) const { return Search(m_First, &Node::Next, value); }
    [[nodiscard]] Node* FindLast(const T& value) const {
        return Search(m_Last, &Node::Previous, value);
    }

    void CopyTo(std::span<T> array, int index) const {
        // With 5 slots and 2 values, index 3 passes (5 - 3 = 2) and index 4 throws. An index
        // beyond the array leaves negative room, which is refused even when the list is empty.
        if (index < 0 || std::ssize(array) - index < m_Count) {
            throw std::invalid_argument("The values do not fit into the array from that index.");
        }
        std::ranges::copy(*this, array.begin() + index);
    }

private:
    // A parked node has no list, so removing a node again while it is parked throws before either
    // chain is touched.
    Node* Checked(Node* node) const {
        if (!node || node->m_List != this) {
            throw std::invalid_argument("The node does not belong to this list.");
        }
        return node;
    }

    static Node* Search(Node* node, Node* (Node::*step)() const, const T& value) {
        while (node && !(node->m_Value == value)) {
            node = (node->*step)();
        }
        return node;
    }

    // The cache must not be empty. Popping the last node leaves m_CacheTail stale, which does no
    // harm because Take reads it only while m_CacheHead is set.
    Node* PopCache() {
        --m_CachedCount;
        return std::exchange(m_CacheHead, m_CacheHead->m_Next);
    }

    Node* Insert(Node* before, T value) {
        Node* node = m_CacheHead ? PopCache() : new Node();
        node->m_Value = std::move(value);
        Link(before, node);
        return node;
    }

    void Adopt(Node* before, std::unique_ptr<Node> owned) {
        // Released before the check, so that refusing a node that a list already owns does not
        // delete it under that list.
        Node* node = owned.release();
        if (!node || node->m_List) {
            throw std::invalid_argument("The node is missing or belongs to a list already.");
        }
        Link(before, node);
    }

    /// A null `before` stands for the end.
    void Link(Node* before, Node* node) {
        node->m_List = this;
        node->m_Next = before;
        // To put X before B in the list A, B, this sets X's previous to A and B's previous to X at
        // once; the next line then points A's next at X.
        node->m_Previous = std::exchange(before ? before->m_Previous : m_Last, node);
        (node->m_Previous ? node->m_Previous->m_Next : m_First) = node;
        ++m_Count;
        ++m_Version;
    }

    void Unlink(Node* node) {
        (node->m_Previous ? node->m_Previous->m_Next : m_First) = node->m_Next;
        (node->m_Next ? node->m_Next->m_Previous : m_Last) = node->m_Previous;
        // The node's own links are cleared last, since joining its neighbours still reads them.
        node->m_List = nullptr;
        node->m_Previous = node->m_Next = nullptr;
        --m_Count;
        ++m_Version;
    }

    Node* m_First = nullptr;
    Node* m_Last = nullptr;
    Node* m_CacheHead = nullptr;
    Node* m_CacheTail = nullptr;
    int m_Count = 0;
    int m_CachedCount = 0;
    unsigned m_Version = 0;
};

}  // namespace QL
