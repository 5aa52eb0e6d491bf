#pragma once
// Stand-ins the slice viewer's tests and benchmarks share: the slice manager as the slice
// sets see it, and the 3D view's picker as a picking context that keeps its hits in order.
#include <cstdint>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

#include "slicing/layers/M2DSliceStack.h"
#include "ui/sliceviewer/EntitySlices.h"
#include "ui/sliceviewer/SliceRepresentations.h"
#include "ui/sliceviewer/ViewSettings.h"
#include "ui/sliceviewer/SlicePicking.h"
#include "ui/mouse/Picker.h"

namespace slicetest {

// The heights of the stack's layers that the form holds prepared, ascending.
inline std::vector<int32_t> PreparedHeights(const SliceViewer::SliceRepresentation& form, M2DSliceStack& stack)
{
    std::vector<int32_t> heights;
    for (int32_t h : SliceViewer::StackHeights(stack))
        if (form.Has(stack.FindSlice(h)))
            heights.push_back(h);
    return heights;
}

class FakeSliceManager : public SliceViewer::SliceManager {
public:
    SliceViewer::SliceViewSettings settings;
    SliceViewer::ViewerSliceParameters parameters;
    std::vector<int32_t> heights;
    bool sliceDisplay = true;

    bool HasSlices() override { return true; }
    void GetBoundingBox(SliceViewer::SliceBox&, bool&) override {}
    void Update() override {}
    SliceViewer::SliceViewSettings& GetSettings() override { return settings; }
    const std::vector<int32_t>& GetEntityHeights(SliceViewer::EntitySlices*) override { return heights; }
    void RenderSlices(CorvanCore::IRenderingContext&) override {}
    void RenderImportedFrames(CorvanCore::IRenderingContext&) override {}
    void SetSliceParameters(const SliceViewer::ViewerSliceParameters& p) override { parameters = p; }
    const SliceViewer::ViewerSliceParameters& GetSliceParameters() const override { return parameters; }
    boost::shared_ptr<Corvan::PrimitivesPicker> GetPrimitivesPicker() override { return {}; }
    bool ImportSliceFile(const std::wstring&) override { return false; }
    std::vector<int32_t> GetAllHeights() override { return heights; }
    bool HasSliceDisplay(bool) override { return sliceDisplay; }
    void SetPreviewActive(bool) override {}
    bool IsPreviewActive() const override { return false; }
};

// Each hit as (layer, segment, vector ends), the layer -1 for a vector; the hits also go to
// the picker's list.
class ViewPickContext : public Corvan::PickingContext {
public:
    explicit ViewPickContext(MSPicker& picker) : m_inner(picker, true) {}
    using Hit = std::tuple<int64_t, int64_t, int32_t, int32_t, int32_t, int32_t>;
    std::vector<Hit> hits;
    size_t tested = 0;

    bool IsPointOnLine(const double p[3], const Corvan::PickLine& l) const override { return m_inner.IsPointOnLine(p, l); }
    bool TestSegment(const Corvan::PickLine& segment) override
    {
        ++tested;
        return m_inner.TestSegment(segment);
    }
    void AddHit(const std::shared_ptr<Corvan::PickedObject>& object) override
    {
        const auto* picked = static_cast<const SliceViewer::PickedSlice*>(object.get());
        const M2DSliceVector v = picked->GetVector().value_or(M2DSliceVector{0, 0, 0, 0});
        hits.emplace_back(picked->GetVector() ? -1 : picked->GetLayerIndex(), picked->GetSegmentIndex(), v.x1, v.y1,
                          v.x2, v.y2);
        m_inner.AddHit(object);
    }
    double GetFirstFitTolerance() const override { return 5; }
    double GetSecondFitTolerance() const override { return 5; }
    bool GetPlanePickBox(const double placement[16], double z, const double bounds[4], double box[4]) const override
    {
        return m_inner.GetPlanePickBox(placement, z, bounds, box);
    }

private:
    MSPicker::PickingContextImpl m_inner;
};

} // namespace slicetest
