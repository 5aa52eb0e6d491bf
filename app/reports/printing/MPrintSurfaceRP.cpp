/*
 * Lays a render surface over the base class's page bitmap and lets it go before that bitmap is
 * drawn or destroyed.
 */
#include "reports/printing/MPrintSurfaceRP.h"

#include "render/RenderFactory.h"

MPrintSurfaceRP::~MPrintSurfaceRP()
{
    MPrintSurfaceRP::Destroy();
}

bool MPrintSurfaceRP::Create(const CSize& size)
{
    m_surface.reset();
    if (!MPrintSurface::Create(size))
        return false;
    m_surface.reset(CreateDisplaySurface(nullptr, nullptr));
    // Without a render surface the bitmap still stands, so creation succeeds and the renderer is
    // handed null.
    if (!m_surface)
        return true;
    const BITMAPINFOHEADER& header = GetHeader();
    const RECT bitmap{0, 0, header.biWidth, header.biHeight};
    m_surface->SetWindowRect(bitmap, true, GetDC());
    SIZE extent{};
    GetWindowExtEx(GetDC(), &extent);
    const RECT logical{0, 0, extent.cx, extent.cy};
    m_surface->SetWindowRect(logical, false, GetDC());
    return true;
}

void MPrintSurfaceRP::Destroy()
{
    m_surface.reset();
    MPrintSurface::Destroy();
}

void MPrintSurfaceRP::Draw(const CRect& rect)
{
    m_surface.reset();
    MPrintSurface::Draw(rect);
}
