// The GDI polyline drawer read back from a recording device context, the renderer drawer
// from a recording back-end.
#include <gtest/gtest.h>

#include "RecordingRenderer.h"
#include "model/scene/render/Drawers.h"
#include "platform/mfc/AfxGdi.h"

using namespace CorvanCore;

namespace {

// Feeds line calls to two drawers and compares what a recording target received. The polyline
// drawer holds its lines back until a batch is full, the pen really changes or End is called, so
// its log is read only after one of these. The renderer drawer needs a renderer first and works
// between Begin and End, after which the tests read the back-end's batches. The recording context
// is declared before the drawer that points to it, so it outlives the drawer.
struct RecordingDC {
    RecordingDC() : dc(hvn::win::CreateRecordingDC(100, 100)) {}
    // Detach empties the CDC before the handle is deleted, so the CDC's own destructor has nothing
    // left to delete a second time.
    ~RecordingDC() { DeleteDC(dc.Detach()); }
    std::vector<hvn::win::DrawRecord> Log() const { return hvn::win::RecordedPrimitives(dc.GetSafeHdc()); }
    CDC dc;
};

TEST(Drawers, PolylinesGoToGdiInBatchesOfAtMost3000)
{
    RecordingDC rec;
    DrawerPolyPolyline drawer;
    drawer.SetDeviceContext(&rec.dc);
    EXPECT_TRUE(drawer.IsGdiDrawer());
    drawer.LineTo({5, 5}); // no polyline open: nothing
    drawer.MoveTo({1, 1});
    drawer.LineTo({2, 2});
    drawer.LineTo({3, 1});
    for (int i = 0; i < 3000; ++i)
        drawer.LineXY(i % 100, 0, i % 100, 50);
    // The 3000th line makes 3001 polylines, which flushes at once.
    auto log = rec.Log();
    ASSERT_EQ(log.size(), 1u);
    EXPECT_EQ(log[0].op, "PolyPolyline");
    ASSERT_EQ(log[0].counts.size(), 3001u);
    // One open polyline of three points: (1, 1) and its two LineTo ends. The earlier LineTo to (5,
    // 5) left no trace.
    EXPECT_EQ(log[0].counts[0], 3u);
    EXPECT_EQ(log[0].counts[1], 2u);
    // Three points of the open polyline, then two for each of the 3000 separate lines.
    EXPECT_EQ(log[0].points.size(), 3u + 6000u);
    drawer.LineXY(0, 0, 9, 9);
    drawer.End();
    drawer.End(); // nothing pending: no call
    log = rec.Log();
    ASSERT_EQ(log.size(), 2u);
    // Only the line added after the flush is sent, so the flush also emptied the buffer.
    EXPECT_EQ(log[1].counts, (std::vector<DWORD>{2}));
}

TEST(Drawers, OnlyARealPenChangeFlushes)
{
    RecordingDC rec;
    DrawerPolyPolyline drawer;
    drawer.SetDeviceContext(&rec.dc);
    const float red[4] = {1, 0, 0, 1};
    drawer.SetColor(red, 2); // the drawer's own copy is selected; the temporary pen is gone
    drawer.LineXY(0, 0, 10, 0);
    // The handle selected in the context is wrapped as a CPen, so the next call sets the very pen
    // already in use and the red line has to stay pending.
    CPen* current = CPen::FromHandle(static_cast<HPEN>(GetCurrentObject(rec.dc.GetSafeHdc(), OBJ_PEN)));
    EXPECT_EQ(drawer.SetPen(current), current);
    EXPECT_TRUE(rec.Log().empty());
    {
        // This pen is destroyed before the second line is drawn and flushed. The blue in the
        // second record therefore has to come from a copy held by the drawer.
        CPen blue(PS_SOLID, 1, RGB(0, 0, 255));
        drawer.SetPen(&blue);
    }
    drawer.LineXY(0, 5, 10, 5);
    drawer.End();
    const auto log = rec.Log();
    ASSERT_EQ(log.size(), 2u);
    EXPECT_EQ(log[0].pen, RGB(255, 0, 0));
    EXPECT_EQ(log[0].penWidth, 2);
    EXPECT_EQ(log[1].pen, RGB(0, 0, 255));
    EXPECT_EQ(drawer.SetPen(nullptr), nullptr);
}

TEST(Drawers, EllipseIs64SegmentsThroughTheFourExtremes)
{
    RecordingDC rec;
    DrawerPolyPolyline drawer;
    drawer.SetDeviceContext(&rec.dc);
    drawer.DrawEllipse(50, 50, 20, 10);
    drawer.End();
    const auto log = rec.Log();
    ASSERT_EQ(log.size(), 1u);
    // Each segment is a polyline of its own. 64 divides by four, so every quarter takes 16
    // segments and the extremes, x 50 ± 20 and y 50 ± 10, fall on segment ends.
    ASSERT_EQ(log[0].counts.size(), 64u);
    auto has = [&](LONG x, LONG y) {
        for (const POINT& p : log[0].points)
            if (p.x == x && p.y == y)
                return true;
        return false;
    };
    EXPECT_TRUE(has(50, 60));
    EXPECT_TRUE(has(50, 40));
    EXPECT_TRUE(has(70, 50));
    EXPECT_TRUE(has(30, 50));
}

TEST(Drawers, RendererDrawerThinLinesThickQuadsWithCaps)
{
    scenetest::RecordingBackEnd backEnd;
    // A scale of 3 makes the caller's matrix recognisable: m[0][0] has to be 1 after Begin and 3
    // again after End.
    float w[16] = {3, 0, 0, 0, 0, 3, 0, 0, 0, 0, 3, 0, 0, 0, 0, 1};
    backEnd.renderer->SetWorldMatrix(w);
    DrawerIV drawer;
    EXPECT_TRUE(drawer.IsRendererDrawer());
    drawer.SetRenderer(backEnd.renderer, 0.25f);
    drawer.Begin();
    EXPECT_EQ(backEnd.renderer->world.m[0][0], 1.f);
    const float colour[4] = {1, 0.5f, 0, 1};
    drawer.SetColor(colour, 1);
    drawer.MoveToXY(0, 0);
    drawer.LineToXY(10, 0);
    drawer.LineToXY(10, 10);
    drawer.SetColor(colour, 4);
    drawer.LineXY(0, 0, 10, 0);
    drawer.LineXY(5, 5, 5, 5); // no length: no direction, nothing drawn
    drawer.End();
    EXPECT_EQ(backEnd.renderer->world.m[0][0], 3.f); // state restored

    const auto& batches = backEnd.log.batches;
    ASSERT_EQ(batches.size(), 2u);
    EXPECT_EQ(batches[0].kind, 'l');
    // Three points give two segments, written as separate pairs: (0, 0)-(10, 0) and (10, 0)-(10,
    // 10). The last vertex therefore has y 10.
    ASSERT_EQ(batches[0].vertices.size(), 4u);
    EXPECT_EQ(batches[0].vertices[3].position[1], 10.f);
    EXPECT_EQ(batches[0].vertices[0].position[2], 0.25f);
    // The green of 0.5 gives 127.5 of 255 and rounds up to 128.
    const uint8_t expected[4] = {255, 128, 0, 255};
    EXPECT_TRUE(std::equal(expected, expected + 4, batches[0].vertices[0].colour));

    EXPECT_EQ(batches[1].kind, 't');
    EXPECT_TRUE(batches[1].fill);
    // Two triangles for the body and one for each cap. Width 4 puts the sides 2 away from the
    // line, and the line without length adds no vertices.
    ASSERT_EQ(batches[1].vertices.size(), 12u);
    // a = (0, 0), b = (10, 0): d = (-1, 0), h = (0, -2). Body then caps reaching 2 past
    // each end.
    const float corners[12][2] = {{0, 2}, {10, 2}, {0, -2}, {0, -2}, {10, 2}, {10, -2},
                                  {0, 2}, {0, -2}, {-2, 0}, {10, -2}, {10, 2}, {12, 0}};
    for (size_t i = 0; i < 12; ++i) {
        EXPECT_FLOAT_EQ(batches[1].vertices[i].position[0], corners[i][0]) << i;
        EXPECT_FLOAT_EQ(batches[1].vertices[i].position[1], corners[i][1]) << i;
    }
}

TEST(Drawers, RendererDrawerTakesColourAndWidthFromAPen)
{
    scenetest::RecordingBackEnd backEnd;
    DrawerIV drawer;
    drawer.SetRenderer(backEnd.renderer, 0);
    drawer.Begin();
    CPen pen(PS_SOLID, 1, RGB(0, 255, 0));
    drawer.SetPen(&pen);
    drawer.LineXY(0, 0, 1, 1);
    drawer.End();
    ASSERT_EQ(backEnd.log.batches.size(), 1u);
    // A pen colour has no alpha, so the drawer has to supply 255.
    const uint8_t green[4] = {0, 255, 0, 255};
    EXPECT_TRUE(std::equal(green, green + 4, backEnd.log.batches[0].vertices[0].colour));
}

} // namespace
