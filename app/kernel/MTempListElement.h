#pragma once
// Temporary list elements of the sweeps of the 2D kernel, the mould-tooling code and the
// boolean: records drawn from one process-wide block pool per element kind, made on first
// use and released at exit. The pools are not locked; one thread uses them at a time.
#include <cstdint>
#include "kernel/M3dBorder.h"

template <class T>
struct MTempListElement {
    T value{};
    MTempListElement* next = nullptr;
    MTempListElement* previous = nullptr;
};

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

// A doubly linked list of elements of the process-wide pool of their kind; clearing it
// gives them back.
template <class T>
class MTempList {
public:
    using Element = MTempListElement<T>;

    MTempList() { GetTempElementPool<T>(); }
    MTempList(const MTempList&) = delete;
    MTempList& operator=(const MTempList&) = delete;
    ~MTempList() { Clear(); }

    Element* PushBack(const T& value)
    {
        Element* e = GetTempElementPool<T>().Allocate();
        e->value = value;
        e->previous = tail;
        if (tail)
            tail->next = e;
        else
            head = e;
        tail = e;
        ++count;
        return e;
    }
    // Unlinks an element of this list and gives it back to the pool.
    void Remove(Element* e)
    {
        if (e->previous)
            e->previous->next = e->next;
        else
            head = e->next;
        if (e->next)
            e->next->previous = e->previous;
        else
            tail = e->previous;
        --count;
        GetTempElementPool<T>().Free(e);
    }
    void Clear()
    {
        while (head)
            Remove(head);
    }

    Element* head = nullptr;
    Element* tail = nullptr;
    uint32_t count = 0;
};

// The process-wide temporary list of one element kind, emptied at exit (before its pool,
// which was made first and so goes last).
template <class T>
MTempList<T>& GetProcessTempList()
{
    static MTempList<T> list;
    return list;
}
