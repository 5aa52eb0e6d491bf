/*
 * Draws and edits the closed outlines of a volume support in a 2D view. m_input runs the drawing
 * tools: 0 waits for a first press, 1 has a figure in progress, and 2 means one was just finished
 * and waits for the next mouse move. Edits work on pixels, often in m_editCopy, and are then
 * converted to model points, from which DrawOverlay derives the pixels again at each drawing. The
 * Find functions set the selected outline and the hit vertex that the editing steps rely on, so
 * they have to run first.
 */
#include "support/editing/edit2d/VolumeMode.h"

#include <algorithm>
#include <cmath>
#include <memory>

#include "model/scene/database/DataSetView.h"
#include "platform/mfc/CDialog.h"
#include "platform/mfc/CWnd.h"
#include "platform/win/gdi/Gdi.h"
#include "platform/win/window/Input.h"
#include "platform/win/window/Window.h"
#include "ui/mouse/MouseModeFactory.h"

namespace {

constexpr double kPi = 3.14159265358979323846;
// FindNearestEdge accepts edges nearer than this squared pixel distance, FindNearestVertex
// vertices nearer than this sum of pixel differences.
constexpr double kEdgeReach = 400000.0;
constexpr int kVertexReach = 20;

int32_t VolumeTruncate(float v)
{
    // Only NaN differs from itself. It has to be caught here because clamp would let it through,
    // and converting it to an integer is undefined.
    if (!(v == v))
        return 0;
    // 2147483520 is the largest float below 2^31; the int32 maximum itself would round up to 2^31
    // and overflow. The fraction is cut toward zero, so -2.7 becomes -2.
    return int32_t(std::clamp(v, -2147483520.0f, 2147483520.0f));
}

int32_t VolumeRound(float v)
{
    if (!(v == v))
        return 0;
    // Rounds halves away from zero: 2.5 gives 3 and -2.5 gives -3. The limits are those of
    // VolumeTruncate.
    return int32_t(std::clamp(std::round(v), -2147483520.0f, 2147483520.0f));
}

// Every edge of the closed ring (the closing edge last) tested against the segment.
bool VolumeRingCrosses(const std::vector<POINT>& ring, POINT a, POINT b)
{
    // An empty ring never enters the loop, so the modulo by n is not reached with zero. Edges that
    // merely meet the segment at a shared vertex do not count, which is what lets a ring be tested
    // against its own edges.
    const size_t n = ring.size();
    for (size_t i = 0; i < n; ++i)
        if (Edit2D::SegmentsCross(a, b, ring[i], ring[(i + 1) % n]))
            return true;
    return false;
}

// Holds the four pens for the length of one overlay drawing. The destructor gives them back;
// without it each redraw would use up more GDI handles.
class VolumePens {
public:
    explicit VolumePens(int width)
    {
        m_pens[0] = CreatePen(PS_SOLID, width, RGB(200, 50, 50));
        m_pens[1] = CreatePen(PS_SOLID, width, RGB(0, 230, 0));
        m_pens[2] = CreatePen(PS_SOLID, width, RGB(50, 50, 200));
        m_pens[3] = CreatePen(PS_SOLID, width, RGB(230, 200, 0));
    }
    ~VolumePens()
    {
        for (HPEN pen : m_pens)
            if (pen)
                DeleteObject(pen);
    }
    // A copy would delete the same pens a second time.
    VolumePens(const VolumePens&) = delete;
    VolumePens& operator=(const VolumePens&) = delete;
    HPEN changed() const { return m_pens[0]; }
    HPEN selected() const { return m_pens[1]; }
    HPEN highlight() const { return m_pens[2]; }
    HPEN unchanged() const { return m_pens[3]; }

private:
    HPEN m_pens[4] = {nullptr, nullptr, nullptr, nullptr};
};

} // namespace

void M2D_EDIT_POINT_LIST::ModelFromPixels(const MMTransformMatrix& view)
{
    // Point i of one list always belongs to point i of the other, so both get the same length.
    model.resize(pixels.size());
    for (size_t i = 0; i < pixels.size(); ++i) {
        MMPoint3d<double> out{0, 0, 0};
        view.InverseTransform(out, MMPoint3d<double>{double(float(pixels[i].x)), double(float(pixels[i].y)), 0.0},
                              false);
        model[i] = ModelPoint3{VolumeTruncate(float(out.x)), VolumeTruncate(float(out.y)), VolumeTruncate(float(out.z))};
    }
}

void M2D_EDIT_POINT_LIST::PixelsFromModel(const MMTransformMatrix& view)
{
    pixels.resize(model.size());
    for (size_t i = 0; i < model.size(); ++i) {
        MMPoint3d<double> out{0, 0, 0};
        view.Transform(out, MMPoint3d<double>{double(float(model[i].x)), double(float(model[i].y)), double(float(model[i].z))},
                       false);
        // Rounded and not cut: the model points have lost their fractions, and a vertex that comes
        // back at 99.98 should be drawn at pixel 100, not 99.
        pixels[i] = POINT{VolumeRound(float(out.x)), VolumeRound(float(out.y))};
    }
}

// Drops z, as the outline checks work in the plane.
Edit2D::Outline M2D_EDIT_POINT_LIST::ModelRing() const
{
    Edit2D::Outline ring;
    ring.reserve(model.size());
    for (const ModelPoint3& p : model)
        ring.push_back(POINT{p.x, p.y});
    return ring;
}

MMouse2DVolume::MMouse2DVolume(CWnd* owner) : MMOUSE(owner, 0)
{
    // Moves are needed with no button held: the rubber band, circle and rectangle follow the
    // cursor between two clicks.
    SetTrackOnlyWhileDown(false);
}

void MMouse2DVolume::RedrawOverlay()
{
    if (CorvanCore::DataSetView* view = GetOwnerView())
        view->RequestOverlayRedraw();
}

void MMouse2DVolume::RedrawAll()
{
    if (CorvanCore::DataSetView* view = GetOwnerView())
        view->RequestRedraw();
}

int MMouse2DVolume::CursorOf(int tool)
{
    switch (tool) {
    case kPolygon: return 217;
    case kCircle: return 215;
    case kRectangle: return 216;
    case kInsertVertex: return 219;
    case kDeleteVertex: return 220;
    case kMoveVertex: return 218;
    case kSelectVertex: return 222;
    case kSelectOutline: return 221;
    default: return 0;
    }
}

void MMouse2DVolume::UpdateCursor(UINT, const POINT*)
{
    CWnd* owner = GetOwner();
    if (owner && owner->m_hWnd && ::IsWindowVisible(owner->m_hWnd))
        Edit2D::ShowToolCursor(CursorOf(m_tool));
}

void MMouse2DVolume::PutCursorBack(POINT client)
{
    CWnd* owner = GetOwner();
    if (!owner || !owner->m_hWnd)
        return;
    // SetCursorPos takes screen coordinates, while the mode works in client ones.
    POINT screen = client;
    ClientToScreen(owner->m_hWnd, &screen);
    SetCursorPos(screen.x, screen.y);
}

void MMouse2DVolume::OnLButtonDown(UINT flags, POINT point)
{
    // The first press starts a figure and later ones extend or finish it. In state 2 a press draws
    // nothing, until a move has brought the state back to 0.
    if (m_input == 0) {
        if (m_tool == kPolygon) {
            m_newPoints.push_back(point);
            m_draw |= kDrawRubberBand;
            m_bandStart = m_bandEnd = point;
        } else if (m_tool == kCircle) {
            m_circleCentre = point;
        } else if (m_tool == kRectangle) {
            m_corner1 = m_corner2 = point;
        }
        // The editing tools get here too. State 1 means nothing to them, since both this method
        // and OnMove test for a drawing tool first.
        m_input = 1;
    } else if (m_input == 1) {
        if (m_tool == kPolygon)
            AddPolygonVertex(flags, point);
        else if (m_tool == kCircle)
            FinishCircle();
        else if (m_tool == kRectangle)
            FinishRectangle();
    }
    EditAtPoint(point);
    RedrawOverlay();
}

void MMouse2DVolume::OnLButtonDblClk(UINT, POINT)
{
    // Windows sends the first press of a double click as an ordinary one, so its vertex has
    // already been added and none is added here. Fewer than three points enclose no area.
    if (m_tool == kPolygon && m_input != 0 && m_newPoints.size() >= 3)
        ClosePolygonOutline();
}

void MMouse2DVolume::OnLButtonUp(UINT, POINT)
{
    if (m_tool != kMoveVertex || !m_selected || m_selectedOutline < 0 || size_t(m_selectedOutline) >= m_outlines.size())
        return;
    M2D_EDIT_POINT_LIST& outline = m_outlines[size_t(m_selectedOutline)];
    // The drag worked on the copy, which holds the last accepted position. The model points must
    // follow at once, as the next drawing rebuilds the pixels from them and would undo the move.
    outline.pixels = m_editCopy;
    outline.ModelFromPixels(m_transformation);
    DeselectOutline();
    RedrawAll();
    ClearPendingOutline();
    m_editCopy.clear();
}

void MMouse2DVolume::OnRButtonDown(UINT flags, POINT)
{
    if (m_tool == kPolygon) {
        if (m_input != 1)
            return;
        // With Ctrl only the last vertex is taken back; without it the whole polygon is dropped.
        if (flags & Edit2D::kControl) {
            if (m_newPoints.empty())
                return;
            if (m_newPoints.size() == 1)
                m_draw &= ~kDrawPoints;
            m_newPoints.pop_back();
            if (m_newPoints.empty()) {
                m_draw &= ~kDrawRubberBand;
                // With its last vertex gone the polygon has not begun, so the next press must
                // start a new one.
                m_input = 0;
            } else {
                m_bandStart = m_newPoints.back();
            }
            RedrawOverlay();
            return;
        }
        // ClearPreview clears only the circle and rectangle flags, so the polygon's own are
        // cleared here.
        m_draw &= ~(kDrawPoints | kDrawRubberBand);
        RedrawOverlay();
    }
    ClearPreview();
}

void MMouse2DVolume::ClearPreview()
{
    m_input = 0;
    ClearPendingOutline();
    m_circleRadius = 0;
    m_draw &= ~(kDrawCircle | kDrawRectangle);
    RedrawOverlay();
}

void MMouse2DVolume::OnMove(UINT flags, POINT point)
{
    if (m_selected && m_tool == kMoveVertex && (flags & Edit2D::kLeftButton)) {
        DragVertex(flags, point);
        RedrawOverlay();
        m_modified = true;
    }
    if (m_input == 1) {
        if (m_tool == kPolygon) {
            MoveRubberBand(point);
        } else if (m_tool == kCircle) {
            const double d = std::hypot(double(point.x) - m_circleCentre.x, double(point.y) - m_circleCentre.y);
            // The radius is kept in 16 bits and limited before the conversion: a distance of 40000
            // pixels becomes 32767 instead of wrapping to a negative number.
            m_circleRadius = int16_t(std::min(d, 32767.0));
            m_draw |= kDrawCircle;
            RedrawOverlay();
        } else if (m_tool == kRectangle) {
            POINT p = point;
            if (flags & Edit2D::kShift) {
                // Shift makes a square from the shorter side. From corner (100, 100) with the
                // cursor at (160, 130) the side is 30 and the opposite corner (130, 130). The
                // 64-bit difference cannot overflow.
                const int64_t side = std::min(std::llabs(int64_t(p.x) - m_corner1.x), std::llabs(int64_t(p.y) - m_corner1.y));
                p.x = int32_t(m_corner1.x < p.x ? m_corner1.x + side : m_corner1.x - side);
                p.y = int32_t(m_corner1.y < p.y ? m_corner1.y + side : m_corner1.y - side);
            }
            m_corner2 = p;
            m_draw |= kDrawRectangle;
            RedrawOverlay();
        }
    } else if (m_input == 2) {
        // The first move after a finished figure brings the state back to 0, and the next press
        // can start another.
        ClearPendingOutline();
    }
}

void MMouse2DVolume::AddPolygonVertex(UINT flags, POINT point)
{
    // Snapping comes first, as the duplicate and crossing tests must see the point that will
    // really be stored.
    if ((flags & Edit2D::kShift) && !m_newPoints.empty())
        Edit2D::SnapTo45Degrees(m_newPoints.back(), point);
    // The same pixel twice would make an edge of no length.
    if (!m_newPoints.empty() && m_newPoints.back().x == point.x && m_newPoints.back().y == point.y)
        return;
    if (Edit2D::PolylineExtensionCrosses(m_newPoints, point))
        return;
    m_newPoints.push_back(point);
    m_draw |= kDrawPoints;
    m_bandStart = point;
    RedrawOverlay();
}

void MMouse2DVolume::MoveRubberBand(POINT cursor)
{
    if (!Edit2D::PolylineExtensionCrosses(m_newPoints, cursor)) {
        m_bandEnd = cursor;
        m_draw |= kDrawPoints;
        RedrawOverlay();
    } else {
        // The band would cross the polygon, so the cursor jumps back to the last vertex while
        // m_bandEnd keeps its last accepted place.
        PutCursorBack(m_bandStart);
    }
}

void MMouse2DVolume::ClearPendingOutline()
{
    m_input = 0;
    m_newPoints.clear();
}

void MMouse2DVolume::DeselectOutline()
{
    if (m_selected && m_selectedOutline >= 0 && size_t(m_selectedOutline) < m_outlines.size()) {
        // Selection is folded into the state, so it is taken out again without losing whether the
        // outline had been changed: kChangedSelected returns to kChanged, not to kUnchanged.
        int16_t& state = m_outlines[size_t(m_selectedOutline)].state;
        if (state == M2D_EDIT_POINT_LIST::kSelected)
            state = M2D_EDIT_POINT_LIST::kUnchanged;
        else if (state == M2D_EDIT_POINT_LIST::kChangedSelected)
            state = M2D_EDIT_POINT_LIST::kChanged;
    }
    m_selected = false;
    m_selectedOutline = -1;
}

void MMouse2DVolume::ClosePolygonOutline()
{
    M2D_EDIT_POINT_LIST outline;
    outline.state = M2D_EDIT_POINT_LIST::kChanged;
    outline.pixels = m_newPoints;
    outline.ModelFromPixels(m_transformation);
    m_outlines.push_back(std::move(outline));
    m_modified = true;
    DeselectOutline();
    ClearPendingOutline();
    m_draw &= ~(kDrawPoints | kDrawRubberBand);
    // Must follow ClearPendingOutline, which sets the state to 0. With 2, presses before the next
    // move do not start a new polygon.
    m_input = 2;
    RedrawOverlay();
}

void MMouse2DVolume::FinishRectangle()
{
    const POINT a = m_corner1, b = m_corner2;
    m_draw &= ~kDrawRectangle;
    m_newPoints.clear();
    m_circleRadius = 0;
    m_input = 2;
    // A rectangle of no width or height is no outline.
    if (a.x != b.x && a.y != b.y) {
        M2D_EDIT_POINT_LIST outline;
        outline.state = M2D_EDIT_POINT_LIST::kChanged;
        // The corners go round the rectangle; with opposite corners next to each other, the ring
        // would cross itself.
        outline.pixels = {POINT{a.x, a.y}, POINT{b.x, a.y}, POINT{b.x, b.y}, POINT{a.x, b.y}};
        outline.ModelFromPixels(m_transformation);
        m_outlines.push_back(std::move(outline));
        m_modified = true;
        DeselectOutline();
    }
    RedrawOverlay();
}

void MMouse2DVolume::FinishCircle()
{
    if (MakeCircleOutline()) {
        m_modified = true;
        DeselectOutline();
        m_draw &= ~kDrawCircle;
    } else {
        m_draw &= ~kDrawCircle;
    }
    RedrawOverlay();
    // Leaves the state at 0, so unlike after a polygon or rectangle the very next press can set a
    // new centre.
    ClearPendingOutline();
    m_circleRadius = 0;
}

bool MMouse2DVolume::MakeCircleOutline()
{
    // The tolerance in pixels, by the view's x scale; the absolute value allows for a mirrored
    // view. With a scale of 0.05 and a tolerance of 20, t is 1 pixel.
    const double t = std::fabs(m_transformation.matrix[0] * double(m_circleTolerance));
    const double r = m_circleRadius;
    // A tolerance of nothing would ask for infinitely many segments.
    if (!(t > 0) || r < t || r <= 0)
        return false;
    // Half the angle of a chord that strays from the arc by exactly t. For r = 100 and t = 1 this
    // is acos(0.99), about 0.1415.
    const double half = std::acos((r - t) / r);
    // The segments in a quarter circle, rounded to the nearest whole number. In the same example
    // pi / 0.566 is about 5.55, so 6 a quarter and 24 in all.
    const double segments = half > 0 ? std::trunc(kPi / (4.0 * half) + 0.5) : 0.0;
    // Limited while still a double, because a very fine tolerance could exceed what an int holds.
    int n = int(std::min(4.0 * segments, double(kMaxCircleSegments)));
    // Zero remains when t is so small beside r that (r - t) / r rounds to 1. This has to be tested
    // before the minimum below, which would hide it.
    if (n == 0)
        return false;
    n = std::max(n, std::max(m_circleMinimum, 3));
    M2D_EDIT_POINT_LIST outline;
    outline.state = M2D_EDIT_POINT_LIST::kChanged;
    outline.model.reserve(size_t(n));
    for (int i = 0; i < n; ++i) {
        const double a = double(i) * 2.0 * kPi / double(n);
        MMPoint3d<double> out{0, 0, 0};
        // Each point goes from its exact position straight to the model. The pixels are derived
        // afterwards, the reverse of the other figures, so no rounding to whole pixels enters the
        // model.
        m_transformation.InverseTransform(
            out, MMPoint3d<double>{r * std::cos(a) + m_circleCentre.x, r * std::sin(a) + m_circleCentre.y, 0.0}, false);
        outline.model.push_back({VolumeTruncate(float(out.x)), VolumeTruncate(float(out.y)), VolumeTruncate(float(out.z))});
    }
    outline.PixelsFromModel(m_transformation);
    m_outlines.push_back(std::move(outline));
    return true;
}

void MMouse2DVolume::FindNearestEdge(POINT point)
{
    if (m_selected)
        DeselectOutline();
    // Starting at the limit means only an edge nearer than that is taken. It is about 632 pixels,
    // so a click well away from an outline still finds it. Of equally near edges the first one
    // stays.
    double best = kEdgeReach;
    for (size_t o = 0; o < m_outlines.size(); ++o) {
        const std::vector<POINT>& px = m_outlines[o].pixels;
        const size_t n = px.size();
        // Step j looks at the edge from vertex j - 1 to vertex j, and j = n at the closing edge. A
        // single point has no edge and is skipped.
        for (size_t j = 1; j <= n && n >= 2; ++j) {
            const bool closing = j == n;
            const POINT a = px[j - 1], b = closing ? px[0] : px[j];
            bool nearerToB = false;
            const double d = Edit2D::PointSegmentDistanceSquared(point, a, b, nearerToB);
            if (d < best) {
                best = d;
                // The vertex at the edge's end. On a ring of four the closing edge gives hit
                // vertex 0 and edge start 3, which InsertVertex relies on.
                m_hitVertex = closing ? 0 : int(j);
                m_hitEdgeStart = int(j - 1);
                m_hitPoint = closing ? px[n - 1] : px[j];
                m_selectedOutline = int(o);
                m_selected = true;
            }
        }
    }
}

void MMouse2DVolume::FindNearestVertex(POINT point)
{
    if (m_selected)
        DeselectOutline();
    int64_t best = kVertexReach;
    for (size_t o = 0; o < m_outlines.size(); ++o) {
        const std::vector<POINT>& px = m_outlines[o].pixels;
        for (size_t j = 0; j < px.size(); ++j) {
            // The sum of both differences, not the straight distance: 12 across and 7 down make 19
            // and are within reach, while 10 and 10 make 20 and are not.
            const int64_t d = std::llabs(int64_t(px[j].x) - point.x) + std::llabs(int64_t(px[j].y) - point.y);
            if (d < best) {
                best = d;
                m_hitPoint = px[j];
                m_hitVertex = int(j);
                m_selectedOutline = int(o);
                m_selected = true;
            }
        }
    }
}

// Needs a valid m_selectedOutline, so it is called only after a Find function has set m_selected.
void MMouse2DVolume::SelectOutlineAt()
{
    int16_t& state = m_outlines[size_t(m_selectedOutline)].state;
    if (state == M2D_EDIT_POINT_LIST::kUnchanged)
        state = M2D_EDIT_POINT_LIST::kSelected;
    else if (state == M2D_EDIT_POINT_LIST::kChanged)
        state = M2D_EDIT_POINT_LIST::kChangedSelected;
    // Kept for a later DeleteSelection, whose DeleteVertex works on this copy.
    m_editCopy = m_outlines[size_t(m_selectedOutline)].pixels;
}

void MMouse2DVolume::EditAtPoint(POINT point)
{
    switch (m_tool) {
    case kInsertVertex:
        if (!InsertVertex(point))
            AfxMessageBox(kInsertRefused, MB_OK);
        break;
    case kDeleteVertex:
        FindNearestVertex(point);
        if (m_selected) {
            // DeleteVertex reads the copy and not the outline, so it must be filled first.
            m_editCopy = m_outlines[size_t(m_selectedOutline)].pixels;
            if (!DeleteVertex())
                AfxMessageBox(kDeleteRefused, MB_OK);
        }
        // Cleared directly and not through DeselectOutline: after an erased outline the index may
        // name the one that followed it, whose state must not be touched.
        m_selected = false;
        m_selectedOutline = -1;
        break;
    case kMoveVertex:
        FindNearestVertex(point);
        if (m_selected) {
            // The drag changes only this copy; the outline keeps its pixels until OnLButtonUp
            // stores the result.
            m_editCopy = m_outlines[size_t(m_selectedOutline)].pixels;
            m_outlines[size_t(m_selectedOutline)].state = M2D_EDIT_POINT_LIST::kChanged;
        }
        break;
    case kSelectVertex:
    case kSelectOutline:
        if (m_tool == kSelectVertex)
            FindNearestVertex(point);
        else
            FindNearestEdge(point);
        if (m_selected)
            SelectOutlineAt();
        break;
    default:
        break;
    }
}

bool MMouse2DVolume::InsertVertex(POINT point)
{
    FindNearestEdge(point);
    if (!m_selected)
        return false;
    M2D_EDIT_POINT_LIST& outline = m_outlines[size_t(m_selectedOutline)];
    m_editCopy = outline.pixels;
    const size_t n = m_editCopy.size();
    if (n > 2) {
        const POINT vertex = m_editCopy[size_t(m_hitVertex)], start = m_editCopy[size_t(m_hitEdgeStart)];
        // The new point replaces one edge by two, and neither may cross the ring. Both end at
        // vertices of the ring, which does not count as crossing.
        if (VolumeRingCrosses(m_editCopy, point, vertex) || VolumeRingCrosses(m_editCopy, point, start)) {
            DeselectOutline();
            return false;
        }
    }
    // The closing edge's hit vertex is 0: the point goes after the last one, between the two.
    const size_t at = m_hitVertex == 0 ? n : size_t(m_hitVertex);
    // On a ring of four, a hit on the edge from 1 to 2 has hit vertex 2, and the order becomes 0,
    // 1, new, 2, 3.
    outline.pixels.insert(outline.pixels.begin() + std::ptrdiff_t(at), point);
    outline.ModelFromPixels(m_transformation);
    outline.state = M2D_EDIT_POINT_LIST::kChanged;
    RedrawAll();
    m_modified = true;
    DeselectOutline();
    return true;
}

bool MMouse2DVolume::DeleteVertex()
{
    // True although nothing was deleted, because false stands for a refusal and makes EditAtPoint
    // show its message.
    if (!m_selected || m_selectedOutline < 0 || size_t(m_selectedOutline) >= m_outlines.size())
        return true;
    // Three points or fewer would leave no area after losing one, so the whole outline goes.
    if (m_editCopy.size() < 4) {
        m_outlines.erase(m_outlines.begin() + m_selectedOutline);
    } else {
        m_editCopy.erase(m_editCopy.begin() + m_hitVertex);
        // Removing a vertex joins its two neighbours by a new edge, which may cross the rest. Only
        // the copy has changed so far, so a refusal leaves the outline as it was.
        if (Edit2D::PolygonSelfIntersects(m_editCopy))
            return false;
        M2D_EDIT_POINT_LIST& outline = m_outlines[size_t(m_selectedOutline)];
        outline.pixels = m_editCopy;
        outline.ModelFromPixels(m_transformation);
        outline.state = M2D_EDIT_POINT_LIST::kChanged;
    }
    m_modified = true;
    RedrawAll();
    return true;
}

void MMouse2DVolume::DragVertex(UINT flags, POINT point)
{
    const size_t n = m_editCopy.size();
    if (n == 0 || size_t(m_hitVertex) >= n)
        return;
    const size_t h = size_t(m_hitVertex);
    // Both neighbours wrap round the ring. Adding n before subtracting keeps the unsigned index
    // from falling below zero: with n = 4 and h = 0 the previous vertex is 3.
    const POINT prev = m_editCopy[(h + n - 1) % n], next = m_editCopy[(h + 1) % n];
    if (flags & Edit2D::kShift)
        Edit2D::SnapTo45Degrees(prev, point);
    // Written before the test, so the ring being tested already has the two moved edges and not
    // the ones they replace.
    m_editCopy[h] = point;
    if (VolumeRingCrosses(m_editCopy, prev, point) || VolumeRingCrosses(m_editCopy, point, next)) {
        // The copy keeps the last accepted place: a refused position must not be stored.
        m_editCopy[h] = m_hitPoint;
        PutCursorBack(m_hitPoint);
        return;
    }
    // The new fallback position, should the next move be refused.
    m_hitPoint = point;
}

void MMouse2DVolume::DeleteSelection()
{
    if (!m_selected)
        return;
    if (m_tool == kSelectVertex) {
        // Works on the copy SelectOutlineAt made when the vertex was picked. A refusal shows no
        // message here, unlike with the delete tool.
        DeleteVertex();
    } else if (m_tool == kSelectOutline && m_selectedOutline >= 0 && size_t(m_selectedOutline) < m_outlines.size()) {
        m_outlines.erase(m_outlines.begin() + m_selectedOutline);
        m_modified = true;
    }
    RedrawAll();
    // As after the delete tool, the index may be out of date, so no outline state is touched.
    m_selected = false;
    m_selectedOutline = -1;
}

bool MMouse2DVolume::ShowVertexMarks() const
{
    // Depends on the numeric order of the tool constants; renumbering them would change which
    // tools show the marks.
    return m_showPoints || (m_showOperationPoints && m_tool > kRectangle);
}

void MMouse2DVolume::Highlight(int outline)
{
    // Lasts for one drawing, as DrawOverlay clears it again.
    m_highlight = true;
    m_highlighted = outline;
    RedrawAll();
}

// Ring i comes from list i, so an index reported by a check can be used on m_outlines directly.
// Model points are taken, which makes the results independent of the zoom.
std::vector<Edit2D::Outline> MMouse2DVolume::Rings(const std::vector<M2D_EDIT_POINT_LIST>& lists) const
{
    std::vector<Edit2D::Outline> rings;
    rings.reserve(lists.size());
    for (const M2D_EDIT_POINT_LIST& list : lists)
        rings.push_back(list.ModelRing());
    return rings;
}

bool MMouse2DVolume::CheckOutlinesDisjoint()
{
    const Edit2D::OutlineCheck check = Edit2D::CheckOutlinesDisjoint(Rings(m_outlines));
    if (!check.passed)
        Highlight(check.offending);
    return check.passed;
}

bool MMouse2DVolume::CheckOutlinesInsideBorder()
{
    const Edit2D::OutlineCheck check = Edit2D::CheckOutlinesInsideBorder(Rings(m_outlines), Rings(m_borders));
    // Borders are numbered after the outlines in the check, so the reported index is always that
    // of an outline.
    if (!check.passed)
        Highlight(check.offending);
    return check.passed;
}

bool MMouse2DVolume::CheckOutlinesContained()
{
    // Only reports the result; nothing is highlighted, unlike in the two checks above.
    return Edit2D::CheckOutlinesContained(Rings(m_outlines), Rings(m_borders)).passed;
}

void MMouse2DVolume::DrawOverlay(CorvanCore::IRenderingContext* context)
{
    if (m_draw & kDrawRectangle)
        Edit2D::DrawOverlayRectangle(context, m_corner1, m_corner2);
    if (m_draw & kDrawCircle)
        Edit2D::DrawOverlayCircle(context, m_circleCentre, m_circleRadius);
    if (m_draw & kDrawPoints)
        Edit2D::DrawPixelOutline(context, m_newPoints, false, false);
    if (m_draw & kDrawRubberBand)
        Edit2D::DrawOverlaySegment(context, m_bandStart, m_bandEnd);

    // Twice the pen factor in pixels; a far zoom is held to a sane width.
    const int width = int(std::min(std::fabs(std::round(2.0 * m_penFactor * m_transformation.matrix[0])), 4096.0));
    VolumePens pens(width);
    const bool marks = ShowVertexMarks();
    // Declared outside the loop, so an outline with a state the switch does not know is drawn with
    // the pen of the one before it.
    HPEN pen = pens.unchanged();
    for (size_t i = 0; i < m_outlines.size(); ++i) {
        M2D_EDIT_POINT_LIST& outline = m_outlines[i];
        // Derived again at each drawing, so the outlines follow zooming and panning. It comes
        // before the skip below, which keeps the dragged outline's pixels current too.
        outline.PixelsFromModel(m_transformation);
        // The outline being dragged is drawn further down, from the copy with its moved vertex.
        if (m_selected && m_tool == kMoveVertex && int(i) == m_selectedOutline)
            continue;
        switch (outline.state) {
        case M2D_EDIT_POINT_LIST::kUnchanged:
            pen = pens.unchanged();
            break;
        case M2D_EDIT_POINT_LIST::kChanged:
            pen = pens.changed();
            break;
        case M2D_EDIT_POINT_LIST::kSelected:
        case M2D_EDIT_POINT_LIST::kChangedSelected:
            pen = pens.selected();
            break;
        default:
            break;
        }
        Edit2D::DrawPixelOutline(context, outline.pixels, marks, true, pen);
    }
    if (m_selected && m_selectedOutline >= 0 && size_t(m_selectedOutline) < m_outlines.size()) {
        const std::vector<POINT>& px = m_outlines[size_t(m_selectedOutline)].pixels;
        // The mark's radius is three pen widths and at least 3 pixels, held within the 16 bits the
        // circle takes.
        if (m_tool == kSelectVertex && size_t(m_hitVertex) < px.size())
            Edit2D::DrawOverlayCircle(context, px[size_t(m_hitVertex)], int16_t(std::min(3 * std::max(width, 1), 32767)),
                                      pens.selected());
        if (m_tool == kMoveVertex) {
            Edit2D::DrawOverlayCircle(context, m_hitPoint, 4);
            Edit2D::DrawPixelOutline(context, m_editCopy, false, true);
        }
    }
    if (m_highlight) {
        m_highlight = false;
        // The index was stored when the check failed and outlines may have been removed since, so
        // it is tested before use.
        if (m_highlighted >= 0 && size_t(m_highlighted) < m_outlines.size())
            Edit2D::DrawPixelOutline(context, m_outlines[size_t(m_highlighted)].pixels,
                                     m_showPoints || (m_tool > kRectangle && m_showOperationPoints), true,
                                     pens.highlight());
    }
}

void RegisterVolumeMode(bool install)
{
    if (install)
        RegisterMouseMode(MMouse2DVolume::kModeIndex,
                          [](CWnd* owner) -> std::unique_ptr<MMOUSE> { return std::make_unique<MMouse2DVolume>(owner); });
    else
        RegisterMouseMode(MMouse2DVolume::kModeIndex, {});
}
