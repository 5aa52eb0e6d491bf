/*
 * Answers what lies under the cursor. Most queries drive a picker: they set the cursor, run the
 * pick passes they need and read the best hit by kind, which also becomes the picker's current
 * hit. Some need a standard mesh; on a compact one they may have it converted and look once more.
 * The last part works without pick passes: it measures window distances over per-mesh feature
 * trees and skips what a lower bound shows to be too far.
 */
#include "ui/mouse/PickQueries.h"

#include <algorithm>
#include <cmath>

#include "common/MInternalUnits.h"
#include "document/DocumentHooks.h"
#include "kernel/mesh/core/MStlBase.h"
#include "kernel/mesh/features/MStlSurfaceBorder.h"
#include "kernel/mesh/queries/NearestFeatureTree.h"
#include "kernel/mesh/queries/MStlBaseOperatorSurfaceFit.h"
#include "kernel/mesh/storage/MStlHybrid.h"
#include "model/scene/parts/Part.h"
#include "support/MSupport.h"
#include "support/MSupportSurface.h"
#include "ui/mouse/PickedLines.h"

namespace PickQueries {

namespace {

using Hit = MSPicker::MIntersection;

// The first kind of `kinds` that has a best hit; it becomes current.
Hit* Best(MSPicker& picker, std::initializer_list<int32_t> kinds)
{
    // The order of kinds is a ranking: an earlier kind wins even over a nearer hit of a later one.
    // Without a hit, current is cleared.
    for (int32_t kind : kinds)
        if (Hit* hit = picker.FindBest(kind)) {
            picker.current = hit;
            return hit;
        }
    picker.current = nullptr;
    return nullptr;
}

bool IsStandardMesh(CorvanCore::IPickable* item)
{
    MStlBase* mesh = item ? item->GetPickStl() : nullptr;
    return mesh && mesh->GetStorageState() == MStlStorageState::Standard;
}

// What to do about a surface hit when the feature asked for was not found: only a hit on
// a compact mesh that could be made standard is worth another try.
bool RetryAfterConversion(MSPicker& picker)
{
    Hit* surface = Best(picker, {MSPicker::KIND_SURFACE});
    if (!surface)
        return false;
    // For a surface hit, elements[0] is set for a standard triangle and elements[1] for a compact
    // one. A standard hit leaves nothing to convert.
    if (surface->elements[0]) {
        picker.current = nullptr;
        return false;
    }
    return MakeEditable(surface->item);
}

// The items the nearest-feature searches look at, in provider order.
template <class Visit>
void ForEachCandidate(MSPicker& picker, Visit visit)
{
    IItemsProvider* provider = picker.GetProvider();
    if (!provider)
        return;
    provider->Refresh();
    for (size_t i = 0; i < provider->GetCount(); ++i) {
        CorvanCore::IPickable* item = provider->GetItem(i);
        auto* selectable = dynamic_cast<CorvanCore::ISelectable*>(item);
        MStlBase* mesh = item ? item->GetPickStl() : nullptr;
        // An item that cannot be selected needs only a mesh; one that can must also be selected.
        if (mesh && (!selectable || selectable->IsSelected()))
            visit(item, *mesh);
    }
}

// WindowBound composes the same two maps in the same order; change one and its bound no longer
// holds for the other.
MMPoint3d<double> WindowOf(MSPicker& picker, CorvanCore::IPickable* item, const MMPoint3d<double>& p)
{
    MMPoint3d<double> world, window;
    item->GetPickTransformation().Transform(world, p, false);
    picker.GetView().Transform(window, world, false);
    return window;
}

} // namespace

// Only a part is converted, through the document's memory states, and its mesh is checked again
// afterwards. Any other item passes only if its mesh is standard already.
bool MakeEditable(CorvanCore::IPickable* item)
{
    if (auto* part = dynamic_cast<CorvanCore::Part*>(item))
        return DocumentHooks::GetPartMemoryStates().EnsurePartMemoryState(
                   part, int32_t(MStlStorageState::Standard), true) &&
               IsStandardMesh(item);
    return IsStandardMesh(item);
}

Hit* QuerySurface(int32_t x, int32_t y, MSPicker& picker)
{
    picker.SetCursor(x, y);
    picker.PickSurfaces();
    return Best(picker, {MSPicker::KIND_SURFACE});
}

// Gives world corners for either mesh storage. They are gathered in local first, so corners keeps
// its old content on a false answer.
bool QueryTriangleCorners(int32_t x, int32_t y, MSPicker& picker, MMPoint3d<double> corners[3])
{
    Hit* hit = QuerySurface(x, y, picker);
    if (!hit || !hit->item)
        return false;
    MMPoint3d<double> local[3];
    if (const auto* t = static_cast<const MStlTriangle*>(hit->elements[0])) {
        for (int k = 0; k < 3; ++k)
            local[k] = MMPoint3d<double>(t->points[k]->x, t->points[k]->y, t->points[k]->z);
    } else if (const auto* t = static_cast<const MStlCompactTriangle*>(hit->elements[1])) {
        MStlBase* mesh = hit->item->GetPickStl();
        if (!mesh)
            return false;
        const MStlCompact& compact = mesh->GetHybrid().GetCompact();
        for (int k = 0; k < 3; ++k) {
            const MStlCompactPoint& p = compact.GetPoint(t->corners[k]);
            local[k] = MMPoint3d<double>(p.x, p.y, p.z);
        }
    } else {
        return false;
    }
    const MMTransformMatrix& placement = hit->item->GetPickTransformation();
    for (int k = 0; k < 3; ++k)
        placement.Transform(corners[k], local[k], false);
    return true;
}

bool QueryMeshEdge(int32_t x, int32_t y, MSPicker& picker, MStlPoint*& first, MStlPoint*& second)
{
    picker.SetCursor(x, y);
    picker.PickSurfaces();
    picker.PickEdges();
    Hit* hit = Best(picker, {MSPicker::KIND_EDGE});
    if (!hit)
        return false;
    first = static_cast<MStlPoint*>(hit->elements[0]);
    second = static_cast<MStlPoint*>(hit->elements[1]);
    return true;
}

bool QueryNearestTriangleEdge(int32_t x, int32_t y, MSPicker& picker, MMLine& edge)
{
    MMPoint3d<double> c[3];
    if (!QueryTriangleCorners(x, y, picker, c))
        return false;
    const MMPoint3d<double> zero(0, 0, 0);
    if (c[0] == zero && c[1] == zero && c[2] == zero)
        return false;
    int best = -1;
    double nearest = 0;
    for (int i = 0; i < 3; ++i) {
        MSPicker::HitRecord record;
        // A distance that stays below zero marks a side the test did not hit.
        record.distance = -1;
        picker.TestSegment(c[i], c[(i + 1) % 3], true, true, record);
        // With distances 4, 2 and 2, side 1 wins, as a later side must be strictly nearer; the
        // edge then runs from corner 1 to corner 2.
        if (record.distance >= 0 && (best < 0 || record.distance < nearest)) {
            best = i;
            nearest = record.distance;
        }
    }
    if (best < 0)
        return false;
    edge = MMLine(c[best], c[(best + 1) % 3]);
    return true;
}

MStlPoint* QueryMeshPoint(int32_t x, int32_t y, MSPicker& picker)
{
    picker.SetCursor(x, y);
    picker.PickSurfaces();
    picker.PickPoints();
    Hit* hit = Best(picker, {MSPicker::KIND_POINT});
    return hit ? static_cast<MStlPoint*>(hit->elements[0]) : nullptr;
}

// Exact points come first; looser groups follow only when nothing was found and the picker's
// switch accepts them. With both accepted, a surface wins over a support line. point is written
// only on success.
bool QueryPoint(int32_t x, int32_t y, MSPicker& picker, MMPoint3d<double>& point)
{
    picker.SetCursor(x, y);
    picker.PickSurfaces();
    picker.PickPoints();
    picker.PickSectionPoints();
    picker.PickSlices(true);
    Hit* hit = Best(picker, {MSPicker::KIND_POINT, MSPicker::KIND_COMPACT_POINT, MSPicker::KIND_SECTION_POINT,
                             MSPicker::KIND_SECTION_END, MSPicker::KIND_OBJECT});
    if (!hit && picker.acceptSupportPoints)
        hit = Best(picker, {MSPicker::KIND_SUPPORT_POINT});
    if (!hit && picker.acceptSurfaces)
        hit = Best(picker, {MSPicker::KIND_SURFACE, MSPicker::KIND_SUPPORT_SURFACE});
    if (!hit && picker.acceptSupportLines)
        hit = Best(picker, {MSPicker::KIND_SUPPORT_LINE});
    if (!hit)
        return false;
    point = hit->world;
    return true;
}

bool QueryLine(int32_t x, int32_t y, MSPicker& picker, MMLine& line, bool retry)
{
    // One more try after a conversion at most: a compact hit that stays on a standard mesh
    // (no part, or a tree out of step) must not loop.
    for (int attempt = 0; attempt < (retry ? 2 : 1); ++attempt) {
        picker.SetCursor(x, y);
        picker.PickSurfaces();
        picker.PickContours();
        Hit* hit = nullptr;
        // The hit check keeps a later pair from replacing an earlier find. Within a pair the first
        // kind wins.
        for (auto pair : {std::pair{MSPicker::KIND_CONTOUR, MSPicker::KIND_SECTION_LINE},
                          std::pair{MSPicker::KIND_WIREFRAME, MSPicker::KIND_WIREFRAME_SECOND},
                          std::pair{MSPicker::KIND_BORDER, MSPicker::KIND_BORDER_SECOND}})
            if (!hit)
                hit = Best(picker, {pair.first, pair.second});
        if (!hit)
            hit = Best(picker, {MSPicker::KIND_OBJECT});
        // LineFromHit has the last word, even when it answers false; a conversion is tried only
        // when nothing was hit.
        if (hit)
            return PickedLines::LineFromHit(picker, *hit, line);
        if (attempt > 0 || !RetryAfterConversion(picker))
            return false;
    }
    return false;
}

// Ranks contours before wireframes and whole objects last. The second try calls itself with retry
// off, so there are two passes at most.
bool QueryArc(int32_t x, int32_t y, MSPicker& picker, MMArc& arc, bool retry)
{
    picker.SetCursor(x, y);
    picker.PickSurfaces();
    picker.PickContours();
    Hit* hit = Best(picker, {MSPicker::KIND_CONTOUR, MSPicker::KIND_WIREFRAME});
    if (!hit)
        hit = Best(picker, {MSPicker::KIND_OBJECT});
    if (hit)
        return PickedLines::ArcFromHit(picker, *hit, arc);
    if (!retry || !RetryAfterConversion(picker))
        return false;
    return QueryArc(x, y, picker, arc, false);
}

MSliceContour* QuerySectionContour(int32_t x, int32_t y, MSPicker& picker)
{
    picker.SetCursor(x, y);
    picker.PickSurfaces();
    picker.PickContours();
    if (Hit* contour = Best(picker, {MSPicker::KIND_CONTOUR}))
        return static_cast<MSliceContour*>(contour->elements[1]);
    // A section line answers null even after a successful conversion; the caller has to query
    // again to look for a contour.
    if (Hit* line = Best(picker, {MSPicker::KIND_SECTION_LINE}))
        MakeEditable(line->item);
    return nullptr;
}

// Widens the radius to 50 for this pick and sets it to 10 on both outcomes, whatever it was
// before. The pick switches stay as set here. item is written only on success.
MStlSurfaceBorderContour* QueryBorder(int32_t x, int32_t y, MSPicker& picker, CorvanCore::IPickable*& item)
{
    picker.pickUsedPoints = false;
    picker.pickWireframe = false;
    picker.pickBorders = true;
    picker.pickSections = true;
    picker.pickRadius = 50;
    picker.SetCursor(x, y);
    const MSPicker::Environment& environment = picker.GetEnvironment();
    if (!environment.bordersShown || environment.bordersShown())
        picker.PickSurfaces();
    picker.PickContours();
    Hit* hit = Best(picker, {MSPicker::KIND_BORDER});
    picker.pickRadius = 10;
    if (!hit)
        return nullptr;
    item = hit->item;
    return static_cast<MStlSurfaceBorderContour*>(hit->elements[1]);
}

namespace {

// Runs the fit on the mesh of the standard triangle under the cursor; `take` reads the
// result from the operator. Without a fit, a compact mesh made editable gets one more try.
template <class Fit, class Take>
bool QueryFitted(int32_t x, int32_t y, MSPicker& picker, bool retry, Take take)
{
    // Picked again on each pass, because a hit on a compact triangle cannot serve as the seed.
    Hit* hit = QuerySurface(x, y, picker);
    if (!hit)
        return false;
    if (auto* seed = static_cast<MStlTriangle*>(hit->elements[0])) {
        Fit fit;
        MStlBase* mesh = seed->GetMesh();
        fit.SetMesh(mesh ? mesh : (hit->item ? hit->item->GetPickStl() : nullptr));
        fit.SetSeed(seed);
        fit.SetAngle(30);
        fit.SetTolerance(0.019999999552965164);
        fit.SetMinimumPoints(7);
        fit.SetMarkRegion(false);
        fit.SetWholeRegion(true);
        // take must copy out what it needs, since fit ends with this block.
        if (fit.Run()) {
            take(fit, hit->item);
            return true;
        }
    }
    // Reached with a compact triangle or after a failed fit. A failed fit had a standard triangle,
    // which RetryAfterConversion turns down, so the same fit is not run twice.
    if (!retry || !RetryAfterConversion(picker))
        return false;
    return QueryFitted<Fit>(x, y, picker, false, take);
}

MMPoint3d<double> Placed(CorvanCore::IPickable* item, const MMPoint3d<double>& p)
{
    if (!item)
        return p;
    MMPoint3d<double> out;
    item->GetPickTransformation().Transform(out, p, false);
    return out;
}

} // namespace

// The axis ends are scaled to internal units and then placed; the radius is only scaled. With a
// unit factor of 1000, a fitted radius of 2.5 becomes 2500. cylinder is untouched when no fit
// succeeds.
bool QueryCylinder(int32_t x, int32_t y, MSPicker& picker, MMCylinder& cylinder, bool retry)
{
    return QueryFitted<MStlBaseOperatorCylinderFit>(
        x, y, picker, retry, [&](const MStlBaseOperatorCylinderFit& fit, CorvanCore::IPickable* item) {
            MMCylinder mm;
            CylinderFitToMMCylinder(fit, mm);
            // The fit's millimetres back at its own scale, fraction and all.
            const double units = StdBase::MInternalUnits::Get();
            cylinder.radius = mm.radius * units;
            cylinder.axis = MMLine(Placed(item, mm.axis.A * units), Placed(item, mm.axis.B * units));
        });
}

bool QuerySphere(int32_t x, int32_t y, MSPicker& picker, MMSphere& sphere, bool retry)
{
    return QueryFitted<MStlBaseOperatorSphereFit>(
        x, y, picker, retry, [&](const MStlBaseOperatorSphereFit& fit, CorvanCore::IPickable* item) {
            const double units = StdBase::MInternalUnits::Get();
            sphere.radius = fit.GetSphere().GetRadius() * units;
            sphere.centre = Placed(item, fit.GetSphere().GetCentre() * units);
        });
}

MtlPartingSurface* QueryToolingArea(int32_t x, int32_t y, MSPicker& picker, CorvanCore::Part* tooling)
{
    picker.SetCursor(x, y);
    // Cleared before the early return, so a call without tooling does not leave an older hit
    // current.
    picker.current = nullptr;
    if (!tooling)
        return nullptr;
    picker.PickSurfaceOfItem(tooling);
    picker.PickTooling(tooling);
    Hit* hit = Best(picker, {MSPicker::KIND_TOOLING});
    return hit ? static_cast<MtlPartingSurface*>(hit->elements[1]) : nullptr;
}

// Runs both passes over all items before choosing. A support surface wins over a plain one;
// without it the plain hit goes to out.surfaceHit and the return is null.
MSupportSurface* QuerySupport(int32_t x, int32_t y, MSPicker& picker, int32_t mode, SupportPick& out)
{
    out = SupportPick();
    picker.SetCursor(x, y);
    if (IItemsProvider* provider = picker.GetProvider()) {
        provider->Refresh();
        for (size_t i = 0; i < provider->GetCount(); ++i) {
            CorvanCore::IPickable* item = provider->GetItem(i);
            picker.PickSurfaceOfItem(item);
            picker.PickSupport(item, mode);
        }
    }
    if (Hit* hit = Best(picker, {MSPicker::KIND_SUPPORT_SURFACE})) {
        out.surface = static_cast<MSupportSurface*>(hit->elements[0]);
        out.item = hit->item;
        // elements[0] is the surface itself, so hit elements 1 to 4 become out elements 0 to 3.
        for (int k = 0; k < 4; ++k)
            out.elements[k] = hit->elements[k + 1];
        auto* part = dynamic_cast<CorvanCore::Part*>(hit->item);
        // Any missing link between part and support leaves isCurrentSurface false.
        auto* attachment = part && part->GetStl() ? SupportAttachment::Get(part->GetStl()) : nullptr;
        MSupport* support = attachment ? attachment->support : nullptr;
        out.isCurrentSurface = support && support->currentSurface == out.surface;
        return out.surface;
    }
    out.surfaceHit = Best(picker, {MSPicker::KIND_SURFACE});
    return nullptr;
}

// ---- bounding-box items ----

CorvanCore::IBoundingBox* QueryBoundingBoxItem(CorvanCore::DataSet* set, int32_t x, int32_t y)
{
    if (!set)
        return nullptr;
    using PartsAndSubParts =
        CorvanCore::QueryDepthOr<CorvanCore::IPickable, CorvanCore::QueryDepthType<CorvanCore::IPickable, CorvanCore::Part>,
                                 CorvanCore::QueryDepthType<CorvanCore::IPickable, CorvanCore::SubPart>>;
    auto* provider = new ProviderByPredicate<PartsAndSubParts>(set);
    provider->Refresh();
    MSPicker picker(set, provider);
    picker.pickSections = false;
    picker.pickAllShadingModes = false;
    picker.pickSlices = false;
    Hit* hit = QuerySurface(x, y, picker);
    // Null also when the item hit does not offer IBoundingBox.
    return hit ? dynamic_cast<CorvanCore::IBoundingBox*>(hit->item) : nullptr;
}

void InitMeasureInfo(CorvanCore::MeasureInfo& info)
{
    info = CorvanCore::MeasureInfo();
}

// ---- nearest features by window distance ----

namespace {

using FeatureTree = MeshQueries::NearestFeatureTree;
using FeatureEntry = FeatureTree::Entry;

// No point of a mesh box lies nearer the cursor in the window than the rectangle its image
// spans while placement and view are affine (one composed map gives the rectangle from
// the box's centre and half sizes); a projective one bounds nothing. The bound gives way
// by a hair for the rounding of the composed map against the two maps the search applies.
class WindowBound {
public:
    // Folds placement and view into a map of two rows: columns 0 to 2 hold the factors for x, y
    // and z, column 3 the offset. For a view that doubles x and adds 100, over a placement that
    // shifts x by 5, row 0 starts with 2 and ends with 100 + 2 * 5 = 110.
    WindowBound(MSPicker& picker, CorvanCore::IPickable* item, int32_t x, int32_t y, bool singlePrecision)
        : m_x(x), m_y(y), m_single(singlePrecision)
    {
        const MMTransformMatrix& placement = item->GetPickTransformation();
        const MMTransformMatrix& view = picker.GetView();
        m_affine = !placement.projective && !view.projective;
        for (int r = 0; r < 2; ++r)
            for (int c = 0; c < 4; ++c) {
                double v = c == 3 ? view.At(r, 3) : 0.0;
                for (int k = 0; k < 3; ++k)
                    v += view.At(r, k) * placement.At(k, c);
                m_map[r][c] = v;
            }
        // Far above the rounding of either way to the window anywhere in the int32 range,
        // measured on the terms before they cancel.
        double scale = 1.0;
        // Sums absolute values, so large terms that cancel in the map still count. 4294967296 is
        // 2^32, beyond any int32 coordinate. With an identity placement and a view that only
        // scales x and y by 0.001, scale is about 8.59 million and the slack about 0.0086.
        for (int r = 0; r < 2; ++r) {
            scale += std::fabs(view.At(r, 3));
            for (int k = 0; k < 3; ++k) {
                double reach = std::fabs(placement.At(k, 3));
                for (int c = 0; c < 3; ++c)
                    reach += std::fabs(placement.At(k, c)) * 4294967296.0;
                scale += std::fabs(view.At(r, k)) * reach;
            }
        }
        m_slack = 1e-6 + 1e-9 * scale;
    }
    // Measures from the cursor to the rectangle around the box's image. Box values are widened to
    // double before subtracting, as an int32 difference could overflow. With x from -10 to 10, a
    // factor of 2 and an offset of 100, the image spans 80 to 120: a cursor at 130 leaves a gap of
    // 10, one inside leaves 0.
    double operator()(const int32_t box[6]) const
    {
        if (!m_affine)
            return 0;
        double gap[2];
        for (int r = 0; r < 2; ++r) {
            double centre = m_map[r][3], reach = 0;
            for (int k = 0; k < 3; ++k) {
                centre += m_map[r][k] * (0.5 * (double(box[2 * k]) + double(box[2 * k + 1])));
                reach += std::fabs(m_map[r][k]) * (0.5 * (double(box[2 * k + 1]) - double(box[2 * k])));
            }
            gap[r] = std::max(std::fabs(centre - (r ? m_y : m_x)) - reach, 0.0);
        }
        const double d = std::sqrt(gap[0] * gap[0] + gap[1] * gap[1]) - m_slack;
        // The negated test also turns a NaN into 0, which rules nothing out.
        if (!(d > 0))
            return 0;
        // Rounding is monotone: a float distance is never below its bound's float.
        return m_single ? double(float(d)) : d;
    }

private:
    double m_map[2][4];
    double m_slack;
    double m_x, m_y;
    bool m_single;
    bool m_affine;
};

// The entry of `tree` that `measure` finds nearest, among those `accept` takes, when it
// beats `limit`; among equals the one the plain walk meets first. Distances that are no
// number never answer.
template <class V, class Accept, class Measure>
const FeatureEntry* NearestEntry(const FeatureTree::Tree& tree, const WindowBound& bound, V limit, Accept accept,
                                 Measure measure, V& found)
{
    // best stays null until an entry is strictly below the limit; only then do ties count, and
    // they go to the lower order. With a limit of 5, an entry at 5 is refused; of two entries at 3
    // with orders 9 and 4, the second wins even when met later.
    const FeatureEntry* best = nullptr;
    V nearest = limit;
    MeshQueries::VisitNearestFirst(
        tree, bound, [&] { return double(nearest); },
        [&](const FeatureEntry* e, const int32_t box[6]) {
            // The cheap bound first: most entries of a reached leaf lie farther.
            if (bound(box) > double(nearest) || !accept(*e))
                return;
            const V d = measure(*e);
            if (d < nearest || (best && d == nearest && e->order < best->order)) {
                best = e;
                nearest = d;
            }
        });
    // Equals the limit when nothing was found, so callers go by the returned entry.
    found = nearest;
    return best;
}

} // namespace

// Carries nearest from one candidate to the next, so a later item has to be strictly nearer to
// replace an earlier find. Null when nothing matches the filter; item then keeps its old value.
MStlPoint* FindNearestFreePoint(int32_t x, int32_t y, MSPicker& picker, int32_t filter,
                                CorvanCore::IPickable*& item)
{
    MStlPoint* best = nullptr;
    float nearest = HUGE_VALF;
    const auto any = [](const FeatureEntry&) { return true; };
    // NEAREST_FREE_POINTS lets every free point pass; with NEAREST_MARKED_FREE alone, only those
    // with flag 0x80 do.
    const auto freeKind = [filter](const FeatureEntry& e) {
        return (filter & NEAREST_FREE_POINTS) || (e.first->flags & 0x80);
    };
    ForEachCandidate(picker, [&](CorvanCore::IPickable* owner, MStlBase& mesh) {
        // Holding the shared pointer keeps the entries alive during the searches; only the mesh
        // point is kept afterwards.
        std::shared_ptr<const FeatureTree> trees = MeshQueries::GetNearestFeatureTree(&mesh);
        // Single precision has to match the float that measure returns: a bound left in double
        // could lie just above a distance rounded down to float and drop a valid point.
        const WindowBound bound(picker, owner, x, y, true);
        const auto measure = [&](const FeatureEntry& e) {
            const MMPoint3d<double> w = WindowOf(picker, owner, MMPoint3d<double>(e.a[0], e.a[1], e.a[2]));
            return float(std::hypot(w.x - x, w.y - y));
        };
        // Earlier items, and border points before free ones, keep their ties.
        const auto search = [&](const FeatureTree::Tree& tree, auto accept) {
            float d = 0;
            if (const FeatureEntry* e = NearestEntry(tree, bound, nearest, accept, measure, d)) {
                best = e->first;
                nearest = d;
                item = owner;
            }
        };
        if (filter & NEAREST_BORDER_POINTS)
            search(trees->BorderPoints(), any);
        if (filter & (NEAREST_FREE_POINTS | NEAREST_MARKED_FREE))
            search(trees->FreePoints(), freeKind);
    });
    return best;
}

// Projects the cursor onto the line and clamps to the segment. The ends lose their depth, so the
// cursor must come with z 0. For cursor (5, 3) and a segment from (0, 0) to (4, 0), t is 20 / 16,
// clamped to 1, and the distance is the root of 10, about 3.16.
double WindowSegmentDistance(const MMPoint3d<double>& cursor, MMPoint3d<double> a, MMPoint3d<double> b)
{
    a.z = b.z = 0;
    const MMPoint3d<double> ab = b - a;
    const double length2 = DotProduct(ab, ab);
    // An edge seen end-on has length 0 in the window; t = 0 then avoids the division and measures
    // to that point.
    const double t = length2 > 0 ? std::clamp(DotProduct(cursor - a, ab) / length2, 0.0, 1.0) : 0.0;
    return VectorLength(cursor - (a + ab * t));
}

// Measures in double, hence the bound without single precision. first, second and item change
// together and keep their old values when the answer is false.
bool FindNearestBorderSegment(int32_t x, int32_t y, MSPicker& picker, MStlPoint*& first, MStlPoint*& second,
                              CorvanCore::IPickable*& item)
{
    bool found = false;
    double nearest = HUGE_VAL;
    const MMPoint3d<double> cursor(x, y, 0);
    ForEachCandidate(picker, [&](CorvanCore::IPickable* owner, MStlBase& mesh) {
        std::shared_ptr<const FeatureTree> trees = MeshQueries::GetNearestFeatureTree(&mesh);
        const auto measure = [&](const FeatureEntry& e) {
            return WindowSegmentDistance(cursor, WindowOf(picker, owner, MMPoint3d<double>(e.a[0], e.a[1], e.a[2])),
                                         WindowOf(picker, owner, MMPoint3d<double>(e.b[0], e.b[1], e.b[2])));
        };
        double d = 0;
        if (const FeatureEntry* e = NearestEntry(
                trees->BorderSegments(), WindowBound(picker, owner, x, y, false), nearest,
                [](const FeatureEntry&) { return true; }, measure, d)) {
            found = true;
            nearest = d;
            first = e->first;
            second = e->second;
            item = owner;
        }
    });
    return found;
}

} // namespace PickQueries
