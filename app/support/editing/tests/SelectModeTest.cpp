// The 2D selection mode scripted on a part's support: clicks, small and large boxes, their
// undo steps and log lines.
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Edit2DTestSupport.h"
#include "base/logging/MLogManager.h"
#include "base/logging/MLogPlugIn.h"
#include "support/editing/edit2d/SelectMode.h"

namespace {

class SelectModeScript : public edit2dtest::SurfaceScene {
protected:
    SelectModeScript() : m_traceMask(MLogManager::GetPlugIn().GetLevel(MLogPlugIn::OUTPUT_FILE))
    {
        MLogManager::GetPlugIn().SetLevel(MLogPlugIn::OUTPUT_FILE, m_traceMask | 8);
        // 1 pixel is 1000 units; pixel (0, 0) is the model origin.
        MMTransformMatrix view;
        view.SetScale(0.001, 0.001, 1);
        mode.SetTransformation(view);
        mode.SetSupport(support);
        for (const int32_t y : {0, 30000}) {
            auto wall = std::make_unique<SupportPlane>();
            MakePlaneLine(*wall, -20000, y, 40000, 0);
            wall->type = 22;
            surface->planes.Append(std::move(wall));
        }
        Lines();
    }
    ~SelectModeScript() override { MLogManager::GetPlugIn().SetLevel(MLogPlugIn::OUTPUT_FILE, m_traceMask); }
    void Drag(POINT from, POINT to)
    {
        mode.OnLButtonDown(1, from);
        if (from.x != to.x || from.y != to.y)
            mode.OnMove(1, to);
        mode.OnLButtonUp(0, to);
    }
    std::vector<bool> Selected() const
    {
        std::vector<bool> out;
        for (const SupportPlane* wall : HandWalls())
            out.push_back((wall->flags & PLANE_SELECTED) != 0);
        return out;
    }

    MLogManager m_logs;
    LONG m_traceMask;
    MMouse2DSelect mode{nullptr};
};

TEST_F(SelectModeScript, ClicksSmallBoxesAndBoxesEachRecordAStep)
{
    const struct {
        const char* name;
        POINT from, to;
        const char* line;
        std::vector<bool> selected;
    } cases[] = {
        {"a click on the first wall", {0, 0}, {0, 0}, "Selection point: [0, 0]", {true, false}},
        {"a 3 x 3 drag: a click at its centre", {9, 29}, {12, 32}, "Selection point: [10000, 30000]", {true, true}},
        {"a click on the first wall again", {5, 0}, {5, 0}, "Selection point: [5000, 0]", {false, true}},
        {"a 3 x 40 drag: a box", {-1, -10}, {2, 30}, "Selection Box: left:-1000, top:-10000, right:2000, bottom:30000",
         {true, true}},
    };
    size_t steps = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Drag(c.from, c.to);
        ASSERT_EQ(Steps(), ++steps);
        EXPECT_EQ(LastKind(), MMouse2DSelect::kSingleKind);
        EXPECT_EQ(Lines(), std::vector<std::string>{c.line});
        EXPECT_EQ(Selected(), c.selected);
        EXPECT_EQ(mode.GetDrawFlags(), 0u);
    }
}

TEST_F(SelectModeScript, ChainsTakeTheirOwnKindAndNothingHappensWithoutASupport)
{
    mode.SetToolKind(1);
    Drag(POINT{0, 0}, POINT{0, 0});
    ASSERT_EQ(Steps(), 1u);
    EXPECT_EQ(LastKind(), MMouse2DSelect::kChainKind);
    EXPECT_EQ(Selected(), (std::vector<bool>{true, false}));

    mode.SetSupport(nullptr);
    Drag(POINT{0, 30}, POINT{0, 30});
    EXPECT_EQ(Steps(), 1u);
    EXPECT_EQ(Selected(), (std::vector<bool>{true, false}));
}

} // namespace
