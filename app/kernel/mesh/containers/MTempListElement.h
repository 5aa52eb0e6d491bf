#pragma once
// Temporary list elements of the sweeps of the 2D kernel, the mould-tooling code and the
// boolean: records drawn from one process-wide block pool per element kind, made on first
// use and released at exit. The pools are not locked; one thread uses them at a time.
#include <cstdint>
#include "kernel/mesh/containers/DList.h"
#include "kernel/mesh/containers/M3dBorder.h"

// Temporary list elements are list nodes: links first, then the value.
template <class T>
using MTempListElement = DLIST_ELEMENT<T>;

// A sweep box: the object it stands for (a triangle, an edge or a contour point) and its
// extent.
struct M2dTempElement {
    void* object = nullptr;
    int32_t minY = 0;
    int32_t maxY = 0;
    int32_t minX = 0;
    int32_t maxX = 0;
};

// The process-wide pool of one element kind. Elements come cleared (value-initialised).
template <class T>
MCyclicMemoryPool<MTempListElement<T>>& GetTempElementPool()
{
    static MCyclicMemoryPool<MTempListElement<T>> pool;
    return pool;
}

// A list whose nodes come from the process-wide pool of their kind.
template <class T>
class MTempList : public D_LIST<T> {
public:
    using Node = typename D_LIST<T>::Node;

    MTempList() { GetTempElementPool<T>(); }
    // The base's destructor would free the nodes with `delete`.
    ~MTempList() { this->Clear(); }
    Node* NewNode() override { return GetTempElementPool<T>().Allocate(); }
    void DeleteNode(Node* node) override { GetTempElementPool<T>().Free(node); }
};

// The process-wide temporary list of one element kind, emptied at exit (before its pool,
// which was made first and so goes last).
template <class T>
MTempList<T>& GetProcessTempList()
{
    static MTempList<T> list;
    return list;
}
