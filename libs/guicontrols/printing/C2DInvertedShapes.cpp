#include "guicontrols/printing/C2DInvertedShapes.h"

#include <algorithm>

#include "platform/win/gdi/Gdi.h"

namespace {

// The NOT-XOR mix for a scope, the caller's mode back after it.
class InvertedMix {
public:
    explicit InvertedMix(HDC dc) : m_dc(dc), m_previous(::SetROP2(dc, R2_NOTXORPEN)) {}
    ~InvertedMix() { ::SetROP2(m_dc, m_previous); }
    InvertedMix(const InvertedMix&) = delete;
    InvertedMix& operator=(const InvertedMix&) = delete;

private:
    HDC m_dc;
    int m_previous;
};

// The vertex circle: the bounding box reaches one pixel past the radius on the far sides.
void VertexCircle(HDC dc, int32_t x, int32_t y, int32_t r)
{
    ::Ellipse(dc, x - r, y - r, x + r + 1, y + r + 1);
}

template <class T, class A> bool Same(const CArray<T, A>& a, const CArray<T, A>& b)
{
    return a.GetSize() == b.GetSize() && std::equal(a.begin(), a.end(), b.begin());
}

} // namespace

void C2DInvertedPoint::Draw(CDC* dc, const CPoint& p)
{
    if (!dc || (p.x == m_x && p.y == m_y))
        return;
    InvertedMix mix(dc->m_hDC);
    if (m_erasePrevious && Remembered())
        VertexCircle(dc->m_hDC, m_x, m_y, m_radius);
    VertexCircle(dc->m_hDC, p.x, p.y, m_radius);
    m_x = p.x;
    m_y = p.y;
}

void C2DInvertedPoint::Erase(CDC* dc)
{
    // Inverting a marker that was never drawn would leave one on the screen.
    if (!dc || !Remembered())
        return;
    InvertedMix mix(dc->m_hDC);
    VertexCircle(dc->m_hDC, m_x, m_y, m_radius);
    Reset();
}

bool C2DInvertedLine::Remembered() const
{
    return !(m_x1 == C2DInvertedPoint::kNone && m_y1 == C2DInvertedPoint::kNone);
}

void C2DInvertedLine::DrawRemembered(HDC dc) const
{
    ::MoveToEx(dc, m_x1, m_y1, nullptr);
    ::LineTo(dc, m_x2, m_y2);
}

void C2DInvertedLine::Draw(CDC* dc, const CPoint& a, const CPoint& b)
{
    if (!dc)
        return;
    const bool forward = a.x == m_x1 && a.y == m_y1 && b.x == m_x2 && b.y == m_y2;
    const bool backward = b.x == m_x1 && b.y == m_y1 && a.x == m_x2 && a.y == m_y2;
    if (forward || backward)
        return;
    InvertedMix mix(dc->m_hDC);
    if (m_erasePrevious && Remembered())
        DrawRemembered(dc->m_hDC);
    m_x1 = a.x;
    m_y1 = a.y;
    m_x2 = b.x;
    m_y2 = b.y;
    DrawRemembered(dc->m_hDC);
}

void C2DInvertedLine::Erase(CDC* dc, bool forget)
{
    if (!dc || !Remembered())
        return;
    InvertedMix mix(dc->m_hDC);
    DrawRemembered(dc->m_hDC);
    if (forget)
        Reset();
}

void C2DInvertedTriangle::Reset()
{
    for (Corner& c : m_points)
        c = {C2DInvertedPoint::kNone, C2DInvertedPoint::kNone};
}

bool C2DInvertedTriangle::Remembered() const
{
    return !(m_points[0].x == C2DInvertedPoint::kNone && m_points[0].y == C2DInvertedPoint::kNone);
}

void C2DInvertedTriangle::DrawRemembered(HDC dc) const
{
    ::MoveToEx(dc, m_points[0].x, m_points[0].y, nullptr);
    for (int i : {1, 2, 0})
        ::LineTo(dc, m_points[i].x, m_points[i].y);
}

void C2DInvertedTriangle::Draw(CDC* dc, const CPoint points[3])
{
    if (!dc || !points)
        return;
    bool same = true;
    for (int i = 0; i < 3; ++i)
        same = same && points[i].x == m_points[i].x && points[i].y == m_points[i].y;
    if (same)
        return;
    InvertedMix mix(dc->m_hDC);
    if (m_erasePrevious && Remembered())
        DrawRemembered(dc->m_hDC);
    for (int i = 0; i < 3; ++i)
        m_points[i] = {points[i].x, points[i].y};
    DrawRemembered(dc->m_hDC);
}

void C2DInvertedTriangle::Erase(CDC* dc)
{
    if (!dc || !Remembered())
        return;
    InvertedMix mix(dc->m_hDC);
    DrawRemembered(dc->m_hDC);
    Reset();
}

void C2DInvertedPolyline::DrawPolyline(HDC dc, const Points& points) const
{
    if (points.IsEmpty())
        return;
    ::MoveToEx(dc, points[0].x, points[0].y, nullptr);
    VertexCircle(dc, points[0].x, points[0].y, m_radius);
    for (INT_PTR i = 1; i < points.GetSize(); ++i) {
        ::LineTo(dc, points[i].x, points[i].y);
        VertexCircle(dc, points[i].x, points[i].y, m_radius);
    }
}

bool C2DInvertedPolyline::Draw(CDC* dc, const Points& points)
{
    if (!dc || Same(points, m_points))
        return false;
    InvertedMix mix(dc->m_hDC);
    if (m_erasePrevious && !m_points.IsEmpty())
        DrawPolyline(dc->m_hDC, m_points);
    DrawPolyline(dc->m_hDC, points);
    m_points.Copy(points);
    return true;
}

void C2DInvertedPolyline::Erase(CDC* dc, bool forget)
{
    if (!dc)
        return;
    {
        InvertedMix mix(dc->m_hDC);
        DrawPolyline(dc->m_hDC, m_points);
    }
    if (forget)
        m_points.RemoveAll();
}

namespace {

void ClosingSegment(HDC dc, const CPoint& last, const CPoint& first)
{
    InvertedMix mix(dc);
    ::MoveToEx(dc, last.x, last.y, nullptr);
    ::LineTo(dc, first.x, first.y);
}

} // namespace

bool C2DInvertedPolygon::Draw(CDC* dc, const Points& points)
{
    const Points& old = Remembered();
    const bool oldClosed = old.GetSize() > 2;
    const CPoint oldFirst = oldClosed ? old[0] : CPoint(), oldLast = oldClosed ? old[old.GetUpperBound()] : CPoint();
    const bool erase = ErasesPrevious();
    if (!C2DInvertedPolyline::Draw(dc, points))
        return false;
    if (erase && oldClosed)
        ClosingSegment(dc->m_hDC, oldLast, oldFirst);
    if (points.GetSize() > 2)
        ClosingSegment(dc->m_hDC, points[points.GetUpperBound()], points[0]);
    return true;
}

void C2DInvertedPolygon::Erase(CDC* dc, bool forget)
{
    if (!dc)
        return;
    const Points& old = Remembered();
    const bool closed = old.GetSize() > 2;
    const CPoint first = closed ? old[0] : CPoint(), last = closed ? old[old.GetUpperBound()] : CPoint();
    C2DInvertedPolyline::Erase(dc, forget);
    if (closed)
        ClosingSegment(dc->m_hDC, last, first);
}

void C2DInvertedMultiPolyline::DrawSet(HDC dc, const Points& points, const Breaks& breaks)
{
    if (points.IsEmpty())
        return;
    ::MoveToEx(dc, points[0].x, points[0].y, nullptr);
    INT_PTR next = 0;
    for (INT_PTR i = 1; i < points.GetSize(); ++i) {
        // Entries behind the walk (out of order, repeated) could never match: passed over,
        // so that the breaks after them still count.
        while (next < breaks.GetSize() && breaks[next] < i - 1)
            ++next;
        if (next < breaks.GetSize() && breaks[next] == i - 1) {
            ::MoveToEx(dc, points[i].x, points[i].y, nullptr);
            ++next;
        } else {
            ::LineTo(dc, points[i].x, points[i].y);
        }
    }
}

bool C2DInvertedMultiPolyline::Draw(CDC* dc, const Points& points, const Breaks& breaks)
{
    if (!dc || (Same(points, m_points) && Same(breaks, m_breaks)))
        return false;
    InvertedMix mix(dc->m_hDC);
    if (m_erasePrevious && !m_points.IsEmpty())
        DrawSet(dc->m_hDC, m_points, m_breaks);
    DrawSet(dc->m_hDC, points, breaks);
    m_points.Copy(points);
    m_breaks.Copy(breaks);
    return true;
}

void C2DInvertedMultiPolyline::Erase(CDC* dc)
{
    if (!dc)
        return;
    {
        InvertedMix mix(dc->m_hDC);
        DrawSet(dc->m_hDC, m_points, m_breaks);
    }
    Reset();
}
