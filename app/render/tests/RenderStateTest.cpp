// The renderer's shared state: clip-plane table, materials, textures, render and light
// modes, surface brackets, and restoring a state record by parts with only the calls needed.
#include <cstring>
#include <map>
#include <string>

#include <gtest/gtest.h>

#include "render/Render.h"
#include "render/Texture.h"
#include "render/soft/RenderSoft.h"

namespace {

// Counts every device operation the base state calls, by name.
class CountingRender : public IVRenderSoft {
public:
    // Reading with [] adds an entry with a zero count, which leaves Total() unchanged.
    std::map<std::string, int> calls;
    // SelectSurface returns this, so a test can make the selection fail.
    bool selectAnswer = true;
    IVDisplaySurface* selected = nullptr;

    int Total() const
    {
        int total = 0;
        for (const auto& [name, count] : calls)
            total += count;
        return total;
    }
    bool SelectSurface(IVDisplaySurface* surface, CDC*) override
    {
        ++calls["SelectSurface"];
        selected = surface;
        return selectAnswer;
    }
    // The returned value is the running count, so 1 for the first release.
    int ReleaseSurface() override { return ++calls["ReleaseSurface"]; }
    // This and the four overrides after it only count and do not call the base, so a test sees
    // when the shared state asks for an operation without it being carried out.
    void ApplyFaceMode() override { ++calls["ApplyFaceMode"]; }
    void ApplyLightingSwitch() override { ++calls["ApplyLightingSwitch"]; }
    void ApplyFrontMaterial() override { ++calls["ApplyFrontMaterial"]; }
    void ApplyBackMaterial() override { ++calls["ApplyBackMaterial"]; }
    void ApplyLights() override { ++calls["ApplyLights"]; }
    // Forwards to IVRender directly, past the software renderer, so a CountingTexture can be bound
    // here although it is no software texture.
    bool SetTexture(IVTexture* texture) override
    {
        ++calls["SetTexture"];
        return IVRender::SetTexture(texture);
    }
    // Counted before forwarding, so a call the table refuses is counted too.
    bool SetClipPlane(unsigned i, float a, float b, float c, float d) override
    {
        ++calls["SetClipPlane"];
        return IVRender::SetClipPlane(i, a, b, c, d);
    }
    bool EnableClipPlane(unsigned i, bool on) override
    {
        ++calls["EnableClipPlane"];
        return IVRender::EnableClipPlane(i, on);
    }
    void SetWorldMatrix(const float m[16]) override
    {
        ++calls["SetWorldMatrix"];
        IVRender::SetWorldMatrix(m);
    }
    void SetViewMatrix(const float m[16]) override
    {
        ++calls["SetViewMatrix"];
        IVRender::SetViewMatrix(m);
    }
    void SetProjectionMatrix(const float m[16]) override
    {
        ++calls["SetProjectionMatrix"];
        IVRender::SetProjectionMatrix(m);
    }
};

class CountingTexture : public IVTexture {
public:
    int binds = 0, unbinds = 0;
    void Bind() override { ++binds; }
    void Unbind() override { ++unbinds; }
};

bool SameBits(const IVMaterial& a, const IVMaterial& b)
{
    // Compares bytes, which is stricter than comparing floats: 0.f and -0.f would differ.
    return std::memcmp(&a, &b, sizeof a) == 0;
}

TEST(RenderState, ConstructionGivesIdentityMatricesAndDefaultMaterials)
{
    IVRenderSoft render;
    for (const D3DMATRIX* m : {&render.world, &render.view, &render.projection})
        for (int r = 0; r < 4; ++r)
            for (int c = 0; c < 4; ++c)
                EXPECT_EQ(m->m[r][c], r == c ? 1.f : 0.f);
    EXPECT_TRUE(SameBits(render.frontMaterial, IVMaterial{}));
    EXPECT_FLOAT_EQ(render.frontMaterial.diffuse.g, 0.75f);
    EXPECT_FLOAT_EQ(render.headLight.specular[2], 1.f);
    EXPECT_EQ(render.GetTypeId(), kRenderSoftware);
    EXPECT_EQ(render.GetTexture(), nullptr);
    EXPECT_FALSE(render.GetRenderModeFlag());
}

// The table is empty until GetClipPlaneCount() is first called, so set, enable and get are all
// refused before that, even for index 0.
TEST(RenderState, ClipPlaneTableIsSizedOnFirstCountAndRefusesIndicesBeyondIt)
{
    IVRenderSoft render;
    EXPECT_FALSE(render.SetClipPlane(0, 1, 0, 0, 0));
    EXPECT_FALSE(render.EnableClipPlane(0, true));
    // A marker value: a refused GetClipPlane must leave the caller's variable untouched.
    float a = 7.f;
    EXPECT_FALSE(render.GetClipPlane(0, &a, nullptr, nullptr, nullptr));
    EXPECT_EQ(a, 7.f);

    // This call creates the table. With six planes the valid indices are 0 to 5, so 5 is accepted
    // below and 6 refused.
    EXPECT_EQ(render.GetClipPlaneCount(), 6);
    EXPECT_TRUE(render.SetClipPlane(5, 1.f, 2.f, 3.f, 4.f));
    EXPECT_FALSE(render.SetClipPlane(6, 1.f, 2.f, 3.f, 4.f));
    EXPECT_FALSE(render.IsClipPlaneEnabled(5));
    EXPECT_TRUE(render.EnableClipPlane(5, true));
    EXPECT_TRUE(render.IsClipPlaneEnabled(5));
    EXPECT_FALSE(render.IsClipPlaneEnabled(6));
    // Switching a plane off keeps its coefficients.
    EXPECT_TRUE(render.EnableClipPlane(5, false));
    float b = 0, c = 0, d = 0;
    ASSERT_TRUE(render.GetClipPlane(5, &a, &b, &c, &d));
    EXPECT_EQ(a, 1.f);
    EXPECT_EQ(b, 2.f);
    EXPECT_EQ(c, 3.f);
    EXPECT_EQ(d, 4.f);
    // Counting again must not resize the table or change the answer.
    EXPECT_EQ(render.GetClipPlaneCount(), 6);

    // A back-end offering none has an empty table that refuses everything.
    IVRender none;
    EXPECT_EQ(none.GetClipPlaneCount(), 0);
    EXPECT_FALSE(none.SetClipPlane(0, 0, 0, 1, 0));
}

TEST(RenderState, MaterialsFromPackedColoursAndBackFollowingFront)
{
    CountingRender render;
    // The packed form has red in the low byte: 0x33 / 255 gives 0.2 for red. Diffuse and ambient
    // take the colour, while specular red is 0.5 here and so does not follow it.
    render.SetMaterialColor(0x80FF0033u); // alpha 0x80, blue 0xFF, red 0x33
    EXPECT_FLOAT_EQ(render.frontMaterial.diffuse.r, 0x33 / 255.f);
    EXPECT_FLOAT_EQ(render.frontMaterial.diffuse.g, 0.f);
    EXPECT_FLOAT_EQ(render.frontMaterial.ambient.b, 1.f);
    EXPECT_FLOAT_EQ(render.frontMaterial.diffuse.a, 0x80 / 255.f);
    EXPECT_FLOAT_EQ(render.frontMaterial.specular.r, 0.5f);
    EXPECT_FLOAT_EQ(render.frontMaterial.shininess, 20.f);
    EXPECT_EQ(render.calls["ApplyFrontMaterial"], 1);

    render.SetBackMaterialColor(0xFF00FF00u);
    EXPECT_FLOAT_EQ(render.backMaterial.diffuse.g, 1.f);
    EXPECT_FLOAT_EQ(render.backMaterial.diffuse.r, 0.f);

    // With this flag set the colour passed in is ignored and the front material is copied. The
    // back material is still applied, which makes the second ApplyBackMaterial call counted below.
    render.backFollowsFront = true;
    render.SetBackMaterialColor(0xFF00FF00u);
    EXPECT_TRUE(SameBits(render.backMaterial, render.frontMaterial));
    EXPECT_EQ(render.calls["ApplyBackMaterial"], 2);
}

TEST(RenderState, TextureIsBoundOnlyWhenItChanges)
{
    IVRender render; // the shared state: the software renderer binds software textures only
    CountingTexture first, second;
    EXPECT_TRUE(render.SetTexture(&first));
    // Setting the same pointer again succeeds without a second Bind, so binds stays at 1.
    EXPECT_TRUE(render.SetTexture(&first));
    EXPECT_EQ(first.binds, 1);
    // A change unbinds the old texture and binds the new one. Setting null later only unbinds.
    EXPECT_TRUE(render.SetTexture(&second));
    EXPECT_EQ(first.unbinds, 1);
    EXPECT_EQ(second.binds, 1);
    EXPECT_TRUE(render.SetTexture(nullptr));
    EXPECT_EQ(second.unbinds, 1);
    EXPECT_EQ(render.GetTexture(), nullptr);
}

TEST(RenderState, RenderModeLightModeAndLightSwitches)
{
    CountingRender render;
    // Both setters return the pair they replace: first the initial {false, 0}, then {true, 2} from
    // the exchange.
    RenderMode previous = render.SetRenderMode(true, 2);
    EXPECT_FALSE(previous.flag);
    EXPECT_EQ(previous.value, 0);
    previous = render.ExchangeRenderMode({false, 1});
    EXPECT_TRUE(previous.flag);
    EXPECT_EQ(previous.value, 2);
    EXPECT_EQ(render.GetRenderModeValue(), 1);
    EXPECT_EQ(render.Total(), 0); // the pair is only stored

    // The software renderer stores the light mode without applying it; the base applies.
    render.SetLightMode(true, 0.25f);
    EXPECT_TRUE(render.GetLightModeFlag());
    EXPECT_EQ(render.GetLightModeParameter(), 0.25f);
    EXPECT_EQ(render.calls["ApplyLights"], 0);
    class Base : public IVRender {
    public:
        int applied = 0;
        void ApplyLights() override { ++applied; }
    } base;
    base.SetLightMode(true, 1.f);
    EXPECT_EQ(base.applied, 1);

    // The return value is the previous setting, not success: false before the first call, true
    // before the second.
    EXPECT_FALSE(render.SetCounterLightSpecular(true));
    EXPECT_TRUE(render.SetCounterLightSpecular(false));
    render.SetAmbientLight(1.f, 0.5f, 0.f);
    EXPECT_EQ(render.ambient[1], 0.5f);
    // Red 1.0 becomes 0xFF in bits 16 to 23, green 0.5 becomes 127.5, rounded to 0x80, and blue is
    // 0. Packed material colours use the opposite order, with red low.
    EXPECT_EQ(render.ambientColour, 0x00FF8000u); // the Direct3D form, red high
    // Two specular switches and one ambient change, each applied once. SetLightMode above added
    // nothing.
    EXPECT_EQ(render.calls["ApplyLights"], 3);
}

TEST(RenderState, AttachSelectsTheSurfaceAndDetachReleasesIt)
{
    CountingRender render;
    auto* surface = reinterpret_cast<IVDisplaySurface*>(&render); // never dereferenced
    // Attach is expected to hand back this failure yet still remember the surface, so Detach has
    // something to release and clear.
    render.selectAnswer = false;
    EXPECT_FALSE(render.Attach(surface, nullptr));
    EXPECT_EQ(render.selected, surface);
    EXPECT_EQ(render.GetSurface(), surface);
    render.Detach();
    EXPECT_EQ(render.calls["ReleaseSurface"], 1);
    EXPECT_EQ(render.GetSurface(), nullptr);
}

TEST(RenderState, RestoringARecordJustTakenCallsNothing)
{
    CountingRender render;
    // Creates the plane table. Without it the next two calls would be refused and the record would
    // hold no changed plane.
    render.GetClipPlaneCount();
    render.SetClipPlane(1, 0, 0, 1, -2);
    render.EnableClipPlane(1, true);
    CountingTexture texture;
    render.SetTexture(&texture);
    render.SetMaterialColor(0xFF102030u);
    // Drops the calls made by the setup, so Total() below counts only what restoring does.
    render.calls.clear();

    IVRenderState state;
    render.GetState(state);
    render.RestoreState(state);
    EXPECT_EQ(render.Total(), 0);
    render.RestoreState(state, kRestoreTexture);
    EXPECT_EQ(render.Total(), 0);
    // The one bind is from the setup; restoring the texture already set must not bind it again.
    EXPECT_EQ(texture.binds, 1);
}

TEST(RenderState, RestoringByPartsPutsBackOnlyTheChosenChangedParts)
{
    CountingRender render;
    render.GetClipPlaneCount();
    CountingTexture texture;
    IVRenderState state;
    // Taken before any change, so the record holds the defaults, with no texture and all planes
    // off.
    render.GetState(state);

    // Change something of every part.
    float m[16] = {};
    // Only the view matrix is changed, so restoring the matrices must leave world and projection
    // alone.
    m[0] = m[5] = m[10] = m[15] = 2.f;
    render.SetViewMatrix(m);
    render.twoSided = true;
    render.SetClipPlane(2, 1, 0, 0, 0);
    render.EnableClipPlane(2, true);
    render.SetMaterialColor(0xFF0000FFu);
    render.SetBackMaterialColor(0xFF00FF00u);
    render.SetTexture(&texture);
    render.SetAmbientLight(0.2f, 0.2f, 0.2f);
    // Written straight to the field, as are twoSided and lighting, so no setter is called.
    // Restoring has to find the change by comparing values with the record.
    render.headLight.diffuse[0] = 0.5f;
    render.lighting = true;
    render.calls.clear();

    // The cases run in order on one render and build on each other: each part is still changed
    // when its turn comes, and by kRestoreAll nothing is left to do. For clip planes, only plane 2
    // of the six differs, hence one call of each kind.
    const struct {
        unsigned parts;
        std::map<std::string, int> calls;
    } cases[] = {
        {kRestoreTexture, {{"SetTexture", 1}}},
        {kRestoreFaceFlags, {{"ApplyFaceMode", 1}}},
        {kRestoreMatrices, {{"SetViewMatrix", 1}}},
        {kRestoreClipPlanes, {{"SetClipPlane", 1}, {"EnableClipPlane", 1}}},
        {kRestoreFrontMaterial | kRestoreBackMaterial, {{"ApplyFrontMaterial", 1}, {"ApplyBackMaterial", 1}}},
        {kRestoreLights, {{"ApplyLights", 2}, {"ApplyLightingSwitch", 1}}},
        {0x10, {}}, // not a part
        {kRestoreAll, {}}, // everything is back already
    };
    for (const auto& c : cases) {
        render.calls.clear();
        render.RestoreState(state, c.parts);
        std::map<std::string, int> made;
        for (const auto& [name, count] : render.calls)
            if (count)
                made[name] = count;
        EXPECT_EQ(made, c.calls) << std::hex << c.parts;
    }
    // The record had no texture, so restoring it unbinds the one set above, once.
    EXPECT_EQ(texture.unbinds, 1);
    EXPECT_FALSE(render.twoSided);
    EXPECT_EQ(render.view.m[0][0], 1.f);
    EXPECT_FALSE(render.IsClipPlaneEnabled(2));
    EXPECT_TRUE(SameBits(render.frontMaterial, IVMaterial{}));
    EXPECT_EQ(render.ambient[0], 0.f);
    EXPECT_EQ(render.headLight.diffuse[0], 1.f);
    EXPECT_FALSE(render.lighting);
}

} // namespace
