// Regions built from points and from bitmap pixels.
#include <gtest/gtest.h>

#include "mfcext/tests/GdiplusSession.h"

#include <new>
#include <stdexcept>
#include <vector>

#include "mfcext/Region.h"

using namespace MFCA;

namespace {

// Reads a region back as its list of rectangles, in the order GDI stores them, so tests can
// compare the exact split and not just the covered area.
std::vector<CRect> RunsOf(HRGN region)
{
    // Without a buffer the call returns the number of bytes needed for the header and the
    // rectangles together.
    DWORD size = ::GetRegionData(region, 0, nullptr);
    std::vector<char> buffer(size);
    auto* data = reinterpret_cast<RGNDATA*>(buffer.data());
    EXPECT_EQ(::GetRegionData(region, size, data), size);
    // The rectangles follow the header directly, and nCount in the header says how many there are.
    auto* rects = reinterpret_cast<const RECT*>(data->Buffer);
    return std::vector<CRect>(rects, rects + data->rdh.nCount);
}

// Checks the message as well as the throw. An exception not derived from std::exception passes
// through to the test framework.
template <class F>
void ExpectThrowWith(F f, const char* text)
{
    try {
        f();
        ADD_FAILURE() << "no throw: " << text;
    } catch (const std::exception& e) {
        EXPECT_STREQ(e.what(), text);
    }
}

using Regions = GdiplusSession;

} // namespace

TEST_F(Regions, AcceptedPixelsMergeIntoRowRuns)
{
    // In the second row the upper line is accepted whole, giving x from 0 to 3, while the lower
    // one lacks its first pixel, giving 1 to 3. The runs differ, so they stay two rectangles.
    struct Row {
        int width, height;
        std::vector<bool> accepted; // row by row
        std::vector<CRect> runs; // as the region keeps them: equal rows merge into one band
    } rows[] = {
        {3, 2, {true, true, true, true, true, true}, {CRect(0, 0, 3, 2)}},
        {3, 2, {true, true, true, false, true, true}, {CRect(0, 0, 3, 1), CRect(1, 1, 3, 2)}},
        {4, 1, {true, true, false, true}, {CRect(0, 0, 2, 1), CRect(3, 0, 4, 1)}},
    };
    for (const Row& r : rows) {
        Gdiplus::Bitmap bitmap(r.width, r.height);
        for (int i = 0; i < r.width * r.height; ++i)
            bitmap.SetPixel(i % r.width, i / r.width, r.accepted[i] ? 0xFFFF0000 : 0xFF0000FF);
        HRGN region = RegionFromBitmap(&bitmap, [](const Gdiplus::Color& c) { return c.GetValue() == 0xFFFF0000; });
        ASSERT_NE(region, nullptr);
        EXPECT_EQ(RunsOf(region), r.runs);
        ::DeleteObject(region);
    }
    Gdiplus::Bitmap none(2, 2);
    // No accepted pixel, no bitmap and no predicate each give a null region instead of an empty
    // one.
    EXPECT_EQ(RegionFromBitmap(&none, [](const Gdiplus::Color&) { return false; }), nullptr);
    EXPECT_EQ(RegionFromBitmap(nullptr, [](const Gdiplus::Color&) { return true; }), nullptr);
    EXPECT_EQ(RegionFromBitmap(&none, boost::function<bool(const Gdiplus::Color&)>()), nullptr);
    // An ordinary exception from the predicate becomes a null result, but running out of memory is
    // passed on to the caller.
    EXPECT_EQ(RegionFromBitmap(&none, [](const Gdiplus::Color&) -> bool { throw std::runtime_error("x"); }), nullptr);
    EXPECT_THROW(RegionFromBitmap(&none, [](const Gdiplus::Color&) -> bool { throw std::bad_alloc(); }), std::bad_alloc);
}

TEST(RegionBuilder, RejectsBadPointsAndScalesOntoATarget)
{
    GdiRegionBuilder b(CSize(4, 4));
    b.AppendPoint(CPoint(1, 1));
    // Points must come row by row and strictly from left to right, so a repeated point is refused
    // like one further left.
    ExpectThrowWith([&] { b.AppendPoint(CPoint(1, 1)); }, "attempt to append point in illegal order");
    ExpectThrowWith([&] { b.AppendPoint(CPoint(0, 1)); }, "attempt to append point in illegal order");
    // The right and bottom bounds are exclusive: with a width of 4 the last valid x is 3.
    ExpectThrowWith([&] { b.AppendPoint(CPoint(4, 1)); }, "point is out of max bounds rectangle");
    // The refused points have left the builder usable, and this one extends the run at (1, 1) to x
    // from 1 to 3.
    b.AppendPoint(CPoint(2, 1));
    CRect twice(0, 0, 8, 8);
    // The 4 x 4 bounds are mapped onto 8 x 8, so each coordinate doubles: the run (1, 1)-(3, 2)
    // becomes (2, 2)-(6, 4).
    HRGN region = b.DetachRegion(&twice);
    ASSERT_NE(region, nullptr);
    EXPECT_EQ(RunsOf(region), (std::vector<CRect>{CRect(2, 2, 6, 4)}));
    ::DeleteObject(region);
    EXPECT_EQ(b.DetachRegion(nullptr), nullptr) << "detached once";
    b.AppendPoint(CPoint(3, 3)); // ignored after detaching

    // Left and right are equal, so no point can lie inside, not even the corner itself.
    GdiRegionBuilder empty(CRect(5, 5, 5, 9));
    ExpectThrowWith([&] { empty.AppendPoint(CPoint(5, 5)); }, "point is out of max bounds rectangle");
    EXPECT_EQ(empty.DetachRegion(nullptr), nullptr);

    // Bounds whose worst case cannot be reserved fail cleanly instead of overflowing.
    EXPECT_THROW(GdiRegionBuilder(CRect(-2000000000, -2000000000, 2000000000, 2000000000)), std::bad_alloc);
}

TEST(RegionBuilder, RowsLongerThanAPageCommitMorePages)
{
    // A checkerboard, the worst case the reservation is sized for.
    GdiRegionBuilder b(CSize(301, 300));
    for (int y = 0; y < 300; ++y)
        for (int x = y % 2; x < 301; x += 2)
            b.AppendPoint(CPoint(x, y));
    HRGN region = b.DetachRegion(nullptr);
    ASSERT_NE(region, nullptr);
    // No two points touch within a row and neighbouring rows differ, so nothing merges: 150 rows
    // of 151 points and 150 rows of 150 make 45150 rectangles.
    EXPECT_EQ(RunsOf(region).size(), 301u * 300u / 2u);
    ::DeleteObject(region);
}
