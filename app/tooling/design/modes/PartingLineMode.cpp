/*
 * Picks the two ends of the current parting surface's range with the mouse and draws the range's
 * markers, flat or in 3D. Each mouse event first goes through Prepare, which takes over the
 * frame's flags if they were set anew and rebuilds the candidates in window pixels. Hover and
 * Click then search those lists, so Build has to run before them and again after a change of view
 * or border. The range belongs to the surface, while PartingLinePicks keeps its own copy of the
 * flags, which alternating picks change. The drawing functions read the same lists, and RangePicks
 * hands them to callers outside the mode.
 */
#include "tooling/design/modes/PartingLineMode.h"

#include <array>
#include <cmath>
#include <memory>
#include <unordered_set>

#include "document/CorvanDoc.h"
#include "model/operations/undo/UndoableAction.h"
#include "model/scene/database/DataSetView.h"
#include "model/scene/parts/Part.h"
#include "model/scene/render/RenderingContext.h"
#include "platform/mfc/CWinApp.h"
#include "platform/win/gdi/Gdi.h"
#include "platform/win/window/Input.h"
#include "platform/win/window/Window.h"
#include "render/Render.h"
#include "render/RenderFactory.h"
#include "render/VertexFormats.h"
#include "tooling/design/modes/ToolingPlaneModes.h"
#include "tooling/design/pages/PartingPlanesPage.h"
#include "tooling/model/ToolingGlobal.h"
#include "ui/mainframe/commands/ViewFit.h"
#include "ui/mouse/MouseManager.h"

namespace ToolingDesign {

namespace {

// Compared with a strict less-than: a point 7 pixels to the side (49) can be picked, one 5 across
// and 5 down (50) cannot.
constexpr int64_t kPickReach = 50; // squared pixels
constexpr int kCursorA = 0, kCursorB = 1, kCursorC = 2, kCursorD = 3, kCursorE = 4;

// True only when all the bits are set: flags 0x11 do not have 0x18, though they share 0x10.
bool Has(uint32_t flags, uint32_t bits) { return (flags & bits) == bits; }

// Whether another contour's point stands on the same field points.
bool SharedWithAnotherLine(const MtlPartingBorderPoint& p)
{
    // The element lists the border points that stand on it. A second point of the same contour
    // does not count as shared, and a point without an element is shared with nothing.
    const MPartingBorderPointElement* element = p.data.pointElement;
    if (!element)
        return false;
    for (const MtlPartingBorderPoint* o : element->points)
        if (o != &p && o->data.contour != p.data.contour)
            return true;
    return false;
}

PartingLineCandidate MakeCandidate(MtlPartingBorderPoint& p, const PartingLinePicks::ToScreen& toScreen)
{
    const MMPoint3d<double> s = toScreen(p);
    PartingLineCandidate c;
    // Screen places are cut to whole pixels, and hovering compares these. The contour and node
    // pointers lead into the surface's border, so a candidate must not outlive it.
    c.x = int32_t(s.x);
    c.y = int32_t(s.y);
    c.depth = float(s.z + 3);
    c.contour = p.data.contour;
    c.node = &p;
    return c;
}

// The end's place becomes the start's; the range no longer runs round its contour.
void CollapseOntoStart(MtlSelectionRange& range)
{
    // Equal ends mean a single point only while wholeContour is false; Click tests for just that,
    // so both have to change together.
    range.end = range.start;
    range.wholeContour = false;
}

} // namespace

void PartingLinePicks::SetEditContext(uint32_t flags)
{
    // Later choices override earlier ones, and a start pick goes before an end pick: flags 0x13
    // first choose cursor C, then A because of 0x1. Where no branch applies, the cursor stays as
    // it was.
    m_flags = flags;
    m_hover.reset();
    if (flags & kLineSecondCursors) {
        if (flags & kLinePickStart)
            m_cursor = kCursorC;
        else if (flags & kLinePickEnd)
            m_cursor = kCursorD;
    }
    if (!(flags & kLineOneContour)) {
        if (flags & kLineAllContours) {
            if (flags & kLinePickStart)
                m_cursor = kCursorE;
            else if (flags & kLinePickEnd)
                m_cursor = kCursorB;
        } else if ((flags & kLineClear) && !(flags & kLineSecondCursors)) {
            // Reached only without the one-contour, all-contours and second-cursor bits. With no
            // flags left a click moves neither end.
            m_flags = 0;
        }
    } else {
        if (flags & kLinePickStart)
            m_cursor = kCursorA;
        else if (flags & kLinePickEnd)
            m_cursor = kCursorB;
    }
}

void PartingLinePicks::Build(MtlPartingSurface& surface, const ToScreen& toScreen)
{
    // The old candidates go first, since they may point into a border that has since been remade.
    m_others.clear();
    m_segment.clear();
    MtlPartingBorder& border = surface.Border();
    MtlSelectionRange& range = surface.selection;
    if (m_flags & kLineAllContours) {
        for (MtlPartingBorderContour* c = border.head; c; c = c->next) {
            MtlPartingBorderPoint* p = c->head;
            // The count ends the walk as well as the null link, so points linked in a ring are
            // still visited once.
            for (uint32_t i = 0; p && i < c->pointCount; ++i, p = p->next)
                if (SharedWithAnotherLine(*p))
                    m_others.push_back(MakeCandidate(*p, toScreen));
        }
        // A start left on another border is not shown. Here the segment holds at most one
        // candidate, which is then both its front and its back.
        if (range.start.point && range.start.point->data.border == &border && SharedWithAnotherLine(*range.start.point))
            m_segment.push_back(MakeCandidate(*range.start.point, toScreen));
        return;
    }
    // The range as the surface walks it; every point it does not reach is another one.
    std::vector<const MtlPartingBorderPoint*> inRange;
    // Both ends must stand on this very border before the surface walks between them. Otherwise
    // the segment stays empty and every point goes to the others.
    if (range.start.point && range.end.point && range.start.point->data.border == &border &&
        range.end.point->data.border == &border) {
        // An upper bound for the walk: a border of 12 points allows 14 steps, so a range whose end
        // is never reached cannot loop forever.
        uint32_t limit = 2;
        for (const MtlPartingBorderContour* c = border.head; c; c = c->next)
            limit += c->pointCount;
        surface.BeginSelectionWalk();
        for (; limit && !surface.SelectionCursorAtEnd(); --limit) {
            m_segment.push_back(MakeCandidate(*range.cursor.point, toScreen));
            surface.AdvanceSelectionCursor();
        }
        // The loop stops on the end point without adding it, so it is added here. After a walk
        // that used up its limit nothing more is added.
        if (range.cursor.point && limit)
            m_segment.push_back(MakeCandidate(*range.cursor.point, toScreen));
    }
    // Built on every frame the markers show: a long range against a long line stays linear.
    std::unordered_set<const MtlPartingBorderPoint*> taken;
    taken.reserve(m_segment.size());
    for (const PartingLineCandidate& s : m_segment)
        taken.insert(s.node);
    for (MtlPartingBorderContour* c = border.head; c; c = c->next) {
        MtlPartingBorderPoint* p = c->head;
        for (uint32_t i = 0; p && i < c->pointCount; ++i, p = p->next)
            if (!taken.count(p))
                m_others.push_back(MakeCandidate(*p, toScreen));
    }
}

const PartingLineCandidate* PartingLinePicks::Pick(POINT at, const MtlPartingBorderContour* contour) const
{
    // The result points into m_others or m_segment and is valid only until the next Build.
    const PartingLineCandidate* best = nullptr;
    int64_t bestDistance = kPickReach;
    for (const std::vector<PartingLineCandidate>* list : {&m_others, &m_segment})
        for (const PartingLineCandidate& c : *list) {
            if (!c.enabled || (contour && c.contour != contour))
                continue;
            // Widened before multiplying: a point 100000 pixels outside the window gives 10^10,
            // too much for 32 bits.
            const int64_t dx = int64_t(c.x) - at.x, dy = int64_t(c.y) - at.y;
            const int64_t d = dx * dx + dy * dy;
            if (d == 0)
                return &c;
            if (d < bestDistance) {
                bestDistance = d;
                best = &c;
            }
        }
    return best;
}

const MtlPartingBorderContour* PartingLinePicks::HoverContour(const MtlSelectionRange& range) const
{
    if (!(m_flags & kLineOneContour))
        return nullptr;
    // While the start is picked, the end's contour limits the hover only if there is a real range.
    // A single point sets no limit, since null lets every contour through.
    if (Has(m_flags, kLinePickStart | kLineEndContour))
        return range.start.point != range.end.point || range.wholeContour ? range.end.contour : nullptr;
    if (m_flags & kLinePickEnd)
        return range.start.contour;
    return nullptr;
}

const MtlPartingBorderContour* PartingLinePicks::ClickContour(const MtlSelectionRange& range) const
{
    // An end pick has to stay on the start's contour, as with flags 0x21. A start pick (0x11) may
    // go anywhere, because Click takes the end along when the contour changes.
    if (Has(m_flags, kLineOneContour | kLinePickEnd) && !Has(m_flags, kLinePickStart | kLineEndContour))
        return range.start.contour;
    return nullptr;
}

bool PartingLinePicks::Hover(POINT at, const MtlSelectionRange& range)
{
    const PartingLineCandidate* found = Pick(at, HoverContour(range));
    if (found) {
        // Places are compared, not nodes: moving between two points on the same pixel reports no
        // change and so costs no redraw.
        if (m_hover && m_hover->x == found->x && m_hover->y == found->y)
            return false;
        m_hover = POINT{found->x, found->y};
        return true;
    }
    if (!m_hover)
        return false;
    // Losing the point is reported once; further moves over empty ground return false above.
    m_hover.reset();
    return true;
}

bool PartingLinePicks::Click(POINT at, MtlPartingSurface& surface, const std::function<void(int32_t kind)>& record)
{
    MtlSelectionRange& range = surface.selection;
    const PartingLineCandidate* found = Pick(at, ClickContour(range));
    if (!found)
        return false;
    MtlPartingBorderContour* contour = found->contour;
    MtlPartingBorderPoint* node = found->node;
    // The old state is read before either end is written, since the collapse below depends on what
    // the range was before the click.
    const bool wasPoint = range.start.point == range.end.point && !range.wholeContour;
    const MtlPartingBorderContour* oldStartContour = range.start.contour;
    const bool undoable = !(m_flags & kLineNoUndo);
    // With both pick bits set (0x30) both blocks run: two records, 1007 then 1008, and both ends
    // on the clicked point.
    if (m_flags & kLinePickStart) {
        if (undoable && record)
            record(kStartKind);
        range.start = {&surface, contour, node};
    }
    if (m_flags & kLinePickEnd) {
        if (undoable && record)
            record(kEndKind);
        range.end = {&surface, contour, node};
    }
    // A new start on a single point, or on another contour, takes the end along.
    if ((m_flags & kLinePickStart) && (wasPoint || contour != oldStartContour))
        CollapseOntoStart(range);
    // Kept from before the switch below, which rewrites the pick bits in m_flags.
    const bool fromStart = (m_flags & kLinePickStart) != 0;
    // From a start pick on to the end (the range one point again), from an end pick back to
    // the start (the range the shorter way round).
    const auto alternate = [&](int endCursor, int startCursor) {
        const auto switchTo = [this](uint32_t bit, int cursor) {
            // Both pick bits are cleared before one is set and the rest stay: flags 0x15 become
            // 0x25 after a start pick and 0x15 again after the end pick.
            m_flags = (m_flags & ~uint32_t(kLinePickStart | kLinePickEnd)) | bit;
            m_cursor = cursor;
        };
        if (fromStart) {
            CollapseOntoStart(range);
            switchTo(kLinePickEnd, endCursor);
        } else if (m_flags & kLinePickEnd) {
            surface.ChooseShorterDirection();
            switchTo(kLinePickStart, startCursor);
        }
    };
    if (!(m_flags & kLineOneContour)) {
        // Without the one-contour bit, picks alternate only if the second-cursor bit is set too.
        // Failing that, the all-contours form reduces the range to the one point after each pick.
        if (Has(m_flags, kLineSecondCursors | kLineAlternate))
            alternate(kCursorD, kCursorC);
        else if (m_flags & kLineAllContours)
            CollapseOntoStart(range);
    } else if (m_flags & kLineAlternate) {
        alternate(kCursorB, kCursorA);
    }
    m_hover.reset();
    return true;
}

// ---- the mode ----

MMouseTooling3D::MMouseTooling3D(CWnd* owner) : MMOUSE(owner, kDefaultCursor)
{
    // The point under the cursor shows before any button is pressed.
    SetTrackOnlyWhileDown(false);
}

MMPoint3d<double> MMouseTooling3D::PartPointToScreen(const MMTransformMatrix& partToWorld, const MMTransformMatrix& view,
                                                     const MtlPartingBorderPoint& p)
{
    MMPoint3d<double> world, screen;
    // The border point is flat, with its height kept apart; the height serves as z in the part's
    // coordinates before the part's and the view's transformations.
    partToWorld.Transform(world, MMPoint3d<double>(p.x, p.y, double(p.data.height)), false);
    view.Transform(screen, world, false);
    return screen;
}

void MMouseTooling3D::TakeFrameFlags()
{
    ToolingPlaneModes& frameSide = PlaneModes();
    // The generation is compared, not the flags, so the same flags set again still restart the
    // picking. Taking them on every event would undo the switch between start and end that Click
    // made. m_flagsApplied lets the first call through whatever the generation is.
    if (!m_flagsApplied || frameSide.PlaneGeneration() != m_appliedFlags) {
        m_picks.SetEditContext(frameSide.PlaneFlags());
        SetModeState(0);
        m_appliedFlags = frameSide.PlaneGeneration();
        m_flagsApplied = true;
    }
}

MtlPartingSurface* MMouseTooling3D::Prepare()
{
    // Comes before the candidates are built, since Build chooses by the flags, and before the
    // early return, so the cursor is right even without a surface.
    TakeFrameFlags();
    CToolPageMouldPartingPlanes* page = CToolPageMouldPartingPlanes::Instance();
    MtlPartingSurface* surface = page ? page->State().Current() : nullptr;
    CorvanCore::DataSetView* view = GetOwnerView();
    if (!surface || !surface->joined || !view || !view->GetDataSet())
        return nullptr;
    CCorvanDoc* document = CCorvanDoc::GetCurrent();
    MToolingGlobal* tooling = document ? document->GetToolingGlobal() : nullptr;
    CorvanCore::Part* part = tooling ? tooling->GetMainPart() : nullptr;
    // Without a main part a default matrix takes the place of the part's transformation. Both
    // matrices are read anew each time, so the candidates follow a moved part or a turned view.
    const MMTransformMatrix partToWorld = part ? part->GetTransformation() : MMTransformMatrix();
    const MMTransformMatrix toWindow = view->GetViewTransformation();
    m_picks.Build(*surface, [&](const MtlPartingBorderPoint& p) { return PartPointToScreen(partToWorld, toWindow, p); });
    return surface;
}

void MMouseTooling3D::UpdateCursor(UINT flags, const POINT* point)
{
    // Called for the flags it takes over, which may change the cursor index; whether there is a
    // surface does not matter here.
    Prepare();
    // Loaded once and shared by every instance of the mode.
    static HCURSOR cursors[5] = {};
    static bool loaded = false;
    if (!loaded) {
        for (int i = 0; i < 5; ++i)
            cursors[i] = ::LoadCursorW(AfxGetResourceHandle(), MAKEINTRESOURCEW(PartingLinePicks::kCursors[i]));
        loaded = true;
    }
    const int index = m_picks.Cursor();
    if (index >= 0 && index < 5 && cursors[index])
        ::SetCursor(cursors[index]);
    else
        MMOUSE::UpdateCursor(flags, point);
}

void MMouseTooling3D::OnActivate(bool active)
{
    MMOUSE::OnActivate(active);
    if (active)
        Prepare();
    // Forgotten at the start as well as at the end, so no hovered point is carried over from an
    // earlier use of the mode.
    m_picks.ForgetHover();
}

void MMouseTooling3D::ResetState()
{
    m_picks.ForgetHover();
    SetModeState(0);
}

void MMouseTooling3D::OnMove(UINT, POINT point)
{
    MtlPartingSurface* surface = Prepare();
    if (!surface)
        return;
    // The overlays are redrawn only when the hovered place changed, not on each mouse move.
    if (m_picks.Hover(point, surface->selection))
        ViewFit::RefreshAllViewOverlays();
}

void MMouseTooling3D::OnLButtonUp(UINT, POINT point)
{
    MtlPartingSurface* surface = Prepare();
    if (!surface)
        return;
    // Each end's change is an undo step of its own, recorded before the change.
    std::vector<std::unique_ptr<CorvanCore::UndoableActionScope>> steps;
    // Click calls this just before it writes an end. The scope goes into the vector so that it
    // stays open while the range changes; as a local of the lambda it would close before the
    // change.
    const bool picked = m_picks.Click(point, *surface, [&steps](int32_t kind) {
        steps.push_back(std::make_unique<CorvanCore::UndoableActionScope>(kind));
    });
    if (!picked)
        return;
    if (CToolPageMouldPartingPlanes* page = CToolPageMouldPartingPlanes::Instance())
        page->ShowState();
    InvalidateOwnerView();
    SetModeState(0);
    // Closes the undo steps once the range, the page and the view are up to date, before the
    // overlays are redrawn.
    steps.clear();
    ViewFit::RefreshAllViewOverlays();
}

void MMouseTooling3D::DrawOverlay(CorvanCore::IRenderingContext* context)
{
    CDC* dc = context ? context->GetDC() : nullptr;
    // The markers themselves are the page's overlay and the tooling drawing's, shown also
    // while the mode is not on top; the mode adds the point under the cursor.
    if (!dc || !Prepare())
        return;
    DrawHoveredPoint(dc->m_hDC, m_picks);
}

PartingLinePicks& RangePicks()
{
    // A dynamic_cast of null gives null, so a missing manager, a missing mode and a mode of
    // another type all end at the fallback below.
    auto* mice = dynamic_cast<MMouseManagerBase*>(CorvanCore::IMouseManager::GetInstance());
    if (auto* mode = dynamic_cast<MMouseTooling3D*>(mice ? mice->FindMode(MMouseTooling3D::kModeIndex) : nullptr)) {
        mode->TakeFrameFlags();
        return mode->Picks();
    }
    // No view made the mode yet: what it would take at its start.
    static PartingLinePicks unstarted;
    // The same rule as in TakeFrameFlags, kept for the fallback. Neither path builds candidates:
    // the lists returned are those of the last Build, so a caller that needs current ones has to
    // build them.
    static uint32_t generation = 0;
    static bool taken = false;
    ToolingPlaneModes& frameSide = PlaneModes();
    if (!taken || frameSide.PlaneGeneration() != generation) {
        unstarted.SetEditContext(frameSide.PlaneFlags());
        generation = frameSide.PlaneGeneration();
        taken = true;
    }
    return unstarted;
}

namespace {

void Circle(HDC dc, int32_t x, int32_t y, int32_t r, COLORREF fill)
{
    // The outline comes from the pen the caller selected. Ellipse leaves out the right and bottom
    // edge, hence the + 1: radius 3 covers x - 3 to x + 3, 7 pixels. The old brush goes back
    // before the delete, as a brush still selected must not be deleted.
    HBRUSH brush = ::CreateSolidBrush(fill);
    HGDIOBJ old = ::SelectObject(dc, brush);
    ::Ellipse(dc, x - r, y - r, x + r + 1, y + r + 1);
    ::SelectObject(dc, old);
    ::DeleteObject(brush);
}

} // namespace

void DrawPartingLineMarkers(HDC dc, const PartingLinePicks& picks, bool full)
{
    if (!dc)
        return;
    HPEN pen = ::CreatePen(PS_SOLID, 1, RGB(0, 0, 0));
    HGDIOBJ oldPen = ::SelectObject(dc, pen);
    const bool allContours = (picks.Flags() & kLineAllContours) != 0;
    if (full && !allContours) {
        for (const PartingLineCandidate& c : picks.Others())
            Circle(dc, c.x, c.y, 3, RGB(236, 255, 25));
        for (const PartingLineCandidate& c : picks.Segment())
            if (c.enabled)
                Circle(dc, c.x, c.y, 3, RGB(255, 0, 0));
    }
    // The ends are drawn over the smaller circles, the first one last: a range of one point
    // therefore shows green, not magenta.
    const std::vector<PartingLineCandidate>& segment = picks.Segment();
    if (!segment.empty()) {
        Circle(dc, segment.back().x, segment.back().y, 4, RGB(255, 0, 255));
        Circle(dc, segment.front().x, segment.front().y, 4, RGB(0, 255, 0));
    }
    ::SelectObject(dc, oldPen);
    ::DeleteObject(pen);
}

void DrawHoveredPoint(HDC dc, const PartingLinePicks& picks)
{
    const std::optional<POINT>& hover = picks.Hovered();
    if (!dc || !hover)
        return;
    HPEN grey = ::CreatePen(PS_SOLID, 1, RGB(128, 128, 128));
    HGDIOBJ oldPen = ::SelectObject(dc, grey);
    // R2_NOT inverts the pixels already there, so the result depends on the picture and not on the
    // colours of pen and brush.
    const int previous = ::SetROP2(dc, R2_NOT);
    Circle(dc, hover->x, hover->y, 4, RGB(128, 128, 128));
    ::SetROP2(dc, previous);
    ::SelectObject(dc, oldPen);
    ::DeleteObject(grey);
}

// Named, so that the library's files built as one unit keep their helpers apart.
namespace parting_line_markers {

// The double pyramid about the origin for a size of 1: three corners round the point's
// level and an apex above and below it, each face with its own normal.
struct MarkerShape {
    float corners[6][3][3];
    float normals[6][3];
    MarkerShape()
    {
        // The base has a side of 1 and a height of 0.866, and the apexes stand half a unit above
        // and below it, so the marker size is the side length.
        const float base[3][3] = {{-0.5f, -1.f / 3, 0}, {0.5f, -1.f / 3, 0}, {0, 0.866f - 1.f / 3, 0}};
        const float top[3] = {0, 0, 0.5f}, bottom[3] = {0, 0, -0.5f};
        for (int i = 0; i < 3; ++i) {
            const float* a = base[i];
            const float* b = base[(i + 1) % 3];
            // Above: round the base the way it winds seen from above; below: the other way.
            const float* faces[2][3] = {{a, b, top}, {b, a, bottom}};
            for (int f = 0; f < 2; ++f) {
                // Even faces lie above the base and odd ones below it: edge 1 gives faces 2 and 3.
                const int face = 2 * i + f;
                for (int k = 0; k < 3; ++k)
                    for (int d = 0; d < 3; ++d)
                        corners[face][k][d] = faces[f][k][d];
                const float* p = corners[face][0];
                const float* q = corners[face][1];
                const float* r = corners[face][2];
                const float u[3] = {q[0] - p[0], q[1] - p[1], q[2] - p[2]};
                const float v[3] = {r[0] - q[0], r[1] - q[1], r[2] - q[2]};
                float* n = normals[face];
                // The cross product of two successive edges, which points outward thanks to the
                // winding above. For face 0 it is (0, -0.5, 0.33), outward and up, with a length
                // of about 0.6 before it is scaled to 1.
                n[0] = u[1] * v[2] - u[2] * v[1];
                n[1] = u[2] * v[0] - u[0] * v[2];
                n[2] = u[0] * v[1] - u[1] * v[0];
                const float length = std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
                for (int d = 0; d < 3; ++d)
                    n[d] /= length;
            }
        }
    }
};

const MarkerShape& Shape()
{
    // Built at the first use and then shared, as it does not depend on the marker size.
    static const MarkerShape shape;
    return shape;
}

// The markers of one colour as one group of triangles, lit.
class Markers {
public:
    explicit Markers(int32_t size) : m_size(float(size)) {}
    void Add(const MtlPartingBorderPoint* p)
    {
        // Copies the place, so the border point is not needed once this returns. A null point is
        // passed over.
        if (p)
            m_at.push_back({float(p->x), float(p->y), float(p->data.height)});
    }
    void Draw(IVRender* renderer, uint32_t colour)
    {
        // Without markers the renderer's state is left untouched.
        if (m_at.empty())
            return;
        renderer->lighting = true;
        renderer->ApplyLightingSwitch();
        renderer->SetMaterialColor(colour);
        std::unique_ptr<IIVVertexStream<IVVertexPN>> stream(CreateVertexStream<IVVertexPN>(renderer, true, false));
        if (stream) {
            stream->wireColour = colour;
            stream->BeginTriangles();
            const MarkerShape& shape = Shape();
            // Six triangles for each marker, 600 for a hundred. The corners are scaled and moved
            // to the point; the normals are used as they are, because an even scale does not turn
            // them.
            for (const std::array<float, 3>& at : m_at)
                for (int f = 0; f < 6; ++f) {
                    IVVertexPN v[3];
                    for (int k = 0; k < 3; ++k)
                        v[k] = IVVertexPN{{at[0] + m_size * shape.corners[f][k][0], at[1] + m_size * shape.corners[f][k][1],
                                           at[2] + m_size * shape.corners[f][k][2]},
                                          {shape.normals[f][0], shape.normals[f][1], shape.normals[f][2]}};
                    stream->AddTriangle(v[0], v[1], v[2]);
                }
            stream->End();
        }
        // Emptied even if no stream was made, so that the next colour starts without these points.
        m_at.clear();
    }

private:
    float m_size;
    std::vector<std::array<float, 3>> m_at;
};

// Red is in the lowest byte: EC is 236, FF is 255 and 19 is 25.
constexpr uint32_t kOtherMarker = 0x0019FFEC; // RGB(236, 255, 25)
constexpr uint32_t kRangeMarker = 0x000000FF, kLastMarker = 0x00FF00FF, kFirstMarker = 0x0000FF00;

} // namespace parting_line_markers

void DrawPartingLineMarkers3D(IVRender* renderer, const PartingLinePicks& picks, int32_t size, bool full,
                              bool rangeInRed)
{
    using namespace parting_line_markers;
    // MarkerSize gives 0 when it finds no usable length, and then nothing is drawn.
    if (!renderer || size <= 0)
        return;
    Markers markers(size);
    const std::vector<PartingLineCandidate>& segment = picks.Segment();
    if (full) {
        // Every contour's shared points alone show no range.
        const bool withRange = !(picks.Flags() & kLineAllContours);
        for (const PartingLineCandidate& c : picks.Others())
            markers.Add(c.node);
        // If the range is not to be red, its points join the others before the one Draw and share
        // their colour.
        if (withRange && !rangeInRed)
            for (const PartingLineCandidate& c : segment)
                markers.Add(c.node);
        markers.Draw(renderer, kOtherMarker);
        if (withRange && rangeInRed) {
            for (const PartingLineCandidate& c : segment)
                markers.Add(c.node);
            markers.Draw(renderer, kRangeMarker);
        }
    }
    if (segment.empty())
        return;
    // Add and Draw go in pairs here, since Draw empties the list: each end becomes a group of its
    // own colour. The short form draws only these two.
    markers.Add(segment.back().node);
    markers.Draw(renderer, kLastMarker);
    markers.Add(segment.front().node);
    markers.Draw(renderer, kFirstMarker);
}

int32_t MarkerSize(const MMTransformMatrix& partToWorld, const MMTransformMatrix& view)
{
    MMPoint3d<double> world[2], part[2];
    // Two window points 10 pixels apart are taken back through the view and then the part, the
    // reverse of PartPointToScreen; their distance in the part is the size.
    const MMPoint3d<double> screen[2] = {{0, 0, 0}, {0, 10, 0}};
    for (int i = 0; i < 2; ++i)
        if (!view.InverseTransform(world[i], screen[i], false) ||
            !partToWorld.InverseTransform(part[i], world[i], false))
            return 0;
    const double dx = part[1].x - part[0].x, dy = part[1].y - part[0].y, dz = part[1].z - part[0].z;
    const double length = std::sqrt(dx * dx + dy * dy + dz * dz);
    // The fraction is dropped: 7.9 gives 7, and anything below 1 gives 0. The limit keeps the
    // conversion within 32 bits, and a length that is not finite also gives 0.
    return std::isfinite(length) && length < 2e9 ? int32_t(length) : 0;
}

} // namespace ToolingDesign
