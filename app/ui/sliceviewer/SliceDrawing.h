#pragma once
// What the slice sets' drawing passes share: the slice colours in force, coloured vertices,
// a contour as line segments and the walk over the layers of a drawing order that records
// the heights it drew.
#include <cstdint>
#include <memory>
#include <vector>

#include "base/MMaterial.h"
#include "common/MColor.h"
#include "render/VertexFormats.h"
#include "render/VertexStream.h"
#include "slicing/layers/M2DSlice.h"
#include "slicing/layers/M2DSliceStack.h"
#include "slicing/layers/M2DSliceStackCaching.h"

class IVRender;

namespace SliceViewer {

class PreferencesColors;
struct SliceViewSettings;

// The preferences' slice colours, the chapter's defaults without preferences.
const PreferencesColors& SliceColours();
IVVertexPNC SliceVertex(int32_t x, int32_t y, int32_t z, uint32_t packed);
uint32_t PackedColour(const MColor& c);
MColor DiffuseOf(const MMaterial& m);
// A closed contour of n points has n segments, an open one n - 1.
uint32_t ContourSegmentCount(const M2DSliceContour& c);
void AddContourLines(IIVVertexStream<IVVertexPNC>& stream, const M2DSliceContour& c, int32_t z, uint32_t packed);

// Starts a drawing pass: the order in which to draw the heights given those drawn last,
// which are forgotten; the stream to draw into (none without one).
std::unique_ptr<IIVVertexStream<IVVertexPNC>> BeginPass(IVRender& renderer, std::vector<int32_t>& drawn,
                                                        const std::vector<int32_t>& heights,
                                                        std::vector<int32_t>& order);

// Draws the points of the stack's layers at the heights in one pass in the colour given;
// with settings, only the point blocks those settings show.
void DrawLayerPoints(IVRender& renderer, M2DSliceStack& stack, std::vector<int32_t>& drawn,
                     const std::vector<int32_t>& heights, int32_t offset, uint32_t packed,
                     const SliceViewSettings* shown = nullptr);

// visit(layer, z) for the layer of each height of the order that the stack holds, z the
// height plus the offset, each z recorded in `drawn`; a height whose layer is gone is
// neither drawn nor recorded.
template <class Visit>
void ForEachDrawnLayer(M2DSliceStack& stack, const std::vector<int32_t>& order, int32_t offset,
                       std::vector<int32_t>& drawn, Visit&& visit)
{
    for (int32_t h : order) {
        M2DSlice* layer = stack.FindSlice(h);
        if (!layer)
            continue;
        const int32_t z = int32_t(int64_t(h) + offset);
        drawn.push_back(z);
        visit(layer, z);
    }
}

} // namespace SliceViewer
