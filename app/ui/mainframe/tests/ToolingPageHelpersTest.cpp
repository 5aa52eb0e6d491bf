// The frame functions of the tooling pages: the calls into the tooling's stand-ins in their
// order, the mouse modes they switch, and the dialog's place.
#include <array>
#include <functional>
#include <memory>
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
    // Doubles and flags are recorded as whole numbers, here and in the calls below, so that whole
    // records can be compared with ==.
    void SetMinimumGap(int32_t gap) override { calls.push_back({"gap", gap}); }
    int32_t GetCount() const override { return count; }
    bool SplitSurface(const double (&point)[3], double tolerance, bool option, PlanePiece& p) override
    {
        // Only the x of the point goes into the record; the test's other two coordinates are zero.
        // The option is written as 1 or 0, which is how the flag bit given to SplitPlaneAt becomes
        // visible.
        calls.push_back({"surface", int64_t(point[0]), int64_t(tolerance), option ? 1 : 0});
        // The piece is written even when the split then reports failure, so a caller has to go by
        // the returned value and not by the contents of p.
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
    // The scale of 2.0 is the factor 2 in the tolerances that the split test expects, such as 2 *
    // units.
    double GetScale() const override { return 2.0; }
    void ShowNameText(const std::wstring& text) override { names.push_back(text); }
    void UpdatePlaneMode(uint32_t flags) override { calls.push_back({"update", flags}); }
    void ClearPlaneModePending() override { calls.push_back({"pending"}); }
    void SetCurrentPlaneValue(double length) override { calls.push_back({"value", int64_t(length)}); }
    void MoveCurrentPlane(double length, bool option) override { calls.push_back({"move", int64_t(length), option}); }
    void MoveSelectedPair(double length, bool option) override { calls.push_back({"pair", int64_t(length), option}); }
    void FillNormals() override { calls.push_back({"normals"}); }
    bool SelectPlane(int32_t plane) override
    {
        // The comparison has to come before the assignment, or a change could not be told. With
        // current at 0, asking for plane 4 returns true, and asking for 4 again returns false.
        const bool changed = plane != current;
        current = plane;
        return changed;
    }
    int32_t GetCurrentNumber() const override { return current; }
    std::array<double, 2> GetCurrentPlaneValues() const override { return {4, 5}; }
    std::array<int32_t, 3> GetInteractionSwitches() const override { return switches; }
    void SetInteractionSwitches(const std::array<int32_t, 3>& s) override
    {
        // The switches are kept as well as recorded, so GetInteractionSwitches answers with what
        // was last set. After a caller has set zeros, the earlier values can come only from what
        // it saved before.
        switches = s;
        calls.push_back({"switches", s[0], s[1], s[2]});
    }
    void ShowValues() override { calls.push_back({"values"}); }
    void RefreshCurrentPlaneValues() override { calls.push_back({"plane values"}); }
    void ShowCurrentPlaneValue() override { calls.push_back({"show value"}); }
    int32_t GetEditKind() const override { return editKind; }
    void StoreCurrentPlane(int32_t number) override { calls.push_back({"store", number}); }
    void RefreshList() override { calls.push_back({"list refresh"}); }
    void Refresh() override { calls.push_back({"refresh"}); }
    void Enable(bool on) override { calls.push_back({"enable", on}); }
    void ApplyProjectionValues(double a, double b) override { calls.push_back({"apply", int64_t(a), int64_t(b)}); }
    void PreparePlaneMode(int32_t plane) override { calls.push_back({"prepare", plane}); }
    void SetSweepReference() override { calls.push_back({"reference"}); }
    void SetSweepValues(const std::array<double, 3>& v) override
    {
        calls.push_back({"sweep", int64_t(v[0]), int64_t(v[1]), int64_t(v[2])});
    }
    void SetSweepPending() override { calls.push_back({"sweep pending"}); }
    RECT GetSweepRect() const override { return {1, 2, 3, 4}; }
    void SetInformationTarget() override { calls.push_back({"information"}); }
    int32_t GetKindModeKind() const override { return kind; }
    void SetKindMode(int32_t k, int32_t value) override
    {
        // The kind is remembered because ToggleKindMode is expected to act differently when it is
        // asked for the kind that already runs.
        kind = k;
        calls.push_back({"kind", k, value});
    }
    void FinishPoints() override { calls.push_back({"finish points"}); }

    // The mouse manager and the dialogs below write into this same vector. That is what lets a
    // test check the order between a tooling call, a mode switch and a dialog call.
    std::vector<Call> calls;
    std::vector<std::wstring> names;
    // These defaults choose a path: splitSwitch 1 splits by the surface, editKind 1 moves the
    // current plane, and kind -1 stands until a kind mode is set.
    int32_t count = 0, splitSwitch = 1, current = 0, editKind = 1, kind = -1;
    // Three different values, so that switches put back in the wrong order would show.
    std::array<int32_t, 3> switches{1, 2, 3};
    bool found = true;
    PlanePiece piece{7, 9};
};

// Leaving the mode on top is recorded too.
class Mice : public frametest::RecordingMouseManager {
public:
    using RecordingMouseManager::RecordingMouseManager;
    MMOUSE* PopMode(bool) override
    {
        // The mode has to be recorded before it is cleared on the next line, otherwise each leave
        // would carry NoMode.
        calls.push_back({"leave", active});
        active = CorvanCore::MouseModes::NoMode;
        return nullptr;
    }
    void SetModeSubKind(int index, int subKind) override
    {
        // The base still gets the call, because tests expect the sub-mode in the record; the
        // override only adds the memory that GetActiveModeSubKind answers from.
        RecordingMouseManager::SetModeSubKind(index, subKind);
        sub = subKind;
    }
    int GetActiveModeSubKind() const override { return sub; }
    // One value serves all mode indexes, so it stands for the mode on top. Tests may write it
    // directly to begin in a given sub-mode.
    int sub = -1;
};

// Sets up one Tooling behind all hooks, a mouse manager writing into its record, and a frame. A
// test calls a helper and then compares the record, usually taking it with std::exchange so that
// the next step starts from an empty one.
class ToolingHelpers : public ::testing::Test {
protected:
    // The same object is passed four times, once for each interface it implements, so calls
    // through different hooks end up in one order.
    ToolingHelpers() { InstallHooks({&tooling, &tooling, &tooling, &tooling}); }
    // The hooks hold plain pointers to the member, so they are emptied here, before the members
    // are destroyed.
    ~ToolingHelpers() override { InstallHooks({}); }

    Tooling tooling;
    // Has to be declared after tooling: it is built on a reference to tooling.calls, and members
    // are destroyed in reverse order, so the record outlives its writer.
    Mice mice{tooling.calls};
    CMainFrame frame;
};

TEST_F(ToolingHelpers, TheGapIsAtLeastATenthOfAMillimetre)
{
    // Cut to a whole number in the same way as the gap, so the limit itself can be tried along
    // with one unit below and one above.
    const int32_t tenth = int32_t(StdBase::MInternalUnits::Get() / 10.0);
    for (int32_t gap : {0, -5, tenth - 1, tenth, tenth + 1})
        SetMinimumGap(tooling, gap);
    // The first three gaps, 0, -5 and tenth - 1, are raised to the limit. The limit itself passes
    // unchanged, and so does tenth + 1, which shows that larger gaps are not cut.
    EXPECT_EQ(tooling.calls, (std::vector<Call>{{"gap", tenth}, {"gap", tenth}, {"gap", tenth}, {"gap", tenth},
                                                {"gap", tenth + 1}}));
}

TEST_F(ToolingHelpers, LeavingThePlaneModeEndsItOnlyWhenOnTop)
{
    const Call pending{"pending"};
    SetPlaneMode(frame, kLeavePlaneMode);
    // The pending state is cleared even though there is no mode to leave, so the record holds that
    // one call and no leave.
    EXPECT_EQ(std::exchange(tooling.calls, {}), std::vector<Call>{pending}) << "mode 47 not on top";
    SetPlaneMode(frame, 3);
    // The flags reach the tooling before the mouse mode is activated.
    EXPECT_EQ(std::exchange(tooling.calls, {}), (std::vector<Call>{{"update", 3}, frametest::Activated(kPlaneMode)}));
    EXPECT_EQ(mice.active, kPlaneMode);
    SetPlaneMode(frame, kLeavePlaneMode);
    // Now that the mode is on top it is left first, and the pending state is cleared after it.
    EXPECT_EQ(tooling.calls, (std::vector<Call>{{"leave", kPlaneMode}, pending}));
}

TEST_F(ToolingHelpers, APlaneSplitIsOneUndoableActionByTheSplitSwitchAndNoneWhenNothingIsFound)
{
    CorvanCore::Application application;
    OperationManager manager;
    const double at[3] = {12, 0, 0};
    // The two kinds of split measure their tolerance differently: the surface split uses the scale
    // times the internal units, the list split the scale times the conversion factor.
    const int64_t units = int64_t(StdBase::MInternalUnits::Get());
    const int64_t factor = int64_t(StdBase::MInternalUnits::GetInstance().GetConversionFactor());
    struct Case {
        int32_t splitSwitch;
        bool found;
        uint32_t flags;
        std::vector<Call> calls;
    };
    // Bit 8 becomes the surface split's option, and bit 4 asks for the merge. In the first row 8 |
    // 4 gives option 1 and a merge. In the third row bit 4 is set but nothing was found, so no
    // merge follows. Split switch 3 makes no call at all.
    const Case cases[] = {
        {1, true, 8 | 4, {{"surface", 12, 2 * units, 1}, {"merge"}}},
        {2, true, 0, {{"list", 12, 2 * factor}}},
        {1, false, 4, {{"surface", 12, 2 * units, 0}}},
        {3, true, 4, {}},
    };
    // Runs on over all cases, since they share one undo list: 1, 2, 2, 2. The last two cases must
    // leave the list as it was.
    size_t steps = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.splitSwitch << c.found << c.flags);
        tooling.splitSwitch = c.splitSwitch;
        tooling.found = c.found;
        // A piece a failed split reports is not kept.
        tooling.piece = c.found ? PlanePiece{7, 9} : PlanePiece{1, 1};
        SplitPlaneAt(frame, at, c.flags);
        EXPECT_EQ(std::exchange(tooling.calls, {}), c.calls);
        const bool split = c.found && (c.splitSwitch == 1 || c.splitSwitch == 2);
        steps += split ? 1 : 0;
        // An assertion that ends the test is needed here, because back() below must not be called
        // on an empty list.
        ASSERT_EQ(manager.GetUndoList().size(), steps);
        if (split)
            EXPECT_EQ(manager.GetUndoList().back()->GetOperation()->GetKind(), 1018);
    }
    // The third case offered {1, 1} with a failed split and the fourth made no split, so 7 and 9
    // are still those of the second case.
    EXPECT_EQ(LastSplitPiece().first, 7);
    EXPECT_EQ(LastSplitPiece().second, 9);
}

TEST(ToolingDialogPlace, AStoredPositionOutsideTheFrameIsCentredOverItOnThatAxis)
{
    // The frame is 800 wide and 600 high. A dialog of 200 x 300 is centred at x = 100 + (800 -
    // 200) / 2 = 400 and y = 50 + (600 - 300) / 2 = 200.
    const RECT frame{100, 50, 900, 650}, screen{0, 0, 1280, 1024};
    struct Case {
        POINT stored;
        SIZE dialog;
        POINT at;
    };
    // The frame's middle for a 200 x 300 dialog is (400, 200); one never stored is (0, 0).
    const Case cases[] = {
        {{300, 200}, {200, 300}, {300, 200}}, {{0, 0}, {200, 300}, {400, 200}},     {{-1, 200}, {200, 300}, {400, 200}},
        {{901, 200}, {200, 300}, {400, 200}}, {{800, 200}, {200, 300}, {400, 200}}, {{300, -4}, {200, 300}, {300, 200}},
        {{300, 400}, {200, 300}, {300, 200}}, {{300, 10}, {200, 700}, {300, 0}},
    };
    // Each axis is judged alone, and the dialog's far edge counts too. At x = 800 a width of 200
    // ends at 1000, past 900, so x becomes 400. {300, -4} keeps its x and only y is centred. A
    // height of 700 exceeds the frame, and centring gives 50 + (600 - 700) / 2 = 0.
    for (const Case& c : cases) {
        const POINT at = FitStoredPosition(c.stored, frame, c.dialog, screen);
        EXPECT_EQ(at.x, c.at.x) << c.stored.x << "," << c.stored.y;
        EXPECT_EQ(at.y, c.at.y) << c.stored.x << "," << c.stored.y;
    }
}

TEST_F(ToolingHelpers, NamingThePlaneCountEndsTheKindMode)
{
    // The mode is put on top by hand, so no activation enters the record and the leave is the only
    // call expected.
    mice.active = kKindMode;
    tooling.count = 12;
    NamePlaneCount(frame);
    EXPECT_EQ(tooling.names, std::vector<std::wstring>{L"# 12"});
    EXPECT_EQ(tooling.calls, (std::vector<Call>{{"leave", kKindMode}}));
}

// The horizontal and projection-angle dialogs, as the frame keeps them.
class PlaneDialogs : public CWnd, public IHorizontalPlanesDialog, public IProjectionAngleDialog {
public:
    // One class answers for both dialogs, so a test can place it in either tool window slot of the
    // frame. It keeps a reference to the caller's record, which therefore has to outlive the
    // dialog.
    explicit PlaneDialogs(std::vector<Call>& record) : calls(record) {}
    // Recorded in tenths of a millimetre, so that a half survives the cut to a whole number: 1.5
    // becomes 15.
    void ShowLength(double mm) override { calls.push_back({"show length", int64_t(mm * 10)}); }
    void KeepShownValue() override { calls.push_back({"keep"}); }
    bool IsEditing() const override { return editing; }
    void ClearEditing() override { editing = false, calls.push_back({"editing off"}); }
    // This answer is the 1 that follows the length in the expected "move" and "pair" calls.
    bool GetOption() const override { return true; }
    void CancelEdit() override { calls.push_back({"cancel edit"}); }
    bool GetFlag() const override { return flag; }
    void SetPlaneValues(const std::array<double, 2>& v) override { calls.push_back({"plane", int64_t(v[0]), int64_t(v[1])}); }
    std::array<double, 3> GetValues() const override { return {7, 8, 9}; }
    void SetValues(const std::array<double, 3>& v) override
    {
        calls.push_back({"dialog values", int64_t(v[0]), int64_t(v[1]), int64_t(v[2])});
    }
    std::vector<Call>& calls;
    bool editing = true, flag = true;
};

TEST_F(ToolingHelpers, TheToolingModesToggleByWhatIsOnTop)
{
    using frametest::Activated;
    using frametest::SubMode;
    struct Case {
        const char* what;
        int onTop, sub;
        std::function<void()> run;
        std::vector<Call> calls;
    };
    // Asking for what already runs leaves the mode; asking for something else switches to it
    // without a leave first. With sub-mode 17 on top, ToggleMode0(16) sets 16 and activates, while
    // with 16 on top it leaves. LeaveMode0SubModes leaves from 17 but keeps 3, and FinishMode28
    // does nothing unless its mode is on top.
    const Case cases[] = {
        {"information on", -1, -1, [] { ToggleInformationMode(); }, {{"information"}, Activated(kInformationMode)}},
        {"information off", kInformationMode, -1, [] { ToggleInformationMode(); }, {{"leave", kInformationMode}}},
        {"kind of another kind", kKindMode, -1, [] { ToggleKindMode(3, 5); }, {{"kind", 3, 5}, Activated(kKindMode)}},
        {"kind of its kind", kKindMode, -1, [] { ToggleKindMode(-1, 5); }, {{"leave", kKindMode}}},
        {"view mode, other sub-mode", kViewMode, 17, [] { ToggleMode0(16); }, {SubMode(0, 16), Activated(0)}},
        {"view mode, its sub-mode", kViewMode, 16, [] { ToggleMode0(16); }, {{"leave", 0}}},
        {"draft sub-modes left", kViewMode, 17, [] { LeaveMode0SubModes(); }, {{"leave", 0}}},
        {"other sub-modes kept", kViewMode, 3, [] { LeaveMode0SubModes(); }, {}},
        {"points kept", kPointsMode, -1, [] { FinishMode28(false); }, {{"finish points"}}},
        {"points left", kPointsMode, -1, [] { FinishMode28(true); }, {{"finish points"}, {"leave", kPointsMode}}},
        {"points not on top", kPlaneMode, -1, [] { FinishMode28(true); }, {}},
        {"sweep left", kSweepMode, -1, [] { LeavePlaneModes(); }, {{"leave", kSweepMode}}},
        {"other modes kept", kKindMode, -1, [] { LeavePlaneModes(); }, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        mice.active = c.onTop;
        mice.sub = c.sub;
        // Needed for each row: the row for another kind sets the kind to 3, and the next one asks
        // for -1 and expects to meet it as the running kind.
        tooling.kind = -1;
        c.run();
        EXPECT_EQ(std::exchange(tooling.calls, {}), c.calls);
    }
}

TEST_F(ToolingHelpers, TheControlEditKeepsThePagesSwitchesOffForItsTime)
{
    auto dialogs = std::make_unique<PlaneDialogs>(tooling.calls);
    // Taken before the move, since the unique_ptr is empty afterwards. The pointer stays usable
    // while the frame holds the dialog.
    PlaneDialogs* dialog = dialogs.get();
    frame.SetToolWindow(FrameToolWindow::PartingPlanesHorizontal, std::move(dialogs));
    BeginControlEditMode(frame);
    // The switches go to zero and the page shows it before the mode starts, and the sub-mode is
    // set before the activation.
    EXPECT_EQ(std::exchange(tooling.calls, {}),
              (std::vector<Call>{{"switches", 0, 0, 0}, {"values"}, frametest::SubMode(kControlEditMode, 2),
                                 frametest::Activated(kControlEditMode)}));
    EndControlEditMode(frame);
    EXPECT_EQ(std::exchange(tooling.calls, {}),
              (std::vector<Call>{{"leave", kControlEditMode}, {"switches", 1, 2, 3}, {"values"}, {"editing off"}}));
    EXPECT_FALSE(dialog->editing);
    // Begun again while it runs, it ends the mode instead.
    mice.active = kControlEditMode;
    BeginControlEditMode(frame);
    // The zeros and the page's values come first on this path too; only the sub-mode and the
    // activation give way to the leave.
    EXPECT_EQ(tooling.calls, (std::vector<Call>{{"switches", 0, 0, 0}, {"values"}, {"leave", kControlEditMode}}));
    // Takes the dialog out of the frame while the record it refers to still exists.
    frame.SetToolWindow(FrameToolWindow::PartingPlanesHorizontal, nullptr);
}

TEST_F(ToolingHelpers, TheHorizontalDialogsValueMovesByTheEditKind)
{
    frame.SetToolWindow(FrameToolWindow::PartingPlanesHorizontal, std::make_unique<PlaneDialogs>(tooling.calls));
    // These two calls close each case, whatever the edit kind did before them.
    const std::vector<Call> after = {{"refresh"}, {"show value"}};
    struct Case {
        int32_t kind;
        bool unchanged;
        std::vector<Call> calls;
    };
    // Kind 1 moves the current plane and then fills the normals, kind 2 moves the pair without
    // them, and kind 3 moves nothing. An unchanged value of kind 1 is only shown again, so "show
    // value" appears twice in that case, once from here and once from the common ending.
    const Case cases[] = {
        {1, true, {{"enable", 1}, {"show value"}}},
        {1, false, {{"enable", 1}, {"move", 25, 1}, {"normals"}}},
        {2, false, {{"enable", 1}, {"pair", 25, 1}}},
        {3, false, {{"enable", 1}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.kind << c.unchanged);
        tooling.editKind = c.kind;
        ApplyHorizontalDialogValue(frame, 25.0, c.unchanged);
        std::vector<Call> expected = c.calls;
        expected.insert(expected.end(), after.begin(), after.end());
        EXPECT_EQ(std::exchange(tooling.calls, {}), expected);
    }
    // A plane value goes to the plane and shows in millimetres in the dialog.
    const int32_t units = int32_t(StdBase::MInternalUnits::Get());
    // One and a half millimetres in internal units. The page gets the number as it is, while the
    // dialog gets 1.5, recorded as 15.
    SetPlaneValue(frame, 3 * units / 2);
    EXPECT_EQ(std::exchange(tooling.calls, {}), (std::vector<Call>{{"value", 3 * units / 2}, {"show length", 15}}));
    frame.SetToolWindow(FrameToolWindow::PartingPlanesHorizontal, nullptr);
}

TEST_F(ToolingHelpers, SelectingThePlaneThatIsCurrentChangesNothing)
{
    SelectPlane(frame, 4);
    EXPECT_EQ(std::exchange(tooling.calls, {}),
              (std::vector<Call>{{"store", 4}, {"list refresh"}, {"plane values"}, {"show value"}}));
    // The page now reports no change, and the helper stops before storing or refreshing anything.
    SelectPlane(frame, 4);
    EXPECT_EQ(tooling.calls, std::vector<Call>{});
}

TEST_F(ToolingHelpers, TheSweepTakesItsValuesOrHandsThemToTheDialog)
{
    auto dialogs = std::make_unique<PlaneDialogs>(tooling.calls);
    PlaneDialogs* dialog = dialogs.get();
    frame.SetToolWindow(FrameToolWindow::PartingPlanesProjectionAngle, std::move(dialogs));
    SetSweepValues(frame, {1, 2, 3}, false);
    SetSweepValues(frame, {4, 5, 6}, true);
    // With false the three values go only to the dialog. With true they go only to the sweep,
    // which is then marked pending.
    EXPECT_EQ(std::exchange(tooling.calls, {}),
              (std::vector<Call>{{"dialog values", 1, 2, 3}, {"sweep", 4, 5, 6}, {"sweep pending"}}));
    // The projection dialog's Cancel only repaints; its OK applies the two values.
    CloseProjectionAngleDialog(frame, {6, 7}, true);
    CloseProjectionAngleDialog(frame, {6, 7}, false);
    // Both ways of closing enable the page again. The single "apply" comes from the second call,
    // the one that was not cancelled.
    EXPECT_EQ(std::exchange(tooling.calls, {}), (std::vector<Call>{{"enable", 1}, {"enable", 1}, {"apply", 6, 7}}));
    // Without a view there is no sweep to start, nor while one runs.
    StartPlaneSweep(frame);
    dialog->flag = false;
    StartPlaneSweep(frame);
    EXPECT_EQ(tooling.calls, std::vector<Call>{});
    frame.SetToolWindow(FrameToolWindow::PartingPlanesProjectionAngle, nullptr);
}

TEST(ToolingDialogPlace, ADialogStandsCentredOverItsOwnerAndWhollyOnTheScreen)
{
    const RECT screen{0, 0, 1280, 1024};
    struct Case {
        RECT owner;
        SIZE dialog;
        POINT at;
    };
    // In the first row x = 100 + (800 - 300) / 2 = 350 and y = 50 + (600 - 200) / 2 = 250. In the
    // third, centring gives (1150, 1000), which is pulled back to 1280 - 300 = 980 and 1024 - 200
    // = 824. In the last, the right-hand limit would be 1280 - 1400 = -120, so the limit at the
    // top left has to win.
    const Case cases[] = {
        {{100, 50, 900, 650}, {300, 200}, {350, 250}},
        // An owner partly off the screen: the dialog is pulled back onto it.
        {{-400, -300, 200, 100}, {300, 200}, {0, 0}},
        {{1000, 900, 1600, 1300}, {300, 200}, {980, 824}},
        // Larger than the screen: its top left stays on it.
        {{0, 0, 1280, 1024}, {1400, 1100}, {0, 0}},
    };
    for (const Case& c : cases) {
        const POINT at = CentredOver(c.owner, c.dialog, screen);
        EXPECT_EQ(at.x, c.at.x) << c.owner.left << "," << c.owner.top;
        EXPECT_EQ(at.y, c.at.y) << c.owner.left << "," << c.owner.top;
    }
}

} // namespace
