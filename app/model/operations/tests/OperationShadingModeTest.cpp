// The shading step: the status texts of the modes, the fixture module's targets through its
// slot, the redraw text at the end, and no undo entry whatever the target.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "PartOperationsTestSupport.h"
#include "model/operations/parts/OperationShadingMode.h"
#include "model/scene/items/Material.h"

namespace {

// Replaces the global service slots with recorders for the length of a test. The lambdas capture
// this fixture, so the destructor has to put the saved slots back before the fixture is gone.
class Shading : public partops::Scene {
protected:
    Shading()
    {
        ShadingModeServices& s = GetShadingModeServices();
        saved = s;
        s.showStatus = [this](uint32_t id) { statuses.push_back(id); };
        s.shadeFixtureItems = [this](int32_t target, int32_t mode, int32_t extra) {
            shaded.push_back({target, mode, extra});
        };
    }
    ~Shading() override { GetShadingModeServices() = saved; }
    // Returns what ExecuteOperation reports. The parameters are set before the move, because
    // ExecuteOperation takes a pointer to the base class, which does not offer them.
    bool Shade(int32_t target, int32_t mode, int32_t extra = 0)
    {
        auto op = std::make_unique<OperationShadingMode>(target, mode);
        op->GetParameters().extra = extra;
        std::unique_ptr<CorvanCore::IOperation> owned = std::move(op);
        return ExecuteOperation(owned);
    }

    ShadingModeServices saved;
    std::vector<uint32_t> statuses;
    std::vector<std::vector<int32_t>> shaded;
};

// Modes 1 to 6 have texts of their own; 0, 7 and -1 lie just outside that range or below zero and
// share 57345.
TEST(ShadingStatus, EachModeHasItsText)
{
    const struct {
        int32_t mode;
        uint32_t text;
    } cases[] = {{1, 36052}, {2, 36053}, {3, 36054}, {4, 36051}, {5, 36003}, {6, 1412}, {0, 57345}, {7, 57345},
                 {-1, 57345}};
    for (const auto& c : cases)
        EXPECT_EQ(ShadingModeStatusText(c.mode), c.text) << c.mode;
}

TEST_F(Shading, FixtureTargetsGoThroughTheModuleAndLeaveNoUndoEntry)
{
    ASSERT_TRUE(Shade(1, 3));
    ASSERT_TRUE(Shade(2, 1, 7));
    EXPECT_EQ(shaded, (std::vector<std::vector<int32_t>>{{1, 3, 0}, {2, 1, 7}}));
    // Each run adds four ids: the text of its mode, 57345, then 36051 and 57345 for the redraw.
    // Mode 3 therefore starts the first four with 36054 and mode 1 the next four with 36052.
    EXPECT_EQ(statuses, (std::vector<uint32_t>{36054, 57345, 36051, 57345, 36052, 57345, 36051, 57345}));
    EXPECT_TRUE(manager.GetUndoList().empty());
    EXPECT_EQ(redraws, 2);

    // Emptying the slot has to make the step fail for fixture targets instead of calling through
    // it.
    GetShadingModeServices().shadeFixtureItems = nullptr;
    EXPECT_FALSE(Shade(3, 1)) << "no fixture module: refused";
    EXPECT_FALSE(Shade(5, 1));
}

// Target 0 works on the parts of the scene itself. The hidden part is checked for not having mode
// 3, so the test does not depend on which mode a new material starts with.
TEST_F(Shading, HiddenPartsKeepTheirMode)
{
    CorvanCore::Part* shown = Add(scenetest::Cube(), L"shown");
    CorvanCore::Part* hidden = Add(scenetest::Cube(), L"hidden");
    hidden->SetVisible(false);
    ASSERT_TRUE(Shade(0, 3));
    EXPECT_EQ(CorvanCore::GetOrCreatePartMaterial(*shown)->GetViewMode(), 3);
    EXPECT_NE(CorvanCore::GetOrCreatePartMaterial(*hidden)->GetViewMode(), 3);
    EXPECT_EQ(statuses.front(), 36054u);
    EXPECT_TRUE(manager.GetUndoList().empty());
}

} // namespace
