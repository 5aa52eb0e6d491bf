// Operations on a mesh as a whole: copying, cleaning, orientation, splitting, colouring.
#include <cmath>
#include <deque>
#include <map>
#include <memory>
#include <vector>
#include "kernel/mesh/core/MStlBase.h"
#include "kernel/mesh/core/MStlBaseProperties.h"
#include "kernel/mesh/core/MStlDoubleTriangles.h"
#include "kernel/mesh/core/MStlCloner.h"
#include "kernel/mesh/core/MStlPosition.h"
#include "kernel/mesh/core/MStlTriangleListOrder.h"
#include "kernel/mesh/core/MStlTriangleWalk.h"
#include "kernel/mesh/elements/MStlEdgeQuery.h"
#include "kernel/mesh/elements/MStlPointRuns.h"
#include "kernel/mesh/elements/MStlScratchClaim.h"
#include "kernel/mesh/features/MStlGraph.h"
#include "kernel/mesh/regions/MStlMarkTriangles.h"
#include "kernel/mesh/regions/MStlWireframe.h"
#include "kernel/mesh/regions/MStlZeroAreaRemover.h"

namespace {

bool SamePlace(const MStlPoint& a, const MStlPoint& b)
{
    return a.x == b.x && a.y == b.y && a.z == b.z;
}

// Fans on for the length of an operation that walks them.
using FansForCall = MStlFansForWalk;

// Every triangle, the next one taken before f runs (f may remove the triangle it gets).
template <class F>
void ForEachTriangleRemovable(MStlBase* mesh, F&& f)
{
    std::vector<MStlSurface*> surfaces;
    mesh->GetSurfaceList().VisitSurfaces([&](MStlSurface* s) { surfaces.push_back(s); });
    for (MStlSurface* s : surfaces)
        for (MStlTriangle* t = s->GetTriangles().GetHead(); t;) {
            MStlTriangle* next = t->Next();
            f(t, next);
            t = next;
        }
}

MStlSurface* SurfaceOf(MStlTriangle* t)
{
    return t->owner ? dynamic_cast<MStlSurface*>(t->owner->GetItem()) : nullptr;
}

void CopyTriangleAttributes(const MStlTriangle* source, MStlTriangle* target)
{
    CopyDerivedTriangleAttributes(source, target);
}

void SendCreated(MStlBase* mesh, MStlTriangle* created, MStlTriangle* source)
{
    NotifyTriangleDerived(mesh, created, source);
}


} // namespace

void MStlBase::CopyFrom(const MStlBase& constSource)
{
    if (&constSource == this)
        return;
    MStlBase& source = const_cast<MStlBase&>(constSource);
    Clear(true);
    MStlCloner cloner(&source, this);
    cloner.Copy();
    if (!m_position->HasSamePlacement(*source.m_position)) {
        m_position->CopyPlacementFrom(*source.m_position);
        m_trackers[TrackPlacement].MarkChanged();
    }
}

MStlBase* MStlBase::Clone() const
{
    std::unique_ptr<MStlBase> copy(CreateEmpty());
    copy->m_history.CopyFrom(m_history);
    MStlDisplayAttributes a = m_displayAttributes;
    a.hasColour = false;
    copy->SetDisplayAttributes(a);
    // The copy gets a fresh tag box of its own, not this one's data.
    if (m_tagBox)
        copy->EnsureTagBox();
    if (m_wireframe)
        copy->EnsureWireframe();
    copy->CopyFrom(*this);
    return copy.release();
}

void MStlBase::MoveTo(MStlBase* target)
{
    if (!target || target == this)
        return;
    target->Clear(true);
    target->CopyFrom(*this);
    Clear(true);
}

void MStlBase::DropOutdatedCaches()
{
    m_surfaceList->VisitSurfaces([](MStlSurface* s) {
        if (!s->GetBorder().GetCacheSlot().IsValid())
            s->GetBorder().Clear();
    });
    if (m_wireframe && !m_wireframe->GetCacheSlot().IsValid())
        m_wireframe->Reset();
    if (!m_surfaceList->GetBadEdges().GetCacheSlot().IsValid())
        m_surfaceList->GetBadEdges().Clear();
}

void MStlBase::RemoveUnusedPointsAndUpdate(bool force, const PartsRunner* runner)
{
    DropOutdatedCaches();
    MStlPointContainer& c = m_points.Container();
    auto keep = [&](const MStlPoint& p) { return IsPointUsed(p, force); };
    // Leaving the index mode costs a full re-sort on return: only when a point goes.
    bool any = false;
    for (MStlPoint* p = c.GetHead(); p && !any; p = p->Next())
        any = !keep(*p);
    if (any) {
        const int mode = c.GetMode();
        c.SetIndexMode(0, false);
        MStlPointNode* pred = nullptr;
        for (MStlPointNode* n = c.GetHeadNode(); n;) {
            if (keep(n->value)) {
                pred = n;
                n = n->next;
            } else {
                n = c.RemovePoint(pred, true);
            }
        }
        c.SetIndexMode(mode, false);
    }
    // Every removal marks the box changed, and so does every move of a point: the box, a walk
    // of all points, is worked out again only when it is out of date.
    if (runner)
        m_properties->UpdateBoundingBox(false, runner); // UpdateProperties(false, ...), on the runner
    else
        UpdateProperties(false, true);
}

bool MStlBase::PointsAreTidy(bool force) const
{
    const MStlPointContainer& c = m_points.Container();
    // An unsorted indexed list is sorted again by the merge, which is a change.
    if (!c.IsSorted() && c.GetMode() != 0)
        return false;
    // A long list is checked in stretches on all cores (a cache miss per point); the point
    // before each stretch is compared with its first once the stretches are known to join.
    struct Check {
        const MStlPoint* previous = nullptr;
        bool untidy = false;
    };
    std::vector<MStlPointRun> runs = c.Runs(kPointRunSize);
    std::vector<Check> checks(runs.size());
    const auto check = [this, force, &checks](size_t r, const MStlPoint* p) {
        Check& k = checks[r];
        if (k.untidy)
            return;
        k.untidy = !IsTidyAfter(k.previous, *p, force);
        k.previous = p;
    };
    if (runs.size() > 1 && WalkPointRuns(runs, check)) {
        for (size_t r = 0; r < runs.size(); ++r) {
            if (checks[r].untidy || (r > 0 && SamePlace(runs[r - 1].last->value, runs[r].first->value)))
                return false;
        }
        return true;
    }
    checks.assign(1, Check{});
    for (const MStlPoint* p = c.GetHead(); p && !checks[0].untidy; p = p->Next())
        check(0, p);
    return !checks[0].untidy;
}

bool MStlBase::IsTidyAfter(const MStlPoint* previous, const MStlPoint& p, bool force) const
{
    return IsPointUsed(p, force) && p.duplicateRank == 0 && !(previous && SamePlace(*previous, p));
}

bool MStlBase::IsPointUsed(const MStlPoint& p, bool ignoreLabel) const
{
    // Graph edges hold their end points: such a point stays even without triangles.
    const MStlGraphVertexMask* graphUse = m_graphFeature ? m_graphFeature->GetVertexMask() : nullptr;
    return p.fanCount != 0 || p.users || (!ignoreLabel && (p.flags & STL_POINT_KEEP)) ||
           (graphUse && graphUse->GetInfo(p).GetCount() != 0);
}

bool MStlBase::RemovePointIfUnused(MStlPoint* p)
{
    if (!p || IsPointUsed(*p, false) || p->GetMesh() != this)
        return false;
    return m_points.Container().RemoveNode(MStlPointNode::FromValue(p), true);
}

void MStlBase::MarkDuplicatePoints()
{
    MStlPoint* previous = nullptr;
    for (MStlPoint* p = m_points.Container().GetHead(); p; p = p->Next()) {
        if (previous && previous->x == p->x && previous->y == p->y && previous->z == p->z)
            p->duplicateRank = uint16_t(previous->duplicateRank + 1);
        else
            p->duplicateRank = 0;
        previous = p;
    }
}

void MStlBase::MergeCoincidentPoints(const PartsRunner* runner)
{
    MStlPointContainer& c = m_points.Container();
    if (c.GetCount() == 0)
        return;
    if (!c.IsSorted() && c.GetMode() != 0)
        c.Resort(false);
    // A part held otherwise keeps its box by its own points.
    const bool takeBox = GetStorageState() == MStlStorageState::Standard;
    // Mostly no two points coincide (a part read or built is merged as it comes): a long
    // list is first only looked through for neighbours in one place.
    if (c.GetCount() >= 2 * kPointRunSize) {
        MStlPointBox apart;
        if (PointsApart(c, apart, runner)) {
            if (takeBox)
                m_properties->TakeBoundingBox(apart.v);
            return;
        }
    }
    // One walk ranks the duplicates (as MarkDuplicatePoints does) and lists the merges: on a
    // large mesh every walk of the point list is a cache miss per point, so a long list is
    // walked in stretches on all cores. A stretch that begins among points equal to the end
    // of the one before is ranked again after it.
    using Merge = std::pair<MStlPoint*, MStlPoint*>;
    // The walk also gives the box: the points merged away lie where the points they merge
    // into do, so it holds after the merge too.
    struct Walk {
        MStlPoint* previous = nullptr;
        MStlPoint* keep = nullptr;
        std::vector<Merge> merges;
        MStlPointBox box;
    };
    std::vector<MStlPointRun> runs = c.Runs(kPointRunSize);
    std::vector<Walk> walks(runs.size());
    const auto rankPoint = [&walks](size_t r, MStlPoint* p) {
        Walk& w = walks[r];
        const bool same = w.previous && SamePlace(*w.previous, *p);
        const uint16_t rank = same ? uint16_t(w.previous->duplicateRank + 1) : uint16_t(0);
        if (p->duplicateRank != rank)
            p->duplicateRank = rank;
        if (rank == 0)
            w.keep = p;
        else
            w.merges.emplace_back(p, w.keep);
        w.previous = p;
        w.box.Widen(p->x, p->y, p->z);
    };
    if (WalkPointRuns(runs, rankPoint, runner)) {
        for (size_t r = 1; r < runs.size(); ++r) {
            MStlPoint* before = &runs[r - 1].last->value;
            if (!SamePlace(*before, runs[r].first->value))
                continue;
            walks[r].previous = before;
            walks[r].keep = walks[r - 1].keep;
            walks[r].merges.clear();
            MStlPointNode* n = runs[r].first;
            for (int32_t k = 0; k < runs[r].count; ++k, n = n->next)
                rankPoint(r, &n->value);
        }
    } else {
        walks.assign(1, Walk{});
        for (MStlPoint* p = c.GetHead(); p; p = p->Next())
            rankPoint(0, p);
    }
    std::vector<Merge> merges;
    MStlPointBox box;
    for (Walk& w : walks) {
        merges.insert(merges.end(), w.merges.begin(), w.merges.end());
        box.Widen(w.box);
    }
    if (merges.empty()) {
        if (takeBox)
            m_properties->TakeBoundingBox(box.v);
        return;
    }
    // Only the merges walk the points' fans: a mesh without coincident points builds none.
    FansForCall fans(this);
    for (auto& [from, to] : merges)
        ReplacePoint(from, to);
    MStlPointNode* pred = nullptr;
    for (MStlPointNode* n = c.GetHeadNode(); n;) {
        if (n->value.duplicateRank != 0 && !n->value.users) {
            n = c.RemovePoint(pred, true);
        } else {
            n->value.duplicateRank = 0;
            pred = n;
            n = n->next;
        }
    }
    if (takeBox)
        m_properties->TakeBoundingBox(box.v);
}

void MStlBase::RemoveDoubleTriangles(int sameOrientation, int oppositeOrientation)
{
    RemoveDoubleTrianglesOf(*this, sameOrientation, oppositeOrientation, [this](std::vector<MStlTriangle*>& order) {
        // In list order, taken on all threads where the list runs through the store's slots.
        MLargeArray<MStlTriangle*> triangles;
        TakeTrianglesInListOrder(this, triangles);
        order.assign(triangles.begin(), triangles.end());
    });
}

bool MStlBase::RemoveZeroAreaTriangles(bool remove)
{
    if (!remove) {
        RecalculateNormals(true);
        return true;
    }
    // The remover computes every normal first.
    MZeroTriangleRemover remover(this);
    remover.Run();
    return remover.GetRemovedCount() != 0;
}

void MStlBase::InvertNormals()
{
    ForEachTriangle([](MStlTriangle* t) { t->Invert(0); });
    MStlEventMesh record{this};
    Notify(STL_EVENT_NORMALS_INVERTED, &record);
    UpdateAll(false);
}

void MStlBase::InvertNormals(const PartsRunner& runner)
{
    ForEachTriangle([](MStlTriangle* t) { t->Invert(0); });
    MStlEventMesh record{this};
    Notify(STL_EVENT_NORMALS_INVERTED, &record);
    // UpdateAll(false), its two walks on the runner.
    OnUpdateTopology(false);
    CalculateAllNormals(runner);
    m_properties->UpdateBoundingBox(false, &runner);
    OnUpdateData(false);
}

void MStlBase::InvertMarked()
{
    IStlMarkTriangles& marking = GetMarking();
    ForEachTriangle([&marking](MStlTriangle* t) {
        if (marking.IsMarked(t))
            t->Invert(0);
    });
    UpdateAll(false);
}

void MStlBase::ClearScratch()
{
    MStlScratchClaim claim(this, MStlScratch::TriangleByte, "scratch clearing", this);
    ForEachTriangle([](MStlTriangle* t) { t->attributes[3] = 0; });
}

void MStlBase::InvertShell(MStlTriangle* seed)
{
    MStlScratchClaim claim(this, MStlScratch::TriangleByte, "shell inversion", this);
    ClearScratch();
    if (seed) {
        FansForCall fans(this);
        seed->Invert(0);
        seed->attributes[3] = 1;
        seed->PropagateOrientation();
    }
    UpdateAll(false);
}

MStlTriangle* MStlBase::FindTriangle(MStlPoint* a, MStlPoint* b, MStlPoint* c)
{
    FansForCall fans(this);
    for (uint32_t i = 0; i < a->fanCount; ++i) {
        MStlTriangle* t = a->fan[i];
        const int k = t->CornerOf(a);
        MStlPoint* x = t->points[(k + 1) % 3];
        MStlPoint* y = t->points[(k + 2) % 3];
        if ((x == b && y == c) || (x == c && y == b))
            return t;
    }
    return nullptr;
}

void MStlBase::MarkAllTriangles()
{
    IStlMarkTriangles& marking = GetMarking();
    ForEachTriangle([&marking](MStlTriangle* t) { marking.Mark(t); });
}

void MStlBase::UnmarkAllTriangles()
{
    IStlMarkTriangles& marking = GetMarking();
    ForEachTriangle([&marking](MStlTriangle* t) { marking.Unmark(t); });
}

MStlBase* MStlBase::ExtractMarked(bool remove)
{
    std::unique_ptr<MStlBase> out(CreateEmpty());
    ForEachTriangleRemovable(this, [&](MStlTriangle* t, MStlTriangle*&) {
        if (!GetMarking().IsMarked(t))
            return;
        MStlTriangle* n = out->AddTriangle(out->AddPoint(t->points[0]), out->AddPoint(t->points[1]),
                                           out->AddPoint(t->points[2]));
        if (n) {
            CopyTriangleAttributes(t, n);
            SendCreated(out.get(), n, t);
        }
        if (remove)
            RemoveTriangle(t);
    });
    return out.release();
}

void MStlBase::AppendMesh(MStlBase* other, MStlSurface* target)
{
    if (!other || other == this)
        return;
    std::map<MStlPoint*, MStlPoint*> map;
    for (MStlPoint* p = other->GetPointContainer().GetHead(); p; p = p->Next())
        map[p] = AddPoint(p);
    m_trackers[TrackGeometry].MarkChanged();
    m_trackers[TrackPoints].MarkChanged();
    other->ForEachTriangle([&](MStlTriangle* t) {
        MStlTriangle* n = AddTriangle(map[t->points[0]], map[t->points[1]], map[t->points[2]], target);
        if (!n)
            return;
        CopyTriangleAttributes(t, n);
        SendCreated(this, n, t);
    });
}

void MStlBase::SplitEdge(MStlPoint* p, MStlPoint* a, MStlPoint* b)
{
    if (!p || !a || !b || p == a || p == b)
        return;
    FansForCall fans(this);
    uint32_t position = 0;
    while (position < a->fanCount) {
        MStlTriangle* t = a->fan[position];
        const int k = t->CornerOf(a);
        MStlPoint* x = t->points[(k + 1) % 3];
        MStlPoint* y = t->points[(k + 2) % 3];
        MStlPoint* first[3];
        MStlPoint* second[3];
        if (x == b) {
            first[0] = p, first[1] = b, first[2] = y;
            second[0] = a, second[1] = p, second[2] = y;
        } else if (y == b) {
            first[0] = b, first[1] = p, first[2] = x;
            second[0] = p, second[1] = a, second[2] = x;
        } else {
            ++position;
            continue;
        }
        MStlSurface* s = SurfaceOf(t);
        for (MStlPoint** c : {first, second})
            if (MStlTriangle* n = AddTriangle(c[0], c[1], c[2], s)) {
                CopyTriangleAttributes(t, n);
                SendCreated(this, n, t);
            }
        RemoveTriangle(t);
        if (position < a->fanCount && a->fan[position] == t)
            ++position; // not removed (parked elsewhere): go past it
    }
    m_surfaceList->PointInsertedOnEdge(p, a, b);
}

uint32_t AutoColorByAngle(MStlBase& mesh, double degrees)
{
    const double threshold = std::cos(degrees * 3.141592654 / 180);
    FansForCall fans(&mesh);
    MStlTriangleColors& colours = mesh.GetTriangleColors();
    MDataMask<MStlTriangle, MStlColor>* mask = colours.GetMask() ? colours.GetMask() : colours.CreateMask();
    std::vector<MStlTriangle*> order;
    mesh.ForEachTriangle([&](MStlTriangle* t) {
        mask->SetInfo(*t, 0);
        order.push_back(t);
    });
    uint32_t groups = 0;
    std::deque<MStlTriangle*> queue;
    for (MStlTriangle* seed : order) {
        if (mask->GetInfo(*seed) & 0xFFFFFFu)
            continue;
        ++groups;
        // Past 2^24 regions the numbers wrap; a region never gets 0, which means none yet.
        const uint32_t number = (groups & 0xFFFFFFu) ? (groups & 0xFFFFFFu) : 1u;
        mask->SetInfo(*seed, number);
        queue.push_back(seed);
        while (!queue.empty()) {
            MStlTriangle* t = queue.front();
            queue.pop_front();
            for (int k = 0; k < 3; ++k) {
                MStlTriangle *f, *n;
                if (!GetManifoldEdgeTriangles(t->points[k], t->points[(k + 1) % 3], f, n) || f != t)
                    continue;
                if (mask->GetInfo(*n) & 0xFFFFFFu)
                    continue;
                const double dot = double(t->normal[0]) * n->normal[0] + double(t->normal[1]) * n->normal[1] +
                                   double(t->normal[2]) * n->normal[2];
                if (dot < threshold)
                    continue;
                mask->SetInfo(*n, number);
                queue.push_back(n);
            }
        }
    }
    colours.GetTracker().MarkChanged();
    return groups;
}

void RemoveIdenticalTriangles(MStlBase& mesh, int8_t sameOrientationMode, int32_t oppositeOrientationMode)
{
    mesh.RemoveDoubleTriangles(sameOrientationMode, oppositeOrientationMode);
}

void MStlBase::ColourByAngle(double degrees)
{
    const uint32_t n = AutoColorByAngle(*this, degrees);
    MDataMask<MStlTriangle, MStlColor>* mask = m_triangleColors->GetMask();
    ForEachTriangle([&](MStlTriangle* t) {
        const uint32_t g = mask->GetInfo(*t) & 0xFFFFFFu;
        const uint32_t g2 = n <= 6 ? g - 1 : (g - 1) / 7 + ((g - 1) % 7) * (n / 7);
        MStlColor c = 0;
        HlsToColorRef(c, float(g2) / float(n), 0.5f, 1.0f);
        mask->SetInfo(*t, c);
    });
    m_triangleColors->GetTracker().MarkChanged();
}
