#pragma once
// A triangle mesh, optionally placed, as a sliceable item: it keeps one slicing operator and
// its bounds for all layers, checks the mesh for bad edges, reports open contours, can turn
// every line of a slice into a band, and answers a mesh held on disk from a whole-stack
// cache (SliceableCached) filled while the mesh is in memory once.
#include <cstdint>
#include <atomic>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "slicing/slicer/ISliceable.h"
#include "slicing/layers/M2DSliceStack.h"
#include "slicing/slicer/MStlBaseOperatorCreateSlice.h"

class MMTransform;
class MStlBase;
class SliceableCached;

class MSliceableStlBase : public ISliceable {
public:
    // A mesh held on disk is cached whole only on a grid of at most this many layers; finer
    // grids are answered layer by layer.
    static constexpr int64_t kMaxCachedLayers = 200000;

    // Neither is owned; both must outlive the item and stay unchanged while it is used.
    MSliceableStlBase(const MMTransform* transform, MStlBase* mesh);
    ~MSliceableStlBase() override;
    MSliceableStlBase(const MSliceableStlBase&) = delete;
    MSliceableStlBase& operator=(const MSliceableStlBase&) = delete;

    void GetBoundingBox(int32_t& minX, int32_t& maxX, int32_t& minY, int32_t& maxY, int32_t& minZ,
                        int32_t& maxZ) override;
    // True unless the mesh has bad edges ("Bad edges detected."); always true with asVectors.
    bool Check(std::vector<std::wstring>* messages) override;
    // A mesh in memory is sliced by one thread at a time; a mesh held on disk is answered from
    // its cache on any number of threads.
    bool Slice(ContextSlice& context) override;

    MStlBase* GetMesh() const { return m_mesh; }
    const MMTransform* GetTransform() const { return m_transform; }
    // For tests: the cache of a mesh held on disk (null when none).
    const SliceableCached* GetCache() const { return m_cache.get(); }
    const MStlBaseOperatorCreateSlice* GetOperator() const { return m_operator.get(); }

    bool asVectors = false;
    bool newBlockPerPolyline = false;
    bool graphEdgesAsPoints = false;
    // "Border", no index, "IsSupport" on support meshes.
    M2DSliceVectorTypeInfo vectorType;
    // Every line becomes a band of this width (mesh units) centred on it.
    bool thicken = false;
    int32_t thickenWidth = 0;

private:
    friend class SliceableCached;
    void Prepare();
    // The operator's answer for the layer, without the on-disk branch.
    void SliceThroughOperator(ContextSlice& context);

    MStlBase* m_mesh;
    const MMTransform* m_transform;
    std::atomic<bool> m_prepared{false};
    // Guards preparation, the cache and the slicing of a mesh held on disk.
    std::recursive_mutex m_lock;
    std::unique_ptr<MStlBaseOperatorCreateSlice> m_operator;
    int32_t m_bounds[6] = {0, 0, 0, 0, 0, 0}; // minX, minY, minZ, maxX, maxY, maxZ
    std::shared_ptr<SliceableCached> m_cache;
};

// The whole item sliced once into a stack on the grid of the first request; later requests
// on that grid are copies of the stored layers, others are sliced directly.
class SliceableCached : public ISliceable {
public:
    // Fills the stack while the caller keeps the item's mesh in memory.
    SliceableCached(MSliceableStlBase& sliceable, const ContextSlice& first);
    ~SliceableCached() override;

    void GetBoundingBox(int32_t& minX, int32_t& maxX, int32_t& minY, int32_t& maxY, int32_t& minZ,
                        int32_t& maxZ) override;
    bool Check(std::vector<std::wstring>* messages) override { return m_sliceable.Check(messages); }
    // A copy of the stored layer; a layer off the stored grid is sliced through the item.
    bool Slice(ContextSlice& context) override;

    M2DSliceStack& GetStack() { return *m_stack; }

private:
    void Fill(const ContextSlice& first);
    void SliceInto(const M2DSliceZRange& range);

    MSliceableStlBase& m_sliceable;
    int32_t m_bounds[6]; // minX, maxX, minY, maxY, minZ, maxZ
    std::unique_ptr<M2DSliceStack> m_stack;
};

// The band step: vectors become open contours, every contour gets a reversed twin (closed)
// or is walked back to its start (open), and all are offset by minus half the width,
// truncated toward zero. Nothing for width 0.
void ThickenSliceContours(M2DSlice& slice, int32_t width);
