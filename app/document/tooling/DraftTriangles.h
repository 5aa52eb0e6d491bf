#pragma once
// The draft triangles of the tooling data: mesh triangles that the draft-marking tools
// work on, and the cursor over them that the triangle picker walks. A cursor keeps its own
// copy of the triangles, so copies of it are deep and stay usable while the set changes.
#include <cstddef>
#include <memory>
#include <vector>

struct MStlTriangle;

struct DraftTriangleSet {
    // In the meshes' own lists; valid while those meshes are not edited.
    std::vector<MStlTriangle*> triangles;
};

class MStlIteratorDraftTriangle {
public:
    MStlIteratorDraftTriangle() = default;
    MStlIteratorDraftTriangle(const std::vector<MStlTriangle*>& triangles, size_t position)
        : m_triangles(triangles), m_position(position)
    {
    }
    static MStlIteratorDraftTriangle Begin(const DraftTriangleSet& set) { return {set.triangles, 0}; }
    static MStlIteratorDraftTriangle End(const DraftTriangleSet& set) { return {{}, set.triangles.size()}; }

    MStlTriangle* operator*() const { return m_position < m_triangles.size() ? m_triangles[m_position] : nullptr; }
    MStlIteratorDraftTriangle& operator++()
    {
        ++m_position;
        return *this;
    }
    // Cursors compare by position: an end cursor holds no triangles of its own.
    bool operator==(const MStlIteratorDraftTriangle& other) const { return m_position == other.m_position; }
    bool operator!=(const MStlIteratorDraftTriangle& other) const { return m_position != other.m_position; }

private:
    std::vector<MStlTriangle*> m_triangles;
    size_t m_position = 0;
};
