#pragma once
// The slice sets of a data set (imported slice files, part and support slices) and the
// manager that gathers, updates, draws and picks them.
#include <boost/shared_ptr.hpp>
#include <cstdint>
#include <string>
#include <vector>

#include "ui/sliceviewer/ViewSettings.h"

namespace Corvan {
class PrimitivesPicker;
}
namespace CorvanCore {
class IRenderingContext;
}

namespace SliceViewer {

class SliceManager;

// A box as six int32 values: x min, x max, y min, y max, z min, z max.
struct SliceBox {
    int32_t xMin = std::numeric_limits<int32_t>::max();
    int32_t xMax = std::numeric_limits<int32_t>::min() + 1;
    int32_t yMin = std::numeric_limits<int32_t>::max();
    int32_t yMax = std::numeric_limits<int32_t>::min() + 1;
    int32_t zMin = std::numeric_limits<int32_t>::max();
    int32_t zMax = std::numeric_limits<int32_t>::min() + 1;
    bool IsEmpty() const { return xMin > xMax || yMin > yMax || zMin > zMax; }
};

class EntitySlices {
public:
    virtual ~EntitySlices() = default;
    // Drops cached slices; sets that keep nothing cached ignore it.
    virtual void Invalidate(int32_t reason) { (void)reason; }
    // Every height at which the set has a layer, ascending, without repeats.
    virtual const std::vector<int32_t>& CollectHeights(const SliceViewSettings& settings, bool flag) = 0;
    // The heights to prepare and draw.
    virtual void SetHeights(const std::vector<int32_t>& heights) = 0;
    // Builds the filled and 3D representations of the set's heights as the settings ask;
    // stops early when the abort flag is raised.
    virtual void Prepare(const SliceViewSettings& settings) = 0;
    virtual void Render(CorvanCore::IRenderingContext& context, SliceManager& manager) = 0;
    // Re-slices with new parameters; sets read from files keep theirs.
    virtual void SetSliceParameters(const ViewerSliceParameters& parameters) { (void)parameters; }
    // A picker over the set's shown layers; empty when none is shown.
    virtual boost::shared_ptr<Corvan::PrimitivesPicker> CreatePicker(const SliceViewSettings& settings) = 0;
};

class SliceManager {
public:
    virtual ~SliceManager() = default;
    virtual bool HasSlices() = 0;
    // The union of the shown sets' boxes; `hasTypedVectors` is set (never cleared) when an
    // imported set holds vectors of types 6 to 8.
    virtual void GetBoundingBox(SliceBox& box, bool& hasTypedVectors) = 0;
    virtual void Update() = 0;
    virtual SliceViewSettings& GetSettings() = 0;
    virtual const std::vector<int32_t>& GetEntityHeights(EntitySlices* entity) = 0;
    virtual void RenderSlices(CorvanCore::IRenderingContext& context) = 0;
    virtual void RenderImportedFrames(CorvanCore::IRenderingContext& context) = 0;
    virtual void SetSliceParameters(const ViewerSliceParameters& parameters) = 0;
    virtual const ViewerSliceParameters& GetSliceParameters() const = 0;
    virtual boost::shared_ptr<Corvan::PrimitivesPicker> GetPrimitivesPicker() = 0;
    virtual bool ImportSliceFile(const std::wstring& path) = 0;
    // The heights of every set, ascending.
    virtual std::vector<int32_t> GetAllHeights() = 0;
    // With `importedOnly`, only imported sets in slice display (mode 6) count.
    virtual bool HasSliceDisplay(bool importedOnly) = 0;
    virtual void SetPreviewActive(bool active) = 0;
    virtual bool IsPreviewActive() const = 0;
};

} // namespace SliceViewer
