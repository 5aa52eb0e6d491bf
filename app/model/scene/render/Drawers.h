#pragma once
// 2D line work of the overlays, drawn either with GDI in the overlay pass or through the
// renderer in the 3D pass. Callers set a colour or a pen and draw; the drawers batch.
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/win/Types.h"
#include "render/Render.h"
#include "render/VertexFormats.h"

class CDC;
class CPen;
template <class V> class IIVVertexStream;

namespace CorvanCore {

// Pixels for the GDI drawer, the caller's 2D coordinates for the renderer one.
struct DrawerPoint {
    int32_t x = 0, y = 0;
};

class IDrawer {
public:
    virtual ~IDrawer() = default;
    virtual bool IsGdiDrawer() const = 0;
    virtual bool IsRendererDrawer() const = 0;
    virtual void SetDeviceContext(CDC* /*dc*/) {}
    virtual void SetRenderer(IVRender* /*renderer*/, float /*depth*/) {}
    virtual void End() {}
    virtual void Begin() {}
    // Components in 0..1.
    virtual void SetColor(const float rgba[4], int width) = 0;
    // Returns the pen the call replaced (null when it replaced none).
    virtual CPen* SetPen(CPen* pen) = 0;
    virtual CPen* RestorePen(CPen* pen) { return SetPen(pen); }
    virtual void Line(const DrawerPoint& a, const DrawerPoint& b) = 0;
    virtual void MoveTo(const DrawerPoint& p) = 0;
    virtual void LineTo(const DrawerPoint& p) = 0;

    // 64 segments, 16 per quadrant.
    void DrawEllipse(int32_t cx, int32_t cy, int32_t rx, int32_t ry);
    void LineXY(int32_t x1, int32_t y1, int32_t x2, int32_t y2) { Line({x1, y1}, {x2, y2}); }
};

class DrawerGDI : public IDrawer {
public:
    bool IsGdiDrawer() const override { return true; }
    bool IsRendererDrawer() const override { return false; }
    void SetDeviceContext(CDC* dc) override { m_dc = dc; }

protected:
    CDC* m_dc = nullptr;
};

// Polylines collected and handed to GDI in one PolyPolyline call, at most about 3000 at a
// time; a pen that is already selected flushes nothing.
class DrawerPolyPolyline : public DrawerGDI {
public:
    static constexpr uint32_t kFlushAbove = 3000;

    ~DrawerPolyPolyline() override;
    void End() override { Flush(); }
    void SetColor(const float rgba[4], int width) override;
    CPen* SetPen(CPen* pen) override;
    CPen* RestorePen(CPen* pen) override;
    void Line(const DrawerPoint& a, const DrawerPoint& b) override;
    void MoveTo(const DrawerPoint& p) override;
    void LineTo(const DrawerPoint& p) override;
    void Flush();

private:
    bool IsSelected(const CPen* pen) const;

    std::vector<POINT> m_points;
    std::vector<DWORD> m_pointCounts;
    uint32_t m_polylineCount = 0;
    std::unique_ptr<CPen> m_ownPen;
};

// Lines at a fixed depth through renderer batches under identity matrices; lines wider
// than one pixel are made of triangles.
class DrawerIV : public IDrawer {
public:
    ~DrawerIV() override;
    bool IsGdiDrawer() const override { return false; }
    bool IsRendererDrawer() const override { return true; }
    void SetRenderer(IVRender* renderer, float depth) override;
    void End() override;
    void Begin() override;
    void SetColor(const float rgba[4], int width) override;
    CPen* SetPen(CPen* pen) override;
    void Line(const DrawerPoint& a, const DrawerPoint& b) override;
    void MoveTo(const DrawerPoint& p) override { m_current = p; }
    void LineTo(const DrawerPoint& p) override;
    void MoveToXY(int32_t x, int32_t y) { MoveTo({x, y}); }
    void LineToXY(int32_t x, int32_t y) { LineTo({x, y}); }

private:
    enum BatchKind { kNone = 0, kLines = 1, kTriangles = 2 };
    void UseBatch(BatchKind kind);
    IVVertexPC Vertex(float x, float y) const;

    std::unique_ptr<IVRenderState> m_savedState;
    std::unique_ptr<IIVVertexStream<IVVertexPC>> m_batch;
    BatchKind m_batchKind = kNone;
    IVRender* m_renderer = nullptr;
    float m_depth = 0.f;
    float m_color[4]{-1.f, -1.f, -1.f, -1.f};
    int32_t m_width = 1;
    DrawerPoint m_current;
};

class IRenderingContext;
class ViewPoint;

// The depth at which renderer drawers draw in front of the view's scene.
float DrawerFrontDepth(const ViewPoint* view);

// The drawer of the context's pass, begun: polylines on the device context in the overlay
// pass; in the 3D pass renderer batches in which the points are window pixels (y down), as
// the view transformation gives them, drawn in front. Null when the pass has neither. End
// it when done.
std::unique_ptr<IDrawer> CreateContextDrawer(IRenderingContext* context);

} // namespace CorvanCore
