#pragma once
// Intrusive singly and doubly linked lists. Nodes carry their links first and the value
// after them, so a pointer to the value finds its node at a fixed offset. A list can keep
// its nodes sorted by a compare function through a sorted bucket index
// (EnableSortedIndex, InsertSorted); such a list is filled only by InsertSorted.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <new>
#include "kernel/mesh/containers/SortedBucketIndex.h"

namespace dlist_detail {
template <class List>
typename List::Node* InsertSorted(List& list, const typename List::Value& data);
template <class List>
int EnableSortedIndex(List& list, typename List::Compare cmp)
{
    if (list.compare)
        return 1;
    list.bucketIndex = std::make_unique<SortedBucketIndex>();
    list.compare = cmp;
    return 0;
}
template <class Node>
void* NextOf(void* node)
{
    return static_cast<Node*>(node)->next;
}
} // namespace dlist_detail

template <class T>
struct SLIST_ELEMENT {
    SLIST_ELEMENT* next = nullptr;
    T value{};

    static SLIST_ELEMENT* FromValue(T* v)
    {
        return reinterpret_cast<SLIST_ELEMENT*>(reinterpret_cast<char*>(v) - offsetof(SLIST_ELEMENT, value));
    }
    static const SLIST_ELEMENT* FromValue(const T* v)
    {
        return reinterpret_cast<const SLIST_ELEMENT*>(reinterpret_cast<const char*>(v) -
                                                      offsetof(SLIST_ELEMENT, value));
    }
};

template <class T>
struct DLIST_ELEMENT {
    DLIST_ELEMENT* next = nullptr;
    DLIST_ELEMENT* previous = nullptr;
    T value{};

    static DLIST_ELEMENT* FromValue(T* v)
    {
        return reinterpret_cast<DLIST_ELEMENT*>(reinterpret_cast<char*>(v) - offsetof(DLIST_ELEMENT, value));
    }
    static const DLIST_ELEMENT* FromValue(const T* v)
    {
        return reinterpret_cast<const DLIST_ELEMENT*>(reinterpret_cast<const char*>(v) -
                                                      offsetof(DLIST_ELEMENT, value));
    }
};

// Doubly linked list that owns its nodes (made by NewNode, destroyed by DeleteNode).
template <class T>
class D_LIST {
public:
    using Node = DLIST_ELEMENT<T>;
    using Value = T;
    // 1 when `data` belongs after the node's value, 0 when equal, -1 when before.
    using Compare = int (*)(const T* data, const Node* node);

    D_LIST() = default;
    D_LIST(const D_LIST&) = delete;
    D_LIST& operator=(const D_LIST&) = delete;
    virtual ~D_LIST() { Clear(); }

    virtual Node* NewNode() { return new (std::nothrow) Node(); }
    virtual void DeleteNode(Node* node) { delete node; }

    // Links a node at the front; 0 on success.
    int LinkHead(Node* node)
    {
        node->previous = nullptr;
        node->next = head;
        if (head)
            head->previous = node;
        else
            tail = node;
        head = current = node;
        ++count;
        return 0;
    }

    // Links a node at the back; 0 on success.
    int LinkTail(Node* node)
    {
        node->next = nullptr;
        node->previous = tail;
        if (tail)
            tail->next = node;
        else
            head = node;
        tail = current = node;
        ++count;
        return 0;
    }

    // Links a node just before `position` (at the back for null).
    void LinkBefore(Node* node, Node* position)
    {
        if (position == nullptr) {
            LinkTail(node);
            return;
        }
        node->next = position;
        node->previous = position->previous;
        if (position->previous)
            position->previous->next = node;
        else
            head = node;
        position->previous = node;
        current = node;
        ++count;
    }

    int AddHead(const T& value)
    {
        Node* node = NewNode();
        if (!node)
            return 1;
        node->value = value;
        return LinkHead(node);
    }

    int AddTail(const T& value)
    {
        Node* node = NewNode();
        if (!node)
            return 1;
        node->value = value;
        return LinkTail(node);
    }

    // A new node with the value copied in after `current` (the only node when `current`
    // is null); 1 when no node can be made.
    int InsertAfterCurrent(const T& value)
    {
        Node* node = NewNode();
        if (!node)
            return 1;
        node->value = value;
        LinkAfter(current, node);
        return 0;
    }

    // Links a node after `after`, or at the front for null; it becomes `current`.
    void LinkAfter(Node* after, Node* node)
    {
        if (!after) {
            LinkHead(node);
            return;
        }
        node->previous = after;
        node->next = after->next;
        if (after->next)
            after->next->previous = node;
        else
            tail = node;
        after->next = node;
        current = node;
        ++count;
    }

    // Unlinks a node of this list and keeps the sort index consistent; 0 on success, 1
    // when the node is not in the list (it then stays as it was).
    int Remove(Node* node)
    {
        if (bucketIndex && node != head && node != tail) {
            typename SortedBucketIndex::Pos bucket{};
            if (!LocateBucket(node, bucket))
                return 1;
            SortedBucketIndex::Slot& slot = bucketIndex->At(bucket);
            Unlink(node);
            --slot.count;
            if (slot.key == node)
                slot.key = node->next;
            bucketIndex->Rebalance(bucket, &dlist_detail::NextOf<Node>);
            return Finish(node);
        }
        if (!bucketIndex) {
            Node* next = node->next;
            Node* previous = node->previous;
            Unlink(node);
            if (current == node)
                current = next ? next : previous;
            node->next = node->previous = nullptr;
            --count;
            return 0;
        }
        // The first or the last node: its bucket is known without a search.
        const bool atEnd = node == head && node == tail;
        const bool atHead = node == head;
        Unlink(node);
        if (atEnd) {
            SortedBucketIndex::Slot& end = bucketIndex->End();
            --end.count;
            if (end.key == node)
                end.key = nullptr;
            bucketIndex->RebalanceEnd();
        } else if (atHead) {
            bucketIndex->First().key = head;
            --bucketIndex->First().count;
            bucketIndex->Rebalance(bucketIndex->FirstPos(), &dlist_detail::NextOf<Node>);
        } else {
            bucketIndex->End().key = tail;
            const auto last = bucketIndex->LastPos();
            --bucketIndex->At(last).count;
            bucketIndex->Rebalance(last, &dlist_detail::NextOf<Node>);
        }
        return Finish(node);
    }

    // Gives the list a compare function and a sort index of 200 slots with buckets of up
    // to 20 nodes; 1 (nothing changed) when it already has a compare function.
    int EnableSortedIndex(Compare cmp) { return dlist_detail::EnableSortedIndex(*this, cmp); }
    // Inserts a copy of `data` in order; the new node, or the node already equal to it
    // (null when no node can be made). Only on a list with a compare function.
    Node* InsertSorted(const T& data) { return dlist_detail::InsertSorted(*this, data); }

    // Unlinks and returns the first node, null when empty.
    Node* PopFront()
    {
        Node* node = head;
        if (!node)
            return nullptr;
        head = node->next;
        if (head)
            head->previous = nullptr;
        else
            tail = nullptr;
        node->next = nullptr;
        --count;
        current = head;
        return node;
    }

    // Deletes every node; the list is unsorted afterwards.
    void Clear()
    {
        while (Node* node = PopFront())
            DeleteNode(node);
        count = 0;
        head = current = tail = nullptr;
        bucketIndex.reset();
        compare = nullptr;
    }

    uint32_t count = 0;
    Node* head = nullptr;
    Node* current = nullptr;
    Node* tail = nullptr;
    std::unique_ptr<SortedBucketIndex> bucketIndex;
    Compare compare = nullptr;

private:
    void Unlink(Node* node)
    {
        if (node->previous)
            node->previous->next = node->next;
        else
            head = node->next;
        if (node->next)
            node->next->previous = node->previous;
        else
            tail = node->previous;
    }
    int Finish(Node* node)
    {
        node->next = node->previous = nullptr;
        --count;
        current = head;
        return 0;
    }
    // The bucket holding a node that is neither head nor tail: a binary search over the
    // keys, then a walk from that key to the node. A compare that ranks distinct nodes
    // alike can put the node in a later bucket, so the walk goes on through the buckets
    // while their nodes may still come before it; only when that fails (a compare that
    // changed its mind) is the whole list walked. False when the node is not in the list.
    bool LocateBucket(Node* node, typename SortedBucketIndex::Pos& bucket)
    {
        bool equal = false;
        auto pos = bucketIndex->Search([&](void* key) { return compare(&node->value, static_cast<Node*>(key)); },
                                       equal);
        if (WalkToNode(node, pos, true, bucket))
            return true;
        return WalkToNode(node, bucketIndex->FirstPos(), false, bucket);
    }
    bool WalkToNode(Node* node, typename SortedBucketIndex::Pos pos, bool bounded,
                    typename SortedBucketIndex::Pos& bucket)
    {
        auto nextPos = pos;
        Node* nextKey = bucketIndex->Next(nextPos) ? static_cast<Node*>(bucketIndex->At(nextPos).key) : nullptr;
        for (Node* n = static_cast<Node*>(bucketIndex->At(pos).key); n; n = n->next) {
            while (nextKey && n == nextKey) {
                pos = nextPos;
                nextKey = bucketIndex->Next(nextPos) ? static_cast<Node*>(bucketIndex->At(nextPos).key) : nullptr;
            }
            if (n == node) {
                bucket = pos;
                return true;
            }
            if (bounded && compare(&node->value, n) < 0 && compare(&n->value, node) > 0)
                return false;
        }
        return false;
    }
};

// Singly linked list that owns its nodes.
template <class T>
class S_LIST {
public:
    using Node = SLIST_ELEMENT<T>;
    using Value = T;
    // 1 when `data` belongs after the node's value, 0 when equal, -1 when before.
    using Compare = int (*)(const T* data, const Node* node);

    S_LIST() = default;
    S_LIST(const S_LIST&) = delete;
    S_LIST& operator=(const S_LIST&) = delete;
    virtual ~S_LIST() { Clear(); }

    virtual Node* NewNode() { return new (std::nothrow) Node(); }
    virtual void DeleteNode(Node* node) { delete node; }

    int AddHead(const T& value)
    {
        Node* node = NewNode();
        if (!node)
            return 1;
        node->value = value;
        node->next = head;
        head = current = node;
        if (!tail)
            tail = node;
        ++count;
        return 0;
    }

    int AddTail(const T& value)
    {
        Node* node = NewNode();
        if (!node)
            return 1;
        node->value = value;
        LinkTail(node);
        return 0;
    }

    int InsertAfterCurrent(const T& value)
    {
        if (!current)
            return AddTail(value);
        Node* node = NewNode();
        if (!node)
            return 1;
        node->value = value;
        node->next = current->next;
        current->next = node;
        if (tail == current)
            tail = node;
        current = node;
        ++count;
        return 0;
    }

    // Links a node after `after`, or at the front for null; it becomes `current`.
    void LinkAfter(Node* after, Node* node)
    {
        if (!after) {
            node->next = head;
            head = node;
            if (!tail)
                tail = node;
        } else {
            node->next = after->next;
            after->next = node;
            if (tail == after)
                tail = node;
        }
        current = node;
        ++count;
    }

    // Gives the list a compare function and a sort index of 200 slots with buckets of up
    // to 20 nodes; 1 (nothing changed) when it already has a compare function.
    int EnableSortedIndex(Compare cmp) { return dlist_detail::EnableSortedIndex(*this, cmp); }
    // Inserts a copy of `data` in order; the new node, or the node already equal to it
    // (null when no node can be made). Only on a list with a compare function.
    Node* InsertSorted(const T& data) { return dlist_detail::InsertSorted(*this, data); }

    void LinkTail(Node* node)
    {
        node->next = tail ? tail->next : nullptr;
        if (tail)
            tail->next = node;
        else
            head = node;
        tail = current = node;
        ++count;
    }

    // Unlinks and returns the first node, null when empty.
    Node* PopFront()
    {
        Node* node = head;
        if (!node)
            return nullptr;
        head = node->next;
        if (!head)
            tail = nullptr;
        node->next = nullptr;
        --count;
        current = head;
        return node;
    }

    // Deletes every node; the list is unsorted afterwards.
    void Clear()
    {
        while (Node* node = PopFront())
            DeleteNode(node);
        count = 0;
        head = current = tail = nullptr;
        bucketIndex.reset();
        compare = nullptr;
    }

    int32_t count = 0;
    Node* head = nullptr;
    Node* current = nullptr;
    Node* tail = nullptr;
    std::unique_ptr<SortedBucketIndex> bucketIndex;
    Compare compare = nullptr;
};

namespace dlist_detail {

// Sorted insertion shared by both list kinds: the first and last keys are tried first,
// then the bucket keys are binary-searched and the bucket walked.
template <class List>
typename List::Node* InsertSorted(List& list, const typename List::Value& data)
{
    using Node = typename List::Node;
    SortedBucketIndex& index = *list.bucketIndex;
    const auto cmp = [&](void* node) { return list.compare(&data, static_cast<const Node*>(node)); };
    const auto make = [&]() -> Node* {
        Node* node = list.NewNode();
        if (node)
            node->value = data;
        return node;
    };
    if (!list.head) {
        Node* node = make();
        if (!node)
            return nullptr;
        list.LinkAfter(nullptr, node);
        index.First().key = node;
        index.End().key = node;
        ++index.End().count;
        return node;
    }
    int r = cmp(index.First().key);
    if (r == 0)
        return static_cast<Node*>(index.First().key);
    if (r < 0) {
        Node* node = make();
        if (!node)
            return nullptr;
        list.LinkAfter(nullptr, node);
        index.First().key = node;
        ++index.First().count;
        index.Rebalance(index.FirstPos(), &NextOf<Node>);
        return node;
    }
    r = cmp(index.End().key);
    if (r == 0)
        return static_cast<Node*>(index.End().key);
    if (r > 0) {
        Node* node = make();
        if (!node)
            return nullptr;
        list.LinkAfter(list.tail, node);
        index.End().key = node;
        const auto last = index.LastPos();
        ++index.At(last).count;
        index.Rebalance(last, &NextOf<Node>);
        return node;
    }
    bool equal = false;
    const auto pos = index.Search(cmp, equal);
    Node* after = static_cast<Node*>(index.At(pos).key);
    if (equal)
        return after;
    for (Node* n = after->next; n; n = n->next) {
        r = cmp(n);
        if (r == 0) {
            list.current = n;
            return n;
        }
        if (r < 0)
            break;
        after = n;
    }
    Node* node = make();
    if (!node)
        return nullptr;
    list.LinkAfter(after, node);
    ++index.At(pos).count;
    index.Rebalance(pos, &NextOf<Node>);
    return node;
}

} // namespace dlist_detail
