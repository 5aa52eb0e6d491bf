// The laser overlap display: each band clipped between its two planes, drawn only while the
// display is on and the platform's machine has bands; the clip planes are given back.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "../../../model/scene/render/tests/RecordingRenderer.h"
#include "MachineUiTestSupport.h"
#include "model/scene/core/Application.h"
#include "model/scene/items/MachineLayer.h"
#include "model/scene/render/RenderState.h"
#include "model/scene/render/RenderingContext.h"
#include "ui/machines/LaserOverlapZones.h"

namespace {

using machines_ui::OverlapZonePlanes;

TEST(LaserOverlapZones, EachBandLiesBetweenItsTwoPlanes)
{
    const struct {
        int32_t orientation, position, width;
        float a0, b0, d0, a1, b1, d1;
    } cases[] = {
        {0, 1000, 200, 1, 0, -900, -1, 0, 1100},
        {1, -500, 101, 0, 1, 550, 0, -1, -450}, // halves by integer division: 50
        {0, 300, 0, 1, 0, -300, -1, 0, 300},    // both at the position: nothing between
    };
    for (const auto& c : cases) {
        const auto planes = OverlapZonePlanes(c.orientation, c.position, c.width);
        EXPECT_EQ(planes[0].a, c.a0);
        EXPECT_EQ(planes[0].b, c.b0);
        EXPECT_EQ(planes[0].d, c.d0);
        EXPECT_EQ(planes[1].a, c.a1);
        EXPECT_EQ(planes[1].b, c.b1);
        EXPECT_EQ(planes[1].d, c.d1);
        EXPECT_EQ(planes[0].c, 0.0f);
        // A point inside the band is kept by both planes, one beyond it by only one.
        const auto kept = [&](double along) {
            const double x = c.orientation == 0 ? along : 0, y = c.orientation == 1 ? along : 0;
            return planes[0].a * x + planes[0].b * y + planes[0].d > 0 &&
                   planes[1].a * x + planes[1].b * y + planes[1].d > 0;
        };
        EXPECT_EQ(kept(c.position), c.width > 1);
        EXPECT_FALSE(kept(c.position + c.width));
    }
}

class OverlapDisplay : public ::testing::Test {
protected:
    OverlapDisplay()
    {
        context.renderer = backEnd.renderer;
        CorvanCore::InitClipPlaneState(planes, backEnd.renderer);
        context.clipPlanes = &planes;
    }
    ~OverlapDisplay() override { CorvanCore::FreeClipPlaneState(planes); }
    void UseMachine(int zones)
    {
        MSAXMachine definition;
        for (int i = 0; i < zones; ++i) {
            MSAXMachineLaserOverlaps::Item item;
            item.Position = 1000 * i;
            item.Width = 200;
            definition.GetPlatform().overlaps.items.push_back(item);
        }
        auto* machine = new MachineLayer::MachineRP();
        machine->SetMachineDefinition(definition);
        MachineLayer::SetMachine(db.GetMainDataSet(), machine);
    }
    long Count(const std::string& call) const
    {
        return std::count(backEnd.log.calls.begin(), backEnd.log.calls.end(), call);
    }
    void Draw()
    {
        backEnd.log.calls.clear();
        machines_ui::DrawLaserOverlapZones(&context, db.GetMainDataSet());
    }

    machines_ui_test::MapPreferences preferences;
    CorvanCore::Application scene;
    CorvanCore::Database& db = *scene.GetDatabase();
    scenetest::RecordingBackEnd backEnd;
    CorvanCore::FixedRenderingContext context;
    CorvanCore::ClipPlaneState planes;
};

TEST_F(OverlapDisplay, DrawsEveryBandClippedOnlyWhileSwitchedOn)
{
    UseMachine(2);
    Draw();
    EXPECT_EQ(Count("clip-set 0"), 0) << "the display is off";
    preferences.values[L"enable_show_field_overlaps"] = true;
    Draw();
    EXPECT_EQ(Count("clip-set 0"), 2);
    EXPECT_EQ(Count("clip-set 1"), 2);
    EXPECT_FALSE(planes.IsSet(0)) << "the clip planes are given back";
    EXPECT_FALSE(planes.IsSet(1));

    UseMachine(0);
    Draw();
    EXPECT_TRUE(backEnd.log.calls.empty()) << "no bands, nothing drawn";
    MachineLayer::SetMachine(db.GetMainDataSet(), nullptr);
    Draw();
    EXPECT_TRUE(backEnd.log.calls.empty()) << "no machine";
}

} // namespace
