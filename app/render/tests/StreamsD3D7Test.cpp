// The Direct3D 7 streams on the recording device.
#include <memory>

#include <gtest/gtest.h>

#include "RenderTestSupport.h"
#include "render/d3d/StreamsD3D7.h"

using namespace rendertest;

namespace {

// A Direct3D 7 render whose drawing-state calls are recorded besides the device's.
class RecordingRender7 : public IVRenderD3D7 {
public:
    RecordingRender7(IDirect3D7* direct3d, IDirect3DDevice7* device, const IID& type)
        : IVRenderD3D7(direct3d, device, type)
    {
    }
    // The overrides record the call and do not pass it on to the base class, so the state changes
    // they stand for do not reach the device log.
    void SetColorSource(bool colours, bool lit) override
    {
        calls.push_back("ColorSource " + std::to_string(colours) + " " + std::to_string(lit));
    }
    void SelectFaceSide(bool back) override { calls.push_back(back ? "Face back" : "Face front"); }
    void SetProjectionDepthBias(bool on) override { calls.push_back(on ? "Bias on" : "Bias off"); }
    void BeginWireOverlay(IVMaterial*, DWORD*, uint32_t) override { calls.push_back("WireBegin"); }
    void EndWireOverlay(const IVMaterial&, DWORD) override { calls.push_back("WireEnd"); }
    // Kept in call order and apart from the device's log. A test that checks one step clears both
    // lists just before it.
    std::vector<std::string> calls;
};

class StreamsD3D7 : public ::testing::Test {
protected:
    // Must stay above render: members are built in the order of declaration, and render's
    // constructor takes the two pointers from fake.
    FakeD3D7 fake;
    RecordingRender7 render{fake.direct3d, fake.device, IID_IDirect3DTnLHalDevice};
};

TEST_F(StreamsD3D7, TheRenderMakesItsSharedBuffersOnceLockedAndUnlocked)
{
    EXPECT_TRUE(render.SharedBuffersReady());
    // The test body has made no stream yet, so these seven buffers come from the render's
    // constructor. They hold the names vb1 to vb7, and a stream's own first buffer is therefore
    // vb8 in the tests below.
    const auto created = Calls("CreateVertexBuffer7");
    ASSERT_EQ(created.size(), 7u);
    EXPECT_EQ(created[0], "CreateVertexBuffer7 size=16 caps=0x10000 fvf=0x002 n=9000 flags=0 -> vb1");
    EXPECT_EQ(created[2], "CreateVertexBuffer7 size=16 caps=0x10000 fvf=0x042 n=9000 flags=0 -> vb3");
    EXPECT_EQ(Calls("Unlock").size(), 7u);
    EXPECT_EQ(Calls("Lock")[0], "Lock vb1 0 0 0x20 -> 0x0");
}

TEST_F(StreamsD3D7, BufferDescriptionFollowsTheDeviceType)
{
    IVRenderD3D7 hal(fake.direct3d, fake.device, IID_IDirect3DHALDevice);
    const D3DVERTEXBUFFERDESC tnl = VertexBufferDescD3D7<IVVertexPNCT>(render, 12000);
    const D3DVERTEXBUFFERDESC sys = VertexBufferDescD3D7<IVVertexPNCT>(hal, 5);
    EXPECT_EQ(tnl.dwSize, 16u);
    EXPECT_EQ(tnl.dwCaps, 0x10000u);
    // The HAL device differs from the TnL one by the added 0x800, the system memory flag of
    // Direct3D 7 vertex buffers.
    EXPECT_EQ(sys.dwCaps, 0x10800u);
    EXPECT_EQ(tnl.dwFVF, 0x152u);
    EXPECT_EQ(sys.dwNumVertices, 5u);
    hvn::d3d::ClearFakeDirect3D9Log();
    IVVertexStreamStaticD3D7<IVVertexP> stream(&render);
    stream.BeginPoints();
    // The fixture's render holds vb1 to vb7 and hal took vb8 to vb14, so the stream's first buffer
    // is vb15. BeginPoints alone creates and locks it, before a point arrives.
    EXPECT_EQ(Calls("Lock"), (std::vector<std::string>{"Lock vb15 0 0 0x2020 -> 0x0"}));
    stream.End();
}

TEST_F(StreamsD3D7, DynamicPointsDrawWindowsOf9000And1)
{
    IVVertexStreamDynamicD3D7<IVVertexP> stream(&render);
    hvn::d3d::ClearFakeDirect3D9Log();
    stream.BeginPoints();
    // One point more than a window holds: the full window is drawn from vb1, then the same buffer
    // is used again from vertex 0 for the last point.
    for (int i = 0; i < 9001; ++i)
        stream.AddPoint(P(float(i)));
    stream.End();
    EXPECT_EQ(Calls("DrawPrimitiveVB"),
              (std::vector<std::string>{"DrawPrimitiveVB 1 vb1 0 9000 0", "DrawPrimitiveVB 1 vb1 0 1 0"}));
    EXPECT_FALSE(stream.HasData());
}

TEST_F(StreamsD3D7, ATriangleWithTwoVerticesLeftOpensANewWindow)
{
    IVVertexStreamDynamicD3D7<IVVertexP> stream(&render);
    hvn::d3d::ClearFakeDirect3D9Log();
    stream.BeginTriangles();
    // Single points bring the window to 8998 of 9000 quickly. The triangle needs three places, so
    // it moves whole to the next window instead of being split, and the first window is drawn two
    // vertices short.
    for (int i = 0; i < 8998; ++i)
        stream.AddPoint(P(float(i))); // 2 left
    stream.AddTriangle(P(0), P(1), P(2));
    stream.End();
    EXPECT_EQ(Calls("DrawPrimitiveVB"),
              (std::vector<std::string>{"DrawPrimitiveVB 4 vb1 0 8998 0", "DrawPrimitiveVB 4 vb1 0 3 0"}));

    IVVertexStreamStaticD3D7<IVVertexP> statics(&render);
    statics.BeginTriangles();
    // The same rule with the static limit: 11998 + 3 would pass 12000, so the triangle opens a
    // second chunk.
    for (int i = 0; i < 11998; ++i)
        statics.AddPoint(P(float(i)));
    statics.AddTriangle(P(0), P(1), P(2));
    statics.End();
    ASSERT_EQ(statics.Chunks().size(), 2u);
    EXPECT_EQ(statics.Chunks()[0]->count, 11998);
    EXPECT_EQ(statics.Chunks()[1]->count, 3);
}

TEST_F(StreamsD3D7, StaticTrianglesChunkAt12000AndAreOptimised)
{
    IVVertexStreamStaticD3D7<IVVertexPN> stream(&render);
    const IVVertexPN v{{1, 2, 3}, {0, 1, 0}};
    hvn::d3d::ClearFakeDirect3D9Log();
    stream.BeginTriangles();
    // 4001 triangles are 12003 vertices, one full chunk of 12000 and a second one of 3.
    for (int i = 0; i < 4001; ++i)
        stream.AddTriangle(v, v, v);
    stream.End();
    ASSERT_EQ(stream.Chunks().size(), 2u);
    EXPECT_EQ(stream.Chunks()[0]->count, 12000);
    EXPECT_EQ(stream.Chunks()[1]->count, 3);
    EXPECT_EQ(Calls("Optimize").size(), 2u);
    EXPECT_EQ(Calls("Optimize")[0], "Optimize vb8 device 0");
    // The normal went in with y = 1 and is stored with -1: the stream negates normals on their way
    // into the buffer.
    EXPECT_EQ(BufferVertices<IVVertexPN>(stream.Chunks()[1]->buffer, 1)[0].normal[1], -1.f);
    EXPECT_EQ(Calls("DrawPrimitiveVB"),
              (std::vector<std::string>{"DrawPrimitiveVB 4 vb8 0 12000 0", "DrawPrimitiveVB 4 vb9 0 3 0"}));
}

TEST_F(StreamsD3D7, SharedQuadIsFourVerticesSixIndices)
{
    IVVertexStreamStaticSharedD3D7<IVVertexP> stream(&render);
    hvn::d3d::ClearFakeDirect3D9Log();
    stream.BeginTriangles();
    stream.AddTriangle(P(0, 0), P(1, 0), P(1, 1));
    stream.AddTriangle(P(0, 0), P(1, 1), P(0, 1));
    stream.End();
    ASSERT_EQ(stream.Chunks().size(), 1u);
    const auto& chunk = *stream.Chunks()[0];
    EXPECT_EQ(chunk.count, 4);
    // Each triangle is stored as first, third, second corner. The first gives (0,0), (1,1), (1,0)
    // the numbers 0, 1, 2; the second finds 0, adds (0,1) as 3 and finds 1.
    EXPECT_EQ(chunk.indices, (std::vector<uint16_t>{0, 1, 2, 0, 3, 1}));
    EXPECT_EQ(Calls("DrawIndexedPrimitiveVB"), (std::vector<std::string>{"DrawIndexedPrimitiveVB 4 vb8 0 4 6 0"}));
    // The buffer is made for exactly 4 vertices, not for a full chunk, so creation has to wait
    // until the welding of the chunk is finished.
    EXPECT_EQ(Calls("CreateVertexBuffer7")[0], "CreateVertexBuffer7 size=16 caps=0x10000 fvf=0x002 n=4 flags=0 -> vb8");
}

TEST_F(StreamsD3D7, LinesCarryTheDepthBiasAndLeaveItOff)
{
    IVVertexStreamStaticD3D7<IVVertexP> stream(&render);
    stream.BeginLines();
    stream.AddLine(P(0), P(1));
    stream.End();
    // Two pairs: the first spans the filling of the stream and is closed by End, the second spans
    // the draw that End then starts.
    EXPECT_EQ(render.calls,
              (std::vector<std::string>{"Bias on", "Bias off", "Bias on", "ColorSource 0 0", "Face front", "Bias off"}));
}

TEST_F(StreamsD3D7, PassesFillBackOfTwoSidedTrianglesAndWire)
{
    IVVertexStreamStaticD3D7<IVVertexPC> stream(&render);
    render.twoSided = true;
    stream.wire = true;
    const IVVertexPC v{{0, 0, 0}, {1, 2, 3, 4}};
    stream.BeginTriangles();
    stream.AddTriangle(v, v, v);
    // Cleared after the triangle is added, so that both lists hold just what End causes.
    render.calls.clear();
    hvn::d3d::ClearFakeDirect3D9Log();
    stream.End();
    // End first switches the bias off, for triangles too. The front pass uses the vertex colours;
    // the back pass selects the back faces, turns the colours off and afterwards returns to the
    // front side. The wire pass comes last, which makes three draws.
    EXPECT_EQ(render.calls, (std::vector<std::string>{"Bias off", "ColorSource 1 0", "Face front", "Face back",
                                                      "ColorSource 0 0", "Face front", "WireBegin", "WireEnd"}));
    EXPECT_EQ(Calls("DrawPrimitiveVB").size(), 3u);
    // No fill: neither the fill nor the back pass.
    render.calls.clear();
    stream.fill = false;
    stream.Render();
    // Render called directly has no leading Bias off, as that belongs to End. The colour source is
    // still set although only the wire is drawn.
    EXPECT_EQ(render.calls, (std::vector<std::string>{"ColorSource 1 0", "WireBegin", "WireEnd"}));
}

TEST_F(StreamsD3D7, FailedCreationOrLockDropsTheWindow)
{
    for (const char* call : {"CreateVertexBuffer7", "LockVertexBuffer7"}) {
        SCOPED_TRACE(call);
        IVVertexStreamStaticD3D7<IVVertexP> stream(&render);
        // Has to be set before BeginPoints, which is where a static stream creates and locks its
        // buffer.
        hvn::d3d::FailFakeDirect3DCall(call, D3DERR_INVALIDCALL);
        stream.BeginPoints();
        stream.AddPoint(P(1));
        stream.End();
        ASSERT_EQ(stream.Chunks().size(), 1u);
        // Holds for both calls: a buffer that was created but could not be locked is not kept in
        // the chunk either.
        EXPECT_EQ(stream.Chunks()[0]->buffer, nullptr);
        EXPECT_TRUE(stream.HasData()) << "a chunk without vertices still counts";
        hvn::d3d::ClearFakeDirect3D9Log();
        stream.Render();
        EXPECT_TRUE(Calls("Draw").empty());
    }
    IVVertexStreamDynamicD3D7<IVVertexP> dynamic(&render);
    hvn::d3d::FailFakeDirect3DCall("LockVertexBuffer7", D3DERR_INVALIDCALL);
    hvn::d3d::ClearFakeDirect3D9Log();
    dynamic.BeginPoints();
    dynamic.AddPoint(P(1));
    dynamic.End();
    EXPECT_TRUE(Calls("Draw").empty());
    // The lock failed, so End has nothing to unlock and must not try.
    EXPECT_TRUE(Calls("Unlock").empty());
}

} // namespace
