// Gap solids, angled prisms, volume outlines, cone items and the wall thickness pass of a
// support surface.
#include "support/meshes/SurfaceSolids.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <utility>
#include <vector>
#include "common/MInternalUnits.h"
#include "kernel/mesh/core/MStlBase.h"
#include "kernel/mesh/elements/MStlElements.h"
#include "kernel/mesh/features/MStlSurfaceBorder.h"
#include "kernel/mesh/regions/MStlMarkTriangles.h"
#include "kernel/modelling/MStlBorderFiller.h"
#include "kernel/modelling/profilecut/MCutProfile.h"
#include "kernel/repair/holes/MStlBaseOperatorHolefiller.h"
#include "support/MSupport.h"
#include "support/MSupportSurface.h"
#include "support/SupportCone.h"
#include "support/SupportMeshItems.h"
#include "support/SupportPlane.h"
#include "support/SupportRebuild.h"
#include "support/SupportStlExport.h"
#include "support/profile/AngledTransform.h"
#include "support/surface/ContourPlanes.h"
#include "support/surface/SurfaceRegions.h"

namespace {

constexpr double kPi = 3.14159265358979323846;

void ClearMarking(MStlBase& mesh)
{
    IStlMarkTriangles& marking = mesh.GetMarking();
    mesh.ForEachTriangle([&](MStlTriangle* t) { marking.Unmark(t); });
}

double SignedVolume(MStlBase& mesh)
{
    double v = 0.0;
    mesh.ForEachTriangle([&](MStlTriangle* t) { v += t->GetSignedVolumeAbove(0); });
    return v;
}

void InvertAll(MStlBase& mesh)
{
    mesh.ForEachTriangle([](MStlTriangle* t) { t->Invert(0); });
}

int32_t PlatformOf(const MSupportSurface& s)
{
    return s.owner ? s.owner->platformHeight : MSupport::kDefaultPlatformHeight;
}

bool ShiftsOrDrafts(const MSupportSurface& s)
{
    const SupportAngulatedParameters& a = s.parameters.angulation;
    return a.Enabled && (a.ShiftX != 0 || a.ShiftY != 0 || a.DraftX != 0 || a.DraftY != 0);
}

// The offset of the type's own walls from the border, which the gap keeps clear too.
int32_t TypeOffsetOf(const MSupportSurface& s)
{
    const SupportBuildParameters& p = s.parameters;
    switch (s.supportType) {
    case 3:
        return p.point.Offset;
    case 7:
        return p.web.Offset;
    case 8:
        return p.block.Offset;
    case 9:
        return p.contour.Offset;
    case 2:
    case 5:
    case 6:
        return s.LineParameters().Offset;
    case 12:
        return p.combined.LineOn ? p.line.Offset : p.combined.BlockOn ? p.block.Offset : 0;
    default:
        return 0;
    }
}

// The two triangles of the wall from segment (a, b) at height `za` down to segment (c, d)
// at `zc` (c under a, d under b).
void AddWall(MStlBase& mesh, const double a[2], const double b[2], double za, const double c[2], const double d[2],
             double zc)
{
    // Shifts and drafts come from stored parameters and may carry a corner out of range.
    const auto in = [](double v) { return SupportTruncate(v); };
    const int32_t A[3] = {in(a[0]), in(a[1]), in(za)};
    const int32_t B[3] = {in(b[0]), in(b[1]), in(za)};
    const int32_t C[3] = {in(c[0]), in(c[1]), in(zc)};
    const int32_t D[3] = {in(d[0]), in(d[1]), in(zc)};
    mesh.AddTriangle(C, A, D);
    mesh.AddTriangle(D, A, B);
}

// The closed contour turned to start at its first point reached by a step of more than 2
// units in x, so that no contour starts in the middle of a run along y.
void RestartAtStepInX(CONTOUR& c)
{
    const int32_t n = c.count;
    if (!c.closed || n < 2)
        return;
    for (int32_t i = 0; i < n; ++i) {
        const int32_t before = (i + n - 1) % n;
        if (std::llabs(int64_t(c.points[i].x) - c.points[before].x) > 2) {
            std::rotate(c.points, c.points + i, c.points + n);
            return;
        }
    }
}

} // namespace

uint8_t CutSupportBlock(MSupportSurface& s, const std::function<void(MCutProfile&)>& addContours,
                        const SupportBlockCut& cut, std::unique_ptr<MStlBase>& result)
{
    result.reset();
    MSupport* support = s.owner;
    if (!support || !support->mesh)
        return 1;
    MStlBase& part = *support->mesh;
    // The cut reads the surface from the part's marking, which is the user's selection
    // otherwise: it is set aside here and put back after.
    IStlMarkTriangles& marking = part.GetMarking();
    std::vector<std::pair<MStlTriangle*, uint8_t>> userMarks;
    part.ForEachTriangle([&](MStlTriangle* t) {
        if (const uint8_t m = marking.GetMarks(t))
            userMarks.emplace_back(t, m);
    });
    ClearMarking(part);
    for (MStlTriangle* t : s.triangles)
        marking.Mark(t);
    uint8_t code = 1;
    {
        MCutProfile profile;
        addContours(profile);
        profile.blockFloor = cut.floor;
        profile.downFacingOffset = cut.lowerGap;
        profile.upFacingDrop = cut.upperDrop;
        profile.angleFactor = cut.angleFactor;
        profile.maxAngle = cut.maxAngle;
        profile.sourceMesh = &part;
        profile.workingMesh = new MStlBase();
        profile.workingMesh->CopyFrom(part);
        // A copy of the part brings a copy of its support along; neither the work mesh nor
        // the block may carry one (it would outlive nothing and cost a copy per rebuild).
        SupportAttachment::Remove(profile.workingMesh, nullptr);
        profile.ownsWorkingMesh = true;
        profile.operation = MCutProfile::OPERATION_SUPPORT_BLOCK;
        code = profile.Execute();
        if (code == 0 && profile.insidePart) {
            result.reset(profile.insidePart);
            profile.insidePart = nullptr;
        }
    }
    ClearMarking(part);
    for (const auto& [t, m] : userMarks)
        marking.SetMarks(t, m);
    if (result) {
        SupportAttachment::Remove(result.get(), nullptr);
        ClearMarking(*result);
    }
    return code;
}

int CapContoursAtHeight(MStlBase& mesh, int32_t height)
{
    MStlSurfaceBorderBadEdges& border = mesh.GetSurfaceBorder(true);
    MStlBorderFiller filler;
    filler.SetMesh(&mesh);
    filler.ResetBorder();
    int filled = 0;
    for (const MStlSurfaceBorderContour* c = border.GetFirst(); c; c = c->next) {
        bool level = c->GetCount() >= 3;
        const MStlContourPoint* q = c->GetFirst();
        for (int32_t i = 0; level && i < c->GetCount(); ++i, q = q->next)
            level = q->point && q->point->z == height;
        if (!level)
            continue;
        filler.AddContour(c, false);
        ++filled;
    }
    if (filled == 0)
        return 0;
    // The border runs against the faces beside it; a fill goes the other way round.
    if (filler.GetBorder())
        filler.GetBorder()->ReverseContours();
    return ExecuteHoleFiller(filler) ? filled : 0;
}

void MakeAngledPrism(MSupportSurface& s, const CONTOUR_LAYER& region)
{
    const AngledTransformation& t = s.angulation;
    const double platform = PlatformOf(s);
    const double low = std::max(platform, t.Bottom);
    const double mid = std::max(low, t.Top);
    const double high = std::max(mid, double(s.box.zmax));
    SupportContourLayer clean;
    CopyContourLayer(&clean.layer, &region);
    CleanContourLayer(clean.layer);
    auto mesh = std::make_unique<MStlBase>();
    for (const CONTOUR* c = clean.layer.head; c; c = c->next) {
        const int32_t n = c->count;
        if (n < 2)
            continue;
        for (int32_t i = 0; i < n; ++i) {
            const CONTOUR_POINT& p = c->points[i];
            const CONTOUR_POINT& q = c->points[(i + 1) % n];
            if (p.x == q.x && p.y == q.y)
                continue;
            const double a[2] = {double(p.x), double(p.y)}, b[2] = {double(q.x), double(q.y)};
            double da[2], db[2];
            AngulationApply(a[0], a[1], low, -1, t, da[0], da[1]);
            AngulationApply(b[0], b[1], low, -1, t, db[0], db[1]);
            if (high != mid)
                AddWall(*mesh, a, b, high, a, b, mid);
            AddWall(*mesh, a, b, mid, da, db, low);
            if (low != platform)
                AddWall(*mesh, da, db, low, da, db, platform);
        }
    }
    mesh->RemoveUnusedPointsAndUpdate(false);
    CapContoursAtHeight(*mesh, SupportTruncate(platform));
    CapContoursAtHeight(*mesh, SupportTruncate(high));
    // The contours may run either way round: the solid faces out.
    if (SignedVolume(*mesh) < 0)
        InvertAll(*mesh);
    mesh->RecalculateNormals(false);
    TakeVolumeCutResult(s, 0, std::move(mesh));
    SupportStlItem& item = *s.meshes.volumeItem;
    item.baseHeight = SupportTruncate(platform);
    const SupportItemContext context{s.owner ? s.owner->mesh : nullptr, &s, s.supportType, &s.parameters};
    // A failed trim leaves the prism as it was rather than an empty mesh in its place.
    if (context.part && BuildSupportStlItem(item, context) != 0)
        item.trimmed.reset();
}

void MSupportSurface::MakeGapSolid(const CONTOUR_LAYER& region, int32_t lowerGap, int32_t upperGap, int32_t variance)
{
    if (ShiftsOrDrafts(*this)) {
        MakeAngledPrism(*this, region);
        return;
    }
    meshes.volumeItem.reset();
    if (!owner || !owner->mesh)
        return;
    SupportBlockCut cut;
    cut.floor = owner->platformHeight;
    cut.lowerGap = lowerGap;
    cut.upperDrop = upperGap;
    // The variance is the extra gap under a face standing on edge, shared out by tilt.
    cut.angleFactor = double(variance) / 90.0;
    cut.maxAngle = kPi / 2;
    std::unique_ptr<MStlBase> block;
    const uint8_t code = CutSupportBlock(
        *this,
        [&region](MCutProfile& profile) {
            for (const CONTOUR* c = region.head; c; c = c->next) {
                if (c->count < 3)
                    continue;
                profile.AddContour();
                for (int32_t i = 0; i < c->count; ++i)
                    profile.AppendPoint(c->points[i].x, c->points[i].y);
            }
        },
        cut, block);
    if (!TakeVolumeCutResult(*this, code, std::move(block)))
        return;
    SupportStlItem& item = *meshes.volumeItem;
    item.baseHeight = owner->platformHeight;
    item.raw->RecalculateNormals(false);
    if (supportType != 15)
        AngulateMesh(*item.raw, angulation);
}

void MSupportSurface::ComputeVolumeLines()
{
    TakeSurfaceOffsets();
    const int32_t least = int32_t(std::trunc(StdBase::MInternalUnits::Get() * 0.005));
    SetTypeOffset(std::max(TypeOffsetOf(*this), least));
    GetRegion(3);
    CONTOUR_LAYER& lines = volumeLines.layer;
    CopyContourLayer(&lines, &regions[3].contours.layer);
    const int32_t w = parameters.gap.InnerGap;
    if (w <= 0 || planes.Empty())
        return;
    MIntBorder outlines;
    for (const auto& p : planes)
        AddPlaneOutline(outlines, *p, double(w), double(w), 0.0, false);
    SupportContourLayer footprints;
    BorderToContourLayer(outlines, &footprints.layer);
    SupportContourLayer united;
    // One plane at a time into the union: the outlines overlap where planes meet.
    for (const CONTOUR* c = footprints.layer.head; c; c = c->next) {
        SupportContourLayer one;
        AddContourCopy(&one.layer, c);
        CombineContourLayers(united.layer, '+', one.layer);
    }
    CombineContourLayers(lines, '-', united.layer);
}

void MSupportSurface::BuildGapVolume()
{
    meshes.volumeItem.reset();
    if (!parameters.gap.Enabled) {
        volumeLines.Clear();
        return;
    }
    // The outline follows the planes, the gap and the surface's place: each build draws it
    // again rather than cut under the one a former build left.
    ComputeVolumeLines();
    MakeGapSolid(volumeLines.layer, parameters.gap.LowerGap, parameters.gap.UpperGap, parameters.gap.Variance);
}

void MSupportSurface::ReadVolumeOutline()
{
    volumeContours.Clear();
    CONTOUR_LAYER& layer = volumeContours.layer;
    std::vector<CONTOUR_POINT> points;
    const auto flush = [&] {
        if (points.empty())
            return;
        CONTOUR* c = new CONTOUR();
        c->outer = 1;
        c->closed = 1;
        ResizeContour(int32_t(points.size()), c);
        std::copy(points.begin(), points.end(), c->points);
        PrependContour(&layer, c);
        points.clear();
    };
    bool inChain = false;
    for (const auto& p : planes) {
        if (p->type == 28) {
            flush();
            inChain = true;
        } else if (p->type != 29) {
            flush();
            inChain = false;
            continue;
        }
        if (inChain)
            points.push_back({p->startX, p->startY});
    }
    flush();
    // Every chain is wanted anticlockwise, however the planes ran.
    for (CONTOUR* c = layer.head; c; c = c->next) {
        RestartAtStepInX(*c);
        if (IsClockwise(c))
            ReverseContour(c);
    }
    ComputeOrientations(&layer);
    UpdateContourLayerBounds(&layer);
}

SupportStlItem* MSupportSurface::AddConeItem(const SupportCone& cone)
{
    SupportStlItem* item = meshes.AddItem();
    item->baseHeight = PlatformOf(*this);
    item->raw = std::make_unique<MStlBase>();
    if (cone.preview)
        cone.BuildPreviewGraph(*this, *item->raw);
    else
        cone.BuildSolid(*item->raw, this);
    return item;
}

void MSupportSurface::CopyTrianglesTo(MStlBase& mesh) const
{
    for (const MStlTriangle* t : triangles) {
        MStlPoint* p[3];
        for (int k = 0; k < 3; ++k)
            p[k] = mesh.AddPoint(t->points[k]);
        mesh.AddTriangle(p[0], p[1], p[2]);
    }
}

void MSupportSurface::ApplyThickness()
{
    meshes.thicknessItem.reset();
    const SupportThicknessParameters& t = parameters.thickness;
    if (t.ThicknessEnabled) {
        meshes.thicknessItem = std::make_unique<SupportStlItem>();
        SupportStlItem& item = *meshes.thicknessItem;
        item.baseHeight = PlatformOf(*this);
        item.raw = std::make_unique<MStlBase>();
        BuildSurfaceSolidMesh(*item.raw, *this);
        const bool upperThin = t.UpperTeethAreaThickness == 0, lowerThin = t.LowerTeethAreaThickness == 0;
        // Thin walls stay only in the tooth areas that have no thickness of their own.
        const uint32_t keep = (upperThin ? 0x02u : 0u) | (lowerThin ? 0x01u : 0u);
        const auto thin = [keep](PlaneProfile& profile) {
            for (ProfileSpan* span = profile.First(); span;)
                span = (span->marks & keep) ? profile.Next(span) : RemoveSpan(profile, span, true);
        };
        for (const auto& p : planes)
            thin(p->profile);
        for (const auto& g : gussets)
            thin(g->profile);
    }
    ResetStructureRange();
}
