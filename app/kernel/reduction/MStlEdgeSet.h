#pragma once
// A set of mesh edges, each a pair of points with the lower registered index first, ordered
// by the first point's index, then the second's: the same order whatever the points'
// addresses, so processors that fill it and the chaining that empties it repeat from run to
// run. Insertions are gathered and sorted once when the set is next read, so filling it
// with the edges of a large mesh costs one sort.
#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>
#include "kernel/mesh/elements/MStlElements.h"

class MStlEdgeSet {
public:
    using Edge = std::pair<MStlPoint*, MStlPoint*>;

    // Adds the edge a-b (in either order); an edge already held stays once.
    void Insert(MStlPoint* a, MStlPoint* b);
    bool Contains(const MStlPoint* a, const MStlPoint* b) const;
    // False when the edge was not held.
    bool Remove(const MStlPoint* a, const MStlPoint* b);
    bool Empty() const { return Size() == 0; }
    size_t Size() const;
    // The smallest edge; the set must not be empty.
    Edge First() const;
    // The edges in order.
    std::vector<Edge> Edges() const;
    void Clear();

private:
    struct Entry {
        MStlPoint* first;
        MStlPoint* second;
        bool removed;
    };
    // Sorts what was inserted since the last read and drops removed entries and repeats.
    void Settle() const;
    const Entry* Find(const MStlPoint* a, const MStlPoint* b) const;

    mutable std::vector<Entry> m_entries;
    mutable size_t m_sorted = 0;   // m_entries[0, m_sorted) is in order without repeats
    mutable size_t m_removed = 0;  // removed entries among the sorted ones
    mutable size_t m_firstLive = 0;
};
