/*
 * Turns picked points into point, line and gusset supports on a box part and checks what is left
 * behind. The fixture installs the support services, then builds a part with a support that has no
 * surfaces yet. Tests feed points through `Pick` into one placement object, call one of its add
 * methods, and read the result from the surfaces' planes, the undo list and the number of points
 * still held. Both successful and refused adds are expected to empty the placement.
 */
#include <gtest/gtest.h>

#include <vector>

#include "../../../model/operations/tests/PartOperationsTestSupport.h"
#include "../../tests/SupportTestSupport.h"
#include "support/SupportServices.h"
#include "support/editing/modes/SupportPlacement.h"

namespace {

class SupportPlacementScript : public partops::Scene {
protected:
    SupportPlacementScript()
    {
        InstallSupportServices();
        db.ActivateDataSet(db.GetMainDataSet());
        part = Add(supporttest::MakeBox().release(), L"p");
        support = SupportAttachment::Create(nullptr, part->GetStl())->support;
        down = supporttest::DownFacing(*part->GetStl());
    }
    ~SupportPlacementScript() override { RemoveSupportServices(); }

    // A surface of type 1 holding the triangle.
    MSupportSurface* SurfaceOf(MStlTriangle* triangle)
    {
        // The newest surface becomes the current one. In the line and gusset test that is the
        // surface of down[1], yet the successful cases add their planes to that of down[0], where
        // the points lie.
        MSupportSurface* surface = support->NewSurface(1);
        surface->triangles.push_back(triangle);
        support->currentSurface = surface;
        return surface;
    }
    void Pick(double x, double y, MStlTriangle* triangle)
    {
        const double point[3] = {x, y, 50000};
        placement.Add(point, triangle);
    }
    size_t Steps() const { return manager.GetUndoList().size(); }
    // Needs at least one recorded step, because back() on an empty list is undefined.
    int32_t LastKind() const { return manager.GetUndoList().back()->GetOperation()->GetKind(); }

    CorvanCore::Part* part = nullptr;
    MSupport* support = nullptr;
    std::vector<MStlTriangle*> down;
    SupportGeneration::SupportPlacement placement;
};

} // namespace

TEST_F(SupportPlacementScript, APointOnATriangleOfNoSurfaceMakesSurfaceAndPointInOneStep)
{
    ASSERT_EQ(down.size(), 2u);
    Pick(0, 0, down[0]);
    EXPECT_TRUE(placement.AddPointSupport());
    EXPECT_EQ(placement.Count(), 0u);
    ASSERT_EQ(support->SurfaceCount(), 1u);
    EXPECT_EQ(support->Surface(0)->TriangleCount(), 1u);
    EXPECT_FALSE(support->Surface(0)->planes.Empty()) << "the point's ribs";
    ASSERT_EQ(Steps(), 1u);
    EXPECT_EQ(LastKind(), 146);
    ASSERT_TRUE(manager.Undo());
    // The support is fetched through the part again, so the check sees the one the part holds
    // after the undo.
    EXPECT_EQ(SupportGeneration::GetPartSupport(part)->SurfaceCount(), 0u);
}

TEST_F(SupportPlacementScript, LinesAndGussetsNeedTwoPointsOnOneSurface)
{
    MSupportSurface* first = SurfaceOf(down[0]);
    SurfaceOf(down[1]);
    struct Case {
        const char* name;
        int tool; // 2 line, 3 gusset
        // One index into `down` per pick, so {0, 1} puts two points on different surfaces.
        std::vector<int> triangles;
        bool adds;
        int32_t kind;
    } cases[] = {
        {"a line of one point", 2, {0}, false, 0},
        {"a line over two surfaces", 2, {0, 1}, false, 0},
        {"a gusset over two surfaces", 3, {0, 1}, false, 0},
        {"a line on one surface", 2, {0, 0, 0}, true, 147},
        {"a gusset on one surface", 3, {0, 0}, true, 120},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Steps and planes pile up over the cases, so each case is compared with the counts taken
        // just before it.
        const size_t before = Steps();
        const size_t planes = first->planes.Count();
        // Three picks land at (-40000, -40000), (0, -10000) and (40000, 20000), so no two points
        // of a case coincide.
        for (size_t i = 0; i < c.triangles.size(); ++i)
            Pick(-40000 + 40000.0 * double(i), -40000 + 30000.0 * double(i), down[size_t(c.triangles[i])]);
        const bool added = c.tool == 2 ? placement.AddLineSupport() : placement.AddGussetSupport();
        EXPECT_EQ(added, c.adds);
        EXPECT_EQ(placement.Count(), 0u) << "the points are used or dropped";
        EXPECT_EQ(Steps(), before + (c.adds ? 1 : 0));
        if (c.adds) {
            EXPECT_EQ(LastKind(), c.kind);
            EXPECT_GT(first->planes.Count(), planes);
        } else {
            EXPECT_EQ(first->planes.Count(), planes);
        }
    }
}

TEST_F(SupportPlacementScript, NothingIsAddedWithoutASupportOrOnAStructureSurface)
{
    SupportAttachment::Remove(part->GetStl(), nullptr);
    Pick(0, 0, down[0]);
    EXPECT_FALSE(placement.AddPointSupport());
    // The old pointer belonged to the support removed above, so the member is replaced before it
    // is used again.
    support = SupportAttachment::Create(nullptr, part->GetStl())->support;
    MSupportSurface* volume = support->NewSurface(13);
    volume->triangles.push_back(down[0]);
    support->currentSurface = volume;
    Pick(0, 0, down[0]);
    EXPECT_FALSE(placement.AddPointSupport());
    EXPECT_EQ(placement.Count(), 0u);
    // Holds for the whole test: removing and creating the support directly records no step either.
    EXPECT_EQ(Steps(), 0u);
}
