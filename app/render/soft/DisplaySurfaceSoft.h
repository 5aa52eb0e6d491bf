#pragma once
// The software display surface: a DIB colour buffer and the rasteriser that draws into it,
// opaque (kind 5) or see-through (kind 6).
#include <memory>

#include "platform/mfc/CWnd.h"
#include "render/DisplaySurface.h"
#include "render/soft/ColorBufferDIB.h"
#include "render/soft/TextureSoft.h"
#include "render/soft/ZBuffer.h"

class IVDisplaySurfaceSoft : public IVDisplaySurface {
public:
    explicit IVDisplaySurfaceSoft(int kind = kSurfaceKindSoft) : m_kind(kind) {}
    ~IVDisplaySurfaceSoft() override { ReleaseBuffers(); }

    void ReleaseBuffers() override;
    // Sizes below 1 become 2; false, with no buffers, when either cannot be made.
    bool CreateBuffers(int width, int height) override;
    bool SetWindowRect(const RECT& rect, bool resize, HDC dc) override;
    // False without a rasteriser.
    bool SetViewport(const RECT& rect) override;
    float ReadDepth(int x, int y) override;
    void GetDepthRange(float* nearest, float* farthest) override;
    void Clear(COLORREF colour, bool colourBuffer, bool depth) override;
    void ClearGradient(COLORREF colour, COLORREF second, COLORREF third, COLORREF fourth, bool depth) override;
    bool IsReady() override { return true; }
    CDC* GetDC() override;
    void Present(CDC* target) override;
    std::unique_ptr<IVColorBufferCopy> CopyColorBuffer() override;

    int GetKind() const { return m_kind; }
    // Takes effect when the buffers are made again.
    void SetKind(int kind) { m_kind = kind; }
    IVZBufferBase* GetRasterizer() const { return m_rasterizer.get(); }
    IVColorBufferDIB* GetColorBuffer() const { return m_colourBuffer.get(); }
    bool IsPresented() const { return m_presented; }

private:
    std::unique_ptr<IVZBufferBase> m_rasterizer;
    std::unique_ptr<IVColorBufferDIB> m_colourBuffer;
    int m_kind;
    bool m_presented = false;
    CDC m_dc;
};
