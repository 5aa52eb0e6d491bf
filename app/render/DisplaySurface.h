#pragma once
// A drawing target bound to an area of a window; each back-end makes its own kind.
#include <memory>

#include "platform/win/Types.h"
#include "render/ColorBuffer.h"

class CDC;

class IVDisplaySurface {
public:
    virtual ~IVDisplaySurface() = default;
    virtual void ReleaseBuffers() = 0;
    virtual bool CreateBuffers(int width, int height) = 0;
    // With resize, buffers of the rectangle's size are made (the result).
    virtual bool SetWindowRect(const RECT& rect, bool resize, HDC dc) = 0;
    virtual bool SetViewport(const RECT& rect)
    {
        m_viewport = rect;
        return true;
    }
    virtual void GetViewport(RECT& out) { out = m_viewport; }
    // The depth at a pixel, larger nearer.
    virtual float ReadDepth(int x, int y) = 0;
    virtual void GetDepthRange(float* nearest, float* farthest) = 0;
    virtual void Clear(COLORREF colour, bool colourBuffer, bool depth) = 0;
    virtual void ClearGradient(COLORREF colour, COLORREF second, COLORREF third, COLORREF fourth, bool depth) = 0;
    virtual bool IsReady() = 0;
    virtual CDC* GetDC() = 0;
    virtual void Present(CDC* target) = 0;
    // A surface one pixel wide or high is not worth drawing.
    virtual bool IsUsable() { return m_width != 1 && m_height != 1; }
    virtual std::unique_ptr<IVColorBufferCopy> CopyColorBuffer() = 0;

    int GetWidth() const { return m_width; }
    int GetHeight() const { return m_height; }
    const RECT& GetWindowRect() const { return m_windowRect; }
    COLORREF GetClearColor() const { return m_clearColour; }

protected:
    RECT m_windowRect{};
    int m_width = 0, m_height = 0;
    COLORREF m_clearColour = 0; // low 24 bits
    RECT m_viewport{};
};
