/*
 * Turns a surface's angulation parameters into a transformation through SetUpAngledTransformation
 * and checks the result, then checks the extent a surface reports. The fixture attaches a support
 * to a box mesh and gives one surface the box's down-facing triangles, with shifts, drafts and
 * angles at zero. The first two tests edit the parameters, run the set-up again and read
 * surface->angulation, so later steps build on values left by earlier ones. Lengths are integers,
 * 10000 to the millimetre.
 */
#include <gtest/gtest.h>

#include <climits>
#include <memory>
#include "SupportTestSupport.h"
#include "support/MSupport.h"
#include "support/SupportContext.h"

namespace {

using supporttest::DownFacing;
using supporttest::MakeBox;

class Angulation : public ::testing::Test {
protected:
    Angulation() : mesh(MakeBox()), support(SupportAttachment::Create(nullptr, mesh.get())->support)
    {
        surface = support->NewSurface(0);
        surface->triangles = DownFacing(*mesh);
        // The box must follow the triangles, because the expected heights below are computed from
        // its zmin and zmax.
        surface->ComputeBox();
        SupportAngulatedParameters& a = surface->parameters.angulation;
        a = SupportAngulatedParameters();
        a.Enabled = true;
        a.Top = a.Bottom = a.ShiftX = a.ShiftY = a.DraftX = a.DraftY = 0;
        a.XAngleDegrees = a.YAngleDegrees = 0;
        a.Type = 0;
    }
    // This body runs before the members are destroyed, so the supports go while the mesh they
    // point to still exists.
    ~Angulation() override { ShutdownSupports(); }

    std::unique_ptr<MStlBase> mesh;
    MSupport* support;
    MSupportSurface* surface;
};

TEST_F(Angulation, SetUpFromTheParameters)
{
    SupportAngulatedParameters& a = surface->parameters.angulation;
    a.Top = 5000;
    a.Bottom = 2000;
    surface->regions[0].valid = true;
    surface->SetUpAngledTransformation(false);
    EXPECT_FALSE(surface->angulation.Active); // nothing shifts or drafts
    EXPECT_FALSE(surface->regions[0].valid);

    // Angles of 45 degrees over 10 mm between bottom and top: 10 mm shifts.
    a.Type = 1;
    a.XAngleDegrees = a.YAngleDegrees = 45.0;
    a.Bottom = 0;
    // Top counts down from the surface's lowest point and Bottom up from the platform, so this
    // leaves 100000 units between them; tan 45 = 1 makes each shift equally long.
    a.Top = surface->box.zmin - support->platformHeight - 100000;
    surface->SetUpAngledTransformation(false);
    EXPECT_TRUE(surface->angulation.Active);
    EXPECT_NEAR(surface->angulation.Shift[0], 100000.0, 1e-6);
    EXPECT_NEAR(surface->angulation.Shift[1], 100000.0, 1e-6);
    EXPECT_DOUBLE_EQ(surface->angulation.Top - surface->angulation.Bottom, 100000.0);

    a.Type = 0;
    a.DraftX = -20000;
    a.DraftY = 300;
    surface->SetUpAngledTransformation(false);
    // The draft of -20000 is held at -9990, while 300 passes unchanged.
    EXPECT_DOUBLE_EQ(surface->angulation.DraftShift[0], -9990.0);
    EXPECT_DOUBLE_EQ(surface->angulation.DraftShift[1], 300.0);
    EXPECT_DOUBLE_EQ(surface->angulation.ReferenceHeight, surface->box.zmin);
}

TEST_F(Angulation, FittedAndVolumeTops)
{
    SupportAngulatedParameters& a = surface->parameters.angulation;
    surface->parameters.surfaceOffset.UpperOffset = 3000;
    a.Type = 1;
    surface->SetUpAngledTransformation(true);
    EXPECT_EQ(a.Top, surface->box.zmin - surface->box.zmax - 3000);
    EXPECT_DOUBLE_EQ(surface->angulation.Top, surface->box.zmax + 3000.0);

    // The top is raised to at least the upper offset, 3000, or to -3000 for direction 1; 8000 is
    // already above it and stays.
    struct Case {
        int32_t direction, top, expected;
    } cases[] = {{0, 1000, 3000}, {1, -5000, -3000}, {0, 8000, 8000}};
    surface->supportType = 13;
    a.Type = 0;
    for (const Case& c : cases) {
        surface->parameters.volumeOffset.Direction = c.direction;
        a.Top = c.top;
        surface->SetUpAngledTransformation(false);
        EXPECT_EQ(a.Top, c.expected) << c.direction << " " << c.top;
    }
}

TEST_F(Angulation, AnEmptySurfaceHasTheEmptyHeightRange)
{
    surface->HeightRange();
    EXPECT_TRUE(surface->structureRangeSet);
    EXPECT_EQ(surface->structureLow, INT32_MAX);
    EXPECT_EQ(surface->structureHigh, INT32_MIN);
    int32_t box[6] = {1, 2, 3, 4, 5, 6};
    surface->WidenExtent(box[0], box[1], box[2], box[3], box[4], box[5]);
    EXPECT_EQ(box[0], 1);
    EXPECT_EQ(box[2], 3);
    EXPECT_EQ(box[5], 6);

    // A plane widens x and y by its ends.
    auto p = std::make_unique<SupportPlane>();
    MakePlaneLine(*p, -70000, 0, 10000, 0);
    surface->planes.Append(std::move(p));
    surface->WidenExtent(box[0], box[1], box[2], box[3], box[4], box[5]);
    EXPECT_EQ(box[0], -70000);
    EXPECT_EQ(box[1], 0);
    EXPECT_EQ(box[3], 4);
}

} // namespace
