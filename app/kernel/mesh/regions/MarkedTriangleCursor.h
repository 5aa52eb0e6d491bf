#pragma once
// A walk over the triangles that a mesh's own marking reports as marked, surface by surface
// in list order (the order of MStlTriangleCursor). The cursor moves on before the caller
// acts on the triangle it gives, so that triangle may be unmarked; no triangle may be added
// or removed during the walk.
#include "kernel/mesh/core/MStlTriangleWalk.h"

class MStlBase;
class IStlMarkTriangles;
struct MStlTriangle;

class MarkedTriangleCursor {
public:
    // Starts at the first marked triangle of the mesh (at the end for a null mesh or one
    // without marked triangles).
    void Begin(MStlBase* mesh);
    // On to the following marked triangle, or to the end.
    void Next();
    bool AtEnd() const { return m_current == nullptr; }
    // Null at the end.
    MStlTriangle* Get() const { return m_current; }
    MStlBase* GetMesh() const { return m_mesh; }

private:
    MStlBase* m_mesh = nullptr;
    IStlMarkTriangles* m_marking = nullptr;
    MStlTriangleCursor m_walk{nullptr};
    MStlTriangle* m_current = nullptr;
};
