#pragma once
// What each container is to the triangle reduction: the key passed to the restrictions,
// which triangles are inside, the points a pass visits and in which order, and the cursor
// of the pass. Whole mesh: every point in point-list order. Surface, feature and marked
// triangles: the distinct corners of their triangles in first-appearance order, gathered
// again at the start of every pass.
#include <cstdint>
#include <memory>
#include <vector>
#include "kernel/mesh/containers/MStlSurfaceContainer.h"
#include "kernel/mesh/core/MStlBase.h"
#include "kernel/mesh/core/MStlBaseMasks.h"
#include "kernel/mesh/core/MStlTriangleHelpers.h"
#include "kernel/mesh/elements/MStlScratchClaim.h"
#include "kernel/mesh/features/MStlFeature.h"
#include "kernel/mesh/features/MStlSurface.h"
#include "kernel/mesh/regions/MStlTriangleContainers.h"
#include "stdbase/MDataMask.h"

template <class C>
class MStlReduceContainer;

namespace reduce_detail {

// Every triangle of a feature's surfaces and of its sub-features' surfaces, surface by
// surface through the feature tree.
template <class F>
void ForEachFeatureTriangle(MStlFeature* feature, F&& f)
{
    if (feature)
        feature->VisitSurfaces([&](MStlSurface* s) {
            for (MStlTriangle* t = s->GetTriangles().GetHead(); t; t = t->Next())
                f(t);
        });
}

// The distinct corners of a set of triangles in first-appearance order (triangle order,
// corners 0 to 2), found with the points' state bytes, which end cleared. A point deleted
// meanwhile can be forgotten, so that a pass never visits it.
class PointList {
public:
    explicit PointList(MStlBase* mesh) : m_mesh(mesh) {}

    template <class ForEachTriangle>
    void Build(ForEachTriangle&& forEach)
    {
        m_points.clear();
        {
            MStlScratchClaim claim(m_mesh, MStlScratch::PointByte, "reduction point set", this);
            forEach([](MStlTriangle* t) {
                for (MStlPoint* p : t->points)
                    p->state = 0;
            });
            forEach([this](MStlTriangle* t) {
                for (MStlPoint* p : t->points)
                    if (p->state != 1) {
                        p->state = 1;
                        m_points.push_back(p);
                    }
            });
            for (MStlPoint* p : m_points)
                p->state = 0;
        }
        // Positions carry the build's number, so that an older build's entries need no reset.
        if (!m_position)
            m_position = std::make_unique<MDataMask<MStlPoint, uint64_t>>(&m_mesh->GetMasks(), 0);
        ++m_build;
        for (size_t i = 0; i < m_points.size(); ++i)
            m_position->SetInfo(*m_points[i], (m_build << 32) | uint64_t(i + 1));
    }
    // Before the point is deleted: its entry is skipped from now on.
    void Forget(const MStlPoint* p)
    {
        if (!m_position)
            return;
        const uint64_t v = m_position->GetInfo(*p);
        const uint64_t i = v & 0xFFFFFFFFu;
        if ((v >> 32) == m_build && i >= 1 && i <= m_points.size() && m_points[i - 1] == p)
            m_points[i - 1] = nullptr;
    }
    void Release()
    {
        m_position.reset();
        m_points.clear();
    }
    uint32_t Count() const { return uint32_t(m_points.size()); }
    // Null for a forgotten point.
    MStlPoint* At(size_t i) const { return m_points[i]; }

private:
    MStlBase* m_mesh;
    std::vector<MStlPoint*> m_points;
    std::unique_ptr<MDataMask<MStlPoint, uint64_t>> m_position;
    uint64_t m_build = 0;
};

// A pass over a point list by index.
template <class Owner>
class ListContainer {
public:
    struct Cursor {
        size_t next = 0;
    };
    explicit ListContainer(MStlBase* mesh) : m_mesh(mesh), m_points(mesh) {}

    MStlBase* Mesh() const { return m_mesh; }
    void Rebuild()
    {
        if (m_mesh)
            m_points.Build([this](auto&& f) { static_cast<const Owner*>(this)->ForEachTriangle(f); });
    }
    uint32_t Count() const { return m_points.Count(); }
    Cursor Begin() const { return Cursor{}; }
    bool AtEnd(const Cursor& c) const { return c.next >= m_points.Count(); }
    MStlPoint* Current(const Cursor& c) const { return m_points.At(c.next); }
    void Advance(Cursor& c) const { ++c.next; }
    void Forget(const MStlPoint* p) { m_points.Forget(p); }
    void Release() { m_points.Release(); }

private:
    MStlBase* m_mesh;
    PointList m_points;
};

} // namespace reduce_detail

// The whole mesh: every triangle; every point of the mesh in point-list order.
template <>
class MStlReduceContainer<MStlBaseContainer> {
public:
    using Key = MStlBase*;
    struct Cursor {
        MStlPoint* next = nullptr;
    };
    explicit MStlReduceContainer(const MStlBaseContainer& c) : m_mesh(c.GetMesh()) {}

    Key GetKey() const { return m_mesh; }
    MStlBase* Mesh() const { return m_mesh; }
    static bool Holds(Key key, const MStlTriangle* t) { return t && t->owner && t->owner->GetMesh() == key; }
    template <class F>
    void ForEachTriangle(F&& f) const
    {
        if (m_mesh)
            m_mesh->ForEachTriangle(f);
    }
    // The mesh's point list needs no gathering: a whole-mesh reduction moves points and
    // makes none, so the list is the set.
    void Rebuild() {}
    uint32_t Count() const { return m_mesh ? uint32_t(m_mesh->CountPoints()) : 0; }
    Cursor Begin() const { return Cursor{m_mesh ? m_mesh->GetPointContainer().GetHead() : nullptr}; }
    bool AtEnd(const Cursor& c) const { return c.next == nullptr; }
    MStlPoint* Current(const Cursor& c) const { return c.next; }
    void Advance(Cursor& c) const { c.next = c.next->Next(); }
    void Forget(const MStlPoint*) {}
    void Release() {}

private:
    MStlBase* m_mesh;
};

// The marked triangles of the mesh's own marking.
template <>
class MStlReduceContainer<MStlMarkedTrianglesContainer>
    : public reduce_detail::ListContainer<MStlReduceContainer<MStlMarkedTrianglesContainer>> {
public:
    using Key = MStlBase*;
    explicit MStlReduceContainer(const MStlMarkedTrianglesContainer& c) : ListContainer(c.GetMesh()) {}

    Key GetKey() const { return Mesh(); }
    static bool Holds(Key, const MStlTriangle* t) { return t && t->owner && t->IsMarked(); }
    template <class F>
    void ForEachTriangle(F&& f) const
    {
        if (Mesh())
            MStlMarkedTrianglesContainer(Mesh()).ForEachTriangle([&f](MStlTriangle* t) {
                f(t);
                return true;
            });
    }
};

// One surface: the triangles of its list.
template <>
class MStlReduceContainer<MStlSurfaceContainer>
    : public reduce_detail::ListContainer<MStlReduceContainer<MStlSurfaceContainer>> {
public:
    using Key = MStlSurface*;
    explicit MStlReduceContainer(const MStlSurfaceContainer& c) : ListContainer(&c.GetSide()), m_surface(c.GetSurface()) {}

    Key GetKey() const { return m_surface; }
    static bool Holds(Key key, const MStlTriangle* t)
    {
        return key && t && t->owner && t->owner->GetItem() == static_cast<const MStlFeatureItem*>(key);
    }
    template <class F>
    void ForEachTriangle(F&& f) const
    {
        if (m_surface)
            for (MStlTriangle* t = m_surface->GetTriangles().GetHead(); t; t = t->Next())
                f(t);
    }

private:
    MStlSurface* m_surface;
};

// One feature: the triangles of its surfaces and of its sub-features' surfaces.
template <>
class MStlReduceContainer<MStlFeatureContainer>
    : public reduce_detail::ListContainer<MStlReduceContainer<MStlFeatureContainer>> {
public:
    using Key = MStlFeature*;
    explicit MStlReduceContainer(const MStlFeatureContainer& c)
        : ListContainer(c.GetFeature() ? c.GetFeature()->GetMesh() : nullptr), m_feature(c.GetFeature())
    {
    }

    Key GetKey() const { return m_feature; }
    // The key is the parent of the triangle's surface or one of its ancestors, the mesh's
    // root feature included.
    static bool Holds(Key key, const MStlTriangle* t)
    {
        const MStlSurface* s = SurfaceOfTriangle(t);
        if (!key || !s)
            return false;
        for (const MStlFeature* f = s->GetParent(); f; f = f->GetParent())
            if (f == key)
                return true;
        return false;
    }
    template <class F>
    void ForEachTriangle(F&& f) const
    {
        reduce_detail::ForEachFeatureTriangle(m_feature, f);
    }

private:
    MStlFeature* m_feature;
};
