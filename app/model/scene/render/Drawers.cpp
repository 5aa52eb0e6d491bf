/*
 * Collects 2D line work and hands it on in batches, through GDI or through the renderer, behind
 * one drawing interface. CreateContextDrawer picks the drawer that fits the context, gives it its
 * target and begins it; callers then set a colour or pen, draw, and finish with End, which sends
 * out what is still collected. Collected GDI polylines share one pen, so a pen change flushes
 * first. The renderer drawer keeps the colour in the vertices, so a colour change leaves the batch
 * open and a change between lines and triangles starts a new one.
 */
#include "model/scene/render/Drawers.h"

#include <cmath>

#include "model/scene/database/ViewPoint.h"
#include "model/scene/render/RenderingContext.h"
#include "platform/mfc/AfxGdi.h"
#include "render/ColorPacking.h"
#include "render/RenderFactory.h"
#include "render/VertexStream.h"

namespace CorvanCore {

namespace {

constexpr float kIdentity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};

} // namespace

void IDrawer::DrawEllipse(int32_t cx, int32_t cy, int32_t rx, int32_t ry)
{
    // A step is 1/64 of the full turn, so 16 steps cover one quadrant and the two sign loops
    // mirror each segment into the others. The angle runs from the vertical axis: i = 0 starts at
    // (cx, cy ± ry) and i = 15 ends at (cx ± rx, cy).
    constexpr double step = 3.14159265358979323846 / 32;
    for (int i = 0; i < 16; ++i) {
        const double t0 = i * step, t1 = (i + 1) * step;
        const double s0 = rx * std::sin(t0), c0 = ry * std::cos(t0);
        const double s1 = rx * std::sin(t1), c1 = ry * std::cos(t1);
        for (const int sx : {1, -1})
            for (const int sy : {1, -1})
                LineXY(int32_t(cx + sx * s0), int32_t(cy + sy * c0), int32_t(cx + sx * s1), int32_t(cy + sy * c1));
    }
}

// ---- GDI polylines ----------------------------------------------------------------------

DrawerPolyPolyline::~DrawerPolyPolyline() = default;

void DrawerPolyPolyline::Flush()
{
    // The counts split the flat point list into polylines, so their sum has to equal the number of
    // points. Without a device context the collected lines are dropped, not kept for later.
    if (m_polylineCount > 0 && m_dc)
        ::PolyPolyline(m_dc->GetSafeHdc(), m_points.data(), m_pointCounts.data(), m_polylineCount);
    m_points.clear();
    m_pointCounts.clear();
    m_polylineCount = 0;
}

void DrawerPolyPolyline::MoveTo(const DrawerPoint& p)
{
    // The limit is tested before the new polyline starts, since a flush after that would cut it
    // off from its LineTo points.
    if (m_polylineCount > kFlushAbove)
        Flush();
    m_points.push_back(POINT{p.x, p.y});
    m_pointCounts.push_back(1);
    ++m_polylineCount;
}

void DrawerPolyPolyline::LineTo(const DrawerPoint& p)
{
    // After a flush there is no open polyline to extend, so a new pen or colour belongs before
    // MoveTo, not between MoveTo and LineTo.
    if (m_polylineCount == 0)
        return;
    m_points.push_back(POINT{p.x, p.y});
    ++m_pointCounts.back();
}

void DrawerPolyPolyline::Line(const DrawerPoint& a, const DrawerPoint& b)
{
    m_points.push_back(POINT{a.x, a.y});
    m_points.push_back(POINT{b.x, b.y});
    m_pointCounts.push_back(2);
    if (++m_polylineCount > kFlushAbove)
        Flush();
}

bool DrawerPolyPolyline::IsSelected(const CPen* pen) const
{
    return m_dc && pen->GetSafeHandle() == ::GetCurrentObject(m_dc->GetSafeHdc(), OBJ_PEN);
}

CPen* DrawerPolyPolyline::SetPen(CPen* pen)
{
    if (!pen)
        return nullptr;
    if (IsSelected(pen) || !m_dc)
        return pen;
    // The lines collected so far belong to the old pen and must reach GDI while it is still
    // selected.
    Flush();
    LOGPEN log{};
    if (!pen->GetObject(sizeof log, &log))
        return nullptr;
    // Our own copy stays selected, so the caller may destroy its pen at once. The pen
    // selected before it goes before the old copy is deleted: a selected pen cannot be.
    auto copy = std::make_unique<CPen>();
    copy->Attach(::CreatePenIndirect(&log));
    CPen* previous = m_dc->SelectObject(copy.get());
    m_ownPen = std::move(copy);
    return previous;
}

CPen* DrawerPolyPolyline::RestorePen(CPen* pen)
{
    if (!pen)
        return nullptr;
    if (IsSelected(pen) || !m_dc)
        return pen;
    Flush();
    CPen* previous = m_dc->SelectObject(pen);
    // Compared before the reset: our own copy is deleted here, so null is returned instead of a
    // pointer to it.
    if (previous == m_ownPen.get()) {
        m_ownPen.reset();
        return nullptr;
    }
    m_ownPen.reset();
    return previous;
}

void DrawerPolyPolyline::SetColor(const float rgba[4], int width)
{
    const COLORREF colour = RGB(ColorComponentByte(rgba[0]), ColorComponentByte(rgba[1]), ColorComponentByte(rgba[2]));
    // A new pen of the look already selected would flush for nothing: callers set the
    // colour before every segment.
    LOGPEN current{};
    if (m_ownPen && IsSelected(m_ownPen.get()) && m_ownPen->GetObject(sizeof current, &current) &&
        current.lopnStyle == PS_SOLID && current.lopnWidth.x == width && current.lopnColor == colour)
        return;
    // This pen dies at the end of the call, which works because SetPen selects a copy of it. Alpha
    // plays no part with GDI.
    CPen pen(PS_SOLID, width, colour);
    SetPen(&pen);
}

// ---- renderer batches ---------------------------------------------------------------------

DrawerIV::~DrawerIV() = default;

void DrawerIV::SetRenderer(IVRender* renderer, float depth)
{
    m_renderer = renderer;
    m_depth = depth;
}

void DrawerIV::Begin()
{
    if (!m_renderer)
        return;
    m_savedState = std::make_unique<IVRenderState>();
    m_renderer->GetState(*m_savedState);
    m_renderer->SetWorldMatrix(kIdentity);
    m_renderer->SetViewMatrix(kIdentity);
    m_renderer->SetProjectionMatrix(kIdentity);
}

void DrawerIV::End()
{
    // The batch is ended while the identity matrices still apply; after that the renderer gets
    // back the state Begin saved. Clearing the kind keeps a second End from ending the same batch
    // again.
    if (m_batch && m_batchKind != kNone)
        m_batch->End();
    m_batchKind = kNone;
    if (m_renderer && m_savedState)
        m_renderer->RestoreState(*m_savedState);
}

void DrawerIV::SetColor(const float rgba[4], int width)
{
    for (int i = 0; i < 4; ++i)
        m_color[i] = rgba[i];
    m_width = width;
}

CPen* DrawerIV::SetPen(CPen* pen)
{
    // Colour and width are read from the pen but no pen is replaced, so the result is null even on
    // success. The inherited RestorePen ends up here too.
    LOGPEN log{};
    if (!pen || !pen->GetObject(sizeof log, &log))
        return nullptr;
    m_color[0] = GetRValue(log.lopnColor) / 255.f;
    m_color[1] = GetGValue(log.lopnColor) / 255.f;
    m_color[2] = GetBValue(log.lopnColor) / 255.f;
    m_color[3] = 1.f;
    m_width = log.lopnWidth.x;
    return nullptr;
}

void DrawerIV::UseBatch(BatchKind kind)
{
    if (m_batchKind == kind && m_batch)
        return;
    if (m_batch && m_batchKind != kNone)
        m_batch->End();
    m_batch.reset(CreateVertexStream<IVVertexPC>(m_renderer, true, false));
    // A failed creation leaves the kind at kNone, so the next line tries again.
    m_batchKind = m_batch ? kind : kNone;
    if (!m_batch)
        return;
    if (kind == kLines) {
        m_batch->BeginLines();
    } else {
        m_batch->fill = true;
        m_batch->wire = false;
        m_batch->BeginTriangles();
    }
}

IVVertexPC DrawerIV::Vertex(float x, float y) const
{
    return IVVertexPC{{x, y, m_depth},
                      {ColorComponentByte(m_color[0]), ColorComponentByte(m_color[1]), ColorComponentByte(m_color[2]), ColorComponentByte(m_color[3])}};
}

void DrawerIV::Line(const DrawerPoint& a, const DrawerPoint& b)
{
    if (!m_renderer)
        return;
    if (m_width <= 1) {
        UseBatch(kLines);
        if (m_batch)
            m_batch->AddLine(Vertex(float(a.x), float(a.y)), Vertex(float(b.x), float(b.y)));
        return;
    }
    // Subtracted in double, because the difference of two int32_t values can overflow.
    const double dx = double(a.x) - b.x, dy = double(a.y) - b.y;
    const double length = std::sqrt(dx * dx + dy * dy);
    // A segment of no length has no direction to be widened across.
    if (length == 0)
        return;
    UseBatch(kTriangles);
    if (!m_batch)
        return;
    const double w = m_width, ux = dx / length, uy = dy / length;
    // h is half the width across the segment, and u points from b to a. For a = (10, 0), b = (0,
    // 0) and width 4, u is (1, 0) and h is (0, 2): the first two triangles fill x 0..10, y -2..2,
    // and the last two add pointed ends with tips at (12, 0) and (-2, 0). All four wind the same
    // way.
    const double hx = -uy * w / 2, hy = ux * w / 2;
    const double ax = a.x, ay = a.y, bx = b.x, by = b.y;
    auto v = [this](double x, double y) { return Vertex(float(x), float(y)); };
    m_batch->AddTriangle(v(ax - hx, ay - hy), v(bx - hx, by - hy), v(ax + hx, ay + hy));
    m_batch->AddTriangle(v(ax + hx, ay + hy), v(bx - hx, by - hy), v(bx + hx, by + hy));
    m_batch->AddTriangle(v(ax - hx, ay - hy), v(ax + hx, ay + hy), v(ax + ux * w / 2, ay + uy * w / 2));
    m_batch->AddTriangle(v(bx + hx, by + hy), v(bx - hx, by - hy), v(bx - ux * w / 2, by - uy * w / 2));
}

void DrawerIV::LineTo(const DrawerPoint& p)
{
    Line(m_current, p);
    m_current = p;
}

float DrawerFrontDepth(const ViewPoint* view)
{
    // A viewport 1000 wide gives 499. Without a view the zeros stand and the depth is 0.
    int32_t viewport[4] = {0, 0, 0, 0};
    if (view)
        view->GetViewportRect(viewport);
    // The view maps depths into +- half the viewport's width: just inside its near end the
    // lines stay in front of everything.
    return viewport[2] > 0 ? 0.5f * float(viewport[2]) - 1.f : 0.f;
}

std::unique_ptr<IDrawer> CreateContextDrawer(IRenderingContext* context)
{
    if (!context)
        return nullptr;
    if (IVRender* renderer = context->GetRenderer()) {
        // Every back-end's projection ends in window pixels, which the points already are:
        // the matrices stay the identity.
        auto drawer = std::make_unique<DrawerIV>();
        drawer->SetRenderer(renderer, DrawerFrontDepth(context->GetViewPoint()));
        drawer->Begin();
        return drawer;
    }
    if (CDC* dc = context->GetDC()) {
        auto drawer = std::make_unique<DrawerPolyPolyline>();
        drawer->SetDeviceContext(dc);
        drawer->Begin();
        return drawer;
    }
    return nullptr;
}

} // namespace CorvanCore
