// The support's obstacle caches and the sweep that pairs planes with triangles.
#include <algorithm>
#include <cmath>
#include <functional>
#include <set>
#include "common/MInternalUnits.h"
#include "common/progress/MProgress.h"
#include "kernel/mesh/core/MStlBase.h"
#include "kernel/mesh/elements/MStlElements.h"
#include "support/MSupport.h"
#include "support/ObstacleSets.h"
#include "support/SupportContext.h"
#include "support/WallOffsetOperator.h"

namespace {

// How many triangles the part cache takes in between two asks whether to stop.
constexpr size_t kTrianglesBetweenAsks = 1u << 16;

// std::less orders unrelated pointers totally, which the built-in comparison does not promise.
bool PointerLess(const void* a, const void* b)
{
    return std::less<const void*>()(a, b);
}

// Where a record comes in the merge of the set (source 0, by its set key) with the part
// cache (source 1, by its index) along x minimum, the set first on equal x minimum.
struct MergeKey {
    int32_t xmin;
    int source;
    int32_t xmax;
    const void* ref;
    const void* surface;
    size_t index;

    bool operator<(const MergeKey& o) const
    {
        if (xmin != o.xmin)
            return xmin < o.xmin;
        if (source != o.source)
            return source < o.source;
        // The part cache is sorted already, so the index alone settles its order; the sweep leaves
        // xmax, ref and surface unset in these keys.
        if (source == 1)
            return index < o.index;
        if (xmax != o.xmax)
            return xmax < o.xmax;
        if (ref != o.ref)
            return PointerLess(ref, o.ref);
        return PointerLess(surface, o.surface);
    }
};

// Source 0 with the same four values an inserted record is sorted by, so a context from an added
// cache takes the place it would have as a single record.
MergeKey SetKey(const TriangleContext* c)
{
    return MergeKey{c->xmin, 0, c->xmax, c->triangle, c->surface, 0};
}

// The order of the sweep's active lists: x maximum, x minimum, triangle or plane, surface.
bool ActiveOrder(int32_t axmax, int32_t axmin, const void* aref, const void* asurface, int32_t bxmax, int32_t bxmin,
                 const void* bref, const void* bsurface)
{
    if (axmax != bxmax)
        return axmax < bxmax;
    if (axmin != bxmin)
        return axmin < bxmin;
    if (aref != bref)
        return PointerLess(aref, bref);
    return PointerLess(asurface, bsurface);
}

// The smallest x maximum comes first, which lets the merge sweep retire finished triangles from
// the front of its list.
bool ActiveLess(const TriangleContext* a, const TriangleContext* b)
{
    return ActiveOrder(a->xmax, a->xmin, a->triangle, a->surface, b->xmax, b->xmin, b->triangle, b->surface);
}

bool Overlap(const TriangleContext& c, const PlaneQueryBox& b)
{
    // Closed ranges on all three axes: a triangle ending at x = 5 meets a box beginning at x = 5.
    return c.xmin <= b.xmax && b.xmin <= c.xmax && c.ymin <= b.ymax && b.ymin <= c.ymax && c.zmin <= b.top &&
           b.bottom <= c.zmax;
}

// Whether the sweep cuts the context's triangle with the box's plane.
bool Pairs(const TriangleContext& c, const PlaneQueryBox& b, bool own, bool other)
{
    // Triangles on the plane's own surface follow `own` alone. Those on no surface follow `other`,
    // and those on a different surface need the newTrimmer setting as well.
    if (c.surface && c.surface == b.surface)
        return own;
    if (!c.surface)
        return other;
    return other && GetSupportContext().newTrimmer;
}

BoxTreeCore::Box QueryBoxOf(const PlaneQueryBox& b)
{
    BoxTreeCore::Box q;
    // Same slot order as ObstacleBox: minimum and maximum of x, then y, then z, with bottom and
    // top as the z range.
    q.v[0] = b.xmin, q.v[1] = b.xmax, q.v[2] = b.ymin, q.v[3] = b.ymax, q.v[4] = b.bottom, q.v[5] = b.top;
    return q;
}

std::vector<TriangleContext> ContextsOfMesh(MStlBase& mesh)
{
    std::vector<TriangleContext> out;
    out.reserve(mesh.CountTriangles());
    mesh.ForEachTriangle([&](MStlTriangle* t) {
        // The support bits are cleared and the up flag set before the context is made, so each
        // triangle of a derived mesh carries the same flags whatever it had before. Bits outside
        // STL_TRI_ATTR_BITS are kept.
        t->attributes[1] = uint8_t((t->attributes[1] & ~STL_TRI_ATTR_BITS) | SUPPORT_FLAG_UP);
        TriangleContext c;
        InitTriangleContext(c, t, 0, nullptr);
        out.push_back(c);
    });
    // The attributes were written directly, so the tracker has to be told by hand.
    mesh.GetTracker(TrackTriangleKinds).MarkChanged();
    return out;
}

} // namespace

std::unique_ptr<ObstacleCache> MakeNeighbourObstacles(MStlBase& mesh, const BoxTreeCore::Box& reach)
{
    if (mesh.CountTriangles() == 0 || mesh.GetStorageState() != MStlStorageState::Standard)
        return nullptr;
    const int32_t* r = reach.v;
    std::vector<TriangleContext> contexts;
    mesh.ForEachTriangle([&](MStlTriangle* t) {
        TriangleContext c;
        InitTriangleContext(c, t, 1, nullptr);
        // Strict comparisons drop just what lies wholly beyond the reach on some axis; a triangle
        // touching its border is kept.
        if (c.xmax < r[0] || c.xmin > r[1] || c.ymax < r[2] || c.ymin > r[3] || c.zmax < r[4] || c.zmin > r[5])
            return;
        c.foreign = 1;
        contexts.push_back(c);
    });
    if (contexts.empty())
        return nullptr;
    auto cache = std::make_unique<ObstacleCache>();
    // No stop is passed, so this fill cannot be cut short. The contexts stay in mesh order, which
    // suffices for tree queries but not for the index order the part cache relies on.
    cache->Fill(std::move(contexts));
    return cache;
}

void MSupport::AddNeighbourObstacles(ObstacleSet& set) const
{
    if (m_surroundings)
        for (const ObstacleCache* cache : m_surroundings->neighbours)
            set.AddCache(cache);
}

uint64_t MSupport::SurfaceSignature() const
{
    // Hashes which triangles lie on which surfaces, by address and in order. Mixing in the counts
    // separates the surfaces: {a, b}, {c} gives a different sequence from {a}, {b, c}. Coordinates
    // are not read, so moved points must be noticed through the change trackers.
    uint64_t h = 1469598103934665603ull;
    const auto mix = [&h](uint64_t v) { h = (h ^ v) * 1099511628211ull; };
    for (const auto& s : m_surfaces) {
        mix(reinterpret_cast<uintptr_t>(s.get()));
        mix(s->triangles.size());
        for (MStlTriangle* t : s->triangles)
            mix(reinterpret_cast<uintptr_t>(t));
    }
    return h;
}

void MSupport::EnsureObstacleCache(int kind)
{
    // Returns without building or dropping anything; callers then get whatever cache was there,
    // possibly an empty one or none.
    if (trianglesAsIndices || !mesh)
        return;
    SupportObstacles& o = *m_obstacles;
    if (kind == OBSTACLES_PART) {
        const uint64_t signature = SurfaceSignature();
        // The trackers notice edits of the mesh and the signature notices triangles moving between
        // surfaces, so both must agree before the cache is reused. An empty cache is rebuilt in
        // any case, which is how a stopped build gets its next try.
        if (!o.part.Empty() && o.partSlots.CheckEntriesUpToDate() && o.partSignature == signature)
            return;
        o.part.Clear();
        o.partSlots.Clear();
        // A part of millions of triangles takes a while at every stage: a stop leaves the
        // cache empty and its slots unset, so that the next build starts it afresh.
        if (BuildStopped())
            return;
        // Must come before the contexts are gathered, since the pass over the whole mesh below
        // reads the surface flag.
        FlagPartTriangles();
        std::vector<TriangleContext> contexts;
        contexts.reserve(mesh->CountTriangles());
        // One context per surface a triangle is listed on: a triangle on two surfaces gets two
        // records, told apart by their surface pointer.
        for (const auto& s : m_surfaces)
            for (MStlTriangle* t : s->triangles) {
                TriangleContext c;
                InitTriangleContext(c, t, 1, s.get());
                contexts.push_back(c);
            }
        bool stopped = false;
        size_t seen = 0;
        mesh->ForEachTriangle([&](MStlTriangle* t) {
            // The visitor returns nothing to end the walk with, so after a stop the remaining
            // calls just return at once. The question is asked at triangle 65536, 131072 and so
            // on.
            if (stopped || (++seen % kTrianglesBetweenAsks == 0 && (stopped = BuildStopped())))
                return;
            // Flagged triangles are left to the surface loop above, so they get no second record
            // without a surface.
            if (t->attributes[1] & SUPPORT_FLAG_SURFACE)
                return;
            TriangleContext c;
            InitTriangleContext(c, t, 1, nullptr);
            contexts.push_back(c);
        });
        if (stopped || BuildStopped())
            return;
        // The cast merely fits the entry's pointer type; sorting and comparing do not write
        // through it.
        const auto key = [](const TriangleContext& c) { return MakeObstacleEntry(const_cast<TriangleContext*>(&c)); };
        const ObstacleSet::Less less;
        const auto before = [&](const TriangleContext& a, const TriangleContext& b) { return less(key(a), key(b)); };
        // Sorted in runs, then the runs merged pairwise, with an ask after each: one sort of
        // millions would not hear a stop for half a second. Stable runs merged stably give
        // the order one stable sort gives.
        const size_t n = contexts.size(), run = kTrianglesBetweenAsks * 4;
        for (size_t b = 0; b < n; b += run) {
            std::stable_sort(contexts.begin() + ptrdiff_t(b), contexts.begin() + ptrdiff_t(std::min(b + run, n)),
                             before);
            if (BuildStopped())
                return;
        }
        for (size_t width = run; width < n; width *= 2)
            for (size_t b = 0; b + width < n; b += 2 * width) {
                std::inplace_merge(contexts.begin() + ptrdiff_t(b), contexts.begin() + ptrdiff_t(b + width),
                                   contexts.begin() + ptrdiff_t(std::min(b + 2 * width, n)), before);
                if (BuildStopped())
                    return;
            }
        // Neither less than the other means equal in all four sort values, as when a surface lists
        // a triangle twice. Unique compares neighbours only, so this has to follow the sort.
        contexts.erase(std::unique(contexts.begin(), contexts.end(),
                                   [&](const TriangleContext& a, const TriangleContext& b) {
                                       return !less(key(a), key(b)) && !less(key(b), key(a));
                                   }),
                       contexts.end());
        if (BuildStopped() || !o.part.Fill(std::move(contexts), [this] { return BuildStopped(); }))
            return;
        // Slots and signature are set only after the tree is complete. Set earlier, they would
        // vouch for a cache that a stop had left unfinished.
        o.partSlots.Clear();
        o.partSlots.AddSlot(&mesh->GetTracker(TrackGeometry), L"PartObstacles");
        o.partSlots.AddSlot(&mesh->GetTracker(TrackTopology), L"PartObstacles");
        o.partSlots.AddSlot(&mesh->GetTracker(TrackPoints), L"PartObstacles");
        o.partSlots.ValidateAll();
        o.partSignature = signature;
        return;
    }
    // No slots yet means first use. Offsets and caps share one set of slots, so a change of the
    // part drops both maps whichever kind is asked for; caches for further distances or heights
    // then gather under the same slots.
    if ((kind == OBSTACLES_OFFSET || kind == OBSTACLES_CAP) &&
        (o.derivedSlots.GetCount() == 0 || !o.derivedSlots.CheckEntriesUpToDate())) {
        o.offsets.clear();
        o.caps.clear();
        o.derivedSlots.Clear();
        o.derivedSlots.AddSlot(&mesh->GetTracker(TrackGeometry), L"DerivedObstacles");
        o.derivedSlots.AddSlot(&mesh->GetTracker(TrackTopology), L"DerivedObstacles");
        o.derivedSlots.AddSlot(&mesh->GetTracker(TrackPoints), L"DerivedObstacles");
        o.derivedSlots.ValidateAll();
    }
    if (kind == OBSTACLES_OFFSET) {
        // Distance zero gets no cache, so the lookup afterwards yields null and AddCache refuses
        // it.
        if (offsetDistance == 0 || o.offsets.count(offsetDistance))
            return;
        auto cache = std::make_unique<ObstacleCache>();
        WallOffsetOperator op;
        op.angle = 1.0;
        op.distanceX = offsetDistance;
        op.distanceY = 0.0;
        op.distanceZ = offsetDistance;
        op.option0 = 0;
        op.option1 = 1;
        cache->mesh = op.Run(*mesh);
        // Down by a tenth of the internal unit factor, truncated to an integer: a factor of 1000
        // gives 100. This must precede the contexts, whose boxes are taken from the moved points.
        cache->mesh->Translate(0, 0, -int32_t(StdBase::MInternalUnits::Get() * 0.1));
        cache->Fill(ContextsOfMesh(*cache->mesh));
        o.offsets[offsetDistance] = std::move(cache);
        return;
    }
    if (kind == OBSTACLES_CAP) {
        if (capHeight == 0 || o.caps.count(capHeight))
            return;
        auto cache = std::make_unique<ObstacleCache>();
        cache->mesh = BuildCapMesh(capHeight);
        if (cache->mesh)
            cache->Fill(ContextsOfMesh(*cache->mesh));
        // Stored even when no cap mesh came out: the empty cache keeps this height from being
        // tried again until the part changes, and AddCache turns it away.
        o.caps[capHeight] = std::move(cache);
    }
}

const ObstacleCache* MSupport::GetObstacleCache(int kind) const
{
    const SupportObstacles& o = *m_obstacles;
    if (kind == OBSTACLES_PART)
        return &o.part;
    const auto& map = kind == OBSTACLES_OFFSET ? o.offsets : o.caps;
    // Looks up by the current distance or height member, so a cache built for another value is not
    // found.
    const auto it = map.find(kind == OBSTACLES_OFFSET ? offsetDistance : capHeight);
    return it == map.end() ? nullptr : it->second.get();
}

void MSupport::AddOffsetObstacles(int32_t distance, ObstacleSet& set)
{
    // Set first, because both the build and the lookup read the distance from the member rather
    // than from an argument.
    offsetDistance = distance;
    EnsureObstacleCache(OBSTACLES_OFFSET);
    set.AddCache(GetObstacleCache(OBSTACLES_OFFSET));
}

void MSupport::AddCapObstacles(int32_t height, ObstacleSet& set)
{
    capHeight = height;
    EnsureObstacleCache(OBSTACLES_CAP);
    set.AddCache(GetObstacleCache(OBSTACLES_CAP));
}

void MSupport::ClearObstacleCaches()
{
    ClearPartObstacleCache();
    // This destroys the cache objects themselves, so an obstacle set that added one of them must
    // not be swept afterwards. The derived slots may stay: the next request finds the maps empty
    // and builds anew.
    m_obstacles->offsets.clear();
    m_obstacles->caps.clear();
    // The walls' own caches lie on the part too.
    for (const auto& s : m_surfaces)
        ++s->revision;
}

void MSupport::ClearPartObstacleCache()
{
    m_obstacles->part.Clear();
    m_obstacles->partSlots.Clear();
}

void MSupport::Sweep(ObstacleSet& set, bool own, bool other)
{
    EnsureObstacleCache(OBSTACLES_PART);
    // A cache the stop left empty would let the walls through the part.
    if (BuildStopped())
        return;
    const ObstacleCache& part = m_obstacles->part;

    // The set's own triangle records, in a tree for this sweep.
    std::vector<const TriangleContext*> loose;
    // Triangles inserted singly have no lasting tree like the caches, so they get one here; plane
    // records are skipped.
    for (const ObstacleSet::Entry& e : set.Entries())
        if (e.triangle)
            loose.push_back(e.triangle);
    std::unique_ptr<BoxTree<TriangleContext>> looseTree;
    if (!loose.empty())
        looseTree = std::make_unique<BoxTree<TriangleContext>>(
            loose.begin(), loose.end(),
            ObstacleBox,
            false, false, 16);

    struct Candidate {
        const TriangleContext* context;
        MergeKey key;
    };
    // Kept outside the loop so that their storage is reused from plane to plane.
    std::vector<Candidate> before, after;
    MProgress progress(0, double(set.Entries().size()));
    for (const ObstacleSet::Entry& e : set.Entries()) {
        progress.Increment();
        if (!e.plane || !e.plane->plane)
            continue;
        // One surface may have planes by the ten thousand.
        if (BuildStopped())
            return;
        const PlaneQueryBox& b = *e.plane;
        if (b.bottom > b.top)
            continue;
        // Source 0 puts the plane ahead of part triangles with the same x minimum. For a plane at
        // x = 100, a part triangle starting at 99 falls in `before` and one starting at 100 in
        // `after`.
        const MergeKey planeKey{b.xmin, 0, b.xmax, b.plane, b.surface, 0};
        before.clear();
        after.clear();
        // The tree query narrows by box alone; the surface rule is applied here. The key then
        // tells on which side of the plane the triangle would have come in a merge.
        const auto take = [&](const TriangleContext* c, const MergeKey& key) {
            if (!Overlap(*c, b) || !Pairs(*c, b, own, other))
                return;
            (key < planeKey ? before : after).push_back(Candidate{c, key});
        };
        const BoxTreeCore::Box q = QueryBoxOf(b);
        part.Query(q, [&](const TriangleContext* c) {
            // The index stands for the triangle's place in the sorted part array, so no other sort
            // values are needed.
            take(c, MergeKey{c->xmin, 1, 0, nullptr, nullptr, part.IndexOf(c)});
        });
        for (const ObstacleCache* cache : set.Caches())
            cache->Query(q, [&](const TriangleContext* c) { take(c, SetKey(c)); });
        if (looseTree)
            looseTree->Query(looseTree->GetRoot(), q, [&](const TriangleContext* c) { take(c, SetKey(c)); });
        // Those met before the plane are cut when it comes, in the active list's order;
        // those after it as each comes.
        std::sort(before.begin(), before.end(),
                  [](const Candidate& l, const Candidate& r) { return ActiveLess(l.context, r.context); });
        // Later triangles go by merge key, not by x maximum, since they would arrive one at a time
        // in that order.
        std::sort(after.begin(), after.end(), [](const Candidate& l, const Candidate& r) { return l.key < r.key; });
        for (const Candidate& c : before)
            CutTriangleWithPlane(*c.context, *b.plane);
        for (const Candidate& c : after)
            CutTriangleWithPlane(*c.context, *b.plane);
    }
}

// Walks the sorted records and the sorted part cache as one stream along x, without trees. Two
// active lists hold the triangles and plane boxes that may still reach the current x. A pair is
// cut when the later of its two members arrives, hence once per pair of list entries.
void MSupport::SweepByMerge(ObstacleSet& set, bool own, bool other)
{
    // Every record of the set in set order, the added caches' records among them.
    std::vector<ObstacleSet::Entry> records(set.Entries().begin(), set.Entries().end());
    for (const ObstacleCache* cache : set.Caches())
        for (size_t i = 0; i < cache->Count(); ++i)
            records.push_back(MakeObstacleEntry(const_cast<TriangleContext*>(&cache->At(i))));
    std::sort(records.begin(), records.end(), ObstacleSet::Less());

    // The joint y range and highest top of the records, for dismissing part triangles cheaply
    // below. With no records the range stays inverted, and each triangle fails the test.
    int32_t ymin = INT32_MAX, ymax = INT32_MIN, ztop = INT32_MIN;
    for (const ObstacleSet::Entry& e : records) {
        const int32_t lo = e.plane ? e.plane->ymin : e.triangle->ymin;
        const int32_t hi = e.plane ? e.plane->ymax : e.triangle->ymax;
        const int32_t top = e.plane ? e.plane->top : e.triangle->zmax;
        ymin = std::min(ymin, lo), ymax = std::max(ymax, hi), ztop = std::max(ztop, top);
    }
    EnsureObstacleCache(OBSTACLES_PART);
    const ObstacleCache& part = m_obstacles->part;

    const auto triangleLess = [](const TriangleContext* a, const TriangleContext* b) { return ActiveLess(a, b); };
    const auto planeLess = [](const PlaneQueryBox* a, const PlaneQueryBox* b) {
        return ActiveOrder(a->xmax, a->xmin, a->plane, a->surface, b->xmax, b->xmin, b->plane, b->surface);
    };
    std::set<const TriangleContext*, decltype(triangleLess)> active(triangleLess);
    std::set<const PlaneQueryBox*, decltype(planeLess)> planes(planeLess);
    size_t i = 0, j = 0;
    while (i < part.Count() || j < records.size()) {
        // Strictly less, so a record wins a tie in x minimum, as in MergeKey. The first test also
        // keeps records[j] from being read past the end.
        const bool fromCache = j == records.size() || (i < part.Count() && part.At(i).xmin < records[j].xmin);
        const TriangleContext* triangle = fromCache ? &part.At(i) : records[j].triangle;
        const PlaneQueryBox* box = fromCache ? nullptr : records[j].plane;
        fromCache ? ++i : ++j;
        const int32_t xmin = triangle ? triangle->xmin : box->xmin;
        // The list is sorted by x maximum, so the expired ones stand in front and the loop ends at
        // the first that still reaches. At x minimum 50 a triangle ending at 49 goes and one
        // ending at 50 stays.
        while (!active.empty() && (*active.begin())->xmax < xmin)
            active.erase(active.begin());
        while (!planes.empty() && (*planes.begin())->xmax < xmin)
            planes.erase(planes.begin());
        // Cuts with the triangles already active, in their x maximum order; the box then joins the
        // list to wait for triangles still to come.
        if (box) {
            if (box->plane)
                for (const TriangleContext* c : active)
                    if (Overlap(*c, *box) && Pairs(*c, *box, own, other))
                        CutTriangleWithPlane(*c, *box->plane);
            planes.insert(box);
            continue;
        }
        // Outside the joint range it can meet no plane, so it is not entered either, which keeps
        // the active list short.
        if (triangle->ymax < ymin || triangle->ymin > ymax || triangle->zmin > ztop)
            continue;
        for (const PlaneQueryBox* b : planes)
            if (Overlap(*triangle, *b) && Pairs(*triangle, *b, own, other))
                CutTriangleWithPlane(*triangle, *b->plane);
        // Entered after its own cuts, so that planes arriving later find it.
        active.insert(triangle);
    }
}
