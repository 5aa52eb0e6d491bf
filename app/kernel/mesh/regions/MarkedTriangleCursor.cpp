/*
 * Filters the plain triangle walk by the mesh's marking; Begin ends in Next, so the cursor already
 * stands on a marked triangle or at the end.
 */
#include "kernel/mesh/regions/MarkedTriangleCursor.h"
#include "kernel/mesh/core/MStlBase.h"
#include "kernel/mesh/regions/MStlMarkTriangles.h"

void MarkedTriangleCursor::Begin(MStlBase* mesh)
{
    m_mesh = mesh;
    m_marking = mesh ? &mesh->GetMarking() : nullptr;
    m_walk = MStlTriangleCursor(mesh);
    Next();
}

void MarkedTriangleCursor::Next()
{
    m_current = nullptr;
    if (!m_marking)
        return;
    while (MStlTriangle* t = m_walk.Take())
        if (m_marking->IsMarked(t)) {
            m_current = t;
            return;
        }
}
