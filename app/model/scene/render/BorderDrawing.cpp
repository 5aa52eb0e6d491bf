/*
 * Turns the contours of a border into line segments and draws them in one of two ways. The two
 * ForEachSegment overloads, chosen by the border's type, hide how the points are stored and pass
 * integer end points and a marked flag to a callback. EmitLines feeds these segments to a renderer
 * batch as 3D lines, while EmitThick projects them to the screen and gives them to a drawer with a
 * line width. The public functions only choose the emitter and the colours.
 */
#include "model/scene/render/BorderDrawing.h"

#include <cmath>
#include <memory>

#include "kernel/polygon2d/ContourLayer.h"
#include "kernel/geometry/transforms/MMTransform.h"
#include "kernel/mesh/core/MStlBase.h"
#include "kernel/mesh/features/MStlSurfaceBorder.h"
#include "kernel/mesh/regions/MStlBorder.h"
#include "kernel/mesh/storage/MStlHybrid.h"
#include "model/scene/database/ViewPoint.h"
#include "model/scene/render/Drawers.h"
#include "model/scene/render/RenderingContext.h"
#include "render/RenderFactory.h"
#include "render/mesh/MeshContainers.h"
#include "render/VertexStream.h"

namespace CorvanCore {

namespace {

// Calls f(a, b, marked) with the integer end points of every segment.
template <class F>
void ForEachSegment(const MStlSurfaceBorder* border, F&& f)
{
    MStlBase* mesh = border ? border->GetMesh() : nullptr;
    if (!mesh)
        return;
    MStlHybrid& hybrid = mesh->GetHybrid();
    const MStlStorageState state = hybrid.GetState();
    // For a mesh on disk the walk ends before any contour point is read.
    if (state == MStlStorageState::OnDisk)
        return;
    for (const MStlSurfaceBorderContour* c = border->GetFirst(); c; c = c->next) {
        if (state == MStlStorageState::Standard) {
            const MStlContourPoint* r = c->GetFirst();
            // Both limits matter: on a chain that closes on itself the count ends the walk, and on
            // an open chain the missing next point does.
            for (int i = 0, n = c->GetSegmentCount(); r && r->next && i < n; ++i, r = r->next) {
                const MStlPoint& a = *r->point;
                const MStlPoint& b = *r->next->point;
                f(a.x, a.y, a.z, b.x, b.y, b.z, c->IsMarked());
            }
            continue;
        }
        // Compact: the contour's index run, always closed; no marks there.
        ForEachCompactContourSegment(hybrid.GetCompact(), c, [&f](const MStlCompactPoint& a, const MStlCompactPoint& b) {
            f(a.x, a.y, a.z, b.x, b.y, b.z, false);
        });
    }
}

// Calls f(a, b, marked) for every segment; a closed contour joins its last point back to
// the first. Points that are not on the mesh keep their plane position.
template <class F>
void ForEachSegment(const MStlBorder* border, F&& f)
{
    auto at = [](const MStlBorderPoint& p, int32_t& x, int32_t& y, int32_t& z) {
        // A point tied to the mesh takes the mesh point's current position, not the coordinates
        // stored in the border.
        if (const MStlPoint* q = p.data.point) {
            x = q->x, y = q->y, z = q->z;
        } else {
            // Rounded to the nearest integer before the conversion, halves away from zero: 2.5
            // gives 3 and -2.5 gives -3.
            x = TruncateContourCoordinate(std::round(p.x)), y = TruncateContourCoordinate(std::round(p.y)), z = 0;
        }
    };
    for (const MStlBorderContour* c = border ? border->head : nullptr; c; c = c->next) {
        const uint32_t n = c->pointCount;
        // The test on n keeps the unsigned n - 1 from wrapping round for an empty open contour.
        // Four points give 4 segments closed and 3 open; a single open point gives none.
        const uint32_t segments = c->closed ? n : (n > 0 ? n - 1 : 0);
        const MStlBorderPoint* p = c->head;
        // The closing segment comes from the last point's next pointer leading back to the head;
        // if the chain ends there instead, the walk stops without it.
        for (uint32_t i = 0; i < segments && p && p->next; ++i, p = p->next) {
            int32_t a[3], b[3];
            at(*p, a[0], a[1], a[2]);
            at(*p->next, b[0], b[1], b[2]);
            f(a[0], a[1], a[2], b[0], b[1], b[2], false);
        }
    }
}

uint8_t Byte(float c)
{
    // Adding a half rounds to the nearest step: 0.5 gives 128 and 1.0 gives 255.
    const float v = c * 255.f + 0.5f;
    // The negated test sends NaN to 0 together with negative values, and the upper limit is
    // checked before the cast, because converting a float outside the byte's range is undefined.
    return !(v > 0.f) ? 0 : v >= 255.f ? 255 : uint8_t(v);
}

// The segments as 3D lines in one renderer batch, the end point first.
template <class Border>
void EmitLines(IRenderingContext* context, const Border* border, const float colour[4], const float markedColour[4])
{
    IVRender* renderer = context ? context->GetRenderer() : nullptr;
    if (!renderer || !border)
        return;
    std::unique_ptr<IIVVertexStream<IVVertexPC>> batch(CreateVertexStream<IVVertexPC>(renderer, true, false));
    if (!batch)
        return;
    auto vertex = [](int32_t x, int32_t y, int32_t z, const float* c) {
        // The coordinates go in as the mesh has them; unlike EmitThick, no transformation is
        // applied here.
        return IVVertexPC{{float(x), float(y), float(z)}, {Byte(c[0]), Byte(c[1]), Byte(c[2]), Byte(c[3])}};
    };
    batch->BeginLines();
    // All contours go into the one batch, with the colour stored in each vertex, so marked and
    // unmarked segments can be mixed.
    ForEachSegment(border, [&](int32_t ax, int32_t ay, int32_t az, int32_t bx, int32_t by, int32_t bz, bool marked) {
        const float* c = marked ? markedColour : colour;
        batch->AddLine(vertex(bx, by, bz, c), vertex(ax, ay, az, c));
    });
    batch->End();
}

// The segments projected through the view and the item's transformation, as lines of the
// width through the pass's drawer.
template <class Border>
void EmitThick(IRenderingContext* context, const Border* border, const float colour[4], const float markedColour[4],
               const MMTransformMatrix& transformation, int width)
{
    // The view point is required here because the projection is done in this function and not by
    // the renderer.
    if (!border || !context || !context->GetViewPoint())
        return;
    std::unique_ptr<IDrawer> drawer = CreateContextDrawer(context);
    if (!drawer)
        return;
    MMTransformMatrix toScreen;
    context->GetViewPoint()->GetViewMatrix(toScreen);
    // Combined once for all segments; a point passes through the item's transformation first and
    // the view second.
    toScreen.PostMultiply(transformation, false);
    auto screen = [&toScreen](int32_t x, int32_t y, int32_t z) {
        MMPoint3d<double> s;
        toScreen.Transform(s, MMPoint3d<double>(x, y, z), false);
        // Far off the screen (or behind the camera) the point is held at the range's end.
        return DrawerPoint{TruncateContourCoordinate(std::round(s.x)), TruncateContourCoordinate(std::round(s.y))};
    };
    ForEachSegment(border, [&](int32_t ax, int32_t ay, int32_t az, int32_t bx, int32_t by, int32_t bz, bool marked) {
        // Set for each segment, since the marked flag can change from one contour to the next.
        drawer->SetColor(marked ? markedColour : colour, width);
        drawer->Line(screen(ax, ay, az), screen(bx, by, bz));
    });
    drawer->End();
}

} // namespace

void DrawBorderLines(IRenderingContext* context, const MStlBorder* border, const float colour[4])
{
    // Segments of this border type are always reported as unmarked, so the second colour is never
    // used and the same one is passed twice.
    EmitLines(context, border, colour, colour);
}

void DrawBorderThick(IRenderingContext* context, const MStlBorder* border, const float colour[4],
                     const MMTransformMatrix& transformation, int width)
{
    EmitThick(context, border, colour, colour, transformation, width);
}

void DrawSurfaceBorderLines(IRenderingContext* context, const MStlSurfaceBorder* border, const float colour[4],
                            const float markedColour[4])
{
    EmitLines(context, border, colour, markedColour);
}

void DrawSurfaceBorderThick(IRenderingContext* context, const MStlSurfaceBorder* border, const float colour[4],
                            const float markedColour[4], const MMTransformMatrix& transformation, int width)
{
    EmitThick(context, border, colour, markedColour, transformation, width);
}

} // namespace CorvanCore
