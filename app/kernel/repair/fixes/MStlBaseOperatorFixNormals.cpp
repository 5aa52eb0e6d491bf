#include "kernel/repair/fixes/MStlBaseOperatorFixNormals.h"

#ifdef _OPENMP
#include <omp.h>
#endif

#include <algorithm>
#include <climits>
#include <cmath>
#include <numeric>
#include <optional>

#include "common/MInternalUnits.h"
#include "kernel/boolean/operator/MStlShellJoiner.h"
#include "kernel/mesh/containers/MLargeArray.h"
#include "kernel/mesh/core/MStlBase.h"
#include "kernel/mesh/core/MStlBulkInsert.h"
#include "kernel/mesh/core/MStlTriangleListOrder.h"
#include "kernel/mesh/core/MStlTriangleWalk.h"
#include "kernel/mesh/elements/MStlEdgeQuery.h"
#include "kernel/mesh/regions/MStlShellManager.h"
#include "kernel/mesh/regions/MStlZeroAreaRemover.h"
#include "kernel/repair/fixes/ClosedGroupNesting.h"
#include "kernel/repair/profile/MStlAnalyser.h"

namespace {

constexpr double kTiny = 1.0 / (1 << 26);

int64_t ShellOf(MStlShellManager* manager, const MStlTriangle* t)
{
    const MMTriangleCollection* c = manager ? manager->GetCollectionOf(t) : nullptr;
    return c ? int64_t(c->GetIndex()) : -1;
}

// The three answers of GetConsistentNeighbourAcrossEdge, the two sides at the first
// corner from one walk over its fan. Any fan lists each triangle on a side once, so the fan
// walked does not change the answer, unless a triangle repeats a corner: then false, and
// the sides are asked one by one.
bool ConsistentNeighboursOfDistinctCorners(const MStlTriangle* t, const MStlTriangle* across[3])
{
    const MStlPoint* const p0 = t->points[0];
    const MStlPoint* const p1 = t->points[1];
    const MStlPoint* const p2 = t->points[2];
    if (!p0->fan || p0 == p1 || p1 == p2 || p2 == p0)
        return false;
    // Never longer than the two smaller fans the sides would walk one by one (a corner
    // shared by very many triangles).
    if (p0->fanCount > std::min(p0->fanCount, p1->fanCount) + std::min(p0->fanCount, p2->fanCount))
        return false;
    // Side 0 runs p0 to p1, side 2 p2 to p0: a consistent neighbour runs the other way.
    const MStlTriangle* found[2] = {nullptr, nullptr};
    bool closed[2] = {false, false};
    for (uint32_t i = 0; i < p0->fanCount; ++i) {
        const MStlTriangle* u = p0->fan[i];
        if (u == t)
            continue;
        const MStlPoint* const* q = u->points;
        if (q[0] == q[1] || q[1] == q[2] || q[2] == q[0])
            return false;
        const int at = u->CornerOf(p0);
        if (at < 0)
            continue;
        const MStlPoint* next = q[at == 2 ? 0 : at + 1];
        const MStlPoint* prev = q[at == 0 ? 2 : at - 1];
        // Side 0: u running p0 to p1 as well leaves it without one; p1 to p0 is a candidate.
        if (next == p1)
            closed[0] = true;
        else if (prev == p1) {
            closed[0] = closed[0] || found[0];
            found[0] = u;
        }
        // Side 2 from p2's view: u running p2 to p0 as well, or p0 to p2 the other way.
        if (prev == p2)
            closed[1] = true;
        else if (next == p2) {
            closed[1] = closed[1] || found[1];
            found[1] = u;
        }
    }
    across[0] = closed[0] ? nullptr : found[0];
    across[2] = closed[1] ? nullptr : found[1];
    across[1] = t->GetConsistentNeighbourAcrossEdge(1);
    return true;
}

} // namespace

void MStlBaseOperatorFixNormals::Reset()
{
    mesh = nullptr;
    normalsSet = false;
    marking = nullptr;
    shellGroups.clear();
}

bool MStlBaseOperatorFixNormals::IsMarked(const MStlTriangle* t) const
{
    return marking && marking->GetInfo(*t) != 0;
}

void MStlBaseOperatorFixNormals::Toggle(MStlTriangle* t)
{
    if (marking)
        marking->SetInfo(*t, uint8_t(marking->GetInfo(*t) ^ 1));
    else
        t->Invert(0);
}

void MStlBaseOperatorFixNormals::Run()
{
    invertedCount = 0;
    reorientedShellCount = 0;
    m_markedAfterSteps = -1;
    if (!mesh)
        return;
    MStlAnalyser& analyser = GetMeshAnalyser(mesh);
    marking = &analyser.GetNormalsMask();
    TakeTriangles();
    if (!analyser.IsNormalsValid()) {
        for (const uint32_t i : m_indices)
            marking->SetInfoAt(i, 0);
        if (steps & EDGE_BASED)
            EdgeBasedStep();
        if (steps & RAY_VOTE)
            RayVote(false);
        if ((steps & RAY_VOTE_GROUPS) && raycastSamples != 0 && !shellGroups.empty())
            RayVote(true);
        if (steps & GROUP_VOLUME)
            GroupVolumeStep();
        MeshVolumeStep();
    }
    std::vector<MStlTriangle*> turn;
    int32_t marked = 0;
    if (analysisOnly && m_markedAfterSteps >= 0)
        marked = int32_t(m_markedAfterSteps);
    else
        for (size_t i = 0; i < m_triangles.Size(); ++i)
            if (IsMarkedAt(i)) {
                ++marked;
                if (!analysisOnly)
                    turn.push_back(m_triangles[i]);
            }
    invertedCount = marked;
    m_triangles.Release();
    m_indices.Release();
    m_volumes.Release();
    if (analysisOnly) {
        // The decision stays valid for a repair of the unchanged mesh.
        analyser.SetNormalsValid(true);
        return;
    }
    if (turn.empty())
        return;
    if (MStlShellManager* manager = MStlShellManager::Find(mesh)) {
        std::vector<uint8_t> turned(MStlShellManager::GetShellCount(manager), 0);
        for (const MStlTriangle* t : turn) {
            const int64_t s = ShellOf(manager, t);
            if (s >= 0 && size_t(s) < turned.size() && !turned[size_t(s)]) {
                turned[size_t(s)] = 1;
                ++reorientedShellCount;
            }
        }
    }
    // One invalidation for the whole run instead of one per turned triangle.
    analyser.Unsubscribe(STL_EVENT_TRIANGLE_INVERTED);
    for (MStlTriangle* t : turn)
        t->Invert(0);
    analyser.Subscribe(STL_EVENT_TRIANGLE_INVERTED);
    analyser.InvalidateAll();
}

void MStlBaseOperatorFixNormals::EdgeBasedStep()
{
    int degenerate = 0;
    MStlShellManager* shells = MStlShellManager::Get(mesh);
    // The shell search that follows needs the same areas and volumes, by mask index; where
    // the search goes by a table of neighbours, the table is filled here as well, by all
    // threads: each side asked from its own triangle, as the search would. The table is
    // lent only when no triangle repeats a corner.
    bool indexed = false, withSides = false;
    int repeatedCorner = 0;
    int32_t mid = 0;
    MLargeArray<MStlShellManager::TriangleMeasure> measures;
    MLargeArray<uint32_t> sides;
    std::optional<MStlFansForWalk> fans;
    // One pass over the taken triangles, with their normals when asked: the volume steps'
    // measures come with them, while the corners are at hand.
    auto measure = [&](bool normals) {
        const int64_t n = int64_t(m_triangles.Size());
        mid = MidHeight();
        m_volumes.Resize(size_t(n));
        m_volumesMid = mid;
        const uint32_t slots = shells ? shells->GetCollectionMask().GetCount() : 0;
        indexed = shells != nullptr;
        for (const uint32_t i : m_indices)
            indexed = indexed && i < slots;
        measures.Resize(indexed ? slots : 0);
        withSides = indexed && shells->SearchesBySides();
        if (withSides && !fans)
            fans.emplace(mesh);
        sides.Resize(withSides ? size_t(slots) * 3 : 0);
        repeatedCorner = 0;
        // The corners of the triangles a little ahead are fetched early: the triangles lie
        // in list order in memory, their corners do not; their fans a little less far ahead.
        constexpr int64_t kAhead = 16, kFansAhead = 8;
        // Chunks handed out as threads come free: on a busy machine a thread may wait long
        // for its core. A few chunks are not worth waking the threads for.
        constexpr int64_t kParallelFrom = int64_t(1) << 15;
#pragma omp parallel for schedule(dynamic, 8192) reduction(| : degenerate, repeatedCorner) if (n >= kParallelFrom)
        for (int64_t i = 0; i < n; ++i) {
            if (i + kAhead < n)
                for (const MStlPoint* p : m_triangles[size_t(i + kAhead)]->points)
                    __builtin_prefetch(p);
            if (withSides && i + kFansAhead < n)
                for (const MStlPoint* p : m_triangles[size_t(i + kFansAhead)]->points)
                    __builtin_prefetch(p->fan);
            MStlTriangle* t = m_triangles[size_t(i)];
            if (withSides) {
                const size_t at = size_t(m_indices[size_t(i)]) * 3;
                const MStlTriangle* across[3];
                if (!ConsistentNeighboursOfDistinctCorners(t, across))
                    for (int k = 0; k < 3; ++k)
                        across[k] = t->GetConsistentNeighbourAcrossEdge(k);
                for (int k = 0; k < 3; ++k)
                    sides[at + size_t(k)] = across[k] ? across[k]->index : UINT32_MAX;
                if (t->points[0] == t->points[1] || t->points[1] == t->points[2] || t->points[2] == t->points[0])
                    repeatedCorner = 1;
            }
            if (normals && normalsSet) {
                if (t->normal[0] == 0 && t->normal[1] == 0 && t->normal[2] == 0)
                    degenerate = 1;
            } else if (normals) {
                // The same normal CalculateNormal gives, mostly without extended precision.
                const MStlPoint* const* c = t->points;
                const int32_t a[3] = {c[0]->x, c[0]->y, c[0]->z};
                const int32_t b[3] = {c[1]->x, c[1]->y, c[1]->z};
                const int32_t d[3] = {c[2]->x, c[2]->y, c[2]->z};
                if (!CalculateStlNormalQuickly(a, b, d, t->normal))
                    degenerate = 1;
            }
            t->GetSignedVolumesAbove(mid, 0, m_volumes[size_t(i)].mid, m_volumes[size_t(i)].zero);
            if (indexed)
                measures[m_indices[size_t(i)]] = {t->CalculateArea(), m_volumes[size_t(i)].mid};
        }
#ifdef _OPENMP
        // What follows runs on this thread alone for far longer than the workers wait
        // spinning for more work: they are let go, leaving their cores to the serial steps
        // and to other programs; the next parallel step starts them again. The runtime keeps
        // a team per thread that starts parallel regions and the pause gives back this
        // thread's alone: regions other threads run meanwhile keep theirs. Starting the team
        // again costs a few tenths of a millisecond: a small mesh's serial steps end sooner
        // than that.
        constexpr int64_t kPauseFrom = int64_t(1) << 17;
        if (n >= kPauseFrom && !omp_in_parallel())
            omp_pause_resource_all(omp_pause_soft);
#endif
    };
    measure(true);
    // The normal pass has found every zero-area triangle already. Their removal splits the
    // neighbours: the search's measures and sides are taken again from the mesh it leaves,
    // whose normals the removal has set.
    const bool removed = !analysisOnly && degenerate;
    if (removed) {
        fans.reset();
        MZeroTriangleRemover remover(mesh);
        remover.Run();
        TakeTriangles();
        measure(false);
    }
    const int64_t n = int64_t(m_triangles.Size());
    MStlShellJoiner joiner;
    joiner.mesh = mesh;
    joiner.mode = MStlShellJoiner::ORIENT_SHELLS;
    joiner.analysisOnly = analysisOnly;
    joiner.distance = edgeDistance;
    joiner.delta = edgeDelta;
    joiner.cosAngle = std::cos(edgeAngle * 3.14159265358979323846 / 180.0);
    joiner.passes = uint32_t(std::max(edgeIterations, 1));
    joiner.flipMask = marking;
    // The joiner's first step is the shell search: it may read the measures while the mesh
    // is as measured.
    {
        // Taken back however the joiner ends.
        struct Lending {
            MStlShellManager* to;
            ~Lending()
            {
                if (to)
                    to->LendMeasures({});
            }
        } lending{indexed ? shells : nullptr};
        if (lending.to)
            lending.to->LendMeasures({&measures, uint64_t(n), mid, m_triangles.begin(), m_indices.begin(),
                                      withSides && !repeatedCorner ? &sides : nullptr});
        joiner.Run();
    }
    shellGroups = joiner.shellGroups;
}

void MStlBaseOperatorFixNormals::GroupVolumeStep()
{
    if (shellGroups.empty())
        return;
    MStlShellManager* manager = MStlShellManager::Get(mesh);
    const uint32_t shells = MStlShellManager::GetShellCount(manager);
    if (!manager || shells == 0)
        return;
    uint32_t groupCount = 0;
    std::vector<int64_t> groupOfShell(shells, -1);
    for (const auto& [shell, group] : shellGroups) {
        groupCount = std::max(groupCount, group + 1);
        if (shell < shells)
            groupOfShell[shell] = group;
    }
    auto groupOf = [&](const MStlTriangle* t) -> int64_t {
        const int64_t s = ShellOf(manager, t);
        return s < 0 ? -1 : groupOfShell[size_t(s)];
    };
    MStlCollectionMask& shellMask = manager->GetCollectionMask();
    auto groupAt = [&](size_t i) -> int64_t {
        const MMTriangleCollection* c = shellMask.GetInfoAt(m_indices[i]);
        return MStlTriangleCollectionManagerBase::IsNoCollection(c) ? -1 : groupOfShell[c->GetIndex()];
    };
    const int32_t z0 = MidHeight();
    const bool measured = m_volumes.Size() == m_triangles.Size() && m_volumesMid == z0;
    std::vector<double> volume(groupCount, 0.0);
    std::vector<uint8_t> open(groupCount, 0);
    // Members per group are not listed: the few passes that need them go by group number.
    std::vector<uint32_t> memberCount(groupCount, 0);
    // One group holding every shell, and the shells holding every triangle: each triangle
    // belongs to the group, so the volume is summed without asking for its shell.
    uint64_t inGroups = 0;
    for (uint32_t s = 0; s < shells; ++s)
        if (groupOfShell[s] >= 0)
            inGroups += MStlShellManager::GetShell(manager, s)->GetCount();
    const bool whole = groupCount == 1 && measured && inGroups == m_triangles.Size();
    for (size_t i = 0; whole && i < m_triangles.Size(); ++i) {
        const double v = m_volumes[i].mid;
        volume[0] += IsMarkedAt(i) ? -v : v;
    }
    MStlEdgeQuery query;
    for (size_t i = 0; !whole && i < m_triangles.Size(); ++i) {
        MStlTriangle* t = m_triangles[i];
        const int64_t g = groupAt(i);
        if (g < 0)
            continue;
        ++memberCount[size_t(g)];
        const double v = measured ? m_volumes[i].mid : t->GetSignedVolumeAbove(z0);
        volume[size_t(g)] += IsMarkedAt(i) ? -v : v;
        // A cavity needs a second group around it.
        if (groupCount < 2 || open[size_t(g)])
            continue;
        // Closed: every side has another triangle of the group on it, either way round.
        for (int k = 0; k < 3 && !open[size_t(g)]; ++k) {
            // A side the shell search found joined has its neighbour in the same shell.
            if (manager->IsSideJoined(t, k))
                continue;
            query.collectBackward = true;
            query.Collect(t->points[k], t->points[(k + 1) % 3]);
            bool partner = false;
            for (int list = 0; list < 2 && !partner; ++list)
                for (const MStlEdgeRecord& r : query.Edges(list))
                    if (r.triangle != t && groupOf(r.triangle) == g) {
                        partner = true;
                        break;
                    }
            if (!partner)
                open[size_t(g)] = 1;
        }
    }
    // A closed group inside an odd number of other closed groups bounds a cavity: its
    // outward side faces into the void, so it must have a negative volume. Only groups it
    // does not cross count: a body pushed into another keeps facing out.
    std::vector<uint8_t> cavity(groupCount, 0);
    if (groupCount >= 2) {
        // The closed groups' triangles, group after group, each group's in list order.
        std::vector<uint32_t> closedGroups;
        std::vector<size_t> at(groupCount, 0), begins;
        size_t closed = 0;
        for (uint32_t g = 0; g < groupCount; ++g)
            if (!open[g] && memberCount[g]) {
                at[g] = closed;
                begins.push_back(closed);
                closedGroups.push_back(g);
                closed += memberCount[g];
            }
        begins.push_back(closed);
        if (closedGroups.size() >= 2) {
            std::vector<MStlTriangle*> closedTriangles(closed);
            for (size_t i = 0; i < m_triangles.Size(); ++i) {
                const int64_t g = groupAt(i);
                if (g >= 0 && !open[size_t(g)])
                    closedTriangles[at[size_t(g)]++] = m_triangles[i];
            }
            const ClosedGroupNesting nesting(closedTriangles.data(), begins);
            for (uint32_t k = 0; k < closedGroups.size(); ++k)
                cavity[closedGroups[k]] = nesting.IsCavity(k);
        }
    }
    std::vector<uint8_t> turn(groupCount, 0);
    bool any = false;
    for (uint32_t g = 0; g < groupCount; ++g) {
        turn[g] = cavity[g] ? volume[g] > 0 : volume[g] < 0;
        any = any || turn[g];
    }
    if (!any)
        return;
    for (size_t i = 0; i < m_triangles.Size(); ++i) {
        const int64_t g = whole ? 0 : groupAt(i);
        if (g >= 0 && turn[size_t(g)])
            Toggle(m_triangles[i]);
    }
}

int32_t MStlBaseOperatorFixNormals::MidHeight() const
{
    return int32_t((int64_t(mesh->GetBoundingBoxMinZ()) + int64_t(mesh->GetBoundingBoxMaxZ())) / 2);
}

void MStlBaseOperatorFixNormals::TakeTriangles()
{
    m_volumes.Release();
    TakeTrianglesInListOrder(mesh, m_triangles, m_indices);
}

double MStlBaseOperatorFixNormals::MeshSignedVolume(int64_t* marked) const
{
    std::vector<MStlTriangle*> local;
    if (m_triangles.Empty())
        mesh->ForEachTriangle([&local](MStlTriangle* t) { local.push_back(t); });
    const bool taken = !m_triangles.Empty();
    const size_t count = taken ? m_triangles.Size() : local.size();
    MStlTriangle* const* all = taken ? m_triangles.begin() : local.data();
    const bool measured = taken && m_volumes.Size() == m_triangles.Size();
    // Partial sums over fixed chunks, added in chunk order: the same sum for any thread count.
    constexpr size_t kChunk = size_t(1) << 16;
    const int64_t chunks = int64_t((count + kChunk - 1) / kChunk);
    std::vector<double> partial(size_t(chunks), 0.0);
    std::vector<int64_t> partialMarked(size_t(chunks), 0);
    // Measured volumes are only added up: not worth waking the threads for.
#pragma omp parallel for schedule(static) if (!measured)
    for (int64_t c = 0; c < chunks; ++c) {
        double sum = 0.0;
        int64_t markedHere = 0;
        const size_t end = std::min(count, size_t(c + 1) * kChunk);
        for (size_t i = size_t(c) * kChunk; i < end; ++i) {
            const double v = measured ? m_volumes[i].zero : all[i]->GetSignedVolumeAbove(0);
            const bool isMarked = measured ? IsMarkedAt(i) : IsMarked(all[i]);
            markedHere += isMarked;
            sum += isMarked ? -v : v;
        }
        partial[size_t(c)] = sum;
        partialMarked[size_t(c)] = markedHere;
    }
    double sum = 0.0;
    for (double p : partial)
        sum += p;
    if (marked)
        *marked = measured ? std::accumulate(partialMarked.begin(), partialMarked.end(), int64_t(0)) : -1;
    const double u = StdBase::MInternalUnits::Get();
    return sum / (u * u * u);
}

void MStlBaseOperatorFixNormals::MeshVolumeStep()
{
    int64_t marked = -1;
    const bool turn = MeshSignedVolume(&marked) < 0;
    // Counted from the mask only: without one, turning changes no marks.
    if (!marking)
        marked = -1;
    if (!turn) {
        m_markedAfterSteps = marked;
        return;
    }
    for (MStlTriangle* t : m_triangles)
        Toggle(t);
    m_markedAfterSteps = marked >= 0 ? int64_t(m_triangles.Size()) - marked : -1;
}

bool MStlBaseOperatorFixNormals::AreHitsCoincident(const IMeshRayCaster::Hit& a, const IMeshRayCaster::Hit& b) const
{
    if (a.triangle == b.triangle && a.position == b.position)
        return false;
    auto unit = [](const MStlTriangle* t, double n[3]) {
        n[0] = t->normal[0], n[1] = t->normal[1], n[2] = t->normal[2];
        const double l = std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
        if (l >= kTiny)
            n[0] /= l, n[1] /= l, n[2] /= l;
    };
    double na[3], nb[3];
    unit(a.triangle, na);
    unit(b.triangle, nb);
    return std::fabs(a.position - b.position) < kCoincidenceDistance &&
           std::fabs(na[0] * nb[0] + na[1] * nb[1] + na[2] * nb[2]) > std::cos(kCoincidenceAngle);
}

void MStlBaseOperatorFixNormals::AddRayVotes(const std::vector<IMeshRayCaster::Hit>& hits, MStlShellManager* manager)
{
    size_t crossings = 0;
    for (size_t i = 0; i < hits.size(); ++i)
        if (i == 0 || !AreHitsCoincident(hits[i], hits[i - 1]))
            ++crossings;
    if (crossings % 2 != 0)
        return;
    int64_t c = -1;
    for (size_t i = 0; i < hits.size(); ++i) {
        if (i == 0 || !AreHitsCoincident(hits[i], hits[i - 1]))
            ++c;
        const int64_t shell = ShellOf(manager, hits[i].triangle);
        if (shell < 0 || size_t(shell) >= m_unitOfShell.size())
            continue;
        const uint32_t g = m_unitOfShell[size_t(shell)];
        if (g >= shellVotes.size())
            continue;
        const bool agrees = hits[i].facing == (c % 2 == 1);
        const bool marked = IsMarked(hits[i].triangle);
        shellVotes[size_t(g)] += (agrees != marked) ? -1 : 1;
    }
}

void MStlBaseOperatorFixNormals::RayVote(bool byGroups)
{
    MStlShellManager* manager = MStlShellManager::Get(mesh);
    if (!manager)
        return;
    const uint32_t shellCount = MStlShellManager::GetShellCount(manager);
    m_unitOfShell.assign(shellCount, 0);
    uint32_t units = 0;
    for (uint32_t i = 0; i < shellCount; ++i) {
        uint32_t u = i;
        if (byGroups) {
            auto it = shellGroups.find(i);
            u = it == shellGroups.end() ? shellCount + i : it->second;
        }
        m_unitOfShell[i] = u;
        units = std::max(units, u + 1);
    }
    shellVotes.assign(units, 0);
    if (!rayCaster)
        return;
    // Each unit's triangles in list order, for picking samples by index.
    std::vector<std::vector<MStlTriangle*>> members(units);
    for (MStlTriangle* t : m_triangles) {
        const int64_t s = ShellOf(manager, t);
        if (s >= 0 && size_t(s) < m_unitOfShell.size())
            members[m_unitOfShell[size_t(s)]].push_back(t);
    }
    const double sinMargin = std::sin(kRayAngleMargin), cosMargin = std::cos(kRayAngleMargin);
    std::vector<IMeshRayCaster::Hit> hits;
    auto cast = [&](const double origin[3], const double direction[3]) {
        hits.clear();
        rayCaster->Cast(mesh, origin, direction, hits);
        AddRayVotes(hits, manager);
    };
    for (size_t s = 0; s < members.size(); ++s) {
        const size_t m = members[s].size();
        const uint32_t S = raycastSamples;
        if (m == 0 || S == 0)
            continue;
        double step = double(m) / double(S + 1);
        size_t k = size_t(step);
        uint32_t j = 1;
        size_t last = SIZE_MAX;
        while (k < m) {
            bool doubleSurface = false;
            if (k != last) {
                last = k;
                MStlTriangle* t = members[s][k];
                const double c[3] = {(double(t->points[0]->x) + t->points[1]->x + t->points[2]->x) / 3,
                                     (double(t->points[0]->y) + t->points[1]->y + t->points[2]->y) / 3,
                                     (double(t->points[0]->z) + t->points[1]->z + t->points[2]->z) / 3};
                const double N[3] = {t->normal[0], t->normal[1], t->normal[2]};
                cast(c, N);
                for (size_t i = 0; i < hits.size() && !doubleSurface; ++i) {
                    if (hits[i].triangle != t)
                        continue;
                    doubleSurface = (i > 0 && AreHitsCoincident(hits[i], hits[i - 1])) ||
                                    (i + 1 < hits.size() && AreHitsCoincident(hits[i], hits[i + 1]));
                }
                if (!doubleSurface) {
                    int r = 1;
                    const double axes[3][3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
                    for (const auto& axis : axes) {
                        const double d = std::fabs(N[0] * axis[0] + N[1] * axis[1] + N[2] * axis[2]);
                        if (sinMargin <= d && d <= cosMargin) {
                            cast(c, axis);
                            ++r;
                        }
                    }
                    while (r < 4) {
                        ++r;
                        double d[3] = {N[0] + 0.5 * r, N[1] - 0.5 * r, N[2] + 0.5 * (r - 1)};
                        const double l = std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
                        if (l >= kTiny)
                            d[0] /= l, d[1] /= l, d[2] /= l;
                        const double dn = std::fabs(d[0] * N[0] + d[1] * N[1] + d[2] * N[2]);
                        if (sinMargin <= dn && dn <= cosMargin)
                            cast(c, d);
                    }
                }
            }
            if (doubleSurface)
                step += 1.0;
            else
                ++j;
            if (j > S)
                break;
            k = size_t(double(j) * step + 0.5);
        }
    }
    for (size_t s = 0; s < members.size(); ++s)
        if (shellVotes[s] > 0)
            for (MStlTriangle* t : members[s])
                Toggle(t);
}
