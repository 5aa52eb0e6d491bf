#include "ui/view/ViewComposer.h"

#include <algorithm>
#include <vector>

#include "platform/win/gdi/Gdi.h"
#include "platform/win/gdi/RasterDC.h"
#include "render/ColorBuffer.h"
#include "render/DisplaySurface.h"
#include "render/Render.h"
#include "render/RenderFactory.h"

namespace {
bool g_drawing = false;
// The windows whose paints the one under way refused.
std::vector<HWND> g_refused;

void EndDraw()
{
    g_drawing = false;
    std::vector<HWND> refused;
    refused.swap(g_refused);
    for (HWND window : refused)
        if (::IsWindow(window))
            ::InvalidateRect(window, nullptr, FALSE);
}

IVRender* CurrentRenderer()
{
    IIVRenderFactoryStub* stub = GetCurrentRenderFactoryStub();
    return stub ? stub->GetRender() : nullptr;
}
} // namespace

bool ViewComposer::EnterDraw()
{
    if (g_drawing)
        return false;
    g_drawing = true;
    return true;
}

bool ViewComposer::IsDrawing() { return g_drawing; }

void ViewComposer::RepaintWhenDrawn(HWND window)
{
    if (!g_drawing) {
        if (::IsWindow(window))
            ::InvalidateRect(window, nullptr, FALSE);
    } else if (std::find(g_refused.begin(), g_refused.end(), window) == g_refused.end()) {
        g_refused.push_back(window);
    }
}

ViewComposer::ViewComposer(IVDisplaySurface* surface, CDC* /*dc*/) : m_surface(surface)
{
    if (m_surface)
        m_picture = m_surface->CopyColorBuffer();
}

ViewComposer::~ViewComposer()
{
    if (m_overlayInPlace)
        m_pictureDC.Detach();
    m_picture.reset();
    if (m_memoryHdc) {
        if (m_previousHeld)
            ::SelectObject(m_memoryHdc, m_previous);
        m_memoryDC.Detach();
        ::DeleteDC(m_memoryHdc);
    }
    if (m_overlayBitmap)
        ::DeleteObject(m_overlayBitmap);
}

IVRender* ViewComposer::BeginScene(CDC* target, COLORREF clearColour)
{
    m_pictureValid = false;
    IVRender* render = CurrentRenderer();
    if (!render || !m_surface || !render->Attach(m_surface, target))
        return nullptr;
    m_surface->Clear(clearColour, true, true);
    return render;
}

void ViewComposer::EndScene()
{
    IVRender* render = CurrentRenderer();
    // A surface without buffers at construction could give no copy; it may have them now.
    if (!m_picture && m_surface)
        m_picture = m_surface->CopyColorBuffer();
    // Read straight from the renderer where the copy can: the frame then crosses into memory
    // once, not into the window first and back out of it.
    const bool before = m_picture && m_picture->CapturesWhileAttached();
    if (before)
        m_picture->Capture();
    if (render)
        render->Detach();
    if (m_picture && !before)
        m_picture->Capture();
    m_pictureValid = true;
    m_overlayInPicture = false;
}

CDC* ViewComposer::BeginOverlay(CDC* target)
{
    if (!m_surface)
        return nullptr;
    // A fresh frame no later paint needs clean takes its overlays in place: the picture is then
    // copied once, into the window.
    if (HDC picture = m_picture && HasCleanPicture() && !m_keepClean ? m_picture->GetPictureDC() : nullptr) {
        m_pictureDC.Attach(picture);
        m_overlayInPlace = true;
        m_overlayInPicture = true;
        return &m_pictureDC;
    }
    const HDC targetHdc = target ? target->GetSafeHdc() : nullptr;
    const int width = m_surface->GetWidth(), height = m_surface->GetHeight();
    if (!m_overlayBitmap) {
        m_overlayBitmap = ::CreateCompatibleBitmap(targetHdc, width, height);
        if (!m_overlayBitmap)
            return nullptr;
    }
    if (!m_memoryHdc) {
        m_memoryHdc = ::CreateCompatibleDC(targetHdc);
        if (!m_memoryHdc)
            return nullptr;
        m_memoryDC.Attach(m_memoryHdc);
    }
    if (!m_previousHeld) {
        const HGDIOBJ previous = ::SelectObject(m_memoryHdc, m_overlayBitmap);
        if (!previous)
            return nullptr;
        m_previous = previous;
        m_previousHeld = true;
    }
    if (m_picture)
        m_picture->BitBltTo(m_memoryHdc, 0, 0, width, height, 0, 0, SRCCOPY);
    return &m_memoryDC;
}

void ViewComposer::EndOverlay()
{
    if (m_overlayInPlace) {
        m_pictureDC.Detach();
        m_overlayInPlace = false;
        return;
    }
    if (m_memoryHdc && m_previousHeld)
        ::SelectObject(m_memoryHdc, m_previous);
    m_previous = nullptr;
    m_previousHeld = false;
}

void ViewComposer::CopyOut(HDC dc, int width, int height)
{
    if (!dc)
        return;
    if (m_overlayInPicture && m_picture) {
        m_picture->BitBltTo(dc, 0, 0, width, height, 0, 0, SRCCOPY);
    } else if (m_memoryHdc) {
        // The bitmap is selected only for the copy when the overlay pass has let go of it.
        const bool select = !m_previousHeld;
        const HGDIOBJ previous = select ? ::SelectObject(m_memoryHdc, m_overlayBitmap) : nullptr;
        if (!select || previous)
            ::BitBlt(dc, 0, 0, width, height, m_memoryHdc, 0, 0, SRCCOPY);
        if (select && previous)
            ::SelectObject(m_memoryHdc, previous);
    } else if (m_picture) {
        m_picture->BitBltTo(dc, 0, 0, width, height, 0, 0, SRCCOPY);
    }
}

void ViewComposer::Present(CDC* target)
{
    if (m_surface && target)
        CopyOut(target->GetSafeHdc(), m_surface->GetWidth(), m_surface->GetHeight());
    EndDraw();
}

void ViewComposer::CopyTo(CDC* dc, int width, int height)
{
    if (dc)
        CopyOut(dc->GetSafeHdc(), width, height);
}

bool PaintComposed(ViewComposer& composer, CDC* target, bool full, bool overlay, COLORREF background,
                   const ComposedPaint& passes)
{
    if (!ViewComposer::EnterDraw())
        return false;
    // A pass that throws must not leave the flag set: every later paint would be refused.
    struct Ending {
        ~Ending()
        {
            if (g_drawing)
                EndDraw();
        }
    } ending;
    const bool wasValid = composer.IsPictureValid();
    // An overlay-only paint after overlays drawn on the frame in place draws the frame again.
    const bool scene = full || !wasValid || (overlay && !composer.HasCleanPicture());
    const bool overlays = overlay || !wasValid;
    if (scene) {
        if (IVRender* render = composer.BeginScene(target, background)) {
            if (passes.scene)
                passes.scene(render);
            composer.EndScene();
        }
    }
    if (overlays) {
        if (CDC* memory = composer.BeginOverlay(target)) {
            if (passes.overlay)
                passes.overlay(memory);
            composer.EndOverlay();
        }
    }
    composer.Present(target);
    return true;
}
