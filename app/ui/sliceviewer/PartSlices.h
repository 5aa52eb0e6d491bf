#pragma once
// Parts and their supports as slice sets of the viewer: the layers are cut from the part's
// mesh, or from its supports, on demand for the heights the viewer shows and kept until the
// part, its supports or the slice parameters change; drawn as lines, points, a display
// cross-hatch, filled areas or slabs, with the part's mesh whole or cut above the first
// shown layer.
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <vector>

#include "kernel/geometry/transforms/MMTransform.h"
#include "kernel/mesh/tracking/MChangeTracker.h"
#include "machines/hatching/ScanLineHatcher.h"
#include "model/scene/items/ItemInterfaces.h"
#include "ui/sliceviewer/EntitySlices.h"
#include "ui/sliceviewer/SliceRepresentations.h"

class IVRender;
class M2DSlice;
class M2DSliceStack;
class MStlBase;
class MSupport;
namespace CorvanCore {
class Part;
}
namespace HvnAM {
class SliceableStl;
}
template <class V>
class IIVVertexStream;
struct IVVertexPNC;

namespace SliceViewer {

class SlicePickIndex;

// The display cross-hatch of layers (lines 1000 units apart along both axes over the closed
// contours), made once per layer: drawing it every frame would hatch every frame.
class DisplayHatch {
public:
    struct Line {
        int32_t x1, y1, x2, y2;
    };
    // The layer's hatch, made on first ask.
    const std::vector<Line>& Get(M2DSlice& layer);
    void Draw(IIVVertexStream<IVVertexPNC>& stream, M2DSlice& layer, int32_t z, uint32_t packed);
    void Clear() { m_layers.clear(); }
    size_t Size() const { return m_layers.size(); }

private:
    std::map<const M2DSlice*, std::vector<Line>> m_layers;
    HatchLines m_lines;
};

// The hatch of the layer's closed contours by the scan-line hatcher, in the plain frame and
// then in the quarter-turned one, carried back into the layer's coordinates.
std::vector<DisplayHatch::Line> MakeDisplayHatch(M2DSlice& layer, HatchLines& lines);

class PartSlices : public EntitySlices {
public:
    explicit PartSlices(CorvanCore::Part& part);
    ~PartSlices() override;

    // Refreshes against the part: a new mesh, changed mesh contents or a new placement drop
    // every layer.
    void Invalidate(int32_t reason) override;
    // The multiples of the layer thickness from the box's minimum z up to, not including,
    // its maximum.
    const std::vector<int32_t>& CollectHeights(const SliceViewSettings& settings, bool flag) override;
    void SetHeights(const std::vector<int32_t>& heights) override { m_heights = heights; }
    // Cuts the shown layers not made yet and completes the representations the settings ask
    // for; stops between layers once aborted, the next call completing the rest.
    void Prepare(const SliceViewSettings& settings) override;
    void Render(CorvanCore::IRenderingContext& context, SliceManager& manager) override;
    // A new part thickness or contour offset drops every layer; the stack takes them.
    void SetSliceParameters(const ViewerSliceParameters& parameters) override;
    boost::shared_ptr<Corvan::PrimitivesPicker> CreatePicker(const SliceViewSettings& settings) override;

    M2DSliceStack& GetStack() { return *m_stack; }
    const CorvanCore::IntegerBox& GetBox() const { return m_box; }
    const std::vector<int32_t>& GetDrawnHeights() const { return m_drawnHeights; }
    const SolidSlices& GetSolid() const { return m_solid; }
    const Slices3D& Get3D() const { return m_3d; }
    // Asked before each layer Prepare cuts; the progress abort flag unless replaced.
    std::function<bool()> isAborted;

private:
    void UpdatePartBox();
    void NewSource();
    void DropSlices();
    void SliceIntoLayer(M2DSlice& layer);
    void DrawLines(IVRender& renderer, const std::vector<int32_t>& heights, const SliceViewSettings& settings,
                   int32_t offset);
    void DrawPoints(IVRender& renderer, const std::vector<int32_t>& heights, int32_t offset);
    void DrawPart(CorvanCore::IRenderingContext& context, const SliceViewSettings& settings,
                  const std::vector<int32_t>& requested, int32_t offset);

    CorvanCore::Part& m_part;
    MStlBase* m_mesh = nullptr;
    MCacheSlotSet m_changes;
    MMTransformMatrix m_transform;
    CorvanCore::IntegerBox m_box;
    std::unique_ptr<HvnAM::SliceableStl> m_source;
    // Shared, so that pickers can hold it weakly.
    std::shared_ptr<M2DSliceStack> m_stack;
    bool m_needsBox = true;
    bool m_parametersSet = false;
    int32_t m_contourOffset = 0;
    SolidSlices m_solid;
    Slices3D m_3d;
    DisplayHatch m_hatch;
    std::shared_ptr<SlicePickIndex> m_pickIndex;
    std::vector<int32_t> m_heights;
    std::vector<int32_t> m_drawnHeights;
};

// What the viewer takes of a part's supports: their box in their own coordinates (empty
// when there are none) and their cut at a height, added to a layer.
class SupportSource {
public:
    virtual ~SupportSource() = default;
    virtual CorvanCore::IntegerBox GetBox() = 0;
    virtual void SliceAt(int32_t height, M2DSlice& layer) = 0;
};
// The part's support structure as such a source (not owned).
std::unique_ptr<SupportSource> MakeSupportSource(MSupport& supports);

class SupportSlices : public EntitySlices {
public:
    SupportSlices(std::unique_ptr<SupportSource> supports, CorvanCore::Part& part);
    ~SupportSlices() override;

    // The multiples of the support layer thickness within the supports' box carried through
    // the part's placement; a changed box drops every layer first.
    const std::vector<int32_t>& CollectHeights(const SliceViewSettings& settings, bool flag) override;
    void SetHeights(const std::vector<int32_t>& heights) override { m_heights = heights; }
    void Prepare(const SliceViewSettings& settings) override;
    void Render(CorvanCore::IRenderingContext& context, SliceManager& manager) override;
    // Only a new support layer thickness drops the layers.
    void SetSliceParameters(const ViewerSliceParameters& parameters) override;
    boost::shared_ptr<Corvan::PrimitivesPicker> CreatePicker(const SliceViewSettings& settings) override;

    M2DSliceStack& GetStack() { return *m_stack; }
    const CorvanCore::IntegerBox& GetPlacedBox() const { return m_placedBox; }
    const std::vector<int32_t>& GetDrawnHeights() const { return m_drawnHeights; }
    std::function<bool()> isAborted;

private:
    void UpdateSupportBox();
    void DropSlices();

    std::unique_ptr<SupportSource> m_supports;
    CorvanCore::Part& m_part;
    CorvanCore::IntegerBox m_box;
    CorvanCore::IntegerBox m_placedBox;
    std::shared_ptr<M2DSliceStack> m_stack;
    SolidSlices m_solid;
    Slices3D m_3d;
    DisplayHatch m_hatch;
    std::shared_ptr<SlicePickIndex> m_pickIndex;
    std::vector<int32_t> m_heights;
    std::vector<int32_t> m_drawnHeights;
};

// Where the part is cut while its slices show (display 2): the first requested height with
// every height shown, else the first shown height, plus the display offset.
int64_t PartClipHeight(const SliceViewSettings& settings, const std::vector<int32_t>& requested, int32_t offset);

// The multiples k t of the thickness with zMin <= k t < zMax, ascending; none for an empty
// box or a thickness below 1.
std::vector<int32_t> HeightsInBox(const CorvanCore::IntegerBox& box, int32_t thickness);

// Makes the slice manager cut parts and their supports with the two classes above; called
// once at start-up.
void InstallPartSlices();

} // namespace SliceViewer
