// Vertex containers on the OpenGL back-end (Mesa) and the software renderer: static streams
// filled once and rendered after, the kind changed by SetDynamic only, the software renderer
// fed directly, and the fill time counted only when a stream was filled.
#include <cstdint>

#include <gtest/gtest.h>

#include "GlTestSupport.h"
#include "SoftTestSupport.h"
#include "platform/win/system/Clock.h"
#include "render/soft/VertexContainer.h"
#include "render/gl/StreamsOGL.h"

namespace {

// One lit triangle; each fill takes 5 ms of the clock.
class Triangle : public IVVertexContainer<IVVertexPN> {
public:
    int fills = 0;
    void Fill(IIVVertexStream<IVVertexPN>& stream) override
    {
        ++fills;
        hvn::win::AdvanceVirtualClock(5);
        stream.BeginTriangles();
        stream.AddTriangle({{4, 4, 0}, {0, 0, 1}}, {{4, 40, 0}, {0, 0, 1}}, {{50, 4, 0}, {0, 0, 1}});
        stream.End();
    }
};

TEST(VertexContainer, AStaticStreamIsFilledOnceAndRenderedAfter)
{
    hvn::win::VirtualClockScope clock;
    gltest::GlRig rig(kRenderOpenGLBufferObjects);
    ASSERT_NE(rig.render, nullptr);
    Triangle triangle;
    IVRenderStats& stats = rig.render->GetStats();
    const float before = stats.streamBuildSeconds;
    triangle.Draw(rig.render);
    IIVVertexStream<IVVertexPN>* first = triangle.GetStream();
    ASSERT_NE(first, nullptr);
    EXPECT_NE(gltest::GlRig::Pixel(14, 10), RGB(0, 0, 0)) << "drawn at its End";
    EXPECT_NEAR(stats.streamBuildSeconds - before, 0.005f, 1e-4f);

    rig.surface->Clear(RGB(0, 0, 0), true, true);
    triangle.Draw(rig.render, true, true, 0x0000FF00u);
    EXPECT_EQ(triangle.fills, 1) << "rendered, not filled again";
    EXPECT_NE(gltest::GlRig::Pixel(14, 10), RGB(0, 0, 0));
    EXPECT_TRUE(first->wire) << "the flags of this draw";
    EXPECT_NEAR(stats.streamBuildSeconds - before, 0.005f, 1e-4f) << "no fill, no time";

    triangle.SetShared(true);
    EXPECT_EQ(triangle.GetStream(), first) << "the shared flag waits for the next stream";
    triangle.SetDynamic(false);
    EXPECT_EQ(triangle.GetStream(), first);
    triangle.SetDynamic(true);
    EXPECT_EQ(triangle.GetStream(), nullptr);
    triangle.Draw(rig.render);
    triangle.Draw(rig.render);
    EXPECT_EQ(triangle.fills, 3) << "a dynamic stream is filled on every draw";
    EXPECT_NE(dynamic_cast<IVVertexStreamDynamicOGL<IVVertexPN>*>(triangle.GetStream()), nullptr);
    EXPECT_NEAR(stats.streamBuildSeconds - before, 0.005f, 1e-4f) << "dynamic fills are drawing";
}

TEST(VertexContainer, TheSoftwareRendererIsFedDirectlyAndNeverGetsAStream)
{
    hvn::win::VirtualClockScope clock;
    rendertest::SoftRig rig;
    Triangle triangle;
    triangle.Draw(&rig.render, false, false, 0);
    EXPECT_EQ(triangle.GetStream(), nullptr);
    EXPECT_NE(rig.Pixel(14, 10), 0u) << "a lit triangle fills whatever the flag";
    triangle.Draw(&rig.render);
    EXPECT_EQ(triangle.fills, 2);
    EXPECT_EQ(rig.render.GetStats().streamBuildSeconds, 0.f);

    // No renderer, nothing drawn and nothing made.
    triangle.Draw(nullptr);
    EXPECT_EQ(triangle.fills, 2);
}

} // namespace
