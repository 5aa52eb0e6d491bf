/*
 * Draws the enabled section planes of one item, going by what the context offers. Without a
 * renderer the cut contours and loose segments go to the device context as pen lines; with one,
 * and solid sections on, the cut faces go to a vertex stream as lit triangles. Both paths walk the
 * same first planes of the section data and take their geometry from the item's section info.
 * Lines are moved to screen points here, point by point, while faces stay in mesh coordinates
 * under a model matrix.
 */
#include "model/scene/render/SectionDrawing.h"

#include <cmath>
#include <memory>

#include "base/MMaterial.h"
#include "kernel/geometry/transforms/MMTransform.h"
#include "kernel/polygon2d/ContourLayer.h"
#include "model/scene/core/IPreferences.h"
#include "model/scene/database/SectionData.h"
#include "model/scene/database/ViewPoint.h"
#include "model/scene/items/MStlSectionInfo.h"
#include "model/scene/render/PartRenderer.h"
#include "model/scene/render/Drawers.h"
#include "model/scene/render/RenderState.h"
#include "model/scene/render/RenderingContext.h"
#include "platform/mfc/AfxGdi.h"
#include "render/RenderFactory.h"
#include "render/VertexStream.h"

namespace CorvanCore {

namespace {

// The fifth plane is the last the section tools show; the sixth belongs to the preview.
constexpr int kDrawnPlanes = 5;

// Rounds to nearest and clamps: 0.5 gives 128, anything from 1 up gives 255. The negated test also
// sends NaN to 0, so the cast never sees a value outside the byte's range.
uint8_t RoundedByte(float c)
{
    const float v = c * 255.f + 0.5f;
    return !(v > 0.f) ? 0 : v >= 255.f ? 255 : uint8_t(v);
}

// Cuts the fraction off instead, so 0.5 gives 127 here and 128 in RoundedByte. Only the item's
// diffuse colour goes through it.
uint8_t TruncatedByte(float c)
{
    const float v = c * 255.f;
    return !(v > 0.f) ? 0 : v >= 255.f ? 255 : uint8_t(v);
}

// Placement (for an item with a mesh) and view transformation to a GDI point.
class OverlayPoints {
public:
    OverlayPoints(MStlSectionInfo& info, const ViewPoint& viewPoint)
        : m_placed(info.GetStl() != nullptr), m_placement(info.GetTransformation())
    {
        viewPoint.GetViewMatrix(m_view);
    }
    DrawerPoint operator()(double x, double y, double z) const
    {
        MMPoint3d<double> p(x, y, z);
        // Placement comes first, because the view matrix expects placed coordinates. An item
        // without a mesh skips it and its points are taken as they are.
        if (m_placed)
            m_placement.Transform(p, p, false);
        m_view.Transform(p, p, false);
        return {TruncateContourCoordinate(p.x), TruncateContourCoordinate(p.y)};
    }

private:
    bool m_placed;
    MMTransformMatrix m_placement;
    MMTransformMatrix m_view;
};

} // namespace

void DrawSectionInfo(IRenderingContext* context, MStlSectionInfo& info, const MMaterial& colours,
                     const float* highlight)
{
    if (!context)
        return;
    // No renderer means the overlay pass. The highlight colour matters only there; the faces of a
    // selected item look like any other's.
    if (!context->GetRenderer()) {
        DrawSectionContours(context, info, colours, highlight);
        return;
    }
    const SectionData* sections = info.GetSectionData();
    if (sections && sections->SolidSections)
        DrawSectionFaces(context, info, colours);
}

void DrawSectionContours(IRenderingContext* context, MStlSectionInfo& info, const MMaterial& colours,
                         const float* highlight)
{
    SectionData* sections = info.GetSectionData();
    CDC* dc = context ? context->GetDC() : nullptr;
    // The order of the tests matters: a null context leaves dc null, so the view point is not
    // asked of it.
    if (!sections || !dc || !context->GetViewPoint())
        return;
    DrawerPolyPolyline drawer;
    drawer.SetDeviceContext(dc);
    // The pen selected before the drawer touches the device context, taken now so that it can be
    // put back after the last plane.
    CPen* remembered = CPen::FromHandle(static_cast<HPEN>(::GetCurrentObject(dc->GetSafeHdc(), OBJ_PEN)));
    const OverlayPoints screen(info, *context->GetViewPoint());
    const bool asPart = GetPreference<bool>(L"View/Section", L"m_as_part", false);

    for (int plane = 0; plane < kDrawnPlanes; ++plane) {
        const SectionParameters& section = sections->sections[plane];
        if (!section.Enable)
            continue;
        COLORREF colour;
        // The highlight wins over the preference, and the preference over the plane's own colour.
        if (highlight) {
            colour = RGB(RoundedByte(highlight[0]), RoundedByte(highlight[1]), RoundedByte(highlight[2]));
        } else if (asPart) {
            float r, g, b, a;
            colours.GetDiffuse(r, g, b, a);
            colour = RGB(TruncatedByte(r), TruncatedByte(g), TruncatedByte(b));
        } else {
            colour = RGB(RoundedByte(section.Color.red), RoundedByte(section.Color.green),
                         RoundedByte(section.Color.blue));
        }
        // Pens are 1 and 3 pixels wide, or 3 and 5 with a highlight. The variable `width` below
        // holds the unwidened 1 or 3, so it tells the two pens apart in both cases.
        const int widen = highlight ? 2 : 0;
        CPen thin(PS_SOLID, 1 + widen, colour);
        CPen thick(PS_SOLID, 3 + widen, colour);
        // The drawer keeps a copy of the pen it is given, and a new copy flushes what it
        // holds: the width is only handed over when it changes.
        int width = 1;
        drawer.SetPen(&thin);

        for (const MSliceContour* c = info.GetSectionContours(plane, true).head; c; c = c->next) {
            const int wanted = c->userValue == 's' ? 3 : 1;
            if (wanted != width) {
                drawer.SetPen(wanted == 3 ? &thick : &thin);
                width = wanted;
            }
            // A closed contour of 4 points has 4 segments, the last leading from the fourth point
            // back to the head; an open one has 3. The inner test keeps an empty open contour from
            // wrapping round to a huge unsigned count.
            const uint32_t segments = c->closed ? c->pointCount : (c->pointCount ? c->pointCount - 1 : 0);
            const MSliceContourPoint* p = c->head;
            for (uint32_t k = 0; k < segments; ++k, p = MSliceContour::Next(p)) {
                const MSliceContourPoint* q = MSliceContour::Next(p);
                drawer.Line(screen(p->data.x, p->data.y, p->data.z), screen(q->data.x, q->data.y, q->data.z));
            }
        }
        // Loose segments are drawn thin, whatever kind the last contour was.
        if (width != 1)
            drawer.SetPen(&thin);
        for (const MStlSectionInfo::Segment& s : info.GetSectionSegments(plane))
            drawer.Line(screen(s.first[0], s.first[1], s.first[2]), screen(s.second[0], s.second[1], s.second[2]));
    }
    drawer.RestorePen(remembered);
    drawer.End();
}

void DrawSectionFaces(IRenderingContext* context, MStlSectionInfo& info, const MMaterial& colours)
{
    SectionData* sections = info.GetSectionData();
    IVRender* renderer = context ? context->GetRenderer() : nullptr;
    if (!sections || !renderer)
        return;
    const IVMaterial material = ToRenderMaterial(colours);
    renderer->SetFrontMaterial(material);
    renderer->SetBackMaterial(material);
    // One-sided drawing is enough, since each triangle is submitted once for either side. The flag
    // is set before ApplyFaceMode, which puts it into effect.
    renderer->twoSided = false;
    renderer->ApplyFaceMode();

    for (int plane = 0; plane < kDrawnPlanes; ++plane) {
        const SectionParameters& section = sections->sections[plane];
        if (!section.Enable || !(section.HideFront || sections->SectionsOnly))
            continue;
        const MStlSectionInfo::FaceList& faces = info.GetSectionFaces(plane);
        // Faces are a flat list of corners, three to a triangle, so fewer than three hold nothing
        // to draw.
        if (faces.size() < 3)
            continue;
        // The faces lie in the mesh's coordinates: so does the normal they are lit with.
        double equation[4];
        info.GetSectionPlane(plane, equation);
        const float n[3] = {float(equation[0]), float(equation[1]), float(equation[2])};
        // Lives until the end of this plane's pass, so the batch is both filled and ended while
        // the item's transformation is in place.
        ScopedModelMatrix model(context, info.GetTransformation());
        std::unique_ptr<IIVVertexStream<IVVertexPN>> batch(CreateVertexStream<IVVertexPN>(renderer, true, false));
        if (!batch)
            continue;
        batch->fill = true;
        batch->wire = false;
        batch->BeginTriangles();
        auto vertex = [](const MMPoint3d<double>& p, const float normal[3]) {
            return IVVertexPN{{float(p.x), float(p.y), float(p.z)}, {normal[0], normal[1], normal[2]}};
        };
        const float back[3] = {-n[0], -n[1], -n[2]};
        // Corners a, b, c go out as a, b, c with the reversed plane normal and as a, c, b with the
        // plane normal. Swapping two corners turns the winding, so winding and normal change
        // together. Corners left over after the last full triple are ignored.
        for (size_t i = 0; i + 2 < faces.size(); i += 3) {
            batch->AddTriangle(vertex(faces[i], back), vertex(faces[i + 1], back), vertex(faces[i + 2], back));
            batch->AddTriangle(vertex(faces[i], n), vertex(faces[i + 2], n), vertex(faces[i + 1], n));
        }
        batch->End();
    }
}

} // namespace CorvanCore
