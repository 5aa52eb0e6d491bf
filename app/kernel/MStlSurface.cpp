/*
 * Ties a surface's lifetime to a mask index taken from its mesh, and lets the list create, count
 * and destroy the surfaces it owns.
 */
#include "kernel/MStlSurface.h"
#include "kernel/MStlBase.h"

MStlSurface::MStlSurface(MStlBase* mesh) : MStlFeatureItem(mesh), m_triangles(mesh)
{
    m_triangles.SetItem(this);
    m_triangles.SetLive(true);
    m_maskIndex = mesh->GetMasks().Surfaces().TakeIndex();
}

MStlSurface::~MStlSurface()
{
    m_triangles.RemoveAll();
    m_mesh->GetMasks().Surfaces().ReleaseIndex(m_maskIndex);
}

MStlSurface* MStlSurfaceList::AddSurface()
{
    // Growing first means push_back cannot throw once the surface exists, so it cannot leak.
    m_surfaces.reserve(m_surfaces.size() + 1);
    auto* s = new MStlSurface(m_mesh);
    m_surfaces.push_back(s);
    return s;
}

void MStlSurfaceList::ClearSurfaces()
{
    while (!m_surfaces.empty()) {
        MStlSurface* s = m_surfaces.back();
        m_surfaces.pop_back();
        delete s;
    }
}

uint32_t MStlSurfaceList::CountTriangles() const
{
    uint32_t n = 0;
    for (MStlSurface* s : m_surfaces)
        n += s->GetTriangles().GetCount();
    return n;
}
