#pragma once
// Picking the lines of shown slice layers: contour segments and hatch vectors, for the
// mouse tools that measure and snap. A hit gives the picked line, grown along its contour
// as far as the tool accepts, and a circle fitted through the contour around it.
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <vector>

#include "kernel/geometry/transforms/MMTransform.h"
#include "slicing/layers/M2DSlice.h"
#include "ui/sliceviewer/ViewSettings.h"
#include "ui/mouse/PickingContext.h"

#include "kernel/geometry/trees/BoxTree.h"

class M2DSliceStack;

namespace SliceViewer {

// Box trees over the lines of a stack's layers, so that a hover tests only the lines near
// the cursor: a layer's tree is made when the layer is first picked and dropped once the
// layer leaves the picked range. The lines are copied, so a parked layer stays valid. The
// owner resets the index whenever the stack's layers change.
class SlicePickIndex {
public:
    // A contour segment (its running index) or a hatch vector, in the order a full scan
    // tests them.
    struct Line {
        int32_t x0, y0, x1, y1;
        uint32_t segment;
        uint32_t flags;
    };
    static constexpr uint32_t kVector = 1;
    static constexpr uint32_t kSkin = 2;
    struct Layer {
        const M2DSlice* slice = nullptr;
        int32_t height = 0;
        int32_t bounds[4] = {0, -1, 0, -1};
        std::vector<Line> lines;
        std::unique_ptr<BoxTree<const Line>> tree;
        // Too many lines to number in 32 bits: tested one by one.
        bool scanned = false;
    };

    // The layer's lines, copied on first ask (its tree may still be missing).
    Layer& Collect(int64_t index, M2DSlice& slice);
    // The trees of every collected layer that has none, several layers at once.
    void BuildTrees();
    // The layer's lines and tree, made on first ask; null for a layer too large to number.
    const Layer* Get(int64_t index, M2DSlice& slice);
    // Drops the trees of the layers outside [first, last].
    void Retain(LayerIndexRange range);
    void Reset() { m_layers.clear(); }
    size_t GetLayerCount() const { return m_layers.size(); }

private:
    static void BuildTree(Layer& entry);
    std::map<int64_t, Layer> m_layers;
};

// A picker over the layers first to last (indices into the stack's ascending layers). The
// stack is held weakly: a set that drops it leaves the picker picking nothing. With an
// index (the set's, kept across pickers), a layer's lines are looked up in its tree where
// the context bounds the cursor's region on the layer; the hits are those of a full scan.
class SlicePicker : public Corvan::PrimitivesPicker {
public:
    SlicePicker(const SliceViewSettings& settings, std::weak_ptr<M2DSliceStack> stack,
                const MMTransformMatrix& toWorld, LayerIndexRange layers, int32_t displayOffset,
                std::shared_ptr<SlicePickIndex> index = {});
    void Pick(Corvan::PickingContext& context) override;

private:
    // False when the context gives no region for the layer: the caller scans it.
    bool PickIndexed(Corvan::PickingContext& context, int64_t i, M2DSlice& layer, int32_t z);

    SliceViewSettings m_settings;
    std::weak_ptr<M2DSliceStack> m_stack;
    MMTransformMatrix m_toWorld;
    LayerIndexRange m_layers;
    int32_t m_offset;
    std::shared_ptr<SlicePickIndex> m_index;
    std::vector<uint32_t> m_candidates;
};

// The layers of the stack the settings show, placed with the offset.
LayerIndexRange ShownStackLayers(M2DSliceStack& stack, const SliceViewSettings& settings, int32_t displayOffset);

// A picked contour segment (layer index, running segment index) or hatch vector.
class PickedSlice : public Corvan::PickedObject {
public:
    PickedSlice(int64_t layer, std::weak_ptr<M2DSliceStack> stack, int64_t segment, int32_t z,
                const MMTransformMatrix& toWorld);
    PickedSlice(const M2DSliceVector& vector, int32_t z, const MMTransformMatrix& toWorld);

    bool GetLine(Corvan::PickingContext& context, Corvan::PickLine& line) override;
    bool GetArc(Corvan::PickingContext& context, double circle[13]) override;

    int64_t GetLayerIndex() const { return m_layer; }
    int64_t GetSegmentIndex() const { return m_segment; }
    const std::optional<M2DSliceVector>& GetVector() const { return m_vector; }

private:
    // The picked segment's first point and its contour; null when the layer or the stack
    // is gone or the index is past the layer's segments.
    const M2DSliceContourPoint* FindSegment(const M2DSliceContour*& contour) const;

    int64_t m_layer = 0;
    std::weak_ptr<M2DSliceStack> m_stack;
    int64_t m_segment = 0;
    std::optional<M2DSliceVector> m_vector;
    int32_t m_z = 0;
    MMTransformMatrix m_toWorld;
};

} // namespace SliceViewer
