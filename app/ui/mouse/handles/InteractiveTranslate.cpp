#include "ui/mouse/handles/InteractiveTranslate.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "kernel/geometry/VectorMath.h"
#include "model/scene/database/ViewPoint.h"
#include "ui/mouse/PickQueries.h"
#include "ui/mouse/ToolDialogServices.h"
#include "ui/mouse/handles/HandleSupport.h"
#include "ui/mouse/handles/HandleSupport.h"

namespace InteractiveTranslation {

namespace {
constexpr double kShortArrow2 = 3.140185e-15;
constexpr double kSingular = 2.220446e-16;
constexpr double kHitPixels = 4.0;

int32_t Share(double share, double length)
{
    const double t = std::trunc(share * length);
    return int32_t(std::clamp(t, -2147483648.0, 2147483647.0));
}

POINT Mid(POINT a, POINT b)
{
    return {(a.x + b.x) / 2, (a.y + b.y) / 2};
}

int64_t Side(POINT a, POINT b, POINT p)
{
    return int64_t(b.x - a.x) * (p.y - a.y) - int64_t(b.y - a.y) * (p.x - a.x);
}

// Inside or on the triangle, whichever way it winds.
bool InTriangle(POINT a, POINT b, POINT c, POINT p)
{
    const int64_t s1 = Side(a, b, p), s2 = Side(b, c, p), s3 = Side(c, a, p);
    return (s1 >= 0 && s2 >= 0 && s3 >= 0) || (s1 <= 0 && s2 <= 0 && s3 <= 0);
}

MMPoint2d<double> Between(POINT from, POINT to)
{
    return {double(to.x - from.x), double(to.y - from.y)};
}

ToolDialogs::IInteractiveTranslateDialog* Dialog()
{
    const auto& services = ToolDialogs::GetServices();
    return services.translate ? services.translate() : nullptr;
}
} // namespace

double ArrowLength(const CorvanCore::ViewPoint& view)
{
    double window[6];
    view.GetViewWindow(window);
    return 0.25 * std::min(window[1] - window[0], window[3] - window[2]);
}

bool AxisDragOffset(MMPoint2d<double> v, MMPoint2d<double> m, double length, int32_t& d)
{
    const double v2 = v.x * v.x + v.y * v.y;
    if (v2 < kShortArrow2)
        return false;
    d = Share((v.x * m.x + v.y * m.y) / v2, length);
    return true;
}

bool PlaneDragOffset(MMPoint2d<double> a, MMPoint2d<double> b, MMPoint2d<double> m, double length, int32_t& da,
                     int32_t& db)
{
    if (a.x * a.x + a.y * a.y < kShortArrow2 || b.x * b.x + b.y * b.y < kShortArrow2)
        return false;
    // Screen vectors have two components, so the one pair of rows is the whole system.
    const double det = a.x * b.y - a.y * b.x;
    if (std::fabs(det) <= kSingular)
        return false;
    const double s = (m.x * b.y - m.y * b.x) / det;
    const double t = (a.x * m.y - a.y * m.x) / det;
    da = Share(s, length);
    db = Share(t, length);
    return true;
}

} // namespace InteractiveTranslation

using namespace InteractiveTranslation;

ManagerInteractiveTranslate::ManagerInteractiveTranslate(std::unique_ptr<IInteractiveObjectTransformer> transformer)
    : m_transformer(std::move(transformer))
{
    HandleSupport::Listen(*this);
}

ManagerInteractiveTranslate::~ManagerInteractiveTranslate() = default;

bool ManagerInteractiveTranslate::ComputeHandles(const CorvanCore::ViewPoint& view)
{
    MMPoint3d<int32_t> reference;
    m_hasReference = m_transformer && m_transformer->GetReferencePoint(reference);
    if (!m_hasReference)
        return false;
    const double length = ArrowLength(view);
    const MMPoint3d<double> origin(reference.x, reference.y, reference.z);
    const MMPoint3d<double> points[4] = {origin, origin + MMPoint3d<double>(length, 0, 0),
                                         origin + MMPoint3d<double>(0, length, 0),
                                         origin + MMPoint3d<double>(0, 0, length)};
    MMTransformMatrix toView;
    view.GetViewMatrix(toView);
    for (int i = 0; i < 4; ++i) {
        MMPoint3d<double> onScreen;
        toView.Transform(onScreen, points[i], false);
        m_screen[i] = {int32_t(onScreen.x), int32_t(onScreen.y)};
    }
    return true;
}

int32_t ManagerInteractiveTranslate::HitTest(POINT p) const
{
    if (!m_hasReference)
        return None;
    const MMPoint3d<double> cursor(p.x, p.y, 0);
    auto near = [&](POINT end) {
        return PickQueries::WindowSegmentDistance(cursor, MMPoint3d<double>(m_screen[0].x, m_screen[0].y, 0),
                                     MMPoint3d<double>(end.x, end.y, 0)) < kHitPixels;
    };
    for (int32_t axis = 1; axis <= 3; ++axis)
        if (near(m_screen[axis]))
            return axis;
    const POINT o = m_screen[0];
    struct Square {
        int32_t handle;
        int a, b;
    };
    for (const Square& s : {Square{SquareXY, 1, 2}, Square{SquareXZ, 1, 3}, Square{SquareYZ, 2, 3}}) {
        const POINT ma = Mid(o, m_screen[s.a]), mb = Mid(o, m_screen[s.b]), mab = Mid(m_screen[s.a], m_screen[s.b]);
        if (InTriangle(o, ma, mab, p) || InTriangle(o, mab, mb, p))
            return s.handle;
    }
    return None;
}

bool ManagerInteractiveTranslate::ComputeTranslation(const CorvanCore::ViewPoint& view, POINT p,
                                                     MMPoint3d<int32_t>& offset) const
{
    const double length = ArrowLength(view);
    const MMPoint2d<double> m(p.x - m_press.x, p.y - m_press.y);
    auto arrow = [&](int axis) { return Between(m_screen[0], m_screen[axis]); };
    offset = {0, 0, 0};
    bool found = false;
    switch (m_dragged) {
    case ArrowX: case ArrowY: case ArrowZ:
        found = AxisDragOffset(arrow(m_dragged), m, length, offset[m_dragged - 1]);
        break;
    case SquareXY:
        found = PlaneDragOffset(arrow(1), arrow(2), m, length, offset.x, offset.y);
        break;
    case SquareXZ:
        found = PlaneDragOffset(arrow(1), arrow(3), m, length, offset.x, offset.z);
        break;
    case SquareYZ:
        found = PlaneDragOffset(arrow(2), arrow(3), m, length, offset.y, offset.z);
        break;
    default:
        break;
    }
    if (!found)
        return false;
    offset = RoundToStep(offset, m_snapStep);
    return true;
}

void ManagerInteractiveTranslate::ApplyTranslation(const MMPoint3d<int32_t>& offset)
{
    if (!m_transformer || !m_transformer->ApplyOffset(offset)) {
        m_dragged = 0;
        return;
    }
    if (auto* dialog = Dialog())
        dialog->UpdateTranslateOffset();
    CorvanCore::RedrawAllViews();
}

bool ManagerInteractiveTranslate::OnMouseMove(const CorvanCore::ViewPoint& view, POINT p, uint32_t)
{
    if (m_dragged) {
        MMPoint3d<int32_t> offset;
        if (ComputeTranslation(view, p, offset))
            ApplyTranslation(offset);
    } else {
        ComputeHandles(view);
        m_hovered = HitTest(p);
    }
    return m_dragged || m_hovered;
}

void ManagerInteractiveTranslate::OnLButtonDown(const CorvanCore::ViewPoint& view, POINT p)
{
    ComputeHandles(view);
    m_hovered = HitTest(p);
    m_dragged = m_hovered;
    if (!m_dragged)
        return;
    m_press = p;
    auto* dialog = Dialog();
    if (dialog)
        dialog->ResetTranslatePositions();
    m_snapStep = dialog ? dialog->GetInteractiveTranslateSnapStep() : 0;
    m_transformer->BeginDrag();
}

void ManagerInteractiveTranslate::OnLButtonUp(POINT p)
{
    if (auto* dialog = Dialog())
        dialog->ResetTranslatePositions();
    if (m_dragged && (p.x != m_press.x || p.y != m_press.y)) {
        HandleSupport::PostPlacementsChanged(*this);
        m_transformer->EndDrag(0);
    }
    m_dragged = m_hovered = 0;
}
