#include "kernel/mesh/regions/MStlShellManager.h"
#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <optional>
#include "kernel/mesh/containers/MLargeArray.h"
#include "kernel/mesh/core/MStlBase.h"
#include "kernel/mesh/core/MStlBaseMasks.h"
#include "kernel/mesh/elements/MStlEdgeQuery.h"
#include "kernel/mesh/elements/MStlScratchClaim.h"

// ---- shells ----

bool MMShell::HasOpenEdge(MStlPoint* start, MStlPoint* end) const
{
    return std::binary_search(m_openEdges.begin(), m_openEdges.end(), MStlDirectedEdge{start, end});
}

void MMShell::SettleOpenEdges()
{
    std::sort(m_openEdges.begin(), m_openEdges.end());
    m_openEdges.erase(std::unique(m_openEdges.begin(), m_openEdges.end()), m_openEdges.end());
    m_openEdges.shrink_to_fit();
}

// ---- the manager ----

namespace {

enum : uint8_t { SCRATCH_UNVISITED = 0, SCRATCH_QUEUED = 1, SCRATCH_DONE = 2 };

constexpr uint64_t kTableWalkFrom = uint64_t(1) << 17;

// Largest area first; equal areas by address, higher first, so the order is strict.
bool LargerShellFirst(const MMTriangleCollection* a, const MMTriangleCollection* b)
{
    if (a->GetArea() != b->GetArea())
        return a->GetArea() > b->GetArea();
    return std::greater<const MMTriangleCollection*>()(a, b);
}

} // namespace

MStlShellManager* MStlShellManager::Get(MStlBase* mesh)
{
    return mesh ? MStlDependency<MStlShellManager>::GetOrCreate(mesh)->data : nullptr;
}

MStlShellManager* MStlShellManager::Find(MStlBase* mesh)
{
    return mesh ? MStlDependency<MStlShellManager>::FindData(mesh) : nullptr;
}

void MStlShellManager::SetConnectAnyEdge(bool any)
{
    if (any == m_connectAnyEdge)
        return;
    m_connectAnyEdge = any;
    // Shells of the other kind must not be served from the cache.
    m_slot.Invalidate();
}

bool MStlShellManager::SearchesBySides() const
{
    return m_mesh && !m_connectAnyEdge;
}

void MStlShellManager::ComputeShells()
{
    if (m_slot.IsValid() || m_suspended || !m_mesh || !m_mask)
        return;
    FreeCollections();
    ReleaseSideTable();
    MStlScratchClaim claim(m_mesh, MStlScratch::TriangleByte, "shell search", this);
    // A table of its own costs memory and pays only where the mesh outgrows the caches; a
    // lent one has asked every side already, on all threads, and pays at any size.
    const bool bySides = m_mesh->CountTriangles() >= kTableWalkFrom || (m_lent.sides && m_lent.listOrder);
    if (m_connectAnyEdge || !bySides || !FillShellsFromSides())
        WalkShells();
    SortCollections(LargerShellFirst);
    FillCollectionArrays();
    m_slot.Validate();
}

bool MStlShellManager::FillShellsFromSides()
{
    MStlCollectionMask& mask = *m_mask;
    // By mask index: the walk's state, the neighbour across each side (kOpen for none), and
    // area and volume.
    const uint32_t slots = mask.GetCount();
    constexpr uint8_t kNotListed = 3;
    constexpr uint32_t kOpen = UINT32_MAX;
    // Only the entries of listed triangles are written and read. The tables run to tens of
    // megabytes and are read out of order: huge pages spare most of the TLB misses.
    MLargeArray<uint8_t> state(slots);
    if (slots)
        std::memset(state.Data(), kNotListed, slots);
    const int32_t midHeight = MidHeight(m_mesh);
    // Measures lent for this search are used when they cover every triangle at this height.
    const bool lent = m_lent.byIndex && m_lent.byIndex->Size() >= slots &&
                      m_lent.triangles == m_mesh->CountTriangles() && m_lent.midHeight == midHeight;
    MLargeArray<TriangleMeasure> own(lent ? 0 : slots);
    const TriangleMeasure* measure = lent ? m_lent.byIndex->begin() : own.begin();
    // Lent neighbours cover every listed triangle's sides: nothing is left to ask.
    const bool sidesLent = lent && m_lent.listOrder && m_lent.listIndices && m_lent.sides &&
                           m_lent.sides->Size() >= size_t(slots) * 3;
    MLargeArray<uint32_t> side;
    if (sidesLent)
        side = std::move(*m_lent.sides);
    else
        side.Resize(size_t(slots) * 3);
    struct OpenSide {
        uint32_t triangle;
        MStlPoint* a;
        MStlPoint* b;
    };
    std::vector<OpenSide> open;
    // The same in list order, by triangle, for the border of bad edges.
    std::vector<TriangleSide> openSides;
    MStlFansForWalk fans(m_mesh);
    // The triangles in list order: lent with the measures, or from the list.
    const uint64_t count = m_mesh->CountTriangles();
    MStlTriangle* const* lentOrder = lent && m_lent.listIndices ? m_lent.listOrder : nullptr;
    std::optional<MStlTriangleCursorFetchingAhead> cursor;
    if (!lentOrder)
        cursor.emplace(m_mesh, true);
    uint64_t at = 0;
    auto next = [&]() -> MStlTriangle* {
        if (!lentOrder)
            return cursor->Take();
        if (at >= count)
            return nullptr;
        // As the cursor does: corners a little ahead, and their fans a little less far.
        constexpr uint64_t kCornersAhead = 16, kFansAhead = 8;
        if (at + kCornersAhead < count)
            for (const MStlPoint* p : lentOrder[at + kCornersAhead]->points)
                __builtin_prefetch(p);
        if (at + kFansAhead < count)
            for (const MStlPoint* p : lentOrder[at + kFansAhead]->points)
                __builtin_prefetch(p->fan);
        return lentOrder[at++];
    };
    // The list order as mask indices: the walk takes its seeds from here instead of from
    // the triangles, a pass over a few bytes per triangle instead of their records.
    MLargeArray<uint32_t> listOrder;
    if (!lentOrder)
        listOrder.Reserve(count);
    bool repeatedCorners = false;
    // A neighbour found across a side is the one whose same side leads back: while no
    // triangle repeats a corner, the triangles on the side and so the answer are the same
    // from both. Such sides are filled for both and marked in the state's upper bits.
    constexpr uint8_t kSideKnown = 8;
    // With lent neighbours and measures nothing is asked of the triangles: only those with
    // an open side are read. Their scratch bytes are not written then: no one reads them
    // after the search, whose claim ends with it.
    for (uint64_t q = 0; sidesLent && q < count; ++q) {
        const uint32_t i = m_lent.listIndices[q];
        if (i >= slots)
            return false;
        state[i] = SCRATCH_UNVISITED;
        const uint32_t* s3 = &side[size_t(i) * 3];
        if (s3[0] != kOpen && s3[1] != kOpen && s3[2] != kOpen)
            continue;
        MStlTriangle* t = lentOrder[q];
        for (int k = 0; k < 3; ++k)
            if (s3[k] == kOpen) {
                open.push_back({i, t->points[k], t->points[(k + 1) % 3]});
                openSides.push_back({t, uint8_t(k)});
            }
    }
    while (MStlTriangle* t = sidesLent ? nullptr : next()) {
        const uint32_t i = t->index;
        if (i >= slots)
            return false;
        if (!lentOrder)
            listOrder.PushBack(i);
        const uint8_t known = uint8_t(state[i] / kSideKnown);
        state[i] = SCRATCH_UNVISITED;
        for (int k = 0; k < 3; ++k) {
            if (known & (1 << k))
                continue;
            const MStlTriangle* n = t->GetConsistentNeighbourAcrossEdge(k);
            side[size_t(i) * 3 + size_t(k)] = n ? n->index : kOpen;
            if (!n) {
                open.push_back({i, t->points[k], t->points[(k + 1) % 3]});
                openSides.push_back({t, uint8_t(k)});
                continue;
            }
            const int back = n->CornerOf(t->points[(k + 1) % 3]);
            if (n->index < slots && back >= 0 && (state[n->index] & (kSideKnown - 1)) == kNotListed) {
                side[size_t(n->index) * 3 + size_t(back)] = i;
                state[n->index] = uint8_t(state[n->index] | (kSideKnown << back));
            }
        }
        if (!lent)
            own[i] = {t->CalculateArea(), t->GetSignedVolumeAbove(midHeight)};
        repeatedCorners = repeatedCorners || t->points[0] == t->points[1] || t->points[1] == t->points[2] ||
                          t->points[2] == t->points[0];
        // Every triangle is walked below, as the walk over the triangles leaves them.
        t->attributes[3] = SCRATCH_DONE;
    }
    // With a repeated corner the answers from the two sides may differ: every side is asked
    // from its own triangle then (rare: such triangles have no area).
    if (repeatedCorners) {
        open.clear();
        MStlTriangleCursor again(m_mesh);
        while (MStlTriangle* t = again.Take())
            for (int k = 0; k < 3; ++k) {
                const MStlTriangle* n = t->GetConsistentNeighbourAcrossEdge(k);
                side[size_t(t->index) * 3 + size_t(k)] = n ? n->index : kOpen;
                if (!n)
                    open.push_back({t->index, t->points[k], t->points[(k + 1) % 3]});
            }
    }
    // A side that leads to a triangle outside the list is left to the walk over the
    // triangles: the walk below reads every listed triangle's sides and gives up on one.
    // The walk reads only the neighbour table and records the order it takes the triangles
    // in; sums and the mask follow from that order, with reads that do not wait on each other.
    const uint32_t* seeds = lentOrder ? m_lent.listIndices : listOrder.begin();
    const size_t seedCount = lentOrder ? size_t(count) : listOrder.Size();
    MLargeArray<uint32_t> visit;
    visit.Reserve(seedCount);
    std::vector<uint32_t> shellEnd;
    std::vector<uint32_t> stack;
    constexpr size_t kStackAhead = 24;
    for (size_t q = 0; q < seedCount; ++q) {
        const uint32_t seed = seeds[q];
        if (state[seed] != SCRATCH_UNVISITED)
            continue;
        stack.push_back(seed);
        state[seed] = SCRATCH_QUEUED;
        while (!stack.empty()) {
            const uint32_t h = stack.back();
            stack.pop_back();
            // About half the triangles wait deep in the stack while the walk goes on and
            // leave it in a run once the walk turns back, long after their entries left the
            // cache: those a little further down are fetched early.
            if (stack.size() > kStackAhead) {
                const uint32_t later = stack[stack.size() - 1 - kStackAhead];
                __builtin_prefetch(&side[size_t(later) * 3]);
                __builtin_prefetch(&state[later]);
            }
            visit.PushBack(h);
            state[h] = SCRATCH_DONE;
            const uint32_t* s3 = &side[size_t(h) * 3];
            // The next triangle to leave the stack is usually one of these: its sides are
            // fetched while their states are read.
            for (int k = 0; k < 3; ++k)
                if (s3[k] < slots)
                    __builtin_prefetch(side.Data() + size_t(s3[k]) * 3);
            for (int k = 0; k < 3; ++k) {
                const uint32_t n = s3[k];
                if (n == kOpen)
                    continue;
                if (n >= slots)
                    return false;
                const uint8_t s = state[n];
                if (s == SCRATCH_UNVISITED) {
                    state[n] = SCRATCH_QUEUED;
                    stack.push_back(n);
                    // Its sides are read when it leaves the stack.
                    __builtin_prefetch(&side[size_t(n) * 3]);
                } else if ((s & (kSideKnown - 1)) == kNotListed) {
                    return false;
                }
            }
        }
        shellEnd.push_back(uint32_t(visit.Size()));
    }
    // Kept for the border of bad edges, which asks the same question of every side; with
    // repeated corners the two questions may differ.
    if (!repeatedCorners) {
        m_sides = std::move(side);
        m_sideSlots = slots;
        m_openSides = std::move(openSides);
    }
    side.Release();
    state.Release();
    // The walk's order jumps about the mesh: the measures and mask entries ahead in it are
    // fetched early, far enough to keep many fetches under way.
    constexpr size_t kAhead = 128;
    const size_t visited = visit.Size();
    size_t j = 0;
    // One shell holds every listed triangle: its mask entries are set in list order, and only
    // the measures are read in walk order.
    const bool oneShell = shellEnd.size() == 1;
    for (const uint32_t end : shellEnd) {
        auto shell = std::make_unique<MMShell>(this);
        if (oneShell)
            for (size_t q = 0; q < seedCount; ++q)
                mask.SetInfoAt(seeds[q], shell.get());
        // Summed from zero in walk order, as adding each to the new shell would.
        double area = 0, volume = 0;
        const size_t from = j;
        for (; j < end; ++j) {
            if (j + kAhead < visited) {
                const uint32_t ahead = visit[j + kAhead];
                __builtin_prefetch(&measure[ahead]);
                if (!oneShell)
                    __builtin_prefetch(&mask.GetInfoAt(ahead), 1);
            }
            const uint32_t h = visit[j];
            if (!oneShell)
                mask.SetInfoAt(h, shell.get());
            area += measure[h].area;
            volume += measure[h].volume;
        }
        shell->AddMeasuredRun(uint32_t(j - from), area, volume);
        shell->SetIndex(uint32_t(m_collections.size()));
        AppendCollection(shell.get());
        shell.release();
    }
    // Open sides go to the shell of their triangle, which sorts them.
    for (const OpenSide& o : open)
        static_cast<MMShell*>(mask.GetInfoAt(o.triangle))->AddOpenEdge(o.a, o.b);
    for (MMTriangleCollection* c : m_collections)
        static_cast<MMShell*>(c)->SettleOpenEdges();
    return true;
}

void MStlShellManager::WalkShells()
{
    MStlCollectionMask& mask = *m_mask;
    m_mesh->ForEachTriangle([&mask](MStlTriangle* t) {
        mask.SetInfo(*t, nullptr);
        t->attributes[3] = SCRATCH_UNVISITED;
    });
    const int32_t midHeight = MidHeight(m_mesh);
    MStlFansForWalk fans(m_mesh);
    MStlTriangleStack stack;
    const bool anyEdge = m_connectAnyEdge;
    MStlBase* mesh = m_mesh;
    m_mesh->ForEachTriangle([&](MStlTriangle* seed) {
        if (mask.GetInfo(*seed))
            return;
        auto shell = std::make_unique<MMShell>(this);
        stack.Push(seed);
        seed->attributes[3] = SCRATCH_QUEUED;
        while (!stack.Empty()) {
            MStlTriangle* h = stack.Pop();
            mask.SetInfo(*h, shell.get());
            shell->AddTriangle(h, midHeight);
            h->attributes[3] = SCRATCH_DONE;
            for (int k = 0; k < 3; ++k) {
                MStlPoint* a = h->points[k];
                MStlPoint* b = h->points[(k + 1) % 3];
                if (!anyEdge) {
                    MStlTriangle* n = h->GetConsistentNeighbourAcrossEdge(k);
                    if (!n) {
                        shell->AddOpenEdge(a, b);
                    } else if (n->attributes[3] == SCRATCH_UNVISITED) {
                        n->attributes[3] = SCRATCH_QUEUED;
                        stack.Push(n);
                    }
                    continue;
                }
                for (MStlTriangle* n : EdgeTrianglesBegin(mesh, a, b))
                    if (n->attributes[3] == SCRATCH_UNVISITED) {
                        n->attributes[3] = SCRATCH_QUEUED;
                        stack.Push(n);
                    }
            }
        }
        shell->SettleOpenEdges();
        shell->SetIndex(uint32_t(m_collections.size()));
        AppendCollection(shell.get());
        shell.release();
    });
}

void MStlShellManager::GetShells(std::vector<MMShell*>& shells, MStlShellManager* manager)
{
    shells.clear();
    if (!manager)
        return;
    manager->ComputeShells();
    shells.reserve(manager->m_collections.size());
    for (MMTriangleCollection* c : manager->m_collections)
        shells.push_back(static_cast<MMShell*>(c));
}

uint32_t MStlShellManager::GetShellCount(MStlShellManager* manager)
{
    if (!manager)
        return 0;
    manager->Update();
    return uint32_t(manager->m_collections.size());
}

MMShell* MStlShellManager::GetShell(MStlShellManager* manager, uint32_t index)
{
    if (!manager)
        return nullptr;
    manager->Update();
    return index < manager->m_collections.size() ? static_cast<MMShell*>(manager->m_collections[index]) : nullptr;
}

bool MStlShellManager::RegroupShells(MStlShellManager* manager, const std::vector<uint32_t>& groups)
{
    if (!manager || !manager->m_mesh || !manager->m_mask)
        return false;
    MStlBase* mesh = manager->m_mesh;
    manager->Update();
    const size_t shellCount = manager->m_collections.size();
    if (shellCount == 0 || groups.size() < shellCount)
        return false;
    const uint32_t largest = *std::max_element(groups.begin(), groups.begin() + ptrdiff_t(shellCount));
    // Group numbers need not be contiguous, but one shell per number up to the largest
    // is made: bound them by what the mesh could ever fill.
    if (uint64_t(largest) >= uint64_t(shellCount) + mesh->CountTriangles())
        return false;

    auto mask = std::make_unique<MStlCollectionMask>(&mesh->GetMasks(), nullptr);
    std::vector<std::unique_ptr<MMShell>> regrouped(size_t(largest) + 1);
    for (uint32_t g = 0; g <= largest; ++g) {
        regrouped[g] = std::make_unique<MMShell>(manager);
        regrouped[g]->SetIndex(g);
    }
    // A group is open where its members were.
    for (size_t i = 0; i < shellCount; ++i) {
        const auto* old = static_cast<const MMShell*>(manager->m_collections[i]);
        MMShell* to = regrouped[groups[i]].get();
        to->m_openEdgeCount += old->m_openEdgeCount;
        to->m_openEdges.insert(to->m_openEdges.end(), old->m_openEdges.begin(), old->m_openEdges.end());
    }
    const int32_t midHeight = MidHeight(mesh);
    mesh->ForEachTriangle([&](MStlTriangle* t) {
        const MMTriangleCollection* old = manager->GetCollectionOf(t);
        // Triangles added since the shells were computed have none.
        if (!old || old->GetIndex() >= shellCount)
            return;
        MMShell* to = regrouped[groups[old->GetIndex()]].get();
        mask->SetInfo(*t, to);
        to->AddTriangle(t, midHeight);
    });
    manager->FreeCollections();
    for (auto& s : regrouped) {
        s->SettleOpenEdges();
        s->SetIndex(uint32_t(manager->m_collections.size()));
        manager->AppendCollection(s.release());
    }
    manager->ReplaceMask(mask.release());
    manager->FillCollectionArrays();
    // The next update that is not suspended computes the shells afresh.
    manager->m_slot.Invalidate();
    return true;
}
