// Label planning in the view: a click puts the part under it in or out of the planning, a
// window's outline reaches the manager, and a window that is a line reaches nothing.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "MouseTestSupport.h"
#include "model/scene/core/Application.h"
#include "ui/mouse/MouseModeFactory.h"
#include "ui/mouse/labelplanning/LabelPlanningMode.h"

using namespace mousetest;

namespace {

// What reaches the label module's manager.
struct RecordingPlanningManager : QuenlyLabelPlanningManager {
    void TogglePart(CorvanCore::DataSetView* view, CorvanCore::Part* part, POINT point, bool shift) override
    {
        toggles.push_back({part, shift});
        QuenlyLabelPlanningManager::TogglePart(view, part, point, shift);
    }
    void SelectLabelsInContour(CorvanCore::DataSetView*, const std::vector<POINT>& contour) override
    {
        contours.push_back(contour);
    }
    std::vector<std::pair<CorvanCore::Part*, bool>> toggles;
    std::vector<std::vector<POINT>> contours;
};

class LabelPlanningMode : public ::testing::Test {
protected:
    LabelPlanningMode()
    {
        QuenlyLabelPlanningManager::SetFactory([this] {
            auto made = std::make_unique<RecordingPlanningManager>();
            recorder = made.get();
            return made;
        });
        // Squares at pixels 80..100 and 200..220, rows 140..160; neither selected.
        left = view.AddSquare(10, -60, 0);
        right = view.AddSquare(10, 60, 0);
    }
    ~LabelPlanningMode() override { QuenlyLabelPlanningManager::SetFactory(nullptr); }
    RecordingPlanningManager& Recorder()
    {
        QuenlyLabelPlanningManager::Instance();
        return *recorder;
    }
    void PlanningDrag(MMouseQuenlyLabelPlanning& mode, POINT from, POINT to, UINT keys = 0)
    {
        mode.OnLButtonDown(MK_LBUTTON, from);
        if (from.x != to.x || from.y != to.y)
            mode.OnMove(MK_LBUTTON, to);
        mode.OnLButtonUp(keys, to);
    }

    CorvanCore::Application application;
    SceneView view;
    CorvanCore::Part* left = nullptr;
    CorvanCore::Part* right = nullptr;
    RecordingPlanningManager* recorder = nullptr;
};

TEST_F(LabelPlanningMode, AClickTogglesThePartUnderIt)
{
    RegisterLabelPlanningModes();
    auto made = CreateMouseMode(63, &view);
    RegisterMouseMode(63, {});
    auto* mode = dynamic_cast<MMouseQuenlyLabelPlanning*>(made.get());
    ASSERT_NE(mode, nullptr) << "registered at 63";
    EXPECT_EQ(mode->GetModeIndex(), 63);
    PlanningDrag(*mode, {90, 150}, {90, 150});
    EXPECT_TRUE(Recorder().IsPlanned(left));
    EXPECT_FALSE(Recorder().IsPlanned(right));
    PlanningDrag(*mode, {90, 150}, {90, 150}, MK_SHIFT);
    EXPECT_FALSE(Recorder().IsPlanned(left));
    PlanningDrag(*mode, {150, 20}, {150, 20});
    ASSERT_EQ(Recorder().toggles.size(), 3u);
    EXPECT_EQ(Recorder().toggles[1], std::make_pair(left, true));
    EXPECT_EQ(Recorder().toggles[2].first, nullptr) << "nothing under the click";
    EXPECT_TRUE(Recorder().contours.empty());
}

TEST_F(LabelPlanningMode, AWindowHandsItsOutlineOnUnlessItIsALine)
{
    MMouseQuenlyLabelPlanning mode(&view);
    PlanningDrag(mode, {220, 170}, {70, 130});
    ASSERT_EQ(Recorder().contours.size(), 1u);
    const std::vector<POINT>& outline = Recorder().contours[0];
    ASSERT_EQ(outline.size(), 4u);
    EXPECT_EQ(outline[0].x, 70);
    EXPECT_EQ(outline[0].y, 130);
    EXPECT_EQ(outline[2].x, 220);
    EXPECT_EQ(outline[2].y, 170);
    for (POINT end : {POINT{70, 200}, POINT{200, 130}}) {
        PlanningDrag(mode, {70, 130}, end);
        EXPECT_EQ(Recorder().contours.size(), 1u) << end.x << "," << end.y;
    }
    EXPECT_TRUE(Recorder().toggles.empty());
}

} // namespace
