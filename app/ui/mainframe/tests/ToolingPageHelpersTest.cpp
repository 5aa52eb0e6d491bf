// The frame functions of the tooling pages: the calls into the tooling's stand-ins in their
// order, the mouse modes they switch, and the dialog's place.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "common/MInternalUnits.h"
#include "model/operations/manager/OperationManager.h"
#include "model/operations/undo/Operation.h"
#include "model/scene/core/Application.h"
#include "ui/mainframe/MainFrame.h"
#include "ui/mainframe/tests/FrameTestSupport.h"
#include "ui/mainframe/tooling/ToolingPageHelpers.h"

namespace {

using namespace ToolingPages;
using frametest::Call;

// One record of every call into the tooling, in order.
struct Tooling : IToolingField, IPartingPlaneList, IPartingPlanesPage, IPlaneModes {
    void SetMinimumGap(int32_t gap) override { calls.push_back({"gap", gap}); }
    int32_t GetCount() const override { return count; }
    bool SplitSurface(const double (&point)[3], double tolerance, bool option, PlanePiece& p) override
    {
        calls.push_back({"surface", int64_t(point[0]), int64_t(tolerance), option ? 1 : 0});
        p = piece;
        return found;
    }
    bool SplitList(const double (&point)[3], double tolerance, PlanePiece& p) override
    {
        calls.push_back({"list", int64_t(point[0]), int64_t(tolerance)});
        p = piece;
        return found;
    }
    bool MergeWithNeighbour() override
    {
        calls.push_back({"merge"});
        return true;
    }
    int32_t GetSplitSwitch() const override { return splitSwitch; }
    double GetScale() const override { return 2.0; }
    void ShowNameText(const std::wstring& text) override { names.push_back(text); }
    void UpdatePlaneMode(uint32_t flags) override { calls.push_back({"update", flags}); }
    void ClearPlaneModePending() override { calls.push_back({"pending"}); }

    std::vector<Call> calls;
    std::vector<std::wstring> names;
    int32_t count = 0, splitSwitch = 1;
    bool found = true;
    PlanePiece piece{7, 9};
};

// Leaving the mode on top is recorded too.
class Mice : public frametest::RecordingMouseManager {
public:
    using RecordingMouseManager::RecordingMouseManager;
    MMOUSE* PopMode(bool) override
    {
        calls.push_back({"leave", active});
        active = CorvanCore::MouseModes::NoMode;
        return nullptr;
    }
};

class ToolingHelpers : public ::testing::Test {
protected:
    ToolingHelpers() { InstallHooks({&tooling, &tooling, &tooling, &tooling}); }
    ~ToolingHelpers() override { InstallHooks({}); }

    Tooling tooling;
    Mice mice{tooling.calls};
    CMainFrame frame;
};

TEST_F(ToolingHelpers, TheGapIsAtLeastATenthOfAMillimetre)
{
    const int32_t tenth = int32_t(StdBase::MInternalUnits::Get() / 10.0);
    for (int32_t gap : {0, -5, tenth - 1, tenth, tenth + 1})
        SetMinimumGap(tooling, gap);
    EXPECT_EQ(tooling.calls, (std::vector<Call>{{"gap", tenth}, {"gap", tenth}, {"gap", tenth}, {"gap", tenth},
                                                {"gap", tenth + 1}}));
}

TEST_F(ToolingHelpers, LeavingThePlaneModeEndsItOnlyWhenOnTop)
{
    const Call pending{"pending"};
    SetPlaneMode(frame, kLeavePlaneMode);
    EXPECT_EQ(std::exchange(tooling.calls, {}), std::vector<Call>{pending}) << "mode 47 not on top";
    SetPlaneMode(frame, 3);
    EXPECT_EQ(std::exchange(tooling.calls, {}), (std::vector<Call>{{"update", 3}, frametest::Activated(kPlaneMode)}));
    EXPECT_EQ(mice.active, kPlaneMode);
    SetPlaneMode(frame, kLeavePlaneMode);
    EXPECT_EQ(tooling.calls, (std::vector<Call>{{"leave", kPlaneMode}, pending}));
}

TEST_F(ToolingHelpers, APlaneSplitIsOneUndoableActionByTheSplitSwitch)
{
    CorvanCore::Application application;
    OperationManager manager;
    const double at[3] = {12, 0, 0};
    const int64_t units = int64_t(StdBase::MInternalUnits::Get());
    const int64_t factor = int64_t(StdBase::MInternalUnits::GetInstance().GetConversionFactor());
    struct Case {
        int32_t splitSwitch;
        bool found;
        uint32_t flags;
        std::vector<Call> calls;
    };
    const Case cases[] = {
        {1, true, 8 | 4, {{"surface", 12, 2 * units, 1}, {"merge"}}},
        {2, true, 0, {{"list", 12, 2 * factor}}},
        {1, false, 4, {{"surface", 12, 2 * units, 0}}},
        {3, true, 4, {}},
    };
    size_t steps = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.splitSwitch << c.found << c.flags);
        tooling.splitSwitch = c.splitSwitch;
        tooling.found = c.found;
        // A piece a failed split reports is not kept.
        tooling.piece = c.found ? PlanePiece{7, 9} : PlanePiece{1, 1};
        SplitPlaneAt(frame, at, c.flags);
        EXPECT_EQ(std::exchange(tooling.calls, {}), c.calls);
        ASSERT_EQ(manager.GetUndoList().size(), ++steps);
        EXPECT_EQ(manager.GetUndoList().back()->GetOperation()->GetKind(), 1018);
    }
    EXPECT_EQ(LastSplitPiece().first, 7);
    EXPECT_EQ(LastSplitPiece().second, 9);
}

TEST(ToolingDialogPlace, AStoredPositionOutsideTheFrameBecomes0OnThatAxis)
{
    const RECT frame{100, 50, 900, 650};
    struct Case {
        POINT stored;
        SIZE dialog;
        POINT at;
    };
    const Case cases[] = {
        {{300, 200}, {200, 300}, {300, 200}}, {{-1, 200}, {200, 300}, {0, 200}},  {{901, 200}, {200, 300}, {0, 200}},
        {{900, -4}, {200, 300}, {900, 0}},    {{300, 200}, {200, 651}, {300, 0}}, {{300, 900}, {200, 650}, {300, 900}},
    };
    for (const Case& c : cases) {
        const POINT at = FitStoredPosition(c.stored, frame, c.dialog);
        EXPECT_EQ(at.x, c.at.x) << c.stored.x << "," << c.stored.y;
        EXPECT_EQ(at.y, c.at.y) << c.stored.x << "," << c.stored.y;
    }
}

TEST_F(ToolingHelpers, NamingThePlaneCountEndsTheKindMode)
{
    mice.active = kKindMode;
    tooling.count = 12;
    NamePlaneCount(frame);
    EXPECT_EQ(tooling.names, std::vector<std::wstring>{L"# 12"});
    EXPECT_EQ(tooling.calls, (std::vector<Call>{{"leave", kKindMode}}));
}

} // namespace
