/*
 * Checks the helpers that turn raw layer data into slices: thinning, conversion between contours
 * and vectors, the builder that measures while it builds, number reading and formatting, and
 * bounds. Ring and Points move plain coordinate lists into and out of contours, and TextFile lets
 * the number readers run over a string. Most expected values can be worked out by hand from the
 * small shapes used.
 */
#include "slicing/layers/M2DSliceBuildHelpers.h"

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "SliceFixtures.h"
#include "common/files/MFileMemory.h"

using namespace slicefixtures;
using VT = M2DSliceVectorTypeInfo;

namespace {

// The new contour belongs to the layer, so the returned pointer is of use only while the layer
// lives.
M2DSliceContour* Ring(M2DSliceContourLayer& layer, const std::vector<std::pair<int32_t, int32_t>>& points,
                      bool closed = true)
{
    M2DSliceContour* c = layer.AddContour();
    c->closed = closed;
    for (auto [x, y] : points)
        c->AddPoint(x, y);
    return c;
}

std::vector<std::pair<int32_t, int32_t>> Points(const M2DSliceContour& c)
{
    std::vector<std::pair<int32_t, int32_t>> out;
    const M2DSliceContourPoint* p = c.head;
    // The walk ends by pointCount and not by a null pointer.
    for (uint32_t k = 0; k < c.pointCount; ++k, p = M2DSliceContour::Next(p))
        out.emplace_back(p->x, p->y);
    return out;
}

// A file over the text, positioned at its start.
struct TextFile {
    explicit TextFile(const char* text) : bytes(text)
    {
        file.OPEN_READ(int32_t(bytes.size()), reinterpret_cast<unsigned char*>(bytes.data()));
    }
    // Declared before the file and so destroyed after it, which keeps the buffer valid for as long
    // as the file may refer to it.
    std::string bytes;
    MFileMemory file;
};

TEST(M2DSliceThinning, Cases)
{
    using Pts = std::vector<std::pair<int32_t, int32_t>>;
    // The square's edge point 0.3 units off the middle goes.
    {
        M2DSliceContourLayer l;
        M2DSliceContour* c = Ring(l, {{0, 0}, {5000, 0}, {10000, 0}, {10000, 10000}, {0, 10000}});
        c->head->next->y = 0; // exactly on the edge first
        ThinContour(*c);
        EXPECT_EQ(Points(*c), (Pts{{0, 0}, {10000, 0}, {10000, 10000}, {0, 10000}}));
    }
    // Eight points: one 3 units off its chord stays pending and goes at the end; 6 units
    // off it stays.
    for (int32_t off : {3, 6}) {
        M2DSliceContourLayer l;
        M2DSliceContour* c = Ring(l, {{0, 0}, {1000, off}, {2000, 0}, {2000, 1000}, {2000, 2000}, {1000, 3000},
                                      {0, 2000}, {-1000, 1000}});
        ThinContour(*c);
        const bool kept = [&] {
            for (auto p : Points(*c))
                if (p == std::make_pair(1000, off))
                    return true;
            return false;
        }();
        EXPECT_EQ(kept, off == 6) << off;
        // (2000, 1000) and (0, 2000) lie on their chords and go in both cases.
        EXPECT_EQ(c->pointCount, off == 3 ? 5u : 6u) << off;
    }
    // Three almost collinear points: thinned to two, then the tidying deletes the contour.
    {
        M2DSliceContourLayer l;
        Ring(l, {{0, 0}, {100, 1}, {200, 0}});
        Ring(l, {{0, 0}, {100, 1}, {200, 0}}, false); // open: untouched
        TidyContourLayer(l);
        ASSERT_EQ(l.GetCount(), 1u);
        EXPECT_EQ(l.head->pointCount, 3u);
    }
}

TEST(M2DSliceConversions, ContoursToVectorsStartsABlockPerTypeChange)
{
    M2DSliceContourLayer contours;
    // The closed ring gives three vectors and the open one two; sharing a type, they land in one
    // block of five.
    Ring(contours, {{0, 0}, {10, 0}, {10, 10}})->SetVectorType(VectorType(VT::Border));
    Ring(contours, {{0, 0}, {5, 0}, {5, 5}}, false)->SetVectorType(VectorType(VT::Border));
    Ring(contours, {{1, 1}, {2, 2}})->SetVectorType(VectorType(VT::Hatching));
    Ring(contours, {{7, 7}}, false)->SetVectorType(VectorType(VT::General)); // no segment
    M2DSliceVectorLayer vectors;
    ContoursToVectors(contours, vectors);
    ASSERT_EQ(vectors.GetCount(), 2u);
    EXPECT_EQ(vectors.head->GetVectorType().type, VT::Border);
    EXPECT_EQ(vectors.head->size(), 5u);
    // The third vector is the closing side, from the last point back to the first.
    EXPECT_EQ((*vectors.head)[2], (M2DSliceVector{10, 10, 0, 0}));
    EXPECT_EQ(vectors.tail->GetVectorType().type, VT::Hatching);
    // A closed contour of two points runs there and back, hence two vectors.
    EXPECT_EQ(vectors.tail->size(), 2u);

    // The sharpest corner of a thin triangle is its tip.
    M2DSliceContourLayer tip;
    Ring(tip, {{0, 0}, {1000, 0}, {1000, 10}});
    M2DSliceVectorLayer fromTip;
    // With the last argument set, the vectors begin at the sharpest corner. At (0, 0) the angle is
    // about 0.6 degrees, while the other two are close to 90.
    ContoursToVectors(tip, fromTip, true);
    EXPECT_EQ((*fromTip.head)[0].x1, 0);
    EXPECT_EQ((*fromTip.head)[0].y1, 0);
}

TEST(M2DSliceConversions, VectorsToContoursJoinsConnectedRuns)
{
    M2DSliceVectorLayer vectors;
    M2DSliceVectorBlock* b = vectors.AddBlock();
    b->SetVectorType(VectorType(VT::Hatching));
    // A run continues while a vector starts where the previous one ended. The fifth starts at (20,
    // 20) and not at (0, 0), so it opens a second contour.
    for (M2DSliceVector v : {M2DSliceVector{0, 0, 10, 0}, {10, 0, 10, 10}, {10, 10, 0, 10}, {0, 10, 0, 0},
                             {20, 20, 30, 30}})
        b->push_back(v);
    M2DSliceContourLayer contours;
    VectorsToContours(vectors, contours);
    ASSERT_EQ(contours.GetCount(), 2u);
    using Pts = std::vector<std::pair<int32_t, int32_t>>;
    EXPECT_EQ(Points(*contours.head), (Pts{{0, 0}, {10, 0}, {10, 10}, {0, 10}}));
    EXPECT_FALSE(contours.head->closed);
    EXPECT_EQ(Points(*contours.tail), (Pts{{20, 20}, {30, 30}}));
    EXPECT_EQ(contours.tail->GetVectorType().type, VT::Hatching);
}

TEST(M2DSliceBuilder, MeasuresLengthAndSignedAreaAndBuildsTheSlice)
{
    M2DSliceLayerSummary summary;
    summary.height = 77;
    M2DSlice slice;
    M2DSliceBuilder builder;
    builder.Start(&summary, &slice);
    EXPECT_EQ(summary.height, 77);
    builder.NewContour();
    for (auto [x, y] : {std::pair{0, 0}, {0, 10}, {10, 10}, {10, 0}}) { // clockwise
        // Measuring and storing are separate calls: this one feeds length, area and limits, the
        // next one the slice's contour.
        builder.AddMeasuredPoint(x, y);
        builder.AddContourPoint(x, y);
    }
    builder.FinishPolyline();
    // Applies to the polyline that follows, whose area is then subtracted. It is measured but not
    // stored, so the slice ends up with one contour.
    builder.SetPolylineOuter(false);
    builder.AddMeasuredPoint(2, 2);
    builder.AddMeasuredPoint(2, 4);
    builder.AddMeasuredPoint(4, 4);
    builder.FinishPolyline();
    // Finishing adds the closing side: 30 + 10 for the square, and 2 + 2 + sqrt(8) for the
    // triangle.
    EXPECT_DOUBLE_EQ(summary.length, 40 + 4 + std::sqrt(8.0));
    EXPECT_DOUBLE_EQ(summary.area, 100 - 2);
    EXPECT_EQ(summary.maxX, 10);
    builder.EnsureBlock(VectorType(VT::Hatching));
    // Asking again for the type of the last block reuses that block.
    builder.EnsureBlock(VectorType(VT::Hatching));
    builder.AddVector({-5, 1, 2, 3});
    builder.EnsureBlock(VectorType(VT::Border));
    // The Border block never received a vector, so it is removed and one block remains.
    builder.DropEmptyLastBlock();
    // Vectors widen the limits too; no polyline point lies left of 0.
    EXPECT_EQ(summary.minX, -5);
    M2DSliceVectorsAccess v = slice.EditVectors();
    EXPECT_EQ(v->GetCount(), 1u);
    M2DSliceContoursAccess c = slice.EditContours();
    ASSERT_EQ(c->GetCount(), 1u);
    EXPECT_EQ(c->head->GetVectorType().type, VT::Border);
    EXPECT_EQ(c->head->pointCount, 4u);
}

TEST(M2DSliceNumbers, ReadingStopsBehindTheNumber)
{
    {
        TextFile f("-RES 200 x");
        ASSERT_TRUE(f.file.SEARCH_STRING("-RES", 100, true));
        uint16_t v = 0;
        EXPECT_TRUE(ReadUnsignedNumber(f.file, v));
        EXPECT_EQ(v, 200);
        // The digits end at offset 8, and the character behind them has been consumed as well.
        EXPECT_EQ(f.file.TELL(), 9);
    }
    {
        TextFile f("-RES 70000 ");
        uint16_t v = 7;
        EXPECT_FALSE(ReadUnsignedNumber(f.file, v)); // no wrap to 4464
        // A refused number leaves the caller's value untouched.
        EXPECT_EQ(v, 7);
    }
    {
        TextFile f("abc");
        uint16_t v = 0;
        EXPECT_FALSE(ReadUnsignedNumber(f.file, v));
    }
    {
        TextFile f("x 0,05;-3");
        float v = 0;
        // Leading text is skipped and a comma counts as the decimal point.
        EXPECT_TRUE(ReadDecimalNumber(f.file, v));
        EXPECT_FLOAT_EQ(v, 0.05f);
        EXPECT_TRUE(ReadDecimalNumber(f.file, v));
        // The minus sign is skipped like other text in front of the digits, so "-3" reads as 3.
        EXPECT_FLOAT_EQ(v, 3.0f);
        EXPECT_FALSE(ReadDecimalNumber(f.file, v));
    }
}

TEST(M2DSliceNumbers, SixteenCharacterFormat)
{
    // Accepted texts are 16 characters wide, sign and point included. Rounding can move the point:
    // 9.999999999999999 becomes 10 and gives up one decimal. Whole numbers without room for
    // decimals lose the point and get a leading blank, which limits them to 15 digits, or 14 after
    // a minus sign.
    struct Case {
        double value;
        const char* text; // null: refused
    } cases[] = {
        {0, "0.00000000000000"},
        {123.456, "123.456000000000"},
        {1, "1.00000000000000"},
        {123456789012345.0, " 123456789012345"},
        {-1.25, "-1.2500000000000"},
        {-12345678901234.0, " -12345678901234"},
        {9.999999999999999, "10.0000000000000"},
        {1234567890123456.0, nullptr},
        {-123456789012345.0, nullptr},
    };
    for (const Case& c : cases) {
        std::string text;
        // The separator follows the 16 characters and does not count towards the width.
        const bool ok = FormatNumber16(c.value, ",", text);
        EXPECT_EQ(ok, c.text != nullptr) << c.value;
        if (c.text) {
            EXPECT_EQ(text, std::string(c.text) + ",") << c.value;
        }
    }
}

TEST(M2DSliceBounds, CoverContoursVectorsAndPointsOnly)
{
    M2DSlice slice;
    // A slice without content gives empty bounds, not a box around the origin.
    EXPECT_TRUE(GetSliceBounds(slice).IsEmpty());
    Fill(slice, 10, 4, 3);
    const M2DSliceBounds b = GetSliceBounds(slice);
    EXPECT_EQ(b.minX, -90); // the additional contour at (-10, 10) is left out
    EXPECT_EQ(b.maxY, 20);
}

} // namespace
