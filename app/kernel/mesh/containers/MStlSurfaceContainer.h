#pragma once
// The value that the reduction and lattice operators hand around inside a boost::any:
// the mesh side it belongs to and, on demand, a pooled list of surfaces. The repair
// operators use it as the operand container of one surface.
#include <cstddef>
#include <new>
#include "common/memory/MemoryAllocator.h"

class MStlBase;
class MStlSurface;

// Doubly linked list with a head node; the nodes come from a pool of their own.
template <class T>
class MPooledNodeList {
public:
    struct Node {
        Node* next;
        Node* previous;
        T value;
    };

    MPooledNodeList() : m_pool(sizeof(Node), AbstractAllocator::GetDefaultPagedAllocator())
    {
        m_head = NewNode();
        m_head->next = m_head->previous = m_head;
    }
    MPooledNodeList(const MPooledNodeList&) = delete;
    MPooledNodeList& operator=(const MPooledNodeList&) = delete;
    // Empties the list first, then gives every former node back in list order, then the
    // head node, then the pool's pages.
    ~MPooledNodeList()
    {
        Node* first = m_head->next;
        m_head->next = m_head->previous = m_head;
        m_count = 0;
        for (Node* n = first; n != m_head;) {
            Node* next = n->next;
            n->value.~T();
            m_pool.ReleaseObject(n);
            n = next;
        }
        m_pool.ReleaseObject(m_head);
        m_pool.ReleaseAllPages();
    }

    void PushBack(const T& value)
    {
        Node* n = NewNode();
        new (&n->value) T(value);
        n->next = m_head;
        n->previous = m_head->previous;
        m_head->previous->next = n;
        m_head->previous = n;
        ++m_count;
    }

    size_t Count() const { return m_count; }
    template <class F>
    void ForEach(F&& f) const
    {
        for (const Node* n = m_head->next; n != m_head; n = n->next)
            f(n->value);
    }
    const Node* Head() const { return m_head; }
    const Node* First() const { return m_head->next; }
    unsigned int NodesInUse() const { return m_pool.GetObjectsInUse(); }

private:
    Node* NewNode() { return static_cast<Node*>(m_pool.NewObjectThrow(sizeof(Node))); }

    MemoryAllocator m_pool;
    Node* m_head;
    size_t m_count = 0;
};

class MStlSurfaceContainer {
public:
    using NodeList = MPooledNodeList<MStlSurface*>;

    explicit MStlSurfaceContainer(MStlBase& side) : m_side(&side) {}
    // The container of one surface of the side: its list holds that surface alone.
    MStlSurfaceContainer(MStlBase& side, MStlSurface* surface) : m_side(&side) { GetOrCreateNodeList().PushBack(surface); }
    // A copy (also the clone inside a boost::any) shares the side and starts without a list.
    MStlSurfaceContainer(const MStlSurfaceContainer& other) : m_side(other.m_side) {}
    MStlSurfaceContainer& operator=(const MStlSurfaceContainer& other)
    {
        if (this != &other) {
            delete m_nodes;
            m_nodes = nullptr;
            m_side = other.m_side;
        }
        return *this;
    }
    ~MStlSurfaceContainer() { delete m_nodes; }

    MStlBase& GetSide() const { return *m_side; }
    // Null until GetOrCreateNodeList.
    NodeList* GetNodeList() const { return m_nodes; }
    NodeList& GetOrCreateNodeList()
    {
        if (!m_nodes)
            m_nodes = new NodeList();
        return *m_nodes;
    }

private:
    MStlBase* m_side;
    NodeList* m_nodes = nullptr;
};
