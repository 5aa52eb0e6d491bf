// The view's cutting planes as tools ask them: the active data set's sections and the slice
// preview's horizontal plane.
#include <array>

#include <gtest/gtest.h>

#include "model/scene/core/Application.h"
#include "model/scene/database/DataSet.h"
#include "model/scene/database/Database.h"
#include "model/scene/database/SectionData.h"

using namespace CorvanCore;

namespace {

using Plane = std::array<float, 4>;
// No expected plane in the cases has these values, so finding them afterwards shows that
// GetClipPlane returned false without writing to the caller's array.
constexpr Plane kUntouched{7, 7, 7, 7};

TEST(ClipPlane, SectionsCountWithBothStateFlagsAndFlipTheNormal)
{
    Application app;
    SectionData* data = GetOrCreateSectionData(*app.GetDatabase()->GetActiveDataSet());
    ASSERT_NE(data, nullptr);
    struct Case {
        bool enable, clip, flip;
        bool inUse;
        Plane plane;
    };
    // A plane is the normal followed by minus the position: the point (0, 1500, 2000) gives 0.6 *
    // 1500 + 0.8 * 2000 - 2500 = 0 and so lies on it. Flipping negates all four numbers, which
    // keeps the plane in place and swaps its sides.
    const Case cases[] = {
        {true, true, false, true, {0, 0.6f, 0.8f, -2500}},
        {true, true, true, true, {0, -0.6f, -0.8f, 2500}},
        {true, false, false, false, kUntouched},
        {false, true, false, false, kUntouched},
    };
    for (const Case& c : cases) {
        SectionParameters& section = data->sections[1];
        section.Enable = c.enable;
        section.HideFront = c.clip;
        section.FlipFront = c.flip;
        section.Position = 2500;
        section.NormalVector = {0, 0.6, 0.8};
        Plane plane = kUntouched;
        EXPECT_EQ(GetClipPlane(1, plane.data()), c.inUse);
        EXPECT_EQ(plane, c.plane) << c.enable << c.clip << c.flip;
    }
    // Only entries 0 and 1 in use: 3 is not.
    data->sections[0].Enable = data->sections[0].HideFront = true;
    Plane plane = kUntouched;
    EXPECT_FALSE(GetClipPlane(3, plane.data()));
    EXPECT_FALSE(GetClipPlane(-1, plane.data()));
    EXPECT_EQ(plane, kUntouched);
}

TEST(ClipPlane, TheSlicePreviewGivesAHorizontalPlaneAtItsHeight)
{
    Plane plane = kUntouched;
    EXPECT_FALSE(GetClipPlane(6, plane.data()));
    struct Case {
        SlicePreviewPlane preview;
        bool inUse;
        Plane plane;
    };
    const Case cases[] = {
        {{true, true, 4000, false}, true, {0, 0, 1, -4000}},
        {{true, true, 4000, true}, true, {0, 0, -1, 4000}},
        {{false, true, 4000, false}, false, kUntouched},
        {{true, false, 4000, false}, false, kUntouched},
    };
    for (const Case& c : cases) {
        // The slot is asked when GetClipPlane runs, so each round installs a function that returns
        // its own case. Both leading flags must be true for a plane to come back; the last one
        // only turns it over.
        SetSlicePreviewPlaneSlot([&c] { return c.preview; });
        plane = kUntouched;
        EXPECT_EQ(GetClipPlane(7, plane.data()), c.inUse);
        EXPECT_EQ(plane, c.plane);
    }
    // The installed function refers to the local cases, so it has to go before they do. Without a
    // slot the preview gives no plane again.
    SetSlicePreviewPlaneSlot(nullptr);
    EXPECT_FALSE(GetClipPlane(6, plane.data()));
}

} // namespace
