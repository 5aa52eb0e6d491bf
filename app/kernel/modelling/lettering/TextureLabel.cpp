/*
 * Text is laid out flat in a texture's u, v plane, fitted to the area its triangles cover, raised,
 * and bent back onto the surface. BuildTextureLabel runs the steps in their only workable order,
 * and they pass results through the label: the two meshes give the region, the region places the
 * fitted outline, the outline gives the solid in the target mesh, and the texture copy guides the
 * wrap. Fitting also writes the size it found back into the label, so a second build starts from
 * that size.
 */
#include "kernel/modelling/lettering/TextureLabel.h"

#include <algorithm>
#include <climits>
#include <cmath>

#include "kernel/mesh/core/MStlBase.h"
#include "kernel/mesh/features/MStlSurfaceBorder.h"
#include "kernel/mesh/textures/MStlTexture.h"
#include "kernel/mesh/textures/MStlTextureFactory.h"
#include "kernel/modelling/MStlBaseOperator3DTransform2.h"
#include "kernel/modelling/lettering/TextOutline.h"
#include "kernel/modelling/texturing/MStlBaseOperator3DTransform2UV.h"
#include "kernel/polygon2d/M2dBorderOperations.h"
#include "kernel/polygon2d/M2dOffsetter.h"

namespace texture_label_detail {

// The margin the region gets round the textured triangles.
constexpr int32_t kRegionMargin = 1000;
// The wrap onto the surface refines nothing finer than this (internal units).
constexpr double kWrapChordTolerance = 1000000.0;
// The fit ends once a fitting size is within this share of the smallest known not to.
constexpr double kFitCloseEnough = 0.9;
// More halvings than any double can take: a guard, never reached in a sound search.
constexpr int kMostFitTrials = 200;

bool HasPoints(const MIntBorder& border)
{
    // A contour may exist without points, so a non-null head is not enough to call the border
    // filled.
    for (const MIntBorderContour* c = border.head; c; c = c->next)
        if (c->pointCount > 0)
            return true;
    return false;
}

void MoveBorder(MIntBorder& border, int64_t dx, int64_t dy)
{
    for (MIntBorderContour* c = border.head; c; c = c->next) {
        MIntBorderPoint* p = c->head;
        for (uint32_t i = 0; i < c->pointCount; ++i, p = MIntBorderContour::Next(p)) {
            // The sum is formed in 64 bits and clamped, so a far move flattens points against the
            // limit instead of wrapping round.
            p->x = int32_t(std::clamp<int64_t>(p->x + dx, INT32_MIN, INT32_MAX));
            p->y = int32_t(std::clamp<int64_t>(p->y + dy, INT32_MIN, INT32_MAX));
        }
    }
}

// The label's text rendered with its settings into its text outline and centred on the
// region; the offset is kept. False when nothing could be rendered.
bool RenderCentred(TextureLabel& label)
{
    TextOutlineParameters p;
    // No mesh is set, so CreateRaisedText stops at the normalised outline.
    static_cast<TextOutlineSettings&>(p) = label;
    p.text = label.text;
    p.outputBorder = &label.textOutline;
    if (CreateRaisedText(p) != kTextOutlineDone) {
        label.textOutline.DeleteAllContours();
        return false;
    }
    int32_t regionHigh[2], regionLow[2], textHigh[2], textLow[2];
    int64_t regionCentre[2], textCentre[2];
    GetBorderBox(label.region, regionHigh, regionLow, nullptr, regionCentre);
    GetBorderBox(label.textOutline, textHigh, textLow, nullptr, textCentre);
    // A region centred at u = 5000 and a text from 0 to 3000, centred at 1500, give a move of
    // 3500. The stored offsets are clamped to 32 bits, while the move itself uses the full value.
    const int64_t dx = regionCentre[0] - textCentre[0], dy = regionCentre[1] - textCentre[1];
    label.offsetX = int32_t(std::clamp<int64_t>(dx, INT32_MIN, INT32_MAX));
    label.offsetY = int32_t(std::clamp<int64_t>(dy, INT32_MIN, INT32_MAX));
    MoveBorder(label.textOutline, dx, dy);
    return true;
}

// Fitting means that nothing of the text remains once the region is taken away, so notches and
// holes in the region count, not just its box. An empty text passes too, which is why the fitting
// loop asks for points as well.
bool TextFits(const TextureLabel& label)
{
    MIntBorder outside;
    SubtractBorders(label.textOutline, label.region, outside);
    return !HasPoints(outside);
}

} // namespace texture_label_detail

using namespace texture_label_detail;

TextureLabel::TextureLabel() = default;

TextureLabel::~TextureLabel()
{
    // The texture copy lives in the region mesh and goes with it.
    regionTexture = nullptr;
}

void GetBorderBox(const MIntBorder& border, int32_t high[2], int32_t low[2], int64_t* size, int64_t* centre)
{
    low[0] = low[1] = INT_MAX;
    high[0] = high[1] = INT_MIN;
    for (const MIntBorderContour* c = border.head; c; c = c->next) {
        const MIntBorderPoint* p = c->head;
        for (uint32_t i = 0; i < c->pointCount; ++i, p = MIntBorderContour::Next(p)) {
            low[0] = std::min(low[0], p->x), high[0] = std::max(high[0], p->x);
            low[1] = std::min(low[1], p->y), high[1] = std::max(high[1], p->y);
        }
    }
    for (int k = 0; k < 2; ++k) {
        // For an empty border the size is negative (INT_MIN - INT_MAX), so callers that divide by
        // it or compare it should test for points first.
        if (size)
            size[k] = int64_t(high[k]) - low[k];
        if (centre)
            centre[k] = (int64_t(low[k]) + high[k]) / 2;
    }
}

bool PrepareLabelMeshes(TextureLabel& label)
{
    // Cleared first, because the old copy goes with the old region mesh that the next line
    // replaces.
    label.regionTexture = nullptr;
    label.regionMesh = std::make_unique<MStlBase>();
    label.uvMesh = std::make_unique<MStlBase>();
    // Both meshes exist by now, though empty, so the later steps can run and end with an empty
    // region.
    if (!label.texture)
        return false;
    MStlTexture* copy = label.regionMesh->GetTextureFactory().CreateTexture();
    copy->CopyFrom(*label.texture);
    label.regionTexture = copy;
    for (MStlTriangle* t : label.texture->GetTriangles()) {
        float uv[6];
        if (!label.texture->GetTriangleUV(uv, t, false))
            continue;
        MStlPoint* flat[3];
        MStlPoint* solid[3];
        for (int i = 0; i < 3; ++i) {
            // The three u values come first, then the three v values, so corner i is (uv[i], uv[i
            // + 3]). The fractions are cut off.
            flat[i] = label.uvMesh->AddPoint(int32_t(uv[i]), int32_t(uv[i + 3]), 0);
            solid[i] = label.regionMesh->AddPoint(t->points[i]);
        }
        label.uvMesh->AddTriangle(flat[0], flat[1], flat[2]);
        // The mesh may refuse a triangle; the texture copy then gets no coordinates for it.
        if (MStlTriangle* made = label.regionMesh->AddTriangle(solid[0], solid[1], solid[2]))
            copy->AddTriangle(made, uv, false);
    }
    return true;
}

void BuildLabelRegion(TextureLabel& label)
{
    label.region.DeleteAllContours();
    if (!label.uvMesh)
        return;
    // Edges shared by two flattened triangles are inner ones, so the border of the flat mesh
    // outlines the covered area.
    MStlSurfaceBorderBadEdges& outer = label.uvMesh->GetSurfaceBorder(true);
    for (const MStlSurfaceBorderContour* c = outer.GetFirst(); c; c = c->next) {
        // Fewer than three points enclose no area.
        if (c->GetCount() < 3)
            continue;
        MIntBorderContour* into = label.region.AddContour();
        const MStlContourPoint* r = c->GetFirst();
        for (int32_t i = 0; i < c->GetCount() && r; ++i, r = r->next)
            into->AddPoint(nullptr, r->point->x, r->point->y);
    }
    // Material clockwise, holes the other way, crossings and overlaps resolved.
    OrientBorderByNesting(label.region);
    ResolvePolylineSelfIntersections(false, true, label.region);
    if (!HasPoints(label.region))
        return;
    // Growing clockwise material is a move to the left of its travel.
    MIntBorder grown;
    // The negative distance moves contours to the left: a clockwise square from 0 to 5000 grows to
    // -1000 to 6000, while a hole, running the other way, shrinks.
    OffsetBorderWithCornerStyle(nullptr, label.region, grown, -kRegionMargin);
    label.region.CopyFrom(grown);
    if (!label.texture || label.texture->IsWrapMode())
        return;
    // A texture that does not wrap covers one period of its image: the region stays on it.
    const int32_t width = int32_t(std::clamp(std::trunc(label.texture->m_bitmapSize[0]), 0.0, double(INT32_MAX)));
    const int32_t height = int32_t(std::clamp(std::trunc(label.texture->m_bitmapSize[1]), 0.0, double(INT32_MAX)));
    MIntBorder image;
    // An image without width or height leaves the rectangle out, and the intersection below then
    // empties the region.
    if (width > 0 && height > 0) {
        MIntBorderContour* r = image.AddContour();
        r->AddPoint(nullptr, 0, 0);
        r->AddPoint(nullptr, 0, height);
        r->AddPoint(nullptr, width, height);
        r->AddPoint(nullptr, width, 0);
    }
    MIntBorder clipped;
    // Clipped after growing, so the margin cannot carry the region past the image: with a width of
    // 5000 the grown square above ends at 5000 again.
    IntersectBorders(label.region, image, clipped);
    label.region.CopyFrom(clipped);
}

void FitLabelText(TextureLabel& label)
{
    label.textOutline.DeleteAllContours();
    label.offsetX = label.offsetY = 0;
    if (!HasPoints(label.region))
        return;
    if (!RenderCentred(label) || !HasPoints(label.textOutline))
        return;
    bool fits = TextFits(label);
    const bool byHeight = label.height != -1;
    const bool byReference = !byHeight && label.referenceHeight != -1;
    // Growing and shrinking are separate choices, and both need a given height or reference height
    // to scale. With neither, the text keeps its default size and is just clipped.
    if (((fits && label.expandToFit) || (!fits && label.shrinkToFit)) && (byHeight || byReference)) {
        const int32_t startSize = byHeight ? label.height : label.referenceHeight;
        const int32_t startSegment = label.segmentLength;
        int32_t regionHigh[2], regionLow[2], textHigh[2], textLow[2];
        int64_t regionSize[2], textSize[2];
        GetBorderBox(label.region, regionHigh, regionLow, regionSize);
        GetBorderBox(label.textOutline, textHigh, textLow, textSize);
        double low = 0, high = 1;
        if (fits) {
            low = 1;
            high = INFINITY;
            // The text cannot grow past the point where its box fills the region's box on one
            // axis. A region of 4000 x 1000 and a text of 1000 x 500 give ratios of 4 and 2, so
            // high = 2.
            for (int k = 0; k < 2; ++k)
                if (textSize[k] > 0)
                    high = std::min(high, double(regionSize[k]) / double(textSize[k]));
            if (!std::isfinite(high))
                high = 1;
        }
        // `low` is the largest factor known to fit (0 while none is) and `high` the smallest known
        // or assumed not to. The first trial is 0.5 when shrinking, and 1.5 for a growth limit of
        // 2.
        double factor = (low + high) / 2;
        for (int trial = 0; trial < kMostFitTrials; ++trial) {
            // Scaled from the starting size each time, so truncation does not build up over the
            // trials.
            const double size = std::trunc(double(startSize) * factor);
            // The size in use scales; a given height wins over the reference height anyway.
            (byHeight ? label.height : label.referenceHeight) = int32_t(std::min(size, double(INT32_MAX)));
            if (label.scaleSegmentLength)
                label.segmentLength =
                    int32_t(std::clamp(std::trunc(double(startSegment) * factor), 1.0, double(INT32_MAX)));
            // Reached when nothing fits: from a size of 100 the seventh halving gives 100 / 128 =
            // 0.78, which truncates to 0.
            if (size <= 0)
                break;
            // The result may be ignored, because a failed rendering empties the outline and so
            // counts as not fitting.
            RenderCentred(label);
            fits = HasPoints(label.textOutline) && TextFits(label);
            if (fits) {
                // Judged before `low` moves up, on the bracket this trial started from.
                const bool closeEnough = low >= kFitCloseEnough * high;
                low = factor;
                if (closeEnough)
                    break;
                factor = (low + high) / 2;
            } else if (low != 0 && low > kFitCloseEnough * high) {
                // The bracket is narrow but the outline now holds a size that is too large, so the
                // last fitting factor is rendered again and ends the loop. With limits 1 and 2:
                // 1.5 fits, 1.75 fails, 1.625 fits, 1.6875 fails, and 1.625 is repeated and kept.
                high = factor;
                factor = low;
            } else {
                high = factor;
                factor = (low + high) / 2;
            }
        }
    }
    // Done whether or not a fit was sought or found: text that is still too large loses what lies
    // outside the region.
    MIntBorder inside;
    IntersectBorders(label.textOutline, label.region, inside);
    label.textOutline.CopyFrom(inside);
}

bool BuildLabelSolid(TextureLabel& label)
{
    label.extrusionHeight = label.depthHigh - label.depthLow;
    if (!label.targetMesh)
        return false;
    if (!HasPoints(label.textOutline))
        return true;
    // Raised from z = 0 and then shifted: depths of -200 and 300 give a height of 500, and the
    // move by -200 puts the solid between the two.
    if (RaiseTextOutline(label.textOutline, *label.targetMesh, label.extrusionHeight) != kTextOutlineDone)
        return false;
    label.targetMesh->Translate(0, 0, label.depthLow);
    return true;
}

std::shared_ptr<StlUVParameterization> BuildUVParameterization(MStlTexture* texture)
{
    if (!texture || !texture->GetMesh())
        return nullptr;
    MStlBase* mesh = texture->GetMesh();
    auto parameterisation =
        std::make_shared<StlUVParameterization>(HvnMesh::StlBase::Handle::StlConstHandle(mesh));
    mesh->ForEachTriangle([&](MStlTriangle* t) {
        // The layout is u0 u1 u2 v0 v1 v2, regrouped below into one (u, v) pair per corner.
        // Triangles without coordinates in this texture are left out.
        float uv[6];
        if (!texture->GetTriangleUV(uv, t, false))
            return;
        const double corners[3][2] = {{uv[0], uv[3]}, {uv[1], uv[4]}, {uv[2], uv[5]}};
        parameterisation->SetTriangleUV(t, corners);
    });
    return parameterisation;
}

void MapLabelOntoSurface(TextureLabel& label)
{
    if (!label.targetMesh || !label.regionTexture || label.targetMesh->CountTriangles() == 0)
        return;
    const std::shared_ptr<StlUVParameterization> parameterisation = BuildUVParameterization(label.regionTexture);
    if (!parameterisation)
        return;
    // The operators below hold pointers to the context and to each other, so all of these locals,
    // the parameterisation included, must live until Run returns.
    StlUVMappingContext context;
    context.SetDirection(std::make_unique<NormalDirection>());
    context.SetUp(*parameterisation);
    MStlBaseOperator3DTransform2UV wrap(&context);
    // The label's x, y and z are taken unscaled as u, v and the distance along the normal,
    // matching the plane in which the outline was laid out.
    wrap.axisU = {1, 0, 0};
    wrap.axisV = {0, 1, 0};
    wrap.axisN = {0, 0, 1}; // u x v, already of unit length
    wrap.scaleU = wrap.scaleV = wrap.scaleN = 1;
    wrap.toBox = false;
    MStlBaseOperator3DTransform2 bend(&wrap, label.targetMesh);
    bend.SetChordTolerance(kWrapChordTolerance);
    bend.Run();
}

bool BuildTextureLabel(TextureLabel& label)
{
    // The result is not needed here: without a texture the region and the text come out empty, and
    // the later steps cope with that.
    PrepareLabelMeshes(label);
    BuildLabelRegion(label);
    FitLabelText(label);
    // Only this step decides the answer; the wrap that follows reports nothing and returns at once
    // when the target mesh is missing or empty.
    const bool raised = BuildLabelSolid(label);
    MapLabelOntoSurface(label);
    return raised;
}
