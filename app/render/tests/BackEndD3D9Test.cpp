// The Direct3D 9 back-end on the platform's recording device: starting the engine through
// the factory, multisample negotiation, device loss, the renderer's device state, the window
// surface, textures and the read-back copy.
#include <algorithm>
#include <cmath>
#include <memory>

#include <gtest/gtest.h>

#include "RenderTestSupport.h"
#include "platform/com/ComError.h"
#include "platform/mfc/CWnd.h"
#include "platform/win/controls/Controls.h"
#include "platform/win/gdi/Gdi.h"
#include "platform/win/window/Window.h"
#include "render/d3d/D3D9Engine.h"
#include "render/d3d/SurfaceD3D9.h"
#include "render/d3d/TextureD3D.h"

using namespace rendertest;

namespace {

// The back-end of a type id started on a scripted Direct3D 9; torn down at the end.
class BackEndD3D9 : public ::testing::Test {
protected:
    // The engine lets go of its device while the fake still exists. The multisample bits and the
    // sample count outlive a test, so both are cleared here, or the next start would negotiate
    // from this test's leftovers.
    ~BackEndD3D9() override
    {
        TeardownRenderBackEnds();
        SetRenderOption(false, 0x1E0);
        D3D9Engine().sampleCount = 0;
        hvn::d3d::RemoveFakeDirect3D9();
    }
    // Installs the script before selecting, because the engine looks for Direct3D while it starts.
    // A running back-end is not torn down here; a test that starts several times does that itself.
    IVRender* Start(int typeId, const hvn::d3d::FakeDirect3D9Script& script = {})
    {
        hvn::d3d::InstallFakeDirect3D9(script);
        return SelectRenderBackEnd(typeId);
    }
    // Asks the factory at each call, so it follows a restart. It needs a back-end started before
    // it, and gives null for a render of another family.
    IVRenderD3D9Common* Render() { return dynamic_cast<IVRenderD3D9Common*>(GetCurrentRenderFactoryStub()->GetRender()); }
    IDirect3DDevice9* Device() { return D3D9Engine().GetDevice(); }
};

TEST_F(BackEndD3D9, WithoutTheLibraryNothingStartsAndTheDeviceCountsAsLost)
{
    // No script is installed, so neither back-end finds a Direct3D to create. With no device to
    // ask, the loss query answers true.
    hvn::d3d::RemoveFakeDirect3D9();
    EXPECT_EQ(SelectRenderBackEnd(kRenderDirect3D9Hardware), nullptr);
    EXPECT_TRUE(IsRenderDeviceLost());
    EXPECT_EQ(SelectRenderBackEnd(kRenderDirect3D9Redirectable), nullptr);
    EXPECT_TRUE(IsRenderDeviceLost());
}

TEST_F(BackEndD3D9, DeviceLossAtCreationAndLaterIsStickyUntilANewStart)
{
    hvn::d3d::FakeDirect3D9Script script;
    // The script's lists hold answers that are used up in turn. Here the first creation fails with
    // a lost device, which has to be remembered although no device exists.
    script.createDevice = {D3DERR_DEVICELOST};
    EXPECT_EQ(Start(kRenderDirect3D9Hardware, script), nullptr);
    EXPECT_TRUE(IsRenderDeviceLost());

    script.createDevice = {};
    // The first query below takes D3D_OK and the second D3DERR_DEVICENOTRESET. The last D3D_OK
    // would make the device look recovered if a third query reached it; the remembered loss
    // prevents that.
    script.cooperativeLevel = {D3D_OK, D3DERR_DEVICENOTRESET, D3D_OK};
    ASSERT_NE(Start(kRenderDirect3D9Hardware, script), nullptr);
    EXPECT_FALSE(IsRenderDeviceLost());
    EXPECT_TRUE(IsRenderDeviceLost());
    hvn::d3d::ClearFakeDirect3D9Log();
    EXPECT_TRUE(IsRenderDeviceLost()) << "the flag answers without asking the device";
    EXPECT_TRUE(Calls("TestCooperativeLevel").empty());
}

// The option word asks a count; what the adapter gives comes back in the word.
TEST_F(BackEndD3D9, MultisampleNegotiation)
{
    // The pairs in supported are a sample count and its number of quality levels; asked is the
    // exact order in which the adapter is questioned.
    struct Case {
        uint32_t options;
        std::vector<std::pair<DWORD, DWORD>> supported;
        int obtained;
        uint32_t after;
        std::vector<std::string> asked;
    };
    // 0x100 asks for 16 samples: 16 and 8 are refused, 4 is supported, so the count becomes 4 and
    // the word is rewritten to 0x40. When 2 fails as well, the count and the bits both end at 0. A
    // word without a request asks the adapter nothing.
    const Case cases[] = {
        {0x100, {{2, 1}, {4, 3}}, 4, 0x40, {"CheckDeviceMultiSampleType 16", "CheckDeviceMultiSampleType 8",
                                             "CheckDeviceMultiSampleType 4"}},
        {0x40, {{4, 1}}, 4, 0x40, {"CheckDeviceMultiSampleType 4"}},
        {0x20, {}, 0, 0, {"CheckDeviceMultiSampleType 2"}},
        {0, {{2, 1}}, 0, 0, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.options);
        TeardownRenderBackEnds();
        // The bits are cleared before the case sets its own, because the previous start has
        // written its result into the same word.
        SetRenderOption(false, 0x1E0);
        SetRenderOption(true, c.options);
        hvn::d3d::FakeDirect3D9Script script;
        script.multisample = c.supported;
        ASSERT_NE(Start(kRenderDirect3D9Hardware, script), nullptr);
        EXPECT_EQ(D3D9Engine().sampleCount, c.obtained);
        EXPECT_EQ(GetRenderOptions() & 0x1E0, c.after);
        EXPECT_EQ(Calls("CheckDeviceMultiSampleType"), c.asked);
    }
    // Both start at 9 so that a value left unwritten would show. The last case's script is still
    // installed, so 16 falls through 8 and 4 to the 2 it supports.
    DWORD type = 9, quality = 9;
    D3D9Engine().SelectMultisample(16, D3DFMT_A8R8G8B8, &type, &quality);
    EXPECT_EQ(type, 2u);
    EXPECT_EQ(quality, 0u) << "one quality level: the highest is 0";
    hvn::d3d::ClearFakeDirect3D9Log();
    // Three is not a count the engine steps through, so it gives none at once and the adapter is
    // not asked.
    D3D9Engine().SelectMultisample(3, D3DFMT_A8R8G8B8, &type, &quality);
    EXPECT_EQ(type, 0u);
    EXPECT_EQ(quality, 0u);
    EXPECT_TRUE(Calls("CheckDeviceMultiSampleType").empty());
}

// The adapter offers 16 samples, so the zero count comes from the back-end not negotiating and not
// from a refusal. The option bit must survive for the same reason: there is no result to write
// back.
TEST_F(BackEndD3D9, TheRedirectableBackEndKeepsTheEnginesCountAndTheOptionWord)
{
    SetRenderOption(true, 0x100);
    hvn::d3d::FakeDirect3D9Script script;
    script.multisample = {{16, 2}};
    ASSERT_NE(Start(kRenderDirect3D9Redirectable, script), nullptr);
    EXPECT_TRUE(Calls("CheckDeviceMultiSampleType").empty());
    EXPECT_EQ(D3D9Engine().sampleCount, 0);
    EXPECT_EQ(GetRenderOptions() & 0x100, 0x100u);
}

TEST_F(BackEndD3D9, DefaultStatesFollowTheDeviceInTheirOrder)
{
    ASSERT_NE(Start(kRenderDirect3D9Hardware), nullptr);
    std::vector<std::string> states;
    bool created = false;
    for (const std::string& line : hvn::d3d::FakeDirect3D9Log()) {
        // Collects states once the first device creation has been logged, so the list starts with
        // what the new device receives.
        created = created || line.rfind("CreateDevice", 0) == 0;
        // The prefix and its blank take 15 characters, which leaves the state's number and its
        // value.
        if (created && line.rfind("SetRenderState", 0) == 0)
            states.push_back(line.substr(15));
    }
    const std::vector<std::string> expected = {"28 0",  "140 0", "35 0", "48 0",  "147 0", "145 1", "146 2",
                                               "148 0", "141 1", "52 0", "7 1",   "23 4",  "137 1", "9 2",
                                               "139 0", "22 3",  "143 1", "142 0", "29 1"};
    // Fatal on purpose: a shorter list would make the iterator below run past the end. Further
    // states may follow the expected ones, so the beginning alone is compared.
    ASSERT_GE(states.size(), expected.size());
    EXPECT_EQ(std::vector<std::string>(states.begin(), states.begin() + long(expected.size())), expected);
}

TEST_F(BackEndD3D9, DepthTestCases)
{
    ASSERT_NE(Start(kRenderDirect3D9Hardware), nullptr);
    struct Case {
        bool test, write;
        DWORD enable, func, writes;
    };
    // Writing without testing still needs the depth buffer enabled, since Direct3D writes no depth
    // while it is off. The comparison is therefore set to always pass. With neither wanted, the
    // buffer is switched off.
    const Case cases[] = {
        {false, false, D3DZB_FALSE, D3DCMP_ALWAYS, 0},
        {false, true, D3DZB_TRUE, D3DCMP_ALWAYS, 1},
        {true, false, D3DZB_TRUE, D3DCMP_LESSEQUAL, 0},
        {true, true, D3DZB_TRUE, D3DCMP_LESSEQUAL, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.test) + std::to_string(c.write));
        Render()->SetDepthTest(c.test, c.write);
        EXPECT_EQ(hvn::d3d::FakeDirect3DRenderState(Device(), D3DRS_ZENABLE), c.enable);
        EXPECT_EQ(hvn::d3d::FakeDirect3DRenderState(Device(), D3DRS_ZFUNC), c.func);
        EXPECT_EQ(hvn::d3d::FakeDirect3DRenderState(Device(), D3DRS_ZWRITEENABLE), c.writes);
    }
}

// A render attached to a 200 × 100 surface: the device's projection is the transpose of
// pixel-to-clip · projection; the bias moves only its depth translation and a new
// projection drops it.
TEST_F(BackEndD3D9, ProjectionTransposedBehindPixelToClipAndTheBiasIsLostOnANewProjection)
{
    ASSERT_NE(Start(kRenderDirect3D9Hardware), nullptr);
    IVRenderD3D9Common* render = Render();
    // The surface has no window; its size, 200 × 100, is what the pixel-to-clip matrix is made
    // from.
    IVDisplaySurfaceD3D9 surface(nullptr);
    surface.SetWindowRect({0, 0, 200, 100}, false, nullptr);
    render->Attach(&surface, nullptr);
    // Row by row with column vectors, so translations stand in the last column and index 3 is the
    // one along x.
    float projection[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    projection[3] = 10.f; // x translation of 10 pixels
    render->SetProjectionMatrix(projection);
    D3DMATRIX m{};
    Device()->GetTransform(D3DTS_PROJECTION, &m);
    // A width of 200 pixels spans the clip range of 2, so x scales by 2 / 200 = 0.01. For y it is
    // -2 / 100 = -0.02, negative because pixels count downwards and clip space upwards.
    EXPECT_FLOAT_EQ(m.m[0][0], 0.01f);
    EXPECT_FLOAT_EQ(m.m[1][1], -0.02f);
    // Together with the translation of 0.5 below, depth becomes 0.5 - 0.005 z: z = 100 lands on 0,
    // the near end, and z = -100 on 1.
    EXPECT_FLOAT_EQ(m.m[2][2], -0.005f);
    EXPECT_FLOAT_EQ(m.m[3][0], 0.01f * 10.f - 1.f) << "translations sit in the last row";
    EXPECT_FLOAT_EQ(m.m[3][1], 1.f);
    EXPECT_FLOAT_EQ(m.m[3][2], 0.5f);
    render->SetProjectionDepthBias(true);
    Device()->GetTransform(D3DTS_PROJECTION, &m);
    // The bias takes 0.0005 off the depth translation, which draws things slightly nearer than the
    // same points without it.
    EXPECT_FLOAT_EQ(m.m[3][2], 0.4995f);
    render->SetProjectionMatrix(projection);
    Device()->GetTransform(D3DTS_PROJECTION, &m);
    EXPECT_FLOAT_EQ(m.m[3][2], 0.5f);
    render->Detach();
    // Attach opens the scene and Detach closes it, once, however many projections are set in
    // between.
    EXPECT_EQ(Calls("BeginScene").size(), 1u);
    EXPECT_EQ(Calls("EndScene").size(), 1u);
}

TEST_F(BackEndD3D9, ClipPlanesFromTheCapsAndTheirEnableMask)
{
    ASSERT_NE(Start(kRenderDirect3D9Hardware), nullptr);
    IVRenderD3D9Common* render = Render();
    // The count comes from the device, so the valid indices are 0 to 5 and index 6 is refused by
    // both calls.
    ASSERT_EQ(render->GetClipPlaneCount(), 6);
    EXPECT_TRUE(render->SetClipPlane(5, 0, 0, 1, -2));
    EXPECT_FALSE(render->SetClipPlane(6, 0, 0, 1, -2));
    EXPECT_TRUE(render->EnableClipPlane(5, true));
    EXPECT_TRUE(render->EnableClipPlane(1, true));
    EXPECT_TRUE(render->EnableClipPlane(5, false));
    EXPECT_FALSE(render->EnableClipPlane(6, true));
    // Planes share one mask with a bit for each index: enabling 5 gives 0x20, enabling 1 gives
    // 0x22, and disabling 5 leaves 0x02. Plane 1 must not be lost when 5 goes.
    EXPECT_EQ(hvn::d3d::FakeDirect3DRenderState(Device(), D3DRS_CLIPPLANEENABLE), 0x2u);
}

TEST_F(BackEndD3D9, LightsFollowTheViewAndTheAmbientIsHeldToWhite)
{
    ASSERT_NE(Start(kRenderDirect3D9Hardware), nullptr);
    IVRenderD3D9Common* render = Render();
    // A view looking along +x in world coordinates: its third row is the viewing axis.
    const float view[16] = {0, 0, -1, 0, 0, 1, 0, 0, 1, 0, 0, 0, 0, 0, 0, 1};
    // Set before the log is cleared, so the lights read below are those that SetAmbientLight sends
    // again from the stored view.
    render->SetViewMatrix(view);
    hvn::d3d::ClearFakeDirect3D9Log();
    render->SetAmbientLight(1.5f, 0.5f, -1.f);
    // 1.5 is held to FF and -1 to 00, while 0.5 × 255 = 127.5 is cut to 7F. Without the limits an
    // out-of-range part would spill into its neighbours.
    EXPECT_EQ(hvn::d3d::FakeDirect3DRenderState(Device(), D3DRS_AMBIENT), 0xFFFF7F00u);
    const auto lights = Calls("SetLight");
    ASSERT_EQ(lights.size(), 2u);
    // The first light shines along the view's third row. The second has the opposite direction,
    // whose negated zeros print as -0, and no specular part.
    EXPECT_NE(lights[0].find("dir=1,0,0"), std::string::npos) << lights[0];
    EXPECT_NE(lights[1].find("specular=0,0,0 dir=-1,-0,-0"), std::string::npos) << lights[1];
    const auto enables = Calls("LightEnable");
    ASSERT_EQ(enables.size(), 10u);
    // The last word on both lights: the first ends up on, the second is described to the device
    // but left off.
    EXPECT_EQ(enables[8], "LightEnable 0 1");
    EXPECT_EQ(enables[9], "LightEnable 1 0");
}

TEST_F(BackEndD3D9, TransparencyBracket)
{
    ASSERT_NE(Start(kRenderDirect3D9Hardware), nullptr);
    IVRenderD3D9Common* render = Render();
    // Changed before the bracket opens, because BeginTransparency is what sends the material to
    // the device.
    render->frontMaterial.diffuse.a = 0.25f;
    render->BeginTransparency(false);
    D3DMATERIAL9 m{};
    Device()->GetMaterial(&m);
    EXPECT_FLOAT_EQ(m.Diffuse.a, 0.25f);
    // Both faces have to show through a transparent body, so culling goes off and the back takes
    // the front's material. Depth writes stop so that a transparent face does not hide what is
    // drawn behind it later.
    EXPECT_TRUE(render->twoSided && render->backFollowsFront);
    EXPECT_EQ(hvn::d3d::FakeDirect3DRenderState(Device(), D3DRS_ALPHABLENDENABLE), 1u);
    EXPECT_EQ(hvn::d3d::FakeDirect3DRenderState(Device(), D3DRS_ZWRITEENABLE), 0u);
    EXPECT_EQ(hvn::d3d::FakeDirect3DRenderState(Device(), D3DRS_CULLMODE), DWORD(D3DCULL_NONE));
    render->EndTransparency();
    EXPECT_EQ(hvn::d3d::FakeDirect3DRenderState(Device(), D3DRS_ALPHABLENDENABLE), 0u);
    EXPECT_EQ(hvn::d3d::FakeDirect3DRenderState(Device(), D3DRS_ZWRITEENABLE), 1u);
    EXPECT_EQ(hvn::d3d::FakeDirect3DRenderState(Device(), D3DRS_CULLMODE), DWORD(D3DCULL_CCW));
}

// ---- surfaces ----

class SurfaceD3D9 : public BackEndD3D9 {
protected:
    // Makes the window but starts nothing, so a test can choose its script and options first.
    SurfaceD3D9()
    {
        window = CreateWindowExW(0, WC_STATICW, L"view", WS_POPUP, 0, 0, 64, 32, nullptr, nullptr, nullptr, nullptr);
    }
    ~SurfaceD3D9() override
    {
        // A test may have destroyed the window itself, as the one on buffers does.
        if (IsWindow(window))
            DestroyWindow(window);
    }
    // Needs a started Direct3D 9 back-end: the factory's render decides the surface's type, and
    // the cast relies on it. The caller owns the surface and drops it before the fixture tears the
    // engine down.
    std::unique_ptr<IVDisplaySurfaceD3D9> MakeSurface()
    {
        std::unique_ptr<IVDisplaySurfaceD3D9> surface(
            static_cast<IVDisplaySurfaceD3D9*>(CreateDisplaySurface(GetCurrentRenderFactoryStub()->GetRender(), window)));
        return surface;
    }
    HWND window = nullptr;
};

TEST_F(SurfaceD3D9, BuffersWithAndWithoutMultisampling)
{
    // Has to precede the start, which is when the word is read and the sample count settled.
    SetRenderOption(true, 0x40);
    hvn::d3d::FakeDirect3D9Script script;
    // Two quality levels for 4 samples, so the highest index is 1; that is the q=1 expected below.
    script.multisample = {{4, 2}};
    ASSERT_NE(Start(kRenderDirect3D9Hardware, script), nullptr);
    auto surface = MakeSurface();
    hvn::d3d::ClearFakeDirect3D9Log();
    ASSERT_TRUE(surface->SetWindowRect({0, 0, 64, 32}, true, nullptr));
    // Calls matches the beginning of a line, so this gathers both swap chains and the depth buffer
    // in the order they were made.
    const auto made = Calls("Create");
    ASSERT_EQ(made.size(), 3u);
    // The text after the arrow names the new object and differs between runs of calls, so it is
    // cut off. The plain chain comes first and is the one that can be read; the multisampled one
    // is for drawing.
    EXPECT_EQ(made[0].substr(0, made[0].find(" -> ")), "CreateAdditionalSwapChain 64x32 fmt=22 ms=0 q=0 swap=3 flags=0x1");
    EXPECT_EQ(made[1].substr(0, made[1].find(" -> ")), "CreateAdditionalSwapChain 64x32 fmt=22 ms=4 q=1 swap=1 flags=0x0");
    // The depth buffer has the samples of the multisampled chain, because Direct3D 9 wants a
    // target and its depth buffer to agree.
    EXPECT_EQ(made[2].substr(0, made[2].find(" -> ")), "CreateDepthStencilSurface 64x32 fmt=75 pool=0 ms=4");
    ASSERT_NE(surface->GetMultisampleBackBuffer(), nullptr);

    // The multisampled chain is the target and is resolved before the picture is read.
    surface->Clear(RGB(255, 0, 0), true, true);
    EXPECT_EQ(Calls("SetRenderTarget").back(), "SetRenderTarget 0 " + hvn::d3d::FakeDirect3DName(surface->GetMultisampleBackBuffer()));
    EXPECT_EQ(Calls("Clear").back(), "Clear 0 0x7 0x00ff0000 1 0");
    CDC* dc = surface->GetDC();
    ASSERT_NE(dc, nullptr);
    // A multisampled surface gives no device context, so GetDC first resolves it into the plain
    // back buffer, once.
    EXPECT_EQ(Calls("StretchRect").size(), 1u);
    EXPECT_EQ(GetPixel(dc->GetSafeHdc(), 10, 10), RGB(255, 0, 0));
    EXPECT_EQ(surface->GetDC(), dc) << "held until presented";

    // Neither flag: the surface becomes current without a clear.
    hvn::d3d::ClearFakeDirect3D9Log();
    surface->Clear(0, false, false);
    // The context handed out above is still held; Clear has to give it back before the surface can
    // be a target again.
    EXPECT_EQ(Calls("ReleaseDC").size(), 1u);
    EXPECT_EQ(Calls("SetDepthStencilSurface").size(), 1u);
    EXPECT_TRUE(Calls("Clear").empty());

    SetRenderOption(false, 0x40);
    // Both the option and the engine's count are reset, and new buffers of the same size then come
    // without the multisampled chain.
    D3D9Engine().sampleCount = 0;
    ASSERT_TRUE(surface->CreateBuffers(64, 32));
    EXPECT_EQ(surface->GetMultisampleBackBuffer(), nullptr);
    DestroyWindow(window);
    // The swap chains belong to the window, so they cannot be made without it. The surface is then
    // unusable, and Clear and Present return without one device call.
    EXPECT_FALSE(surface->CreateBuffers(64, 32));
    hvn::d3d::ClearFakeDirect3D9Log();
    surface->Clear(0, true, true);
    surface->Present(nullptr);
    EXPECT_TRUE(hvn::d3d::FakeDirect3D9Log().empty());
}

TEST_F(SurfaceD3D9, PresentAndDeviceLoss)
{
    ASSERT_NE(Start(kRenderDirect3D9Hardware), nullptr);
    auto surface = MakeSurface();
    ASSERT_TRUE(surface->SetWindowRect({0, 0, 64, 32}, true, nullptr));
    CWnd wnd;
    wnd.Attach(window);
    CDC* target = wnd.GetDC();
    hvn::d3d::ClearFakeDirect3D9Log();
    surface->Present(target);
    ASSERT_EQ(Calls("Present").size(), 1u);
    // Searched for and not compared whole, because the line begins with an object's name. Source
    // and destination are the full 64 × 32, so the picture is not stretched.
    EXPECT_NE(Calls("Present")[0].find(" 0 0 64 32 to 0 0 64 32 0x1 -> 0x0"), std::string::npos) << Calls("Present")[0];
    EXPECT_FALSE(IsRenderDeviceLost());

    // Makes the next Present fail, once. The surface has to pass the loss on to the engine, since
    // Present returns nothing to its caller here.
    hvn::d3d::FailFakeDirect3DCall("Present", D3DERR_DEVICELOST);
    surface->Present(target);
    EXPECT_TRUE(IsRenderDeviceLost());
    wnd.ReleaseDC(target);
    wnd.Detach();

    // A lost device hands out no device context, and does not wait for one.
    hvn::d3d::ClearFakeDirect3D9Log();
    hvn::d3d::FailFakeDirect3DCall("GetDC", D3DERR_DEVICELOST);
    EXPECT_EQ(surface->GetDC(), nullptr);
    EXPECT_EQ(Calls("GetDC").size(), 1u);
    EXPECT_TRUE(Calls("TestCooperativeLevel").empty());
}

TEST_F(SurfaceD3D9, GradientPutsTheDeviceStateBack)
{
    ASSERT_NE(Start(kRenderDirect3D9Hardware), nullptr);
    auto surface = MakeSurface();
    ASSERT_TRUE(surface->SetWindowRect({0, 0, 64, 32}, true, nullptr));
    hvn::d3d::ClearFakeDirect3D9Log();
    surface->ClearGradient(RGB(255, 0, 0), RGB(0, 255, 0), RGB(0, 0, 255), RGB(255, 255, 255), true);
    // The colour target is left out, with 0x6 in place of the 0x7 of a full clear, because the two
    // triangles cover the whole of it.
    EXPECT_EQ(Calls("Clear"), (std::vector<std::string>{"Clear 0 0x6 0x00000000 1 0"}));
    EXPECT_EQ(Calls("SetViewport"), (std::vector<std::string>{"SetViewport 0 0 64 32 0 1"}));
    EXPECT_EQ(Calls("DrawPrimitive"), (std::vector<std::string>{"DrawPrimitive 4 0 2"}));
    // One Apply brings back the states saved before drawing, so the depth test is on again for
    // whoever draws next.
    EXPECT_EQ(Calls("Apply").size(), 1u);
    EXPECT_EQ(hvn::d3d::FakeDirect3DRenderState(Device(), D3DRS_ZENABLE), DWORD(D3DZB_TRUE)) << "put back";
    // The four corners, in the order of the two triangles, red in the high byte after the swap.
    IDirect3DVertexBuffer9* buffer = IVVertexBufferDynamicSharedD3D9<IVVertexPC>::plain->buffer;
    const unsigned char* bytes = hvn::d3d::FakeDirect3DBufferData(buffer);
    ASSERT_NE(bytes, nullptr);
    uint32_t first = 0;
    // The colour follows three floats of position, hence byte 12. The first corner is RGB(255, 0,
    // 0), stored as 0x00FF0000.
    std::memcpy(&first, bytes + 12, 4);
    EXPECT_EQ(first, 0x00FF0000u);
}

TEST_F(SurfaceD3D9, ReadBackCopyGivesThePictureAndRefusesNulls)
{
    ASSERT_NE(Start(kRenderDirect3D9Hardware), nullptr);
    auto surface = MakeSurface();
    ASSERT_TRUE(surface->SetWindowRect({0, 0, 64, 32}, true, nullptr));
    surface->Clear(RGB(0, 128, 255), true, true);
    auto copy = surface->CopyColorBuffer();
    ASSERT_NE(copy, nullptr);
    copy->Capture();
    EXPECT_EQ(PixelThroughCopy(*copy, 64, 32, 63, 31), RGB(0, 128, 255));

    // Caught by hand and not with EXPECT_THROW, because the error code matters as well as the
    // type.
    try {
        IVColorBufferCopy_D3D9 none(nullptr);
        ADD_FAILURE() << "a null source was taken";
    } catch (const hvn::com::ComError& e) {
        EXPECT_EQ(e.Error(), E_POINTER);
    }
    // Running out of memory does not throw from the constructor. It leaves an empty copy, and the
    // failure appears at the first use, both when drawing from it and when capturing.
    hvn::d3d::FailFakeDirect3DCall("CreateOffscreenPlainSurface", E_OUTOFMEMORY);
    IVColorBufferCopy_D3D9 empty(surface->GetBackBuffer());
    EXPECT_THROW(empty.BitBltTo(nullptr, 0, 0, 1, 1, 0, 0, SRCCOPY), hvn::com::ComError);
    EXPECT_THROW(empty.Capture(), hvn::com::ComError);

    // A lost device leaves the last snapshot, which must not pass for a new one.
    surface->Clear(RGB(255, 0, 0), true, true);
    // The surface is red by now while the copy still holds the earlier blue. Capture has to throw
    // with the device's own error, or a caller would take the old picture for the new one.
    hvn::d3d::FailFakeDirect3DCall("GetRenderTargetData", D3DERR_DEVICELOST);
    try {
        copy->Capture();
        ADD_FAILURE() << "a failed read-back passed";
    } catch (const hvn::com::ComError& e) {
        EXPECT_EQ(e.Error(), D3DERR_DEVICELOST);
    }
}

// ---- textures ----

TEST_F(BackEndD3D9, TextureRowsArePaddedByTheirLastTexel)
{
    ASSERT_NE(Start(kRenderDirect3D9Hardware), nullptr);
    std::unique_ptr<IVTextureD3D9> texture(static_cast<IVTextureD3D9*>(CreateTexture(nullptr)));
    EXPECT_FALSE(texture->Create(64, 32, kTextureCube));
    ASSERT_TRUE(texture->Create(100, 50, kTexture2D));
    EXPECT_EQ(texture->GetPaddedWidth(), 128);
    EXPECT_EQ(texture->GetPaddedHeight(), 64);
    EXPECT_FLOAT_EQ(texture->GetExtentU(), 0.78125f);
    EXPECT_FLOAT_EQ(texture->GetExtentV(), 0.78125f);
    std::vector<uint32_t> pixels(100 * 50);
    // The index is part of the value, so a texel taken from a wrong row or column cannot match by
    // chance.
    for (size_t i = 0; i < pixels.size(); ++i)
        pixels[i] = 0x80000000u | uint32_t(i);
    ASSERT_TRUE(texture->UploadRGBA(pixels.data(), int(pixels.size()), {}));
    size_t size = 0;
    // The same pointer is read again after the later uploads, which shows that they write into
    // this texture and do not make another.
    const auto* texels =
        reinterpret_cast<const uint32_t*>(hvn::d3d::FakeDirect3DBufferData(texture->GetDeviceTexture(), &size));
    ASSERT_EQ(size, size_t(128 * 64 * 4));
    // Row 3, column 7: the texture steps by its padded width of 128 and the source by 100.
    EXPECT_EQ(texels[3 * 128 + 7], pixels[3 * 100 + 7]);
    for (int x = 100; x < 128; ++x)
        EXPECT_EQ(texels[49 * 128 + x], pixels[49 * 100 + 99]);
    for (int i = 50 * 128; i < 64 * 128; ++i)
        ASSERT_EQ(texels[i], 0u) << "rows past the source are not written";

    const std::vector<uint8_t> grey(100 * 50, 0x5A);
    ASSERT_TRUE(texture->UploadLuminance(grey.data(), int(grey.size()), {}));
    // Column 120 is padding, so the last grey of the row has been repeated there. One grey byte
    // fills the four bytes of a texel, alpha included.
    EXPECT_EQ(texels[10 * 128 + 120], 0x5A5A5A5Au);
    // A short source fills only the rows it covers.
    ASSERT_TRUE(texture->UploadLuminance(std::vector<uint8_t>(150, 0x11).data(), 150, {}));
    EXPECT_EQ(texels[0], 0x11111111u);
    EXPECT_EQ(texels[128], 0x5A5A5A5Au);
}

TEST_F(BackEndD3D9, TextureBindingStates)
{
    ASSERT_NE(Start(kRenderDirect3D9Hardware), nullptr);
    IVTextureD3D9 texture;
    ASSERT_TRUE(texture.Create(8, 8, kTexture2D));
    struct Case {
        int environment, wrap;
        bool filter;
        std::vector<std::string> calls;
    };
    // The environment chooses the stage states and the wrap mode the addressing states.
    // Environment 3 sets no stage state and wrap 7 no addressing state, so the device keeps what
    // it had. The border colour is sent with wrap 2 alone: 4294934272 is 0xFFFF7F00, alpha 1, red
    // held to FF, green 0.5 cut to 7F.
    const Case cases[] = {
        {0, 0, true, {"SetSamplerState 0 5 2", "SetSamplerState 0 6 2", "SetTextureStageState 0 1 4",
                      "SetTextureStageState 0 2 2", "SetTextureStageState 0 3 1", "SetSamplerState 0 1 1",
                      "SetSamplerState 0 2 1"}},
        {1, 1, false, {"SetSamplerState 0 5 1", "SetSamplerState 0 6 1", "SetRenderState 29 0",
                       "SetTextureStageState 0 1 2", "SetTextureStageState 0 2 2", "SetSamplerState 0 1 3",
                       "SetSamplerState 0 2 3"}},
        {3, 2, false, {"SetSamplerState 0 5 1", "SetSamplerState 0 6 1", "SetSamplerState 0 1 4",
                       "SetSamplerState 0 2 4", "SetSamplerState 0 4 4294934272"}},
        {2, 7, false, {"SetSamplerState 0 5 1", "SetSamplerState 0 6 1", "SetTextureStageState 0 1 13",
                       "SetTextureStageState 0 2 2", "SetTextureStageState 0 3 1"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.environment) + "/" + std::to_string(c.wrap));
        IVTextureUpload upload;
        upload.environment = c.environment;
        upload.wrap = c.wrap;
        upload.border[0] = 2.f; // held to 255
        upload.border[1] = 0.5f;
        upload.border[3] = 1.f;
        // There are no pixels, so the result is not checked; the call is here to hand over
        // environment, wrap and border, which Bind then sends.
        texture.UploadRGBA(nullptr, 0, upload);
        texture.SetParameter(c.filter ? 1 : 0);
        hvn::d3d::ClearFakeDirect3D9Log();
        texture.Bind();
        auto log = hvn::d3d::FakeDirect3D9Log();
        ASSERT_FALSE(log.empty());
        // The texture itself comes first and its states after it, so the rest of the log is
        // compared from the second line.
        EXPECT_EQ(log.front(), "SetTexture 0 " + hvn::d3d::FakeDirect3DName(texture.GetDeviceTexture()));
        EXPECT_EQ(std::vector<std::string>(log.begin() + 1, log.end()), c.calls);
        EXPECT_TRUE(texture.IsBound());
    }
    // A bound texture whose unbinding fails keeps its device texture.
    hvn::d3d::FailFakeDirect3DCall("SetTexture", D3DERR_INVALIDCALL);
    texture.Release();
    EXPECT_NE(texture.GetDeviceTexture(), nullptr);
    // The arranged failure was used up by the first Release, so this unbinding succeeds and the
    // second Release can let the texture go.
    texture.Unbind();
    EXPECT_FALSE(texture.IsBound());
    texture.Release();
    EXPECT_EQ(texture.GetDeviceTexture(), nullptr);
}

TEST_F(BackEndD3D9, ATextureHeldByTheDeviceIsNeitherLostNorLeaked)
{
    ASSERT_NE(Start(kRenderDirect3D9Hardware), nullptr);
    // On the heap so that the destructor can be run at a chosen moment, further down.
    auto texture = std::make_unique<IVTextureD3D9>();
    ASSERT_TRUE(texture->Create(8, 8, kTexture2D));
    texture->Bind();
    IDirect3DTexture9* held = texture->GetDeviceTexture();
    // Making another while the bound one cannot be unbound would lose the first.
    hvn::d3d::FailFakeDirect3DCall("SetTexture", D3DERR_INVALIDCALL);
    // Create has to release the old texture first, and that needs it unbound. When this fails it
    // returns false and keeps the old one, so the pointer is neither overwritten nor forgotten.
    // The same call succeeds next, as the failure holds for one call.
    EXPECT_FALSE(texture->Create(16, 16, kTexture2D));
    EXPECT_EQ(texture->GetDeviceTexture(), held);
    ASSERT_TRUE(texture->Create(16, 16, kTexture2D));
    EXPECT_NE(texture->GetDeviceTexture(), nullptr);

    // The destructor lets go even when the device refuses to unbind.
    texture->Bind();
    // The name is taken now because the texture can no longer be asked once its owner is gone.
    const std::string second = hvn::d3d::FakeDirect3DName(texture->GetDeviceTexture());
    hvn::d3d::ClearFakeDirect3D9Log();
    hvn::d3d::FailFakeDirect3DCall("SetTexture", D3DERR_INVALIDCALL);
    texture.reset();
    auto log = hvn::d3d::FakeDirect3D9Log();
    EXPECT_NE(std::find(log.begin(), log.end(), "Release " + second + " 0"), log.end());

    // With the device shut down, a bound texture still goes.
    IVTextureD3D9 orphan;
    ASSERT_TRUE(orphan.Create(8, 8, kTexture2D));
    orphan.Bind();
    TeardownRenderBackEnds();
    // No device is left to unbind from. Release has to skip that step and still drop its own
    // reference and its bound state.
    orphan.Release();
    EXPECT_EQ(orphan.GetDeviceTexture(), nullptr);
    EXPECT_FALSE(orphan.IsBound());
}

TEST_F(BackEndD3D9, ADeviceWithoutTheTexelFormatMakesNoTextures)
{
    hvn::d3d::FakeDirect3D9Script script;
    script.textureFormats = {};
    // The start succeeds all the same: a missing texel format is met when a texture is made, not
    // when the engine starts. Create then fails and leaves no half-made texture behind.
    ASSERT_NE(Start(kRenderDirect3D9Hardware, script), nullptr);
    IVTextureD3D9 texture;
    EXPECT_FALSE(texture.Create(8, 8, kTexture2D));
    EXPECT_EQ(texture.GetDeviceTexture(), nullptr);
}

} // namespace
