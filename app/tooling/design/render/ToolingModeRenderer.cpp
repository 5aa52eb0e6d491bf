/*
 * Draws the tooling design step on top of a 3D view: parting surfaces, their borders and selected
 * range, the draft step's triangle colours and edges, and the drafted cavity walls. For each 3D
 * frame DrawToolingLayer gathers a fresh ToolingScene from the document, the page and the open
 * windows, reads the colours from the preferences and hands both to one ToolingModeRenderer. The
 * renderer keeps its vertex streams between frames and rebuilds one when its signature, key or
 * change trackers no longer match. Flat markers take a second path, DrawRangeOverlay, which runs
 * ahead of the mouse-mode layer. InstallToolingRenderer hooks both paths into the view, along with
 * a callback that drops the kept streams.
 */
#include "tooling/design/render/ToolingModeRenderer.h"

#include <atomic>
#include <cmath>
#include <functional>
#include <set>

#include "common/MColor.h"
#include "document/CorvanDoc.h"
#include "document/tooling/ToolingFiles.h"
#include "kernel/field2d/M2dField.h"
#include "kernel/field2d/surfaces/MtlPartingSurface.h"
#include "kernel/mesh/core/MStlBase.h"
#include "kernel/mesh/elements/MStlElements.h"
#include "kernel/mesh/regions/MStlMemberOperator.h"
#include "model/scene/core/IMouseManager.h"
#include "model/scene/core/IPreferences.h"
#include "model/scene/database/ViewPoint.h"
#include "model/scene/items/Material.h"
#include "model/scene/parts/Part.h"
#include "model/scene/parts/StlMarking.h"
#include "model/scene/render/RenderState.h"
#include "model/scene/render/RenderingContext.h"
#include "render/Render.h"
#include "platform/mfc/CWinApp.h"
#include "render/RenderFactory.h"
#include "tooling/design/dialogs/PartingPlaneWindows.h"
#include "tooling/design/modes/PartingLineMode.h"
#include "tooling/design/modes/ToolingAngleMode.h"
#include "tooling/design/pages/PartingPlanesPage.h"
#include "tooling/model/ToolingGlobal.h"
#include "tooling/model/ToolingInformation.h"
#include "tooling/model/draft/ToolingDraft.h"
#include "ui/mainframe/MainFrame.h"
#include "ui/mainframe/MainFrameHooks.h"
#include "ui/mouse/MouseManager.h"
#include "ui/view/CorvanView.h"
#include "ui/view/FrameDrawing.h"

namespace ToolingDesign {

// Named, so that the library's files built as one unit keep their helpers apart.
namespace tooling_render {

// The renderer constructed last, or null. It is a plain pointer without ownership;
// DrawToolingLayer holds the object.
ToolingModeRenderer* g_current = nullptr;
// Part of each surface signature and of the draft colouring's key, so a single increment makes
// both kinds of kept stream out of date. The edge stream's key leaves it out.
std::atomic<uint64_t> g_generation{1};
constexpr int32_t kToolingModule = 2;
constexpr int32_t kQuotationShowsGeometry = 6;
// Packed with red in the low byte, the order AddColouredTriangle unpacks.
constexpr uint32_t kGreen = 0x0000FF00, kRed = 0x000000FF;

struct Point3 {
    float x, y, z;
};

// A point of a half-field as the drawing takes it: exact values become doubles once.
Point3 FieldPoint(const M2dField& field, uint32_t index, int32_t z)
{
    // The field point supplies x and y alone. The height comes from the caller, because it belongs
    // to a triangle's record and not to the point.
    const M2dFieldPoint& p = field.Point(index);
    return {float(p.GetX()), float(p.GetY()), float(z)};
}

// (P2 - P1) x (P3 - P2), unit length unless it has none.
void FlatNormal(const Point3& a, const Point3& b, const Point3& c, float n[3])
{
    // Corners that run counter-clockwise seen from above give an upward normal: for (0,0,0),
    // (1,0,0), (0,1,0) the edges are (1,0,0) and (-1,1,0), and the product is (0,0,1).
    const float ux = b.x - a.x, uy = b.y - a.y, uz = b.z - a.z;
    const float vx = c.x - b.x, vy = c.y - b.y, vz = c.z - b.z;
    n[0] = uy * vz - uz * vy;
    n[1] = uz * vx - ux * vz;
    n[2] = ux * vy - uy * vx;
    const float length = std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
    // Corners on one line give a zero product; the normal then stays zero instead of being divided
    // by zero.
    if (length > 0.f)
        for (int i = 0; i < 3; ++i)
            n[i] /= length;
}

// Combines the field's points with one record of heights, one height per corner, so the same field
// triangle can be drawn at the heights of whichever side the caller picked.
void AddFieldTriangle(IIVVertexStream<IVVertexPN>& builder, const M2dField& field, const M2dFieldTriangle& t,
                      const M2dFieldZData& heights)
{
    if (t.IsRemoved())
        return;
    const uint32_t count = field.GetPointCount();
    // The corners are indices into the field's points; a triangle naming a point past the end is
    // left out, as FieldPoint doesn't check the index itself.
    if (t.corners[0] >= count || t.corners[1] >= count || t.corners[2] >= count)
        return;
    const Point3 p[3] = {FieldPoint(field, t.corners[0], heights.z[0]), FieldPoint(field, t.corners[1], heights.z[1]),
                         FieldPoint(field, t.corners[2], heights.z[2])};
    // One normal serves all three corners, which gives each triangle a flat shade.
    float n[3];
    FlatNormal(p[0], p[1], p[2], n);
    IVVertexPN v[3];
    for (int k = 0; k < 3; ++k)
        v[k] = IVVertexPN{{p[k].x, p[k].y, p[k].z}, {n[0], n[1], n[2]}};
    builder.AddTriangle(v[0], v[1], v[2]);
}

// The lower side stands for the surface whenever there is one, and the upper side is used only in
// its absence. The result is null when the surface has neither, so callers test it.
const MtlSinglePartingSurface* DrawnSide(const MtlPartingSurface& surface)
{
    return surface.lowerSide ? surface.lowerSide : surface.upperSide;
}

// Line segments of one colour, gathered and then drawn as one group.
class Lines {
public:
    // Points go in as pairs, so entries 0 and 1 are the first segment and 2 and 3 the second; Draw
    // depends on that pairing.
    void Add(const Point3& a, const Point3& b) { m_points.push_back(a), m_points.push_back(b); }
    // Empties the list after drawing, so one object can gather the next group in another colour;
    // DrawSelectionBorder uses this up to three times. `surfaceState` sets whether the lines are
    // lit. With nothing gathered, the renderer's light and colour stay untouched.
    void Draw(IVRender* renderer, uint32_t colour, bool surfaceState)
    {
        if (m_points.empty() || !renderer)
            return;
        renderer->lighting = surfaceState;
        renderer->ApplyLightingSwitch();
        renderer->SetMaterialColor(colour);
        // This stream lives for one call, unlike the edge and colouring streams that the renderer
        // keeps.
        std::unique_ptr<IIVVertexStream<IVVertexP>> stream(CreateVertexStream<IVVertexP>(renderer, true, false));
        if (stream) {
            stream->wireColour = colour;
            stream->BeginLines();
            for (size_t i = 0; i + 1 < m_points.size(); i += 2)
                stream->AddLine(IVVertexP{{m_points[i].x, m_points[i].y, m_points[i].z}},
                                IVVertexP{{m_points[i + 1].x, m_points[i + 1].y, m_points[i + 1].z}});
            stream->End();
        }
        m_points.clear();
    }

private:
    std::vector<Point3> m_points;
};

Point3 BorderPoint(const MtlPartingBorderPoint& p)
{
    return {float(p.x), float(p.y), float(p.data.height)};
}

// The count bounds the walk because the points may be linked in a ring. Four points in a ring give
// four segments, the last one back to the head; four in an open chain give three, since the last
// has no successor.
void AddContour(Lines& lines, const MtlPartingBorderContour& contour)
{
    const MtlPartingBorderPoint* p = contour.head;
    for (uint32_t i = 0; p && i < contour.pointCount; ++i, p = p->next)
        if (p->next)
            lines.Add(BorderPoint(*p), BorderPoint(*p->next));
}

// The side contours of an unjoined surface, in the XY plane at the height of its plane.
void AddSideContours(Lines& lines, const MtlPartingSurface& surface)
{
    const MtlSinglePartingSurface* side = DrawnSide(surface);
    if (!side)
        return;
    const M2dField* field = side->GetField();
    const float z = float(surface.plane[3]);
    // Takes x and y from the field point the border point refers to, and falls back to the border
    // point's own coordinates when there is no field or the index is out of range. Either way the
    // height is the plane's.
    const auto at = [&](const MtlSingleBorderPoint& p) -> Point3 {
        if (field && p.data.fieldPoint < field->GetPointCount()) {
            const Point3 q = FieldPoint(*field, p.data.fieldPoint, 0);
            return {q.x, q.y, z};
        }
        return {float(p.x), float(p.y), z};
    };
    for (const MtlSingleBorderContour* c = side->head; c; c = c->next) {
        const MtlSingleBorderPoint* p = c->head;
        for (uint32_t i = 0; p && i < c->pointCount; ++i, p = p->next)
            if (p->next)
                lines.Add(at(*p), at(*p->next));
    }
}

// Picks the border by state: a joined surface has one common border with a height at each point,
// while an unjoined one is outlined by the contours of its drawn side.
void AddBorder(Lines& lines, const MtlPartingSurface& surface)
{
    if (!surface.joined) {
        AddSideContours(lines, surface);
        return;
    }
    for (const MtlPartingBorderContour* c = surface.Border().head; c; c = c->next)
        AddContour(lines, *c);
}

// Sums the stored counts of the contours; WalkRange derives its step limit from this.
uint32_t BorderPointCount(const MtlPartingBorder& border)
{
    uint32_t n = 0;
    for (const MtlPartingBorderContour* c = border.head; c; c = c->next)
        n += c->pointCount;
    return n;
}

// Walks the border as the surface's selection walk does, from `from` to `to`, without
// moving the surface's own cursor; each segment walked inside one contour goes to `lines`.
// A walk that starts and ends at one point runs round its contour when `whole`.
void WalkRange(Lines& lines, const MtlPartingSurface& surface, MtlSelectionPlace from, const MtlSelectionPlace& to,
               bool whole)
{
    const MtlPartingBorder& border = surface.Border();
    // When the two ends lie on different contours the walk has to hop from contour to contour;
    // otherwise it stays on the ring it started on.
    const bool crosses = from.contour != to.contour;
    // Stops a walk that never meets `to`. Hops between contours count as steps too, so the limit
    // is twice the points plus two: 10 points allow 22 steps.
    const uint32_t limit = 2 * BorderPointCount(border) + 2;
    MtlSelectionPlace cursor = from;
    for (uint32_t visited = 1; cursor.point && visited <= limit; ++visited) {
        // The exception holds for the first step only. On a ring A, B, C with both ends at A, a
        // `whole` walk adds AB, BC and CA and stops on its return to A; without `whole` it stops
        // at once and adds nothing.
        if (cursor.point == to.point && !(whole && visited < 2 && to.point == from.point))
            break;
        MtlPartingBorderPoint* next = cursor.point->next;
        if (!next)
            break;
        // Reaching the head again means this contour is used up. The walk moves to the head of the
        // next contour, or of the first one after the last, and adds no segment for the hop. With
        // contours A, B, C and D, E, going from B to E adds BC and DE.
        if (crosses && cursor.contour && next == cursor.contour->head) {
            cursor.contour = cursor.contour->next ? cursor.contour->next : border.head;
            cursor.point = cursor.contour ? cursor.contour->head : nullptr;
            continue;
        }
        lines.Add(BorderPoint(*cursor.point), BorderPoint(*next));
        cursor.point = next;
    }
}

// WalkRange and DrawSplitChord follow the range's pointers, so both depend on this test having
// passed for the surface at hand.
bool RangeIsValid(const MtlPartingSurface& surface)
{
    const MtlSelectionRange& range = surface.selection;
    if (!range.start.point || !range.end.point || !range.start.contour || !range.end.contour)
        return false;
    // A range left over from another border names points that are not this one's.
    return surface.Border().ContainsContour(range.start.contour) &&
           surface.Border().ContainsContour(range.end.contour);
}

// Chooses among three pictures. An unjoined surface shows its side contours in the selected
// colour. A joined one without a valid range shows its whole border in the active colour. With a
// valid range, the stretch from start to end is in the selected colour and the remainder in the
// active one.
void DrawSelectionBorder(IVRender* renderer, const MtlPartingSurface& surface, const ToolingColours& colours,
                         bool surfaceState, bool extraRange)
{
    Lines lines;
    if (!surface.joined) {
        AddSideContours(lines, surface);
        lines.Draw(renderer, colours.lineSelected, surfaceState);
        return;
    }
    // Drawn before the range, as an extra pass over the whole border in the normal colour.
    if (extraRange) {
        AddBorder(lines, surface);
        lines.Draw(renderer, colours.lineNormal, surfaceState);
    }
    if (!RangeIsValid(surface)) {
        AddBorder(lines, surface);
        lines.Draw(renderer, colours.lineActive, surfaceState);
        return;
    }
    const MtlSelectionRange& range = surface.selection;
    WalkRange(lines, surface, range.start, range.end, range.wholeContour);
    lines.Draw(renderer, colours.lineSelected, surfaceState);
    if (!(range.wholeContour && range.start.point == range.end.point))
        WalkRange(lines, surface, range.end, range.start, false);
    // With both ends on one contour neither walk leaves it, so the other contours are added here.
    // With ends on different contours the second walk wraps through the list from end to start and
    // reaches the others by itself.
    if (range.start.contour == range.end.contour)
        for (const MtlPartingBorderContour* c = surface.Border().head; c; c = c->next)
            if (c != range.start.contour)
                AddContour(lines, *c);
    lines.Draw(renderer, colours.lineActive, surfaceState);
}

// In split mode the range isn't told apart: the whole border has one colour, which depends on
// whether the surface is joined.
void DrawSplitBorder(IVRender* renderer, const MtlPartingSurface& surface, const ToolingColours& colours,
                     bool surfaceState)
{
    Lines lines;
    AddBorder(lines, surface);
    lines.Draw(renderer, surface.joined ? colours.lineActive : colours.lineSelected, surfaceState);
}

// A straight, unlit line between the two ends of the range, which previews where the split would
// run. Without a valid range nothing is drawn.
void DrawSplitChord(IVRender* renderer, const MtlPartingSurface& surface)
{
    if (!RangeIsValid(surface))
        return;
    Lines lines;
    lines.Add(BorderPoint(*surface.selection.start.point), BorderPoint(*surface.selection.end.point));
    lines.Draw(renderer, kSplitChordColour, false);
}

// The triangle into the stream in one colour (packed, red in the low byte).
void AddColouredTriangle(IIVVertexStream<IVVertexPNC>& stream, const MStlTriangle* t, uint32_t c)
{
    // For example 0x0000FF00 unpacks to red 0, green 255, blue 0. Alpha is fixed at 255, so a
    // packed colour can't make a triangle translucent.
    const uint8_t rgba[4] = {uint8_t(c & 0xFF), uint8_t((c >> 8) & 0xFF), uint8_t((c >> 16) & 0xFF), 255};
    IVVertexPNC v[3];
    // The normal is the one stored in the triangle, repeated for the three corners, not one worked
    // out from the points as AddFieldTriangle does.
    for (int k = 0; k < 3; ++k)
        v[k] = IVVertexPNC{{float(t->points[k]->x), float(t->points[k]->y), float(t->points[k]->z)},
                           {t->normal[0], t->normal[1], t->normal[2]},
                           {rgba[0], rgba[1], rgba[2], rgba[3]}};
    stream.AddTriangle(v[0], v[1], v[2]);
}

// The draft step's rule for a triangle of the part: skipped, or its colour.
struct DraftShading {
    // Holds references to the caller's scene and colours, so it must not outlive the call that
    // builds the stream.
    const ToolingScene& scene;
    const ToolingColours& colours;
    CorvanCore::StlMarking* marking;
    bool overlayHasTriangles;
    bool selectable;

    // In the first pass, over the mesh, marked triangles give way to the fixer's preview triangles
    // whenever there are some. If the preview is empty they stay, and Colour shows them green.
    bool Skip(const MStlTriangle* t, bool firstPass) const
    {
        if (!t->IsVisible())
            return true;
        return firstPass && overlayHasTriangles && marking && marking->IsMarked(t);
    }
    // The first rule that fits wins: preview or marked triangles are green, then draft candidates,
    // then the red classes, and what is left takes the part's material colour. A marked candidate
    // is therefore green.
    uint32_t Colour(const MStlTriangle* t, bool firstPass) const
    {
        if (!firstPass || (marking && marking->IsMarked(t)))
            return kGreen;
        const int kind = t->attributes[1] & STL_TRI_ATTR_BITS;
        if (selectable && scene.draft && scene.draft->Marker().IsCandidate(t))
            return colours.draftSelectable;
        if (scene.draft && scene.draft->flagB && (kind == 7 || kind == 8))
            return kRed;
        return scene.materialColour;
    }
};

// Both the mesh and the fixer may be missing, so callers test the result before reading the
// preview triangles.
MRuzIvoerOperator* FixerOf(MStlBase* mesh)
{
    return mesh ? MRuzIvoerOperator::Get(mesh) : nullptr;
}

// The current surface's candidates where the view shows them; the markers' size in the
// part's terms.
int32_t BuildRangePicks(PartingLinePicks& picks, MtlPartingSurface& current, CorvanCore::Part* part,
                        const CorvanCore::ViewPoint& viewPoint)
{
    // The two matrices are set up once and used both for projecting the border points and for the
    // marker size, so positions and size agree within a frame.
    MMTransformMatrix view;
    viewPoint.GetViewMatrix(view);
    const MMTransformMatrix partToWorld = part ? part->GetTransformation() : MMTransformMatrix();
    picks.Build(current, [&](const MtlPartingBorderPoint& p) {
        return MMouseTooling3D::PartPointToScreen(partToWorld, view, p);
    });
    return MarkerSize(partToWorld, view);
}

} // namespace tooling_render

using namespace tooling_render;

// Each colour has a built-in fallback that is handed to the preference lookup, for instance orange
// (1, 0.5, 0) for the selectable draft. DrawToolingLayer calls this for each 3D frame, so a
// changed preference shows at the next redraw.
ToolingColours ToolingColours::FromPreferences()
{
    const auto colour = [](const wchar_t* name, MColor fallback) {
        return ColorToColorref(CorvanCore::GetPreference<MColor>(L"Visualisation/Colors/Tooling", name, fallback));
    };
    ToolingColours c;
    c.planeActive = colour(L"parting_plane_active", MColor(0, 1, 0, 1));
    c.planeNormal = colour(L"parting_plane_normal", MColor(1, 1, 0, 1));
    c.lineActive = colour(L"parting_line_active", MColor(0, 1, 0, 1));
    c.lineNormal = colour(L"parting_line_normal", MColor(1, 1, 0, 1));
    c.lineSelected = colour(L"parting_line_selected", MColor(1, 0, 0, 1));
    c.draftSelectable = colour(L"draft_selectable", MColor(1, 0.5f, 0, 1));
    return c;
}

// Registers itself as the current renderer, replacing one constructed earlier.
ToolingModeRenderer::ToolingModeRenderer() : m_surfaces(std::make_unique<VertexContainer>())
{
    g_current = this;
}

// Clears the registration only if it is still its own; otherwise destroying an older renderer
// would unregister a newer one.
ToolingModeRenderer::~ToolingModeRenderer()
{
    if (g_current == this)
        g_current = nullptr;
}

ToolingModeRenderer* ToolingModeRenderer::Current() { return g_current; }

// To be called after a change that the signatures can't see, such as heights edited in place: the
// surfaces and the draft colouring are then rebuilt at their next drawing.
void ToolingModeRenderer::NoteToolingDataChanged() { ++g_generation; }

uint64_t ToolingModeRenderer::ToolingDataGeneration() { return g_generation.load(); }

// Forgets every kept stream and the signatures that describe them. Clearing the field as well
// makes the next ForgetGoneSurfaces treat whatever field it gets as new. The trackers' slots can
// stay, because KeptDrawing::Current fails on the missing stream before it looks at them.
void ToolingModeRenderer::Discard()
{
    m_surfaces = std::make_unique<VertexContainer>();
    m_edges.stream.reset();
    m_colouring.stream.reset();
    m_signatures.clear();
    m_field = nullptr;
}

// Uses `lineColour`, which DrawSurface sets before it asks the container to create or draw a
// stream.
void ToolingModeRenderer::VertexContainer::Fill(IIVVertexStream<IVVertexPN>& stream, MtlPartingSurface* surface)
{
    stream.wireColour = lineColour;
    if (surface)
        FillSurfaceContainer(stream, *surface);
}

// Fills the stream from two sources: the field's own triangles that carry a record of the drawn
// side, and then the triangles the side itself holds. Both index the points of the same field, so
// a side without a field yields an empty stream.
void ToolingModeRenderer::FillSurfaceContainer(IIVVertexStream<IVVertexPN>& builder, const MtlPartingSurface& surface)
{
    MtlSinglePartingSurface* side = surface.lowerSide ? surface.lowerSide : surface.upperSide;
    if (!side)
        return;
    builder.BeginTriangles();
    if (const M2dField* field = side->GetField()) {
        const uint32_t slots = field->GetTriangleSlotCount();
        // Each entry pairs a triangle's index in the field with the position of a record in that
        // triangle's list. Both are checked before use, as the entry is no more than a pair of
        // indices.
        for (const auto& [triangle, record] : side->FieldRecords()) {
            if (triangle >= slots)
                continue;
            const M2dFieldTriangle& t = field->Triangle(triangle);
            // The record the side put there carries its heights; the first record would be
            // the part's own where the side lies over the part.
            if (record < t.zdata.size() && t.zdata[record].source == side)
                AddFieldTriangle(builder, *field, t, t.zdata[record]);
            else if (!t.zdata.empty())
                AddFieldTriangle(builder, *field, t, t.zdata[0]);
        }
        for (const M2dFieldTriangle& t : side->Triangles())
            if (!t.zdata.empty())
                AddFieldTriangle(builder, *field, t, t.zdata[0]);
    }
    builder.End();
}

// A cheap fingerprint of addresses, counts, fill type and plane; the triangles' contents aren't
// compared. An edit that leaves all of these alone goes unnoticed unless the generation moves on,
// which is why that is included.
ToolingModeRenderer::Signature ToolingModeRenderer::SignatureOf(const MtlPartingSurface& surface)
{
    Signature s;
    const MtlSinglePartingSurface* side = DrawnSide(surface);
    s.lower = side;
    if (side) {
        s.triangles = side->Triangles().data();
        s.triangleCount = side->Triangles().size();
        s.recordCount = const_cast<MtlSinglePartingSurface*>(side)->FieldRecords().size();
    }
    s.applied = surface.appliedFillType;
    for (int i = 0; i < 4; ++i)
        s.plane[i] = surface.plane[i];
    s.generation = g_generation.load();
    return s;
}

void ToolingModeRenderer::ForgetGoneSurfaces(M2dField* field)
{
    // Another field, or a surface of the cached ones gone: the keys of the set stay as long
    // as the set, so a freed surface's address must not find its old stream again.
    bool stale = field != m_field;
    if (!stale && !m_signatures.empty()) {
        // The addresses are compared and not followed, since a remembered surface may already be
        // freed.
        std::set<const MtlPartingSurface*> live;
        for (MtlPartingSurface& s : field->RootPartingSurfaces().Surfaces())
            live.insert(&s);
        for (const auto& entry : m_signatures)
            stale = stale || !live.count(entry.first);
    }
    // Discard resets the field to null, so the new one has to be stored after it.
    if (stale) {
        Discard();
        m_field = field;
    }
}

// Draws one surface through its kept stream and rebuilds that stream first if the signature has
// changed. The state it sets, such as the light and both face colours, stays on; Draw restores it
// at the end of the frame.
void ToolingModeRenderer::DrawSurface(IVRender* renderer, MtlPartingSurface* surface, uint32_t colour,
                                      bool transparent)
{
    renderer->lighting = true;
    renderer->ApplyLightingSwitch();
    // A parting surface is seen from above and below.
    if (!renderer->twoSided) {
        renderer->twoSided = true;
        renderer->ApplyFaceMode();
    }
    renderer->SetMaterialColor(colour);
    // Its underside, which the top view sees of a surface the field keeps clockwise, in the
    // same colour: the back material is otherwise the view's (flipped triangles' red).
    renderer->SetBackMaterialColor(colour);
    m_surfaces->lineColour = colour;
    const Signature now = SignatureOf(*surface);
    auto known = m_signatures.find(surface);
    // Only a known surface with a different signature is rebuilt here. One seen for the first time
    // is left to the container's Draw below.
    if (known != m_signatures.end() && !(known->second == now))
        m_surfaces->CreateStream(renderer, surface);
    // Read before drawing, so that `m_fills` counts the draws that had to fill a stream and
    // `m_draws` counts them all.
    const bool wasFilled = m_surfaces->GetStream(surface) && m_surfaces->GetStream(surface)->HasData();
    // The colour isn't part of the signature: a surface that becomes the current one is recoloured
    // without being rebuilt.
    if (IIVVertexStream<IVVertexPN>* stream = m_surfaces->GetStream(surface))
        stream->wireColour = colour;
    if (transparent)
        renderer->BeginTransparency(false);
    m_surfaces->Draw(renderer, surface, false);
    ++m_draws;
    if (transparent)
        renderer->EndTransparency();
    if (!wasFilled)
        ++m_fills;
    m_signatures[surface] = now;
}

void ToolingModeRenderer::Draw(CorvanCore::IRenderingContext* context, const ToolingScene& scene,
                               const ToolingColours& colours)
{
    IVRender* renderer = context ? context->GetRenderer() : nullptr;
    if (!renderer)
        return;
    // The steps below change light, face mode and colours freely. The saved state is put back at
    // the end, followed by the lighting switch.
    IVRenderState saved;
    renderer->GetState(saved);
    {
        // Everything in this block is drawn in the main part's coordinates. The matrix goes when
        // the block ends, before DrawDraftedWalls, which applies each cavity part's own
        // transformation.
        std::unique_ptr<CorvanCore::ScopedModelMatrix> model;
        if (scene.part)
            model = std::make_unique<CorvanCore::ScopedModelMatrix>(context, scene.part->GetTransformation());
        if (scene.stage == kDraftStage && scene.part && GetOrCreateToolingInformation(scene.part)) {
            DrawDraftColouring(renderer, scene, colours);
            DrawTriangleEdges(renderer, scene);
        }
        DrawPartingGeometry(context, scene, colours);
    }
    if (scene.stage == kDraftStage)
        DrawDraftedWalls(context, scene);
    renderer->RestoreState(saved);
    renderer->ApplyLightingSwitch();
}

// Goes from the background to the foreground: the other surfaces, the current one, the borders,
// then the range, chord and direction. The cavities stage and a quotation that holds the geometry
// back show none of this.
void ToolingModeRenderer::DrawPartingGeometry(CorvanCore::IRenderingContext* context, const ToolingScene& scene,
                                              const ToolingColours& colours)
{
    if (!scene.field || scene.stage == kCavitiesStage || scene.quotationHolds)
        return;
    IVRender* renderer = context->GetRenderer();
    M2dField* field = scene.field;
    // Has to come before the first DrawSurface, which looks streams up by surface address.
    ForgetGoneSurfaces(field);
    MtlPartingSurfaceList& list = field->RootPartingSurfaces();
    MtlPartingSurface* current = list.Current();
    if (!current)
        return;
    // A display value of 2 shows all surfaces and 1 just the current one. The current surface is
    // drawn last, in its own colour.
    if (scene.surfaceDisplay == 2)
        for (MtlPartingSurface& s : list.Surfaces())
            if (&s != current)
                DrawSurface(renderer, &s, colours.planeNormal, scene.transparent);
    if (scene.surfaceDisplay == 1 || scene.surfaceDisplay == 2)
        DrawSurface(renderer, current, colours.planeActive, scene.transparent);

    // As with the surfaces, 2 stands for all and 1 for the current one. The current border is in
    // the common group too and is then drawn again with its range or split colours.
    if (scene.borderDisplay == 2) {
        Lines all;
        for (const MtlPartingSurface& s : list.Surfaces())
            AddBorder(all, s);
        all.Draw(renderer, colours.lineNormal, scene.showRange);
    }
    if (scene.borderDisplay == 1 || scene.borderDisplay == 2) {
        if (scene.splitMode)
            DrawSplitBorder(renderer, *current, colours, scene.showRange);
        else
            DrawSelectionBorder(renderer, *current, colours, scene.showRange, scene.showRangeExtra);
    }
    if (current->joined && scene.splitMode)
        DrawSplitChord(renderer, *current);
    if (current->joined && scene.showRange)
        DrawRangeMarkers(context, scene, *current);
    if (scene.pickingHeight) {
        Lines picked;
        AddBorder(picked, *current);
        picked.Draw(renderer, kPickedBorderColour, false);
    }
    if (scene.showDirection) {
        // Flat strokes in their own colours: the surfaces leave the light on.
        renderer->lighting = false;
        renderer->ApplyLightingSwitch();
        DrawDirectionIndicator(context, Sweep());
    }
    // Runs at the end of each drawing that gets this far while the automatic projection window is
    // visible.
    if (scene.validateProjection)
        scene.validateProjection();
}

// Rebuilds the picks from this frame's view before drawing them, so the markers follow rotation
// and zoom. DrawRangeOverlay is the flat counterpart for when `showRange` is off.
void ToolingModeRenderer::DrawRangeMarkers(CorvanCore::IRenderingContext* context, const ToolingScene& scene,
                                           MtlPartingSurface& current)
{
    const CorvanCore::ViewPoint* viewPoint = context->GetViewPoint();
    if (!scene.rangePicks || !viewPoint)
        return;
    const int32_t size = BuildRangePicks(*scene.rangePicks, current, scene.part, *viewPoint);
    DrawPartingLineMarkers3D(context->GetRenderer(), *scene.rangePicks, size, scene.rangeMarkersFull,
                             scene.rangeInRed);
}

// True when the stream can be replayed as it is: it exists and has data, was built for an equal
// key, and each tracker it watches is still registered and unchanged.
template <class Key, class V> bool ToolingModeRenderer::KeptDrawing<Key, V>::Current(const Key& now)
{
    if (!stream || !stream->HasData() || !(now == key))
        return false;
    // A slot whose tracker went with its mesh, marking or fixer follows nothing any more.
    for (size_t i = 0; i < slots.GetCount(); ++i)
        if (!slots[i].IsRegistered())
            return false;
    return slots.CheckEntriesUpToDate();
}

// Prepares for a rebuild: drops the old stream, stores the key and watches the given trackers.
// Null trackers are passed over, so callers can list optional ones directly. The caller then fills
// a new stream and finishes with ValidateAll on the slots.
template <class Key, class V>
void ToolingModeRenderer::KeptDrawing<Key, V>::Renew(const Key& now, std::initializer_list<MChangeTracker*> trackers)
{
    stream.reset();
    key = now;
    slots.Clear();
    for (MChangeTracker* tracker : trackers)
        if (tracker)
            slots.AddSlot(tracker);
}

void ToolingModeRenderer::DrawDraftColouring(IVRender* renderer, const ToolingScene& scene,
                                             const ToolingColours& colours)
{
    // `scene.part` is used unchecked; Draw calls this only when there is a part.
    MStlBase* mesh = scene.part->GetStl();
    if (!mesh)
        return;
    MRuzIvoerOperator* fixer = FixerOf(mesh);
    const MStlPreviewTriangleList* overlay = fixer ? &fixer->GetPreviewTriangles() : nullptr;
    const bool overlayHasTriangles = overlay && overlay->count > 0;
    // The cavity parts show the band only while their display is on.
    bool selectable = scene.draft && scene.draft->flagA;
    // Part 1 belongs to the lower side and part 2 to the upper. With `doLower` off, for example,
    // part 1 loses its selectable colour while the main part keeps it.
    if (scene.tooling && scene.draft) {
        if (scene.part == scene.tooling->GetPart(1) && !scene.draft->doLower)
            selectable = false;
        if (scene.part == scene.tooling->GetPart(2) && !scene.draft->doUpper)
            selectable = false;
    }
    CorvanCore::StlMarking* marking = scene.part->GetMarking();
    // Holds what the colours depend on beyond the watched trackers: the objects' identities, the
    // two generations, the switches and the colours baked into the vertices. A new input to
    // DraftShading has to be added here or to the trackers, or old colours would be replayed.
    const ColouringKey key{renderer,
                           mesh,
                           marking,
                           fixer,
                           scene.draft,
                           scene.draft ? scene.draft->Generation() : 0,
                           ToolingDataGeneration(),
                           selectable,
                           scene.draft && scene.draft->flagB,
                           scene.materialColour,
                           colours.draftSelectable};
    // Set ahead of the check, because a replayed stream needs the light just as a new one does.
    renderer->lighting = true;
    renderer->ApplyLightingSwitch();
    // The colours are worked out once and the stream replayed on every frame until one of
    // their inputs changes: the triangles (their points, normals, visibility and classes),
    // the marks, the fixer's overlay, the draft's settings and candidates, an undo.
    if (m_colouring.Current(key)) {
        m_colouring.stream->Render();
        return;
    }
    m_colouring.Renew(key, {&mesh->GetTracker(TrackGeometry), &mesh->GetTracker(TrackTopology),
                            &mesh->GetTracker(TrackPoints), &mesh->GetTracker(TrackVisibility),
                            &mesh->GetTracker(TrackTriangleKinds), marking ? &marking->GetTracker() : nullptr,
                            fixer ? &fixer->GetPreviewTracker() : nullptr});
    ++m_colouringBuilds;
    const DraftShading shading{scene, colours, marking, overlayHasTriangles, selectable};
    m_colouring.stream.reset(CreateVertexStream<IVVertexPNC>(renderer, false, false));
    // Nothing is drawn then, and the next frame tries again, since Current fails without a stream.
    if (!m_colouring.stream)
        return;
    IIVVertexStream<IVVertexPNC>& stream = *m_colouring.stream;
    const auto add = [&](const MStlTriangle* t, bool firstPass) {
        if (shading.Skip(t, firstPass))
            return;
        AddColouredTriangle(stream, t, shading.Colour(t, firstPass));
    };
    stream.BeginTriangles();
    // First the part's own triangles, then the preview's. With two marked triangles and three in
    // the preview, the two are skipped and the three are added in green.
    mesh->ForEachTriangle([&](MStlTriangle* t) { add(t, true); });
    if (overlayHasTriangles)
        for (auto* node = overlay->head; node; node = node->next)
            add(&node->value, false);
    // Ending a kept stream draws it.
    stream.End();
    // Comes after both passes, so that later changes are measured against what the stream now
    // contains.
    m_colouring.slots.ValidateAll();
}

// Draws the outlines over the coloured triangles. A transparent part gets none.
void ToolingModeRenderer::DrawTriangleEdges(IVRender* renderer, const ToolingScene& scene)
{
    MStlBase* mesh = scene.part->GetStl();
    if (!mesh || scene.transparent)
        return;
    MRuzIvoerOperator* fixer = FixerOf(mesh);
    const bool overlayHasTriangles = fixer && fixer->GetPreviewTriangles().count > 0;
    CorvanCore::StlMarking* marking = scene.part->GetMarking();
    // The same condition under which DraftShading::Skip drops marked triangles, so edges aren't
    // drawn around faces that the preview replaces.
    const bool skipMarked = overlayHasTriangles && marking;
    const auto begin = [&] {
        renderer->lighting = false;
        renderer->ApplyLightingSwitch();
        renderer->SetMaterialColor(scene.materialColour);
    };
    // The triangles' edges: gathered once and replayed on every frame until one of their
    // inputs changes. A part without edges draws nothing, and leaves the light as it was.
    const EdgesKey key{renderer, mesh, marking, skipMarked};
    if (m_edges.Current(key)) {
        begin();
        // The material colour is missing from the key because it is set anew on each replay;
        // changing it needs no rebuild.
        m_edges.stream->wireColour = scene.materialColour;
        m_edges.stream->Render();
        return;
    }
    // The marks are watched only when they decide which edges are drawn. Otherwise marking
    // triangles doesn't cost a rebuild.
    m_edges.Renew(key, {&mesh->GetTracker(TrackGeometry), &mesh->GetTracker(TrackTopology),
                        &mesh->GetTracker(TrackPoints), &mesh->GetTracker(TrackVisibility),
                        skipMarked ? &marking->GetTracker() : nullptr});
    ++m_edgeBuilds;
    const auto drawn = [&](const MStlTriangle* t) {
        return t->IsVisible() && !(skipMarked && marking->IsMarked(t));
    };
    // An edge two drawn triangles share is drawn once, by the one first in memory: the same
    // lines, half as many for the rasteriser. Only where the mesh keeps its fans, which the
    // neighbour look-up walks; elsewhere every triangle draws its three.
    const bool fans = mesh->GetKeepFans();
    // std::less orders any two pointers consistently, which a bare `<` on unrelated objects
    // doesn't promise.
    const std::less<const MStlTriangle*> before;
    bool opened = false;
    mesh->ForEachTriangle([&](MStlTriangle* t) {
        if (!drawn(t))
            return;
        // The stream and the unlit state are set up at the first drawn triangle, so that a part
        // with none leaves the renderer alone.
        if (!opened) {
            opened = true;
            begin();
            m_edges.stream.reset(CreateVertexStream<IVVertexP>(renderer, false, false));
            if (m_edges.stream) {
                m_edges.stream->wireColour = scene.materialColour;
                m_edges.stream->BeginLines();
            }
        }
        if (!m_edges.stream)
            return;
        IVVertexP p[3];
        for (int k = 0; k < 3; ++k)
            p[k] = IVVertexP{{float(t->points[k]->x), float(t->points[k]->y), float(t->points[k]->z)}};
        for (int k = 0; k < 3; ++k) {
            // Of two drawn neighbours A and B, with A first in memory, A draws the shared edge and
            // B skips it. If A is hidden or a skipped marked triangle, B draws the edge itself, so
            // the outline has no gaps.
            if (fans)
                if (const MStlTriangle* n = t->GetNeighbourAcrossEdge(k, false); n && before(n, t) && drawn(n))
                    continue;
            // Edge k runs from corner k to the next one, and edge 2 closes the triangle from
            // corner 2 to corner 0.
            m_edges.stream->AddLine(p[k], p[(k + 1) % 3]);
        }
    });
    // Ending a kept stream draws it.
    if (m_edges.stream)
        m_edges.stream->End();
    m_edges.slots.ValidateAll();
}

// Tells whether a triangle leans from the z axis by the given draft angle, judged in the part's
// own coordinates. The normal is worked out from the points; the stored one isn't consulted.
bool IsDraftedWall(const MStlTriangle& t, double degrees)
{
    // Written as a negation so that NaN is turned away together with zero and negative angles.
    if (!(degrees > 0) || !t.points[0] || !t.points[1] || !t.points[2])
        return false;
    const double ax = double(t.points[1]->x) - t.points[0]->x, ay = double(t.points[1]->y) - t.points[0]->y,
                 az = double(t.points[1]->z) - t.points[0]->z;
    const double bx = double(t.points[2]->x) - t.points[0]->x, by = double(t.points[2]->y) - t.points[0]->y,
                 bz = double(t.points[2]->z) - t.points[0]->z;
    const double nx = ay * bz - az * by, ny = az * bx - ax * bz, nz = ax * by - ay * bx;
    // The horizontal share of the normal. It is zero for level faces and for triangles without
    // area, which are no walls.
    const double across = std::hypot(nx, ny);
    if (across == 0)
        return false;
    // The wall's lean from the pull is its normal's rise above the horizontal.
    const double lean = std::atan2(std::fabs(nz), across) * 180 / 3.14159265358979323846;
    // The tolerance grows with the angle: for 3 degrees it is 0.05 + 0.015 = 0.065, so leans from
    // 2.935 to 3.065 pass. A normal of (1, 0, 0.0524) leans by about 3.0 degrees and is accepted.
    // The absolute z above makes walls leaning either way count.
    return std::fabs(lean - degrees) <= 0.05 + 0.005 * degrees;
}

// Goes through the two cavity parts and draws in one colour those of their visible triangles that
// IsDraftedWall accepts. It runs outside the main part's model matrix.
void ToolingModeRenderer::DrawDraftedWalls(CorvanCore::IRenderingContext* context, const ToolingScene& scene)
{
    if (!scene.tooling || !scene.draft || !scene.draft->showDrafted)
        return;
    IVRender* renderer = context->GetRenderer();
    // The walls lie on faces the cavity draws too and meet the part's edges at the rim. A
    // back-end that offsets depths (OpenGL) would put the faces behind those edges and hide
    // the walls there: they are pulled one step towards the viewer instead, so that they
    // show where they touch what is drawn at their place, as the software back-end shows them.
    const RenderMode offset = renderer->SetRenderMode(true, 2);
    // Side 0 is part 1 and follows `doLower`; side 1 is part 2 and follows `doUpper`.
    for (int side = 0; side < 2; ++side) {
        CorvanCore::Part* part = scene.tooling->GetPart(side + 1);
        MStlBase* mesh = part ? part->GetStl() : nullptr;
        if (!mesh || !part->IsVisible() || !(side == 0 ? scene.draft->doLower : scene.draft->doUpper))
            continue;
        std::unique_ptr<IIVVertexStream<IVVertexPNC>> stream(CreateVertexStream<IVVertexPNC>(renderer, true, false));
        // Leaves the loop and not the function, so that the render mode is still put back below.
        if (!stream)
            break;
        // Lasts for one pass of the loop, so each part is drawn under its own transformation.
        CorvanCore::ScopedModelMatrix model(context, part->GetTransformation());
        renderer->lighting = true;
        renderer->ApplyLightingSwitch();
        stream->BeginTriangles();
        mesh->ForEachTriangle([&](MStlTriangle* t) {
            if (!t->IsVisible() || !IsDraftedWall(*t, scene.draft->draftAngle))
                return;
            AddColouredTriangle(*stream, t, kDraftedWallColour);
        });
        stream->End();
    }
    renderer->ExchangeRenderMode(offset);
}

// Collects in one value what a frame needs, so the drawing code doesn't query pages or windows.
// Whatever can't be found keeps the scene's defaults; without a document or its tooling data the
// whole scene is default. It holds plain pointers into live objects and is meant for the frame at
// hand.
ToolingScene GatherToolingScene()
{
    ToolingScene scene;
    CCorvanDoc* document = CCorvanDoc::GetCurrent();
    MToolingGlobal* tooling = document ? document->GetToolingGlobal() : nullptr;
    if (!tooling)
        return scene;
    scene.tooling = tooling;
    scene.stage = tooling->GetMode();
    scene.part = tooling->GetMainPart();
    scene.draft = document->GetToolingDraft();
    // Any other workflow step holds the geometry back. A document without quotation data keeps the
    // default.
    if (const MPricoraData* quotation = document->GetQuotationData())
        scene.quotationHolds = quotation->workflowStep != kQuotationShowsGeometry;
    // The field and the display choices come from the page's state, and only while it is attached.
    // Otherwise the field isn't set here, and the drawing functions stop at a null field.
    if (CToolPageMouldPartingPlanes* page = CToolPageMouldPartingPlanes::Instance()) {
        PartingPlanesState& state = page->State();
        if (state.IsAttached()) {
            scene.field = state.Field();
            scene.surfaceDisplay = state.SurfaceDisplay();
            scene.borderDisplay = state.BorderDisplay();
            scene.showRange = state.showRange;
            scene.showRangeExtra = state.showRangeExtra;
            scene.splitMode = page->InSplitMode();
            auto* mice = dynamic_cast<MMouseManagerBase*>(CorvanCore::IMouseManager::GetInstance());
            scene.rangePicks = &RangePicks();
            // The markers are full if the page asks for it at all times or if the parting-line
            // mouse mode is the active one.
            scene.rangeMarkersFull = state.showRangeAlways ||
                                     (mice && mice->GetActiveModeIndex() == MMouseTooling3D::kModeIndex);
            scene.rangeInRed = !scene.splitMode;
        }
    }
    if (auto* frame = dynamic_cast<CMainFrame*>(AfxGetMainWnd())) {
        if (auto* horizontal = dynamic_cast<CDlgMouldPartingPlanesHorizontal*>(
                frame->GetToolWindow(FrameToolWindow::PartingPlanesHorizontal)))
            scene.pickingHeight = horizontal->m_hWnd && horizontal->IsEditing();
        // The window handle is tested before IsWindowVisible, which needs an existing window.
        if (auto* projection = dynamic_cast<CDlgPartingPlaneAutomaticProjection*>(
                frame->GetToolWindow(FrameToolWindow::AutomaticProjection));
            projection && projection->m_hWnd && projection->IsWindowVisible()) {
            scene.validateProjection = [projection] { projection->Validate(); };
            // Overrides the value the page set above, so this block has to come after the page's.
            scene.rangeInRed = false;
        }
        scene.showDirection = ProjectionAngleWindowShown();
    }
    if (scene.part)
        if (CorvanCore::PartMaterial* material = CorvanCore::GetOrCreatePartMaterial(*scene.part)) {
            scene.transparent = material->IsTransparent();
            scene.materialColour = ColorToColorref(material->GetColor());
        }
    return scene;
}

// Draws the range markers flat, on the device context, when the page's `showRange` is off. With it
// on, DrawRangeMarkers draws them in 3D, so a frame doesn't show both.
void DrawRangeOverlay(CorvanCore::IRenderingContext* context, CorvanCore::DataSet*)
{
    CDC* dc = context ? context->GetDC() : nullptr;
    const CorvanCore::ViewPoint* viewPoint = context ? context->GetViewPoint() : nullptr;
    if (!dc || !viewPoint || MainFrameHooks::FrameHost().GetModule() != kToolingModule)
        return;
    const ToolingScene scene = GatherToolingScene();
    if (!scene.field || scene.stage == ToolingModeRenderer::kCavitiesStage || scene.quotationHolds ||
        scene.showRange || !scene.rangePicks)
        return;
    MtlPartingSurface* current = scene.field->RootPartingSurfaces().Current();
    if (!current || !current->joined)
        return;
    // The returned marker size is of use to the 3D markers only; what counts here is that the
    // picks are refreshed for this view.
    BuildRangePicks(*scene.rangePicks, *current, scene.part, *viewPoint);
    DrawPartingLineMarkers(dc->m_hDC, *scene.rangePicks, scene.rangeMarkersFull);
}

void DrawToolingLayer(CorvanCore::IRenderingContext* context, CorvanCore::DataSet*)
{
    // Lives while the tooling module is the active one. The first call under another module
    // destroys it and its streams, and a later return starts with empty ones.
    static std::unique_ptr<ToolingModeRenderer> owned;
    if (MainFrameHooks::FrameHost().GetModule() != kToolingModule) {
        owned.reset();
        return;
    }
    if (!owned)
        owned = std::make_unique<ToolingModeRenderer>();
    // Other contexts draw nothing here but keep the renderer and its streams alive.
    if (context && context->Is3D())
        owned->Draw(context, GatherToolingScene(), ToolingColours::FromPreferences());
}

void InstallToolingRenderer()
{
    using Draw = void (*)(CorvanCore::IRenderingContext*, CorvanCore::DataSet*);
    std::vector<FrameLayer>& layers = CCorvanView::FrameLayers().layers;
    // The layer's function pointer shows that the installation was done before. A second call
    // returns here, ahead of the code below that would otherwise wrap the mouse-mode layer twice
    // and add the hook again.
    for (const FrameLayer& layer : layers)
        if (const Draw* target = layer.target<Draw>(); target && *target == &DrawToolingLayer)
            return;
    layers.emplace_back(&DrawToolingLayer);
    // The range's markers under the point the parting-line mode hovers, whatever else the
    // mouse-mode layer draws after them.
    FrameLayer& mouseMode = CCorvanView::FrameLayers().mouseMode;
    // The previous layer is copied into the lambda before the assignment replaces it, so it still
    // runs, after the markers. It may be empty, hence the test before the call.
    mouseMode = [after = mouseMode](CorvanCore::IRenderingContext* context, CorvanCore::DataSet* set) {
        DrawRangeOverlay(context, set);
        if (after)
            after(context, set);
    };
    // Looks the renderer up at the time of the call instead of capturing it, because
    // DrawToolingLayer creates and destroys it as the module changes.
    CCorvanView::Hooks().renderingDataDiscarded.emplace_back([] {
        if (ToolingModeRenderer* renderer = ToolingModeRenderer::Current())
            renderer->Discard();
    });
}

} // namespace ToolingDesign
