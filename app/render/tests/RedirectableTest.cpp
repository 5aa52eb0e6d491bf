// The redirectable Direct3D 9 streams hand every drawing job to the back-end's targets, and
// the render functors that carry the jobs.
#include <functional>
#include <memory>

#include <gtest/gtest.h>

#include "RenderTestSupport.h"

using namespace rendertest;

namespace {

// Writes its begin and end into a list shared with the other targets.
class LoggingTarget : public IIVVertexStreamRedirectionTarget {
public:
    // The log is borrowed, so it has to outlive the target; the fixture and the tests therefore
    // declare the list before the targets that write to it.
    LoggingTarget(std::vector<std::string>* log, std::string name) : m_log(log), m_name(std::move(name)) {}
    void BeginTarget() override { m_log->push_back("begin " + m_name); }
    void EndTarget() override { m_log->push_back("end " + m_name); }

private:
    std::vector<std::string>* m_log;
    std::string m_name;
};

// One scene through the factory of the given back-end; the device's whole log.
template <class Stub> std::vector<std::string> DrawScene(int typeId)
{
    // Declared first, so the fake device outlives the back-end and the streams made on it.
    FakeD3D9 fake;
    SetCurrentRenderFactoryStub(std::make_unique<Stub>());
    EXPECT_TRUE(GetCurrentRenderFactoryStub()->Init(typeId));
    IVRender* render = GetCurrentRenderFactoryStub()->GetRender();
    // Two-sided drawing adds a back-face pass for triangles, which brings the culling changes into
    // the compared log.
    render->twoSided = true;
    {
        // The scope ends the three streams before the back-ends they were created from are torn
        // down. The two flags select the kind: dynamic, plain static and static with shared,
        // indexed vertices.
        std::unique_ptr<IIVVertexStream<IVVertexPN>> dynamic(CreateVertexStream<IVVertexPN>(render, true, false));
        std::unique_ptr<IIVVertexStream<IVVertexPN>> statics(CreateVertexStream<IVVertexPN>(render, false, false));
        std::unique_ptr<IIVVertexStream<IVVertexPN>> shared(CreateVertexStream<IVVertexPN>(render, false, true));
        const IVVertexPN a{{0, 0, 0}, {0, 0, 1}}, b{{1, 0, 0}, {0, 0, 1}}, c{{0, 1, 0}, {0, 0, 1}};
        for (auto* stream : {dynamic.get(), statics.get(), shared.get()}) {
            stream->wire = true;
            stream->BeginTriangles();
            stream->AddTriangle(a, b, c);
            stream->End();
            // A second bracket on the same stream, so the Render below has to handle triangles and
            // lines together.
            stream->BeginLines();
            stream->AddLine(a, b);
            stream->End();
            stream->Render();
        }
    }
    // The teardown comes before the log is read, so the device calls it makes are compared too.
    TeardownRenderBackEnds();
    return hvn::d3d::FakeDirect3D9Log();
}

TEST(Redirectable, WithTheDefaultTargetOnlyTheDeviceSeesWhatPlainDirect3D9Sends)
{
    const auto plain = DrawScene<IVRenderFactoryStubD3D9>(kRenderDirect3D9Hardware);
    const auto redirected = DrawScene<IVRenderFactoryStubD3D9Redirectable>(kRenderDirect3D9Redirectable);
    // Two empty logs would also be equal; the lower limit makes sure the scene really reached the
    // device.
    EXPECT_GT(plain.size(), 50u);
    EXPECT_EQ(redirected, plain);
}

class RedirectableStreams : public ::testing::Test {
protected:
    RedirectableStreams()
    {
        SetCurrentRenderFactoryStub(std::make_unique<IVRenderFactoryStubD3D9Redirectable>());
        GetCurrentRenderFactoryStub()->Init(kRenderDirect3D9Redirectable);
        // The cast holds only because the stub was initialised with the redirectable type just
        // before.
        render = static_cast<IVRenderD3D9Redirectable*>(GetCurrentRenderFactoryStub()->GetRender());
        // Start-up calls are dropped so that the tests count nothing but their own.
        hvn::d3d::ClearFakeDirect3D9Log();
    }
    // The back-end goes in the destructor's body, while the fake device and the registered target,
    // both members, are still alive.
    ~RedirectableStreams() override { TeardownRenderBackEnds(); }

    FakeD3D9 fake;
    IVRenderD3D9Redirectable* render = nullptr;
    std::vector<std::string> targetLog;
    LoggingTarget second{&targetLog, "second"};
};

TEST_F(RedirectableStreams, TwoTargetsDrawEachChunkTwiceWhileStateCallsRunOncePerPass)
{
    // The default target stays enabled beside this one, which makes two targets for each drawing
    // job.
    render->Targets().AddTarget(&second, false);
    render->twoSided = true;
    std::unique_ptr<IIVVertexStream<IVVertexP>> stream(CreateVertexStream<IVVertexP>(render, false, false));
    stream->BeginTriangles();
    // 4001 triangles are 12003 vertices, more than one chunk takes, so each pass has two chunks to
    // draw.
    for (int i = 0; i < 4001; ++i)
        stream->AddTriangle(P(0), P(1), P(2));
    // Cleared after the adding, so the counts below cover what End sends and nothing sent while
    // the stream was filled.
    hvn::d3d::ClearFakeDirect3D9Log();
    stream->End();
    EXPECT_EQ(Calls("DrawPrimitive").size(), 8u) << "2 passes x 2 chunks x 2 targets";
    EXPECT_EQ(Calls("SetRenderState 22 2").size(), 1u) << "back faces selected once";
    // State 22 is the cull mode. It runs front, back, front, so the back pass leaves the device as
    // the next drawing expects it; the targets do not multiply these calls because they sit
    // outside the jobs.
    EXPECT_EQ(Calls("SetRenderState 22 3").size(), 2u) << "front faces before and after the back pass";
    // The default target writes nothing to this list, so 2 passes x 2 chunks x 2 entries all come
    // from the second one.
    EXPECT_EQ(targetLog.size(), 8u) << "a begin and an end per chunk and pass";
}

TEST_F(RedirectableStreams, AnExclusiveTargetAloneGetsTheDrawing)
{
    // With the default switched off, the exclusive target is the only one left, and removing it
    // below leaves none.
    render->Targets().SetPrimaryEnabled(false);
    render->Targets().AddTarget(&second, true);
    EXPECT_TRUE(render->Targets().IsExclusive(&second));
    std::unique_ptr<IIVVertexStream<IVVertexP>> stream(CreateVertexStream<IVVertexP>(render, false, true));
    stream->BeginPoints();
    stream->AddPoint(P(1));
    stream->End();
    EXPECT_EQ(Calls("DrawIndexedPrimitive").size(), 1u);
    EXPECT_EQ(targetLog, (std::vector<std::string>{"begin second", "end second"}));
    render->Targets().RemoveTarget(&second);
    EXPECT_FALSE(render->Targets().IsExclusive(&second));
    targetLog.clear();
    // The stream still holds its point, so it is the lack of a target that stops the draw. The
    // device log was not cleared, hence the count stays at 1 instead of falling to 0.
    stream->Render();
    EXPECT_TRUE(targetLog.empty());
    EXPECT_EQ(Calls("DrawIndexedPrimitive").size(), 1u) << "no target, no draw";
}

TEST_F(RedirectableStreams, AnEmptyDynamicBatchRunsEveryTargetWithoutADraw)
{
    render->Targets().AddTarget(&second, false);
    std::unique_ptr<IIVVertexStream<IVVertexP>> stream(CreateVertexStream<IVVertexP>(render, true, false));
    stream->BeginTriangles();
    // The job is handed out even with no vertices: the target is begun and ended, and the functor
    // itself returns before it touches the device.
    stream->End();
    EXPECT_EQ(targetLog, (std::vector<std::string>{"begin second", "end second"}));
    EXPECT_TRUE(Calls("Draw").empty());
    EXPECT_TRUE(Calls("SetRenderState").empty());
}

TEST_F(RedirectableStreams, ExclusiveTargetsTakeTheDefaultsPlaceAndEachTargetIsHeldOnce)
{
    std::unique_ptr<IIVVertexStream<IVVertexP>> stream(CreateVertexStream<IVVertexP>(render, false, false));
    stream->BeginPoints();
    stream->AddPoint(P(1));
    stream->End();
    // Removed again by the fourth case, so the targets list no longer refers to it when it is
    // destroyed at the end of the test.
    LoggingTarget third(&targetLog, "third");
    // The draws include the default target while the names cover the logging ones alone, so a
    // difference between the two shows whether the default ran.
    struct Case {
        std::function<void()> change;
        size_t draws;
        std::vector<std::string> targets;
    };
    // The changes build on each other, so their order matters. The default draws alone, then with
    // second; exclusive third pushes the default out, leaving second and third; removing third
    // brings the default back; at last second becomes exclusive itself and draws alone.
    const Case cases[] = {
        {[] {}, 1, {}},
        {[&] {
             render->Targets().AddTarget(&second, false);
             // Adding the same target again must not run it twice: the case expects two draws, one
             // of them the default's.
             render->Targets().AddTarget(&second, false);
         },
         2, {"begin second", "end second"}},
        {[&] { render->Targets().AddTarget(&third, true); }, 2,
         {"begin second", "end second", "begin third", "end third"}},
        {[&] { render->Targets().RemoveTarget(&third); }, 2, {"begin second", "end second"}},
        {[&] { render->Targets().AddTarget(&second, true); }, 1, {"begin second", "end second"}},
    };
    for (const Case& c : cases) {
        c.change();
        targetLog.clear();
        hvn::d3d::ClearFakeDirect3D9Log();
        stream->Render();
        EXPECT_EQ(Calls("DrawPrimitive").size(), c.draws);
        EXPECT_EQ(targetLog, c.targets);
    }
}

TEST(Redirectable, StaticChunksWithoutACurrentStubAreNotDrawn)
{
    FakeD3D9 fake;
    // Makes sure that no stub from an earlier test is current, since that is the condition under
    // test.
    TeardownRenderBackEnds();
    IVRenderD3D9Redirectable render(fake.device);
    // The redirectable stream is created directly because there is no current stub to create it
    // through.
    std::unique_ptr<IIVVertexStream<IVVertexP>> stream(CreateVertexStreamD3D9Redirectable<IVVertexP>(&render, false, false));
    hvn::d3d::ClearFakeDirect3D9Log();
    stream->BeginPoints();
    stream->AddPoint(P(1));
    stream->End();
    EXPECT_TRUE(Calls("Draw").empty());
    EXPECT_TRUE(stream->HasData()) << "the content stays";
    // The state calls belong to the pass and not to the job, so they run although the job is never
    // handed to a target.
    EXPECT_EQ(Calls("SetRenderState 137").size(), 1u) << "the pass's state calls still run";
}

TEST(RenderFunctors, DynamicFunctorsDrawWhatTheirKindAsks)
{
    FakeD3D9 fake;
    RecordingRender render;
    PlainDynamicBuffers<IVVertexPN> buffers;
    auto* shared = IVVertexBufferDynamicSharedD3D9<IVVertexPN>::plain;
    hvn::d3d::ClearFakeDirect3D9Log();
    // A vertex count of zero ends the functor before both the render calls and the device calls.
    IVVertexBufferDynamicRenderFunctor<IVVertexPN>(shared, &render, 0, D3DPT_TRIANGLELIST, true, true, 5)();
    EXPECT_TRUE(hvn::d3d::FakeDirect3D9Log().empty());
    EXPECT_TRUE(render.calls.empty());

    IVVertexBufferDynamicRenderFunctor<IVVertexPN> lines(shared, &render, 4, D3DPT_LINELIST, false, true, 5);
    lines();
    EXPECT_EQ(render.calls, (std::vector<std::string>{"ColorSource 0 1", "Face front"}));
    // Four vertices of a line list make two primitives: type 2, starting at vertex 0, count 2.
    EXPECT_EQ(Calls("DrawPrimitive"), (std::vector<std::string>{"DrawPrimitive 2 0 2"}));

    // Three targets draw one batch three times from the same buffer.
    std::vector<std::string> log;
    IVVertexStreamRedirectionTargetDummy primary;
    // The primary target is passed in by pointer and must live as long as the list; being a dummy,
    // it draws without logging.
    IVVertexStreamRedirectionTargetsImp targets(&primary);
    LoggingTarget t1(&log, "1"), t2(&log, "2");
    targets.AddTarget(&t1, false);
    targets.AddTarget(&t2, false);
    hvn::d3d::ClearFakeDirect3D9Log();
    IVVertexBufferDynamicRenderFunctor<IVVertexPN> triangles(shared, &render, 6, D3DPT_TRIANGLELIST, true, false, 0);
    targets.RunOnTargets(&triangles);
    // The functor binds the stream anew in each run, at the same buffer and offset, so running it
    // for another target does not move on to other data.
    EXPECT_EQ(Calls("SetStreamSource"), std::vector<std::string>(3, "SetStreamSource 0 vb1 0 24"));
    // Six vertices of a triangle list are two primitives, drawn once for each of the three
    // targets.
    EXPECT_EQ(Calls("DrawPrimitive"), std::vector<std::string>(3, "DrawPrimitive 4 0 2"));
    EXPECT_EQ(log, (std::vector<std::string>{"begin 1", "end 1", "begin 2", "end 2"}));
}

TEST(RenderFunctors, ATargetRemovedByAnEarlierOneInThePassIsNotRun)
{
    std::vector<std::string> log;
    IVVertexStreamRedirectionTargetDummy primary;
    IVVertexStreamRedirectionTargetsImp targets(&primary);
    LoggingTarget second(&log, "2");
    // Takes another target off the list from inside its own begin, that is, while the list is
    // being walked.
    struct Remover : LoggingTarget {
        Remover(std::vector<std::string>* log, IVVertexStreamRedirectionTargetsImp* targets,
                IIVVertexStreamRedirectionTarget* victim)
            : LoggingTarget(log, "1"), targets(targets), victim(victim)
        {
        }
        void BeginTarget() override
        {
            // The begin is logged before the removal, so the entry is there whatever the removal
            // does.
            LoggingTarget::BeginTarget();
            targets->RemoveTarget(victim);
        }
        IVVertexStreamRedirectionTargetsImp* targets;
        IIVVertexStreamRedirectionTarget* victim;
    } first(&log, &targets, &second);
    // The remover has to come first; a victim placed before it would already have run.
    targets.AddTarget(&first, false);
    targets.AddTarget(&second, false);
    struct Nothing : IIVRenderFunctor {
        void operator()() override {}
    } nothing;
    // The walk has to survive a list that shrinks under it: second is skipped, and first still
    // gets its end after changing the list.
    targets.RunOnTargets(&nothing);
    EXPECT_EQ(log, (std::vector<std::string>{"begin 1", "end 1"}));
}

TEST(RenderFunctors, StaticFunctorsSkipIncompleteChunks)
{
    FakeD3D9 fake;
    IDirect3DVertexBuffer9* vb = nullptr;
    IDirect3DIndexBuffer9* ib = nullptr;
    // 36 bytes hold three positions of 12 bytes, and the index buffer's 6 bytes hold three 16-bit
    // indices: exactly one triangle.
    fake.device->CreateVertexBuffer(36, 0, 0x2, 0, &vb, nullptr);
    fake.device->CreateIndexBuffer(6, 0, D3DFMT_INDEX16, 0, &ib, nullptr);
    hvn::d3d::ClearFakeDirect3D9Log();
    // This chunk has vertices but no index buffer, the first of the two incomplete forms; the
    // second has both buffers and a count of zero.
    IVVertexBufferStaticSharedD3D9<IVVertexP> chunk{vb, 3, nullptr, 3};
    IVVertexBufferStaticD3DRenderFunctor<IVVertexBufferStaticSharedD3D9<IVVertexP>>(&chunk, D3DPT_TRIANGLELIST)();
    chunk.indices = ib;
    chunk.count = 0;
    IVVertexBufferStaticD3DRenderFunctor<IVVertexBufferStaticSharedD3D9<IVVertexP>>(&chunk, D3DPT_TRIANGLELIST)();
    // Both functors have to stop before any binding, not just before the draw.
    EXPECT_TRUE(hvn::d3d::FakeDirect3D9Log().empty());
    chunk.count = 3;
    IVVertexBufferStaticD3DRenderFunctor<IVVertexBufferStaticSharedD3D9<IVVertexP>>(&chunk, D3DPT_TRIANGLELIST)();
    IVVertexBufferStaticD3D9<IVVertexP> plain{vb, 3};
    IVVertexBufferStaticD3DRenderFunctor<IVVertexBufferStaticD3D9<IVVertexP>>(&plain, D3DPT_POINTLIST)();
    // The indexed chunk draws one triangle from three vertices; the plain one needs no SetIndices
    // and draws its three vertices as three points.
    EXPECT_EQ(hvn::d3d::FakeDirect3D9Log(),
              (std::vector<std::string>{"SetIndices ib2", "SetStreamSource 0 vb1 0 12", "SetFVF 0x002",
                                        "DrawIndexedPrimitive 4 0 0 3 0 1", "SetStreamSource 0 vb1 0 12",
                                        "SetFVF 0x002", "DrawPrimitive 1 0 3"}));
    // These give back the references that the two create calls handed to the test.
    vb->Release();
    ib->Release();
}

} // namespace
