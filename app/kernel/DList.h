/*
 * Node types and owning list templates that keep a count, a head, a tail and a `current` cursor in
 * step. Adding a value takes a node from the virtual NewNode, assigns the value and links the
 * node; popping hands the bare node back, and clearing passes it on to DeleteNode. Linking moves
 * `current` to the node just linked. An emptied list has all three pointers null and a count of 0.
 */
#pragma once
// Intrusive singly and doubly linked lists. Nodes carry their links first and the value
// after them, so a pointer to the value finds its node at a fixed offset.
#include <cstddef>
#include <cstdint>
#include <new>

template <class T>
struct SLIST_ELEMENT {
    SLIST_ELEMENT* next = nullptr;
    T value{};

    // `v` must point at the `value` member of a node. The subtraction cannot check this, and a
    // free-standing T would yield an address that is no node.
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

    D_LIST() = default;
    D_LIST(const D_LIST&) = delete;
    D_LIST& operator=(const D_LIST&) = delete;
    // While this destructor runs, virtual calls resolve to D_LIST itself. A derived class with its
    // own DeleteNode therefore has to call Clear in its own destructor.
    virtual ~D_LIST() { Clear(); }

    virtual Node* NewNode() { return new (std::nothrow) Node(); }
    virtual void DeleteNode(Node* node) { delete node; }

    // Links a node at the front; 0 on success.
    int LinkHead(Node* node)
    {
        // Both links are overwritten without a look at their old values, so the node must not be
        // in a list at this point.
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
        // The old predecessor is read here and below, before `position->previous` is redirected.
        // Linking X before B in A-B makes X point back to A, then A forward to X, then B back to
        // X.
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
        // A null node returns 1 and leaves the list as it was; the default NewNode gives null when
        // memory runs out.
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

    // Unlinks a node of this list; 0 on success.
    int Remove(Node* node)
    {
        if (node->previous)
            node->previous->next = node->next;
        else
            head = node->next;
        if (node->next)
            node->next->previous = node->previous;
        else
            tail = node->previous;
        // This must run before the links are cleared. The cursor goes to the successor, or to the
        // predecessor at the back: removing C from A-B-C with the cursor on C leaves it on B.
        if (current == node)
            current = node->next ? node->next : node->previous;
        // The node is not deleted; from here it belongs to the caller, with links fit for linking
        // again.
        node->next = node->previous = nullptr;
        --count;
        return 0;
    }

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
        // The cursor restarts at the new head, wherever it stood before.
        current = head;
        return node;
    }

    void Clear()
    {
        // PopFront reads the next link before DeleteNode frees the node, so the walk does not
        // touch freed memory.
        while (Node* node = PopFront())
            DeleteNode(node);
        count = 0;
        head = current = tail = nullptr;
    }

    uint32_t count = 0;
    Node* head = nullptr;
    Node* current = nullptr;
    Node* tail = nullptr;
};

// Singly linked list that owns its nodes.
template <class T>
class S_LIST {
public:
    using Node = SLIST_ELEMENT<T>;

    S_LIST() = default;
    S_LIST(const S_LIST&) = delete;
    S_LIST& operator=(const S_LIST&) = delete;
    virtual ~S_LIST() { ClearNodes(); }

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
        // A tail exists unless the list was empty; in that case the new node is both ends.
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
        // Without a cursor the value goes to the back. Otherwise the cursor follows each new node,
        // so repeated calls keep their order: from A-D with the cursor on A, inserting B and then
        // C gives A-B-C-D.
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

    void LinkTail(Node* node)
    {
        // The new node takes over the old tail's next link, which is null in a list built by these
        // methods.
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

    void ClearNodes()
    {
        while (Node* node = PopFront())
            DeleteNode(node);
        count = 0;
        head = current = tail = nullptr;
    }

    int32_t count = 0;
    Node* head = nullptr;
    Node* current = nullptr;
    Node* tail = nullptr;
};
