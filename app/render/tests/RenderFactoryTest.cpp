// Stream requests reach the stub that made the render; the off-screen renderer is counted;
// teardown leaves nothing; each of a stub's seven creators makes its own format.
#include <memory>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "RenderTestSupport.h"
#include "platform/d3d/D3D9.h"
#include "platform/d3d/DDraw.h"
#include "platform/gl/Wgl.h"
#include "render/RenderFactory.h"
#include "render/soft/RenderSoft.h"
#include "render/soft/StreamSoft.h"

using namespace rendertest;

namespace {

// Answers every stream request with a stream of its format and remembers who asked.
class RecordingStub : public IIVRenderFactoryStub {
public:
    explicit RecordingStub(int* requests) : m_requests(requests) {}
    bool Init(int typeId) override
    {
        m_render = std::make_unique<RecordingRender>();
        return typeId != 0;
    }
    IIVVertexStream<IVVertexP>* CreateVertexStream(VertexFormatTag<IVVertexP>, bool dynamic, bool) override
    {
        ++*m_requests;
        return dynamic ? new IVVertexStreamDynamicD3D9<IVVertexP, false>(static_cast<IVRenderD3DBase*>(m_render.get()))
                       : nullptr;
    }

    void SetOption(uint32_t bits, bool on) override { options.push_back({bits, on}); }
    bool IsDeviceLost() override { return lost; }

    std::vector<std::pair<uint32_t, bool>> options;
    bool lost = false;

private:
    int* m_requests;
};

class RenderFactory : public ::testing::Test {
protected:
    ~RenderFactory() override { TeardownRenderBackEnds(); }
};

TEST_F(RenderFactory, ARenderNoRegisteredStubOwnsIsServedByTheCurrentStub)
{
    int requests = 0;
    auto stub = std::make_unique<RecordingStub>(&requests);
    ASSERT_TRUE(stub->Init(8));
    IVRender* viewRender = stub->GetRender();
    SetCurrentRenderFactoryStub(std::move(stub));

    std::unique_ptr<IIVVertexStream<IVVertexP>> stream(CreateVertexStream<IVVertexP>(viewRender, true, false));
    EXPECT_NE(stream, nullptr);
    EXPECT_EQ(requests, 1);
    // Any unknown render goes there as well; the base stub has no streams of other formats.
    EXPECT_EQ(CreateVertexStream<IVVertexPN>(nullptr, true, false), nullptr);

    // The off-screen render belongs to its registered stub, which makes software streams.
    IVRender* offscreen = AcquireOffscreenRenderer();
    ASSERT_NE(offscreen, nullptr);
    EXPECT_EQ(offscreen->GetTypeId(), kRenderSoftware);
    EXPECT_EQ(GetRenderFactoryStub(offscreen), GetOffscreenRenderFactoryStub());
    std::unique_ptr<IIVVertexStream<IVVertexP>> software(CreateVertexStream<IVVertexP>(offscreen, true, false));
    EXPECT_NE(dynamic_cast<IVVertexStreamSoftware<IVVertexP>*>(software.get()), nullptr);
    EXPECT_EQ(requests, 1);
    ReleaseOffscreenRenderer();
}

TEST_F(RenderFactory, OffscreenRendererSurvivesOneOfTwoReleasesAndTeardownEmpties)
{
    IVRender* first = AcquireOffscreenRenderer();
    IVRender* second = AcquireOffscreenRenderer();
    EXPECT_EQ(first, second);
    EXPECT_EQ(OffscreenRenderFactoryStubCount(), 1u);
    ReleaseOffscreenRenderer();
    ASSERT_NE(GetOffscreenRenderFactoryStub(), nullptr);
    EXPECT_EQ(GetOffscreenRenderFactoryStub()->GetRender(), first);
    ReleaseOffscreenRenderer();
    EXPECT_EQ(GetOffscreenRenderFactoryStub(), nullptr);
    EXPECT_EQ(OffscreenRenderFactoryStubCount(), 0u);
    ReleaseOffscreenRenderer(); // one release too many changes nothing

    int requests = 0;
    SetCurrentRenderFactoryStub(std::make_unique<RecordingStub>(&requests));
    AcquireOffscreenRenderer();
    TeardownRenderBackEnds();
    EXPECT_EQ(GetCurrentRenderFactoryStub(), nullptr);
    EXPECT_EQ(GetOffscreenRenderFactoryStub(), nullptr);
    EXPECT_EQ(OffscreenRenderFactoryStubCount(), 0u);
    // After teardown a new acquisition starts from nothing again.
    EXPECT_NE(AcquireOffscreenRenderer(), nullptr);
    EXPECT_EQ(OffscreenRenderFactoryStubCount(), 1u);
}

TEST_F(RenderFactory, SelectingByTypeId)
{
    IVRender* soft = SelectRenderBackEnd(kRenderSoftware);
    ASSERT_NE(soft, nullptr);
    EXPECT_TRUE(IsSoftwareRenderBackEnd());
    EXPECT_EQ(GetRenderBackEndType(), kRenderSoftware);
    EXPECT_EQ(soft->GetClipPlaneCount(), 6);
    // The current id again: the same renderer, its state untouched.
    soft->SetMaterialColor(0xFF0000FFu);
    EXPECT_EQ(SelectRenderBackEnd(kRenderSoftware), soft);
    EXPECT_FLOAT_EQ(soft->frontMaterial.diffuse.r, 1.f);

    // "Software DirectDraw" is the software renderer reporting 1, so selecting 2 again
    // makes a fresh one.
    IVRender* direct = SelectRenderBackEnd(kRenderSoftwareDirectDraw);
    ASSERT_NE(direct, nullptr);
    EXPECT_EQ(direct->GetTypeId(), kRenderSoftware);
    direct->SetMaterialColor(0xFF0000FFu);
    IVRender* again = SelectRenderBackEnd(kRenderSoftwareDirectDraw);
    ASSERT_NE(again, nullptr);
    EXPECT_FLOAT_EQ(again->frontMaterial.diffuse.r, 0.75f);

    // Ids that select nothing leave no back-end behind.
    for (int id : {0, 10, -1}) {
        ASSERT_NE(SelectRenderBackEnd(kRenderSoftware), nullptr);
        EXPECT_EQ(SelectRenderBackEnd(id), nullptr) << id;
        EXPECT_EQ(GetCurrentRenderFactoryStub(), nullptr) << id;
        EXPECT_EQ(GetRenderBackEndType(), 0) << id;
        EXPECT_FALSE(IsSoftwareRenderBackEnd());
    }
}

TEST_F(RenderFactory, ABackEndThatCannotStartStaysCurrentWithoutARenderer)
{
    // No Direct3D device in this process, and OpenGL's rendering context is refused.
    for (int id : {kRenderOpenGLGeneric, kRenderOpenGLBufferObjects, kRenderDirect3D7Hardware,
                   kRenderDirect3D9Hardware, kRenderDirect3D9Redirectable}) {
        hvn::win::FailNextGlContexts(1);
        EXPECT_EQ(SelectRenderBackEnd(id), nullptr) << id;
        ASSERT_NE(GetCurrentRenderFactoryStub(), nullptr) << id;
        EXPECT_EQ(GetCurrentRenderFactoryStub()->GetRender(), nullptr) << id;
        EXPECT_EQ(GetRenderBackEndType(), 0) << id;
    }
    hvn::win::FailNextGlContexts(0);
    FakeD3D9 fake;
    IVRender* render = SelectRenderBackEnd(kRenderDirect3D9Hardware);
    ASSERT_NE(render, nullptr);
    EXPECT_EQ(render->GetTypeId(), kRenderDirect3D9Hardware);
    EXPECT_NE(dynamic_cast<IVRenderD3D9*>(render), nullptr);
    EXPECT_FALSE(IsSoftwareRenderBackEnd());

    // The off-screen renderer is the software one while Direct3D 9 is current, and its
    // forwarders reach its own stub; the view's renderer and null reach the current stub.
    IVRender* offscreen = AcquireOffscreenRenderer();
    EXPECT_NE(dynamic_cast<IVRenderSoft*>(offscreen), nullptr);
    EXPECT_EQ(GetRenderFactoryStub(offscreen), GetOffscreenRenderFactoryStub());
    EXPECT_EQ(GetRenderFactoryStub(render), GetCurrentRenderFactoryStub());
    EXPECT_EQ(GetRenderFactoryStub(nullptr), GetCurrentRenderFactoryStub());
    ReleaseOffscreenRenderer();
    ShutdownRenderBackEnd();
    EXPECT_EQ(GetCurrentRenderFactoryStub(), nullptr);
}

TEST_F(RenderFactory, OptionsAndDeviceLossGoToTheCurrentStub)
{
    EXPECT_FALSE(IsRenderDeviceLost());
    SetRenderOption(true, 0x40); // kept even with no back-end
    int requests = 0;
    auto stub = std::make_unique<RecordingStub>(&requests);
    RecordingStub* recording = stub.get();
    SetCurrentRenderFactoryStub(std::move(stub));
    SetRenderOption(true, 0x4);
    SetRenderOption(false, 0x40);
    EXPECT_EQ(GetRenderOptions(), 0x4u);
    const std::vector<std::pair<uint32_t, bool>> expected = {{0x4, true}, {0x40, false}};
    EXPECT_EQ(recording->options, expected);
    recording->lost = true;
    EXPECT_TRUE(IsRenderDeviceLost());
    SetRenderOption(false, 0x4);
}

TEST_F(RenderFactory, CreatorsFollowTheFormatOrder)
{
    FakeD3D9 fake;
    SetCurrentRenderFactoryStub(std::make_unique<IVRenderFactoryStubD3D9>());
    ASSERT_TRUE(GetCurrentRenderFactoryStub()->Init(kRenderDirect3D9Hardware));
    IVRender* render = GetCurrentRenderFactoryStub()->GetRender();
    hvn::d3d::ClearFakeDirect3D9Log();
    // Static streams of each format, in the order P, PN, PNC, PNCT, PNT, PC, PT: each opens
    // its first chunk with its own code and stride.
    std::vector<std::unique_ptr<IIVVertexStreamBase>> streams;
#define IV_OPEN(V)                                                                        \
    {                                                                                     \
        auto* s = CreateVertexStream<V>(render, false, false);                            \
        ASSERT_NE(s, nullptr);                                                            \
        s->BeginPoints();                                                                 \
        streams.emplace_back(s);                                                          \
    }
    IV_FOR_EACH_VERTEX_FORMAT(IV_OPEN)
#undef IV_OPEN
    const auto created = Calls("CreateVertexBuffer ");
    const std::vector<std::string> expected = {
        "CreateVertexBuffer 144000 0x8 0x2 0 -> vb8",  "CreateVertexBuffer 288000 0x8 0x12 0 -> vb9",
        "CreateVertexBuffer 336000 0x8 0x52 0 -> vb10", "CreateVertexBuffer 432000 0x8 0x152 0 -> vb11",
        "CreateVertexBuffer 384000 0x8 0x112 0 -> vb12", "CreateVertexBuffer 192000 0x8 0x42 0 -> vb13",
        "CreateVertexBuffer 240000 0x8 0x102 0 -> vb14"};
    EXPECT_EQ(created, expected);
    // The wrong kind of render gets no Direct3D stream.
    EXPECT_EQ(CreateVertexStreamD3D9<IVVertexP>(AcquireOffscreenRenderer(), false, false), nullptr);
    ReleaseOffscreenRenderer();
}

TEST_F(RenderFactory, TheDirect3D9RenderMakesItsSharedBuffersInTableOrder)
{
    FakeD3D9 fake;
    {
        IVRenderD3D9 render(fake.device);
        const std::vector<std::string> expected = {
            "CreateVertexBuffer 108000 0x208 0x2 0 -> vb1",  "CreateVertexBuffer 216000 0x208 0x12 0 -> vb2",
            "CreateVertexBuffer 144000 0x208 0x42 0 -> vb3", "CreateVertexBuffer 180000 0x208 0x102 0 -> vb4",
            "CreateVertexBuffer 252000 0x208 0x52 0 -> vb5", "CreateVertexBuffer 288000 0x208 0x112 0 -> vb6",
            "CreateVertexBuffer 324000 0x208 0x152 0 -> vb7"};
        EXPECT_EQ(Calls("CreateVertexBuffer "), expected);
        EXPECT_NE(IVVertexBufferDynamicSharedD3D9<IVVertexPNCT>::plain, nullptr);
    }
    EXPECT_EQ(IVVertexBufferDynamicSharedD3D9<IVVertexPNCT>::plain, nullptr);
    EXPECT_EQ(Calls("Release vb").size(), 7u);
}

} // namespace

// The probe asks the platform what each stub needs first and makes no device: Direct3D and
// DirectDraw are absent until a test installs them; the software back-end always runs; the
// view's back-end stays as it was.
TEST_F(RenderFactory, TheProbeAnswersWhatThePlatformOffersWithoutMakingADevice)
{
    ASSERT_NE(SelectRenderBackEnd(kRenderSoftware), nullptr);
    const int absent[] = {kRenderSoftwareDirectDraw, kRenderDirect3D7Reference, kRenderDirect3D7Hardware,
                          kRenderDirect3D9Hardware, kRenderDirect3D9Redirectable};
    for (int id : absent)
        EXPECT_FALSE(CanRunRenderBackEnd(id)) << id;
    EXPECT_TRUE(CanRunRenderBackEnd(kRenderSoftware));
    for (int id : {0, 10, -1})
        EXPECT_FALSE(CanRunRenderBackEnd(id)) << id;

    hvn::d3d::InstallFakeDirect3D9(hvn::d3d::FakeDirect3D9Script{});
    hvn::d3d::InstallMemoryDirectDraw(hvn::d3d::MemoryScreen{});
    for (int id : absent)
        EXPECT_TRUE(CanRunRenderBackEnd(id)) << id;
    EXPECT_TRUE(hvn::d3d::FakeDirect3D9Log().empty()) << "no device asked for";
    hvn::d3d::MemoryScreen older;
    older.directX6 = false;
    hvn::d3d::InstallMemoryDirectDraw(older);
    EXPECT_FALSE(CanRunRenderBackEnd(kRenderDirect3D7Hardware)) << "the Direct3D 7 back-end needs DirectX 6";
    hvn::d3d::UninstallMemoryDirectDraw();
    hvn::d3d::RemoveFakeDirect3D9();

    // OpenGL runs where the driver offers a window format (Mesa's here), not without one.
    for (int id : {kRenderOpenGLGeneric, kRenderOpenGLVertexArrays, kRenderOpenGLBufferObjects})
        EXPECT_TRUE(CanRunRenderBackEnd(id)) << id;
    hvn::win::WglDriverOptions none;
    none.genericFormat = none.driverFormats = false;
    hvn::win::SetWglDriverOptions(none);
    EXPECT_FALSE(CanRunRenderBackEnd(kRenderOpenGLVertexArrays));
    hvn::win::SetWglDriverOptions({});
    EXPECT_EQ(GetRenderBackEndType(), kRenderSoftware);
}
