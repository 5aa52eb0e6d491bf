#pragma once
// The slice preview in the 3D pass: a part's slice contour layer drawn as lines at the
// layer's height, coloured by contour kind, with offset contours, extra contour sets and
// hatch lines on request. Lines go through a renderer drawer just inside the far end of
// the depth range, so the part's faces do not hide them.
#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "kernel/geometry/MMPoint.h"
#include "slicing/layers/M2DSlice.h"

struct HatchSegment;

namespace CorvanCore {

class IRenderingContext;
class IDrawer;
class ViewPoint;

// What the slice preview lets the user choose for its display.
struct SliceDisplayOptions {
    bool hatch = false;
    bool offsets = false;
    int32_t offsetCount = 0;
    int32_t offsetDistance = 0; // internal units
    int32_t hatchSpacing = 0;   // internal units
    bool noExtraContours = false;
};

// Closed polylines, each point at its own height (internal units).
using ExtraContourSet = std::vector<std::vector<MMPoint3d<double>>>;

class SliceRenderer {
public:
    // The colours in the order of the preference chapter "Visualisation/Colors/Slice_Preview".
    enum Colour {
        OuterContour,
        InnerContour,
        OpenContour,
        Hatchings,
        Border,              // kind 100
        SliceBorder,         // kind 104
        Skin,                // kind 101
        Core,                // kind 102
        QuadrantBorder,      // kind 103
        AdditionalInside,    // kind 105
        AdditionalOutside,   // kind 106
        COLOUR_COUNT
    };
    static constexpr int32_t kHatchSpacing = 1000;

    // Colours from the preferences (all four components -1 where they have none); every
    // kind shown but 104.
    SliceRenderer();
    ~SliceRenderer();
    SliceRenderer(const SliceRenderer&) = delete;
    SliceRenderer& operator=(const SliceRenderer&) = delete;

    void SetKindSwitches(bool k100, bool k104, bool k101, bool k102, bool k103, bool k105, bool k106);
    bool IsKindShown(uint8_t kind) const;
    const float* GetColour(Colour c) const { return m_colours[c].data(); }
    // The colour a contour is drawn in; null when its kind is switched off.
    const float* ContourColour(const M2DSliceContour& contour) const;

    void Draw(IRenderingContext* context, const M2DSliceContourLayer& layer, bool hatch);
    // With offsets on, the offset contours are drawn in place of the layer's own; the
    // layer itself is left as it is.
    void DrawWithOptions(IRenderingContext* context, const M2DSliceContourLayer& layer, bool hatch,
                         const SliceDisplayOptions& options, const ExtraContourSet* first,
                         const ExtraContourSet* second);

    // Lines through scene points (internal units) in one colour, each polyline closed on
    // request; for cuts that are no part's, such as a part's supports.
    struct Polyline {
        std::vector<MMPoint3d<double>> points;
        bool closed = false;
    };
    void DrawPolylines(IRenderingContext* context, const std::vector<Polyline>& lines, const float colour[4]);

    // Forgets the layers not drawn since the last call: the view calls it after each frame,
    // so that only the layers it still shows stay worked out.
    void DropUnusedLayers();

    // How often a layer's closed contours, offsets or hatches were worked out anew.
    int GetConversionCount() const { return m_conversions; }

private:
    struct Converted;
    // The closed contours as a list, their offsets and their hatches, kept while the layer's
    // contours and the options stay the same: a redraw of an unchanged preview works out
    // nothing again. The view draws one layer per part in a frame, so the last layers drawn
    // are kept, up to kKeptLayers.
    Converted& Convert(const M2DSliceContourLayer& layer);
    const M2DSliceContourLayer& Offsets(Converted& converted, int32_t count, int32_t distance);
    const std::vector<::HatchSegment>& Hatches(Converted& converted, int32_t spacing);

    static constexpr size_t kKeptLayers = 256;
    std::vector<std::unique_ptr<Converted>> m_converted;
    uint64_t m_clock = 0;
    uint64_t m_dropped = 0;
    int m_conversions = 0;
    std::array<std::array<float, 4>, COLOUR_COUNT> m_colours;
    std::array<bool, 7> m_shown; // kinds 100 to 106
};

} // namespace CorvanCore
