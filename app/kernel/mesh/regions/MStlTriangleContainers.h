#pragma once
// The operand containers of the repair operators: which triangles of one mesh an operator
// works on. Each answers its mesh, whether a triangle belongs to it (read through the
// triangle's list and the surface that owns the list), and visits its triangles in order;
// a visitor returns false to stop. Visiting must not add or remove triangles.
#include <deque>
#include "kernel/mesh/containers/MStlSurfaceContainer.h"
#include "kernel/mesh/core/MStlBase.h"
#include "kernel/mesh/elements/MStlTriangleList.h"
#include "kernel/mesh/features/MStlFeature.h"
#include "kernel/mesh/features/MStlSurface.h"
#include "kernel/mesh/regions/MStlMarkTriangles.h"
#include "kernel/mesh/regions/MarkedTriangleCursor.h"

namespace StlContainerDetail {

inline MStlSurface* SurfaceOf(const MStlTriangle* t)
{
    return t && t->owner ? dynamic_cast<MStlSurface*>(t->owner->GetItem()) : nullptr;
}

// Stops at the first false of the visitor; false when stopped.
template <class F>
bool VisitList(MStlTriangleList& list, F& f)
{
    for (MStlTriangle* t = list.GetHead(); t; t = t->Next())
        if (!f(t))
            return false;
    return true;
}

} // namespace StlContainerDetail

// Every triangle of a mesh.
class MStlBaseContainer {
public:
    explicit MStlBaseContainer(MStlBase* mesh) : m_mesh(mesh) {}
    MStlBase* GetMesh() const { return m_mesh; }
    bool Holds(const MStlTriangle* t) const { return t && t->owner && t->owner->GetMesh() == m_mesh; }
    template <class F>
    void ForEachTriangle(F&& f) const
    {
        bool go = true;
        m_mesh->GetSurfaceList().VisitSurfaces([&](MStlSurface* s) {
            if (go)
                go = StlContainerDetail::VisitList(s->GetTriangles(), f);
        });
    }

private:
    MStlBase* m_mesh;
};

// The triangles set in a mesh's own marking.
class MStlMarkedTrianglesContainer {
public:
    explicit MStlMarkedTrianglesContainer(MStlBase* mesh) : m_mesh(mesh) {}
    MStlBase* GetMesh() const { return m_mesh; }
    bool Holds(const MStlTriangle* t) const { return t && m_mesh->GetMarking().IsMarked(t); }
    template <class F>
    void ForEachTriangle(F&& f) const
    {
        MarkedTriangleCursor cursor;
        for (cursor.Begin(m_mesh); !cursor.AtEnd(); cursor.Next())
            if (!f(cursor.Get()))
                return;
    }

private:
    MStlBase* m_mesh;
};

// The triangles of a feature's surfaces, those of its sub-features included. A triangle
// belongs when the feature is the parent of its surface or a further ancestor below the
// mesh's root feature.
class MStlFeatureContainer {
public:
    explicit MStlFeatureContainer(MStlFeature* feature) : m_feature(feature) {}
    MStlFeature* GetFeature() const { return m_feature; }
    MStlBase* GetMesh() const { return m_feature->GetMesh(); }
    bool Holds(const MStlTriangle* t) const
    {
        const MStlSurface* s = StlContainerDetail::SurfaceOf(t);
        if (!s || s->GetMesh() != GetMesh())
            return false;
        if (s->GetParent() == m_feature)
            return true;
        const MStlFeature* root = &GetMesh()->GetSurfaceList();
        for (const MStlFeature* p = s->GetParent(); p && p != root; p = p->GetParent())
            if (p->GetParent() == m_feature && m_feature != root)
                return true;
        return false;
    }
    template <class F>
    void ForEachTriangle(F&& f) const
    {
        bool go = true;
        m_feature->VisitSurfaces([&](MStlSurface* s) {
            if (go)
                go = StlContainerDetail::VisitList(s->GetTriangles(), f);
        });
    }
    // Scratch room for operators that collect triangles first; starts empty.
    std::deque<MStlTriangle*>& GetWorkList() { return m_work; }

private:
    MStlFeature* m_feature;
    std::deque<MStlTriangle*> m_work;
};

// The triangles of one list, first to last.
class MStlTriangleListContainer {
public:
    explicit MStlTriangleListContainer(MStlTriangleList* list) : m_list(list) {}
    MStlTriangleList* GetList() const { return m_list; }
    MStlBase* GetMesh() const { return m_list->GetMesh(); }
    bool Holds(const MStlTriangle* t) const { return t && t->owner == m_list; }
    template <class F>
    void ForEachTriangle(F&& f) const
    {
        StlContainerDetail::VisitList(*m_list, f);
    }

private:
    MStlTriangleList* m_list;
};

// The surfaces listed in a surface container (for the repair operators, one surface).
class MStlSurfaceTrianglesContainer {
public:
    explicit MStlSurfaceTrianglesContainer(const MStlSurfaceContainer& surfaces) : m_surfaces(&surfaces) {}
    MStlBase* GetMesh() const { return &m_surfaces->GetSide(); }
    bool Holds(const MStlTriangle* t) const
    {
        const MStlSurface* owner = StlContainerDetail::SurfaceOf(t);
        bool found = false;
        if (owner && m_surfaces->GetNodeList())
            m_surfaces->GetNodeList()->ForEach([&](MStlSurface* s) { found = found || s == owner; });
        return found;
    }
    template <class F>
    void ForEachTriangle(F&& f) const
    {
        bool go = true;
        if (m_surfaces->GetNodeList())
            m_surfaces->GetNodeList()->ForEach([&](MStlSurface* s) {
                if (go && s)
                    go = StlContainerDetail::VisitList(s->GetTriangles(), f);
            });
    }

private:
    const MStlSurfaceContainer* m_surfaces;
};
