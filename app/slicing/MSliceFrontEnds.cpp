/*
 * Cuts one mesh at one height through slicers cached per thread. Both entry points call one
 * template, which first brings the mesh into usable storage under a process-wide lock, then looks
 * up this thread's state for mesh, placement and storage, sets the height and runs the slicer that
 * fits the storage. The state outlives the call and carries the sweep from one level to the next,
 * while the target exists for one call only and is detached after the run.
 */
#include "slicing/slicer/MSliceFrontEnds.h"

#include <memory>
#include <mutex>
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

// What one thread keeps for one mesh and placement: the sources with their sweeps and the
// slicers with their buffers.
struct FrontEndState {
    const MStlBase* mesh = nullptr;
    const MMTransform* placement = nullptr;
    MStlStorageState state = MStlStorageState::Standard;
    uint64_t lastUse = 0;
    std::unique_ptr<MSliceSourceStlStandardTransformedZOptimized> standardSource;
    MSliceTriangleSweep compactSweep;
    MSliceMediumZ medium;
    FrontEndSlicers<MSliceTargetLayer> layer;
    FrontEndSlicers<MSliceTargetContourLayer> contours;
};

// States held per thread; a further mesh, placement or storage combination pushes out the one
// unused for longest.
constexpr size_t kKeptMeshes = 4;

struct FrontEndCache {
    std::vector<std::unique_ptr<FrontEndState>> states;
    uint64_t clock = 0;

    // The key compares the mesh and placement by address, not by content, so a placement at a new
    // address gets a new state. States sit behind unique_ptr, so the returned reference stays good
    // when the vector grows.
    FrontEndState& Get(MStlBase* mesh, const MMTransform* placement, MStlStorageState state)
    {
        ++clock;
        for (auto& s : states)
            if (s->mesh == mesh && s->placement == placement && s->state == state) {
                s->lastUse = clock;
                return *s;
            }
        std::unique_ptr<FrontEndState>* slot = nullptr;
        if (states.size() < kKeptMeshes) {
            states.push_back(std::make_unique<FrontEndState>());
            slot = &states.back();
        } else {
            // With last uses 5, 9, 7 and 8 the state stamped 5 is replaced; its sources, sweeps
            // and buffers go with it.
            slot = &states.front();
            for (auto& s : states)
                if (s->lastUse < (*slot)->lastUse)
                    slot = &s;
            *slot = std::make_unique<FrontEndState>();
        }
        FrontEndState& s = **slot;
        s.mesh = mesh;
        s.placement = placement;
        s.state = state;
        s.lastUse = clock;
        // Only standard storage keeps its source here. The compact source is rebuilt for each cut
        // and keeps its progress in compactSweep.
        if (state == MStlStorageState::Standard)
            s.standardSource = std::make_unique<MSliceSourceStlStandardTransformedZOptimized>(mesh, placement);
        return s;
    }
};

FrontEndCache& ThreadCache()
{
    thread_local FrontEndCache cache;
    return cache;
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
    // Held for the preparation only; the cut itself runs after the lock is released.
    std::lock_guard<std::mutex> guard(PreparationLock());
    state = mesh->GetStorageState();
    if (state == MStlStorageState::OnDisk) {
        try {
            mesh->GetHybrid().SetStorageState(MStlStorageState::Standard);
        } catch (const std::exception&) {
            return false;
        }
        // Read again because the caller picks the slicer and the cache key from the state actually
        // reached.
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
    // Without a usable mesh the layer is still emptied and finished, so no contours of an earlier
    // cut remain, and the result is still true.
    if (!mesh || !PrepareMesh(mesh, state)) {
        target.Clear();
        target.Finish();
        return true;
    }
    FrontEndState& s = ThreadCache().Get(mesh, placement, state);
    FrontEndSlicers<Target>& f = s.*slicers;
    // Equal lower and upper heights make the band a single plane at the level.
    s.medium.level = s.medium.lowerZ = s.medium.upperZ = level;
    if (state == MStlStorageState::Standard) {
        f.standard.SetTarget(&target);
        f.standard.SetMedium(&s.medium);
        f.standard.SetSource(s.standardSource.get());
        f.standard.Run(true);
        // The target is a local of this call, so the cached slicer must not keep its address.
        f.standard.SetTarget(nullptr);
    } else {
        // A short-lived source around the lasting sweep: binding to the kept sweep lets the next
        // level go on from this one.
        MSliceSourceStlCompactTransformed source(&mesh->GetHybrid().GetCompact(), placement, &s.compactSweep);
        f.compact.SetTarget(&target);
        f.compact.SetMedium(&s.medium);
        f.compact.SetSource(&source);
        f.compact.Run(true);
        f.compact.SetSource(nullptr);
        f.compact.SetTarget(nullptr);
    }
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
