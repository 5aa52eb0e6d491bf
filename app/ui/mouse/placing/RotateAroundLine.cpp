#include "ui/mouse/placing/RotateAroundLine.h"

#include <algorithm>
#include <cmath>
#include <map>

#include "kernel/geometry/VectorMath.h"
#include "kernel/geometry/shapes/MMArc.h"
#include "model/scene/core/IPreferences.h"
#include "model/scene/core/Notifications.h"
#include "model/scene/database/DataSet.h"
#include "model/scene/database/DataSetView.h"
#include "model/scene/items/SubPart.h"
#include "model/scene/parts/Part.h"
#include "model/scene/render/RenderingContext.h"
#include "platform/win/window/Input.h"
#include "ui/mouse/LineOverlay.h"
#include "ui/mouse/MouseManager.h"
#include "ui/mouse/PickQueries.h"
#include "ui/mouse/ToolDialogServices.h"
#include "ui/mouse/TrianglePicker.h"
#include "ui/mouse/handles/HandleSupport.h"
#include "ui/mouse/handles/InteractiveRotate.h"
#include "ui/mouse/placing/PlacingSupport.h"

namespace {

constexpr double kPi = 3.141592653589793;
constexpr double kEdgeOnLimit = 0.3490658503988659; // 20 degrees
constexpr double kDegreesPerRadian = 57.29577951308232;
constexpr double kHalfTurnTie = 3.140185e-15;
constexpr double kNoSweep = 2.220446e-15;
constexpr double kRingHitPixels = 4.0;
constexpr int kInteractiveRotate = 59;

using HandleSupport::Pixel;

MMPoint3d<double> Midpoint(const MMLine& line)
{
    return (line.A + line.B) * 0.5;
}

} // namespace

namespace RotationAroundLine {

bool TiltAwayFromEdgeOn(const MMPoint3d<double>& direction, const MMPoint3d<double>& viewDirection,
                        MMTransformMatrix& tilt)
{
    const double a = std::acos(CosAngleBetweenVectors(direction, viewDirection));
    if (std::fabs(a - kPi / 2) >= kEdgeOnLimit)
        return false;
    const double s = kPi / 2 - a < 0 ? -1.0 : 1.0;
    tilt = MMTransformMatrix();
    tilt.SetRotationAroundAxis(MMPoint3d<double>(0, 0, 0), Cross(direction, viewDirection),
                               s * (kEdgeOnLimit - std::fabs(kPi / 2 - a)));
    return true;
}

} // namespace RotationAroundLine

MMouseRotateAroundLine::MMouseRotateAroundLine(CWnd* owner) : MMouseLineTool(owner, kInteractiveRotate) {}

MMouseRotateAroundLine::~MMouseRotateAroundLine() = default;

bool MMouseRotateAroundLine::TiltFor(const MMPoint3d<double>& direction, MMTransformMatrix& tilt) const
{
    return RotationAroundLine::TiltAwayFromEdgeOn(direction, Placing::ViewDirection(Placing::ViewTransformation(*this)),
                                                  tilt);
}

bool MMouseRotateAroundLine::RingPlaneVector(POINT point, MMPoint3d<double>& vector) const
{
    if (IsZeroLine(m_axis))
        return false;
    const MMTransformMatrix toWindow = Placing::ViewTransformation(*this);
    MMPoint3d<double> q;
    toWindow.InverseTransform(q, MMPoint3d<double>(point.x, point.y, 0), false);
    MMPoint3d<double> p1 = m_axis.A, p2 = m_axis.B;
    MMTransformMatrix tilt;
    if (TiltFor(p2 - p1, tilt)) {
        tilt.Transform(p1, m_axis.A, false);
        tilt.Transform(p2, m_axis.B, false);
    }
    const MMPoint3d<double> n = p1 - p2, v = Placing::ViewDirection(toWindow), m = Midpoint(m_axis);
    const double k = DotProduct(n, v);
    if (k == 0.0)
        return false;
    vector = q + v * (DotProduct(n, m - q) / k) - m;
    return true;
}

void MMouseRotateAroundLine::SnapCurrentVector()
{
    double step = 0.0;
    if (auto* dialog = ToolDialogs::RotateDialog()) {
        dialog->UpdateData(true);
        if (dialog->GetFields().snapping)
            step = dialog->GetFields().snapStep * kPi / 180.0;
    }
    if (std::fabs(step) < InteractiveRotation::kAngleEpsilon)
        return;
    const double alpha = std::acos(CosAngleBetweenVectors(m_startVector, m_currentVector));
    const double snapped = InteractiveRotation::SnapSteps(alpha, step) * step;
    if (std::fabs(snapped - kPi) < kHalfTurnTie) {
        m_currentVector = -m_startVector;
        return;
    }
    MMTransformMatrix rotation;
    rotation.SetRotationAroundAxis(MMPoint3d<double>(0, 0, 0), Cross(m_startVector, m_currentVector), snapped);
    rotation.Transform(m_currentVector, m_startVector, true);
}

double MMouseRotateAroundLine::SignedAngle() const
{
    const double angle = std::acos(CosAngleBetweenVectors(m_startVector, m_currentVector)) * kDegreesPerRadian;
    return DotProduct(Cross(m_startVector, m_currentVector), m_axis.B - m_axis.A) < 0 ? -angle : angle;
}

void MMouseRotateAroundLine::ApplyAngle(bool preview)
{
    // Without both vectors there is no angle (a zero vector would read as a quarter turn).
    const MMPoint3d<double> zero(0, 0, 0);
    if (m_startVector == zero || m_currentVector == zero)
        return;
    SnapCurrentVector();
    m_angle = SignedAngle();
    auto* dialog = ToolDialogs::RotateDialog();
    if (!dialog)
        return;
    dialog->UpdateData(true);
    dialog->GetFields().lineAngle = m_angle;
    dialog->RotateAboutLine(m_angle, preview);
    CorvanCore::RedrawAllViews();
    dialog->UpdateData(false);
}

void MMouseRotateAroundLine::OnMove(UINT flags, POINT point)
{
    if (!LinesSnapping())
        return;
    const bool ring = IsSubMode(1);
    if (ring && m_ringDrag) {
        const std::vector<CorvanCore::Part*> parts = Placing::SelectedParts(*this);
        if (!parts.empty()) {
            if (!Placing::MayTiltSupportedParts(parts)) {
                m_ringDrag = 0;
                return;
            }
            MMPoint3d<double> vector;
            if (RingPlaneVector(point, vector))
                m_currentVector = vector;
            ApplyAngle(true);
        }
    }
    m_lastPoint = point;
    if (ring && !m_ringDrag && !CompanionDragging() && m_ringPoints.size() >= 2) {
        m_ringHover = 0;
        const MMPoint3d<double> p(point.x, point.y, 0);
        for (size_t i = 0; i < m_ringPoints.size() && !m_ringHover; ++i) {
            const POINT a = m_ringPoints[i], b = m_ringPoints[(i + 1) % m_ringPoints.size()];
            if (PickQueries::WindowSegmentDistance(p, MMPoint3d<double>(a.x, a.y, 0), MMPoint3d<double>(b.x, b.y, 0)) <
                kRingHitPixels)
                m_ringHover = 1;
        }
        ShowActiveCursor(m_ringHover == 1);
        RefreshOverlays();
        if (m_ringHover)
            return;
    }
    if (ring && !m_ringDrag)
        MoveCompanion(flags, point);
    if (!(flags & MK_LBUTTON)) {
        MMLine edge;
        const int32_t found = PickTriangleEdge(edge, point);
        if (found == PICK_NEW) {
            SetLine(edge);
            SetModeState(GetModeState() | DRAW_LINE);
            InvalidateOwnerView();
        } else if (found == PICK_NOTHING) {
            SetModeState(0);
            InvalidateOwnerView();
            ResetPicks();
        }
    }
}

void MMouseRotateAroundLine::OnLButtonDown(UINT flags, POINT point)
{
    m_ringDrag = m_ringHover;
    const bool ring = IsSubMode(1);
    if (ring) {
        MMPoint3d<double> vector;
        if (m_ringDrag && RingPlaneVector(point, vector))
            m_startVector = vector;
        m_currentVector = MMPoint3d<double>(0, 0, 0);
    }
    if (auto* dialog = ToolDialogs::RotateDialog()) {
        dialog->RecordStartTransforms();
        std::map<CorvanCore::Part*, MMTransformMatrix> placements;
        for (CorvanCore::Part* part : Placing::SelectedParts(*this))
            placements[part] = part->GetTransformation();
        dialog->ReplaceStartTransforms(placements);
    }
    if (ring && !m_ringDrag)
        PressCompanion(flags, point);
}

void MMouseRotateAroundLine::OnLButtonUp(UINT flags, POINT point)
{
    const bool ring = IsSubMode(1);
    const bool dragged = m_ringDrag != 0, forwarded = CompanionDragging();
    if (ring && Companion()) {
        if (!ReleaseCompanionDrag(flags, point) && !m_ringDrag && ClickThroughEmptySpace(flags, point))
            ClearAxis();
    }
    if (ring && m_ringDrag) {
        MMPoint3d<double> vector;
        if (RingPlaneVector(point, vector))
            m_currentVector = vector;
        ApplyAngle(false);
    }
    if (auto* dialog = ToolDialogs::RotateDialog()) {
        dialog->GetFields().lineAngle = 0;
        dialog->UpdateData(false);
    }
    if (!dragged && !forwarded)
        GetLine(m_axis);
    if (m_lineDialog) {
        MStlPickRPWrapper* picker = ExistingPicker();
        CorvanCore::IPickable* item = picker && picker->current ? picker->current->item : nullptr;
        CorvanCore::Part* part = dynamic_cast<CorvanCore::Part*>(item);
        if (!part)
            if (auto* sub = dynamic_cast<CorvanCore::SubPart*>(item))
                part = sub->GetOwner();
        if (part)
            m_lineDialog->OnAxisPart(&part->GetGlobalGuid(), &part->GetTransformation());
        else
            m_lineDialog->OnAxisPart(nullptr, nullptr);
    }
    OrientPositive(m_axis);
    InvalidateOwnerView();
    m_ringDrag = 0;
}

void MMouseRotateAroundLine::OnCancel()
{
    if (MMouseManagerBase* manager = GetManager(); manager && manager->GetActiveModeIndex() == kIndex)
        manager->PopMode(true);
}

void MMouseRotateAroundLine::OnActivate(bool active)
{
    if (active) {
        SetEnabled(true);
        ResetPicks();
        RefreshOverlays();
    } else if (!IsCovered() && !m_deactivating) {
        m_deactivating = true;
        if (MMouseManagerBase* manager = GetManager(); manager && manager->GetActiveModeIndex() == kIndex)
            ClearAxis();
        m_deactivating = false;
    }
    auto* dialog = ToolDialogs::RotateDialog();
    if (active) {
        SetCovered(false);
        return;
    }
    if (IsSubMode(1) && dialog) {
        if (IsCovered())
            dialog->ShowDialog(true);
        else
            dialog->ShowDialog(false);
    }
    m_ringDrag = m_ringHover = 0;
    SetEnabled(false);
    SetCovered(false);
}

void MMouseRotateAroundLine::ClearAxis()
{
    m_axis = MMLine();
    m_ringPoints.clear();
    m_ringHover = 0;
}

void MMouseRotateAroundLine::GetHandleAxis(MMPoint3d<double>& point, MMPoint3d<double>& direction) const
{
    point = Midpoint(m_axis);
    direction = m_axis.B - m_axis.A;
}

void MMouseRotateAroundLine::Reset(bool clear)
{
    if (clear)
        ClearAxis();
    m_ringDrag = 0;
    RefreshOverlays();
}

void MMouseRotateAroundLine::HideDialog()
{
    if (auto* dialog = ToolDialogs::RotateDialog())
        dialog->ShowDialog(false);
}

std::vector<MMPoint3d<double>> MMouseRotateAroundLine::RingWorldPoints() const
{
    CorvanCore::DataSetView* view = GetOwnerView();
    if (IsZeroLine(m_axis) || !view || !view->GetDataSet())
        return {};
    const CorvanCore::ViewPoint& camera = view->GetDataSet()->GetViewPoint();
    const double extent = HandleSupport::ViewExtent(camera), pixels = HandleSupport::ViewportMinSize(camera);
    const double radius = extent / (IsSubMode(1) ? 6.0 : 20.0);
    MMPoint3d<double> d = TiltedDirection();
    if (!NormalizeVector(d) || pixels <= 0)
        return {};
    MMArc circle;
    circle.Set(Midpoint(m_axis), d, radius);
    std::vector<MMPoint3d<double>> points;
    circle.Tessellate(points, extent / (6.0 * pixels));
    if (points.size() > 1)
        points.pop_back(); // the closing point repeats the first
    return points;
}

void MMouseRotateAroundLine::DrawLine(CDC& dc)
{
    MMLine line;
    if (m_ringHover != 1 && GetLine(line))
        if (CorvanCore::DataSetView* view = GetOwnerView())
            DrawLineSegment(*view, line, dc, 2);
}

void MMouseRotateAroundLine::DrawOverlay(CorvanCore::IRenderingContext* context)
{
    MMousePick::DrawOverlay(context);
    if (IsSubMode(1))
        DrawCompanion(context);
    CDC* dc = context ? context->GetDC() : nullptr;
    CorvanCore::DataSetView* view = GetOwnerView();
    // A ring no longer drawn can be neither hovered nor dragged.
    if (IsSubMode(1) && IsZeroLine(m_axis))
        m_ringPoints.clear();
    if (IsZeroLine(m_axis) || !dc || !view)
        return;
    DrawLineSegment(*view, m_axis, *dc, 2);
    const std::vector<MMPoint3d<double>> world = RingWorldPoints();
    const size_t n = world.size();
    if (n < 2)
        return;
    const MMTransformMatrix toWindow = Placing::ViewTransformation(*this);
    std::vector<MMPoint3d<double>> window;
    for (const MMPoint3d<double>& p : world)
        window.push_back(Placing::ToWindow(toWindow, p));
    // The far half is drawn thinner; it centres on the point deepest behind the midpoint.
    const double middle = Placing::ToWindow(toWindow, Midpoint(m_axis)).z;
    size_t far = 0;
    bool found = false;
    for (size_t i = 0; i < n; ++i)
        if (window[i].z < middle && (!found || window[i].z < window[far].z)) {
            far = i;
            found = true;
        }
    const size_t quarter = n / 4, s = (far + n - quarter % n) % n, e = (far + quarter) % n;
    std::vector<POINT> back, front;
    for (size_t i = s; i != e; i = (i + 1) % n)
        back.push_back(Pixel(window[i]));
    for (size_t i = e;; i = (i + 1) % n) {
        front.push_back(Pixel(window[i]));
        if (i == s)
            break;
    }
    if (IsSubMode(1)) {
        m_ringPoints = back;
        m_ringPoints.insert(m_ringPoints.end(), front.begin(), front.end());
    }
    const bool hovered = m_ringHover == 1;
    if (!back.empty()) {
        back.push_back(Pixel(window[e]));
        DrawSnapPolyline(*dc, back, hovered ? 2 : 1, false);
    }
    DrawSnapPolyline(*dc, front, hovered ? 3 : 2, false);
    DrawArrowhead(*dc, world, window, s);
    if (IsSubMode(1) && m_ringDrag)
        DrawSweep(*dc, toWindow);
}

MMPoint3d<double> MMouseRotateAroundLine::TiltedDirection() const
{
    MMPoint3d<double> d = m_axis.B - m_axis.A;
    MMTransformMatrix tilt;
    if (TiltFor(d, tilt)) {
        MMPoint3d<double> tilted;
        tilt.Transform(tilted, d, true);
        d = tilted;
    }
    return d;
}

void MMouseRotateAroundLine::DrawArrowhead(CDC& dc, const std::vector<MMPoint3d<double>>& world,
                                           const std::vector<MMPoint3d<double>>& window, size_t s) const
{
    CorvanCore::DataSetView* view = GetOwnerView();
    const size_t n = window.size();
    if (!view || n < 3)
        return;
    const double a = HandleSupport::ViewportMinSize(view->GetDataSet()->GetViewPoint()) / 55;
    auto farFromTip = [&](int step) -> size_t {
        for (size_t k = 1; k < n; ++k) {
            const size_t i = step > 0 ? (s + k) % n : (s + n - k) % n;
            if (std::hypot(window[i].x - window[s].x, window[i].y - window[s].y) > a)
                return i;
        }
        return n;
    };
    const MMPoint3d<double> m = Midpoint(m_axis);
    size_t chosen = farFromTip(1);
    // The head points the way the axis turns the ring.
    if (chosen < n && DotProduct(Cross(world[s] - m, world[chosen] - m), TiltedDirection()) > 0)
        chosen = farFromTip(-1);
    if (chosen >= n)
        return;
    const double gx = window[chosen].x - window[s].x, gy = window[chosen].y - window[s].y;
    MMPoint2d<double> base = gy == 0 ? MMPoint2d<double>(0, 1) : MMPoint2d<double>(1, -gx / gy);
    if (std::hypot(base.x, base.y) >= geo::kZeroLength2D)
        NormalizeVector2D(base);
    const double half = std::sin(25 * kPi / 180) * a;
    const MMPoint3d<double>& c = window[chosen];
    DrawSnapPolygon(dc, {Pixel({c.x + half * base.x, c.y + half * base.y, 0}), Pixel(window[s]),
                         Pixel({c.x - half * base.x, c.y - half * base.y, 0})});
}

void MMouseRotateAroundLine::DrawSweep(CDC& dc, const MMTransformMatrix& toWindow) const
{
    CorvanCore::DataSetView* view = GetOwnerView();
    if (!view)
        return;
    const CorvanCore::ViewPoint& camera = view->GetDataSet()->GetViewPoint();
    const double extent = HandleSupport::ViewExtent(camera), pixels = HandleSupport::ViewportMinSize(camera);
    MMPoint3d<double> u = m_startVector, w = m_currentVector;
    if (!NormalizeVector(u) || !NormalizeVector(w) || pixels <= 0)
        return;
    u = u * (extent / 6);
    w = w * (extent / 6);
    const double alpha = std::acos(CosAngleBetweenVectors(u, w));
    if (std::fabs(alpha) < kNoSweep)
        return;
    MMPoint3d<double> normal = Cross(u, w);
    if (std::fabs(alpha - kPi) < kHalfTurnTie)
        normal = m_axis.B - m_axis.A;
    const MMPoint3d<double> m = Midpoint(m_axis);
    MMArc arc;
    arc.Set(m, normal, extent / 6);
    arc.SetStart(m + u);
    arc.SetEnd(m + w);
    std::vector<MMPoint3d<double>> points;
    arc.Tessellate(points, extent / (6 * pixels));
    std::vector<POINT> outline{Pixel(Placing::ToWindow(toWindow, m))};
    for (const MMPoint3d<double>& p : points)
        outline.push_back(Pixel(Placing::ToWindow(toWindow, p)));
    outline.push_back(outline.front());
    const MColor colour = CorvanCore::GetPreference<MColor>(L"Visualisation/Colors/Other",
                                                             L"m_interactive_rot_segment_edge", MColor(1, 0, 0, 1));
    DrawPolylineIn(dc, outline, 1, false, colour);
}

void MMouseRotateAroundLine::OnSelectionChanged()
{
    if (auto* dialog = ToolDialogs::RotateDialog())
        dialog->RecordStartTransforms();
    RefreshOverlays();
}

void MMouseRotateAroundLine::OnDataSetChanged()
{
    if (auto* dialog = ToolDialogs::RotateDialog())
        dialog->OnCancel();
}

void MMouseRotateAroundLine::OnDocumentReset()
{
    if (auto* dialog = ToolDialogs::RotateDialog())
        dialog->RecordStartTransforms();
    ClearAxis();
    RefreshOverlays();
}
