// Loops as integer contours and back, around the resolution of their self-intersections.
#include <gtest/gtest.h>

#include <cmath>
#include <utility>
#include <vector>

#include "CadTestSurfaces.h"
#include "cad/loops/MCADLoopPolyline.h"
#include "kernel/polygon2d/M2dBorderOperations.h"

namespace {

// One fin per edge of the closed polygon; 3D positions (u, v, 0) as on the plane.
void AddPolygonLoop(MCADLoopList& loops, const std::vector<MCADUV>& corners)
{
    AHandle<MCADLoop> loop(dynamic_cast<MCADLoop*>(CreateCadObject(521)));
    for (size_t i = 0; i < corners.size(); ++i) {
        auto* fin = dynamic_cast<MCADFin*>(CreateCadObject(523));
        for (const MCADUV& p : {corners[i], corners[(i + 1) % corners.size()]}) {
            MCADUVLoopPoint point(p.x, p.y, p.x, p.y, 0);
            point.m_source = &corners;
            fin->AppendPoint(point);
        }
        loop->AddFin(fin);
    }
    loops.push_back(loop);
}

std::vector<std::pair<int32_t, int32_t>> RingOf(const MIntBorderContour* c)
{
    std::vector<std::pair<int32_t, int32_t>> ring;
    const MIntBorderPoint* p = c->head;
    for (uint32_t i = 0; i < c->pointCount; ++i, p = MIntBorderContour::Next(p))
        ring.push_back({p->x, p->y});
    return ring;
}

std::vector<MCADUVLoopPoint> PointsOf(const MCADLoop& loop)
{
    std::vector<MCADUVLoopPoint> points;
    for (const AHandle<MCADFin>& fin : loop.Fins())
        for (const MCADUVLoopPoint& p : fin->Points())
            points.push_back(p);
    return points;
}

} // namespace

TEST(CadLoopPolyline, BuildsTheIntegerSquare)
{
    MCADLoopPolyline polyline;
    MCADLoopList empty;
    EXPECT_FALSE(polyline.BuildFromLoops(empty));
    EXPECT_EQ(polyline.contourCount, 0u);

    MCADLoopList loops;
    AddPolygonLoop(loops, {{0, 0}, {1, 0}, {1, 1}, {0, 1}});
    ASSERT_TRUE(polyline.BuildFromLoops(loops));
    ASSERT_EQ(polyline.contourCount, 1u);
    EXPECT_TRUE(polyline.head->closed);
    EXPECT_EQ(RingOf(polyline.head), (std::vector<std::pair<int32_t, int32_t>>{{2500000, -2500000},
                                                                               {2500000, 2500000},
                                                                               {-2500000, 2500000},
                                                                               {-2500000, -2500000}}));
    // Every integer point refers to the loop point it came from.
    const MIntBorderPoint* p = polyline.head->head;
    for (uint32_t i = 0; i < polyline.head->pointCount; ++i, p = MIntBorderContour::Next(p)) {
        const auto* source = static_cast<const MCADUVLoopPoint*>(p->data);
        ASSERT_NE(source, nullptr);
        EXPECT_EQ(p->x, int32_t(std::lround(polyline.UMap().Map(source->m_u))));
        EXPECT_EQ(p->y, int32_t(std::lround(polyline.VMap().Map(source->m_v))));
    }
}

TEST(CadLoopPolyline, RebuildsUnchangedAndResolvedLoops)
{
    // [0, 10] x [0, 5], 3D (u, v, 0); the face and the test share the surface.
    AHandle<MCADSurface> surface(new cadtest::PlaneSurface());
    auto& plane = dynamic_cast<cadtest::PlaneSurface&>(*surface.Get());
    AHandle<MCADFace> face = cadtest::NewCadFaceOn(surface.Get());
    {
        // Unchanged: the very points come back, closing point included; nothing new.
        MCADLoopList loops;
        AddPolygonLoop(loops, {{1, 1}, {4, 1.3333333333}, {2, 3}});
        const std::vector<MCADUVLoopPoint> before = PointsOf(*loops.front());
        MCADLoopPolyline polyline;
        ASSERT_TRUE(polyline.BuildFromLoops(loops));
        EXPECT_FALSE(polyline.RebuildLoops(loops, face.Get(), &plane, false));
        ASSERT_EQ(loops.size(), 1u);
        const std::vector<MCADUVLoopPoint> after = PointsOf(*loops.front());
        ASSERT_EQ(after.size(), 4u);
        const size_t from[4] = {2, 4, 0, 2}; // the fins' starts after the first, then the first again
        for (size_t i = 0; i < 4; ++i) {
            EXPECT_TRUE(after[i].SameStrict(before[from[i]])) << i;
            EXPECT_EQ(after[i].GetPointFlags(), before[from[i]].GetPointFlags());
        }
        EXPECT_EQ(loops.front()->GetFace(), face.Get());
        // With the contour's UV: the rounded values mapped back, within half a unit.
        ASSERT_TRUE(polyline.BuildFromLoops(loops));
        EXPECT_FALSE(polyline.RebuildLoops(loops, face.Get(), &plane, true));
        const std::vector<MCADUVLoopPoint> rounded = PointsOf(*loops.front());
        ASSERT_EQ(rounded.size(), 4u);
        const double unitV = 2.0 / 5000000.0;
        EXPECT_NEAR(rounded[2].m_v, 1.3333333333, unitV);
        EXPECT_NE(rounded[2].m_v, 1.3333333333);
        EXPECT_EQ(rounded[2].m_x, 4); // the 3D position stays the source's
        EXPECT_FALSE(polyline.RebuildLoops(loops, face.Get(), nullptr, false));
        EXPECT_EQ(PointsOf(*loops.front()).size(), 4u);
    }
    {
        // A figure eight: the boolean's crossing at the middle takes its 3D position from
        // the surface, and the loop comes back as two.
        MCADLoopList loops;
        AddPolygonLoop(loops, {{0, 0}, {10, 4}, {10, 0}, {0, 4}});
        MCADLoopPolyline polyline;
        ASSERT_TRUE(polyline.BuildFromLoops(loops));
        EXPECT_TRUE(ResolvePolylineSelfIntersections(false, false, polyline));
        EXPECT_TRUE(polyline.RebuildLoops(loops, face.Get(), &plane, false));
        ASSERT_EQ(loops.size(), 2u);
        int made = 0;
        for (const AHandle<MCADLoop>& loop : loops)
            for (const MCADUVLoopPoint& p : PointsOf(*loop))
                if (!p.m_source) {
                    ++made;
                    EXPECT_NEAR(p.m_u, 5, 1e-5);
                    EXPECT_NEAR(p.m_v, 2, 1e-5);
                    EXPECT_EQ(p.m_x, p.m_u);
                    EXPECT_EQ(p.m_y, p.m_v);
                }
        EXPECT_GE(made, 2); // in both loops (twice where it opens and closes one)
    }
}
