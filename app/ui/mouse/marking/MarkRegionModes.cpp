/*
 * Turns gestures in the window into marked triangles. The window and poly modes gather screen
 * points between button press and release, then build a fresh handler, which marks or, with Shift,
 * unmarks the triangles of the markable parts as one undo step. Separately, ContourSelection
 * answers which triangles lie in an outline or a band around a stroke, without marking them. It
 * projects corners into the window and tests them against a RegionTest, going through the mesh's
 * triangle tree where the projection allows and scanning each triangle otherwise.
 */
#include "ui/mouse/marking/MarkRegionModes.h"

#include <algorithm>
#include <cmath>

#include "document/CorvanDoc.h"
#include "document/DocumentHooks.h"
#include "kernel/geometry/transforms/MMTransform.h"
#include "kernel/mesh/core/MStlBase.h"
#include "kernel/mesh/queries/M3DTriangleTree.h"
#include "model/operations/undo/UndoableAction.h"
#include "model/scene/core/IPreferences.h"
#include "model/scene/core/Notifications.h"
#include "model/scene/database/DataSet.h"
#include "model/scene/database/DataSetView.h"
#include "model/scene/parts/Part.h"
#include "model/scene/parts/StlMarking.h"
#include "model/scene/render/RenderingContext.h"
#include "platform/mfc/AfxGdi.h"
#include "platform/win/gdi/Gdi.h"
#include "platform/win/gdi/RasterDC.h"
#include "platform/win/window/Input.h"
#include "platform/win/window/Window.h"
#include "ui/mouse/marking/ScreenRegionMarker.h"

namespace {

constexpr int kWindowLogKind = 133;
constexpr int32_t kMarksChanged = 20;
constexpr COLORREF kOutline = 0x00FFFF; // yellow, 0x00BBGGRR
const wchar_t* const kStrokeChapter = L"CAD_Operations/Plane_Selection";
const wchar_t* const kStrokeWidth = L"size_of_brush";

struct Pixel {
    double x, y;
};

// Even-odd rule: a ray towards larger x flips the answer at each edge it crosses. In the square
// from (0,0) to (10,10), the point (5,5) crosses only the edge at x = 10, one flip, so it is
// inside. An empty outline contains nothing.
bool InsidePolygon(const std::vector<POINT>& outline, Pixel p)
{
    bool inside = false;
    for (size_t i = 0, j = outline.size() - 1; i < outline.size(); j = i++) {
        const double xi = outline[i].x, yi = outline[i].y, xj = outline[j].x, yj = outline[j].y;
        // One end counts as above only when strictly greater, so a corner shared by two edges is
        // not counted twice. Horizontal edges fail this test, which also keeps yj - yi from being
        // zero in the division.
        if ((yi > p.y) != (yj > p.y) && p.x < (xj - xi) * (p.y - yi) / (yj - yi) + xi)
            inside = !inside;
    }
    return inside;
}

// On the outline counts as inside: a window of zero width still takes what lies on it.
bool OnSegment(POINT a, POINT b, Pixel p, double tolerance)
{
    // `length` is the squared length. The nearest point is held between the ends: for (0,0)-(10,0)
    // and p = (12,1), t is 1.2 and becomes 1, so the squared distance is 5, outside a tolerance of
    // 2 but inside 3. A segment of no length is measured as a point.
    const double dx = b.x - a.x, dy = b.y - a.y, length = dx * dx + dy * dy;
    double t = length > 0 ? ((p.x - a.x) * dx + (p.y - a.y) * dy) / length : 0;
    t = std::clamp(t, 0.0, 1.0);
    const double ex = a.x + t * dx - p.x, ey = a.y + t * dy - p.y;
    return ex * ex + ey * ey <= tolerance * tolerance;
}

bool NearStroke(const std::vector<POINT>& stroke, Pixel p, double tolerance)
{
    // A stroke of one point has no segment, so it is taken as a disc around that point.
    if (stroke.size() == 1)
        return OnSegment(stroke[0], stroke[0], p, tolerance);
    for (size_t i = 0; i + 1 < stroke.size(); ++i)
        if (OnSegment(stroke[i], stroke[i + 1], p, tolerance))
            return true;
    return false;
}

bool InsideClosed(const std::vector<POINT>& outline, Pixel p)
{
    if (InsidePolygon(outline, p))
        return true;
    // The modulo adds the closing edge from the last point back to the first, which the outline
    // does not store.
    for (size_t i = 0; i < outline.size(); ++i)
        if (OnSegment(outline[i], outline[(i + 1) % outline.size()], p, 0.5))
            return true;
    return false;
}

// A handler over the mode's markable parts in its view as it stands now.
std::unique_ptr<PolylineContourHandler> MakeContourHandler(MMouseMarkBase& mode, int logKind)
{
    // Camera and parts are captured at this moment, so a handler serves one gesture and is made
    // anew for the next. Without a view a default view point stands in.
    CorvanCore::DataSetView* view = mode.GetOwnerView();
    std::vector<CorvanCore::Part*> parts;
    mode.CollectMarkableParts(parts);
    return std::make_unique<PolylineContourHandler>(logKind, view ? view->GetViewPoint() : CorvanCore::ViewPoint(),
                                                    std::move(parts), false, 0);
}

} // namespace

namespace {

// Whether segment a-b comes within `margin` of the rectangle (left, right, top, bottom).
bool SegmentNearRect(POINT a, POINT b, const double rect[4], double margin)
{
    // Clips the segment's parameter range 0 to 1 against the grown rectangle, one axis at a time.
    // For the rectangle 0 to 10 in both axes with margin 1, (-5,5)-(20,5) keeps 0.16 to 0.64 and
    // is near. At the grown corners it also accepts distances a little above the margin, which
    // only makes callers more cautious.
    const double x0 = a.x, y0 = a.y, dx = double(b.x) - a.x, dy = double(b.y) - a.y;
    double low = 0, high = 1;
    const double d[2] = {dx, dy}, o[2] = {x0, y0};
    for (int axis = 0; axis < 2; ++axis) {
        const double lo = rect[2 * axis] - margin, hi = rect[2 * axis + 1] + margin;
        // A segment parallel to this axis's limits cannot be divided by; it lies either between
        // them for its full length or outside.
        if (d[axis] == 0) {
            if (o[axis] < lo || o[axis] > hi)
                return false;
            continue;
        }
        double t0 = (lo - o[axis]) / d[axis], t1 = (hi - o[axis]) / d[axis];
        if (t0 > t1)
            std::swap(t0, t1);
        low = std::max(low, t0);
        high = std::min(high, t1);
        if (low > high)
            return false;
    }
    return true;
}

// What a gesture drew, with the rectangle every accepted pixel lies in.
struct RegionTest {
    // A reference, not a copy: the points must outlive the test object.
    const std::vector<POINT>& points;
    bool band;
    double halfWidth;
    double bounds[4]; // left, right, top, bottom

    RegionTest(const std::vector<POINT>& outline, bool isBand, double half)
        : points(outline), band(isBand), halfWidth(half)
    {
        // A closed outline also takes what lies within half a pixel of its edges.
        const double margin = band ? halfWidth : 0.5;
        // Starting with inverted infinities lets the first point set the four bounds; with no
        // points the bounds overlap nothing.
        bounds[0] = bounds[2] = HUGE_VAL;
        bounds[1] = bounds[3] = -HUGE_VAL;
        for (const POINT& p : points) {
            bounds[0] = std::min(bounds[0], double(p.x) - margin);
            bounds[1] = std::max(bounds[1], double(p.x) + margin);
            bounds[2] = std::min(bounds[2], double(p.y) - margin);
            bounds[3] = std::max(bounds[3], double(p.y) + margin);
        }
    }
    bool Contains(Pixel p) const { return band ? NearStroke(points, p, halfWidth) : InsideClosed(points, p); }
    // Whether every pixel of the rectangle, and whatever rounding puts next to it, is inside:
    // for a band all four corners within one segment's reach (the reach is convex); for an
    // outline a corner inside and no edge within a pixel, so that the crossing count is the
    // same all over the rectangle.
    bool WhollyInside(const double rect[4]) const
    {
        const Pixel corners[4] = {{rect[0], rect[2]}, {rect[1], rect[2]}, {rect[1], rect[3]}, {rect[0], rect[3]}};
        if (band) {
            // Slightly less than the real half width, so that rounding cannot take a node whose
            // triangles would fail the exact test.
            const double reach = halfWidth - 0.01;
            // `i == 0` lets a one-point stroke run once, with both ends equal. The points must not
            // be empty here, which SelectMeshIn ensures. A rectangle covered only by several
            // segments together gets false, which costs more tests but does not change the
            // selection.
            for (size_t i = 0; i == 0 || i + 1 < points.size(); ++i) {
                const POINT a = points[i], b = points[std::min(i + 1, points.size() - 1)];
                bool all = true;
                for (const Pixel& c : corners)
                    all = all && OnSegment(a, b, c, reach);
                if (all)
                    return true;
            }
            return false;
        }
        for (size_t i = 0; i < points.size(); ++i)
            if (SegmentNearRect(points[i], points[(i + 1) % points.size()], rect, 1.0))
                return false;
        // With no edge near the rectangle, one corner speaks for the whole of it.
        return InsidePolygon(points, corners[0]);
    }
};

// Goes from mesh to world to window and drops the depth, so surfaces facing away or hidden behind
// others are selected too.
Pixel ProjectCorner(const MMTransformMatrix& placement, const MMTransformMatrix& view, double x, double y, double z)
{
    MMPoint3d<double> world, window;
    placement.Transform(world, MMPoint3d<double>{x, y, z}, false);
    view.Transform(window, world, false);
    return Pixel{window.x, window.y};
}

// The three corners must be inside; a triangle that merely overlaps the region is left out. Edges
// are not tested, so one may cross a notch of a concave outline.
bool TriangleInside(const MStlTriangle* t, const MMTransformMatrix& placement, const MMTransformMatrix& view,
                    const RegionTest& region)
{
    for (int k = 0; k < 3; ++k) {
        const MStlPoint* q = t->points[k];
        if (!region.Contains(ProjectCorner(placement, view, double(q->x), double(q->y), double(q->z))))
            return false;
    }
    return true;
}

// The window rectangle of a tree node's box: with both transformations affine, every corner
// of every triangle below the node projects into it.
void ProjectedBox(const int32_t box[6], const MMTransformMatrix& placement, const MMTransformMatrix& view,
                  double out[4])
{
    out[0] = out[2] = HUGE_VAL;
    out[1] = out[3] = -HUGE_VAL;
    // The bits of `corner` choose one limit per axis: 5 is binary 101 and takes box[1], box[2] and
    // box[5].
    for (int corner = 0; corner < 8; ++corner) {
        const Pixel p = ProjectCorner(placement, view, double(box[corner & 1 ? 1 : 0]), double(box[corner & 2 ? 3 : 2]),
                                      double(box[corner & 4 ? 5 : 4]));
        out[0] = std::min(out[0], p.x);
        out[1] = std::max(out[1], p.x);
        out[2] = std::min(out[2], p.y);
        out[3] = std::max(out[3], p.y);
    }
}

void SelectByScan(MStlBase* mesh, const MMTransformMatrix& placement, const MMTransformMatrix& view,
                  const RegionTest& region, std::vector<MStlTriangle*>& out)
{
    mesh->ForEachTriangle([&](MStlTriangle* t) {
        if (t->IsVisible() && TriangleInside(t, placement, view, region))
            out.push_back(t);
    });
}

// Nodes whose window rectangle misses the region's bounds are skipped; a node lying wholly
// inside the region is taken without testing its triangles.
void SelectThroughTree(const MeshQueries::M3DTriangleTree& tree, const MMTransformMatrix& placement,
                       const MMTransformMatrix& view, const RegionTest& region, std::vector<MStlTriangle*>& out)
{
    using Node = MeshQueries::M3DTriangleTree::Node;
    // An explicit stack replaces recursion. The triangles come out in tree order, which can differ
    // from the order of SelectByScan.
    std::vector<const Node*> stack;
    if (tree.GetRoot() && tree.GetRoot()->Count() > 0)
        stack.push_back(tree.GetRoot());
    double rect[4];
    while (!stack.empty()) {
        const Node* node = stack.back();
        stack.pop_back();
        ProjectedBox(node->box, placement, view, rect);
        // Written so that a rectangle that is not a number counts as missing.
        if (!(rect[0] <= region.bounds[1] && rect[1] >= region.bounds[0] && rect[2] <= region.bounds[3] &&
              rect[3] >= region.bounds[2]))
            continue;
        const bool whole = region.WhollyInside(rect);
        if (!whole && !node->IsLeaf()) {
            for (const Node* child : node->children)
                if (child)
                    stack.push_back(child);
            continue;
        }
        // The range first to last, end excluded, covers the triangles below the node, also for an
        // inner node taken whole. Visibility is still checked one by one, since hidden triangles
        // share nodes with visible ones.
        for (uint32_t i = node->first; i < node->last; ++i) {
            MStlTriangle* t = tree.GetTriangle(i);
            if (t->IsVisible() && (whole || TriangleInside(t, placement, view, region)))
                out.push_back(t);
        }
    }
}

} // namespace

std::vector<std::vector<MStlTriangle*>> ContourSelection::Select(const std::vector<CorvanCore::Part*>& parts,
                                                                 const MMTransformMatrix& view) const
{
    return SelectIn(parts, view, true);
}

std::vector<std::vector<MStlTriangle*>> ContourSelection::SelectIn(const std::vector<CorvanCore::Part*>& parts,
                                                                   const MMTransformMatrix& view, bool cull) const
{
    // The result has one list per entry of `parts`, in the same order; a null part leaves its list
    // empty, so indices keep matching.
    std::vector<std::vector<MStlTriangle*>> out(parts.size());
    for (size_t i = 0; i < parts.size(); ++i)
        if (CorvanCore::Part* part = parts[i])
            SelectMeshIn(part->GetStl(), part->GetTransformation(), view, cull, out[i]);
    return out;
}

void ContourSelection::SelectMesh(MStlBase* mesh, const MMTransformMatrix& placement, const MMTransformMatrix& view,
                                  std::vector<MStlTriangle*>& out) const
{
    SelectMeshIn(mesh, placement, view, true, out);
}

// With `cull` false the tree is passed over and each triangle is tested. Found triangles are
// appended, and `out` is not cleared.
void ContourSelection::SelectMeshIn(MStlBase* mesh, const MMTransformMatrix& placement, const MMTransformMatrix& view,
                                    bool cull, std::vector<MStlTriangle*>& out) const
{
    // One point makes no region; a band needs only a stroke.
    if (!mesh || points.empty() || (!band && points.size() < 3))
        return;
    // The half width is at least half a pixel: a band width of 0 gives 0.5, and 7 gives 3.5.
    const RegionTest region(points, band, std::max(0.5, bandWidth / 2.0));
    // A perspective projection can turn a box inside out; such views test every triangle.
    const bool treeHolds =
        !placement.projective && !view.projective && mesh->GetStorageState() == MStlStorageState::Standard;
    if (cull && treeHolds) {
        // Holding the shared pointer keeps the tree alive during the search. If no tree is
        // available, control falls through to the scan.
        if (const std::shared_ptr<MeshQueries::M3DTriangleTree> tree = MeshQueries::GetTriangleTree(mesh)) {
            SelectThroughTree(*tree, placement, view, region, out);
            return;
        }
    }
    SelectByScan(mesh, placement, view, region, out);
}

// ------------------------------------------------------------------ handler

PolylineContourHandler::PolylineContourHandler(int logKind, const CorvanCore::ViewPoint& viewPoint,
                                               std::vector<CorvanCore::Part*> parts, bool band, int bandWidth)
    : m_logKind(logKind), m_viewPoint(std::make_unique<CorvanCore::ViewPoint>(viewPoint)), m_parts(std::move(parts)),
      m_band(band), m_bandWidth(bandWidth)
{
}

PolylineContourHandler::~PolylineContourHandler() = default;

void PolylineContourHandler::ApplyContour(const std::vector<POINT>& points, bool, bool shift)
{
    // Nothing to mark is nothing to undo: without parts no step is recorded.
    if (m_parts.empty())
        return;
    CorvanCore::UndoableActionScope scope(m_logKind);
    ScreenRegionTriangleMarker marker(std::make_unique<ProviderFromContainer>(
        std::vector<CorvanCore::IPickable*>(m_parts.begin(), m_parts.end()), *m_viewPoint));
    std::vector<ScreenRegionTriangleMarker::RegionPoint> region;
    region.reserve(points.size());
    for (const POINT& p : points)
        region.push_back({double(p.x), double(p.y)});
    // A negative width would become a huge number as unsigned, so it is raised to 0 first.
    marker.SetRegion(std::move(region), m_band, unsigned(std::max(0, m_bandWidth)));
    std::vector<CorvanCore::IPickable*> touched;
    marker.MarkedItems(touched);
    std::vector<MStlTriangle*> found;
    for (CorvanCore::IPickable* item : touched) {
        auto* part = dynamic_cast<CorvanCore::Part*>(item);
        CorvanCore::StlMarking* marking = part ? part->GetMarking() : nullptr;
        if (!marking)
            continue;
        // The list is reused for speed and emptied per part, so that one part's triangles are not
        // marked on the next.
        found.clear();
        marker.RememberedTriangles(item, found);
        for (MStlTriangle* t : found) {
            if (shift)
                marking->Unmark(t);
            else
                marking->Mark(t);
        }
    }
    // Redraw and notification follow once, after the last part, so that listeners see the finished
    // marks.
    CorvanCore::RedrawAllViews();
    PostCurrentDocumentNotification(kMarksChanged, nullptr);
    scope.End(true);
}

// ------------------------------------------------------------------ window

MMouseMarkWindow::MMouseMarkWindow(CWnd* owner, int cursorId) : MMouseMarkBase(owner, cursorId) {}
MMouseMarkWindow::~MMouseMarkWindow() = default;

// Passing no point makes the base skip the pick cursor, so this mode shows the default cursor
// during mouse moves as well.
void MMouseMarkWindow::UpdateCursor(UINT flags, const POINT*) { MMouseMarkBase::UpdateCursor(flags, nullptr); }

void MMouseMarkWindow::OnLButtonDown(UINT, POINT point)
{
    // An empty rectangle at the press point: until the pointer moves, IsClick answers true.
    m_rect = RECT{point.x, point.y, point.x, point.y};
    m_anchor = point;
    m_tracking = true;
    // With the capture the release reaches this window even if the pointer has left it;
    // EndWindowDrag gives it back.
    if (CWnd* owner = GetOwner())
        ::SetCapture(owner->GetSafeHwnd());
    m_drawBits = 0;
}

void MMouseMarkWindow::OnMove(UINT, POINT point)
{
    if (!m_tracking)
        return;
    // Ordered from the anchor so that dragging in any direction works: from (50,80) to (20,100)
    // gives left 20, top 80, right 50, bottom 100.
    m_rect = RECT{std::min(m_anchor.x, point.x), std::min(m_anchor.y, point.y), std::max(m_anchor.x, point.x),
                  std::max(m_anchor.y, point.y)};
    m_drawBits |= 1;
    if (CorvanCore::DataSetView* view = GetOwnerView())
        view->RequestOverlayRedraw();
}

bool MMouseMarkWindow::EndWindowDrag()
{
    if (!m_tracking)
        return false;
    ::ReleaseCapture();
    // Cleared before the refresh, otherwise the overlay would draw the frame once more.
    m_drawBits = 0;
    DocumentHooks::GetCommandHost().RefreshAllViewOverlays();
    m_tracking = false;
    return true;
}

bool MMouseMarkWindow::IsClick() const
{
    // Both sides must be zero; a window with height but no width still counts as a drag.
    return m_rect.left == m_rect.right && m_rect.top == m_rect.bottom;
}

std::vector<POINT> MMouseMarkWindow::WindowCorners() const
{
    // Runs around the rectangle from the top left, so that consecutive corners form its edges; a
    // crossing order would cut the region into two triangles.
    return {{m_rect.left, m_rect.top}, {m_rect.right, m_rect.top}, {m_rect.right, m_rect.bottom}, {m_rect.left, m_rect.bottom}};
}

void MMouseMarkWindow::OnLButtonUp(UINT flags, POINT)
{
    // A click without movement is no window.
    if (!EndWindowDrag() || IsClick())
        return;
    // EndWindowDrag has to run before IsClick in the test above, so that a plain click also gives
    // up the capture.
    const std::vector<POINT> corners = WindowCorners();
    PrepareContourHandler();
    if (m_handler)
        m_handler->ApplyContour(corners, (flags & MK_CONTROL) != 0, (flags & MK_SHIFT) != 0);
    CorvanCore::RedrawAllViews();
}

void MMouseMarkWindow::PrepareContourHandler() { m_handler = MakeContourHandler(*this, kWindowLogKind); }

void MMouseMarkWindow::DrawOverlay(CorvanCore::IRenderingContext* context)
{
    MMouseMarkBase::DrawOverlay(context);
    CDC* dc = context ? context->GetDC() : nullptr;
    if ((m_drawBits & 1) && dc) {
        CBrush yellow(kOutline);
        ::FrameRect(dc->GetSafeHdc(), &m_rect, static_cast<HBRUSH>(yellow));
    }
}

// ------------------------------------------------------------------ polygon and polyline

MMouseMarkPoly::MMouseMarkPoly(CWnd* owner, int cursorId, int logKind) : MMouseMarkBase(owner, cursorId), m_logKind(logKind)
{
    // The outline follows the pointer between clicks too.
    SetTrackOnlyWhileDown(false);
}

MMouseMarkPoly::~MMouseMarkPoly() = default;

void MMouseMarkPoly::OnLButtonDown(UINT, POINT point)
{
    // The first three points are taken unasked. After that AcceptPoint may refuse one, and then
    // only the current position is remembered and the outline stays unchanged.
    if (m_points.size() >= 3 && !AcceptPoint(point.x, point.y))
        m_current = point;
    else
        m_points.push_back(point);
    if (CWnd* owner = GetOwner())
        ::SetCapture(owner->GetSafeHwnd());
}

void MMouseMarkPoly::OnMove(UINT flags, POINT point)
{
    // Mouse messages can arrive without movement; skipping them avoids repeated points and
    // needless redraws.
    if (m_points.empty() || (point.x == m_current.x && point.y == m_current.y))
        return;
    m_drawBits |= 1;
    m_current = point;
    if (CorvanCore::DataSetView* view = GetOwnerView())
        view->RequestOverlayRedraw();
    // Moving with the button held adds a point per move, so a drag draws a freehand outline.
    if (flags & MK_LBUTTON)
        OnLButtonDown(flags, point);
    if (m_points.size() > 2 && !AcceptPoint(point.x, point.y))
        ::Beep(100, 20);
}

void MMouseMarkPoly::OnLButtonUp(UINT flags, POINT point)
{
    // With two or more points the release finishes the outline through the double-click path. A
    // single point is a plain click and is discarded.
    if (m_points.size() >= 2) {
        OnLButtonDblClk(flags, point);
    } else {
        ::ReleaseCapture();
        m_points.clear();
    }
    m_drawBits = 0;
}

void MMouseMarkPoly::OnLButtonDblClk(UINT flags, POINT point)
{
    if (m_points.size() < 2)
        return;
    ::ReleaseCapture();
    // If the end position is refused, the points are kept and the outline can be continued,
    // although the capture is already released.
    if (AcceptPoint(point.x, point.y)) {
        ApplyContour((flags & MK_CONTROL) != 0, (flags & MK_SHIFT) != 0);
        m_points.clear();
    }
}

void MMouseMarkPoly::OnRButtonDown(UINT flags, POINT point)
{
    // The count is checked before this click's own point is added.
    if (int(m_points.size()) < MinimumPointsForRightButton())
        return;
    // Adds the point through the left-button path, which also takes the capture; that is why the
    // release comes after it.
    OnLButtonDown(flags, point);
    ::ReleaseCapture();
    if (AcceptPoint(point.x, point.y)) {
        ApplyContour((flags & MK_CONTROL) != 0, (flags & MK_SHIFT) != 0);
        m_points.clear();
        m_drawBits = 0;
    }
}

// Drops the outline without calling a handler, so no mark changes.
void MMouseMarkPoly::Discard()
{
    ::ReleaseCapture();
    m_points.clear();
    if (CorvanCore::DataSetView* view = GetOwnerView())
        view->RequestRedraw();
    m_drawBits = 0;
}

void MMouseMarkPoly::OnCancel() { Discard(); }

void MMouseMarkPoly::ApplyContour(bool control, bool shift)
{
    PrepareContourHandler();
    // The points are handed over while still held here; callers clear them only after this
    // returns.
    if (m_handler)
        m_handler->ApplyContour(m_points, control, shift);
    if (CorvanCore::DataSetView* view = GetOwnerView())
        view->RequestRedraw();
}

void MMouseMarkPoly::PrepareContourHandler() { m_handler = MakeContourHandler(*this, m_logKind); }

void MMouseMarkPoly::DrawOverlay(CorvanCore::IRenderingContext* context)
{
    MMouseMarkBase::DrawOverlay(context);
    CDC* dc = context ? context->GetDC() : nullptr;
    if (m_points.empty() || !dc)
        return;
    HDC hdc = dc->GetSafeHdc();
    HPEN pen = ::CreatePen(PS_SOLID, PenWidth(), kOutline);
    // The old pen is kept and selected back before the new one is deleted, since GDI does not
    // delete a pen that is still selected.
    HGDIOBJ previous = ::SelectObject(hdc, pen);
    // The closing edge is left to the eye.
    ::Polyline(hdc, m_points.data(), int(m_points.size()));
    ::SelectObject(hdc, previous);
    ::DeleteObject(pen);
}

MMouseMarkPolyline::MMouseMarkPolyline(CWnd* owner) : MMouseMarkPoly(owner, 662, 1040) {}

void MMouseMarkPolyline::OnActivate(bool active)
{
    MMouseMarkPoly::OnActivate(active);
    // The current width is the fallback when nothing is stored, and clamping guards against a
    // stored value out of range.
    if (active)
        m_width = std::clamp(CorvanCore::GetPreference<int32_t>(kStrokeChapter, kStrokeWidth, m_width), kMinimumWidth,
                             kMaximumWidth);
}

void MMouseMarkPolyline::OnKeyDown(UINT key, UINT, UINT)
{
    if (key != VK_UP && key != VK_DOWN)
        return;
    // One step per key message, held at the limits. The new width is stored at once, so the next
    // activation reads it back.
    m_width = std::clamp(m_width + (key == VK_UP ? 1 : -1), kMinimumWidth, kMaximumWidth);
    if (CorvanCore::IPreferences* preferences = CorvanCore::IPreferences::GetInstance())
        preferences->SetValue(kStrokeChapter, kStrokeWidth, CorvanCore::PreferenceValue(int32_t(m_width)));
    if (CorvanCore::DataSetView* view = GetOwnerView())
        view->RequestRedraw();
}

void MMouseMarkPolyline::PrepareContourHandler()
{
    // The base call comes first because it replaces m_handler with one for a closed outline;
    // SetBand then turns that new handler into a band of the current width. In the other order the
    // setting would be lost with the old handler.
    MMouseMarkPoly::PrepareContourHandler();
    m_handler->SetBand(true, m_width);
}
