// The OpenGL engine on Mesa: multisample negotiation and the option word, extension tokens,
// contexts and formats per kind of device context, the probe context, buffer-object probing.
#include <GL/gl.h>

#include <cstdint>

#include <gtest/gtest.h>

#include "GlTestSupport.h"
#include "platform/gl/Wgl.h"
#include "platform/win/gdi/Gdi.h"
#include "render/RenderFactory.h"
#include "render/gl/OGLEngine.h"
#include "render/gl/RenderOGL.h"

// Mesa's software driver loses a block each time a multisampled context is deleted (also in
// a plain EGL program); its own allocations are no fault of the engine.
extern "C" __attribute__((visibility("default"))) const char* __lsan_default_suppressions()
{
    // LeakSanitizer looks this function up by name, hence the C linkage and default visibility;
    // the pattern drops leaks that have a frame in a module of that name.
    return "leak:swrast_dri.so\n";
}

namespace {

using gltest::GlRig;

// The option word and the driver's multisample switch go in; the sample count and the rewritten
// option word come out, with zero samples meaning no multisampling.
struct SampleCase {
    uint32_t options;
    bool driverMultisample;
    int samples;
    uint32_t optionsAfter;
};

TEST(OGLEngine, GrantedSamplesMoveTheOptionBit)
{
    const SampleCase cases[] = {
        {0x80, true, 4, 0x40},     // 8 asked, 4 granted
        {0x100, true, 4, 0x40},    // 16 tries 16, 8, then 4
        {0x40, true, 4, 0x40},     // granted as asked
        {0x80 | 0x8, false, 0, 0x8}, // no WGL_ARB_multisample: none, the sample bit goes
        {0, true, 0, 0},           // none asked
    };
    for (const SampleCase& c : cases) {
        // Driver settings and options have to be in place before the back-end is selected, because
        // the samples are already settled when the selection returns.
        gltest::ResetDriver();
        hvn::win::WglDriverOptions driver;
        driver.multisample = c.driverMultisample;
        hvn::win::SetWglDriverOptions(driver);
        SetRenderOption(true, c.options);
        ASSERT_NE(SelectRenderBackEnd(kRenderOpenGLBufferObjects), nullptr) << c.options;
        COGLEngine& engine = COGLEngine::Get();
        EXPECT_EQ(engine.GetSampleCount(), c.samples) << c.options;
        EXPECT_EQ(engine.IsMultisampling(), c.samples > 0) << c.options;
        // The sample bit alone is rewritten: 0x88 without multisampling loses 0x80 and keeps 0x8,
        // while 0x100 turns into 0x40 for the four samples granted.
        EXPECT_EQ(GetRenderOptions(), c.optionsAfter) << c.options;
        // glGetIntegerv writes nothing when it fails, so the -1 keeps a failed query from passing
        // as zero samples.
        GLint samples = -1;
        glGetIntegerv(GL_SAMPLES, &samples);
        EXPECT_EQ(samples, c.samples) << c.options;
        ShutdownRenderBackEnd();
    }
    gltest::ResetDriver();
}

struct TokenCase {
    const char* list;
    const char* name;
    bool found;
};

TEST(OGLEngine, ExtensionsAreWholeTokens)
{
    // In the first row the name is the start of one token and extends the other, so a plain
    // substring search would find it although neither token equals it. The last rows set the
    // limits: an empty or null list holds nothing, and an empty name is not found in a filled
    // list.
    const TokenCase cases[] = {
        {"GL_EXT_bgrax GL_EXT_bgr", "GL_EXT_bgra", false},
        {"GL_ARB_x   GL_EXT_bgra", "GL_EXT_bgra", true},
        {"GL_EXT_bgra", "GL_EXT_bgra", true},
        {" GL_EXT_bgra ", "GL_EXT_bgra", true},
        {"", "GL_EXT_bgra", false},
        {nullptr, "GL_EXT_bgra", false},
        {"GL_EXT_bgra", "", false},
    };
    for (const TokenCase& c : cases)
        EXPECT_EQ(ExtensionListHas(c.list, c.name), c.found) << (c.list ? c.list : "(null)") << " / " << c.name;

    GlRig rig;
    ASSERT_NE(rig.render, nullptr);
    COGLEngine& engine = COGLEngine::Get();
    EXPECT_TRUE(engine.HasBGRA());
    EXPECT_TRUE(engine.HasCubeMapTextures());
    EXPECT_TRUE(engine.HasExtension("GL_ARB_vertex_buffer_object"));
    // This name is the start of GL_EXT_bgra, so a prefix match on the driver's list would answer
    // yes here.
    EXPECT_FALSE(engine.HasExtension("GL_EXT_bgr"));
    EXPECT_FALSE(engine.IsVendorNvidia());
}

TEST(OGLEngine, MemoryContextsShareTheirOwnFormatAndContext)
{
    GlRig rig;
    ASSERT_NE(rig.render, nullptr);
    COGLEngine& engine = COGLEngine::Get();
    // The sizes differ so that a context tied to the bitmap's dimensions could not pass for a
    // shared one.
    gltest::MemoryDib first(16, 8), second(32, 4);
    ASSERT_EQ(engine.MakeCurrentOn(first.dc), 1);
    const HGLRC bitmapContext = engine.GetBitmapContext();
    ASSERT_NE(bitmapContext, nullptr);
    EXPECT_NE(bitmapContext, engine.GetWindowContext());
    EXPECT_EQ(wglGetCurrentContext(), bitmapContext);
    const int format = engine.GetFormatIndex(true);
    EXPECT_NE(format, 0);
    EXPECT_NE(format, engine.GetFormatIndex(false));
    EXPECT_EQ(GetPixelFormat(first.dc), format);
    PIXELFORMATDESCRIPTOR d{};
    ASSERT_GT(DescribePixelFormat(first.dc, format, sizeof d, &d), 0);
    EXPECT_TRUE(d.dwFlags & PFD_DRAW_TO_BITMAP);
    EXPECT_GE(d.cDepthBits, 24);

    // WGL takes a context only on a device context with a matching pixel format, so the second
    // bitmap must get the first one's format before it can share the context.
    ASSERT_EQ(engine.MakeCurrentOn(second.dc), 1);
    EXPECT_EQ(wglGetCurrentContext(), bitmapContext);
    EXPECT_EQ(engine.GetBitmapContext(), bitmapContext);
    EXPECT_EQ(GetPixelFormat(second.dc), format);
    // The bitmaps are destroyed before the rig, so no context may stay current on one of their
    // device contexts.
    wglMakeCurrent(nullptr, nullptr);
}

TEST(OGLEngine, EnsureCurrentContextKeepsAViewsContext)
{
    GlRig rig;
    ASSERT_NE(rig.render, nullptr);
    COGLEngine& engine = COGLEngine::Get();
    // The rig's view is current.
    const HGLRC view = wglGetCurrentContext();
    const HDC viewDC = wglGetCurrentDC();
    ASSERT_NE(view, nullptr);
    // The result is 0 when a context was already current, which is then left alone, and 1 when the
    // engine had to make its own window context current.
    EXPECT_EQ(engine.EnsureCurrentContext(), 0);
    EXPECT_EQ(wglGetCurrentContext(), view);
    EXPECT_EQ(wglGetCurrentDC(), viewDC);

    rig.render->ReleaseSurface();
    ASSERT_EQ(wglGetCurrentContext(), nullptr);
    EXPECT_EQ(engine.EnsureCurrentContext(), 1);
    EXPECT_EQ(wglGetCurrentContext(), engine.GetWindowContext());
    EXPECT_NE(engine.GetProbeWindow(), nullptr);
    // The context made current by the call before now counts as the existing one.
    EXPECT_EQ(engine.EnsureCurrentContext(), 0);
    wglMakeCurrent(nullptr, nullptr);
}

TEST(OGLEngine, WithoutBufferObjectsTheBufferIdStillRenders)
{
    gltest::ResetDriver();
    hvn::win::WglDriverOptions driver;
    driver.bufferObjects = false;
    hvn::win::SetWglDriverOptions(driver);
    GlRig rig(kRenderOpenGLBufferObjects, false);
    ASSERT_NE(rig.render, nullptr);
    EXPECT_EQ(rig.render->GetTypeId(), kRenderOpenGLBufferObjects);
    EXPECT_FALSE(COGLEngine::Get().BufferObjectsUsable());
    // Every batch format falls back to client memory: no buffer name, nothing created, but a
    // pointer to draw from.
    for (int f = 0; f < kOGLBatchFormats; ++f) {
        OGLBatchBuffer& batch = rig.render->GetBatch(OGLBatchFormat(f));
        EXPECT_EQ(batch.name, 0u) << f;
        EXPECT_FALSE(batch.created) << f;
        EXPECT_NE(batch.client, nullptr) << f;
    }
    GlRig::FlatQuad(0, 0, 20, 20, 0, RGB(255, 0, 0));
    EXPECT_EQ(GlRig::Pixel(10, 10), RGB(255, 0, 0));
}

TEST(OGLEngine, BufferObjectsAreProbedAgainForEachNewContext)
{
    {
        // The inner scope destroys the first rig, and its context with it, before the probe is
        // asked again.
        GlRig rig;
        ASSERT_NE(rig.render, nullptr);
        EXPECT_TRUE(COGLEngine::Get().BufferObjectsUsable());
        const OGLBatchBuffer& batch = rig.render->GetBatch(kOGLBatchPNC);
        EXPECT_TRUE(batch.created);
        EXPECT_EQ(batch.stride, 28u);
        // A buffer name counts as a buffer only once it has been bound, so this shows more than a
        // reserved number.
        EXPECT_TRUE(OGLBufferObjects().IsBuffer(batch.name));
    }
    // Torn down with its context, the probe forgets the entry points.
    EXPECT_FALSE(COGLEngine::Get().BufferObjectsUsable());
    GlRig again(kRenderOpenGLVertexArrays);
    ASSERT_NE(again.render, nullptr);
    EXPECT_TRUE(COGLEngine::Get().BufferObjectsUsable());
    EXPECT_TRUE(again.render->GetBatch(kOGLBatchP).created);
}

TEST(OGLEngine, AFailedContextFailsTheBackEnd)
{
    gltest::ResetDriver();
    // Just one context creation fails, which lets the second selection below succeed without
    // touching the driver again.
    hvn::win::FailNextGlContexts(1);
    EXPECT_EQ(SelectRenderBackEnd(kRenderOpenGLGeneric), nullptr);
    EXPECT_EQ(GetRenderBackEndType(), 0);
    EXPECT_EQ(wglGetCurrentContext(), nullptr);
    // Shutting down must also work after a selection that failed, and must leave nothing behind
    // that blocks the next one.
    ShutdownRenderBackEnd();
    // The next attempt starts.
    EXPECT_NE(SelectRenderBackEnd(kRenderOpenGLGeneric), nullptr);
    EXPECT_EQ(GetRenderBackEndType(), kRenderOpenGLGeneric);
    ShutdownRenderBackEnd();
    gltest::ResetDriver();
}

} // namespace
