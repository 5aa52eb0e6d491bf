/*
 * Turns mouse presses and moves on the current support surface into walls, gussets, point supports
 * and region outlines. The first press stores a model point and takes m_state from Idle to
 * Collecting; the tool number then picks the method that builds the result, on the second press
 * or, for tools 2 and 4 to 6, on a right press. Walls gather in m_pending until Commit hands them
 * to the surface and rebuilds it, while point supports and region outlines go to the surface
 * directly. Callers of Commit open the undo step first. m_draw tells DrawOverlay which temporary
 * figures to show.
 */
#include "support/editing/edit2d/LineMode.h"

#include <cmath>
#include <memory>

#include "common/MInternalUnits.h"
#include "common/MUserUnit.h"
#include "document/DocumentHooks.h"
#include "kernel/polygon2d/ContourLayer.h"
#include "model/operations/undo/UndoableAction.h"
#include "model/scene/database/DataSetView.h"
#include "model/scene/database/History.h"
#include "model/scene/parts/Part.h"
#include "support/MSupport.h"
#include "support/MSupportSurface.h"
#include "support/SupportServices.h"
#include "support/editing/commands/SupportCommands.h"
#include "support/surface/ContourPlanes.h"
#include "support/surface/PlaneEditing.h"
#include "ui/mouse/MouseModeFactory.h"
#include "ui/preferences/elements/PreferenceLookup.h"

namespace {

constexpr const wchar_t* kLineModeSettings = L"Module_Settings/Support";
// The largest circle the tool makes; a count typed beyond it would only stall the editor.
constexpr int kMostCircleSegments = 10000;

// The spacing of the parallel walls: the preference in the user's unit, through millimetres,
// in internal units.
float LineModeParallelSpacing()
{
    const double shown = PreferenceValue<float>(kLineModeSettings, L"m_edit2d_reinforcement_corner_distance", 5.0f);
    const double mm = MUserUnit::GetInstance().ConvertFromUIToMm(shown);
    return float(mm * double(int32_t(StdBase::MInternalUnits::Get())));
}

int LineModeParallelCount()
{
    // A negative preference counts as 0, for which MakeLines returns no walls.
    return std::max(PreferenceValue<int32_t>(kLineModeSettings, L"m_edit2d_num_reinforcement_corner_lines", 3), 0);
}

} // namespace

MMouse2DLine::MMouse2DLine(CWnd* owner) : MMouse2DEdit(owner, 0) {}

// The table is indexed by the tool number, so a new tool needs an entry here and in CursorOf, with
// both bounds raised. ApplyPendingLines refuses to work when it gets the 0 of a number outside 0
// to 11.
int32_t MMouse2DLine::UndoKind(int tool)
{
    static constexpr int32_t kKinds[12] = {117, 118, 119, 120, 152, 145, 147, 146, 421, 420, 422, 423};
    return tool >= 0 && tool < 12 ? kKinds[tool] : 0;
}

MSupportSurface* MMouse2DLine::Surface() const
{
    return EditedSurface();
}

void MMouse2DLine::OnActivate(bool active)
{
    MMOUSE::OnActivate(active);
    if (active)
        UpdateCursor(0, nullptr);
}

int MMouse2DLine::CursorOf(int tool)
{
    static constexpr int kCursors[12] = {206, 212, 213, 214, 1053, 681, 683, 682, 5822, 5823, 5824, 5825};
    return tool >= 0 && tool < 12 ? kCursors[tool] : 0;
}

void MMouse2DLine::RequestOverlays()
{
    if (CorvanCore::DataSetView* view = GetOwnerView())
        view->RequestOverlayRedraw();
    DocumentHooks::GetCommandHost().RefreshAllViewOverlays();
}

// Pending walls and the draw bits are left alone, so walls waiting for the dialog survive the end
// of an input.
void MMouse2DLine::ClearLineInput()
{
    m_state = Idle;
    m_points.clear();
}

void MMouse2DLine::AppendClick(UINT flags, POINT point)
{
    // The snap is done in pixels against the previous point, before the conversion to model units;
    // the first click has nothing to snap to.
    if ((flags & Edit2D::kShift) && !m_points.empty())
        Edit2D::SnapTo45Degrees(ToPixel(m_points.back()), point);
    m_points.push_back(ToModel(point));
}

void MMouse2DLine::OnLButtonDown(UINT flags, POINT point)
{
    // Without a current surface the press is ignored before m_state changes, so no input can start
    // that has nowhere to go.
    if (!Surface())
        return;
    switch (m_state) {
    case Idle:
        if (m_tool == 8)
            m_corner1 = m_corner2 = ToModel(point);
        else if (m_tool == 9)
            m_circleCentre = m_circleRim = ToModel(point);
        else
            AppendClick(flags, point);
        m_state = Collecting;
        break;
    case Collecting:
        // Tools 8 and 9 take nothing from the second press itself: their corner or rim is the one
        // the last OnMove stored, which for tool 8 already includes the Shift square.
        if (m_tool != 8 && m_tool != 9) {
            AppendClick(flags, point);
            // OnMove returns early for tool 2 while the left button is held, so the polyline has
            // to be switched on here for a freehand drag to show.
            if (m_tool == 2) {
                m_draw |= kDrawPolyline;
                RequestOverlays();
            }
        }
        switch (m_tool) {
        case 0:
        case 1:
        case 3:
            MakeSegments();
            break;
        case 7:
            PlaceElements();
            break;
        case 8:
            MakeRectangle();
            break;
        case 9:
            MakeCircle();
            break;
        case 10:
            MakeCentredLines(1, 0.0f);
            break;
        case 11:
            MakeCentredLines(LineModeParallelCount(), LineModeParallelSpacing());
            break;
        default:
            break;
        }
        break;
    case FinishRequested:
        if (m_tool == 0 || m_tool == 1 || m_tool == 3 || m_tool == 7 || m_tool == 10 || m_tool == 11)
            ClearLineInput();
        m_state = Finished;
        break;
    default:
        break;
    }
}

void MMouse2DLine::OnLButtonUp(UINT, POINT)
{
    if (CorvanCore::DataSetView* view = GetOwnerView())
        view->RequestOverlayRedraw();
}

void MMouse2DLine::OnRButtonDown(UINT, POINT)
{
    // A right press in Idle makes nothing. Otherwise the state tells FinishLineInput to build the
    // contour or region; the unfinished input of the other tools is simply dropped.
    if (m_state != Idle)
        m_state = FinishRequested;
    m_draw = 0;
    FinishLineInput();
    if (CorvanCore::DataSetView* view = GetOwnerView())
        view->RequestRedraw();
}

void MMouse2DLine::OnMove(UINT flags, POINT point)
{
    // With the button held, each move counts as another press, which gives tool 2 its freehand
    // drawing.
    if (m_tool == 2 && (flags & Edit2D::kLeftButton)) {
        OnLButtonDown(flags, point);
        return;
    }
    // Until this first move after a finished input, OnLButtonDown ignores further presses, so a
    // quick extra click does not start a new figure.
    if (m_state == Finished) {
        // The finished input's points and band leave the screen with it.
        ClearLineInput();
        m_draw &= ~(kDrawPolyline | kDrawRubberBand);
        RequestOverlays();
        return;
    }
    if (m_state != Collecting)
        return;
    if (m_tool == 8) {
        if (flags & Edit2D::kShift) {
            const POINT a = ToPixel(m_corner1);
            // The shorter side wins and the drag direction is kept: from (100, 100) to (160, 130)
            // the side is 30 and the corner becomes (130, 130).
            const int16_t side = int16_t(std::min(std::abs(point.x - a.x), std::abs(point.y - a.y)));
            point.x = a.x < point.x ? a.x + side : a.x - side;
            point.y = a.y < point.y ? a.y + side : a.y - side;
        }
        m_corner2 = ToModel(point);
        m_draw |= kDrawRectangle;
        RequestOverlays();
        return;
    }
    if (m_tool == 9) {
        m_circleRim = ToModel(point);
        const POINT c = ToPixel(m_circleCentre);
        // The radius is in pixels and serves the overlay; MakeCircle works from the rim point in
        // model units. An offset of (30, 40) pixels gives 50.
        m_circleRadius = int16_t(std::hypot(double(point.x - c.x), double(point.y - c.y)));
        m_draw |= kDrawCircle;
        RequestOverlays();
        return;
    }
    if (m_points.empty())
        return;
    if (flags & Edit2D::kShift)
        Edit2D::SnapTo45Degrees(ToPixel(m_points.back()), point);
    m_bandStart = ToPixel(m_points.back());
    if (m_tool == 7)
        return;
    if (m_tool == 10 || m_tool == 11) {
        const bool single = m_tool == 10;
        // The preview is not clipped to the region, whereas MakeCentredLines clips the final
        // walls, so these can turn out shorter than the preview.
        m_preview = MakeLines(ToModel(m_bandStart), ToModel(point), single ? 1 : LineModeParallelCount(),
                              single ? 0.0f : LineModeParallelSpacing());
        m_draw |= kDrawPreviewLines;
        RequestOverlays();
        return;
    }
    m_bandEnd = point;
    m_draw |= kDrawPolyline | kDrawRubberBand;
    RequestOverlays();
}

// The band start and the circle radius are held in pixels and go stale when the view scale
// changes, so they are worked out again here. The rectangle needs nothing, because its corners are
// model points that DrawOverlay converts at each paint.
void MMouse2DLine::UpdateLineAnchors(POINT cursor)
{
    if (m_state != Collecting)
        return;
    if (m_tool >= 0 && m_tool <= 6 && !m_points.empty())
        m_bandStart = ToPixel(m_points.back());
    else if (m_tool == 9) {
        m_circleRim = ToModel(cursor);
        const POINT c = ToPixel(m_circleCentre);
        m_circleRadius = int16_t(std::hypot(double(cursor.x - c.x), double(cursor.y - c.y)));
    }
}

// The ends are truncated before the direction is taken, so the length is that of the whole-unit
// wall. Points at x 10.9 and 10.2 with equal y both become 10, and the result is false. The output
// is overwritten in that case too, so callers must test the result before they use it.
bool MMouse2DLine::MakeNode(const Edit2D::ModelPoint& p, const Edit2D::ModelPoint& q, uint8_t kind, SupportPlane& out)
{
    const int32_t x0 = SupportTruncate(p.x), y0 = SupportTruncate(p.y);
    const int32_t x1 = SupportTruncate(q.x), y1 = SupportTruncate(q.y);
    out = SupportPlane();
    MakePlaneLine(out, x0, y0, int32_t(int64_t(x1) - x0), int32_t(int64_t(y1) - y0));
    out.length = float(std::sqrt(double(out.dirX) * out.dirX + double(out.dirY) * out.dirY));
    out.type = kind;
    return out.length > 0;
}

std::vector<SupportPlane> MMouse2DLine::MakeLines(const Edit2D::ModelPoint& a, const Edit2D::ModelPoint& b, int count,
                                                  float spacing)
{
    std::vector<SupportPlane> lines;
    const double dx = b.x - a.x, dy = b.y - a.y;
    const double length = std::sqrt(dx * dx + dy * dy);
    if (length == 0)
        return lines;
    // This is the unit left normal of the drag. With a = (0, 0), b = (10, 0), count 3 and spacing
    // 5 it is (0, 1), t runs through -5, 0 and 5, and the walls go from x -10 to 10 at those
    // heights. Two walls would lie at -2.5 and 2.5.
    const double mx = -dy / length, my = dx / length;
    for (int i = 0; i < count; ++i) {
        // Centred on the first point whatever the count (also for an even one).
        const float t = (float(i) - float(count - 1) / 2.0f) * spacing;
        const Edit2D::ModelPoint from{a.x - dx + t * mx, a.y - dy + t * my};
        const Edit2D::ModelPoint to{a.x + dx + t * mx, a.y + dy + t * my};
        SupportPlane node;
        if (MakeNode(from, to, 22, node))
            lines.push_back(node);
    }
    return lines;
}

// With automatic apply off the walls stay in m_pending and are drawn as overlay. The redraw is
// asked for in both cases.
void MMouse2DLine::AfterPending()
{
    if (m_autoApply)
        ApplyPendingLines();
    if (CorvanCore::DataSetView* view = GetOwnerView())
        view->RequestRedraw();
}

void MMouse2DLine::MakeSegments()
{
    m_draw &= ~kDrawRubberBand;
    m_state = Finished;
    // Kind 26 marks a gusset line, which Commit passes to AddGussetLinePlane instead of appending
    // it as a wall.
    const uint8_t kind = m_tool == 0 ? 22 : m_tool == 1 ? 23 : 26;
    for (size_t i = 1; i < m_points.size(); ++i) {
        SupportPlane node;
        if (MakeNode(m_points[i - 1], m_points[i], kind, node))
            m_pending.push_back(node);
    }
    AfterPending();
}

void MMouse2DLine::PlaceElements()
{
    m_state = Finished;
    MSupportSurface* surface = Surface();
    if (!surface || m_points.size() < 2)
        return;
    // The scope opens before the first change to the surface and also covers the Commit below, so
    // walls still pending from earlier go into the same undo step as the new element.
    CorvanCore::UndoableActionScope step(UndoKind(m_tool));
    // Surfaces of the types that have regions keep their elements inside the clear outline.
    const CONTOUR_LAYER* region = nullptr;
    // The region stays null for other surface types and when regions[2] is not valid.
    if (IsGrownByAngle(surface->supportType)) {
        surface->GetRegion(2);
        if (surface->regions[2].valid)
            region = &surface->regions[2].contours.layer;
    }
    // An element goes at the start of each pair and the later point gives only its direction.
    // Clicks at (0, 0) and (0, 10) place one element at the origin with an angle of pi/2.
    for (size_t i = 1; i < m_points.size(); ++i) {
        const float x = float(m_points[i - 1].x), y = float(m_points[i - 1].y);
        const float angle = std::atan2(float(m_points[i].y) - y, float(m_points[i].x) - x);
        AddPointSupport(*surface, surface->parameters.point, SupportTruncate(x), SupportTruncate(y), region, angle, 0.0,
                        0.0);
    }
    surface->edited = true;
    surface->Rebuild();
    if (MSupport* support = surface->owner) {
        support->boxDirty = true;
        SupportGeneration::RefreshAfterSupportEdit(support->mesh);
    }
    if (m_autoApply && !m_pending.empty())
        Commit(*surface);
    if (CorvanCore::DataSetView* view = GetOwnerView())
        view->RequestRedraw();
}

void MMouse2DLine::MakeContour()
{
    m_state = Finished;
    for (size_t i = 1; i < m_points.size(); ++i) {
        SupportPlane node;
        // The first edge gets kind 24, which opens a contour, and the following edges 25, which
        // continue it.
        if (MakeNode(m_points[i - 1], m_points[i], i == 1 ? 24 : 25, node))
            m_pending.push_back(node);
    }
    AfterPending();
}

void MMouse2DLine::MakeRectangle()
{
    m_draw &= ~kDrawRectangle;
    m_state = Finished;
    // The path returns to its first corner, so four edges close it. Corners (0, 0) and (20, 10)
    // give (0, 0), (20, 0), (20, 10), (0, 10), (0, 0). If both corners coincide, MakeNode rejects
    // the edges and nothing is added.
    const Edit2D::ModelPoint path[5] = {{m_corner1.x, m_corner1.y},
                                        {m_corner2.x, m_corner1.y},
                                        {m_corner2.x, m_corner2.y},
                                        {m_corner1.x, m_corner2.y},
                                        {m_corner1.x, m_corner1.y}};
    for (int i = 1; i < 5; ++i) {
        SupportPlane node;
        if (MakeNode(path[i - 1], path[i], i == 1 ? 24 : 25, node))
            m_pending.push_back(node);
    }
    AfterPending();
}

void MMouse2DLine::MakeCircle()
{
    m_draw &= ~kDrawCircle;
    m_state = Finished;
    const int n = PreferenceValue<int32_t>(kLineModeSettings, L"m_edit2d_num_circle_segments", 32);
    // Fewer than three edges enclose nothing.
    if (n < 3 || n > kMostCircleSegments)
        return;
    const double dx = m_circleRim.x - m_circleCentre.x, dy = m_circleRim.y - m_circleCentre.y;
    std::vector<Edit2D::ModelPoint> ring;
    ring.reserve(size_t(n) + 1);
    for (int i = 0; i < n; ++i) {
        const float a = float(i) * 2.0f * float(M_PI) / float(n);
        const double c = std::cos(a), s = std::sin(a);
        // Turns the centre-to-rim vector by -a, so the ring starts exactly at the rim point. With
        // centre (0, 0), rim (10, 0) and n = 4 the points are about (10, 0), (0, -10), (-10, 0)
        // and (0, 10).
        ring.push_back({m_circleCentre.x + dx * c + dy * s, m_circleCentre.y + dy * c - dx * s});
    }
    // A copy of the first point closes the ring exactly; computing it again at the full angle
    // could miss by a rounding error.
    ring.push_back(ring.front());
    for (size_t i = 1; i < ring.size(); ++i) {
        SupportPlane node;
        if (MakeNode(ring[i - 1], ring[i], i == 1 ? 24 : 25, node))
            m_pending.push_back(node);
    }
    m_points = ring;
    AfterPending();
}

void MMouse2DLine::MakeCentredLines(int count, float spacing)
{
    m_state = Finished;
    m_preview.clear();
    m_draw &= ~kDrawPreviewLines;
    MSupportSurface* surface = Surface();
    if (!surface || m_points.size() < 2)
        return;
    std::vector<SupportPlane> lines = MakeLines(m_points[0], m_points[1], count, spacing);
    std::vector<std::unique_ptr<SupportPlane>> owned;
    for (const SupportPlane& line : lines)
        owned.push_back(std::make_unique<SupportPlane>(line));
    // Clipping works on a list of owned planes, so the walls are copied to the heap for it. Null
    // and zero-length entries are skipped when the pieces are copied back to m_pending.
    ClipPlanesToRegion(*surface, owned);
    for (const auto& piece : owned)
        if (piece && piece->length > 0)
            m_pending.push_back(*piece);
    AfterPending();
}

void MMouse2DLine::MakeRegion()
{
    m_state = Finished;
    MSupportSurface* surface = Surface();
    if (!surface || m_points.size() < 2)
        return;
    SupportContourLayer& layer =
        m_tool == 4 ? surface->reinforcementLines : m_tool == 5 ? surface->advancedGussetLines : surface->crossLines;
    CorvanCore::UndoableActionScope step(UndoKind(m_tool));
    if (CONTOUR* contour = AppendContour(&layer.layer, int32_t(m_points.size()), true)) {
        contour->outer = 1;
        contour->clockwise = 1;
        contour->kind = 0;
        for (size_t i = 0; i < m_points.size(); ++i) {
            // Region points are rounded, unlike wall ends, which MakeNode truncates: 10.6 becomes
            // 11 here but 10 there.
            contour->points[i].x = int32_t(std::lround(float(m_points[i].x)));
            contour->points[i].y = int32_t(std::lround(float(m_points[i].y)));
        }
        // The bounds are taken from the points, so this must follow the loop that fills them.
        UpdateContourLayerBounds(&layer.layer);
    }
    // Commit is called directly because ApplyPendingLines refuses an empty pending list, and a
    // region adds no walls to it. The planes come from the region layers inside Commit.
    if (m_autoApply)
        Commit(*surface);
    if (CorvanCore::DataSetView* view = GetOwnerView())
        view->RequestRedraw();
}

void MMouse2DLine::FinishLineInput()
{
    if (m_state == FinishRequested && Surface()) {
        if (m_tool == 2)
            MakeContour();
        else if (m_tool >= 4 && m_tool <= 6)
            MakeRegion();
    }
    // The input is cleared whether or not anything was built, so a right press leaves the tool in
    // Idle.
    ClearLineInput();
}

bool MMouse2DLine::ApplyPendingLines()
{
    MSupportSurface* surface = Surface();
    const int32_t kind = UndoKind(m_tool);
    // The checks come before the scope, so a refused call opens no undo step.
    if (!surface || kind == 0 || m_pending.empty())
        return false;
    CorvanCore::UndoableActionScope step(kind);
    Commit(*surface);
    return true;
}

// Expects an open undo step and a surface that belongs to a support. The pending walls go in
// first, then the planes derived from the surface's line layers; Rebuild follows so that it sees
// both, and the mesh refresh comes last.
void MMouse2DLine::Commit(MSupportSurface& surface)
{
    const bool toBlock = PreferenceValue<bool>(kLineModeSettings, L"m_edit2d_gusset_to_block", false);
    for (const SupportPlane& node : m_pending) {
        // A wall is stored as start and direction, so the gusset's second end is their sum: start
        // (5, 5) with direction (10, 0) ends at (15, 5).
        if (node.type == 26)
            AddGussetLinePlane(surface, node.startX, node.startY, node.startX + node.dirX, node.startY + node.dirY, false,
                               toBlock);
        else if (node.length > 0)
            surface.planes.Append(std::make_unique<SupportPlane>(node));
    }
    m_pending.clear();
    surface.edited = true;
    MSupport* support = surface.owner;
    support->fromFile = false;
    surface.MakeReinforcementPlanes();
    surface.MakeAdvancedGussets();
    MakeCrossLinePlanes(surface);
    surface.Rebuild();
    support->boxDirty = true;
    SupportGeneration::RefreshAfterSupportEdit(support->mesh);
}

// Model points are converted to pixels with the context of this paint, so pending walls, rectangle
// and polyline follow a zoom without further work.
void MMouse2DLine::DrawOverlay(CorvanCore::IRenderingContext* context)
{
    Edit2D::DrawLineNodes(context, m_pending);
    Edit2D::DrawLineNodes(context, m_preview);
    if (m_draw & kDrawRectangle)
        Edit2D::DrawOverlayRectangle(context, Edit2D::ModelPointToPixel(context, m_corner1),
                                     Edit2D::ModelPointToPixel(context, m_corner2));
    if (m_draw & kDrawCircle)
        Edit2D::DrawOverlayCircle(context, Edit2D::ModelPointToPixel(context, m_circleCentre), m_circleRadius);
    if (m_draw & kDrawPolyline)
        Edit2D::DrawModelPolyline(context, m_points);
    if (m_draw & kDrawRubberBand)
        Edit2D::DrawOverlaySegment(context, m_bandStart, m_bandEnd);
}

// An empty factory clears the row; otherwise each call of the stored function makes a new mode for
// the given window, owned by the caller.
void RegisterLineMode(bool install)
{
    if (install)
        RegisterMouseMode(MMouse2DLine::kModeIndex,
                          [](CWnd* owner) -> std::unique_ptr<MMOUSE> { return std::make_unique<MMouse2DLine>(owner); });
    else
        RegisterMouseMode(MMouse2DLine::kModeIndex, {});
}
