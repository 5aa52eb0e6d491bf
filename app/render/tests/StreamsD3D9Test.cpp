// The Direct3D 9 streams on the recording device: dynamic batches, static chunks, welded
// chunks, the drawing passes and what a refused buffer does.
#include <limits>
#include <memory>

#include <gtest/gtest.h>

#include "RenderTestSupport.h"
#include "platform/mfc/CWinApp.h"
#include "platform/mfc/CWnd.h"
#include "platform/win/controls/Controls.h"
#include "platform/win/window/Window.h"

using namespace rendertest;

namespace {

// Fills Direct3D 9 streams with small or boundary-sized input and checks two logs: the device
// calls kept by the fake and the state calls kept by the recording render. Dynamic streams draw a
// window as soon as it is full or ended and keep nothing. Static streams keep their chunks, so End
// draws them and Render can draw them again until Clear. Shared streams weld vertices first and
// make their buffers when a chunk is closed. Later tests make a buffer call fail or a draw throw,
// and check that nothing stays locked or switched on.
class StreamsD3D9 : public ::testing::Test {
protected:
    FakeD3D9 fake;
    RecordingRender render;
};

TEST_F(StreamsD3D9, DynamicBatchesNeverExceedTheWindow)
{
    PlainDynamicBuffers<IVVertexP> buffers;
    IVVertexStreamDynamicD3D9<IVVertexP, false> stream(&render);
    hvn::d3d::ClearFakeDirect3D9Log();
    stream.BeginTriangles();
    // 3001 triangles are 9003 vertices. A window takes 9000, so 3000 triangles are drawn when it
    // is full and the last one at End, with one lock for each window.
    for (int i = 0; i < 3001; ++i)
        stream.AddTriangle(P(1), P(2), P(3));
    EXPECT_FALSE(stream.HasData()) << "not even while it is filled";
    stream.End();
    EXPECT_EQ(Calls("DrawPrimitive"), (std::vector<std::string>{"DrawPrimitive 4 0 3000", "DrawPrimitive 4 0 1"}));
    EXPECT_EQ(Calls("Lock").size(), 2u);
    EXPECT_EQ(Calls("Lock")[0], "Lock vb1 0 0 0x2000 -> 0x0");

    hvn::d3d::ClearFakeDirect3D9Log();
    stream.BeginLines();
    // 4501 lines are 9002 vertices, so the same window of 9000 splits them after 4500 lines.
    for (int i = 0; i < 4501; ++i)
        stream.AddLine(P(1), P(2));
    stream.End();
    EXPECT_EQ(Calls("DrawPrimitive"), (std::vector<std::string>{"DrawPrimitive 2 0 4500", "DrawPrimitive 2 0 1"}));
    EXPECT_FALSE(stream.HasData());
}

TEST_F(StreamsD3D9, DynamicLinesIgnoreFillAndWireAndCarryTheDepthBias)
{
    PlainDynamicBuffers<IVVertexPC> buffers;
    IVVertexStreamDynamicD3D9<IVVertexPC, false> stream(&render);
    stream.fill = false;
    stream.wire = true;
    stream.BeginLines();
    stream.AddLine({{0, 0, 0}, {1, 2, 3, 4}}, {{1, 0, 0}, {1, 2, 3, 4}});
    stream.End();
    // No WireBegin appears and the line is drawn although fill is off. There is a single bias
    // pair, because a dynamic stream draws before End switches the bias off; a static one needs a
    // second pair for its later draw.
    EXPECT_EQ(render.calls, (std::vector<std::string>{"Bias on", "ColorSource 1 0", "Face front", "Bias off"}));
    EXPECT_EQ(Calls("DrawPrimitive"), (std::vector<std::string>{"DrawPrimitive 2 0 1"}));
}

TEST_F(StreamsD3D9, StaticPointsFillChunksAndEveryGroupStartsANewOne)
{
    IVVertexStreamStaticD3D9<IVVertexP, false> stream(&render);
    EXPECT_FALSE(stream.HasData());
    stream.BeginPoints();
    // One point more than a chunk holds. The point numbered 12000 is the first of the second
    // chunk, which its x value confirms below.
    for (int i = 0; i < 12001; ++i)
        stream.AddPoint(P(float(i)));
    stream.End();
    ASSERT_EQ(stream.Chunks().size(), 2u);
    EXPECT_EQ(stream.Chunks()[0]->count, 12000);
    EXPECT_EQ(stream.Chunks()[1]->count, 1);
    EXPECT_EQ(BufferVertices<IVVertexP>(stream.Chunks()[1]->buffer, 1)[0].position[0], 12000.f);
    stream.BeginPoints();
    stream.AddPoint(P(7));
    stream.End();
    ASSERT_EQ(stream.Chunks().size(), 3u) << "although the second chunk has room";
    EXPECT_TRUE(stream.HasData());

    hvn::d3d::ClearFakeDirect3D9Log();
    stream.Render();
    // Each chunk is one draw, in the order of filling. The third is separate because BeginPoints
    // does not go on filling an earlier chunk.
    EXPECT_EQ(Calls("DrawPrimitive"), (std::vector<std::string>{"DrawPrimitive 1 0 12000", "DrawPrimitive 1 0 1",
                                                                  "DrawPrimitive 1 0 1"}));
    stream.Clear();
    EXPECT_FALSE(stream.HasData());
    // Clear gives back one vertex buffer for each of the three chunks.
    EXPECT_EQ(Calls("Release vb").size(), 3u);
    hvn::d3d::ClearFakeDirect3D9Log();
    stream.Render();
    EXPECT_TRUE(Calls("Draw").empty());
}

TEST_F(StreamsD3D9, ClearWhileFillingClosesTheWindowFirst)
{
    IVVertexStreamStaticD3D9<IVVertexP, false> stream(&render);
    stream.BeginPoints();
    stream.AddPoint(P(1));
    // The chunk's buffer is still locked at this point, so Clear has to unlock it before letting
    // it go.
    stream.Clear();
    EXPECT_FALSE(stream.HasData());
    EXPECT_EQ(Calls("Unlock").size(), 1u);
    stream.AddPoint(P(2)); // opens a new chunk
    stream.End();
    // The point added after Clear needed no new BeginPoints, and the chunk from before Clear is
    // gone.
    ASSERT_EQ(stream.Chunks().size(), 1u);
    EXPECT_EQ(stream.Chunks()[0]->count, 1);
}

TEST_F(StreamsD3D9, StaticPassesFrontBackAndWire)
{
    IVVertexStreamStaticD3D9<IVVertexPNC, false> stream(&render);
    render.twoSided = true;
    stream.wire = true;
    stream.wireColour = 0x112233;
    const IVVertexPNC v{{0, 0, 0}, {0, 0, 1}, {1, 2, 3, 4}};
    stream.BeginTriangles();
    stream.AddTriangle(v, v, v);
    stream.End();
    // 1122867 is the wire colour 0x112233 written in decimal. The back pass runs from Face back to
    // the second Face front, with vertex colours off and lighting still on.
    EXPECT_EQ(render.calls,
              (std::vector<std::string>{"Bias off", "ColorSource 1 1", "Face front", "Face back", "ColorSource 0 1",
                                        "Face front", "WireBegin 1122867", "WireEnd"}));
    EXPECT_EQ(Calls("DrawPrimitive").size(), 3u);

    // Back faces keep their vertex colours only with the back-face colour flag.
    render.calls.clear();
    render.backFaceColours = true;
    stream.wire = false;
    stream.Render();
    // With the flag set, the back pass asks for ColorSource 1 1 where it asked for 0 1 before.
    EXPECT_EQ(render.calls,
              (std::vector<std::string>{"ColorSource 1 1", "Face front", "Face back", "ColorSource 1 1", "Face front"}));
}

TEST_F(StreamsD3D9, StaticLinesDrawInFillAndWirePassesWithTheBiasOn)
{
    IVVertexStreamStaticD3D9<IVVertexP, false> stream(&render);
    render.twoSided = true; // no back pass for lines
    stream.wire = true;
    stream.BeginLines();
    stream.AddLine(P(0), P(1));
    // Drops the Bias on from the filling, so the list begins with the Bias off that End makes.
    render.calls.clear();
    stream.End();
    EXPECT_EQ(render.calls, (std::vector<std::string>{"Bias off", "Bias on", "ColorSource 0 0", "Face front",
                                                      "WireBegin 0", "WireEnd", "Bias off"}));
    // The same line is drawn once for the fill and once for the wire, both inside one bias pair.
    EXPECT_EQ(Calls("DrawPrimitive 2 0 1").size(), 2u);
}

TEST_F(StreamsD3D9, TrianglesThenLinesWithoutClearDrawEverythingAsLines)
{
    IVVertexStreamStaticD3D9<IVVertexP, false> stream(&render);
    stream.BeginTriangles();
    stream.AddTriangle(P(0), P(1), P(2));
    stream.End();
    stream.BeginLines();
    stream.AddLine(P(0), P(1));
    hvn::d3d::ClearFakeDirect3D9Log();
    stream.End();
    // The stream has one primitive type for all its chunks, and the last Begin sets it. The
    // triangle's 3 vertices then make 3 / 2 = 1 line with one vertex left over, and the line's own
    // 2 vertices make the other.
    EXPECT_EQ(Calls("DrawPrimitive"), (std::vector<std::string>{"DrawPrimitive 2 0 1", "DrawPrimitive 2 0 1"}));
}

TEST_F(StreamsD3D9, SharedTriangleTwiceIsThreeVerticesSixIndices)
{
    IVVertexStreamStaticSharedD3D9<IVVertexP, false> stream(&render);
    stream.BeginTriangles();
    stream.AddTriangle(P(0), P(1), P(2));
    stream.AddTriangle(P(0), P(1), P(2));
    hvn::d3d::ClearFakeDirect3D9Log();
    stream.End();
    ASSERT_EQ(stream.Chunks().size(), 1u);
    const auto& chunk = *stream.Chunks()[0];
    EXPECT_EQ(chunk.count, 3);
    EXPECT_EQ(chunk.indexCount, 6u);
    // The second triangle finds all its vertices in the set, so it adds three indices and no
    // vertex.
    EXPECT_EQ(BufferIndices(chunk.indices), (std::vector<uint16_t>{0, 1, 2, 0, 1, 2}));
    const auto vertices = BufferVertices<IVVertexP>(chunk.buffer, 3);
    EXPECT_EQ(vertices[1].position[0], 2.f) << "written a, c, b";
    // The arguments end with 3 vertices, start index 0 and 2 triangles: the count of primitives
    // comes from the 6 indices, not from the vertices.
    EXPECT_EQ(Calls("DrawIndexedPrimitive"), (std::vector<std::string>{"DrawIndexedPrimitive 4 0 0 3 0 2"}));
    // 6 indices of 2 bytes are 12 bytes, so the index buffer too is made to the exact size. Vertex
    // and index buffers are numbered by one counter, hence ib2 after vb1.
    EXPECT_EQ(Calls("CreateIndexBuffer"), (std::vector<std::string>{"CreateIndexBuffer 12 0x8 101 0 -> ib2"}));
}

TEST_F(StreamsD3D9, SharedChunksEndBeforeTheirIndexListPassesSixteenBits)
{
    // Few vertices used very often (a mesh that welds down, NaNs included) must not make
    // one chunk of more indices than 16 bits count.
    IVVertexStreamStaticSharedD3D9<IVVertexP, false> stream(&render);
    stream.BeginTriangles();
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // 22000 triangles are 66000 indices. The first chunk closes at 65535, which is exactly 21845
    // triangles, so none is split; the remaining 155 give 465 indices.
    for (int i = 0; i < 22000; ++i)
        stream.AddTriangle(P(nan), P(1), P(2));
    stream.End();
    ASSERT_EQ(stream.Chunks().size(), 2u);
    EXPECT_EQ(stream.Chunks()[0]->indexCount, 65535u);
    EXPECT_EQ(stream.Chunks()[1]->indexCount, 66000u - 65535u);
    for (const auto& chunk : stream.Chunks())
        EXPECT_EQ(chunk->count, 3);
}

TEST_F(StreamsD3D9, SharedRoomIsCheckedPerPrimitiveBeforeTheLookup)
{
    for (const bool triangle : {true, false}) {
        SCOPED_TRACE(triangle);
        IVVertexStreamStaticSharedD3D9<IVVertexP, false> stream(&render);
        triangle ? stream.BeginTriangles() : stream.BeginLines();
        // Leaves room for 2 of 12000 vertices. A line still fits, while a triangle has to go to a
        // new chunk.
        for (int i = 0; i < 11998; ++i)
            stream.AddPoint(P(float(i)));
        if (triangle)
            stream.AddTriangle(P(0), P(1), P(2)); // known vertices, yet room 2 is less than 3
        else
            stream.AddLine(P(0), P(1));
        // A shared chunk joins the list when it is closed. The triangle has just closed one; the
        // line has not.
        EXPECT_EQ(stream.Chunks().size(), triangle ? 1u : 0u);
        stream.End();
        ASSERT_EQ(stream.Chunks().size(), triangle ? 2u : 1u);
        // The triangle's chunk is numbered afresh and holds its 3 vertices. The line reused two
        // known ones, so the count stays at 11998.
        EXPECT_EQ(stream.Chunks().back()->count, triangle ? 3 : 11998);
    }
}

TEST_F(StreamsD3D9, TheWireOverlayEndsWhenADrawThrows)
{
    IVVertexStreamStaticD3D9<IVVertexP, false> stream(&render);
    // With the fill off, the first draw is the one inside the wire overlay, and that is the draw
    // made to throw.
    stream.fill = false;
    stream.wire = true;
    stream.BeginTriangles();
    stream.AddTriangle(P(0), P(1), P(2));
    hvn::d3d::ThrowFromFakeDirect3DCall("DrawPrimitive");
    EXPECT_THROW(stream.End(), std::runtime_error);
    ASSERT_GE(render.calls.size(), 2u);
    // The overlay must be ended while the exception leaves End, otherwise the render would stay in
    // its wire state for whatever is drawn next.
    EXPECT_EQ(render.calls.back(), "WireEnd");
}

// Creation, lock and index failures: the vertices are dropped, the chunk is skipped and the
// stream goes on.
TEST_F(StreamsD3D9, RefusedBuffersDropTheirVerticesAndTheStreamStaysUsable)
{
    struct Case {
        const char* call;
        bool shared;
    };
    // The index buffer calls are tried for the shared stream alone, since the plain one draws
    // without indices.
    for (const Case c : {Case{"CreateVertexBuffer", false}, Case{"LockVertexBuffer", false},
                         Case{"CreateVertexBuffer", true}, Case{"LockVertexBuffer", true},
                         Case{"CreateIndexBuffer", true}, Case{"LockIndexBuffer", true}}) {
        SCOPED_TRACE(std::string(c.call) + (c.shared ? " shared" : ""));
        // Both kinds are driven through the common interface. The cast gives the two branches of
        // the conditional one pointer type.
        std::unique_ptr<IIVVertexStream<IVVertexP>> stream(
            c.shared ? static_cast<IIVVertexStream<IVVertexP>*>(new IVVertexStreamStaticSharedD3D9<IVVertexP, false>(&render))
                     : new IVVertexStreamStaticD3D9<IVVertexP, false>(&render));
        // The failure waits for the next matching call and is used up by it. That comes in
        // BeginTriangles for the plain stream and in End for the shared one, so it is set before
        // both.
        hvn::d3d::FailFakeDirect3DCall(c.call, D3DERR_INVALIDCALL);
        stream->BeginTriangles();
        stream->AddTriangle(P(0), P(1), P(2));
        stream->End();
        // From here the log covers Render alone, without the locks and unlocks of the filling.
        hvn::d3d::ClearFakeDirect3D9Log();
        stream->Render();
        EXPECT_TRUE(Calls("Draw").empty());
        EXPECT_TRUE(Calls("Unlock").empty()) << "nothing left locked or unlocked twice";
        stream->BeginTriangles();
        stream->AddTriangle(P(0), P(1), P(2));
        stream->End();
        EXPECT_EQ(Calls("Draw").size(), 1u) << "the second chunk draws; the first stays skipped";
    }
}

// Two failed locks with a main window: 0 when exactly one notice reached it.
int PostedNoticesExitCode()
{
    FakeD3D9 fake;
    RecordingRender render;
    CWinApp app(L"RenderNotice");
    HWND window =
        CreateWindowExW(0, WC_STATICW, L"main", WS_OVERLAPPED, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
    CWnd main;
    main.Attach(window);
    // Makes the window the application's main window, which is where the notice is expected.
    app.m_pMainWnd = &main;
    PlainDynamicBuffers<IVVertexP> buffers;
    IVVertexStreamDynamicD3D9<IVVertexP, false> stream(&render);
    for (int round = 0; round < 2; ++round) {
        // Set again in each round, because one failure serves one call. The second round is the
        // one that could post a second notice.
        hvn::d3d::FailFakeDirect3DCall("LockVertexBuffer", D3DERR_INVALIDCALL);
        stream.BeginPoints();
        stream.AddPoint(P(1));
        stream.End();
    }
    int notices = 0;
    MSG msg;
    // Empties the window's queue and counts just the notices, so other messages for the window do
    // not disturb the result.
    while (PeekMessageW(&msg, window, 0, 0, PM_REMOVE))
        notices += msg.message == kRenderBufferFailedMessage && msg.wParam == 0 && msg.lParam == 0;
    // The application and the wrapper let go of the window before it is destroyed, so neither
    // keeps a dead handle.
    app.m_pMainWnd = nullptr;
    main.Detach();
    DestroyWindow(window);
    // A failed lock must also leave nothing to draw, so a draw in either round fails the test as
    // well.
    return notices == 1 && Calls("DrawPrimitive").empty() ? 0 : 1;
}

// The notice is process-wide: a fresh process for the test, whatever ran before.
TEST(StreamsD3D9Notice, ALockFailurePostsOneNoticePerProcess)
{
    // In this style the child process runs the test binary anew, so it does not inherit a notice
    // already posted by an earlier test.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(std::exit(PostedNoticesExitCode()), ::testing::ExitedWithCode(0), "");
}

} // namespace
