#include "slicing/slicer/MSliceFrontEnds.h"

#include <unistd.h>

#include <algorithm>
#include <cstddef>
#include <memory>
#include <mutex>
#include <unordered_map>
#include <utility>
#include <vector>

#include "kernel/mesh/storage/MStlHybrid.h"
#include "slicing/slicer/MStlOperatorSlicer.h"

namespace {

template <class Target>
struct FrontEndSlicers {
    using Standard =
        MStlOperatorSlicerTemplate<MSliceSourceStlStandardTransformedZOptimized, Target, MSliceMediumZ, float>;
    using Compact = MStlCompactOperatorSlicerTemplate<MSliceSourceStlCompactTransformed, Target, MSliceMediumZ, float>;
    Standard standard;
    Compact compact;
};

// What is kept for one mesh and placement: the sources with their sweeps and the slicers with
// their buffers.
struct FrontEndState {
    const MMTransform* placement = nullptr;
    MStlStorageState state = MStlStorageState::Standard;
    // Both under the cache's lock.
    uint64_t lastUse = 0;
    size_t bytes = 0;
    std::unique_ptr<MSliceSourceStlStandardTransformedZOptimized> standardSource;
    MSliceTriangleSweep compactSweep;
    MSliceMediumZ medium;
    FrontEndSlicers<MSliceTargetLayer> layer;
    FrontEndSlicers<MSliceTargetContourLayer> contours;

    size_t MemoryBytes() const
    {
        return sizeof(*this) + compactSweep.GetMemoryBytes() +
               (standardSource ? sizeof(*standardSource) + standardSource->GetSweep().GetMemoryBytes() : 0);
    }
};

// Everything kept for one mesh. Its lock is held while the mesh is cut and while a state of it
// is made or destroyed, since the sweeps register with the mesh's change trackers, which are
// not safe for several threads at once.
struct MeshStates {
    std::mutex lock;
    // Changed only under both this lock and the cache's, read under either.
    std::vector<std::unique_ptr<FrontEndState>> states;
    // Set, under both locks, when the cache let go of it: whoever waited for it looks again.
    bool dropped = false;
};

size_t DefaultBudget()
{
    const long pages = sysconf(_SC_PHYS_PAGES), page = sysconf(_SC_PAGESIZE);
    const size_t physical = pages > 0 && page > 0 ? size_t(pages) * size_t(page) : size_t(0);
    return std::max<size_t>(size_t(256) << 20, physical / 16);
}

// Process-wide, so that a mesh cut on one thread now and on another later is swept once, and
// the number of meshes kept follows their size rather than a count: the least recently used
// states go when the sweeps together pass the budget.
class FrontEndCache {
public:
    // The mesh's states, locked; never a dropped one.
    std::pair<std::shared_ptr<MeshStates>, std::unique_lock<std::mutex>> Lock(const MStlBase* mesh)
    {
        for (;;) {
            std::shared_ptr<MeshStates> entry;
            {
                std::lock_guard<std::mutex> guard(m_lock);
                std::shared_ptr<MeshStates>& slot = m_meshes[mesh];
                if (!slot)
                    slot = std::make_shared<MeshStates>();
                entry = slot;
            }
            std::unique_lock<std::mutex> held(entry->lock);
            if (!entry->dropped)
                return {std::move(entry), std::move(held)};
        }
    }

    // The state for the placement and storage in the locked entry, made when missing.
    FrontEndState& Get(MeshStates& entry, MStlBase* mesh, const MMTransform* placement, MStlStorageState state)
    {
        for (auto& s : entry.states)
            if (s->placement == placement && s->state == state)
                return *s;
        auto made = std::make_unique<FrontEndState>();
        made->placement = placement;
        made->state = state;
        if (state == MStlStorageState::Standard)
            made->standardSource = std::make_unique<MSliceSourceStlStandardTransformedZOptimized>(mesh, placement);
        FrontEndState& s = *made;
        std::lock_guard<std::mutex> guard(m_lock);
        ++m_made;
        entry.states.push_back(std::move(made));
        return s;
    }

    // After a cut with the entry still locked: the state's size counted, older states let go
    // while over the budget. Entries cut elsewhere at the moment are passed over.
    void Used(MeshStates& entry, FrontEndState& used)
    {
        std::lock_guard<std::mutex> guard(m_lock);
        const size_t bytes = used.MemoryBytes();
        m_bytes += bytes - used.bytes;
        used.bytes = bytes;
        used.lastUse = ++m_clock;
        std::vector<const MeshStates*> busy;
        while (m_bytes > m_budget) {
            MeshStates* victimEntry = nullptr;
            size_t victim = 0;
            for (auto& [mesh, e] : m_meshes) {
                if (std::find(busy.begin(), busy.end(), e.get()) != busy.end())
                    continue;
                for (size_t i = 0; i < e->states.size(); ++i)
                    if (e->states[i].get() != &used &&
                        (!victimEntry || e->states[i]->lastUse < victimEntry->states[victim]->lastUse)) {
                        victimEntry = e.get();
                        victim = i;
                    }
            }
            if (!victimEntry)
                break;
            std::unique_lock<std::mutex> other(victimEntry->lock, std::defer_lock);
            if (victimEntry != &entry && !other.try_lock()) {
                busy.push_back(victimEntry);
                continue;
            }
            m_bytes -= victimEntry->states[victim]->bytes;
            victimEntry->states.erase(victimEntry->states.begin() + std::ptrdiff_t(victim));
            if (victimEntry->states.empty() && victimEntry != &entry) {
                victimEntry->dropped = true;
                for (auto it = m_meshes.begin(); it != m_meshes.end(); ++it)
                    if (it->second.get() == victimEntry) {
                        // The entry itself lives on while a waiting thread holds it.
                        std::shared_ptr<MeshStates> keep = std::move(it->second);
                        m_meshes.erase(it);
                        other.unlock();
                        break;
                    }
            }
        }
    }

    size_t SetBudget(size_t bytes)
    {
        std::lock_guard<std::mutex> guard(m_lock);
        return std::exchange(m_budget, bytes);
    }

    SliceFrontEndUse GetUse()
    {
        std::lock_guard<std::mutex> guard(m_lock);
        SliceFrontEndUse use;
        for (auto& [mesh, e] : m_meshes)
            use.states += e->states.size();
        use.bytes = m_bytes;
        use.made = m_made;
        return use;
    }

private:
    std::mutex m_lock;
    std::unordered_map<const MStlBase*, std::shared_ptr<MeshStates>> m_meshes;
    size_t m_bytes = 0;
    size_t m_budget = DefaultBudget();
    uint64_t m_clock = 0;
    uint64_t m_made = 0;
};

FrontEndCache& Cache()
{
    // Never destroyed: threads may still cut while the process ends.
    static FrontEndCache* cache = new FrontEndCache;
    return *cache;
}

// Storage changes and the first fans change the mesh: one thread at a time.
std::mutex& PreparationLock()
{
    static std::mutex lock;
    return lock;
}

// The mesh in standard or compact storage with the topology the slicer walks; false when it
// cannot be brought there.
bool PrepareMesh(MStlBase* mesh, MStlStorageState& state)
{
    std::lock_guard<std::mutex> guard(PreparationLock());
    state = mesh->GetStorageState();
    if (state == MStlStorageState::OnDisk) {
        try {
            mesh->GetHybrid().SetStorageState(MStlStorageState::Standard);
        } catch (const std::exception&) {
            return false;
        }
        state = mesh->GetStorageState();
    }
    if (state == MStlStorageState::Standard) {
        if (!mesh->GetKeepFans())
            mesh->SetKeepFans(true);
        return true;
    }
    if (state == MStlStorageState::Compact) {
        MStlCompact& c = mesh->GetHybrid().GetCompact();
        if (!c.HasFans())
            c.SetFans(true);
        return true;
    }
    return false;
}

template <class Target, class Layer>
bool SliceLevel(int32_t level, MStlBase* mesh, const MMTransform* placement, Layer& layer,
                FrontEndSlicers<Target> FrontEndState::*slicers)
{
    Target target(&layer);
    MStlStorageState state;
    if (!mesh || !PrepareMesh(mesh, state)) {
        target.Clear();
        target.Finish();
        return true;
    }
    FrontEndCache& cache = Cache();
    auto [entry, held] = cache.Lock(mesh);
    FrontEndState& s = cache.Get(*entry, mesh, placement, state);
    FrontEndSlicers<Target>& f = s.*slicers;
    s.medium.level = s.medium.lowerZ = s.medium.upperZ = level;
    if (state == MStlStorageState::Standard) {
        f.standard.SetTarget(&target);
        f.standard.SetMedium(&s.medium);
        f.standard.SetSource(s.standardSource.get());
        f.standard.Run(true);
        f.standard.SetTarget(nullptr);
    } else {
        MSliceSourceStlCompactTransformed source(&mesh->GetHybrid().GetCompact(), placement, &s.compactSweep);
        f.compact.SetTarget(&target);
        f.compact.SetMedium(&s.medium);
        f.compact.SetSource(&source);
        f.compact.Run(true);
        f.compact.SetSource(nullptr);
        f.compact.SetTarget(nullptr);
    }
    cache.Used(*entry, s);
    return true;
}

} // namespace

bool SliceToHatchLayer(int32_t level, MStlBase* mesh, const MMTransform* placement, HatchLayer& target)
{
    return SliceLevel<MSliceTargetLayer>(level, mesh, placement, target, &FrontEndState::layer);
}

bool SliceToContourLayer(int32_t level, MStlBase* mesh, const MMTransform* placement, CONTOUR_LAYER& target)
{
    return SliceLevel<MSliceTargetContourLayer>(level, mesh, placement, target, &FrontEndState::contours);
}

size_t SetSliceFrontEndBudget(size_t bytes) { return Cache().SetBudget(bytes); }

SliceFrontEndUse GetSliceFrontEndUse() { return Cache().GetUse(); }
