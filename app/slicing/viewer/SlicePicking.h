#pragma once
// Picking the lines of shown slice layers: contour segments and hatch vectors, for the
// mouse tools that measure and snap. A hit gives the picked line, grown along its contour
// as far as the tool accepts, and a circle fitted through the contour around it.
#include <cstdint>
#include <memory>
#include <optional>

#include "kernel/geometry/transforms/MMTransform.h"
#include "slicing/layers/M2DSlice.h"
#include "slicing/viewer/ViewSettings.h"
#include "ui/mouse/PickingContext.h"

class M2DSliceStack;

namespace SliceViewer {

// A picker over the layers first to last (indices into the stack's ascending layers). The
// stack is held weakly: a set that drops it leaves the picker picking nothing.
class SlicePicker : public Corvan::PrimitivesPicker {
public:
    SlicePicker(const SliceViewSettings& settings, std::weak_ptr<M2DSliceStack> stack,
                const MMTransformMatrix& toWorld, LayerIndexRange layers, int32_t displayOffset);
    void Pick(Corvan::PickingContext& context) override;

private:
    SliceViewSettings m_settings;
    std::weak_ptr<M2DSliceStack> m_stack;
    MMTransformMatrix m_toWorld;
    LayerIndexRange m_layers;
    int32_t m_offset;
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
