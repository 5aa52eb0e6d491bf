#include <gtest/gtest.h>

#include <algorithm>
#include <cfloat>
#include <memory>
#include <string>
#include <vector>
#include "SupportTestSupport.h"
#include "support/MSupport.h"
#include "support/SupportContext.h"
#include "support/surface/PlaneEditing.h"
#include "support/surface/SupportGusset.h"

namespace {

using supporttest::AddPlane;

struct Line {
    int32_t x, y, dx, dy;
    bool operator==(const Line&) const = default;
};

std::vector<Line> Lines(const MSupportSurface& s)
{
    std::vector<Line> out;
    for (const auto& p : s.planes)
        out.push_back({p->startX, p->startY, p->dirX, p->dirY});
    return out;
}

std::string Selected(const MSupportSurface& s)
{
    std::string out;
    for (const auto& g : s.gussets)
        out += (g->flags & PLANE_SELECTED) ? 'G' : 'g';
    for (const auto& p : s.planes)
        out += (p->flags & PLANE_SELECTED) ? 'P' : 'p';
    return out;
}

class Editing : public ::testing::Test {
protected:
    Editing() : mesh(supporttest::MakeBox()), support(SupportAttachment::Create(nullptr, mesh.get())->support)
    {
        surface = support->NewSurface(0);
        surface->box = SupportBox{-100000, 100000, -100000, 100000, 0, 50000};
    }
    ~Editing() override
    {
        SupportAttachment::Remove(mesh.get(), nullptr);
        ShutdownSupports();
    }
    SupportGusset* AddGusset(int32_t x, int32_t y, int32_t dx, int32_t dy)
    {
        auto g = std::make_unique<SupportGusset>();
        InitGusset(*g);
        g->owner = surface;
        MakePlaneLine(*g, x, y, dx, dy);
        surface->gussets.push_back(std::move(g));
        return surface->gussets.back().get();
    }

    std::unique_ptr<MStlBase> mesh;
    MSupport* support;
    MSupportSurface* surface;
};

TEST_F(Editing, CuttingWithAPolygon)
{
    AddPlane(*surface, 5, -30000, 0, 60000, 0);
    AddPlane(*surface, 40, -30000, 20000, 10000, 0);
    // Touching no plane: the planes stay, the reinforcement lines are still read back.
    EXPECT_FALSE(CutPlanesWithRectangle(*surface, 50000, 50000, 60000, 60000));
    EXPECT_EQ(Lines(*surface), (std::vector<Line>{{-30000, 0, 60000, 0}, {-30000, 20000, 10000, 0}}));
    ASSERT_NE(surface->reinforcementLines.layer.head, nullptr);
    EXPECT_EQ(surface->reinforcementLines.layer.head->count, 2);
    // Too few points cut nothing.
    EXPECT_FALSE(CutPlanesWithPolygon(*surface, {{0, -1000}, {0, 1000}}));
    EXPECT_EQ(surface->planes.Count(), 2u);
    // Across the middle of the first plane: the pieces outside are kept, in either winding.
    for (bool reversed : {false, true}) {
        std::vector<std::pair<int32_t, int32_t>> square{{-10000, -10000}, {-10000, 10000}, {10000, 10000}, {10000, -10000}};
        if (reversed)
            std::reverse(square.begin(), square.end());
        while (surface->planes.Count() > 0)
            surface->planes.PopBack(1);
        AddPlane(*surface, 5, -30000, 0, 60000, 0);
        EXPECT_TRUE(CutPlanesWithPolygon(*surface, square)) << reversed;
        EXPECT_EQ(Lines(*surface), (std::vector<Line>{{-30000, 0, 20000, 0}, {10000, 0, 20000, 0}})) << reversed;
    }
}

TEST_F(Editing, SelectingInABoxIsStrictAndFollowsChains)
{
    // A chain 1, 2 and a second chain 1, 2 going on from its end; a plane apart.
    AddPlane(*surface, 1, 0, 0, 1000, 0);
    AddPlane(*surface, 2, 1000, 0, 1000, 0);
    AddPlane(*surface, 1, 2000, 0, 1000, 0);
    AddPlane(*surface, 2, 3000, 0, 0, 1000);
    AddPlane(*surface, 3, 0, 5000, 1000, 0);
    AddGusset(0, -3000, 1000, 0);
    struct Case {
        const char* what;
        bool chainToo;
        int32_t x0, y0, x1, y1;
        bool any;
        std::string selected;
    } cases[] = {
        {"around the first plane", false, 100, -100, 900, 100, true, "gPpppp"},
        {"with its chains", true, 100, -100, 900, 100, true, "gPPPPp"},
        {"touching the end only", false, 1000 - 1, 1, 1500, 100, false, "gppppp"},
        {"edge on the box's side", false, -100, 0, 900, 100, false, "gppppp"},
        {"line through a corner only", false, 900, 0, 1100, 100, false, "gppppp"},
        {"the apart plane's chain is itself", true, 100, 4900, 200, 5100, true, "gppppP"},
        {"the gusset", true, 100, -3100, 200, -2900, true, "Gppppp"},
        {"nothing there", true, 50000, 50000, 60000, 60000, false, "gppppp"},
    };
    for (const Case& c : cases) {
        SelectAll(*surface, false);
        EXPECT_EQ(SelectInBox(*surface, c.chainToo, c.x0, c.y0, c.x1, c.y1), c.any) << c.what;
        EXPECT_EQ(Selected(*surface), c.selected) << c.what;
    }
}

TEST_F(Editing, PickingTheNearest)
{
    AddGusset(0, 1000, 1000, 0);
    AddPlane(*surface, 1, 0, 0, 1000, 0);
    AddPlane(*surface, 2, 1000, 0, 0, 1000);
    AddPlane(*surface, 5, 500, 500, 0, 0); // no length: never picked
    struct Case {
        const char* what;
        int32_t x, y;
        const SupportPlane* expected;
    } cases[] = {
        {"under the first plane", 300, -200, surface->planes.At(0)},
        {"nearer the gusset", 300, 800, surface->gussets[0].get()},
        {"as near the gusset as a plane: the gusset", 1000, 1000, surface->gussets[0].get()},
        {"on the zero-length plane", 500, 500, surface->gussets[0].get()},
        {"beyond the second plane's end", 1100, 1500, surface->gussets[0].get()},
        {"right of the second plane", 1300, 400, surface->planes.At(1)},
    };
    for (const Case& c : cases) {
        const PickedPlane picked = PickNearest(*surface, c.x, c.y);
        EXPECT_TRUE(!picked.gusset || !picked.plane) << c.what;
        const SupportPlane* got = picked.gusset ? static_cast<SupportPlane*>(picked.gusset) : picked.plane;
        EXPECT_EQ(got, c.expected) << c.what;
    }
    bool endNearer = false;
    EXPECT_EQ(SegmentDistance(0, 0, *surface->planes.At(2), endNearer), FLT_MAX);
    EXPECT_FLOAT_EQ(SegmentDistance(1200, 300, *surface->planes.At(0), endNearer), 200.0f * 200 + 300 * 300);
    EXPECT_TRUE(endNearer);
    EXPECT_FLOAT_EQ(SegmentDistance(200, 300, *surface->planes.At(0), endNearer), 300.0f * 300);
    EXPECT_FALSE(endNearer);

    // Toggling a plane with its chain, then the gusset.
    EXPECT_TRUE(TogglePicked(*surface, true, 300, -200));
    EXPECT_EQ(Selected(*surface), "gPPp");
    EXPECT_TRUE(TogglePicked(*surface, true, 1300, 400));
    EXPECT_EQ(Selected(*surface), "gppp");
    EXPECT_TRUE(TogglePicked(*surface, false, 300, -200));
    EXPECT_EQ(Selected(*surface), "gPpp");
    EXPECT_TRUE(TogglePicked(*surface, true, 300, 800));
    EXPECT_EQ(Selected(*surface), "GPpp");
    MSupportSurface* empty = support->NewSurface(0);
    EXPECT_FALSE(TogglePicked(*empty, true, 0, 0));
}

TEST_F(Editing, SelectAllAndTheMeshItems)
{
    for (int32_t type : {0, 16, 17}) {
        MSupportSurface* s = support->NewSurface(type);
        s->supportType = type;
        AddPlane(*s, 1, 0, 0, 1000, 0);
        s->meshes.AddItem()->selected = false;
        s->meshes.volumeItem = std::make_unique<SupportStlItem>();
        s->meshes.thicknessItem = std::make_unique<SupportStlItem>();
        SelectAll(*s, true);
        EXPECT_TRUE(s->planes.First()->flags & PLANE_SELECTED) << type;
        EXPECT_TRUE(s->meshes.volumeItem->selected) << type;
        EXPECT_TRUE(s->meshes.thicknessItem->selected) << type;
        EXPECT_EQ(s->meshes.items[0]->selected, type == 0) << type << ": vector items keep their flags";
        SelectAll(*s, false);
        EXPECT_FALSE(s->planes.First()->flags & PLANE_SELECTED) << type;
        EXPECT_FALSE(s->meshes.volumeItem->selected) << type;
    }
}

TEST_F(Editing, ClippingRecordsToARegionlessSurfaceKeepsThem)
{
    MSupportSurface* line = support->NewSurface(1);
    line->supportType = 1;
    std::vector<std::unique_ptr<SupportPlane>> records;
    records.push_back(std::make_unique<SupportPlane>());
    MakePlaneLine(*records.back(), 0, 0, 1000, 0);
    ClipPlanesToRegion(*line, records);
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0]->dirX, 1000);
}

TEST_F(Editing, DrawnCrossLinesBecomeLinePlanesAndAreEmptied)
{
    CONTOUR* c = AppendContour(&surface->crossLines.layer, 3, false);
    const CONTOUR_POINT points[3] = {{0, 0}, {20000, 0}, {20000, 20000}};
    std::copy(points, points + 3, c->points);
    MakeCrossLinePlanes(*surface);
    EXPECT_EQ(surface->crossLines.layer.head, nullptr);
    ASSERT_GE(surface->planes.Count(), 2u);
    EXPECT_EQ(surface->planes.At(0)->type, 5);
    EXPECT_EQ(surface->planes.At(1)->type, 6);
    EXPECT_EQ(Lines(*surface)[0], (Line{0, 0, 20000, 0}));
}

} // namespace
