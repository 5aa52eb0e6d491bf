// The Direct3D 7 back-end on the memory DirectDraw and its recording Direct3D 7: device and
// z-buffer choice, the renderer's own drawing, video memory, surfaces presented to the
// screen and read back, textures, surface loss.
#include <algorithm>
#include <cstring>
#include <memory>

#include <gtest/gtest.h>

#include "RenderTestSupport.h"
#include "platform/com/ComError.h"
#include "platform/mfc/CWnd.h"
#include "platform/win/controls/Controls.h"
#include "platform/win/gdi/Gdi.h"
#include "platform/win/window/Window.h"
#include "render/d3d/D3D7Engine.h"
#include "render/d3d/SurfaceD3D7.h"

using namespace rendertest;

namespace {

// Direct3D 7 calls land in the same log as Direct3D 9 ones, so the fixture installs the Direct3D 9
// recorder beside the memory DirectDraw, and the tests clear and read that one log.
class BackEndD3D7 : public ::testing::Test {
protected:
    BackEndD3D7()
    {
        hvn::d3d::InstallFakeDirect3D9({});
        hvn::d3d::InstallMemoryDirectDraw(screen);
    }
    // The back-ends go first, while the fakes that made their device and surfaces are still
    // installed. The default script is put back because the fake keeps it outside the fixture and
    // the next test would inherit it.
    ~BackEndD3D7() override
    {
        TeardownRenderBackEnds();
        hvn::d3d::UninstallMemoryDirectDraw();
        hvn::d3d::SetFakeDirect3D7Script({});
        hvn::d3d::RemoveFakeDirect3D9();
    }
    // Tears down whatever runs, so the new script meets a new device, then empties the log so that
    // Calls sees this start alone. A refused start gives null, and the cast passes that null on.
    IVRenderD3D7* Start(int typeId, const hvn::d3d::FakeDirect3D7Script& script = {})
    {
        TeardownRenderBackEnds();
        hvn::d3d::SetFakeDirect3D7Script(script);
        hvn::d3d::ClearFakeDirect3D9Log();
        return dynamic_cast<IVRenderD3D7*>(SelectRenderBackEnd(typeId));
    }
    // Kept as a member so that a test can change a property and install the screen again, as the
    // DirectX 6 test does.
    hvn::d3d::MemoryScreen screen{256, 128, 32};
};

// The device follows the order of enumeration: among the hardware devices the last one listed
// wins, so {hal, tnl} makes tnl and {tnl, hal, rgb} makes hal. The reference back-end takes rgb
// wherever it stands. Neither falls back on the other's kind.
TEST_F(BackEndD3D7, DeviceChoice)
{
    const IID rgb = IID_IDirect3DRGBDevice, hal = IID_IDirect3DHALDevice, tnl = IID_IDirect3DTnLHalDevice;
    struct Case {
        int typeId;
        std::vector<IID> devices;
        const char* made; // null: no back-end
    };
    const Case cases[] = {
        {kRenderDirect3D7Reference, {hal, rgb, tnl}, "CreateDevice7 rgb -> 0x0"},
        {kRenderDirect3D7Hardware, {hal, tnl}, "CreateDevice7 tnlhal -> 0x0"},
        {kRenderDirect3D7Hardware, {tnl, hal, rgb}, "CreateDevice7 hal -> 0x0"},
        {kRenderDirect3D7Hardware, {rgb}, nullptr},
        {kRenderDirect3D7Reference, {hal}, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typeId);
        hvn::d3d::FakeDirect3D7Script script;
        script.devices = c.devices;
        IVRenderD3D7* render = Start(c.typeId, script);
        if (!c.made) {
            EXPECT_EQ(render, nullptr);
            // A refusal comes before creation: no device is even tried when the list holds none of
            // the wanted kind.
            EXPECT_TRUE(Calls("CreateDevice7").empty());
            continue;
        }
        ASSERT_NE(render, nullptr);
        EXPECT_EQ(render->GetTypeId(), c.typeId);
        EXPECT_EQ(Calls("CreateDevice7"), std::vector<std::string>{c.made});
        EXPECT_EQ(D3D7Engine().IsHardware(), c.typeId == kRenderDirect3D7Hardware);
    }
}

TEST_F(BackEndD3D7, StartingAgainLetsGoOfTheFirstDevice)
{
    ASSERT_NE(Start(kRenderDirect3D7Hardware), nullptr);
    // Init is called straight on the factory because Start would tear the first back-end down
    // itself. Here the engine has to release its old device on its own before it holds the new
    // one.
    ASSERT_TRUE(GetCurrentRenderFactoryStub()->Init(kRenderDirect3D7Hardware));
    const auto log = hvn::d3d::FakeDirect3D9Log();
    EXPECT_NE(std::find(log.begin(), log.end(), "Release device7 0"), log.end());
    EXPECT_NE(D3D7Engine().device, nullptr);
}

// Depths of 16 and 32 bits are taken and 32 beats 16 in either order: {32, 16} and {16, 32, 16}
// both give 32. A depth of 24 is passed over, so {16, 24} gives 16 and {24} alone stops the start,
// as an empty list does.
TEST_F(BackEndD3D7, ZBufferChoice)
{
    struct Case {
        std::vector<DWORD> offered;
        DWORD chosen; // 0: the back-end does not start
    };
    const Case cases[] = {{{24}, 0}, {{16, 24}, 16}, {{32, 16}, 32}, {{16, 32, 16}, 32}, {{}, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.chosen);
        hvn::d3d::FakeDirect3D7Script script;
        script.zBufferDepths = c.offered;
        IVRenderD3D7* render = Start(kRenderDirect3D7Hardware, script);
        EXPECT_EQ(render != nullptr, c.chosen != 0);
        if (render)
            EXPECT_EQ(D3D7Engine().zBufferFormat.dwRGBBitCount, c.chosen);
    }
}

TEST_F(BackEndD3D7, DirectXBefore6IsRefused)
{
    screen.directX6 = false;
    // The fixture has already installed the screen with DirectX 6 present, so the changed
    // description is installed again before the start.
    hvn::d3d::InstallMemoryDirectDraw(screen);
    EXPECT_EQ(Start(kRenderDirect3D7Hardware), nullptr);
    // After a refusal the engine keeps no DirectDraw object, so a later start begins from nothing.
    EXPECT_EQ(D3D7Engine().directDraw, nullptr);
}

// A far line gets z 0.999999, a little under the 1 that the depth buffer is cleared to. It
// therefore passes a less-or-equal test on untouched background and loses to nearly anything
// drawn. At exactly 0 a near line lies in front of the scene.
TEST_F(BackEndD3D7, FarLinesSitJustBeforeTheClearedDepthNearOnesOnTheNearPlane)
{
    IVRenderD3D7* render = Start(kRenderDirect3D7Hardware);
    ASSERT_NE(render, nullptr);
    for (bool nearPlane : {false, true}) {
        hvn::d3d::ClearFakeDirect3D9Log();
        const Vec3 colour{1.f, 0.5f, 0.f};
        render->DrawLine2D(-1, -1, 1, 1, &colour, nearPlane);
        EXPECT_EQ(Calls("DrawPrimitive7"), std::vector<std::string>{"DrawPrimitive7 2 0x042 2 0"});
        const auto bytes = hvn::d3d::FakeDirect3D7LastVertices(render->GetDevice());
        // Two vertices of 16 bytes: three floats of position, then the packed colour. That puts
        // the first vertex's z at byte 8 and its colour at byte 12.
        ASSERT_EQ(bytes.size(), 32u);
        float z = -1.f;
        uint32_t argb = 0;
        std::memcpy(&z, bytes.data() + 8, 4);
        std::memcpy(&argb, bytes.data() + 12, 4);
        EXPECT_EQ(z, nearPlane ? 0.f : 0.999999f);
        // The colour {1, 0.5, 0} packs as alpha FF, red FF, green 80, blue 00. The caller gives no
        // alpha, so the line is opaque.
        EXPECT_EQ(argb, 0xFFFF8000u);
        EXPECT_EQ(Calls("SetRenderState 137"), std::vector<std::string>{"SetRenderState 137 0"}) << "unlit colours";
        EXPECT_EQ(Calls("SetTransform").size(), 8u) << "bias off, identities, restored, bias off";
    }
}

// The device reports bytes and the renderer gives kilobytes: 64 << 20 bytes / 1024 = 65536, and 1
// << 20 / 1024 = 1024. The non-local total comes from the script's default.
TEST_F(BackEndD3D7, VideoMemoryInKilobytes)
{
    hvn::d3d::FakeDirect3D7Script script;
    script.localTotal = 64u << 20;
    script.localFree = 1u << 20;
    IVRenderD3D7* render = Start(kRenderDirect3D7Hardware, script);
    ASSERT_NE(render, nullptr);
    float total = 0, free = 0;
    ASSERT_TRUE(render->GetLocalVideoMemory(&total, &free));
    EXPECT_EQ(total, 65536.f);
    EXPECT_EQ(free, 1024.f);
    ASSERT_TRUE(render->GetNonLocalVideoMemory(&total, &free));
    EXPECT_EQ(total, 524288.f);
    // The new script reaches the device already running, so no restart is needed to make the query
    // fail.
    script.videoMemoryResult = E_FAIL;
    hvn::d3d::SetFakeDirect3D7Script(script);
    // Set to a value no query gives, which shows that a failed query leaves the caller's variables
    // untouched.
    total = free = -1.f;
    EXPECT_FALSE(render->GetLocalVideoMemory(&total, &free));
    EXPECT_EQ(total, -1.f);
    EXPECT_EQ(free, -1.f);
}

// Adds a running hardware back-end and a visible window. The window lies at 20, 10, away from the
// screen's corner, so a picture presented without the window's offset would land in the wrong
// place and be noticed. Tests check render themselves, since a constructor cannot use a fatal
// assertion.
class SurfaceD3D7 : public BackEndD3D7 {
protected:
    SurfaceD3D7()
    {
        render = Start(kRenderDirect3D7Hardware);
        window = CreateWindowExW(0, WC_STATICW, L"view", WS_POPUP | WS_VISIBLE, 20, 10, 64, 32, nullptr, nullptr,
                                 nullptr, nullptr);
    }
    // Runs before the base destructor, so the window goes while the back-end is still up.
    ~SurfaceD3D7() override { DestroyWindow(window); }
    IVRenderD3D7* render = nullptr;
    HWND window = nullptr;
};

// Follows one red picture the whole way: buffers sized to the window, a clear between Attach and
// Detach, Present to the screen, and a copy read back from the surface.
TEST_F(SurfaceD3D7, APictureReachesTheScreenUnderItsWindowAndTheReadBackCopy)
{
    ASSERT_NE(render, nullptr);
    std::unique_ptr<IVDisplaySurfaceD3D7> surface(
        static_cast<IVDisplaySurfaceD3D7*>(CreateDisplaySurface(render, window)));
    hvn::d3d::ClearFakeDirect3D9Log();
    ASSERT_TRUE(surface->SetWindowRect({0, 0, 64, 32}, true, nullptr));
    ASSERT_TRUE(surface->IsUsable());
    EXPECT_EQ(Calls("SetViewport7"), std::vector<std::string>{"SetViewport7 0 0 64 32 0 1 -> 0x0"});

    CWnd wnd;
    wnd.Attach(window);
    CDC* dc = wnd.GetDC();
    ASSERT_TRUE(render->Attach(surface.get(), dc));
    surface->Clear(RGB(255, 0, 0), true, true);
    // RGB(255, 0, 0) is 0x000000FF with red in the low byte, while the device wants red high,
    // hence 0x00ff0000. Depth is cleared to 1 in the same call.
    EXPECT_EQ(Calls("Clear7").back(), "Clear7 1 0x3 0x00ff0000 1 0 -> 0x0");
    render->Detach();
    surface->Present(dc);
    wnd.ReleaseDC(dc);
    // Detached before the CWnd goes out of scope, because its destructor would destroy the window
    // that the fixture still owns.
    wnd.Detach();
    // Window pixel 5, 5 is screen pixel 25, 15. The mask drops the top byte, which carries no
    // colour. The next check reads column 84, the first one right of the window.
    EXPECT_EQ(hvn::d3d::MemoryDirectDrawScreenPixel(20 + 5, 10 + 5) & 0xFFFFFFu, 0xFF0000u);
    EXPECT_EQ(hvn::d3d::MemoryDirectDrawScreenPixel(20 + 64, 10 + 5) & 0xFFFFFFu, 0u) << "outside the window";

    auto copy = surface->CopyColorBuffer();
    copy->Capture();
    // The last pixel of the last row is read, where a wrong row length or an upside-down copy of a
    // partly filled picture would show first.
    EXPECT_EQ(PixelThroughCopy(*copy, 64, 32, 63, 31), RGB(255, 0, 0));
    EXPECT_THROW(IVColorBufferCopy_D3D7(nullptr), hvn::com::ComError);
}

TEST_F(SurfaceD3D7, SelectingTakesOnlyItsOwnSurfaces)
{
    ASSERT_NE(render, nullptr);
    // A surface made by the offscreen renderer has another type, and Attach has to turn it down
    // instead of casting it.
    std::unique_ptr<IVDisplaySurface> other(CreateDisplaySurface(AcquireOffscreenRenderer(), window));
    EXPECT_FALSE(render->Attach(other.get(), nullptr));
    render->Detach();
    ReleaseOffscreenRenderer();
    other.reset();
    // The right type is not enough: a surface without buffers is refused as well.
    IVDisplaySurfaceD3D7 unbuilt;
    EXPECT_FALSE(render->SelectSurface(&unbuilt, nullptr));
}

// Loss is worked out from the surfaces at each question and not remembered, so the answer returns
// to false once they are restored. GetDC restores the surface's own target but leaves the engine's
// initial pair lost.
TEST_F(SurfaceD3D7, LostSurfacesAreAskedEachTimeAndRestoredForAContext)
{
    ASSERT_NE(render, nullptr);
    IVDisplaySurfaceD3D7 surface;
    ASSERT_TRUE(surface.CreateBuffers(16, 16));
    EXPECT_FALSE(IsRenderDeviceLost());
    hvn::d3d::LoseMemoryDirectDrawSurfaces();
    EXPECT_TRUE(IsRenderDeviceLost());
    EXPECT_NE(surface.GetDC(), nullptr) << "the target is restored for it";
    EXPECT_TRUE(IsRenderDeviceLost()) << "the initial target is still lost";
    for (IDirectDrawSurface7* s : {D3D7Engine().initialTarget, D3D7Engine().initialZBuffer})
        s->Restore();
    EXPECT_FALSE(IsRenderDeviceLost());
}

// A 100 × 50 picture sits in a 128 × 64 texture, so its extents are 100 / 128 = 50 / 64 = 0.78125.
TEST_F(SurfaceD3D7, TexturesPadTheirRowsAndBlendOnlyWhenAsked)
{
    ASSERT_NE(render, nullptr);
    std::unique_ptr<IVTextureD3D7> texture(static_cast<IVTextureD3D7*>(CreateTexture(render)));
    EXPECT_FALSE(texture->Create(64, 32, kTextureCube));
    ASSERT_TRUE(texture->Create(100, 50, kTexture2D));
    EXPECT_FLOAT_EQ(texture->GetExtentU(), 0.78125f);
    EXPECT_FLOAT_EQ(texture->GetExtentV(), 0.78125f);
    std::vector<uint32_t> pixels(100 * 50, 0x80102030u);
    // The last pixel of the last row differs from the rest, so its repetition into the padding can
    // be told from a plain fill.
    pixels[100 * 49 + 99] = 0xFF0000FFu;
    ASSERT_TRUE(texture->UploadRGBA(pixels.data(), int(pixels.size()), {}));
    DDSURFACEDESC2 desc{};
    desc.dwSize = sizeof desc;
    ASSERT_EQ(texture->GetDeviceTexture()->Lock(nullptr, &desc, DDLOCK_WAIT, nullptr), DD_OK);
    // Rows are stepped by the lPitch that Lock returns, in bytes, since a surface's row may be
    // longer than its texels.
    const auto* row49 = reinterpret_cast<const uint32_t*>(static_cast<unsigned char*>(desc.lpSurface) + 49 * desc.lPitch);
    EXPECT_EQ(row49[0], 0x80102030u);
    // Columns 100 to 127 are padding; the last of them repeats source pixel 99. Row 50, below the
    // picture, stays zero.
    EXPECT_EQ(row49[127], 0xFF0000FFu);
    const auto* row50 = reinterpret_cast<const uint32_t*>(static_cast<unsigned char*>(desc.lpSurface) + 50 * desc.lPitch);
    EXPECT_EQ(row50[0], 0u);
    texture->GetDeviceTexture()->Unlock(nullptr);

    const Vec3 origin{0, 0, 0}, u{10, 0, 0}, v{0, 10, 0};
    struct Case {
        float alpha;
        bool blended;
    };
    // Alpha 1 leaves the blending state alone, while 0.5 sets it twice, once to turn it on and
    // once to turn it off.
    for (const Case c : {Case{1.f, false}, Case{0.5f, true}}) {
        SCOPED_TRACE(c.alpha);
        hvn::d3d::ClearFakeDirect3D9Log();
        render->DrawTexturedRect(&origin, &u, &v, texture.get(), 1, 1, 1, c.alpha, false);
        EXPECT_EQ(Calls("DrawPrimitive7"), std::vector<std::string>{"DrawPrimitive7 5 0x1e2 4 0"});
        EXPECT_EQ(Calls("SetRenderState 27").size(), c.blended ? 2u : 0u) << "blending on, then off by the end";
        EXPECT_EQ(Calls("SetTexture7").back(), "SetTexture7 0 null");
        const auto bytes = hvn::d3d::FakeDirect3D7LastVertices(render->GetDevice());
        ASSERT_EQ(bytes.size(), 4u * 32u);
        float tu = 0, tv = 0;
        // Vertices take 32 bytes with the texture coordinates in the last eight, so the fourth
        // starts its pair at 3 × 32 + 24 = 120. It must carry the extents and not 1, or the
        // padding would be drawn too.
        std::memcpy(&tu, bytes.data() + 3 * 32 + 24, 4);
        std::memcpy(&tv, bytes.data() + 3 * 32 + 28, 4);
        EXPECT_FLOAT_EQ(tu, 0.78125f);
        EXPECT_FLOAT_EQ(tv, 0.78125f);
    }
}

// The format is chosen again for each new device, whatever address it has: a device whose
// format keeps blue high gets its texels swapped, and one without a usable format none.
TEST_F(BackEndD3D7, EachDeviceChoosesItsOwnTextureFormat)
{
    // Red has the low byte here and blue the third, so 0x80102030 has to be stored as 0x80302010;
    // alpha and green keep their places.
    const DDPIXELFORMAT swapped{sizeof(DDPIXELFORMAT), DDPF_RGB | DDPF_ALPHAPIXELS, 0, 32, 0x000000FF, 0x0000FF00,
                                0x00FF0000, 0xFF000000};
    // The colour masks are the usual ones but there is no alpha, and that alone makes Create
    // refuse.
    const DDPIXELFORMAT noAlpha{sizeof(DDPIXELFORMAT), DDPF_RGB, 0, 32, 0x00FF0000, 0x0000FF00, 0x000000FF, 0};
    struct Case {
        std::vector<DDPIXELFORMAT> formats;
        bool created;
        uint32_t texel;
    };
    const Case cases[] = {
        {{swapped}, true, 0x80302010u},
        {hvn::d3d::FakeDirect3D7Script{}.textureFormats, true, 0x80102030u},
        {{noAlpha}, false, 0},
    };
    // The second round puts the swapped format right after the refused one, a change the first
    // round does not contain. A choice kept from an earlier device would show there.
    for (int round = 0; round < 2; ++round)
        for (const Case& c : cases) {
            SCOPED_TRACE(c.texel);
            hvn::d3d::FakeDirect3D7Script script;
            script.textureFormats = c.formats;
            ASSERT_NE(Start(kRenderDirect3D7Hardware, script), nullptr);
            // Declared inside the loop so that the texture is gone before the next Start tears its
            // device down.
            IVTextureD3D7 texture;
            ASSERT_EQ(texture.Create(4, 4, kTexture2D), c.created);
            if (!c.created)
                continue;
            const std::vector<uint32_t> pixels(16, 0x80102030u);
            ASSERT_TRUE(texture.UploadRGBA(pixels.data(), 16, {}));
            DDSURFACEDESC2 desc{};
            desc.dwSize = sizeof desc;
            ASSERT_EQ(texture.GetDeviceTexture()->Lock(nullptr, &desc, DDLOCK_WAIT, nullptr), DD_OK);
            EXPECT_EQ(*static_cast<const uint32_t*>(desc.lpSurface), c.texel);
            texture.GetDeviceTexture()->Unlock(nullptr);
        }
}

} // namespace
