// Directions for the fix tools and the extrude dialog: a click delivers the picked edge or
// triangle normal and returns to the mode before; an edge is turned to face the current
// extrude direction; the line mode follows the pointer only when the preference says so.
#include <gtest/gtest.h>

#include <cmath>

#include "ToolingTestSupport.h"
#include "common/MUserUnit.h"
#include "ui/mouse/tooling/DirectionModes.h"

using P = MMPoint3d<double>;

namespace directiontest {

class Directions : public toolingtest::Scene {
protected:
    Directions()
    {
        view.AddPart(50);
        ToolingModes::Services services = ToolingModes::GetServices();
        services.getExtrudeDirection = [this](P& d) {
            d = extrude;
            return true;
        };
        services.setExtrudeDirection = [this](const P& d) { delivered.push_back(d); };
        services.setFixDirection = [this](const P& d) { fix.push_back(d); };
        ToolingModes::SetServices(services);
        AddRecordingModes();
        mouse->ActivateMode(11);
    }
    template <class Mode>
    Mode* Start(int index, int16_t purpose)
    {
        Mode* mode = Activate<Mode>(index);
        mode->SetPurpose(purpose);
        return mode;
    }
    void Hover(bool on)
    {
        ASSERT_TRUE(preferences.SetValue(L"Snapping", L"lines_immediate_snapping", CorvanCore::PreferenceValue(on)));
    }

    P extrude{0, 0, 1};
    std::vector<P> delivered, fix;
};

// Pixel (150, 197) lies 3 pixels inside the square's lower edge, (-50, -50) to (50, -50).
constexpr POINT kNearLowerEdge{150, 197};

TEST_F(Directions, AClickOnEmptySpacePopsAndDeliversNothing)
{
    Start<MMouseSelectLine>(MMouseSelectLine::kIndex, DirectionPurpose::Extrude);
    Click({290, 10});
    Start<MMouseSelectTriangle>(MMouseSelectTriangle::kIndex, DirectionPurpose::Extrude);
    Click({290, 10});
    EXPECT_TRUE(delivered.empty());
    EXPECT_EQ(mouse->GetActiveModeIndex(), 11);
}

TEST_F(Directions, AnEdgeIsDeliveredFacingTheExtrudeDirection)
{
    for (double sense : {1.0, -1.0}) {
        SCOPED_TRACE(sense);
        extrude = P(sense, 0, 0);
        delivered.clear();
        Start<MMouseSelectLine>(MMouseSelectLine::kIndex, DirectionPurpose::Extrude);
        Click(kNearLowerEdge);
        ASSERT_EQ(delivered.size(), 1u);
        EXPECT_EQ(delivered[0], P(sense, 0, 0));
        EXPECT_EQ(mouse->GetActiveModeIndex(), 11);
    }
    // The fix tools take the edge as it is, in millimetres.
    Start<MMouseSelectLine>(MMouseSelectLine::kIndex, DirectionPurpose::FixTools);
    Click(kNearLowerEdge);
    ASSERT_EQ(fix.size(), 1u);
    EXPECT_DOUBLE_EQ(std::fabs(fix[0].x), MUnit::_ConvertStlUnitsToMm(100));
    EXPECT_EQ(fix[0].y, 0);
    // The triangle's normal goes to the extrude dialog whatever the purpose.
    Start<MMouseSelectTriangle>(MMouseSelectTriangle::kIndex, DirectionPurpose::FixTools);
    Click({150, 150});
    ASSERT_EQ(delivered.size(), 2u);
    EXPECT_EQ(delivered[1], P(0, 0, 1));
}

TEST(DirectionAlignment, ObtuseEdgesAreReversedAndUnitLength)
{
    const double h = std::sqrt(0.5);
    const struct {
        P edge, expected;
    } cases[] = {{P(0, 0, -5), P(0, 0, 1)},
                 {P(3, 0, 3), P(h, 0, h)},
                 {P(2, 0, -2), P(-h, 0, h)},
                 {P(4, 0, 0), P(1, 0, 0)}};
    for (const auto& c : cases) {
        const P got = MMouseSelectLine::AlignedWith(P(0, 0, 1), c.edge);
        EXPECT_NEAR(got.x, c.expected.x, 1e-12);
        EXPECT_NEAR(got.y, c.expected.y, 1e-12);
        EXPECT_NEAR(got.z, c.expected.z, 1e-12);
    }
}

TEST_F(Directions, OnlyTheLineModeWaitsForTheHoverPreference)
{
    for (bool on : {false, true}) {
        Hover(on);
        MMouseSelectLine* line = Start<MMouseSelectLine>(MMouseSelectLine::kIndex, DirectionPurpose::Extrude);
        mouse->OnMouseMove(0, kNearLowerEdge);
        EXPECT_EQ((line->GetModeState() & MMousePick::DRAW_LINE) != 0, on) << on;
        mouse->OnCancel();
    }
    MMouseSelectTriangle* triangle =
        Start<MMouseSelectTriangle>(MMouseSelectTriangle::kIndex, DirectionPurpose::Extrude);
    mouse->OnMouseMove(0, {150, 150});
    EXPECT_NE(triangle->GetModeState() & MMousePick::DRAW_TRIANGLE, 0);
    mouse->OnMouseMove(0, {290, 10});
    EXPECT_EQ(triangle->GetModeState() & MMousePick::DRAW_TRIANGLE, 0);
}

} // namespace directiontest
