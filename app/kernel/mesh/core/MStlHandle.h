#pragma once
// Handles through which generic mesh algorithms see an MStlBase: the mesh, its masks and
// its triangles in list order (surface by surface).
#include <cstddef>
#include <iterator>
#include <memory>
#include <vector>
#include "kernel/mesh/core/MStlBase.h"
#include "kernel/mesh/core/MStlBaseMasks.h"

namespace HvnMesh::StlBase::Handle {

struct StlBasePolicy {
    using Mesh = MStlBase;
    using Triangle = MStlTriangle;
    using Point = MStlPoint;
};

// Forward iteration over a mesh's triangles; the triangles must stay while it runs.
class StlTriangleIterator {
public:
    using iterator_category = std::forward_iterator_tag;
    using value_type = MStlTriangle*;
    using difference_type = std::ptrdiff_t;
    using pointer = MStlTriangle* const*;
    using reference = MStlTriangle* const&;

    StlTriangleIterator() = default;
    explicit StlTriangleIterator(MStlBase* mesh)
    {
        if (!mesh)
            return;
        auto surfaces = std::make_shared<std::vector<MStlSurface*>>();
        mesh->GetSurfaceList().VisitSurfaces([&surfaces](MStlSurface* s) { surfaces->push_back(s); });
        m_surfaces = std::move(surfaces);
        Settle(nullptr);
    }
    reference operator*() const { return m_triangle; }
    StlTriangleIterator& operator++()
    {
        Settle(m_triangle->Next());
        return *this;
    }
    StlTriangleIterator operator++(int)
    {
        StlTriangleIterator t = *this;
        ++*this;
        return t;
    }
    friend bool operator==(const StlTriangleIterator& a, const StlTriangleIterator& b)
    {
        return a.m_triangle == b.m_triangle;
    }
    friend bool operator!=(const StlTriangleIterator& a, const StlTriangleIterator& b) { return !(a == b); }

private:
    void Settle(MStlTriangle* t)
    {
        while (!t && m_surface < m_surfaces->size())
            t = (*m_surfaces)[m_surface++]->GetTriangles().GetHead();
        m_triangle = t;
    }
    std::shared_ptr<const std::vector<MStlSurface*>> m_surfaces;
    size_t m_surface = 0;
    MStlTriangle* m_triangle = nullptr;
};

// The mesh is not changed through the handle; masks registered through it follow the
// mesh's edits.
template <class Policy>
class StlConstImpl {
public:
    using Mesh = typename Policy::Mesh;
    using Triangle = typename Policy::Triangle;
    using Point = typename Policy::Point;
    using TriangleIterator = StlTriangleIterator;

    StlConstImpl() = default;
    explicit StlConstImpl(Mesh* mesh) : m_mesh(mesh) {}

    Mesh* GetMesh() const { return m_mesh; }
    IDataMaskOwner* GetMaskOwner() const { return m_mesh ? &m_mesh->GetMasks() : nullptr; }
    TriangleIterator TrianglesBegin() const { return TriangleIterator(m_mesh); }
    TriangleIterator TrianglesEnd() const { return TriangleIterator(); }
    friend bool operator==(const StlConstImpl& a, const StlConstImpl& b) { return a.m_mesh == b.m_mesh; }

private:
    Mesh* m_mesh = nullptr;
};

using StlConstHandle = StlConstImpl<StlBasePolicy>;

} // namespace HvnMesh::StlBase::Handle
