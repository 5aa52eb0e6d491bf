#include <gtest/gtest.h>

#include <memory>
#include <vector>
#include "SupportTestSupport.h"
#include "support/MSupport.h"
#include "support/surface/RecutPlanes.h"

namespace {

using supporttest::AddPlane;

struct Square {
    Square() { InitContourLayer(&layer); }
    ~Square() { ClearContourLayer(&layer); }
    // A closed square ring; clockwise rings turn the winding the other way.
    Square& Add(int32_t x0, int32_t y0, int32_t x1, int32_t y1, bool clockwise = false)
    {
        CONTOUR* c = AppendContour(&layer, 4, true);
        const CONTOUR_POINT ccw[4] = {{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}};
        for (int i = 0; i < 4; ++i)
            c->points[i] = ccw[clockwise ? 3 - i : i];
        return *this;
    }
    CONTOUR_LAYER layer;
};

class Recut : public ::testing::Test {
protected:
    Recut() : mesh(supporttest::MakeBox()), support(SupportAttachment::Create(nullptr, mesh.get())->support)
    {
        surface = support->NewSurface(0);
        surface->box = SupportBox{-100000, 100000, -100000, 100000, 0, 50000};
    }
    ~Recut() override { ShutdownSupports(); }

    std::vector<std::unique_ptr<SupportPlane>> Run(const CONTOUR_LAYER& border, bool keepOutside, bool extend)
    {
        std::vector<SupportPlane*> planes;
        CollectPlanes(*surface, planes);
        std::vector<std::unique_ptr<SupportPlane>> out;
        EXPECT_TRUE(RecutPlanes(border, *surface, planes, out, keepOutside, extend));
        return out;
    }

    std::unique_ptr<MStlBase> mesh;
    MSupport* support;
    MSupportSurface* surface;
};

TEST_F(Recut, PiecesOnTheKeptSideAndTheirChainTypes)
{
    Square polygon;
    polygon.Add(-10000, -10000, 10000, 10000);
    // A chain 1, 2, 2 along y = 0 from x = -30 mm to 30 mm, and a zero-length plane.
    AddPlane(*surface, 1, -30000, 0, 20000, 0);
    AddPlane(*surface, 2, -10000 + 0, 0, 5000, 0);
    AddPlane(*surface, 2, -5000, 0, 35000, 0);
    AddPlane(*surface, 5, 0, 0, 0, 0);
    struct Case {
        bool keepOutside;
        std::vector<std::pair<int, int>> pieces; // start x, type
        std::vector<int> ends;
    };
    const Case cases[] = {
        // Outside: the head's whole line, then the third plane's stretch beyond the
        // polygon, which no earlier piece meets: it heads its chain.
        {true, {{-30000, 1}, {10000, 1}}, {-10000, 30000}},
        // Inside: the second plane and the third's first stretch still meet and keep type 2.
        {false, {{-10000, 1}, {-5000, 2}}, {-5000, 10000}},
    };
    for (const Case& c : cases) {
        const auto out = Run(polygon.layer, c.keepOutside, false);
        ASSERT_EQ(out.size(), c.pieces.size()) << c.keepOutside;
        for (size_t i = 0; i < out.size(); ++i) {
            EXPECT_EQ(out[i]->startX, c.pieces[i].first) << c.keepOutside << " #" << i;
            EXPECT_EQ(out[i]->type, c.pieces[i].second) << c.keepOutside << " #" << i;
            EXPECT_EQ(out[i]->startX + out[i]->dirX, c.ends[i]) << c.keepOutside << " #" << i;
        }
    }
}

TEST_F(Recut, PropertiesFollowThePiece)
{
    Square polygon;
    polygon.Add(-10000, -50000, 10000, 50000);
    SupportPlane* p = AddPlane(*surface, 3, -20000, 0, 40000, 0);
    SetPlaneContact(*p, 0.0f, 0.2f);
    SupportPlane* q = AddPlane(*surface, 3, -20000, 1000, 40000, 0);
    SetPlaneTop(true, *q, 100.0f, 500.0f);
    SetPlaneBottom(false, *q, 0.0f, 40.0f);
    SetPlaneContact(*q, 0.6f, 0.9f);
    const auto out = Run(polygon.layer, false, false);
    ASSERT_EQ(out.size(), 2u);
    // The middle half of the first plane: its contact range lay in its first fifth.
    EXPECT_EQ(out[0]->length, 0.0f);
    const SupportPlane& kept = *out[1];
    EXPECT_EQ(kept.startX, -10000);
    EXPECT_EQ(kept.dirX, 20000);
    const PlaneProperty* contact = FindProperty(kept, PROPERTY_CONTACT);
    EXPECT_FLOAT_EQ(contact->value0, 0.7f);
    EXPECT_FLOAT_EQ(contact->value1, 1.0f);
    EXPECT_FLOAT_EQ(FindProperty(kept, PROPERTY_TOP)->value0, 200.0f);
    EXPECT_FLOAT_EQ(FindProperty(kept, PROPERTY_TOP)->value1, 400.0f);
    EXPECT_TRUE(kept.flags & PLANE_TOP_LOCKED);
    EXPECT_FALSE(kept.flags & PLANE_BOTTOM_LOCKED);
    EXPECT_FLOAT_EQ(FindProperty(kept, PROPERTY_BOTTOM)->value1, 30.0f);
    surface->planes.Clear();
    CommitPlanes(out, *surface);
    EXPECT_EQ(surface->planes.Count(), 1u);
}

TEST_F(Recut, ExtendingGrowsAPlaneToTheBorderWithoutSplittingIt)
{
    // A 40 mm square with a 10 mm hole right of the middle.
    Square border;
    border.Add(-20000, -20000, 20000, 20000).Add(5000, -5000, 15000, 5000, true);
    AddPlane(*surface, 5, -2000, 0, 4000, 0);
    const auto out = Run(border.layer, false, true);
    ASSERT_EQ(out.size(), 1u);
    EXPECT_EQ(out[0]->startX, -20000);
    EXPECT_EQ(out[0]->startX + out[0]->dirX, 5000);
    EXPECT_EQ(out[0]->type, 5);
}

} // namespace
