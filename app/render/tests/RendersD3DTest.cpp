// The Direct3D renders' drawing state on the device: faces, colour sources and the wire
// overlay that puts back what it changed.
#include <gtest/gtest.h>

#include "RenderTestSupport.h"

using namespace rendertest;

namespace {

TEST(RendersD3D, FaceSidesSwapMaterialLightsAndCulling)
{
    FakeD3D9 fake;
    IVRenderD3D9 render(fake.device);
    // Drops the calls made while constructing the render. The whole log is compared next, so the
    // order of calls counts as well as their values.
    hvn::d3d::ClearFakeDirect3D9Log();
    render.SelectFaceSide(true);
    render.SelectFaceSide(false);
    // The back side turns light 0 off and light 1 on and sets the culling state to 2; the front
    // side reverses the lights and sets 3.
    EXPECT_EQ(hvn::d3d::FakeDirect3D9Log(),
              (std::vector<std::string>{"SetMaterial", "LightEnable 0 0", "LightEnable 1 1", "SetRenderState 22 2",
                                        "SetMaterial", "LightEnable 0 1", "LightEnable 1 0", "SetRenderState 22 3"}));
}

TEST(RendersD3D, ColourSourcesPerFormatKind)
{
    FakeD3D9 fake;
    IVRenderD3D9 render(fake.device);
    // Appears in the lit cases as 4210752, which is 0x00404040 in decimal. Without colours or
    // lighting the value is 4294967295, all bits set, and both lights go off.
    render.ambientColour = 0x00404040;
    struct Case {
        bool colours, lit;
        std::vector<std::string> calls;
    };
    const Case cases[] = {
        {true, false, {"SetRenderState 137 0"}},
        {true, true, {"SetRenderState 137 1", "SetRenderState 141 1", "SetRenderState 145 1", "SetRenderState 139 4210752"}},
        {false, true, {"SetRenderState 137 1", "SetRenderState 141 0", "SetRenderState 145 0", "SetRenderState 139 4210752"}},
        {false, false,
         {"SetRenderState 137 1", "SetRenderState 141 0", "SetRenderState 145 0", "SetRenderState 139 4294967295",
          "LightEnable 0 0", "LightEnable 1 0"}},
    };
    // One render serves all cases, and state 137 is expected as 1 three times running: the calls
    // are made even when the value is unchanged.
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.colours) + std::to_string(c.lit));
        hvn::d3d::ClearFakeDirect3D9Log();
        render.SetColorSource(c.colours, c.lit);
        EXPECT_EQ(hvn::d3d::FakeDirect3D9Log(), c.calls);
    }
}

TEST(RendersD3D, TheWireOverlayRestoresColourOperationAndMaterial)
{
    FakeD3D9 fake;
    IVRenderD3D9 render(fake.device);
    // Gives the guard a known value to put back: the log shows 1 while it lives and 4 after.
    fake.device->SetTextureStageState(0, D3DTSS_COLOROP, 4);
    render.frontMaterial.diffuse = {0.1f, 0.2f, 0.3f, 1.f};
    {
        // The constructor makes the changes and the destructor undoes them, so the inner block
        // must end before the restored values are checked.
        WireOverlayGuard guard(render, 0xFF0000FF); // red
        EXPECT_FLOAT_EQ(render.frontMaterial.diffuse.r, 1.f);
        EXPECT_FLOAT_EQ(render.frontMaterial.diffuse.b, 0.f);
        EXPECT_EQ(Calls("SetRenderState 8").back(), "SetRenderState 8 2");
        EXPECT_EQ(Calls("SetTextureStageState").back(), "SetTextureStageState 0 1 1");
    }
    EXPECT_FLOAT_EQ(render.frontMaterial.diffuse.g, 0.2f);
    EXPECT_EQ(Calls("SetTextureStageState").back(), "SetTextureStageState 0 1 4");
    EXPECT_EQ(Calls("SetRenderState 8").back(), "SetRenderState 8 3");
    EXPECT_EQ(Calls("SetRenderState 22").back(), "SetRenderState 22 3");
    // The log was not cleared since the device was set up, so this count covers the render's
    // construction too.
    EXPECT_EQ(Calls("SetTransform 3").size(), 2u) << "bias on, then off";
}

} // namespace
