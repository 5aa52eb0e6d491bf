/*
 * Picks the geometry under the mouse and draws the remembered picks over the view. A Pick function
 * sets the switches of one reused picker, runs a query and reports whether the result is new, the
 * same or nothing; it does not remember the result, which is the job of the matching Set function.
 * Planes differ: they are compared by triangle, through a pair of pointers shared by all
 * instances. DrawOverlay then draws the remembered shapes that the mode state's bits select.
 */
#include "ui/mouse/picking/MousePick.h"

#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "kernel/mesh/core/MStlBase.h"
#include "model/scene/core/IPreferences.h"
#include "model/scene/database/DataSet.h"
#include "model/scene/database/DataSetView.h"
#include "model/scene/database/GridParameters.h"
#include "model/scene/render/RenderingContext.h"
#include "platform/mfc/AfxGdi.h"
#include "platform/win/gdi/RasterDC.h"
#include "ui/mouse/PickQueries.h"
#include "ui/mouse/TrianglePicker.h"
#include "ui/preferences/elements/PreferenceLookup.h"

namespace {

const std::wstring kSnapping = L"Snapping";

bool Snap(const wchar_t* name, bool fallback)
{
    return CorvanCore::GetPreference<bool>(kSnapping, name, fallback);
}

// The two triangles (mesh and compact) the last plane pick hit, for every mode alike.
void* g_lastPlaneTriangle[2] = {nullptr, nullptr};

// An exact test: the Get functions that use it take zero coordinates to mean that nothing is
// stored, so a point exactly at the origin reads as no point.
bool IsZero(const MMPoint3d<double>& p) { return p.x == 0 && p.y == 0 && p.z == 0; }

HPEN NewSnapPen()
{
    const MColor colour = CorvanCore::GetPreference<MColor>(kSnapping, L"color_snap", MColor(0.41f, 0.71f, 1.0f, 1.0f));
    return ::CreatePen(PS_SOLID, 1, ButtonColour(colour));
}

// The pen of the snapping colour and the hollow brush while it lives.
class SnapPen {
public:
    // Remembers the pen and brush that were selected before, so that the destructor can put them
    // back. The hollow brush keeps ellipses unfilled.
    SnapPen(CDC& dc) : m_dc(dc.GetSafeHdc())
    {
        m_pen = NewSnapPen();
        m_oldPen = ::SelectObject(m_dc, m_pen);
        m_oldBrush = ::SelectObject(m_dc, ::GetStockObject(HOLLOW_BRUSH));
    }
    // The old objects are selected back first, because GDI does not delete a pen properly while it
    // is still selected into a device context. The hollow brush is a stock object and needs no
    // deletion.
    ~SnapPen()
    {
        ::SelectObject(m_dc, m_oldBrush);
        ::SelectObject(m_dc, m_oldPen);
        ::DeleteObject(m_pen);
    }
    // A copy would delete the same pen a second time.
    SnapPen(const SnapPen&) = delete;
    SnapPen& operator=(const SnapPen&) = delete;
    HDC Get() const { return m_dc; }

private:
    HDC m_dc;
    HPEN m_pen;
    HGDIOBJ m_oldPen;
    HGDIOBJ m_oldBrush;
};

// Rounds to the nearest pixel, with halves going away from zero: 10.5 becomes 11 and -10.5 becomes
// -11.
POINT Project(const MMTransformMatrix& view, const MMPoint3d<double>& world)
{
    MMPoint3d<double> window;
    view.Transform(window, world, false);
    return POINT{LONG(std::lround(window.x)), LONG(std::lround(window.y))};
}

void DrawPolyline(HDC dc, const MMTransformMatrix& view, const std::vector<MMPoint3d<double>>& points, bool closed)
{
    std::vector<POINT> window;
    window.reserve(points.size() + 1);
    for (const auto& p : points)
        window.push_back(Project(view, p));
    // Polyline does not close a figure by itself, so the first point is repeated at the end.
    if (closed && !window.empty())
        window.push_back(window.front());
    if (window.size() >= 2)
        ::Polyline(dc, window.data(), int(window.size()));
}

// A full circle about the unit axis through the centre, as a closed polyline.
std::vector<MMPoint3d<double>> Circle(const MMPoint3d<double>& centre, MMPoint3d<double> axis, double radius)
{
    std::vector<MMPoint3d<double>> out;
    const double length = std::sqrt(axis.x * axis.x + axis.y * axis.y + axis.z * axis.z);
    // Without a direction or a positive radius there is no circle; the empty list makes
    // DrawPolyline draw nothing.
    if (length == 0 || radius <= 0)
        return out;
    axis = MMPoint3d<double>(axis.x / length, axis.y / length, axis.z / length);
    // Any direction across the axis, then the third one.
    MMPoint3d<double> u = std::fabs(axis.x) < 0.9 ? MMPoint3d<double>(0, -axis.z, axis.y) : MMPoint3d<double>(-axis.z, 0, axis.x);
    // Cannot be zero: when |axis.x| is below 0.9 the y and z parts are at least 0.43 long
    // together, and otherwise x itself is large. For the axis (0, 0, 1), u is (0, -1, 0) and v
    // below becomes (1, 0, 0).
    const double ul = std::sqrt(u.x * u.x + u.y * u.y + u.z * u.z);
    u = MMPoint3d<double>(u.x / ul, u.y / ul, u.z / ul);
    const MMPoint3d<double> v(axis.y * u.z - axis.z * u.y, axis.z * u.x - axis.x * u.z, axis.x * u.y - axis.y * u.x);
    constexpr int kSteps = 48;
    // The bound is inclusive: 49 points in steps of 7.5 degrees, the last falling on the first.
    // Callers therefore pass the result on as an open polyline.
    for (int i = 0; i <= kSteps; ++i) {
        const double a = 2 * M_PI * i / kSteps, c = std::cos(a) * radius, s = std::sin(a) * radius;
        out.emplace_back(centre.x + c * u.x + s * v.x, centre.y + c * u.y + s * v.y, centre.z + c * u.z + s * v.z);
    }
    return out;
}

} // namespace

// Only surfaces depend on a preference here; every other kind is accepted.
bool MMousePick::PickDetails::AcceptsKind(int32_t kind)
{
    return kind == KIND_SURFACE ? Snap(L"points_stl_surface", true) : true;
}

MMousePick::MMousePick(CWnd* owner, int cursorId) : MMOUSE(owner, cursorId) {}

MMousePick::~MMousePick() = default;

// The pair is shared, so this makes the next plane pick report a new triangle in whichever mode it
// happens.
void MMousePick::ForgetLastPlaneTriangle()
{
    g_lastPlaneTriangle[0] = g_lastPlaneTriangle[1] = nullptr;
}

// Takes ownership and destroys the picker held before. After a null, _GetPicker makes a new picker
// as soon as there is a data set.
void MMousePick::AdoptPicker(std::unique_ptr<MStlPickRPWrapper> picker) { m_picker = std::move(picker); }

// Gives the picker aimed at the data set the view shows now, creating it on first use. Without a
// data set the present picker is returned as it is, which may be null, so callers test the result.
MStlPickRPWrapper* MMousePick::_GetPicker()
{
    CorvanCore::DataSetView* view = GetOwnerView();
    CorvanCore::DataSet* set = view ? view->GetDataSet() : nullptr;
    if (!set)
        return m_picker.get();
    if (m_picker)
        m_picker->Retarget(set, nullptr);
    else
        m_picker = std::make_unique<MStlPickRPWrapper>(set);
    return m_picker.get();
}

// The pen passes to the caller, who has to free it with DeleteObject once it is no longer
// selected.
HPEN MMousePick::CreateSnapPen()
{
    return NewSnapPen();
}

POINT MMousePick::ToWindow(const MMTransformMatrix& view, const MMPoint3d<double>& world)
{
    return Project(view, world);
}

void MMousePick::DrawScenePolyline(HDC dc, const MMTransformMatrix& view, const std::vector<MMPoint3d<double>>& points,
                                   bool closed)
{
    DrawPolyline(dc, view, points, closed);
}

std::vector<MMPoint3d<double>> MMousePick::CirclePoints(const MMPoint3d<double>& centre, MMPoint3d<double> axis,
                                                        double radius)
{
    return Circle(centre, axis, radius);
}

// Without a view or a data set this is a default-constructed matrix, so drawing code need not test
// for one.
MMTransformMatrix MMousePick::ViewTransformation() const
{
    CorvanCore::DataSetView* view = GetOwnerView();
    return view && view->GetDataSet() ? view->GetViewTransformation() : MMTransformMatrix();
}

// The picker is kept between picks, so the switches left by an earlier line, circle or contour
// pick have to be overwritten before each query. When details are given, their AcceptsKind decides
// about surfaces in place of the preference.
void MMousePick::WritePointSwitches(MStlPickRPWrapper& picker, PickDetails* details)
{
    picker.pickUsedPoints = Snap(L"points_with_triangles", false);
    picker.pickFreePoints = Snap(L"points_without_triangles", false);
    picker.pickWireframe = Snap(L"points_wireframe", true);
    picker.pickBorders = Snap(L"points_bad_edges", true);
    picker.acceptSupportLines = Snap(L"points_stl_graph_edge", false);
    picker.acceptSupportPoints = Snap(L"points_stl_graph_vertex", false);
    picker.acceptSurfaces = details ? details->AcceptsKind(PickDetails::KIND_SURFACE) : Snap(L"points_stl_surface", true);
    picker.pickSections = Snap(L"points_sections", true);
    picker.pickSlices = Snap(L"points_slice_preview", false);
}

// With `supports` false, support lines and points are refused whatever the preferences say;
// PickCircle relies on this.
void MMousePick::WriteLineSwitches(MStlPickRPWrapper& picker, bool supports)
{
    picker.pickUsedPoints = Snap(L"points_with_triangles", false);
    picker.pickFreePoints = Snap(L"points_without_triangles", false);
    picker.pickWireframe = Snap(L"lines_wireframe", true);
    picker.pickBorders = Snap(L"lines_bad_edges", true);
    picker.acceptSupportLines = supports && Snap(L"points_stl_graph_edge", false);
    picker.acceptSupportPoints = supports && Snap(L"points_stl_graph_vertex", false);
    picker.pickSections = Snap(L"lines_sections", true);
    picker.pickSlices = Snap(L"points_slice_preview", false);
}

// Tries the items first and the grid only if no item was accepted, so an item wins over a grid
// point at the same place. The caller's details serve both as filter and as result: kind and item
// are reset on entry, and a kind of 0 afterwards means that nothing was picked.
int32_t MMousePick::PickPoint(MMPoint3d<double>& point, POINT at, PickDetails* details)
{
    // Stands in when the caller gives no details, so the code below has one filter to ask.
    PickDetails everything;
    PickDetails& filter = details ? *details : everything;
    filter.kind = 0;
    filter.item = nullptr;
    if (MStlPickRPWrapper* picker = _GetPicker()) {
        WritePointSwitches(*picker, &filter);
        if (filter.AcceptsKind(PickDetails::KIND_ITEM) && PickQueries::QueryPoint(at.x, at.y, *picker, point)) {
            CorvanCore::IPickable* item = picker->current ? picker->current->item : nullptr;
            // The filter may be handed a null item, when the picker has no current hit. A refusal
            // leaves kind at 0, and the grid gets its turn.
            if (filter.AcceptItem(item)) {
                filter.kind = PickDetails::KIND_ITEM;
                filter.item = item;
            }
        }
    }
    // No coordinate systems of their own exist in a data set yet, so no origin is offered.
    if (filter.kind == 0 && filter.AcceptsKind(PickDetails::KIND_GRID) && PickGridPoint(point, at.x, at.y))
        filter.kind = PickDetails::KIND_GRID;
    m_picked = filter.kind != 0;
    // Compared before m_picked is looked at, so a miss that leaves the point equal to the stored
    // one also returns PICK_SAME. m_picked tells the two cases apart.
    if (point == m_point)
        return PICK_SAME;
    return m_picked ? PICK_NEW : PICK_NOTHING;
}

int32_t MMousePick::PickLine(MMLine& line, POINT at)
{
    MStlPickRPWrapper* picker = _GetPicker();
    m_picked = false;
    if (picker) {
        WriteLineSwitches(*picker, true);
        m_picked = PickQueries::QueryLine(at.x, at.y, *picker, line, m_convertCompact);
    }
    // As in PickPoint, equality comes first, even after a miss.
    if (line == m_line)
        return PICK_SAME;
    return m_picked ? PICK_NEW : PICK_NOTHING;
}

int32_t MMousePick::PickTriangleEdge(MMLine& line, POINT at)
{
    MStlPickRPWrapper* picker = _GetPicker();
    m_picked = false;
    if (picker) {
        WriteLineSwitches(*picker, true);
        m_picked = PickQueries::QueryNearestTriangleEdge(at.x, at.y, *picker, line);
    }
    // Here a miss is settled first, so PICK_SAME implies that an edge was hit.
    if (!m_picked)
        return PICK_NOTHING;
    return line == m_line ? PICK_SAME : PICK_NEW;
}

int32_t MMousePick::PickTriangle(MMPoint3d<double> triangle[3], POINT at)
{
    MStlPickRPWrapper* picker = _GetPicker();
    m_picked = picker && PickQueries::QueryTriangleCorners(at.x, at.y, *picker, triangle);
    // Corners are compared in order, so the same triangle starting at another corner counts as
    // new. The comparison also runs after a miss, when the array may still hold what the caller
    // put there.
    if (triangle[0] == m_triangle[0] && triangle[1] == m_triangle[1] && triangle[2] == m_triangle[2])
        return PICK_SAME;
    return m_picked ? PICK_NEW : PICK_NOTHING;
}

// On a hit, `corners` receives the three corners in elements 0 to 8 and the normal in 9 to 11, the
// layout SetPlane stores. On a miss, plane and corners are left alone and the triangle pointer is
// null.
int32_t MMousePick::PickPlane(MMPlane& plane, float corners[12], POINT at, MStlTriangle** triangle)
{
    if (triangle)
        *triangle = nullptr;
    MStlPickRPWrapper* picker = _GetPicker();
    MMPoint3d<double> c[3];
    if (!picker || !PickQueries::QueryTriangleCorners(at.x, at.y, *picker, c) || !picker->current) {
        // Forgetting the triangle on a miss makes it count as new when the mouse comes back to it.
        ForgetLastPlaneTriangle();
        m_picked = false;
        return PICK_NOTHING;
    }
    // The cross product of the two edges from the first corner. Corners (0,0,0), (1,0,0), (0,1,0)
    // give (0,0,1); swapping the last two turns the normal round.
    MMPoint3d<double> n((c[1].y - c[0].y) * (c[2].z - c[0].z) - (c[1].z - c[0].z) * (c[2].y - c[0].y),
                        (c[1].z - c[0].z) * (c[2].x - c[0].x) - (c[1].x - c[0].x) * (c[2].z - c[0].z),
                        (c[1].x - c[0].x) * (c[2].y - c[0].y) - (c[1].y - c[0].y) * (c[2].x - c[0].x));
    const double length = std::sqrt(n.x * n.x + n.y * n.y + n.z * n.z);
    // A triangle without area keeps a zero normal instead of being divided by zero.
    if (length > 0)
        n = MMPoint3d<double>(n.x / length, n.y / length, n.z / length);
    for (int k = 0; k < 3; ++k) {
        corners[3 * k] = float(c[k].x);
        corners[3 * k + 1] = float(c[k].y);
        corners[3 * k + 2] = float(c[k].z);
    }
    corners[9] = float(n.x);
    corners[10] = float(n.y);
    corners[11] = float(n.z);
    plane = MMPlane(c[0], n);
    m_picked = true;
    // Slot 0 holds the mesh triangle and slot 1 the compact one. The caller's triangle pointer
    // comes from slot 0 only, so it can be null although the pick succeeded.
    void* meshTriangle = picker->current->elements[0];
    void* compactTriangle = picker->current->elements[1];
    if (triangle)
        *triangle = static_cast<MStlTriangle*>(meshTriangle);
    // The null tests matter: an empty slot would otherwise match an empty remembered slot and make
    // different triangles look the same.
    if ((meshTriangle && meshTriangle == g_lastPlaneTriangle[0]) ||
        (compactTriangle && compactTriangle == g_lastPlaneTriangle[1]))
        return PICK_SAME;
    g_lastPlaneTriangle[0] = meshTriangle;
    g_lastPlaneTriangle[1] = compactTriangle;
    return PICK_NEW;
}

// The caller chooses what can be picked in place of the preferences, except for slices, which
// still follow theirs. Support lines and points are always refused.
int32_t MMousePick::PickCircleWith(MMArc& circle, POINT at, bool sections, bool usedPoints, bool freePoints,
                                   bool wireframe, bool borders)
{
    MStlPickRPWrapper* picker = _GetPicker();
    m_picked = false;
    if (picker) {
        picker->pickSections = sections;
        picker->pickUsedPoints = usedPoints;
        picker->pickFreePoints = freePoints;
        picker->pickWireframe = wireframe;
        picker->pickBorders = borders;
        picker->acceptSupportLines = false;
        picker->acceptSupportPoints = false;
        picker->pickSlices = Snap(L"points_slice_preview", false);
        m_picked = PickQueries::QueryArc(at.x, at.y, *picker, circle, m_convertCompact);
    }
    if (!m_picked)
        return PICK_NOTHING;
    return circle == m_circle ? PICK_SAME : PICK_NEW;
}

int32_t MMousePick::PickCircle(MMArc& circle, POINT at)
{
    MStlPickRPWrapper* picker = _GetPicker();
    m_picked = false;
    if (picker) {
        WriteLineSwitches(*picker, false);
        m_picked = PickQueries::QueryArc(at.x, at.y, *picker, circle, m_convertCompact);
    }
    if (!m_picked)
        return PICK_NOTHING;
    return circle == m_circle ? PICK_SAME : PICK_NEW;
}

// Shared by cylinder and sphere, which differ only in the query and the stored shape. Equality is
// tested before success, so a miss that leaves the shape equal to the stored one returns
// PICK_SAME.
template <class Shape>
int32_t MMousePick::PickFitted(Shape& shape, const Shape& stored, POINT at,
                               bool (*query)(int32_t, int32_t, MSPicker&, Shape&, bool))
{
    MStlPickRPWrapper* picker = _GetPicker();
    m_picked = picker && query(at.x, at.y, *picker, shape, m_convertCompact);
    if (shape == stored)
        return PICK_SAME;
    return m_picked ? PICK_NEW : PICK_NOTHING;
}

int32_t MMousePick::PickCylinder(MMCylinder& cylinder, POINT at)
{
    return PickFitted(cylinder, m_cylinder, at, &PickQueries::QueryCylinder);
}

int32_t MMousePick::PickSphere(MMSphere& sphere, POINT at)
{
    return PickFitted(sphere, m_sphere, at, &PickQueries::QuerySphere);
}

int32_t MMousePick::PickContour(MSliceContour*& contour, POINT at)
{
    contour = nullptr;
    if (MStlPickRPWrapper* picker = _GetPicker()) {
        // Everything but sections is switched off, so that other geometry near the mouse cannot
        // get in the way of a contour.
        picker->pickUsedPoints = picker->pickFreePoints = picker->pickWireframe = picker->pickBorders = false;
        picker->acceptSupportLines = picker->acceptSupportPoints = false;
        picker->pickSections = true;
        picker->pickSlices = false;
        contour = PickQueries::QuerySectionContour(at.x, at.y, *picker);
    }
    // The null test keeps a miss from matching an empty m_contour. Contours are compared by
    // address, not by their points.
    if (contour && contour == m_contour)
        return PICK_SAME;
    return contour ? PICK_NEW : PICK_NOTHING;
}

// Snaps to the grid crossing nearest to where the line of sight meets the grid's plane. False is
// returned when the grid is off, when the line does not meet the plane, when the hit lies midway
// between grid lines, or when the crossing is outside the extent.
bool MMousePick::PickGridPoint(MMPoint3d<double>& point, int x, int y)
{
    CorvanCore::DataSetView* view = GetOwnerView();
    CorvanCore::DataSet* set = view ? view->GetDataSet() : nullptr;
    const CorvanCore::GridParameters* grid = set ? CorvanCore::GetOrCreateGridParameters(*set) : nullptr;
    if (!grid || !grid->IsShown() || grid->extent == 0 || !Snap(L"points_grid", false))
        return false;
    const int64_t E = grid->size, h = grid->height, r = grid->extent;
    // The window line at (x, y) through two depths, met with the grid's plane.
    const MMTransformMatrix transform = ViewTransformation();
    // Two window depths mapped back to the world give two points on the line of sight. Equal z
    // values mean that the line runs parallel to the grid and has no single meeting point.
    MMPoint3d<double> a, b;
    if (!transform.InverseTransform(a, MMPoint3d<double>(x, y, double(h)), false) ||
        !transform.InverseTransform(b, MMPoint3d<double>(x, y, double(h + 1)), false) || a.z == b.z)
        return false;
    // With h = 0, a.z = 10 and b.z = 8, t is -10 / -2 = 5: the plane lies five steps from a
    // towards b.
    const double t = (double(h) - a.z) / (b.z - a.z);
    const double hx = a.x + t * (b.x - a.x), hy = a.y + t * (b.y - a.y);
    // Converting a double beyond the range of int64_t is undefined; 9e18 stays just below the
    // limit of about 9.22e18.
    if (!std::isfinite(hx) || !std::isfinite(hy) || std::fabs(hx) > 9e18 || std::fabs(hy) > 9e18)
        return false;
    const int64_t X = int64_t(hx), Y = int64_t(hy);
    // The sign comes from the coordinate because the quotient loses it near zero: with E = 10 and
    // X = -7, X / E is 0, and only sx = -1 leads to -10 instead of 10.
    const int64_t sx = hx >= 0 ? 1 : -1, sy = hy >= 0 ? 1 : -1;
    // rx and ry are the distances from the grid line on the side of zero. For E = 10 and X = -27,
    // X / E is -2 and rx is 7; E - rx = 3 is below G = 5, so the line further out is taken: 10 *
    // (-2 - 1) = -30.
    const int64_t G = E / 2, rx = std::llabs(X) % E, ry = std::llabs(Y) % E;
    bool found = false;
    int64_t nx = 0, ny = 0;
    if (rx < G && ry < G) {
        nx = E * (X / E), ny = E * (Y / E), found = true;
    }
    if (rx < G && E - ry < G) {
        nx = E * (X / E), ny = E * (Y / E + sy), found = true;
    }
    if (E - rx < G && ry < G) {
        nx = E * (X / E + sx), ny = E * (Y / E), found = true;
    }
    if (E - rx < G && E - ry < G) {
        nx = E * (X / E + sx), ny = E * (Y / E + sy), found = true;
    }
    // The comparisons are strict, so a hit exactly midway snaps to nothing: with E = 10, an rx of
    // 5 is below G in neither direction.
    if (!found)
        return false;
    // A crossing on the extent itself still counts. Beyond it the point is set to zero, the value
    // that stands for no point, instead of being left alone.
    if (std::llabs(nx) > r || std::llabs(ny) > r) {
        point = MMPoint3d<double>(0, 0, 0);
        return false;
    }
    point = MMPoint3d<double>(double(nx), double(ny), double(h));
    return true;
}

void MMousePick::DrawPoint(CDC& dc)
{
    SnapPen pen(dc);
    // The size is a radius: the default of 5 gives an ellipse box 10 pixels wide.
    const int s = CorvanCore::GetPreference<int32_t>(kSnapping, L"snap_size", 5);
    const POINT p = Project(ViewTransformation(), m_point);
    ::Ellipse(pen.Get(), p.x - s, p.y - s, p.x + s, p.y + s);
}

void MMousePick::DrawLine(CDC& dc)
{
    SnapPen pen(dc);
    DrawPolyline(pen.Get(), ViewTransformation(), {m_line.A, m_line.B}, false);
}

void MMousePick::DrawTriangle(CDC& dc)
{
    SnapPen pen(dc);
    DrawPolyline(pen.Get(), ViewTransformation(), {m_triangle[0], m_triangle[1], m_triangle[2]}, true);
}

void MMousePick::DrawPlaneTriangle(CDC& dc)
{
    SnapPen pen(dc);
    std::vector<MMPoint3d<double>> corners;
    // Only the first nine values are corners; the normal behind them is not drawn.
    for (int k = 0; k < 3; ++k)
        corners.emplace_back(m_planeTriangle[3 * k], m_planeTriangle[3 * k + 1], m_planeTriangle[3 * k + 2]);
    DrawPolyline(pen.Get(), ViewTransformation(), corners, true);
}

void MMousePick::DrawCircle(CDC& dc)
{
    SnapPen pen(dc);
    std::vector<MMPoint3d<double>> points;
    m_circle.Tessellate(points, 1.0);
    // Left open, so that a partial arc gets no straight line between its ends.
    DrawPolyline(pen.Get(), ViewTransformation(), points, false);
}

// Draws a ring at each end of the axis and the axis between them. The axis vector needs no unit
// length because Circle normalises it; if both ends coincide, no ring appears.
void MMousePick::DrawCylinder(CDC& dc)
{
    SnapPen pen(dc);
    const MMTransformMatrix view = ViewTransformation();
    const MMPoint3d<double> axis(m_cylinder.axis.B.x - m_cylinder.axis.A.x, m_cylinder.axis.B.y - m_cylinder.axis.A.y,
                                 m_cylinder.axis.B.z - m_cylinder.axis.A.z);
    DrawPolyline(pen.Get(), view, Circle(m_cylinder.axis.A, axis, m_cylinder.radius), false);
    DrawPolyline(pen.Get(), view, Circle(m_cylinder.axis.B, axis, m_cylinder.radius), false);
    DrawPolyline(pen.Get(), view, {m_cylinder.axis.A, m_cylinder.axis.B}, false);
}

void MMousePick::DrawSphere(CDC& dc)
{
    SnapPen pen(dc);
    const MMTransformMatrix view = ViewTransformation();
    // Three great circles, one about each world axis, suggest the sphere from any direction.
    for (const MMPoint3d<double>& axis : {MMPoint3d<double>(1, 0, 0), MMPoint3d<double>(0, 1, 0), MMPoint3d<double>(0, 0, 1)})
        DrawPolyline(pen.Get(), view, Circle(m_sphere.centre, axis, m_sphere.radius), false);
}

// The contour is held by plain pointer and read at each drawing, so it has to outlive its time
// here or be dropped through ResetPicks first.
void MMousePick::DrawContour(CDC& dc)
{
    if (!m_contour || m_contour->pointCount == 0)
        return;
    SnapPen pen(dc);
    std::vector<MMPoint3d<double>> points;
    points.reserve(m_contour->pointCount);
    const MSliceContourPoint* p = m_contour->head;
    // Stops at the stored count or at the end of the chain, whichever comes first.
    for (uint32_t i = 0; i < m_contour->pointCount && p; ++i, p = MSliceContour::Next(p)) {
        MMPoint3d<double> world;
        // Contour points are in the contour's own coordinates; the transform given to SetContour
        // takes them to the world before the view is applied.
        m_contourTransform.Transform(world, MMPoint3d<double>(p->data.x, p->data.y, p->data.z), false);
        points.push_back(world);
    }
    DrawPolyline(pen.Get(), ViewTransformation(), points, false);
}

void MMousePick::DrawOverlay(CorvanCore::IRenderingContext* context)
{
    const int state = GetModeState();
    CDC* dc = context ? context->GetDC() : nullptr;
    // A state of 0 draws nothing. Otherwise the bits are independent, and several shapes can be
    // drawn in one pass.
    if (state == 0 || !dc)
        return;
    if (state & DRAW_POINT)
        DrawPoint(*dc);
    if (state & DRAW_LINE)
        DrawLine(*dc);
    if (state & DRAW_PLANE_TRIANGLE)
        DrawPlaneTriangle(*dc);
    if (state & DRAW_CIRCLE)
        DrawCircle(*dc);
    if (state & DRAW_CYLINDER)
        DrawCylinder(*dc);
    if (state & DRAW_SPHERE)
        DrawSphere(*dc);
    if (state & DRAW_CONTOUR)
        DrawContour(*dc);
    if (state & DRAW_TRIANGLE)
        DrawTriangle(*dc);
}

bool MMousePick::GetPoint(MMPoint3d<double>& point) const
{
    // On false the caller's point is left untouched; the other Get functions do the same.
    if (IsZero(m_point))
        return false;
    point = m_point;
    return true;
}

void MMousePick::SetPoint(const MMPoint3d<double>& point)
{
    if (!(point == m_point))
        m_point = point;
}

bool MMousePick::GetLine(MMLine& line) const
{
    // Both ends have to be zero, so a line with one end at the origin is still reported.
    if (IsZero(m_line.A) && IsZero(m_line.B))
        return false;
    line = m_line;
    return true;
}

void MMousePick::SetLine(const MMLine& line)
{
    if (line != m_line)
        m_line = line;
}

bool MMousePick::GetTriangle(MMPoint3d<double> triangle[3]) const
{
    if (IsZero(m_triangle[0]) && IsZero(m_triangle[1]) && IsZero(m_triangle[2]))
        return false;
    for (int k = 0; k < 3; ++k)
        triangle[k] = m_triangle[k];
    return true;
}

void MMousePick::SetTriangle(const MMPoint3d<double> triangle[3])
{
    for (int k = 0; k < 3; ++k)
        m_triangle[k] = triangle[k];
}

bool MMousePick::GetPlane(MMPlane& plane) const
{
    if (IsZero(m_plane.point) && IsZero(m_plane.normal))
        return false;
    plane = m_plane;
    return true;
}

// Without corners only the plane changes, and the triangle drawn for it stays the earlier one.
// When given, the array must hold 12 values, as PickPlane fills it.
void MMousePick::SetPlane(const MMPlane& plane, const float* corners)
{
    m_plane = plane;
    if (corners)
        for (int k = 0; k < 12; ++k)
            m_planeTriangle[k] = corners[k];
}

bool MMousePick::GetCircle(MMArc& circle) const
{
    // Emptiness is tested against a default-constructed arc, the value ResetPicks assigns, so the
    // two have to stay in agreement.
    if (m_circle == MMArc())
        return false;
    circle = m_circle;
    return true;
}

void MMousePick::SetCircle(const MMArc& circle)
{
    if (circle != m_circle)
        m_circle = circle;
}

bool MMousePick::GetCylinder(MMCylinder& cylinder) const
{
    if (m_cylinder == MMCylinder())
        return false;
    cylinder = m_cylinder;
    return true;
}

void MMousePick::SetCylinder(const MMCylinder& cylinder)
{
    if (cylinder != m_cylinder)
        m_cylinder = cylinder;
}

bool MMousePick::GetSphere(MMSphere& sphere) const
{
    // A sphere about the origin still counts as stored as long as its radius is not zero.
    if (IsZero(m_sphere.centre) && m_sphere.radius == 0)
        return false;
    sphere = m_sphere;
    return true;
}

void MMousePick::SetSphere(const MMSphere& sphere)
{
    m_sphere.centre = sphere.centre;
    m_sphere.radius = sphere.radius;
}

bool MMousePick::GetContour(MSliceContour*& contour) const
{
    if (!m_contour)
        return false;
    contour = m_contour;
    return true;
}

// Null means keep, for either argument. Passing a null contour therefore does not clear the stored
// one; ResetPicks does.
void MMousePick::SetContour(MSliceContour* contour, const MMTransformMatrix* transform)
{
    if (contour)
        m_contour = contour;
    if (transform)
        m_contourTransform = *transform;
}

int MMousePick::ResetPicks()
{
    m_point = MMPoint3d<double>(0, 0, 0);
    m_line = MMLine();
    m_plane = MMPlane();
    m_circle = MMArc();
    m_cylinder = MMCylinder();
    m_sphere.centre = MMPoint3d<double>(0, 0, 0);
    m_sphere.radius = 0;
    m_contour = nullptr;
    // With the state at 0, DrawOverlay returns before drawing any shape.
    SetModeState(0);
    return 0;
}
