#pragma once
// Handles through which generic mesh algorithms see an MStlBase: the mesh, its masks and
// its triangles in list order (surface by surface).
#include <cstddef>
#include <iterator>
#include <memory>
#include <vector>
#include "kernel/mesh/core/MStlBase.h"
#include "kernel/mesh/core/MStlBaseMasks.h"
#include "kernel/mesh/features/MStlSurfaceBorder.h"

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

// The writable handle: the elementary edits through which edit processors change a mesh.
// Points and triangles are named by pointer; null is the handle of no triangle.
template <class Policy>
class StlImpl : public StlConstImpl<Policy> {
public:
    using Mesh = typename Policy::Mesh;
    using Triangle = typename Policy::Triangle;
    using Point = typename Policy::Point;

    StlImpl() = default;
    explicit StlImpl(Mesh* mesh) : StlConstImpl<Policy>(mesh) {}

    // The surface whose list holds the triangle; null when it is in none.
    static MStlSurface* SurfaceOf(const Triangle* t)
    {
        return t && t->owner ? dynamic_cast<MStlSurface*>(t->owner->GetItem()) : nullptr;
    }
    // Null when the mesh refuses the corners (two equal ones); the default surface for none.
    Triangle* AddTriangle(Point* a, Point* b, Point* c, MStlSurface* surface) const
    {
        return this->GetMesh()->AddTriangle(a, b, c, surface);
    }
    void RemoveTriangle(Triangle* t) const { this->GetMesh()->RemoveTriangle(t); }
    // Every corner at `from` goes to `into`; triangles that would get two equal corners go.
    void MergePoint(Point* from, Point* into) const { this->GetMesh()->ReplacePoint(from, into); }
    // Without triangles and unused by any border or curve contour.
    static bool IsOrphan(const Point* p) { return p->fanCount == 0 && (!p->users || p->users->GetCount() == 0); }
    // Takes the point out of the mesh's point container and frees it.
    void RemovePoint(Point* p) const
    {
        MStlPointContainer& c = this->GetMesh()->GetPointContainer();
        MStlPointNode* node = MStlPointNode::FromValue(p);
        MStlPointNode* pred = c.GetHeadNode() == node ? nullptr : c.Find(*p);
        if ((pred ? pred->next : c.GetHeadNode()) != node) {
            // Not where the order says (unsorted list): find its link by walking.
            pred = nullptr;
            MStlPointNode* n = c.GetHeadNode();
            while (n && n != node)
                pred = n, n = n->next;
            if (!n)
                return;
        }
        p->ReleaseStorage();
        c.RemovePoint(pred, true);
    }
    // The point keeps its identity; the normals of its triangles follow.
    void MovePoint(Point* p, int32_t x, int32_t y, int32_t z) const
    {
        this->GetMesh()->MovePoint(p, x, y, z, true, false);
        for (uint32_t i = 0; i < p->fanCount; ++i)
            p->fan[i]->CalculateNormal();
    }
};

using StlHandle = StlImpl<StlBasePolicy>;

} // namespace HvnMesh::StlBase::Handle
