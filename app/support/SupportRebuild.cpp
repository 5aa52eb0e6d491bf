// The rebuilding of support surfaces and of the whole support.
#include "support/SupportRebuild.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <set>
#include <vector>
#include "common/MInternalUnits.h"
#include "common/progress/IStatusCallback.h"
#include "common/progress/MProgress.h"
#include "kernel/mesh/core/MStlBase.h"
#include "kernel/mesh/core/MStlTriangleWalk.h"
#include "kernel/mesh/elements/MStlElements.h"
#include "kernel/mesh/regions/MStlMarkTriangles.h"
#include "kernel/modelling/profilecut/MCutProfile.h"
#include "platform/mfc/CDialog.h"
#include "support/MSupport.h"
#include "support/ObstacleSets.h"
#include "support/SupportContext.h"
#include "support/SupportMeshItems.h"
#include "support/meshes/SurfaceSolids.h"
#include "support/profile/AlternativeProfile.h"
#include "support/profile/PlaneSegments.h"
#include "support/profile/ProfileFinishing.h"
#include "support/profile/ProfileClipping.h"
#include "support/surface/SupportGusset.h"
#include "support/walls/DipFiltering.h"
#include "support/walls/Perforation.h"
#include "support/walls/RadiusRings.h"
#include "support/walls/ToothCutting.h"

namespace {

double Unit()
{
    return StdBase::MInternalUnits::Get();
}

// Spans merged when their lines meet within 0.001 mm.
float MergeTolerance()
{
    // The unit is cut to a whole number before scaling, so a unit of 1000 per millimetre gives a
    // tolerance of 1.
    return float(std::trunc(Unit()) * 0.001);
}

// The applier holds the plane by reference, so it must not outlive it. Pass one makes and uses it
// within one loop step.
SegmentApplier ApplierFor(SupportPlane& plane)
{
    return [&plane](const PlaneSegment& segment) { ApplySegment(segment, plane.profile, plane); };
}

// This leans on the default branch of RebuildKindOf: a type class that is not listed there counts
// as planes.
bool IsPlaneClass(const MSupportSurface& s)
{
    return RebuildKindOf(s) == REBUILD_PLANES;
}

// The query boxes of a surface's planes, each plane's segments emptied first.
void AddPlaneObstacles(MSupportSurface& s, std::vector<std::unique_ptr<PlaneQueryBox>>& boxes, ObstacleSet& set)
{
    // The set stores raw pointers, so the boxes live on the heap, where growth of the vector
    // cannot move them. The caller must keep them alive until its last sweep over the set.
    const int32_t top = s.DefaultTop();
    for (const auto& p : s.planes) {
        FreeSegments(p->segments);
        boxes.push_back(std::make_unique<PlaneQueryBox>());
        MakePlaneQueryBox(*boxes.back(), &s, p.get(), top);
        set.Insert(boxes.back().get());
    }
}

// Ring planes come after the sweeps: they are cut from the part on their own, through the
// same indexed query.
void ClipRings(MSupportSurface& s, const std::vector<SupportPlane*>& rings, float tolerance)
{
    if (rings.empty())
        return;
    // Sized once and never grown, because the set keeps the addresses of these elements.
    std::vector<PlaneQueryBox> boxes(rings.size());
    ObstacleSet set;
    for (size_t i = 0; i < rings.size(); ++i) {
        FreeSegments(rings[i]->segments);
        // Nothing above a ring's locked top can shape it.
        const float top = std::max(PlaneTop(*rings[i], 0), PlaneTop(*rings[i], 1));
        // The height is rounded up and one unit added, so the cut lies strictly above the ring's
        // top: 1200.4 gives 1201 + 1 = 1202. The surface's default top still caps it.
        MakePlaneQueryBox(boxes[i], &s, rings[i], std::min(s.DefaultTop(), SupportTruncate(std::ceil(top)) + 1));
        set.Insert(&boxes[i]);
    }
    if (s.owner && s.owner->mesh) {
        s.owner->AddNeighbourObstacles(set);
        s.owner->Sweep(set, true, true);
    }
    // Reached without a part too; the rings then keep what these steps make of an empty segment
    // list. The order matches the two passes: initial span, ceilings, obstacles, floors, merge.
    // The segments are dropped last because the steps before read them.
    for (SupportPlane* p : rings) {
        InitialSpan(*p);
        ApplyCeilings(*p);
        ApplyObstacles(*p);
        ApplyFloors(*p);
        MergeSpans(*p, tolerance);
        FreeSegments(p->segments);
    }
}

// Called between the two sweeps, once pass one has shaped the profiles, so that the second sweep
// asks with boxes brought up to date.
void RefreshBoxes(std::vector<std::unique_ptr<PlaneQueryBox>>& boxes)
{
    std::vector<PlaneQueryBox*> raw;
    for (auto& b : boxes)
        raw.push_back(b.get());
    RefreshPlaneQueryBoxes(raw);
}

bool HangsWalls(const MSupportSurface& s)
{
    return s.parameters.common.UseHangLength && s.parameters.common.HangLength > 0;
}

// The obstacles every plane surface of a group shares (the offset part, the cap of
// platform-only supports), then each surface's border band and hanging-wall floor.
void AddSharedObstacles(MSupport& support, int32_t wallOffset, const std::vector<MSupportSurface*>& group,
                        ObstacleSet& set)
{
    // The offset part depends on the wall offset alone, which is why surfaces with the same offset
    // can share one set and one pair of sweeps.
    support.AddOffsetObstacles(wallOffset, set);
    support.AddNeighbourObstacles(set);
    if (support.selectionParameters.PlatformSupportType == 3)
        support.AddCapObstacles(int32_t(std::lround(Unit())), set);
    for (MSupportSurface* s : group) {
        s->CollectBorderBand(set);
        if (!HangsWalls(*s))
            continue;
        // These four types lower their own planes; the other hanging types use the lowered surface
        // as the floor instead.
        if (s->supportType == 1 || s->supportType == 2 || s->supportType == 4 || s->supportType == 6)
            s->HangPlanes(set);
        else
            s->CollectLoweredSurface(set);
    }
}

// Both passes call this first, so neither inherits a height range or a perforation mark from an
// earlier build. The limits open to the whole int32 range.
void ResetStructure(MSupportSurface& s)
{
    s.structureRangeSet = false;
    s.structureLow = INT32_MIN;
    s.structureHigh = INT32_MAX;
    s.perforationsApplied = false;
}

// One corner exactly at the height is enough. With the platform at 0, a span with lower corners 0
// and 0.5 counts, while one with 0.5 and 0.5 does not.
bool OnPlatform(const ProfileSpan& span, float platform)
{
    return span.lower1 == platform || span.lower2 == platform || span.upper1 == platform || span.upper2 == platform;
}

// The part cut into the surface's volume support by the outline its planes draw.
void RebuildVolume(MSupportSurface& s)
{
    // The old result goes before any check, so an early return leaves the surface without a volume
    // item rather than with a stale one.
    s.meshes.volumeItem.reset();
    MSupport* support = s.owner;
    if (s.planes.Empty() || !support || !support->mesh)
        return;
    const SupportAngulatedParameters& a = s.parameters.angulation;
    // A shift or draft other than zero builds a slanted prism and skips the block cut. With the
    // option enabled but all four values at zero, the straight cut below is used.
    if (a.Enabled && (a.ShiftX != 0 || a.ShiftY != 0 || a.DraftX != 0 || a.DraftY != 0)) {
        s.SetUpAngledTransformation(false);
        s.ReadVolumeOutline();
        MakeAngledPrism(s, s.volumeContours.layer);
        return;
    }
    const bool reversed = s.parameters.volumeOffset.Direction != 0;
    SupportBlockCut cut;
    cut.floor = support->platformHeight;
    // The direction turns the sign of both gaps: an upper offset of 50 gives a drop of 50, or -50
    // when reversed.
    cut.upperDrop = reversed ? -s.parameters.surfaceOffset.UpperOffset : s.parameters.surfaceOffset.UpperOffset;
    cut.lowerGap = reversed ? -s.parameters.surfaceOffset.LowerOffset : s.parameters.surfaceOffset.LowerOffset;
    std::unique_ptr<MStlBase> result;
    const uint8_t code = CutSupportBlock(
        s,
        [&s](MCutProfile& profile) {
            for (const auto& p : s.planes) {
                // A plane of type 28 starts a new contour, and so does the first plane whatever
                // its type, since there is no contour to append to yet. Both ends of a plane are
                // appended, so a corner shared by two planes appears twice: three planes give six
                // points.
                if (p->type == 28 || !profile.tail)
                    profile.AddContour();
                profile.AppendPoint(p->startX, p->startY);
                // Added as doubles, so that an end beyond the int32 range saturates instead of
                // overflowing.
                profile.AppendPoint(SupportTruncate(double(p->startX) + p->dirX),
                                    SupportTruncate(double(p->startY) + p->dirY));
            }
        },
        cut, result);
    // Only a true result guarantees that the volume item exists, which the dereference below
    // relies on.
    if (!TakeVolumeCutResult(s, code, std::move(result)))
        return;
    SupportStlItem& item = *s.meshes.volumeItem;
    MStlBase* current = item.CurrentMesh();
    if (!current || current->CountTriangles() == 0)
        return;
    MCutProfile trim;
    trim.sourceMesh = item.raw.get();
    trim.workingMesh = item.raw.get();
    // The profile only borrows the mesh; the item goes on owning it.
    trim.ownsWorkingMesh = false;
    trim.operation = MCutProfile::OPERATION_CUT_AT_Z;
    const int32_t d = reversed ? s.parameters.surfaceOffset.UpperOffset : -s.parameters.surfaceOffset.UpperOffset;
    // The cut height is the surface's top, less the upper offset, plus one unit. A top of 10000
    // with an offset of 50 gives 9951, or 10051 when reversed.
    trim.level = SupportTruncate(double(s.box.zmax) + d + 1);
    if (trim.Execute() == 0 && trim.insidePart) {
        std::unique_ptr<MStlBase> below(trim.insidePart);
        // The result now belongs to the unique pointer, and the profile's borrowed pointers are
        // cleared before the item's raw mesh is replaced, because that replacement frees the mesh
        // they point to.
        trim.insidePart = nullptr;
        trim.workingMesh = nullptr;
        trim.sourceMesh = nullptr;
        item.raw = std::move(below);
        // Both were derived from the raw mesh just replaced.
        item.trimmed.reset();
        item.postProcessed.reset();
    }
}

// Each gusset's walk over the part redone from its border edge; the grouped rebuild also
// holds each to the gusset length limit.
void WalkGussets(MSupportSurface& s, bool limitLength)
{
    MSupport* support = s.owner;
    if (!support || !support->mesh)
        return;
    const uint32_t cap = support->mesh->CountTriangles() + 1;
    // No call below names it, but it is held for the whole loop, so its lifetime covers all the
    // walks.
    MStlFansForWalk fans(support->mesh);
    MProgress progress(0, double(s.gussets.size()));
    for (const auto& g : s.gussets) {
        progress.Increment();
        FreeSegments(g->segments);
        GussetWalk(*g, float(s.parameters.gusset.NotchDistance),
                   support->selectionParameters.MaximalGussetWallDistance, true, false, false, cap);
        if (limitLength)
            LimitGussetLength(*g, s.parameters.gusset.MaxLength);
    }
}

// The single-surface form of the grouped rebuild: one set serves both sweeps, and pass one must
// run between them because the second sweep uses the refreshed boxes. The set and boxes last until
// the function returns.
void RebuildPlanes(MSupportSurface& s)
{
    MSupport* support = s.owner;
    if (!support)
        return;
    ObstacleSet set;
    std::vector<std::unique_ptr<PlaneQueryBox>> boxes;
    WalkGussets(s, false);
    // Rings of an earlier build go before the query boxes are made; otherwise they would be swept
    // like ordinary planes. Pass two makes new ones.
    RemoveRadiusRings(s);
    s.SetUpAngledTransformation(false);
    AddPlaneObstacles(s, boxes, set);
    AddSharedObstacles(*support, s.parameters.surfaceOffset.VerticalWallOffset, {&s}, set);
    support->Sweep(set, true, false);
    s.PlanePassOne();
    RefreshBoxes(boxes);
    support->Sweep(set, false, true);
    s.PlanePassTwo();
}

} // namespace

// Cones wait while a preview is still needed. In the mesh class only type 15 is rebuilt here, and
// type classes without a case fall to planes.
SupportRebuildKind RebuildKindOf(const MSupportSurface& s)
{
    switch (s.GetTypeClass()) {
    case SUPPORT_CLASS_VOLUME:
        return REBUILD_VOLUME;
    case SUPPORT_CLASS_CONES:
        return s.owner && s.owner->buildParameters.cone.PreviewNeeded ? REBUILD_NOTHING : REBUILD_MESHES;
    case SUPPORT_CLASS_MESHES:
        return s.supportType == 15 ? REBUILD_MESHES : REBUILD_NOTHING;
    default:
        return REBUILD_PLANES;
    }
}

// Takes ownership of the mesh. Code 1 tells the user; another nonzero code or a null mesh fails
// silently. On failure the item is left untouched, and on success its derived meshes are dropped
// because they belong to the previous raw mesh.
bool TakeVolumeCutResult(MSupportSurface& s, uint8_t code, std::unique_ptr<MStlBase> mesh)
{
    if (code == 1) {
        AfxMessageBox(IDS_SUPPORT_VOLUME_FAILED, MB_OK);
        return false;
    }
    if (code != 0 || !mesh)
        return false;
    if (!s.meshes.volumeItem)
        s.meshes.volumeItem = std::make_unique<SupportStlItem>();
    SupportStlItem& item = *s.meshes.volumeItem;
    item.raw = std::move(mesh);
    item.trimmed.reset();
    item.postProcessed.reset();
    return true;
}

int32_t MSupportSurface::DefaultTop() const
{
    // Summed as doubles, then saturated, so a box near the int32 limit cannot wrap around. With
    // 1000 units per millimetre, a highest point of 25000 gives 25100.
    return SupportTruncate(Unit() * 0.1 + double(box.zmax));
}

void MSupportSurface::Rebuild()
{
    // Triangles held as indices (the part outside standard storage) cannot be cut: the
    // structure stays as it was rather than losing what the part gave it.
    if (owner && owner->trianglesAsIndices)
        return;
    switch (RebuildKindOf(*this)) {
    case REBUILD_PLANES:
        RebuildPlanes(*this);
        break;
    case REBUILD_VOLUME:
        RebuildVolume(*this);
        break;
    case REBUILD_MESHES:
        BuildSupportStlSet(meshes);
        break;
    case REBUILD_NOTHING:
        break;
    }
    // Set even when the kind calls for no rebuilding or a stop cut the passes short.
    if (owner)
        owner->boxDirty = true;
}

namespace {

// A surface of thousands of planes asks plane by plane; the half-built walls a stop leaves
// are its caller's to take back.
bool PlaneBuildStopped(const MSupportSurface& s)
{
    return s.owner && s.owner->BuildStopped();
}

} // namespace

// Turns the segments of the first sweep into spans bounded from above. Obstacles and floors wait
// for pass two, which needs the second sweep. A stop returns at once and leaves the later planes
// unshaped.
void MSupportSurface::PlanePassOne()
{
    ResetStructure(*this);
    if (PlaneBuildStopped(*this))
        return;
    MProgress progress(0, double(planes.Count()));
    if (GetSupportContext().newTrimmer) {
        for (const auto& p : planes) {
            if (PlaneBuildStopped(*this))
                return;
            progress.Increment();
            AlternativeStageA(*p);
        }
        // Begins only when all planes have been through stage A.
        for (const auto& p : planes)
            AlternativeFinish(*p);
        return;
    }
    for (const auto& p : planes) {
        if (PlaneBuildStopped(*this))
            return;
        progress.Increment();
        InitialSpan(*p);
        ApplyCeilings(*p);
        if (p->type == 10 || p->type == 11)
            ApplyOwnSurfaceCeilings(*p);
    }
    // Every stage ends where a stop is heard: the next one is not worth starting.
    if (PlaneBuildStopped(*this))
        return;
    // A separate loop, so that all planes have their initial spans and ceilings before the first
    // end is treated.
    for (const auto& p : planes) {
        const SegmentApplier apply = ApplierFor(*p);
        EndTreatment(*p, apply);
        FitAngledZoneToTop(*p);
        ShapeGusset(*p, apply);
    }
}

// Expects the profiles of pass one and the segments of the second sweep. The steps build on one
// another: spans are bounded below, filtered and merged, then sunk, toothed and offset, and only
// then perforated.
void MSupportSurface::PlanePassTwo()
{
    ResetStructure(*this);
    if (PlaneBuildStopped(*this))
        return;
    MProgress progress(0, double(planes.Count()));
    if (!GetSupportContext().newTrimmer)
        for (const auto& p : planes) {
            if (PlaneBuildStopped(*this))
                return;
            progress.Increment();
            ApplyObstacles(*p);
            // Set before the floors are applied, so that step already sees the flag.
            if (p->type == 5 || p->type == 6)
                p->flags |= PLANE_TRIM_LOWER;
            ApplyFloors(*p);
            MarkBottomSpans(*p);
        }
    else
        for (const auto& p : planes) {
            if (PlaneBuildStopped(*this))
                return;
            progress.Increment();
            AlternativeStageB(*p);
        }
    if (PlaneBuildStopped(*this))
        return;
    FilterShortDips(*this, parameters.common.FilterShortSegments);
    // The planes are measured here.
    if (owner && owner->selectionParameters.PlatformSupportOnly)
        ApplyPlatformOnly(owner->selectionParameters.PlatformSupportType);
    const float tolerance = MergeTolerance();
    for (const auto& p : planes)
        MergeSpans(*p, tolerance);
    if (PlaneBuildStopped(*this))
        return;
    ClipRings(*this, MakeRadiusRings(*this), tolerance);
    if (PlaneBuildStopped(*this))
        return;
    for (const auto& p : planes)
        Sink(*p);
    // One pair of contexts serves all planes in list order rather than being set up anew for each.
    ToothContext upperTeeth, lowerTeeth;
    InitToothContext(upperTeeth, 0);
    InitToothContext(lowerTeeth, 1);
    for (const auto& p : planes) {
        if (PlaneBuildStopped(*this))
            return;
        SetUpPlaneTeeth(upperTeeth, lowerTeeth, *p);
        // Merged again after the teeth and before the offset moves the span edges.
        MergeSpans(*p, tolerance);
        OffsetIntoPart(*p, parameters.surfaceOffset.LowerOffset, parameters.surfaceOffset.UpperOffset);
    }
    // The perforation first sets aside the marked spans of every plane; neither it nor
    // the gussets after it are worth starting on a build that is taken back.
    if (PlaneBuildStopped(*this))
        return;
    PerforateSurface(*this);
    if (PlaneBuildStopped(*this))
        return;
    for (const auto& p : planes) {
        const AngledTransformation* a = GetAngledTransformation(*p);
        // Splitting at both heights keeps a span from running across the bottom or top of the
        // angled zone.
        if (a && a->Active) {
            CutProfileAtHeight(p->profile, float(a->Bottom));
            CutProfileAtHeight(p->profile, float(a->Top));
        }
    }
    {
        MProgress gussetProgress(0, double(gussets.size()));
        for (const auto& g : gussets) {
            if (PlaneBuildStopped(*this))
                return;
            gussetProgress.Increment();
            // Gussets are not in the plane list, so they get their own merge, teeth and offset
            // here, after the planes are done.
            GussetProfile(*g);
            MergeSpans(*g, tolerance);
            SetUpItemTeeth(*g);
            OffsetIntoPart(*g, parameters.surfaceOffset.LowerOffset, parameters.surfaceOffset.UpperOffset);
            AddGussetLowerEdge(*g, -parameters.surfaceOffset.UpperOffset);
        }
    }
    // Needed because RefinishSurfaces runs the passes on surfaces of any kind.
    if (IsPlaneClass(*this)) {
        BuildGapVolume();
        ApplyThickness();
    }
}

// Modes 0 and 1 judge the surface as a whole; 2 and 3 judge span by span. If one span of three
// touches the platform, mode 0 keeps all three, mode 1 clears the planes and mode 2 keeps that one
// span. Other modes do nothing.
void MSupportSurface::ApplyPlatformOnly(int32_t mode)
{
    if (mode < 0 || mode > 3)
        return;
    const float platform = float(owner ? owner->platformHeight : MSupport::kDefaultPlatformHeight);
    if (mode >= 2) {
        for (const auto& p : planes)
            for (ProfileSpan* span = p->profile.First(); span;)
                span = OnPlatform(*span, platform) ? p->profile.Next(span) : RemoveSpan(p->profile, span, true);
        return;
    }
    bool any = false, all = true;
    for (const auto& p : planes)
        for (const ProfileSpan* span : p->profile.Spans()) {
            const bool on = OnPlatform(*span, platform);
            any = any || on;
            all = all && on;
        }
    // A surface without spans has any false and all true: mode 0 clears it, mode 1 leaves it.
    if (mode == 0 ? !any : !all) {
        planes.Clear();
        supportType = NormaliseSupportType(supportType);
    }
}

// ---- the whole support ----

void MSupport::Rebuild(bool interactive)
{
    ++m_rebuilds;
    MProgress progress(0, 3);
    RebuildPlaneSurfacesByGroup(interactive);
    progress.Increment();
    // An abort is heard between the stages, and the box is still marked dirty because finished
    // stages may have changed it.
    if (!MProgress::GetAbortFlag()) {
        RebuildVolumeSurfaces();
        progress.Increment();
        if (!MProgress::GetAbortFlag())
            RebuildStlSurfaces(interactive);
    }
    boxDirty = true;
}

// Builds no plane boxes and runs no sweep between the passes, so they work on the segments the
// planes hold at the time.
void MSupport::RefinishSurfaces()
{
    ++m_refinishes;
    MProgress progress(0, double(m_surfaces.size()));
    for (const auto& s : m_surfaces) {
        s->PlanePassOne();
        s->PlanePassTwo();
        progress.Increment();
    }
    boxDirty = true;
}

void MSupport::RebuildPlaneSurfaces()
{
    // Types 13 to 17 are left out whatever their type class.
    for (const auto& s : m_surfaces)
        if (s->supportType < 13 || s->supportType > 17)
            s->Rebuild();
}

void MSupport::RebuildPlaneSurfacesByGroup(bool dropLowReinforcements)
{
    if (trianglesAsIndices)
        return;
    // The set reduces the offsets to distinct values in rising order: surfaces with 0, 200 and 0
    // need two rounds, not three.
    std::set<int32_t> offsets;
    for (const auto& s : m_surfaces)
        if (IsPlaneClass(*s))
            offsets.insert(s->parameters.surfaceOffset.VerticalWallOffset);
    for (int32_t v : offsets) {
        ObstacleSet set;
        std::vector<std::unique_ptr<PlaneQueryBox>> boxes;
        std::vector<MSupportSurface*> group;
        MProgress progress(0, double(m_surfaces.size()));
        for (const auto& s : m_surfaces) {
            if (IsPlaneClass(*s) && s->parameters.surfaceOffset.VerticalWallOffset == v) {
                // Must come first: the query boxes take their top from the surface's box.
                s->ComputeFullBox();
                WalkGussets(*s, true);
                RemoveRadiusRings(*s);
                s->SetUpAngledTransformation(false);
                AddPlaneObstacles(*s, boxes, set);
                group.push_back(s.get());
            }
            progress.Increment();
        }
        AddSharedObstacles(*this, v, group, set);
        Sweep(set, true, false);
        // Pass one has to finish for the whole group before the boxes are refreshed, since the
        // second sweep serves all its surfaces at once.
        for (MSupportSurface* s : group)
            s->PlanePassOne();
        RefreshBoxes(boxes);
        Sweep(set, false, true);
        for (MSupportSurface* s : group)
            s->PlanePassTwo();
        // Freed only after the last pass two of the group; the segments have served their purpose
        // by then.
        for (MSupportSurface* s : group)
            for (const auto& p : s->planes)
                FreeSegments(p->segments);
    }
    if (dropLowReinforcements)
        for (const auto& s : m_surfaces)
            s->DropLowReinforcements(s->supportType == 3 ? selectionParameters.MinimalReinforcementHeightPoint
                                                         : selectionParameters.MinimalReinforcementHeightLine);
}

void MSupport::RebuildVolumeSurfaces()
{
    MProgress progress(0, double(m_surfaces.size()));
    for (const auto& s : m_surfaces) {
        if (s->supportType == 13)
            s->Rebuild();
        progress.Increment();
    }
}

void MSupport::RebuildStlSurfaces(bool pumpMessages)
{
    if (buildParameters.cone.PreviewNeeded)
        return;
    // Asking the status callback whether to stop lets the pending window messages through.
    const std::function<bool()> keepGoing = [] {
        // The callback is asked first, so messages are let through even when the progress flag is
        // already set.
        return !IStatusCallback::STATUS_GET_ABORT() && !MProgress::GetAbortFlag();
    };
    for (const auto& s : m_surfaces) {
        if (s->supportType != 14)
            continue;
        // An empty function means no stop is asked for through it during a surface's build; the
        // abort flag is then read here only between surfaces.
        BuildSupportStlSet(s->meshes, pumpMessages ? keepGoing : std::function<bool()>());
        if (MProgress::GetAbortFlag())
            break;
    }
}
