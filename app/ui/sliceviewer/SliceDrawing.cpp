/*
 * Holds the drawing steps the slice sets share: choosing colours, packing them into vertices, and
 * sending contours and points to a vertex stream. A pass starts with BeginPass, which settles the
 * order of the heights and empties the record of drawn ones; ForEachDrawnLayer then fills that
 * record again while the layers are drawn.
 */
#include "ui/sliceviewer/SliceDrawing.h"

#include "render/ColorPacking.h"
#include "ui/sliceviewer/PreferencesColors.h"
#include "render/Render.h"
#include "render/RenderFactory.h"
#include "ui/sliceviewer/ViewSettings.h"

namespace SliceViewer {

const PreferencesColors& SliceColours()
{
    // The defaults are built once, on the first call, while the preferences are asked for each
    // time, so a chapter that appears later is picked up.
    static const PreferencesColors defaults;
    const PreferencesColors* current = PreferencesColors::Current();
    return current ? *current : defaults;
}

IVVertexPNC SliceVertex(int32_t x, int32_t y, int32_t z, uint32_t packed)
{
    IVVertexPNC v{{float(x), float(y), float(z)}, {0, 0, 1}, {}};
    // Channel i is byte i of the packed value, lowest first: 0x44332211 gives 0x11, 0x22, 0x33,
    // 0x44.
    for (int i = 0; i < 4; ++i)
        v.colour[i] = uint8_t(packed >> (8 * i));
    return v;
}

uint32_t PackedColour(const MColor& c)
{
    const float rgba[4] = {c.red, c.green, c.blue, c.alpha};
    return PackColorRGBA(rgba);
}

MColor DiffuseOf(const MMaterial& m)
{
    MColor c;
    m.GetDiffuse(c.red, c.green, c.blue, c.alpha);
    return c;
}

uint32_t ContourSegmentCount(const M2DSliceContour& c)
{
    // Without this test an open contour of no points would yield 0 - 1, which is 4294967295
    // segments as uint32_t.
    if (c.pointCount == 0)
        return 0;
    return c.closed ? c.pointCount : c.pointCount - 1;
}

void AddContourLines(IIVVertexStream<IVVertexPNC>& stream, const M2DSliceContour& c, int32_t z, uint32_t packed)
{
    const uint32_t segments = ContourSegmentCount(c);
    const M2DSliceContourPoint* p = c.head;
    for (uint32_t k = 0; k < segments; ++k, p = M2DSliceContour::Next(p)) {
        // The last segment of a closed contour relies on Next leading from the last point back to
        // the first.
        const M2DSliceContourPoint* q = M2DSliceContour::Next(p);
        stream.AddLine(SliceVertex(p->x, p->y, z, packed), SliceVertex(q->x, q->y, z, packed));
    }
}

std::unique_ptr<IIVVertexStream<IVVertexPNC>> BeginPass(IVRender& renderer, std::vector<int32_t>& drawn,
                                                        const std::vector<int32_t>& heights,
                                                        std::vector<int32_t>& order)
{
    // The order depends on the heights drawn last, so it must be worked out before they are
    // cleared.
    order = OrderHeightsForDrawing(drawn, heights);
    drawn.clear();
    return std::unique_ptr<IIVVertexStream<IVVertexPNC>>(CreateVertexStream<IVVertexPNC>(&renderer, true, false));
}

void DrawLayerPoints(IVRender& renderer, M2DSliceStack& stack, std::vector<int32_t>& drawn,
                     const std::vector<int32_t>& heights, int32_t offset, uint32_t packed,
                     const SliceViewSettings* shown)
{
    std::vector<int32_t> order;
    auto stream = BeginPass(renderer, drawn, heights, order);
    // The record of drawn heights is already empty here, so a pass without a stream counts as
    // having drawn nothing.
    if (!stream)
        return;
    stream->BeginPoints();
    ForEachDrawnLayer(stack, order, offset, drawn, [&](M2DSlice* layer, int32_t z) {
        layer->LoadPoints();
        for (const M2DSlicePointBlock* b = layer->GetPoints().GetLayer().head; b; b = b->next) {
            if (shown && !IsSliceElementShown(b->GetVectorType(), *shown, false))
                continue;
            for (size_t i = 0; i < b->size(); ++i)
                stream->AddPoint(SliceVertex((*b)[i].x, (*b)[i].y, z, packed));
        }
    });
    stream->End();
}

} // namespace SliceViewer
