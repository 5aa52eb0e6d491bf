#include "kernel/modelling/MStlBaseOperatorPlaneCut.h"

#include <cmath>
#include <memory>
#include <unordered_map>
#include <unordered_set>
#include <vector>
#include <algorithm>

#include "common/progress/IStatusCallback.h"
#include "kernel/mesh/core/MStlBase.h"
#include "kernel/mesh/core/MStlBaseMasks.h"
#include "kernel/mesh/core/MStlTriangleWalk.h"
#include "kernel/mesh/features/MStlSurfaceBorder.h"
#include "kernel/mesh/textures/MStlTextureTransfer.h"
#include "kernel/modelling/MStlBorderFiller.h"
#include "stdbase/MDataMask.h"

namespace {

using Triangles = std::vector<std::array<MMBaseTriangleFillerPointInfo, 3>>;

double PointDistance(const MStlPoint* a, const MStlPoint* b)
{
    const double dx = double(int64_t(a->x) - b->x), dy = double(int64_t(a->y) - b->y),
                 dz = double(int64_t(a->z) - b->z);
    return std::sqrt(dx * dx + dy * dy + dz * dz);
}

void CornerNormal(const MStlPoint* a, const MStlPoint* b, const MStlPoint* c, double n[3])
{
    const double ux = double(int64_t(b->x) - a->x), uy = double(int64_t(b->y) - a->y),
                 uz = double(int64_t(b->z) - a->z);
    const double vx = double(int64_t(c->x) - a->x), vy = double(int64_t(c->y) - a->y),
                 vz = double(int64_t(c->z) - a->z);
    n[0] = uy * vz - uz * vy;
    n[1] = uz * vx - ux * vz;
    n[2] = ux * vy - uy * vx;
}

// Whether every triangle around p, with p replaced by target, either holds target twice (and
// goes in the merge) or keeps facing the way it faced.
bool CanMoveOnto(const MStlPoint* p, const MStlPoint* target)
{
    if (p->x == target->x && p->y == target->y && p->z == target->z)
        return true;
    for (uint32_t i = 0; i < p->fanCount; ++i) {
        const MStlTriangle* t = p->fan[i];
        if (t->CornerOf(target) >= 0)
            continue;
        const MStlPoint* moved[3];
        for (int k = 0; k < 3; ++k)
            moved[k] = t->points[k] == p ? target : t->points[k];
        double before[3], after[3];
        CornerNormal(t->points[0], t->points[1], t->points[2], before);
        CornerNormal(moved[0], moved[1], moved[2], after);
        if (before[0] * after[0] + before[1] * after[1] + before[2] * after[2] <= 0)
            return false;
    }
    return true;
}

template <class F>
void ForEachContourPoint(MSliceMeshPointContourSet& set, F&& f)
{
    for (MSliceMeshPointContour* c = set.head; c; c = c->next) {
        MSliceMeshPoint* q = c->head;
        for (uint32_t i = 0; i < c->pointCount; ++i, q = MSliceMeshPointContour::Next(q))
            f(*q);
    }
}

// The cut edges no longer than the tolerance collapse: coincident mesh points become one
// contour point, and a point merges into its neighbour where no triangle around it would
// flip. Every contour point then names the point it was merged into; the merged points,
// now unused, leave the mesh.
void CollapseShortEdges(MStlBase& mesh, MSliceMeshPointContourSet& contours, double tolerance)
{
    std::unordered_map<MStlPoint*, MStlPoint*> mergedInto;
    auto resolve = [&](MStlPoint* p) {
        for (auto it = mergedInto.find(p); it != mergedInto.end(); it = mergedInto.find(p))
            p = it->second;
        return p;
    };
    for (MSliceMeshPointContour* c = contours.head; c;) {
        MSliceMeshPointContour* next = c->next;
        MSliceMeshPoint* p = c->head;
        // An open contour's last and first points are no edge.
        const uint32_t steps = c->closed ? c->pointCount : c->pointCount ? c->pointCount - 1 : 0;
        for (uint32_t k = 0; k < steps && c->pointCount > 1; ++k) {
            MSliceMeshPoint* q = MSliceMeshPointContour::Next(p);
            if (!c->closed && q == c->head)
                break;
            MStlPoint* a = p->data = resolve(p->data);
            MStlPoint* b = q->data = resolve(q->data);
            if (!a || !b || PointDistance(a, b) > tolerance) {
                p = q;
            } else if (a == b) {
                c->RemovePoint(q);
            } else if (CanMoveOnto(b, a)) {
                mesh.ReplacePoint(b, a);
                mergedInto[b] = a;
                c->RemovePoint(q);
            } else if (CanMoveOnto(a, b)) {
                mesh.ReplacePoint(a, b);
                mergedInto[a] = b;
                c->RemovePoint(p);
                p = q;
            } else {
                p = q;
            }
        }
        if (c->pointCount == 0)
            contours.RemoveContour(c, true);
        c = next;
    }
    if (mergedInto.empty())
        return;
    ForEachContourPoint(contours, [&](MSliceMeshPoint& q) { q.data = resolve(q.data); });
    for (const auto& merged : mergedInto)
        mesh.RemovePointIfUnused(merged.first);
}

// The triangles of one side (class bit `side`) into the result, by coordinates: a new surface
// for every run of triangles from one source surface, the triangles' colours, scratch, mark
// and attribute bits, and their textures where the source has them.
void CopySide(MStlBase& mesh, MStlBase* result, uint8_t side)
{
    if (!result)
        return;
    MStlBaseCopyTriangleAttributes textures(&mesh, result);
    const MStlTriangleList* source = nullptr;
    MStlSurface* surface = nullptr;
    MStlTriangleCursor cursor(&mesh);
    while (MStlTriangle* t = cursor.Take()) {
        if (!(MStlSlicerBase::ClassOf(t) & side))
            continue;
        if (!surface || t->owner != source) {
            source = t->owner;
            surface = result->GetSurfaceList().AddSurface();
        }
        CopyTriangleByCoordinates(*result, t, surface);
    }
}

// The filler's triangles over the closed contours, each as its three mesh points in the
// contours' order; false when the filler gave up. Open contours are left out: `open` counts
// them.
bool FillContours(MStlBase& mesh, const MSliceMeshPointContourSet& contours, Triangles& out, int32_t* open = nullptr)
{
    out.clear();
    MStlBorderFiller filler;
    filler.SetMesh(&mesh);
    filler.SetApply(false);
    filler.ResetBorder();
    bool any = false;
    for (const MSliceMeshPointContour* c = contours.head; c; c = c->next) {
        if (!c->closed) {
            if (open)
                ++*open;
            continue;
        }
        MStlSurfaceBorderContour ring(&mesh);
        const MSliceMeshPoint* q = c->head;
        for (uint32_t i = 0; i < c->pointCount; ++i, q = MSliceMeshPointContour::Next(q))
            if (q->data)
                ring.AppendPoint(q->data);
        filler.AddContour(&ring, false);
        any = true;
    }
    if (!any)
        return true;
    if (!ExecuteHoleFiller(filler))
        return false;
    out = filler.GetTriangles();
    return true;
}

// The cut's loops read off the triangles above the plane, for where the slicer's walk could
// not close them (shells touching along an edge the plane crosses: the walk cannot tell
// which of the four triangles on it to enter). The sides of those triangles that lie along
// the plane and that no triangle above runs the other way, each taken backwards, run as the
// slicer's contours run; they are chained point to point, and where several leave one point
// (shells touching there) the sharpest right turn is taken, which keeps the loops of
// touching shells apart. A chain that does not come back to its start is an open loop (the
// mesh is open there). False when there is nothing along the plane.
bool RetraceLoops(MStlBase& mesh, const double plane[4], MSliceMeshPointContourSet& loops, int32_t& open)
{
    loops.DeleteAllContours();
    open = 0;
    const double length = std::sqrt(plane[0] * plane[0] + plane[1] * plane[1] + plane[2] * plane[2]);
    if (!(length > 0))
        return false;
    const double n[3] = {plane[0] / length, plane[1] / length, plane[2] / length};
    // Crossings are truncated to the grid: a point of the cut lies within a unit's diagonal.
    const auto along = [&](const MStlPoint* p) {
        return std::fabs(n[0] * p->x + n[1] * p->y + n[2] * p->z + plane[3] / length) <= 2.0;
    };
    std::unordered_map<const MStlPoint*, std::unordered_map<const MStlPoint*, int>> uses;
    MStlTriangleCursor cursor(&mesh);
    while (MStlTriangle* t = cursor.Take()) {
        if (!(MStlSlicerBase::ClassOf(t) & 2))
            continue;
        for (int k = 0; k < 3; ++k)
            ++uses[t->points[k]][t->points[(k + 1) % 3]];
    }
    const auto count = [&](const MStlPoint* a, const MStlPoint* b) {
        const auto from = uses.find(a);
        if (from == uses.end())
            return 0;
        const auto to = from->second.find(b);
        return to == from->second.end() ? 0 : to->second;
    };
    // Loop sides a -> b: the triangle above runs b -> a and nothing above runs a -> b as often.
    std::unordered_map<MStlPoint*, std::vector<MStlPoint*>> leaving;
    size_t sides = 0;
    for (const auto& [from, targets] : uses)
        for (const auto& [to, times] : targets)
            for (int k = count(to, from); k < times; ++k)
                if (along(from) && along(to)) {
                    leaving[const_cast<MStlPoint*>(to)].push_back(const_cast<MStlPoint*>(from));
                    ++sides;
                }
    if (sides == 0)
        return false;
    // A frame in the plane for the contours' own coordinates.
    double u[3] = {0, 0, 0};
    u[std::fabs(n[0]) < 0.6 ? 0 : std::fabs(n[1]) < 0.6 ? 1 : 2] = 1;
    const double dot = u[0] * n[0] + u[1] * n[1] + u[2] * n[2];
    for (int i = 0; i < 3; ++i)
        u[i] -= dot * n[i];
    const double ul = std::sqrt(u[0] * u[0] + u[1] * u[1] + u[2] * u[2]);
    for (double& c : u)
        c /= ul;
    const double v[3] = {n[1] * u[2] - n[2] * u[1], n[2] * u[0] - n[0] * u[2], n[0] * u[1] - n[1] * u[0]};
    const auto at = [](const MStlPoint* p, const double axis[3]) {
        return axis[0] * p->x + axis[1] * p->y + axis[2] * p->z;
    };
    // Points where several loops meet are left for last as starts: a loop started elsewhere
    // reaches them from its own side.
    std::vector<MStlPoint*> starts;
    for (const auto& [point, targets] : leaving)
        if (targets.size() == 1)
            starts.push_back(point);
    for (const auto& [point, targets] : leaving)
        if (targets.size() > 1)
            starts.push_back(point);
    for (MStlPoint* start : starts) {
        while (!leaving[start].empty()) {
            MSliceMeshPointContour* loop = loops.AddContour();
            loop->closed = 0;
            MStlPoint *previous = nullptr, *p = start;
            while (true) {
                loop->AddPoint(p, at(p, u), at(p, v));
                std::vector<MStlPoint*>& out = leaving[p];
                if (out.empty())
                    break; // the chain ends: open
                size_t pick = 0;
                if (out.size() > 1 && previous) {
                    double best = 10;
                    for (size_t k = 0; k < out.size(); ++k) {
                        const double a[3] = {double(p->x) - previous->x, double(p->y) - previous->y,
                                             double(p->z) - previous->z};
                        const double b[3] = {double(out[k]->x) - p->x, double(out[k]->y) - p->y,
                                             double(out[k]->z) - p->z};
                        const double cross = (a[1] * b[2] - a[2] * b[1]) * n[0] + (a[2] * b[0] - a[0] * b[2]) * n[1] +
                                             (a[0] * b[1] - a[1] * b[0]) * n[2];
                        const double turn = std::atan2(cross, a[0] * b[0] + a[1] * b[1] + a[2] * b[2]);
                        if (turn < best) {
                            best = turn;
                            pick = k;
                        }
                    }
                }
                MStlPoint* next = out[pick];
                out.erase(out.begin() + long(pick));
                previous = p;
                p = next;
                if (p == start) {
                    loop->closed = 1;
                    break;
                }
            }
            if (!loop->closed)
                ++open;
        }
    }
    return true;
}

MStlPoint* PointOf(const MMBaseTriangleFillerPointInfo& info)
{
    return static_cast<MStlPoint*>(info.reference);
}

// A new surface of the target holding the triangles, wound as given or reversed; the corners
// are taken over by coordinates unless the target is the filled mesh itself.
MStlSurface* AddCap(MStlBase& target, const MStlBase& filled, const Triangles& triangles, bool reversed)
{
    MStlSurface* surface = target.GetSurfaceList().AddSurface();
    for (const auto& t : triangles) {
        MStlPoint* p[3];
        for (int k = 0; k < 3; ++k) {
            MStlPoint* q = PointOf(t[k]);
            p[k] = &target == &filled ? q : target.AddPoint(q->x, q->y, q->z);
        }
        if (reversed)
            target.AddTriangle(p[0], p[2], p[1], surface);
        else
            target.AddTriangle(p[0], p[1], p[2], surface);
    }
    return surface;
}

} // namespace

MStlBaseOperatorPlaneCut::MStlBaseOperatorPlaneCut() = default;
MStlBaseOperatorPlaneCut::~MStlBaseOperatorPlaneCut() = default;

bool MStlBaseOperatorPlaneCut::Execute()
{
    resultCode = 0;
    openContours = unfilledContours = 0;
    lowerCapSurface = upperCapSurface = inPlaceCapSurface = nullptr;
    if (!mesh)
        return false;
    IStatusCallback::Session status(0.0, 3.0, L"Cut with plane");
    for (MSliceMeshPointContourSet& set : oneSidedContours)
        set.DeleteAllContours();

    // On a copy the caller's mesh and selection stay untouched; the copy's own selection
    // follows the copy's triangles, which keep the original's order.
    MStlBase* const callerMesh = mesh;
    MDataMaskBits<MStlTriangle>* const callerSelection = selection;
    std::unique_ptr<MStlBase> copy;
    std::unique_ptr<MDataMaskBits<MStlTriangle>> copiedSelection;
    if (!inPlace) {
        copy.reset(mesh->CreateEmpty());
        copy->CopyFrom(*mesh);
        if (selection) {
            copiedSelection = std::make_unique<MDataMaskBits<MStlTriangle>>(1, 0, &copy->GetMasks());
            MStlTriangleCursor from(mesh), to(copy.get());
            MStlTriangle* s = from.Take();
            MStlTriangle* t = to.Take();
            for (; s && t; s = from.Take(), t = to.Take())
                copiedSelection->SetInfo(*t, selection->GetInfo(*s));
            selection = copiedSelection.get();
        }
        mesh = copy.get();
    }
    struct Restore {
        MStlBaseOperatorPlaneCut& cut;
        MStlBase* mesh;
        MDataMaskBits<MStlTriangle>* selection;
        bool onCopy;
        ~Restore()
        {
            if (!onCopy)
                return;
            // The contours' mesh points die with the copy.
            ForEachContourPoint(cut.cutContours, [](MSliceMeshPoint& q) { q.data = nullptr; });
            for (MSliceMeshPointContourSet& set : cut.oneSidedContours)
                ForEachContourPoint(set, [](MSliceMeshPoint& q) { q.data = nullptr; });
            cut.mesh = mesh;
            cut.selection = selection;
        }
    } restore{*this, callerMesh, callerSelection, !inPlace};

    if (IStatusCallback::STATUS_GET_ABORT())
        return false;

    MNewSlicer slicer;
    slicer.SetMesh(mesh);
    slicer.SetPlane(plane[0], plane[1], plane[2], plane[3], true);
    slicer.pointContours = &cutContours;
    slicer.selection = selection;
    slicer.restrictToSelection = false;
    slicer.unreachedClass = selection ? 1 : 0;
    slicer.Slice();
    if (IStatusCallback::STATUS_GET_ABORT())
        return false;
    IStatusCallback::STATUS_INC(1.0);

    CollapseShortEdges(*mesh, cutContours, collapseTolerance);
    if (selection)
        MStlSlicerBase::SeparateOneSidedContours(slicer, cutContours, oneSidedContours);

    std::vector<MStlPoint*> lowCorners;
    if (inPlace) {
        MStlTriangleCursor cursor(mesh);
        while (MStlTriangle* t = cursor.Take()) {
            if (MStlSlicerBase::ClassOf(t) != 1)
                continue;
            lowCorners.insert(lowCorners.end(), t->points, t->points + 3);
            mesh->RemoveTriangle(t);
        }
    }
    IStatusCallback::STATUS_INC(1.0);

    CopySide(*mesh, lowerResult, 1);
    CopySide(*mesh, upperResult, 2);

    if (closeCut) {
        // The loops that close are capped even where others do not (a part open where the
        // plane meets it): the caller learns how many stayed open and decides.
        Triangles cap;
        bool filled = FillContours(*mesh, cutContours, cap, &openContours);
        if ((!filled || openContours > 0) && !selection) {
            // The loops read off the part above may close where the walk's did not; taken
            // only when they leave less open and are capped.
            MSliceMeshPointContourSet retraced;
            int32_t retracedOpen = 0;
            Triangles retracedCap;
            int32_t unused = 0;
            if (RetraceLoops(*mesh, plane, retraced, retracedOpen) &&
                (retracedOpen < openContours || (!filled && retracedOpen <= openContours)) &&
                FillContours(*mesh, retraced, retracedCap, &unused)) {
                cutContours.CopyFrom(retraced);
                openContours = retracedOpen;
                cap = std::move(retracedCap);
                filled = true;
            }
        }
        if (!filled) {
            resultCode = 1;
            for (const MSliceMeshPointContour* c = cutContours.head; c; c = c->next)
                unfilledContours += c->closed ? 1 : 0;
        } else if (openContours > 0 && cap.empty()) {
            resultCode = 1; // nothing closed to cap
        } else {
            if (openContours > 0)
                resultCode = 1;
            if (lowerResult)
                lowerCapSurface = AddCap(*lowerResult, *mesh, cap, true);
            if (upperResult)
                upperCapSurface = AddCap(*upperResult, *mesh, cap, false);
            if (inPlace)
                inPlaceCapSurface = AddCap(*mesh, *mesh, cap, false);
            if (lowerResult && selection) {
                for (int side = 0; side < 2; ++side) {
                    if (FillContours(*mesh, oneSidedContours[side], cap))
                        AddCap(*lowerResult, *mesh, cap, side == 0);
                    else
                        resultCode = 1;
                }
            }
        }
    }

    if (inPlace) {
        // The points only the deleted triangles used go with them.
        std::unordered_set<MStlPoint*> candidates(lowCorners.begin(), lowCorners.end());
        std::unordered_set<const MStlPoint*> removed;
        for (MStlPoint* p : candidates)
            if (mesh->RemovePointIfUnused(p))
                removed.insert(p);
        if (!removed.empty()) {
            auto forget = [&](MSliceMeshPoint& q) {
                if (removed.count(q.data))
                    q.data = nullptr;
            };
            ForEachContourPoint(cutContours, forget);
            for (MSliceMeshPointContourSet& set : oneSidedContours)
                ForEachContourPoint(set, forget);
        }
        RefreshSurfaceFeatures(*mesh);
    }
    if (lowerResult)
        RefreshSurfaceFeatures(*lowerResult);
    if (upperResult)
        RefreshSurfaceFeatures(*upperResult);
    IStatusCallback::STATUS_INC(1.0);
    return resultCode == 0;
}
