// Software vertex streams drawn into the surface's DIB: which formats fill, which draw only
// their wire, and the current colour left as it was found.
#include <cstdint>

#include <gtest/gtest.h>

#include "SoftTestSupport.h"
#include "render/soft/StreamSoft.h"
#include "render/soft/ZBuffer.h"

namespace {

using rendertest::SoftRig;

// Draws one known triangle through software streams of different vertex formats and judges the
// result by reading pixels back from the surface. An inner pixel tells whether the triangle was
// filled, and the pixels around its left edge tell whether the wire was drawn. Each table row gets
// a new rig, so its surface starts black and nothing carries over from the row before. The last
// test compares the rasterizer's front colour before and after a wire, then draws a line to show
// that it appears without waiting for End.
constexpr uint32_t kWireColour = 0x0000FF00u; // green, the same in packed and DIB order

// The triangle (4, 4), (4, 40), (50, 4) facing the viewer; its left edge runs down x = 4.
template <class V> void AddTriangle(IIVVertexStream<V>& stream)
{
    // The braces zero each field, so depth is 0 and parts not set below have known values.
    V a{}, b{}, c{};
    const float corners[3][2] = {{4, 4}, {4, 40}, {50, 4}};
    V* vertices[3] = {&a, &b, &c};
    for (int i = 0; i < 3; ++i) {
        vertices[i]->position[0] = corners[i][0];
        vertices[i]->position[1] = corners[i][1];
        // The check must be made at compile time, because formats without a normal or colour need
        // not have the member at all.
        if constexpr (V::kHasNormal)
            vertices[i]->normal[2] = 1.f;
        if constexpr (V::kHasColour) {
            // The vertex colour is an opaque red, so a filled pixel cannot be mistaken for the
            // green wire.
            vertices[i]->colour[0] = 255;
            vertices[i]->colour[3] = 255;
        }
    }
    stream.BeginTriangles();
    stream.AddTriangle(a, b, c);
    stream.End();
}

bool EdgeIs(SoftRig& rig, uint32_t pixel)
{
    // Accepts one column to either side of x = 4, so the test does not depend on how the line is
    // rounded to pixels.
    return rig.Pixel(4, 20) == pixel || rig.Pixel(3, 20) == pixel || rig.Pixel(5, 20) == pixel;
}

// format selects the stream type, fill and wire are the switches set on it, and filled and wired
// are what the pixels must then show.
struct Case {
    const char* what;
    int format; // 0 P, 1 PN, 2 PNC
    bool fill, wire;
    bool filled, wired;
};

TEST(StreamSoft, EachFormatFillsOrDrawsOnlyItsWireAsItsTableSays)
{
    const Case cases[] = {
        {"P draws nothing", 0, true, false, false, false},
        {"P draws nothing, also wired", 0, true, true, false, false},
        {"PN fills although fill is clear", 1, false, false, true, false},
        {"PN with its wire", 1, true, true, true, true},
        {"PNC with fill clear: only the wire", 2, false, true, false, true},
        {"PNC with both clear: nothing", 2, false, false, false, false},
        {"PNC filled", 2, true, false, true, false},
    };
    for (const Case& c : cases) {
        SoftRig rig;
        // A generic lambda, since each format makes a stream of a different type.
        auto run = [&](auto& stream) {
            stream.fill = c.fill;
            stream.wire = c.wire;
            stream.wireColour = kWireColour;
            AddTriangle(stream);
            EXPECT_FALSE(stream.HasData());
        };
        if (c.format == 0) {
            IVVertexStreamSoftware<IVVertexP> stream(&rig.render);
            run(stream);
        } else if (c.format == 1) {
            IVVertexStreamSoftware<IVVertexPN> stream(&rig.render);
            run(stream);
        } else {
            IVVertexStreamSoftware<IVVertexPNC> stream(&rig.render);
            run(stream);
        }
        // (14, 10) lies well inside: at y = 10 the triangle runs from x = 4 to about x = 42, so no
        // wire passes near the pixel.
        EXPECT_EQ(rig.Pixel(14, 10) != 0u, c.filled) << c.what;
        EXPECT_EQ(EdgeIs(rig, kWireColour), c.wired) << c.what;
        // When nothing is expected, the whole surface must still be black, not just the sampled
        // pixels.
        if (!c.filled && !c.wired)
            EXPECT_EQ(rig.Count(0u), SoftRig::kWidth * SoftRig::kHeight) << c.what;
    }
}

TEST(StreamSoft, TheWireLeavesTheCurrentColourAsItFoundIt)
{
    SoftRig rig;
    IVZBufferBase* raster = rig.render.GetRasterizer();
    ASSERT_NE(raster, nullptr);
    raster->SetFrontColor(0x80402010u);
    const IVShadeColor before = raster->GetFrontColor();
    IVVertexStreamSoftware<IVVertexPN> stream(&rig.render);
    stream.wire = true;
    stream.wireColour = kWireColour;
    AddTriangle(stream);
    // Without a wire on the surface, the colour comparison below would prove nothing.
    ASSERT_TRUE(EdgeIs(rig, kWireColour));
    const IVShadeColor after = raster->GetFrontColor();
    EXPECT_EQ(after.red, before.red);
    EXPECT_EQ(after.green, before.green);
    EXPECT_EQ(after.blue, before.blue);
    EXPECT_EQ(after.alpha, before.alpha);
    EXPECT_EQ(after.darkGreen, before.darkGreen);

    // Lines and points draw at once in the vertex colour; End and Render draw nothing more.
    IVVertexStreamSoftware<IVVertexPC> coloured(&rig.render);
    // Removes the triangle, so that the count of lit pixels below covers the line alone.
    rig.surface.Clear(RGB(0, 0, 0), true, true);
    coloured.BeginLines();
    coloured.AddLine({{10, 30, 0}, {0, 0, 255, 255}}, {{60, 30, 0}, {0, 0, 255, 255}});
    EXPECT_EQ(rig.Pixel(30, 30), 0x000000FFu) << "blue, in DIB order";
    // Counted before End, when the line must already be on the surface.
    const int lit = SoftRig::kWidth * SoftRig::kHeight - rig.Count(0u);
    coloured.End();
    coloured.Render();
    EXPECT_EQ(SoftRig::kWidth * SoftRig::kHeight - rig.Count(0u), lit);
}

} // namespace
