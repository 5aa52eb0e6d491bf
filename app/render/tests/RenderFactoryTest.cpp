// Stream requests reach the stub that made the render; the off-screen renderer is counted;
// teardown leaves nothing; each of a stub's seven creators makes its own format.
#include <memory>

#include <gtest/gtest.h>

#include "RenderTestSupport.h"
#include "render/RenderFactory.h"

using namespace rendertest;

namespace {

// Answers every stream request with a stream of its format and remembers who asked.
class RecordingStub : public IIVRenderFactoryStub {
public:
    explicit RecordingStub(int* requests) : m_requests(requests) {}
    bool CreateRender(int typeId) override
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

private:
    int* m_requests;
};

class RenderFactory : public ::testing::Test {
protected:
    ~RenderFactory() override { IVRenderFactory::Teardown(); }
};

TEST_F(RenderFactory, ARenderNoRegisteredStubOwnsIsServedByTheCurrentStub)
{
    int requests = 0;
    auto stub = std::make_unique<RecordingStub>(&requests);
    ASSERT_TRUE(stub->CreateRender(8));
    IVRender* viewRender = stub->GetRender();
    IVRenderFactory::SetCurrentStub(std::move(stub));

    std::unique_ptr<IIVVertexStream<IVVertexP>> stream(CreateVertexStream<IVVertexP>(viewRender, true, false));
    EXPECT_NE(stream, nullptr);
    EXPECT_EQ(requests, 1);
    // Any unknown render goes there as well; the base stub has no streams of other formats.
    EXPECT_EQ(CreateVertexStream<IVVertexPN>(nullptr, true, false), nullptr);

    // The off-screen render belongs to its registered stub, which has no streams yet.
    IVRender* offscreen = IVRenderFactory::AcquireOffscreenRender();
    ASSERT_NE(offscreen, nullptr);
    EXPECT_EQ(offscreen->GetTypeId(), kRenderSoftware);
    EXPECT_EQ(IVRenderFactory::GetStubOf(offscreen), IVRenderFactory::GetOffscreenStub());
    EXPECT_EQ(CreateVertexStream<IVVertexP>(offscreen, true, false), nullptr);
    EXPECT_EQ(requests, 1);
    IVRenderFactory::ReleaseOffscreenRender();
}

TEST_F(RenderFactory, OffscreenRendererSurvivesOneOfTwoReleasesAndTeardownEmpties)
{
    IVRender* first = IVRenderFactory::AcquireOffscreenRender();
    IVRender* second = IVRenderFactory::AcquireOffscreenRender();
    EXPECT_EQ(first, second);
    EXPECT_EQ(IVRenderFactory::RegisteredStubCount(), 1u);
    IVRenderFactory::ReleaseOffscreenRender();
    ASSERT_NE(IVRenderFactory::GetOffscreenStub(), nullptr);
    EXPECT_EQ(IVRenderFactory::GetOffscreenStub()->GetRender(), first);
    IVRenderFactory::ReleaseOffscreenRender();
    EXPECT_EQ(IVRenderFactory::GetOffscreenStub(), nullptr);
    EXPECT_EQ(IVRenderFactory::RegisteredStubCount(), 0u);
    IVRenderFactory::ReleaseOffscreenRender(); // one release too many changes nothing

    int requests = 0;
    IVRenderFactory::SetCurrentStub(std::make_unique<RecordingStub>(&requests));
    IVRenderFactory::AcquireOffscreenRender();
    IVRenderFactory::Teardown();
    EXPECT_EQ(IVRenderFactory::GetCurrentStub(), nullptr);
    EXPECT_EQ(IVRenderFactory::GetOffscreenStub(), nullptr);
    EXPECT_EQ(IVRenderFactory::RegisteredStubCount(), 0u);
    // After teardown a new acquisition starts from nothing again.
    EXPECT_NE(IVRenderFactory::AcquireOffscreenRender(), nullptr);
    EXPECT_EQ(IVRenderFactory::RegisteredStubCount(), 1u);
}

TEST_F(RenderFactory, CreatorsFollowTheFormatOrder)
{
    FakeD3D9 fake;
    IVRenderFactory::SetCurrentStub(std::make_unique<IVRenderFactoryStubD3D9>());
    ASSERT_TRUE(IVRenderFactory::GetCurrentStub()->CreateRender(kRenderDirect3D9Hardware));
    IVRender* render = IVRenderFactory::GetCurrentStub()->GetRender();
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
    EXPECT_EQ(CreateVertexStreamD3D9<IVVertexP>(IVRenderFactory::AcquireOffscreenRender(), false, false), nullptr);
    IVRenderFactory::ReleaseOffscreenRender();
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
