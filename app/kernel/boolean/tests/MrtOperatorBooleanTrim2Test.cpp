// The trim: only the trimmed mesh's part in the kept region remains, the cutting meshes
// add nothing, and trimmed triangles crossing each other inside a cutting triangle are
// split at one exact point.
#include <gtest/gtest.h>

#include <array>
#include <set>
#include <utility>
#include <thread>

#include "kernel/boolean/numbers/MrtRationalStl.h"
#include "kernel/boolean/numbers/MrtRationalStlTriangle.h"
#include "kernel/boolean/operator/MrtOperatorBooleanTrim2.h"
#include "kernel/boolean/tests/ExactTestSupport.h"
#include "kernel/boolean/sweep/MrtOperandSet.h"
#include "kernel/boolean/tests/SolidTestSupport.h"
#include "kernel/mesh/core/MStlBase.h"
#include "kernel/mesh/core/MStlTriangleWalk.h"

namespace {

int Trim(MStlBase& trimmed, MStlBase& cutting, int32_t kept)
{
    MrtOperandSet set;
    set.AddMesh(&trimmed, true, false);
    set.AddMesh(&cutting, true, false);
    MrtOperatorBooleanTrim2 op(&trimmed, kept);
    op.SetOperandSet(&set);
    return op.Execute();
}

struct Extent {
    int32_t lowZ = INT32_MAX, highZ = INT32_MIN;
    uint32_t triangles = 0;
};
Extent ExtentOf(MStlBase& m)
{
    Extent e;
    MStlTriangleCursor cursor(&m);
    while (MStlTriangle* t = cursor.Take()) {
        ++e.triangles;
        for (const MStlPoint* p : t->points) {
            e.lowZ = std::min(e.lowZ, p->z);
            e.highZ = std::max(e.highZ, p->z);
        }
    }
    return e;
}

using exact_test::BigRat;
using exact_test::ExactCoordinate;
using ExactPoint = std::array<BigRat, 3>;

// Records the exact corners of the pieces cut from two triangles before they are written.
class RecordingTrim : public MrtOperatorBooleanTrim2 {
public:
    RecordingTrim(MStlBase* trimmed, const MStlTriangle* a, const MStlTriangle* b)
        : MrtOperatorBooleanTrim2(trimmed, 1), m_sources{a, b}
    {
    }
    std::set<ExactPoint> corners[2];
    size_t pieces[2] = {0, 0};

protected:
    bool AssembleResult() override
    {
        for (auto* e = GetExactMesh()->GetPieces().GetHead(); e; e = e->next)
            for (int k = 0; k < 2; ++k)
                if (e->value.source == m_sources[k]) {
                    ++pieces[k];
                    for (const MrtRationalStlPoint* v : e->value.vertices)
                        corners[k].insert({ExactCoordinate(*v, 0), ExactCoordinate(*v, 1), ExactCoordinate(*v, 2)});
                }
        return MrtOperatorBooleanTrim2::AssembleResult();
    }

private:
    const MStlTriangle* m_sources[2];
};

// Trims by a large plane at z = 0 facing up.
int TrimByPlane(RecordingTrim& op, MStlBase& trimmed, MStlBase& cutting)
{
    cutting.AddTriangle(-20000, -20000, 0, 20000, -20000, 0, 20000, 20000, 0);
    cutting.AddTriangle(-20000, -20000, 0, 20000, 20000, 0, -20000, 20000, 0);
    MrtOperandSet set;
    set.AddMesh(&trimmed, true, false);
    set.AddMesh(&cutting, true, false);
    op.SetOperandSet(&set);
    return op.Execute();
}

} // namespace

TEST(MrtOperatorBooleanTrim2, CrossingSegmentsShareTheExactCrossingPoint)
{
    // Two upright triangles of the trimmed mesh cross each other and both cross the
    // cutting plane z = 0; their segments in it cross at a point off the grid.
    MStlBase trimmed, cutting;
    MStlTriangle* t1 = trimmed.AddTriangle(-7000, -3000, -5000, 7000, 2000, -5000, 0, -500, 5000);
    MStlTriangle* t2 = trimmed.AddTriangle(-2000, 6000, -5000, 3000, -7000, -5000, 500, -500, 5000);
    RecordingTrim op(&trimmed, t1, t2);
    ASSERT_EQ(TrimByPlane(op, trimmed, cutting), MrtOperatorBoolean::kDone);
    // The lines of the two segments in the plane: y = -3000 + (x + 7000) 5 / 14 and
    // y = 6000 - (x + 2000) 13 / 5.
    const BigRat x = BigRat(91000, 207);
    const BigRat y = BigRat(-3000) + (x + 7000) * 5 / 14;
    ASSERT_EQ(y, BigRat(6000) - (x + 2000) * 13 / 5);
    const ExactPoint crossing{x, y, BigRat(0)};
    for (int k = 0; k < 2; ++k) {
        SCOPED_TRACE(k);
        EXPECT_GT(op.pieces[k], 2u);
        EXPECT_TRUE(op.corners[k].count(crossing));
    }
    EXPECT_EQ(cutting.CountTriangles(), 2u);
}

TEST(MrtOperatorBooleanTrim2, SegmentsMeetingEndToEndGainNothing)
{
    // Two neighbours folded along a shared edge through the cutting plane: their
    // segments meet on that edge, and each triangle gets only its own two cut points.
    MStlBase trimmed, cutting;
    MStlTriangle* t1 = trimmed.AddTriangle(0, 0, -5000, 0, 0, 5000, -6000, 1000, 0);
    MStlTriangle* t2 = trimmed.AddTriangle(0, 0, 5000, 0, 0, -5000, 6000, 3000, 1000);
    RecordingTrim op(&trimmed, t1, t2);
    ASSERT_EQ(TrimByPlane(op, trimmed, cutting), MrtOperatorBoolean::kDone);
    // t1 has a corner on the plane: its cut runs from there to the shared edge's point.
    EXPECT_EQ(op.corners[0].size(), 4u);
    EXPECT_EQ(op.corners[1].size(), 5u);
    const ExactPoint onEdge{BigRat(0), BigRat(0), BigRat(0)};
    EXPECT_TRUE(op.corners[0].count(onEdge) && op.corners[1].count(onEdge));
}

TEST(MrtOperatorBooleanTrim2, TrimsOnTwoThreadsAgreeWithOneAfterTheOther)
{
    auto build = [](MStlBase& trimmed, MStlBase& cutting, int32_t shift) {
        solid_test::AddSphere(trimmed, 0, 0, 0, 20000, 24, 12);
        solid_test::AddBox(cutting, -30000 + shift, -30000, -30000, 30000, 30000, 5000 + shift);
    };
    auto result = [](MStlBase& m) {
        const solid_test::Shape s = solid_test::Measure(m);
        return std::make_pair(s.triangles, double(s.sixVolume));
    };
    MStlBase serial[2][2], parallel[2][2];
    for (int k = 0; k < 2; ++k) {
        build(serial[k][0], serial[k][1], 1000 * k);
        build(parallel[k][0], parallel[k][1], 1000 * k);
        ASSERT_EQ(Trim(serial[k][0], serial[k][1], 0), MrtOperatorBoolean::kDone);
    }
    int codes[2] = {-1, -1};
    std::thread a([&] { codes[0] = Trim(parallel[0][0], parallel[0][1], 0); });
    std::thread b([&] { codes[1] = Trim(parallel[1][0], parallel[1][1], 0); });
    a.join();
    b.join();
    for (int k = 0; k < 2; ++k) {
        EXPECT_EQ(codes[k], MrtOperatorBoolean::kDone);
        EXPECT_EQ(result(parallel[k][0]), result(serial[k][0]));
        EXPECT_GT(serial[k][0].CountTriangles(), 0u);
    }
}

TEST(MrtOperatorBooleanTrim2, KeepsOnlyTheRegionOfTheTrimmedMesh)
{
    struct Case {
        const char* name;
        int32_t kept;
        int32_t lowZ, highZ;
    };
    // A box from z 0 to 20000 trimmed by a box covering its lower half.
    for (const Case& c : {Case{"inside", 1, 0, 10000}, Case{"outside", 0, 10000, 20000}}) {
        SCOPED_TRACE(c.name);
        MStlBase trimmed, cutting;
        solid_test::AddBox(trimmed, 0, 0, 0, 20000, 20000, 20000);
        solid_test::AddBox(cutting, -5000, -5000, -5000, 25000, 25000, 10000);
        const uint32_t cuttingTriangles = cutting.CountTriangles();
        ASSERT_EQ(Trim(trimmed, cutting, c.kept), MrtOperatorBoolean::kDone);
        const Extent e = ExtentOf(trimmed);
        EXPECT_EQ(e.lowZ, c.lowZ);
        EXPECT_EQ(e.highZ, c.highZ);
        // An open box: five faces' worth of the trimmed box, nothing of the cutting one.
        const solid_test::Shape shape = solid_test::Measure(trimmed);
        EXPECT_FALSE(shape.closed);
        EXPECT_EQ(shape.duplicates, 0u);
        EXPECT_EQ(cutting.CountTriangles(), cuttingTriangles);
        MStlTriangleCursor cursor(&trimmed);
        while (MStlTriangle* t = cursor.Take())
            for (const MStlPoint* p : t->points)
                EXPECT_TRUE(p->x >= 0 && p->x <= 20000 && p->y >= 0 && p->y <= 20000);
    }
}
