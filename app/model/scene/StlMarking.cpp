/*
 * Marks triangles of a mesh through masks and answers questions about the marks from a cache. The
 * cache is refreshed before each read, so the count, the indexed triangles and the border follow
 * the current marks.
 */
#include "model/scene/parts/StlMarking.h"

#include "kernel/mesh/core/MStlBase.h"

namespace CorvanCore {

StlMarking::StlMarking(MStlBase* mesh) : MStlMarkTrianglesByMasks(mesh), m_cache(mesh, this) {}

StlMarking::~StlMarking() = default;

uint32_t StlMarking::CountMarkedTriangles()
{
    m_cache.RefreshMarkedTriangles();
    return m_cache.GetMarkedCount();
}

MStlTriangle* StlMarking::GetMarkedTriangle(uint32_t index)
{
    // The refresh can change the list, so an index taken before a change of marks may name another
    // triangle.
    m_cache.RefreshMarkedTriangles();
    return m_cache.GetMarkedTriangle(index);
}

MStlSurfaceBorder* StlMarking::GetMarkedBorder()
{
    m_cache.RefreshBorder();
    return m_cache.GetBorder();
}

void StlMarking::UnmarkAll()
{
    IStlMarkTriangles::UnmarkAll();
    ReleaseChannels();
    if (!m_mesh)
        return;
    // Contours traced afterwards start unmarked; only the current ones carry the flag.
    MStlSurfaceBorderBadEdges& border = m_mesh->GetSurfaceBorder(false);
    for (MStlSurfaceBorderContour* c = border.GetFirst(); c; c = c->next)
        c->SetHighlighted(false);
}

void StlMarking::CopyMarksFrom(IStlMarkTriangles& source)
{
    CopyMarks(source, *this);
}

} // namespace CorvanCore
