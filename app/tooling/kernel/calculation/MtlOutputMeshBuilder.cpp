#include "tooling/kernel/calculation/MtlOutputMeshBuilder.h"
#include "tooling/kernel/calculation/MtlCavities.h"
#include <algorithm>
#include <cmath>
#include <unordered_map>
#include <unordered_set>
#include <array>
#include <functional>
#include <limits>
#include <numbers>
#include <optional>
#include <set>
#include "common/progress/ProgressReporter.h"
#include "kernel/mesh/core/MStlBase.h"
#include "kernel/mesh/core/MStlDoubleTriangles.h"
#include "kernel/field2d/M2dFieldGeometry.h"
#include "kernel/field2d/surfaces/MtlPartingSurface.h"
#include "kernel/mesh/elements/MStlEdgeQuery.h"
#include "kernel/mesh/elements/MStlElements.h"
#include "kernel/mesh/elements/MStlTriangleList.h"
#include "kernel/mesh/features/MStlCurve.h"
#include "kernel/mesh/features/MStlFeature.h"
#include "kernel/mesh/features/MStlSurface.h"
#include "kernel/geometry/Parallel.h"
#include "kernel/boolean/sweep/MrtOperandThreads.h"

MtlOutputMeshBuilder::MtlOutputMeshBuilder(M2dField& field, MStlBase& mesh, uint8_t keepOrientation,
                                           boost::shared_ptr<IProgressDelegate> progress)
    : m_field(field), m_mesh(mesh), m_keep(keepOrientation ? 1 : 0), m_progress(std::move(progress))
{
}

MStlSurface* MtlOutputMeshBuilder::NewSurface(MStlFeature* parent, const wchar_t* name)
{
    MStlSurface* s = parent ? parent->NewSurface() : nullptr;
    if (s)
        s->SetName(name);
    return s;
}

void MtlOutputMeshBuilder::CopyFeatureTree(MStlFeature* source, MStlFeature* target)
{
    for (size_t i = 0; i < source->Features().Count(); ++i) {
        MStlFeature* from = source->Features().Get(i);
        MStlFeature* to = target->NewFeature();
        to->SetName(from->GetName());
        CopyFeatureTree(from, to);
    }
    for (size_t i = 0; i < source->Surfaces().Count(); ++i) {
        MStlSurface* from = source->Surfaces().Get(i);
        if (MStlSurface* to = NewSurface(target, from->GetName()))
            m_surfaceOf[from] = to;
    }
}

void MtlOutputMeshBuilder::PrepareFeatureTree()
{
    const int32_t kind = m_field.GetKind();
    m_singleSurfaceMode =
        &m_mesh == m_field.GetMesh() || kind == FIELD_KIND_DRAFTED_LOWER || kind == FIELD_KIND_DRAFTED_UPPER;
    if (m_singleSurfaceMode) {
        m_single = m_mesh.GetDefaultSurface();
        return;
    }
    MStlFeature* root = &m_mesh.GetSurfaceList();
    m_model = root->NewFeature();
    m_model->SetName(L"Model");
    if (MStlBase* part = m_field.GetMesh())
        CopyFeatureTree(&part->GetSurfaceList(), m_model);
    m_modelWalls = m_mixedWalls = NewSurface(m_model, L"Vertical Surfaces");
    m_partingPlanes = root->NewFeature();
    m_partingPlanes->SetName(L"PartingPlanes");
    m_partingWalls = NewSurface(m_partingPlanes, L"Vertical Surfaces");
    MtlSinglePartingSurfaceList& sides = m_field.SingleSurfaces();
    for (size_t i = 0; i < sides.size(); ++i)
        m_sideSurface[sides.At(i)] = NewSurface(m_partingPlanes, L"PartingPlane");
    m_cavity = root->NewFeature();
    m_cavity->SetName(L"Cavity");
    m_cavitySurfaces = NewSurface(m_cavity, L"Cavity Surfaces");
}

void MtlOutputMeshBuilder::PruneEmptyFeatures(MStlFeature* feature)
{
    for (size_t i = feature->Features().Count(); i-- > 0;) {
        MStlFeature* child = feature->Features().Get(i);
        PruneEmptyFeatures(child);
        if (child->Features().Count() == 0 && child->Surfaces().Count() == 0)
            feature->DeleteFeature(child);
    }
    for (size_t i = feature->Surfaces().Count(); i-- > 0;) {
        MStlSurface* s = feature->Surfaces().Get(i);
        if (s->GetTriangles().GetCount() == 0) {
            feature->Surfaces().Remove(s);
            delete s;
        }
    }
}

MStlSurface* MtlOutputMeshBuilder::LayerSurface(const M2dFieldZData& r)
{
    if (m_singleSurfaceMode)
        return m_single;
    switch (r.origin) {
    case 0:
    case 1: {
        if (!partTriangles)
            return nullptr;
        const auto* t = static_cast<const MStlTriangle*>(r.source);
        const MStlSurface* from = t && t->owner ? dynamic_cast<const MStlSurface*>(t->owner->GetItem()) : nullptr;
        const auto it = m_surfaceOf.find(from);
        return it != m_surfaceOf.end() ? it->second : m_modelWalls;
    }
    case 2: {
        if (!partingTriangles)
            return nullptr;
        // A side of another field (the halves joined into a moulded part) gets its plane here.
        MStlSurface*& s = m_sideSurface[r.source];
        if (!s)
            s = NewSurface(m_partingPlanes, L"PartingPlane");
        return s;
    }
    case 10:
        return cavityTriangles ? m_cavitySurfaces : nullptr;
    default:
        return nullptr; // the other origins are bookkeeping layers, never surfaces
    }
}

MStlSurface* MtlOutputMeshBuilder::WallSurface(const M2dFieldEdge& e) const
{
    if (m_singleSurfaceMode)
        return m_single;
    bool part = false, parting = false, cavity = false;
    for (int side = 0; side < 2; ++side)
        for (const uint32_t t : e.sides[side]) {
            const M2dFieldZList& z = m_field.Triangle(t).zdata;
            for (uint32_t k = 0; k < z.size(); ++k) {
                part |= z[k].origin < 2;
                parting |= z[k].origin == 2 || z[k].origin == 6;
                cavity |= z[k].origin == 10;
            }
        }
    if (part)
        return parting ? (mixedWallSwitch ? m_mixedWalls : nullptr) : (modelWallSwitch ? m_modelWalls : nullptr);
    if (cavity)
        return cavityTriangles ? m_cavitySurfaces : nullptr;
    return parting && partingWallSwitch ? m_partingWalls : nullptr;
}

MStlPoint* MtlOutputMeshBuilder::MeshPoint(uint32_t fieldPoint, int32_t z)
{
    MadePoint* slot = nullptr;
    if (!m_madePoints.empty()) {
        slot = &MadeSlot(fieldPoint, z);
        // A point some list has taken since is asked for again, as the list lets go of it.
        if (slot->point && slot->fieldPoint == fieldPoint && slot->z == z &&
            !(slot->point->flags & STL_POINT_LIST_BITS))
            return slot->point;
    }
    const auto [x, y] = PlaceOf(fieldPoint);
    MStlPoint* made = m_mesh.AddPoint(x, y, HeightOf({x, y}, z));
    if (slot)
        *slot = {fieldPoint, z, made, kMade};
    return made;
}

std::pair<int32_t, int32_t> MtlOutputMeshBuilder::PlaceOf(uint32_t fieldPoint) const
{
    const M2dFieldPointValue v = m_field.Point(fieldPoint).Value();
    return sharedPlaces ? sharedPlaces->At(v) : m_places ? m_places->At(v) : CutShortPlace(v);
}

int32_t MtlOutputMeshBuilder::HeightOf(std::pair<int32_t, int32_t> place, int32_t z) const
{
    return sharedPlaces ? sharedPlaces->HeightAt(place, z) : m_places ? m_places->HeightAt(place, z) : z;
}

void MtlOutputMeshBuilder::ClearCorners()
{
    m_cornerPoints.clear();
    m_cornerKeys.clear();
    m_cornerBatch.clear();
    m_cornerFrom.clear();
}

uint32_t MtlOutputMeshBuilder::Corner(uint32_t fieldPoint, int32_t z)
{
    const uint32_t at = uint32_t(m_cornerPoints.size());
    if (!m_batchCorners) {
        m_cornerPoints.push_back(MeshPoint(fieldPoint, z));
        m_cornerBatch.push_back(kMade);
        return at;
    }
    MadePoint& slot = MadeSlot(fieldPoint, z);
    if (slot.fieldPoint == fieldPoint && slot.z == z) {
        // A point some list has taken since is asked for again, as the list lets go of it.
        if (slot.point && !(slot.point->flags & STL_POINT_LIST_BITS)) {
            m_cornerPoints.push_back(slot.point);
            m_cornerBatch.push_back(kMade);
            return at;
        }
        if (!slot.point && slot.batch != kMade) {
            m_cornerPoints.push_back(nullptr);
            m_cornerBatch.push_back(slot.batch);
            return at;
        }
    }
    const auto [x, y] = PlaceOf(fieldPoint);
    const uint32_t key = uint32_t(m_cornerKeys.size());
    slot = {fieldPoint, z, nullptr, key};
    m_cornerPoints.push_back(nullptr);
    m_cornerBatch.push_back(key);
    m_cornerKeys.push_back({x, y, HeightOf({x, y}, z)});
    m_cornerFrom.emplace_back(fieldPoint, z);
    return at;
}

void MtlOutputMeshBuilder::PlaceCorners()
{
    if (m_cornerKeys.empty())
        return;
    m_cornerMade.resize(m_cornerKeys.size());
    // The batch's point-list searches on the kernel's thread team: its threads stay ready
    // between batches, and a failure on one of them is raised here.
    m_mesh.AddPoints(m_cornerKeys.data(), m_cornerKeys.size(), m_cornerMade.data(),
                     MrtTeamRunner(std::max(1, ProcessorCount())));
    for (size_t i = 0; i < m_cornerPoints.size(); ++i)
        if (m_cornerBatch[i] != kMade)
            m_cornerPoints[i] = m_cornerMade[m_cornerBatch[i]];
    // Every slot still waiting names the batch's key it was last given.
    for (uint32_t i = 0; i < m_cornerFrom.size(); ++i) {
        MadePoint& slot = MadeSlot(m_cornerFrom[i].first, m_cornerFrom[i].second);
        if (!slot.point && slot.batch == i && slot.fieldPoint == m_cornerFrom[i].first &&
            slot.z == m_cornerFrom[i].second)
            slot = {slot.fieldPoint, slot.z, m_cornerMade[i], kMade};
    }
}

uint32_t MtlOutputMeshBuilder::MakeLayerCorners(uint32_t from, uint32_t to)
{
    // The corners the layer pass asks for, in its order, each new one once: the batch's
    // searches of the point list run on the other threads, and its points and slots are the
    // ones the single lookups would give.
    ClearCorners();
    m_cornerSurfaces.clear();
    uint32_t t = from;
    for (; t < to && !BatchFull(); ++t) {
        const M2dFieldTriangle& tri = m_field.Triangle(t);
        if (tri.IsRemoved())
            continue;
        for (uint32_t k = 0; k < tri.zdata.size(); ++k) {
            const M2dFieldZData& r = tri.zdata[k];
            MStlSurface* surface = LayerSurface(r);
            m_cornerSurfaces.push_back(surface);
            if (!surface)
                continue;
            for (int c = 0; c < 3; ++c)
                Corner(tri.corners[c], r.z[c]);
        }
    }
    PlaceCorners();
    return t;
}

bool MtlOutputMeshBuilder::BatchFull() const
{
    // Large enough that the point list's index, which a batch reads whole, is read for many
    // keys at a time; small enough to stay a fraction of the mesh.
    const size_t keys = std::max<size_t>(8192, size_t(m_mesh.GetPointContainer().GetCount()) / 8);
    return m_cornerKeys.size() >= keys || m_cornerPoints.size() >= 4 * keys;
}

uint32_t MtlOutputMeshBuilder::MakeWalls(uint32_t from, uint32_t to)
{
    ClearCorners();
    m_walls.clear();
    m_wallEnds.clear();
    uint32_t e = from;
    for (; e < to && !(m_batchCorners && BatchFull()); ++e) {
        if (MStlSurface* surface = WallSurface(m_field.Edge(e)))
            PlanWall(e, surface);
        m_wallEnds.push_back(m_walls.size());
    }
    PlaceCorners();
    return e;
}

void MtlOutputMeshBuilder::AddWalls(size_t from, size_t to)
{
    for (size_t i = from; i < to; ++i) {
        const PlannedWall& w = m_walls[i];
        MStlPoint *r = m_cornerPoints[w.r], *q = m_cornerPoints[w.q], *n = m_cornerPoints[w.n];
        if (n == r)
            continue;
        MStlTriangle* t = m_keep ? m_mesh.AddTriangle(r, q, n, w.surface) : m_mesh.AddTriangle(q, r, n, w.surface);
        if (t) {
            t->attributes[2] = uint8_t((t->attributes[2] & 0xF0) | w.mark);
            m_made.push_back(t);
        }
    }
}

const std::vector<int32_t>& MtlOutputMeshBuilder::HeightsAt(uint32_t point, std::vector<int32_t>& scratch)
{
    const auto& fan = m_field.Point(point).triangles;
    // A point with a wide fan (a box's corner under a zig-zag of slivers) ends many edges;
    // gathering and sorting its fan for each of them made the walls grow with the square
    // of the fan.
    constexpr size_t kWideFan = 16;
    std::vector<int32_t>* list = &scratch;
    if (fan.size() >= kWideFan) {
        const auto [at, added] = m_wideFanHeights.try_emplace(point);
        if (!added)
            return at->second;
        list = &at->second;
    }
    list->clear();
    for (const uint32_t t : fan) {
        const M2dFieldTriangle& tri = m_field.Triangle(t);
        const int c = tri.corners[0] == point ? 0 : tri.corners[1] == point ? 1 : 2;
        for (uint32_t k = 0; k < tri.zdata.size(); ++k)
            list->push_back(tri.zdata[k].z[c]);
    }
    std::sort(list->begin(), list->end());
    list->erase(std::unique(list->begin(), list->end()), list->end());
    return *list;
}

void MtlOutputMeshBuilder::PlanWall(uint32_t edge, MStlSurface* surface)
{
    const M2dFieldEdge& e = m_field.Edge(edge);
    const uint32_t A = e.first, B = e.second;
    m_rows[0].clear();
    m_rows[1].clear();
    auto cornerOf = [](const M2dFieldTriangle& t, uint32_t p) {
        return t.corners[0] == p ? 0 : t.corners[1] == p ? 1 : 2;
    };
    auto insertSorted = [](std::vector<std::pair<int32_t, int32_t>>& row, std::pair<int32_t, int32_t> s) {
        const int64_t sum = int64_t(s.first) + s.second;
        auto at = std::find_if(row.begin(), row.end(),
                               [sum](const auto& x) { return int64_t(x.first) + x.second > sum; });
        row.insert(at, s);
    };
    for (int side = 0; side < 2; ++side)
        for (const uint32_t t : e.sides[side]) {
            const M2dFieldTriangle& tri = m_field.Triangle(t);
            const int a = cornerOf(tri, A), b = cornerOf(tri, B);
            for (uint32_t k = 0; k < tri.zdata.size(); ++k) {
                const M2dFieldZData& r = tri.zdata[k];
                const int row = side == 0 ? r.facing & 1 : 1 - (r.facing & 1);
                insertSorted(m_rows[row], {r.z[a], r.z[b]});
            }
        }
    if (m_rows[0].size() != m_rows[1].size() || m_rows[0].empty())
        return;
    // Every height any layer has at either end, so that the walls meet the layers there.
    const std::vector<int32_t>& heightsA = HeightsAt(A, m_heightsA);
    const std::vector<int32_t>& heightsB = HeightsAt(B, m_heightsB);
    const uint8_t mark = (e.flags & 2) ? OUTPUT_BORDER_WALL : OUTPUT_WALL;
    // A step between two heights that land on one mesh point makes no triangle: told once
    // the corners are points.
    auto fan = [&](uint32_t at, const std::vector<int32_t>& heights, uint32_t q, int32_t from, int32_t to) {
        uint32_t r = Corner(at, from);
        const auto walk = [&](int32_t h) {
            const uint32_t n = Corner(at, h);
            m_walls.push_back({r, q, n, surface, mark});
            // Unbatched, each triangle comes right after its corners, as the points' own
            // lookups and the mesh's events have it.
            if (!m_batchCorners)
                AddWalls(m_walls.size() - 1, m_walls.size());
            r = n;
        };
        // Only the heights from `from` to `to`: a wide fan's list is long.
        const auto first = std::lower_bound(heights.begin(), heights.end(), std::min(from, to));
        const auto last = std::upper_bound(first, heights.end(), std::max(from, to));
        if (from < to)
            std::for_each(first, last, walk);
        else
            std::for_each(std::make_reverse_iterator(last), std::make_reverse_iterator(first), walk);
    };
    for (size_t i = 0; i < m_rows[0].size(); ++i) {
        const auto [a0, b0] = m_rows[0][i];
        const auto [a1, b1] = m_rows[1][i];
        fan(A, heightsA, Corner(B, b0), a0, a1);
        fan(B, heightsB, Corner(A, a1), b1, b0);
    }
}

void MtlOutputMeshBuilder::CancelOppositePairs()
{
    // Field points closer than a unit land on one mesh point. A wall along such an edge
    // then stands on one vertical line, and a sliver of layer beside it is met by a wall
    // triangle on the same corners the other way: pairs that enclose nothing, yet leave
    // four triangles on their edges. Taking both away leaves the same solid, closed. The
    // search names one pair per corner set (only its pairs are used, nothing it would drop
    // otherwise), so a set holding several is searched again.
    std::vector<MStlTriangle*> left = std::move(m_made);
    for (;;) {
        std::vector<OppositePair> pairs;
        FindDoubleTriangles(left, 0, 1, &pairs);
        if (pairs.empty())
            break;
        std::vector<MStlTriangle*> gone;
        for (const auto& [a, b] : pairs)
            gone.insert(gone.end(), {a, b});
        std::sort(gone.begin(), gone.end());
        std::erase_if(left, [&](MStlTriangle* t) { return std::binary_search(gone.begin(), gone.end(), t); });
        for (const auto& [a, b] : pairs) {
            m_mesh.RemoveTriangle(a);
            m_mesh.RemoveTriangle(b);
        }
    }
    m_made = std::move(left);
}

namespace {

// The triangles on the edge a->b (the query's), in the order they stand round it (the
// right-hand turn about a->b), each with whether it runs the way `outwards` names (a->b
// of list 0 when true). Empty when a third corner lies on the edge's line, unless `onLine`
// takes such triangles (at no turn) apart from the others.
struct Around {
    double turn;
    MStlTriangle* t;
    bool forward;
};
std::vector<Around> TurnsRoundEdge(const MStlEdgeQuery& q, bool outwards, std::vector<Around>* onLine = nullptr)
{
    using Vector = std::array<double, 3>;
    const auto from = [](const MStlPoint& o, const MStlPoint& p) {
        return Vector{double(p.x) - o.x, double(p.y) - o.y, double(p.z) - o.z};
    };
    const auto dot = [](const Vector& x, const Vector& y) { return x[0] * y[0] + x[1] * y[1] + x[2] * y[2]; };
    const MStlPoint& a = *q.GetFirstGiven();
    const Vector d = from(a, *q.GetSecondGiven());
    const double dd = dot(d, d);
    std::vector<Around> around;
    Vector u{}, v{};
    for (int list = 0; list < 2; ++list)
        for (const MStlEdgeRecord& r : q.Edges(list)) {
            // The third corner's offset square to the edge.
            Vector w = from(a, *r.third);
            const double along = dot(w, d) / dd;
            for (int i = 0; i < 3; ++i)
                w[i] -= along * d[i];
            const double size = std::sqrt(dot(w, w));
            if (!(size > 1e-9) && onLine) {
                onLine->push_back({0, r.triangle, (list == 0) == outwards});
                continue;
            }
            if (!(size > 1e-9))
                return {};
            if (around.empty()) {
                const double n = std::sqrt(dd);
                u = {w[0] / size, w[1] / size, w[2] / size};
                v = {(d[1] * u[2] - d[2] * u[1]) / n, (d[2] * u[0] - d[0] * u[2]) / n, (d[0] * u[1] - d[1] * u[0]) / n};
            }
            around.push_back({std::atan2(dot(w, v), dot(w, u)), r.triangle, (list == 0) == outwards});
        }
    std::sort(around.begin(), around.end(), [](const Around& x, const Around& y) { return x.turn < y.turn; });
    return around;
}

// Around the edge a->b, the triangles on it paired into the sheets they bound: each
// triangle running b->a with the next one round the edge, which must run a->b, the solid
// lying between them (of a solid facing inwards, each one running a->b with the next).
// Empty when the turn is not plain: a third corner on the edge's line, two triangles at
// one turn, or no alternation.
std::vector<std::pair<MStlTriangle*, MStlTriangle*>> PairRoundEdge(const MStlEdgeQuery& q, bool outwards)
{
    const std::vector<Around> around = TurnsRoundEdge(q, outwards);
    std::vector<std::pair<MStlTriangle*, MStlTriangle*>> pairs;
    for (size_t i = 0; i < around.size(); ++i) {
        const Around &x = around[i], &y = around[(i + 1) % around.size()];
        if (x.turn == y.turn)
            return {};
        if (!x.forward) {
            if (!y.forward)
                return {};
            pairs.emplace_back(x.t, y.t);
        }
    }
    return pairs;
}

} // namespace

bool MtlOutputMeshBuilder::SplitAtLineTriangles()
{
    // A wall along a field edge whose ends land on one mesh place, where no wall the other
    // way cancels it, has its three corners on one vertical line: it covers nothing, yet
    // it has a place round none of its edges, and an edge where two sheets touch cannot be
    // parted with it. The one triangle on its long side, the other way, is cut at its
    // middle corner instead; the two halves take its sides, and the surface is unchanged.
    const auto offset = [](const MStlPoint* o, const MStlPoint* p) {
        return std::array<__int128, 3>{__int128(p->x) - o->x, __int128(p->y) - o->y, __int128(p->z) - o->z};
    };
    std::vector<MStlTriangle*> made;
    made.reserve(m_made.size());
    // A cut's half may stand on the line too (its third corner on it, between the cut
    // side's ends): it is looked at after the others. Such halves are shorter than the
    // triangle they replace, so this ends.
    std::vector<MStlTriangle*> work = std::move(m_made);
    std::unordered_set<const MStlTriangle*> gone;
    MStlEdgeQuery q;
    bool split = false;
    for (size_t i = 0; i < work.size(); ++i) {
        MStlTriangle* t = work[i];
        if (gone.count(t))
            continue;
        const auto u = offset(t->points[0], t->points[1]), v = offset(t->points[0], t->points[2]);
        if (u[1] * v[2] != u[2] * v[1] || u[2] * v[0] != u[0] * v[2] || u[0] * v[1] != u[1] * v[0]) {
            made.push_back(t);
            continue;
        }
        // The middle corner m lies between the ends of the long side c->a it faces.
        int m = 0;
        for (int k = 0; k < 3; ++k) {
            const auto x = offset(t->points[k], t->points[(k + 1) % 3]);
            const auto y = offset(t->points[k], t->points[(k + 2) % 3]);
            if (x[0] * y[0] + x[1] * y[1] + x[2] * y[2] < 0)
                m = k;
        }
        MStlPoint *b = t->points[m], *c = t->points[(m + 1) % 3], *a = t->points[(m + 2) % 3];
        q.Collect(c, a);
        // A wall and a sliver of layer may both stand on the same line, the same way: each
        // copy goes, and as many triangles the other way are cut.
        const auto& copies = q.Edges(0);
        const auto& across = q.Edges(1);
        const bool plain =
            !copies.empty() && copies.size() == across.size() &&
            std::all_of(copies.begin(), copies.end(), [b](const MStlEdgeRecord& r) { return r.third == b; }) &&
            std::none_of(across.begin(), across.end(), [b](const MStlEdgeRecord& r) { return r.third == b; });
        if (!plain) {
            made.push_back(t);
            continue;
        }
        std::vector<std::pair<MStlTriangle*, MStlPoint*>> cut; // each runs a->c
        for (const MStlEdgeRecord& r : across)
            cut.emplace_back(r.triangle, r.third);
        std::vector<MStlTriangle*> line;
        for (const MStlEdgeRecord& r : copies)
            line.push_back(r.triangle);
        for (MStlTriangle* x : line) {
            gone.insert(x);
            std::erase(made, x);
            m_mesh.RemoveTriangle(x);
        }
        split = true;
        for (const auto& [n, d] : cut) {
            MStlSurface* surface = n->owner ? dynamic_cast<MStlSurface*>(n->owner->GetItem()) : nullptr;
            const uint8_t mark = n->attributes[2];
            gone.insert(n);
            std::erase(made, n);
            m_mesh.RemoveTriangle(n);
            // Halves on the line only when d lies between a and c: then they are shorter.
            const auto ad = offset(a, d), dc = offset(d, c);
            const bool within = ad[1] * dc[2] == ad[2] * dc[1] && ad[2] * dc[0] == ad[0] * dc[2] &&
                                ad[0] * dc[1] == ad[1] * dc[0] && ad[0] * dc[0] + ad[1] * dc[1] + ad[2] * dc[2] > 0;
            for (MStlTriangle* half : {m_mesh.AddTriangle(a, b, d, surface), m_mesh.AddTriangle(b, c, d, surface)})
                if (half) {
                    half->attributes[2] = mark;
                    gone.erase(half); // a new triangle may take a removed one's place
                    (within ? work : made).push_back(half);
                }
        }
    }
    m_made = std::move(made);
    return split;
}

void MtlOutputMeshBuilder::CloseRoundingGaps()
{
    // Mesh points are the field's points cut to whole units. A point of one sheet that lies
    // within a unit of another piece's side, yet not on it, leaves a crack between the two
    // pieces once both are cut: a ring of sides, each with one triangle and none back,
    // narrower than a couple of units. The field can also leave such a sliver of a sheet
    // bare where three of its points, corners of other layers seen through it, lie within
    // a fraction of a unit of one line and of the sheet's own side: the division's thin
    // pieces there may not list the sheet among their layers.
    // It is closed with triangles along it; the volume changes by less than the crack
    // holds. Wider rings are real openings and stay.
    constexpr double kWidest = 2;
    constexpr size_t kLongest = 16;
    MStlEdgeQuery q;
    // For each open side a->b, the way the closing triangles must run: b->a.
    // The rings are taken in the order their sides are met in the made triangles, not in
    // the map's (which follows the points' addresses), so that every run closes them alike.
    std::unordered_map<MStlPoint*, std::vector<std::pair<MStlPoint*, MStlTriangle*>>> onward;
    std::vector<MStlPoint*> starts;
    for (MStlTriangle* t : m_made)
        for (int k = 0; k < 3; ++k) {
            MStlPoint *a = t->points[k], *b = t->points[(k + 1) % 3];
            if (!q.Collect(a, b) && q.Edges(0).size() == 1 && q.Edges(1).empty()) {
                auto& outs = onward[b];
                if (outs.empty())
                    starts.push_back(b);
                outs.emplace_back(a, t);
            }
        }
    const auto length = [](const MStlPoint* a, const MStlPoint* b) {
        return std::hypot(double(b->x) - a->x, double(b->y) - a->y, double(b->z) - a->z);
    };
    const auto area = [](const MStlPoint* a, const MStlPoint* b, const MStlPoint* c) {
        const double ux = double(b->x) - a->x, uy = double(b->y) - a->y, uz = double(b->z) - a->z;
        const double vx = double(c->x) - a->x, vy = double(c->y) - a->y, vz = double(c->z) - a->z;
        return std::hypot(uy * vz - uz * vy, uz * vx - ux * vz, ux * vy - uy * vx) / 2;
    };
    std::unordered_map<const MStlPoint*, bool> done;
    for (MStlPoint* start : starts) {
        const auto& outs = onward[start];
        if (outs.size() != 1 || done[start])
            continue;
        // The ring from start, only through points with one open side out.
        std::vector<MStlPoint*> ring{start};
        MStlTriangle* beside = outs[0].second;
        MStlPoint* p = outs[0].first;
        bool plain = true;
        while (plain && p != start) {
            const auto it = onward.find(p);
            plain = ring.size() < kLongest && it != onward.end() && it->second.size() == 1 && !done[p];
            if (plain) {
                ring.push_back(p);
                p = it->second[0].first;
            }
        }
        for (MStlPoint* r : ring)
            done[r] = true;
        if (!plain || ring.size() < 3)
            continue;
        // Ears cut smallest first, which follows a crack along its length; the ring is
        // closed only if those triangles together are as narrow as a crack.
        double perimeter = 0;
        for (size_t i = 0; i < ring.size(); ++i)
            perimeter += length(ring[i], ring[(i + 1) % ring.size()]);
        std::vector<std::array<MStlPoint*, 3>> ears;
        double spanned = 0;
        while (ring.size() >= 3) {
            size_t best = 0;
            double least = std::numeric_limits<double>::infinity();
            for (size_t i = 0; i < ring.size(); ++i) {
                const double a = area(ring[i], ring[(i + 1) % ring.size()], ring[(i + 2) % ring.size()]);
                if (a < least)
                    least = a, best = i;
            }
            const size_t m = (best + 1) % ring.size();
            ears.push_back({ring[best], ring[m], ring[(best + 2) % ring.size()]});
            spanned += least;
            ring.erase(ring.begin() + std::ptrdiff_t(m));
        }
        if (!(perimeter > 0) || 4 * spanned / perimeter > kWidest)
            continue;
        MStlSurface* surface = beside->owner ? dynamic_cast<MStlSurface*>(beside->owner->GetItem()) : nullptr;
        const uint8_t mark = beside->attributes[2];
        for (const auto& [a, b, c] : ears)
            if (MStlTriangle* t = m_mesh.AddTriangle(a, b, c, surface)) {
                t->attributes[2] = mark;
                m_made.push_back(t);
            }
    }
}

void MtlOutputMeshBuilder::UnfoldSide(MStlEdgeQuery& q)
{
    // Field points closer than a unit meet at one mesh place. Two pieces of one layer that
    // do not touch in the field can then share a short side there turned opposite ways,
    // over each other in one plane, or almost in one plane where their heights at the
    // place were cut short a unit apart: a fold, the sheet's own triangles on that side
    // standing elsewhere round it. Round such a side the triangles do not alternate in the
    // ways they run, so no pairing into sheets parts them. The fold's two pieces are made
    // the other two triangles of the quadrilateral they span, their common side traded for
    // the one between their far corners; the side keeps the sheet's two, and the solid
    // changes by the thin tetrahedron between the pieces.
    const auto surfaceOf = [](const MStlTriangle* t) {
        return t->owner ? dynamic_cast<MStlSurface*>(t->owner->GetItem()) : nullptr;
    };
    const auto onALine = [](const MStlPoint* a, const MStlPoint* b, const MStlPoint* c) {
        const __int128 u[3] = {__int128(b->x) - a->x, __int128(b->y) - a->y, __int128(b->z) - a->z};
        const __int128 v[3] = {__int128(c->x) - a->x, __int128(c->y) - a->y, __int128(c->z) - a->z};
        return u[1] * v[2] == u[2] * v[1] && u[2] * v[0] == u[0] * v[2] && u[0] * v[1] == u[1] * v[0];
    };
    MStlPoint *a = q.GetFirstGiven(), *b = q.GetSecondGiven();
    // A triangle on the side's line (a sliver the places laid flat) stands at no turn round
    // it: a fold beside one is traded where the fold's going leaves it with one other
    // triangle, the other way.
    std::vector<Around> onLine;
    const std::vector<Around> around = TurnsRoundEdge(q, true, &onLine);
    const size_t n = around.size();
    if (n < 2 || (n + onLine.size()) < 4 || (n + onLine.size()) % 2)
        return;
    // The narrowest pair of neighbours running opposite ways whose going leaves the
    // rest alternating.
    size_t fold = n;
    double narrowest = std::numeric_limits<double>::infinity();
    for (size_t i = 0; i < n; ++i) {
        const Around &x = around[i], &y = around[(i + 1) % n];
        if (x.forward == y.forward)
            continue;
        bool alternating = true;
        if (onLine.empty())
            for (size_t j = (i + 2) % n, m = 0; m + 3 < n; ++m, j = (j + 1) % n)
                alternating = alternating && around[j].forward != around[(j + 1) % n].forward;
        else
            alternating = n + onLine.size() == 4 && (n == 3 ? around[(i + 2) % n].forward != onLine[0].forward
                                                            : onLine[0].forward != onLine[1].forward);
        const double gap = i + 1 < n ? y.turn - x.turn : y.turn + 2 * std::numbers::pi - x.turn;
        if (alternating && gap < narrowest)
            narrowest = gap, fold = i;
    }
    if (fold == n)
        return;
    MStlTriangle *x = around[fold].t, *y = around[(fold + 1) % n].t;
    // x runs p->q with third corner s, y runs q->p with third corner r.
    int kx = 0, ky = 0;
    while (
        !((x->points[kx] == a || x->points[kx] == b) && (x->points[(kx + 1) % 3] == a || x->points[(kx + 1) % 3] == b)))
        ++kx;
    MStlPoint *p = x->points[kx], *qq = x->points[(kx + 1) % 3], *s = x->points[(kx + 2) % 3];
    while (!(y->points[ky] == qq && y->points[(ky + 1) % 3] == p))
        ++ky;
    MStlPoint* r = y->points[(ky + 2) % 3];
    const std::array<MStlPoint*, 3> pieces[2] = {{r, qq, s}, {s, p, r}};
    const bool lined[2] = {onALine(r, qq, s), onALine(s, p, r)};
    if (r == s || (lined[0] && lined[1]))
        return;
    // Where the places put a far corner on the line of the other and an end of the side,
    // one piece covers nothing. Its corners' middle one then lies on the side of the
    // triangle beyond its two others, which is cut there instead, as a wall on one line
    // is: the quadrilateral's one real piece and the cut's halves close the mesh. Where
    // that side holds no single such triangle the piece is made on its line: a fault the
    // mending of crossing faces takes away, where a side with four triangles is none a
    // solid can have.
    struct Cut {
        MStlTriangle* across = nullptr;
        MStlPoint *from = nullptr, *middle = nullptr, *to = nullptr, *far = nullptr;
    } cut;
    for (int i = 0; i < 2; ++i) {
        if (!lined[i])
            continue;
        const std::array<MStlPoint*, 3>& l = pieces[i];
        int m = 0;
        for (int k = 0; k < 3; ++k) {
            const MStlPoint *o = l[k], *u = l[(k + 1) % 3], *v = l[(k + 2) % 3];
            if ((__int128(u->x) - o->x) * (__int128(v->x) - o->x) + (__int128(u->y) - o->y) * (__int128(v->y) - o->y) +
                    (__int128(u->z) - o->z) * (__int128(v->z) - o->z) <
                0)
                m = k;
        }
        // The piece's long side runs c->e; the triangle beyond it runs e->c.
        MStlPoint *c = l[(m + 1) % 3], *e = l[(m + 2) % 3];
        MStlEdgeQuery side;
        side.Collect(c, e);
        bool plain = true;
        for (const MStlEdgeRecord& rec : side.Edges(0))
            plain = plain && (rec.triangle == x || rec.triangle == y);
        for (const MStlEdgeRecord& rec : side.Edges(1)) {
            if (rec.triangle == x || rec.triangle == y)
                continue;
            plain = plain && !cut.across && !onALine(e, c, rec.third);
            cut = {rec.triangle, e, l[m], c, rec.third};
        }
        // A triangle already on a half's corners would be doubled or cancel it.
        if (plain && cut.across) {
            MStlEdgeQuery halves;
            halves.Collect(cut.middle, cut.far);
            for (int list = 0; list < 2; ++list)
                for (const MStlEdgeRecord& rec : halves.Edges(list))
                    plain = plain && rec.third != cut.from && rec.third != cut.to;
        }
        if (!plain)
            cut = {};
    }
    // The new pieces (r, q, s) and (s, p, r): a triangle already on those corners the
    // same way would be doubled (left as it is); one the other way cancels its piece.
    MStlTriangle* cancels[2] = {nullptr, nullptr};
    bool doubled = false;
    MStlEdgeQuery across;
    across.Collect(s, r);
    for (const MStlEdgeRecord& e : across.Edges(0)) { // s->r
        doubled = doubled || e.third == qq;
        if (e.third == p)
            cancels[1] = e.triangle;
    }
    for (const MStlEdgeRecord& e : across.Edges(1)) { // r->s
        doubled = doubled || e.third == p;
        if (e.third == qq)
            cancels[0] = e.triangle;
    }
    if (doubled)
        return;
    MStlSurface* surfaces[2] = {surfaceOf(x), surfaceOf(y)};
    const uint8_t marks[2] = {x->attributes[2], y->attributes[2]};
    const auto remove = [this](MStlTriangle* t) {
        std::erase(m_made, t);
        m_mesh.RemoveTriangle(t);
    };
    if (cut.across && (cut.across == cancels[0] || cut.across == cancels[1]))
        return;
    remove(x);
    remove(y);
    for (int i = 0; i < 2; ++i) {
        if (cancels[i]) {
            remove(cancels[i]);
        } else if (lined[i] && cut.across) {
            MStlSurface* surface = surfaceOf(cut.across);
            const uint8_t mark = cut.across->attributes[2];
            remove(cut.across);
            for (MStlTriangle* t : {m_mesh.AddTriangle(cut.from, cut.middle, cut.far, surface),
                                    m_mesh.AddTriangle(cut.middle, cut.to, cut.far, surface)})
                if (t) {
                    t->attributes[2] = mark;
                    m_made.push_back(t);
                }
        } else if (MStlTriangle* t = m_mesh.AddTriangle(pieces[i][0], pieces[i][1], pieces[i][2], surfaces[i])) {
            t->attributes[2] = marks[i];
            m_made.push_back(t);
        }
    }
}

void MtlOutputMeshBuilder::SeparateTouchingSheets(bool unfold)
{
    // Where the field's outline touches itself at a point, two walls meet on one vertical
    // line from both sides: its edges carry four triangles, two each way, and the corners
    // on it are shared by two sheets. Each sheet gets its own points there, at the same
    // places, so that every edge has one triangle each way and the solid is unchanged.
    // Edges and points are taken in the order they are met in the made triangles, not by
    // address, so that the new points come in the same order on every run.
    MStlEdgeQuery q;
    std::vector<std::pair<MStlPoint*, MStlPoint*>> touching;
    std::set<std::pair<MStlPoint*, MStlPoint*>> seen;
    for (MStlTriangle* t : m_made)
        for (int k = 0; k < 3; ++k) {
            MStlPoint *a = t->points[k], *b = t->points[(k + 1) % 3];
            if (a > b)
                std::swap(a, b);
            if (seen.count({a, b}) || q.Collect(a, b))
                continue;
            // More triangles one way than the other: nothing here parts them.
            const bool even = q.Edges(0).size() == q.Edges(1).size();
            if (!even && q.Edges(0).size() + q.Edges(1).size() <= 2)
                continue;
            seen.insert({a, b});
            if (even)
                touching.emplace_back(a, b);
            else
                ++m_crowdedSides;
        }
    if (touching.empty())
        return;
    if (unfold)
        for (const auto& [a, b] : touching)
            if (!q.Collect(a, b) && PairRoundEdge(q, true).empty())
                UnfoldSide(q);
    double volume = 0;
    for (const MStlTriangle* t : m_made) {
        const MStlPoint &a = *t->points[0], &b = *t->points[1], &c = *t->points[2];
        volume += double(a.x) * (double(b.y) * c.z - double(b.z) * c.y) -
                  double(a.y) * (double(b.x) * c.z - double(b.z) * c.x) +
                  double(a.z) * (double(b.x) * c.y - double(b.y) * c.x);
    }
    // Each paired triangle's partner across each of its sides on such an edge.
    std::unordered_map<const MStlTriangle*, std::array<MStlTriangle*, 3>> partner;
    std::vector<MStlPoint*> pinched;
    for (const auto& [a, b] : touching) {
        if (q.Collect(a, b))
            continue; // unfolded
        const auto pairs = PairRoundEdge(q, volume >= 0);
        if (pairs.empty())
            ++m_crowdedSides;
        for (const auto& [x, y] : pairs)
            for (MStlTriangle* z : {x, y}) {
                auto& slots = partner.try_emplace(z, std::array<MStlTriangle*, 3>{}).first->second;
                for (int e = 0; e < 3; ++e) {
                    const MStlPoint *p = z->points[e], *n = z->points[(e + 1) % 3];
                    if ((p == a && n == b) || (p == b && n == a))
                        slots[e] = z == x ? y : x;
                }
            }
        if (!pairs.empty())
            for (MStlPoint* p : {a, b})
                if (std::find(pinched.begin(), pinched.end(), p) == pinched.end())
                    pinched.push_back(p);
    }
    for (MStlPoint* v : pinched) {
        const std::vector<MStlTriangle*> fan(v->fan, v->fan + v->fanCount);
        std::vector<size_t> group(fan.size());
        std::unordered_map<const MStlTriangle*, size_t> at;
        for (size_t i = 0; i < fan.size(); ++i)
            at[fan[i]] = group[i] = i;
        auto find = [&group](size_t i) {
            while (group[i] != i)
                i = group[i] = group[group[i]];
            return i;
        };
        auto join = [&](const MStlTriangle* x, const MStlTriangle* y) {
            const auto i = at.find(x), j = at.find(y);
            if (i != at.end() && j != at.end())
                group[find(i->second)] = find(j->second);
        };
        for (MStlTriangle* t : fan)
            for (int k = 0; k < 3; ++k) {
                MStlPoint *a = t->points[k], *b = t->points[(k + 1) % 3];
                if (a != v && b != v)
                    continue;
                const auto it = partner.find(t);
                if (it != partner.end() && it->second[k]) {
                    join(t, it->second[k]);
                    continue;
                }
                // A plain edge joins its two triangles; any other joins all it has, so that
                // nothing is parted along it.
                q.Collect(a, b);
                for (int list = 0; list < 2; ++list)
                    for (const MStlEdgeRecord& r : q.Edges(list))
                        join(t, r.triangle);
            }
        std::unordered_map<size_t, MStlPoint*> pointOf;
        pointOf[find(0)] = v;
        for (size_t i = 0; i < fan.size(); ++i) {
            MStlPoint*& p = pointOf[find(i)];
            if (!p)
                p = m_mesh.AddPoint(v->x, v->y, v->z, true);
            if (p != v)
                m_mesh.ReplaceCorner(v, p, fan[i]);
        }
    }
    // A side whose sheets the separation could not give their own corners (joined round
    // a point through other sheets) still has them all.
    std::set<std::pair<const MStlPoint*, const MStlPoint*>> left;
    for (const auto& [t, slots] : partner)
        for (int e = 0; e < 3; ++e) {
            MStlPoint *a = t->points[e], *b = t->points[(e + 1) % 3];
            if (slots[e] && !q.Collect(a, b))
                left.emplace(std::min(a, b), std::max(a, b));
        }
    m_crowdedSides += left.size();
}

void MtlOutputMeshBuilder::PutTrianglesInPlaceOrder(bool descending)
{
    // The layers and walls come in the order of the field's slots, which says nothing of
    // the part: loaded again, or after an undo, the same field holds its triangles in other
    // slots. The union that mends crossing faces takes its pieces in the mesh's order, and
    // where the rounding of its new points leaves a choice, the order chooses. Each
    // surface's triangles are put in the order of their corners' places instead (a triangle
    // by its corners from its least one on, its turn kept), so that the same triangles give
    // the same mended mesh.
    using Key = std::array<int32_t, 10>;
    std::vector<std::pair<Key, MStlTriangle*>> order;
    m_mesh.GetSurfaceList().VisitSurfaces([&order, descending](MStlSurface* s) {
        order.clear();
        for (MStlTriangle* t = s->GetTriangles().GetHead(); t; t = t->Next()) {
            const auto place = [t](int k) {
                const MStlPoint* p = t->points[k % 3];
                return std::array<int32_t, 3>{p->x, p->y, p->z};
            };
            int first = 0;
            for (int k = 1; k < 3; ++k)
                if (place(k) < place(first))
                    first = k;
            Key key;
            for (int k = 0; k < 3; ++k) {
                const auto c = place(first + k);
                std::copy(c.begin(), c.end(), key.begin() + 3 * k);
            }
            key[9] = t->attributes[2];
            order.emplace_back(key, t);
        }
        // Equal keys are the same face twice, the same way, with the same mark.
        std::sort(order.begin(), order.end(), [descending](const auto& a, const auto& b) {
            return descending ? b.first < a.first : a.first < b.first;
        });
        MStlTriangleList& list = s->GetTriangles();
        for (const auto& [key, t] : order)
            list.Splice(t);
    });
}

bool MtlOutputMeshBuilder::RoundingMayFold() const
{
    // The field's layers never cross, and over triangles that keep their turn on whole
    // units their faces keep apart too: only a triangle whose places turn it over, or lay
    // it flat, or stand a flat one up, can make faces cross.
    for (uint32_t t = 0; t < m_field.GetTriangleSlotCount(); ++t) {
        const M2dFieldTriangle& tri = m_field.Triangle(t);
        if (tri.IsRemoved())
            continue;
        std::array<M2dFieldPointValue, 3> exact;
        bool whole = true;
        for (int k = 0; k < 3; ++k) {
            exact[k] = m_field.Point(tri.corners[k]).Value();
            whole = whole && exact[k].IsIntegral();
        }
        if (whole)
            continue;
        std::array<std::pair<int32_t, int32_t>, 3> at;
        for (int k = 0; k < 3; ++k)
            at[k] = PlaceOf(tri.corners[k]);
        const __int128 cross = __int128(int64_t(at[1].first) - at[0].first) * (int64_t(at[2].second) - at[0].second) -
                               __int128(int64_t(at[1].second) - at[0].second) * (int64_t(at[2].first) - at[0].first);
        const int placed = cross > 0 ? 1 : cross < 0 ? -1 : 0;
        // A double point (a crossing too long for the exact products) is judged by its doubles.
        bool known = true;
        int turn = ExactSideOfLine(exact[0], exact[1], exact[2], known);
        if (!known)
            turn = SideOfLine(exact[0], exact[1], exact[2]);
        if (placed != turn)
            return true;
    }
    return false;
}

bool MtlOutputMeshBuilder::BuildOutputMesh()
{
    m_crowdedSides = 0;
    PrepareFeatureTree();
    // The pockets' points are placed so that no piece turns over. The half-fields' places
    // are chosen once for both cavities and the moulded part, which must meet (given);
    // without them the points are cut short.
    if (!sharedPlaces && m_field.GetKind() == FIELD_KIND_UNDERCUT)
        m_places.emplace(std::initializer_list<const M2dField*>{&m_field});
    const bool mayFold = mendCrossings && RoundingMayFold();
    const bool ownEdges = !m_field.HasEdgeList();
    m_field.BuildEdgeList();
    m_field.MarkWorkBorderEdges();
    bool cancelled = false;
    // Only added to while the layers and walls are made: a point found once is the one
    // found again.
    if (m_mesh.GetPointContainer().GetMode() != 0)
        m_madePoints.assign(size_t(1) << 15, MadePoint{});
    // The mesh's events for new points come after the batch's last point: only where no
    // one listens for them.
    m_batchCorners = !m_madePoints.empty() && !m_mesh.HasObservers(STL_EVENT_POINT_ADDED);
    {
        std::optional<IncrementalProgress> step;
        if (m_progress)
            step.emplace(m_progress, "Recreating STL", m_field.GetTriangleSlotCount() + m_field.Edges().size(), true);
        const uint32_t slots = m_field.GetTriangleSlotCount();
        for (uint32_t from = 0; from < slots && !cancelled;) {
            const uint32_t to = m_batchCorners ? MakeLayerCorners(from, slots) : slots;
            size_t corner = 0, record = 0;
            for (uint32_t t = from; t < to && !cancelled; ++t) {
                const M2dFieldTriangle& tri = m_field.Triangle(t);
                if (step) {
                    step->IncValue();
                    cancelled = step->IsAborted();
                }
                if (tri.IsRemoved())
                    continue;
                for (uint32_t k = 0; k < tri.zdata.size(); ++k) {
                    const M2dFieldZData& r = tri.zdata[k];
                    MStlSurface* surface = m_batchCorners ? m_cornerSurfaces[record++] : LayerSurface(r);
                    if (!surface)
                        continue;
                    MStlPoint* p[3];
                    for (int c = 0; c < 3; ++c)
                        p[c] = m_batchCorners ? m_cornerPoints[corner++] : MeshPoint(tri.corners[c], r.z[c]);
                    MStlTriangle* made = r.facing == m_keep ? m_mesh.AddTriangle(p[0], p[1], p[2], surface)
                                                            : m_mesh.AddTriangle(p[1], p[0], p[2], surface);
                    if (made) {
                        made->attributes[2] = uint8_t((made->attributes[2] & 0xF0) | (r.origin & 0x0F));
                        m_made.push_back(made);
                    }
                }
            }
            from = to;
        }
        const uint32_t edges = uint32_t(m_field.Edges().size());
        for (uint32_t from = 0; from < edges && !cancelled;) {
            const uint32_t to = MakeWalls(from, m_batchCorners ? edges : from + 1);
            size_t wall = 0;
            for (uint32_t e = from; e < to && !cancelled; ++e) {
                if (step) {
                    step->IncValue();
                    cancelled = step->IsAborted();
                }
                if (m_batchCorners)
                    AddWalls(wall, m_wallEnds[e - from]);
                wall = m_wallEnds[e - from];
            }
            from = to;
        }
    }
    m_cornerPoints = {};
    m_cornerKeys = {};
    m_cornerBatch = {};
    m_cornerFrom = {};
    m_cornerMade = {};
    m_cornerSurfaces = {};
    m_walls = {};
    m_wallEnds = {};
    m_wideFanHeights.clear();
    std::vector<MadePoint>().swap(m_madePoints);
    m_places.reset();
    // The walls were the edge list's last readers: it goes before the mending's own lists
    // are made beside the mesh.
    if (ownEdges)
        m_field.FreeEdgeList();
    if (freeFieldAfterWalls)
        m_field.FreeTriangulation();
    if (!cancelled) {
        CancelOppositePairs();
        // The part's own triangles are left as they are. A cut's half may lie on the
        // corners of a sliver of layer beside it, the other way: such pairs go too.
        if (&m_mesh != m_field.GetMesh()) {
            if (SplitAtLineTriangles())
                CancelOppositePairs();
            CloseRoundingGaps();
        }
        SeparateTouchingSheets(&m_mesh != m_field.GetMesh());
    }
    m_made.clear();
    if (!cancelled && mayFold) {
        PutTrianglesInPlaceOrder(true);
        mend = MendCrossingFaces(m_mesh, m_progress);
        // Either order is as good a choice for the union's rounding, and either can leave
        // a result the mend refuses (sheets touching along sides where none did) where the
        // other does not; a mesh kept as built is given the other. Where the union reached
        // the bound of its rounding's mending, the other order would only spend as long.
        if (mend.outcome == MtlCrossingMendReport::Kept && !mend.roundingStopped) {
            PutTrianglesInPlaceOrder(false);
            const MtlCrossingMendReport again = MendCrossingFaces(m_mesh, m_progress);
            if (again.outcome != MtlCrossingMendReport::Kept)
                mend = again;
        }
        cancelled = mend.outcome == MtlCrossingMendReport::Cancelled;
    }
    if (!m_singleSurfaceMode)
        PruneEmptyFeatures(&m_mesh.GetSurfaceList());
    m_sideSurface.clear();
    m_surfaceOf.clear();
    return !cancelled;
}

void MtlOutputMeshBuilder::AddPartingLineCurves()
{
    MStlFeature* curves = m_mesh.GetCurveList();
    if (!curves || !curves->MayHoldCurves())
        return;
    for (MtlPartingSurface& s : m_field.RootPartingSurfaces().Surfaces()) {
        MStlFeatureItemCurveSet* set = curves->NewCurveSet();
        if (!set)
            return;
        set->SetName(L"PartingLine");
        for (const MtlPartingBorderContour* c = s.Border().head; c; c = c->next) {
            MStlFeatureItemCurve* curve = set->AddCurve();
            if (!curve)
                break;
            const MtlPartingBorderPoint* p = c->head;
            for (uint32_t i = 0; i < c->pointCount; ++i, p = MtlPartingBorderContour::Next(p))
                curve->AppendPoint(m_mesh.AddPoint(int32_t(p->x), int32_t(p->y), p->data.height));
            curve->SetClosed(true);
        }
    }
}

bool MtlOutputMeshBuilder::BuildFieldOutput()
{
    if (!m_field.GetParent()) {
        M2dField* lower = m_field.GetChild(FIELD_KIND_LOWER);
        if (lower) {
            MtlOutputMeshBuilder half(*lower, m_mesh, m_keep, m_progress);
            if (!half.BuildFieldOutput())
                return false;
        }
        AddPartingLineCurves();
        return true;
    }
    DetachSurfaceTriangles(m_field);
    partTriangles = false;
    mixedWallSwitch = false;
    modelWallSwitch = false;
    const bool done = BuildOutputMesh();
    RestoreSurfaceTriangles(m_field);
    return done;
}
