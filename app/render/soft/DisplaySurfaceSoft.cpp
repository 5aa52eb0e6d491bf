/*
 * Pairs a DIB colour buffer with a rasteriser that draws into its memory, and passes clearing,
 * depth queries and presenting on to them. CreateBuffers builds both and SetWindowRect rebuilds
 * them on a resize, so pointers to either become stale then. Without buffers the depth queries
 * give fixed values and drawing calls do nothing.
 */
#include "render/soft/DisplaySurfaceSoft.h"

#include <cfloat>

void IVDisplaySurfaceSoft::ReleaseBuffers()
{
    // m_dc only wraps the buffer's context, so it lets go before the buffer deletes that context.
    // The rasteriser goes next, as it was given a pointer to the buffer.
    m_dc.Detach();
    m_rasterizer.reset();
    m_colourBuffer.reset();
    m_width = m_height = 0;
}

bool IVDisplaySurfaceSoft::CreateBuffers(int width, int height)
{
    ReleaseBuffers();
    width = width < 1 ? 2 : width;
    height = height < 1 ? 2 : height;
    auto colour = std::make_unique<IVColorBufferDIB>();
    std::unique_ptr<IVZBufferBase> rasterizer;
    if (m_kind == kSurfaceKindSoftSeeThrough)
        rasterizer = std::make_unique<IVZBufferSeeThrough>();
    else
        rasterizer = std::make_unique<IVZBufferOpaque>();
    // Both parts are built in locals and move to the members only when both exist, so failure
    // leaves the surface empty.
    if (!colour->Create(width, height))
        return false;
    // The pointer stays good after the move below, because moving a unique_ptr does not move the
    // object.
    rasterizer->SetColorBuffer(colour.get(), colour->GetStride(), colour->IsTopDown());
    if (!rasterizer->Create(width, height))
        return false;
    m_colourBuffer = std::move(colour);
    m_rasterizer = std::move(rasterizer);
    m_width = width;
    m_height = height;
    return true;
}

bool IVDisplaySurfaceSoft::SetWindowRect(const RECT& rect, bool resize, HDC)
{
    m_windowRect = rect;
    // The buffers come before the viewport, so that a new rasteriser receives it.
    const bool made = resize ? CreateBuffers(rect.right - rect.left, rect.bottom - rect.top) : true;
    SetViewport(rect);
    return made;
}

bool IVDisplaySurfaceSoft::SetViewport(const RECT& rect)
{
    IVDisplaySurface::SetViewport(rect);
    if (!m_rasterizer)
        return false;
    m_rasterizer->SetViewport(rect);
    return true;
}

float IVDisplaySurfaceSoft::ReadDepth(int x, int y)
{
    // Negative values are caught before the conversion to unsigned, where -1 would become
    // 4294967295.
    if (!m_rasterizer || x < 0 || y < 0)
        return FLT_MAX;
    return m_rasterizer->ReadDepth(unsigned(x), unsigned(y));
}

void IVDisplaySurfaceSoft::GetDepthRange(float* nearest, float* farthest)
{
    if (m_rasterizer) {
        m_rasterizer->GetDepthRange(nearest, farthest);
        return;
    }
    // The range is inside out, nearest above farthest, so a minimum or maximum taken against it
    // yields the other operand.
    if (nearest)
        *nearest = FLT_MAX;
    if (farthest)
        *farthest = -FLT_MAX;
}

void IVDisplaySurfaceSoft::Clear(COLORREF colour, bool colourBuffer, bool depth)
{
    m_clearColour = colour & 0xFFFFFFu;
    m_presented = false;
    if (colourBuffer && m_colourBuffer)
        m_colourBuffer->Fill(m_clearColour);
    if (depth && m_rasterizer)
        m_rasterizer->Clear(m_clearColour);
}

void IVDisplaySurfaceSoft::ClearGradient(COLORREF colour, COLORREF, COLORREF, COLORREF, bool depth)
{
    // Only the first of the four colours is used, as the top of the gradient's range and as the
    // clear colour.
    m_clearColour = colour & 0xFFFFFFu;
    m_presented = false;
    if (m_colourBuffer)
        m_colourBuffer->FillGradient(m_clearColour);
    if (depth && m_rasterizer)
        m_rasterizer->Clear(m_clearColour);
}

CDC* IVDisplaySurfaceSoft::GetDC()
{
    if (!m_colourBuffer)
        return nullptr;
    // Remaking the buffers gives a new context. Detach drops the old handle without deleting it,
    // since the buffer owns it.
    if (m_dc.GetSafeHdc() != m_colourBuffer->GetHDC()) {
        m_dc.Detach();
        m_dc.Attach(m_colourBuffer->GetHDC());
    }
    return &m_dc;
}

void IVDisplaySurfaceSoft::Present(CDC* target)
{
    m_presented = true;
    if (m_colourBuffer)
        m_colourBuffer->Present(target);
}

std::unique_ptr<IVColorBufferCopy> IVDisplaySurfaceSoft::CopyColorBuffer()
{
    return m_colourBuffer ? m_colourBuffer->CreateCopy() : nullptr;
}
