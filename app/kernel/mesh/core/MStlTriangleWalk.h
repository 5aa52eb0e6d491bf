#pragma once
// Building blocks of walks over a mesh's triangles: first-in first-out queues (over the
// kernel's pointer chunk queue) and stacks in blocks of 1023 entries, a cursor in list
// order that survives removal of the triangle it just gave, the same fetching corners ahead,
// fans kept on for the length of a walk, and what a triangle derived from another takes
// from it.
#include <cstdint>
#include <vector>
#include "kernel/mesh/containers/MPointerChunkQueue.h"
#include "kernel/mesh/core/MStlBase.h"
#include "kernel/mesh/features/MStlTriangleColors.h"

// Entries of one block: with the link, 4096 bytes where pointers take four.
inline constexpr uint32_t STL_WALK_BLOCK_ENTRIES = 1023;

// First in, first out; a block goes as soon as the walk has read it.
class MStlTriangleQueue {
public:
    bool Empty() const { return m_queue.Empty(); }
    void Push(MStlTriangle* t) { m_queue.Append(t); }
    // Not on an empty queue.
    MStlTriangle* Pop() { return static_cast<MStlTriangle*>(m_queue.Take()); }

private:
    MPointerChunkQueue m_queue;
};

// Last in, first out. One emptied block is kept back, so that a stack swinging around a
// block boundary does not allocate on every push.
class MStlTriangleStack {
public:
    MStlTriangleStack() = default;
    MStlTriangleStack(const MStlTriangleStack&) = delete;
    MStlTriangleStack& operator=(const MStlTriangleStack&) = delete;
    ~MStlTriangleStack()
    {
        delete m_spare;
        while (m_top) {
            Block* below = m_top->below;
            delete m_top;
            m_top = below;
        }
    }
    bool Empty() const { return !m_top || (m_used == 0 && !m_top->below); }
    void Push(MStlTriangle* t)
    {
        if (!m_top || m_used == STL_WALK_BLOCK_ENTRIES) {
            Block* b = m_spare ? m_spare : new Block;
            m_spare = nullptr;
            b->below = m_top;
            m_top = b;
            m_used = 0;
        }
        m_top->entries[m_used++] = t;
    }
    // Not on an empty stack.
    MStlTriangle* Pop()
    {
        if (m_used == 0) {
            Block* empty = m_top;
            m_top = empty->below;
            delete m_spare;
            m_spare = empty;
            m_used = STL_WALK_BLOCK_ENTRIES;
        }
        return m_top->entries[--m_used];
    }

private:
    struct Block {
        MStlTriangle* entries[STL_WALK_BLOCK_ENTRIES];
        Block* below = nullptr;
    };
    Block* m_top = nullptr;
    Block* m_spare = nullptr;
    uint32_t m_used = 0;
};

// The mesh's triangles in list order, surface by surface. The cursor moves on before the
// caller acts, so the triangle just given may be removed.
class MStlTriangleCursor {
public:
    explicit MStlTriangleCursor(MStlBase* mesh)
    {
        if (mesh)
            mesh->GetSurfaceList().VisitSurfaces([this](MStlSurface* s) { m_surfaces.push_back(s); });
        m_next = Settle(nullptr);
    }
    // The next triangle, or null at the end.
    MStlTriangle* Take()
    {
        MStlTriangle* t = m_next;
        if (t)
            m_next = Settle(t->Next());
        return t;
    }

private:
    MStlTriangle* Settle(MStlTriangle* t)
    {
        while (!t && m_surface < m_surfaces.size())
            t = m_surfaces[m_surface++]->GetTriangles().GetHead();
        return t;
    }
    std::vector<MStlSurface*> m_surfaces;
    size_t m_surface = 0;
    MStlTriangle* m_next = nullptr;
};

// The triangles in list order for a pass that reads their corners (and, with fans, the
// corners' fans), which are fetched into the cache a few triangles ahead: after a bulk
// insert the triangles lie in list order in memory, their corners do not. The mesh must not
// lose triangles during the pass.
class MStlTriangleCursorFetchingAhead {
public:
    MStlTriangleCursorFetchingAhead(MStlBase* mesh, bool fans)
        : m_cursor(mesh), m_corners(mesh), m_fans(mesh), m_withFans(fans)
    {
        for (int k = 0; k < kAhead; ++k)
            m_corners.Take();
        for (int k = 0; fans && k < kAhead / 2; ++k)
            m_fans.Take();
    }
    MStlTriangle* Take()
    {
        if (const MStlTriangle* a = m_corners.Take())
            for (const MStlPoint* p : a->points)
                __builtin_prefetch(p);
        if (m_withFans)
            if (const MStlTriangle* a = m_fans.Take())
                for (const MStlPoint* p : a->points)
                    __builtin_prefetch(p->fan);
        return m_cursor.Take();
    }

private:
    static constexpr int kAhead = 16;
    MStlTriangleCursor m_cursor, m_corners, m_fans;
    bool m_withFans;
};

// Point fans on for the length of a walk that asks for neighbours; off again afterwards
// when they were off.
class MStlFansForWalk {
public:
    explicit MStlFansForWalk(MStlBase* mesh) : m_mesh(mesh), m_was(mesh && mesh->GetKeepFans())
    {
        if (m_mesh && !m_was)
            m_mesh->SetKeepFans(true);
    }
    ~MStlFansForWalk()
    {
        if (m_mesh && !m_was)
            m_mesh->SetKeepFans(false);
    }
    MStlFansForWalk(const MStlFansForWalk&) = delete;
    MStlFansForWalk& operator=(const MStlFansForWalk&) = delete;

private:
    MStlBase* m_mesh;
    bool m_was;
};

// What a triangle made from another takes from it: the colour, the mark byte, attribute
// bytes 2 and 3 and the attribute bits of byte 1 (its visible and list bits stay its own).
inline void CopyDerivedTriangleAttributes(const MStlTriangle* source, MStlTriangle* target)
{
    CopyTriangleColor(source, target);
    target->attributes[0] = source->attributes[0];
    target->attributes[2] = source->attributes[2];
    target->attributes[3] = source->attributes[3];
    target->attributes[1] =
        uint8_t((target->attributes[1] & ~STL_TRI_ATTR_BITS) | (source->attributes[1] & STL_TRI_ATTR_BITS));
}

// Event 6 to the observers of the mesh that received the derived triangle.
inline void NotifyTriangleDerived(MStlBase* mesh, MStlTriangle* created, MStlTriangle* source)
{
    if (mesh && mesh->HasObservers(STL_EVENT_TRIANGLE_CREATED)) {
        MStlEventTriangleCreated record{created, source};
        mesh->Notify(STL_EVENT_TRIANGLE_CREATED, &record);
    }
}

// A copy of a triangle of another mesh in `target`, its corners found or inserted there by
// their coordinates, with the derived attributes and event 6; null (nothing added) when the
// corners fall together in the target.
inline MStlTriangle* CopyTriangleByCoordinates(MStlBase& target, MStlTriangle* source, MStlSurface* surface)
{
    MStlPoint* p[3];
    for (int k = 0; k < 3; ++k)
        p[k] = target.AddPoint(source->points[k]->x, source->points[k]->y, source->points[k]->z);
    MStlTriangle* copy = target.AddTriangle(p[0], p[1], p[2], surface);
    if (!copy)
        return nullptr;
    CopyDerivedTriangleAttributes(source, copy);
    NotifyTriangleDerived(&target, copy, source);
    return copy;
}
