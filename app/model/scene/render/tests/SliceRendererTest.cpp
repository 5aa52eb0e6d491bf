// The slice preview's lines read back from a recording back-end: colours by contour kind,
// segments per contour, hatches, offsets and extra contour sets.
#include <gtest/gtest.h>

#include <string>

#include "RecordingRenderer.h"
#include "TestPreferences.h"
#include "model/scene/database/ViewPoint.h"
#include "model/scene/render/RenderingContext.h"
#include "model/scene/render/SliceRenderer.h"

using namespace CorvanCore;

namespace {

// Colour i of the chapter has red i/20, so a vertex's red byte names its colour.
struct SliceColours : scenetest::TestPreferences {
    SliceColours()
    {
        const wchar_t* names[] = {L"outer_contour", L"inner_contour", L"open_contour", L"hatchings",
                                  L"cl_border", L"cl_slice_border", L"cl_skin", L"cl_core",
                                  L"cl_quadrant_border", L"cl_additional_contours_inside",
                                  L"cl_additional_contours_outside"};
        for (int i = 0; i < 11; ++i)
            SetValue(L"Visualisation/Colors/Slice_Preview", names[i], MColor(float(i) / 20.f, 0, 0, 1));
    }
};

uint8_t Red(SliceRenderer::Colour c) { return uint8_t(float(c) / 20.f * 255.f + 0.5f); }

// Seen straight from above: screen x = x, screen y = 100 - y, depth 49.
struct Scene {
    SliceColours preferences;
    scenetest::RecordingBackEnd backEnd;
    ViewPoint viewPoint;
    FixedRenderingContext context;
    SliceRenderer renderer;

    Scene()
    {
        viewPoint.SetAngles(0, 0, 0);
        const double box[6] = {0, 100, 0, 100, -50, 50};
        viewPoint.SetViewBox(box);
        viewPoint.SetViewportRect(0, 0, 100, 100);
        context.renderer = backEnd.renderer;
        context.viewPoint = &viewPoint;
    }

    // The segments drawn, as their colours' red bytes, in order.
    std::vector<uint8_t> SegmentColours() const
    {
        std::vector<uint8_t> out;
        for (const scenetest::Batch& b : backEnd.log.batches)
            for (size_t i = 0; b.kind == 'l' && i + 1 < b.vertices.size(); i += 2)
                out.push_back(b.vertices[i].colour[0]);
        return out;
    }
    std::vector<scenetest::Vertex> LineVertices() const
    {
        std::vector<scenetest::Vertex> out;
        for (const scenetest::Batch& b : backEnd.log.batches)
            if (b.kind == 'l')
                out.insert(out.end(), b.vertices.begin(), b.vertices.end());
        return out;
    }
};

SliceDisplayOptions TwoOffsetsAndHatches()
{
    SliceDisplayOptions options;
    options.offsets = true;
    options.offsetCount = 2;
    options.offsetDistance = 100;
    options.hatch = true;
    options.hatchSpacing = 2000;
    return options;
}

M2DSliceContour* Add(M2DSliceContourLayer& layer, std::vector<std::pair<int32_t, int32_t>> points, bool closed,
                     uint8_t kind = 0, bool outer = true)
{
    M2DSliceContour* c = layer.AddContour();
    for (auto [x, y] : points)
        c->AddPoint(x, y);
    c->closed = closed;
    c->spare = kind;
    c->outer = outer;
    return c;
}

const std::vector<std::pair<int32_t, int32_t>> kSegment = {{10, 10}, {20, 10}};

TEST(SliceRenderer, ColoursByKindAndSwitches)
{
    Scene s;
    M2DSliceContourLayer layer;
    for (uint8_t kind = 100; kind <= 106; ++kind)
        Add(layer, kSegment, false, kind);
    Add(layer, kSegment, false, 'x');
    Add(layer, kSegment, true, 'x', true);  // closed: there and back, two segments
    Add(layer, kSegment, true, 'x', false);

    using R = SliceRenderer;
    s.renderer.Draw(&s.context, layer, false);
    const std::vector<uint8_t> byDefault = {Red(R::Border), Red(R::Skin), Red(R::Core), Red(R::QuadrantBorder),
                                            Red(R::AdditionalInside), Red(R::AdditionalOutside),
                                            Red(R::OpenContour), Red(R::OuterContour), Red(R::OuterContour),
                                            Red(R::InnerContour), Red(R::InnerContour)};
    EXPECT_EQ(s.SegmentColours(), byDefault) << "104 hidden by default";

    s.backEnd.log.Clear();
    s.renderer.SetKindSwitches(false, true, true, true, true, true, false);
    s.renderer.Draw(&s.context, layer, false);
    const std::vector<uint8_t> switched = {Red(R::Skin), Red(R::Core), Red(R::QuadrantBorder), Red(R::SliceBorder),
                                           Red(R::AdditionalInside), Red(R::OpenContour), Red(R::OuterContour),
                                           Red(R::OuterContour), Red(R::InnerContour), Red(R::InnerContour)};
    EXPECT_EQ(s.SegmentColours(), switched);
}

TEST(SliceRenderer, SegmentsLieAtTheLayersHeightOnScreen)
{
    Scene s;
    M2DSliceContourLayer layer;
    layer.height = 7;
    Add(layer, {{10, 10}, {20, 10}, {20, 30}}, false);
    Add(layer, {}, true); // imported layers may hold empty contours
    Add(layer, {{40, 40}, {50, 40}, {50, 50}}, true);
    s.renderer.Draw(&s.context, layer, false);
    const auto v = s.LineVertices();
    const float expected[][2] = {{10, 90}, {20, 90}, {20, 90}, {20, 70},                       // open: 2
                                 {40, 60}, {50, 60}, {50, 60}, {50, 50}, {50, 50}, {40, 60}}; // closed: 3
    ASSERT_EQ(v.size(), std::size(expected));
    for (size_t i = 0; i < v.size(); ++i) {
        EXPECT_EQ(v[i].position[0], expected[i][0]) << i;
        EXPECT_EQ(v[i].position[1], expected[i][1]) << i;
        EXPECT_EQ(v[i].position[2], 49.f) << i;
    }
    // The renderer gets its matrices back.
    EXPECT_EQ(s.backEnd.log.calls.back(), "projection");
}

TEST(SliceRenderer, HatchesOnlyClosedContours)
{
    Scene s;
    M2DSliceContourLayer layer;
    Add(layer, {{0, 0}, {0, 4000}, {4000, 4000}, {4000, 0}}, true, 'x', true);
    s.renderer.Draw(&s.context, layer, true);
    const auto colours = s.SegmentColours();
    // Four contour segments, then four lines each way at 0, 1000, 2000 and 3000.
    ASSERT_EQ(colours.size(), 4u + 8u);
    EXPECT_EQ(std::count(colours.begin(), colours.end(), Red(SliceRenderer::Hatchings)), 8);

    s.backEnd.log.Clear();
    M2DSliceContourLayer open;
    Add(open, {{0, 0}, {0, 4000}, {4000, 4000}, {4000, 0}}, false);
    s.renderer.Draw(&s.context, open, true);
    EXPECT_EQ(s.SegmentColours().size(), 3u) << "no closed contour, no hatch";

    s.backEnd.log.Clear();
    FixedRenderingContext overlay; // no renderer: not this pass
    overlay.viewPoint = &s.viewPoint;
    s.renderer.Draw(&overlay, layer, true);
    EXPECT_TRUE(s.backEnd.log.batches.empty());
}

TEST(SliceRenderer, OptionsDrawOffsetsExtraSetsAndHatchesLeavingTheLayer)
{
    Scene s;
    M2DSliceContourLayer layer;
    Add(layer, {{0, 0}, {0, 4000}, {4000, 4000}, {4000, 0}}, true, 'x', true);
    Add(layer, {{0, 0}, {10, 10}}, false);
    const ExtraContourSet extra = {{{0, 0, 5}, {10, 0, 5}, {10, 10, 5}}};

    SliceDisplayOptions options = TwoOffsetsAndHatches();
    s.renderer.DrawWithOptions(&s.context, layer, true, options, &extra, nullptr);
    const auto colours = s.SegmentColours();
    using R = SliceRenderer;
    // Two offset squares in place of the layer's contours, the extra triangle closed, then
    // two hatch lines each way.
    EXPECT_EQ(std::count(colours.begin(), colours.end(), Red(R::OuterContour)), 8);
    EXPECT_EQ(std::count(colours.begin(), colours.end(), Red(R::OpenContour)), 0);
    EXPECT_EQ(std::count(colours.begin(), colours.end(), Red(R::AdditionalInside)), 3);
    EXPECT_EQ(std::count(colours.begin(), colours.end(), Red(R::Hatchings)), 4);
    ASSERT_EQ(layer.GetCount(), 2u);
    EXPECT_FALSE(layer.tail->closed);

    s.backEnd.log.Clear();
    options = SliceDisplayOptions{};
    options.noExtraContours = true;
    s.renderer.DrawWithOptions(&s.context, layer, true, options, &extra, &extra);
    const auto plain = s.SegmentColours();
    EXPECT_EQ(plain.size(), 5u) << "the layer's own contours; no extra sets, no hatch without the option";
}

// A redraw of an unchanged layer with the same options works nothing out again and draws
// the same lines; a moved point, other offsets or another hatch spacing do.
TEST(SliceRenderer, UnchangedLayerRedrawnFromItsConversion)
{
    Scene s;
    M2DSliceContourLayer layer;
    M2DSliceContour* square = Add(layer, {{0, 0}, {0, 4000}, {4000, 4000}, {4000, 0}}, true, 'x', true);
    SliceDisplayOptions options = TwoOffsetsAndHatches();
    auto draw = [&] {
        s.backEnd.log.Clear();
        s.renderer.DrawWithOptions(&s.context, layer, true, options, nullptr, nullptr);
        std::vector<float> xs;
        for (const auto& v : s.LineVertices())
            xs.push_back(v.position[0]);
        return xs;
    };
    const auto first = draw();
    const int conversions = s.renderer.GetConversionCount();
    EXPECT_EQ(conversions, 3); // the list, its offsets, its hatches
    EXPECT_EQ(draw(), first);
    EXPECT_EQ(s.renderer.GetConversionCount(), conversions);

    options.offsetCount = 1;
    draw();
    EXPECT_EQ(s.renderer.GetConversionCount(), conversions + 1); // the offsets only
    options.hatchSpacing = 1000;
    draw();
    EXPECT_EQ(s.renderer.GetConversionCount(), conversions + 2);
    square->head->x = -1000; // the layer changed: all again
    const auto moved = draw();
    EXPECT_EQ(s.renderer.GetConversionCount(), conversions + 5);
    EXPECT_NE(moved, first);
}

// The view hatches one layer per part in every frame: each keeps its hatches from one frame
// to the next, and a layer no frame drew any more is worked out anew when it comes back.
TEST(SliceRenderer, EveryLayerOfAFrameKeepsItsHatchesUntilAFrameLeavesItOut)
{
    Scene s;
    M2DSliceContourLayer a, b;
    Add(a, {{0, 0}, {0, 4000}, {4000, 4000}, {4000, 0}}, true);
    Add(b, {{5000, 0}, {5000, 3000}, {9000, 3000}, {9000, 0}}, true);
    auto frame = [&](std::initializer_list<const M2DSliceContourLayer*> layers) {
        for (const M2DSliceContourLayer* layer : layers)
            s.renderer.Draw(&s.context, *layer, true);
        s.renderer.DropUnusedLayers();
    };
    frame({&a, &b});
    const int first = s.renderer.GetConversionCount();
    EXPECT_EQ(first, 4); // each layer's list and hatches
    frame({&a, &b});
    frame({&b, &a});
    EXPECT_EQ(s.renderer.GetConversionCount(), first);
    frame({&a});
    EXPECT_EQ(s.renderer.GetConversionCount(), first);
    frame({&a, &b});
    EXPECT_EQ(s.renderer.GetConversionCount(), first + 2) << "b was left out of a frame";
}

} // namespace

