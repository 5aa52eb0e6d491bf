// The trunk and branch dialogs from their templates: the allowed lengths per unit, spins on
// the step grid, named profiles, what closing does to the tool, and the radii applied to a
// tree support.
#include <gtest/gtest.h>

#include <memory>

#include "../../mouse/tests/MouseTestSupport.h"
#include "ToolDialogsTestSupport.h"
#include "common/MUserUnit.h"
#include "model/operations/manager/OperationManager.h"
#include "model/scene/core/Application.h"
#include "model/scene/database/Database.h"
#include "model/scene/parts/Part.h"
#include "platform/mfc/CWinApp.h"
#include "platform/win/window/Prompter.h"
#include "ui/preferences/CPreferencesRP.h"
#include "ui/preferences/chapters/DialogSettings.h"
#include "ui/tooldialogs/transform/InteractiveTranslateDialog.h"
#include "ui/tooldialogs/supports/TreeSupportDialogs.h"

namespace {

// The controller, the unit setting, the tree support hook and the prompt log are shared by the
// whole process and outlive a test. The constructor clears the first and the last, and the
// destructor puts all of them back, so no test depends on the one run before it.
class TreeSupportDialogs : public ::testing::Test {
protected:
    TreeSupportDialogs()
    {
        mouse = std::make_unique<MMouseManager>();
        EXPECT_TRUE(main.CreateEx(0, L"STATIC", L"", WS_POPUP | WS_VISIBLE, CRect(0, 0, 800, 600), nullptr, 0));
        app.m_pMainWnd = &main;
        Controller().Parameters() = {};
        hvn::win::Prompter::ClearLog();
    }
    ~TreeSupportDialogs() override
    {
        // The controller goes first, while the main window, the preferences and the application
        // that its dialogs were opened over still exist.
        Controller().DestroyController();
        Controller().Parameters() = {};
        // The tests install lambdas here that capture their own locals by reference. Left in
        // place, the hook would refer to a tree support that ended with the test body.
        TreeSupport::TreeSupportOfPart() = {};
        MUserUnit::GetInstance().SetUnit(MUserUnit::UNIT_MM);
        app.m_pMainWnd = nullptr;
        mouse.reset();
        main.DestroyWindow();
        hvn::win::Prompter::ClearLog();
    }
    static TreeSupportController& Controller() { return TreeSupportController::Instance(); }
    CDlgTreeSupportCreateTrunk* OpenTrunk()
    {
        Controller().OpenTrunkDialog();
        return CDlgTreeSupportCreateTrunk::GetInstance();
    }
    static CString Text(CWnd& d, UINT id)
    {
        CString text;
        d.GetDlgItemText(int(id), text);
        return text;
    }
    // Sends the notification an up-down control would send, without needing the control itself.
    // The sign is reversed against the value: a negative delta raises it and a positive one lowers
    // it.
    static void Spin(CWnd& d, UINT spin, int delta)
    {
        NMUPDOWN change{};
        change.hdr.idFrom = spin;
        change.hdr.code = UDN_DELTAPOS;
        change.iDelta = delta;
        // For UDN_DELTAPOS a return of 0 allows the change and a nonzero value blocks it.
        EXPECT_EQ(d.SendMessage(WM_NOTIFY, spin, reinterpret_cast<LPARAM>(&change)), 0) << "the spin may move";
    }
    CorvanCore::Database& Db() { return *application.GetDatabase(); }

    CWinApp app{L"TreeSupportDialogs"};
    CorvanCore::Application application;
    CPreferencesRP preferences;
    OperationManager operations;
    CWnd main;
    // Held by pointer so that the constructor and destructor decide when it lives: the destructor
    // releases it after the controller and before the main window.
    std::unique_ptr<MMouseManager> mouse;
};

// Both ends of each range count as valid: 0.001 and 200000 in millimetres, 0.0001 and 8000 in
// inches. The rows just past them, and text that is no number, must be refused.
TEST_F(TreeSupportDialogs, LengthsOutsideTheUnitsRangeAreRefusedAndTheValueInForceComesBack)
{
    struct Case {
        MUserUnit::UNIT_TYPE unit;
        const wchar_t* typed;
        bool accepted;
    } cases[] = {
        {MUserUnit::UNIT_MM, L"0.001", true},     {MUserUnit::UNIT_MM, L"200000", true},
        {MUserUnit::UNIT_MM, L"0.0009", false},   {MUserUnit::UNIT_MM, L"200000.5", false},
        {MUserUnit::UNIT_INCH, L"0.0001", true},  {MUserUnit::UNIT_INCH, L"8000", true},
        {MUserUnit::UNIT_INCH, L"0.00009", false}, {MUserUnit::UNIT_MM, L"abc", false},
    };
    CDlgTreeSupportCreateTrunk* trunk = OpenTrunk();
    ASSERT_NE(trunk, nullptr);
    ASSERT_TRUE(trunk->IsWindowVisible());
    for (const Case& c : cases) {
        // The unit has to be set before the range is asked for, because LengthRange answers for
        // the unit in force.
        MUserUnit::GetInstance().SetUnit(c.unit);
        double minimum, maximum;
        TreeSupport::LengthRange(minimum, maximum);
        trunk->SetDlgItemText(6931, c.typed);
        hvn::win::Prompter::ClearLog();
        // This is the value in force. A refusal writes it back with the given number of decimals,
        // so 0.5 reads 0.500 in millimetres and 0.5000 in inches.
        double value = 0.5;
        const int precision = c.unit == MUserUnit::UNIT_INCH ? 4 : 3;
        EXPECT_EQ(trunk->ValidateEditRange(value, 6931, precision, false, minimum, maximum), c.accepted) << c.typed;
        // An accepted length is silent, and a refused one gives exactly one message. The log is
        // cleared in each round so that the count belongs to this row alone.
        EXPECT_EQ(hvn::win::Prompter::Log().size(), c.accepted ? 0u : 1u) << c.typed;
        if (!c.accepted)
            EXPECT_EQ(Text(*trunk, 6931), c.unit == MUserUnit::UNIT_INCH ? CString(L"0.5000") : CString(L"0.500"))
                << "the value in force is back";
    }
}

// Parameters are held in internal units, 10000 to the millimetre, while the edits show the user's
// unit: 5000 is shown as 0.500.
TEST_F(TreeSupportDialogs, SpinsSnapToTheStepGridAndLeavingAnEditStoresItInInternalUnits)
{
    CDlgTreeSupportCreateTrunk* trunk = OpenTrunk();
    ASSERT_NE(trunk, nullptr);
    // From 3500 a step up lands on 5000 and a step down on 3000, not on 3500 plus or minus a step.
    // The last two rows stop at the ends of the range: 10 units is 0.001 mm and 2000000000 is
    // 200000 mm.
    struct Case {
        double from;
        int delta;
        double to;
    } cases[] = {{3500, -1, 5000}, {3500, 1, 3000}, {20, 1, 10}, {1999999990, -1, 2000000000}};
    for (const Case& c : cases) {
        // Only the parameter is set and the edit keeps its old text, so the spin must start from
        // the stored value and not from what is shown.
        Controller().Parameters().trunkDiameterTop = c.from;
        Spin(*trunk, 6932, c.delta);
        EXPECT_EQ(Controller().Parameters().trunkDiameterTop, c.to) << c.from << " " << c.delta;
    }
    Controller().Parameters().trunkDiameterTop = 3500;
    Spin(*trunk, 6932, -1);
    EXPECT_EQ(Text(*trunk, 6931), CString(L"0.500"));

    trunk->SetDlgItemText(6939, L"12.5");
    // Leaving the edit is what is simulated here: 12.5 mm times 10000 gives 125000.
    trunk->SendMessage(WM_COMMAND, MAKEWPARAM(6939, EN_KILLFOCUS), 0);
    EXPECT_EQ(Controller().Parameters().trunkHeight, 125000);
    trunk->SetDlgItemText(6939, L"0.0001");
    // 0.0001 mm is one unit, below the minimum of 10. While the user is still typing, such a value
    // is neither stored nor reported, since it may be the start of a valid one.
    trunk->SendMessage(WM_COMMAND, MAKEWPARAM(6939, EN_CHANGE), 0);
    EXPECT_EQ(Controller().Parameters().trunkHeight, 125000) << "typing out of range is ignored";
    EXPECT_TRUE(hvn::win::Prompter::Log().empty());
}

TEST_F(TreeSupportDialogs, ProfilesNeedANameAndAreOverwrittenByName)
{
    CDlgTreeSupportCreateTrunk* trunk = OpenTrunk();
    ASSERT_NE(trunk, nullptr);
    auto* chapter = dynamic_cast<CPreferencesRPDialogSettingsTreeSupport*>(
        preferences.FindChapterPath(CDlgTreeSupportBase::kChapter));
    ASSERT_NE(chapter, nullptr);
    // An empty name must give one message and create no profile.
    trunk->SetDlgItemText(CDlgTreeSupportCreateTrunk::kProfiles, L"");
    trunk->SaveProfile();
    ASSERT_EQ(hvn::win::Prompter::Log().size(), 1u);
    EXPECT_NE(hvn::win::Prompter::Log()[0].text.find(L"name"), std::wstring::npos);
    EXPECT_TRUE(chapter->trunkProfiles->GetItems().empty());

    auto& p = Controller().Parameters();
    // The third row uses the name Fine again, so the count stays at 2 and the stored value is
    // replaced instead of a second Fine appearing.
    struct Case {
        const wchar_t* name;
        double top;
        size_t profiles;
    } cases[] = {{L"Fine", 4000.4, 1}, {L"Coarse", 9000, 2}, {L"Fine", 6000.5, 2}};
    for (const Case& c : cases) {
        p.trunkDiameterTop = c.top;
        trunk->SetDlgItemText(CDlgTreeSupportCreateTrunk::kProfiles, c.name);
        trunk->SaveProfile();
        EXPECT_EQ(chapter->trunkProfiles->GetItems().size(), c.profiles) << hvn::win::WideToUtf8(c.name);
    }
    // 6000.5 becomes 6001. Rounding halves to even would give 6000, so this value tells the two
    // apart.
    EXPECT_EQ(chapter->FindTrunkProfile(L"Fine")->diameterTop->GetValue(), 6001) << "halves away from zero";
    EXPECT_EQ(chapter->FindTrunkProfile(L"Coarse")->diameterTop->GetValue(), 9000);

    // Choosing a profile takes its values.
    CWnd* combo = trunk->GetDlgItem(CDlgTreeSupportCreateTrunk::kProfiles);
    ASSERT_EQ(combo->SendMessage(CB_GETCOUNT, 0, 0), 2);
    const LRESULT coarse = combo->SendMessage(CB_FINDSTRINGEXACT, WPARAM(-1), reinterpret_cast<LPARAM>(L"Coarse"));
    combo->SendMessage(CB_SETCURSEL, WPARAM(coarse), 0);
    // CB_SETCURSEL does not notify the parent, so the selection change has to be sent by hand for
    // the dialog to load the profile.
    trunk->SendMessage(WM_COMMAND, MAKEWPARAM(CDlgTreeSupportCreateTrunk::kProfiles, CBN_SELCHANGE), 0);
    EXPECT_EQ(p.trunkDiameterTop, 9000);
    EXPECT_EQ(Text(*trunk, 6931), CString(L"0.900"));
}

// States 4 and 6 belong to the branch dialog and fall back to 0 when it closes. With 1 or 3 the
// dialog is only a visitor, and the state must survive.
TEST_F(TreeSupportDialogs, ClosingADialogOfTheToolsStateEndsTheTool)
{
    struct Case {
        int state;
        int after;
    } cases[] = {{4, 0}, {6, 0}, {1, 1}, {3, 3}};
    for (const Case& c : cases) {
        Controller().Parameters().state = c.state;
        Controller().OpenBranchDialog();
        CDlgTreeSupportCreateBranch* branch = CDlgTreeSupportCreateBranch::GetInstance();
        ASSERT_NE(branch, nullptr);
        EXPECT_EQ(Controller().GetViews().size(), 1u);
        // Only state 6 edits an existing support, so only there is the Apply button shown.
        EXPECT_EQ(branch->IsEditing(), c.state == 6);
        EXPECT_EQ(branch->GetDlgItem(CDlgTreeSupportBase::kApply)->IsWindowVisible() != FALSE, c.state == 6);
        // Changed after opening, so the preference read at the end can only hold 4200 if closing
        // saved it. That must happen in each of the four states.
        Controller().Parameters().branchDiameterTop = 4200;
        branch->SendMessage(WM_COMMAND, IDCANCEL, 0);
        EXPECT_EQ(CDlgTreeSupportCreateBranch::GetInstance(), nullptr) << "destroyed on close";
        EXPECT_TRUE(Controller().GetViews().empty());
        EXPECT_EQ(Controller().Parameters().state, c.after) << c.state;
        EXPECT_EQ(CorvanCore::GetPreference<int32_t>(CDlgTreeSupportBase::kChapter, L"branch_diameter_top", 0), 4200);
    }
}

// Diameters are halved to radii. Only elements of the requested kind change, and a call that
// changes nothing must report false and add no undo step.
TEST_F(TreeSupportDialogs, ApplyGivesTheRadiiToTheElementsOfTheDialogsKind)
{
    EXPECT_FALSE(Controller().ApplyDiametersToTreeSupport(TreeSupport::Trunk, 1, 2)) << "no tree support";
    CorvanCore::Part* part = tooldialogstest::AddTrianglePart(Db(), true);
    TreeSupport::TreeSupportData data;
    data.elements = {{TreeSupport::Trunk, {1, 1}}, {TreeSupport::Branch, {1, 1}}, {TreeSupport::Trunk, {1, 1}}};
    // The hook answers for this one part and gives null for others, which stands for a part
    // without a tree support.
    TreeSupport::TreeSupportOfPart() = [&](CorvanCore::Part* p, bool) { return p == part ? &data : nullptr; };

    // State 5 is set before the trunk dialog opens, so that Apply works on the existing support.
    Controller().Parameters().state = 5;
    Controller().Parameters().trunkDiameterTop = 5001;
    Controller().Parameters().trunkDiameterBottom = 8000;
    CDlgTreeSupportCreateTrunk* trunk = OpenTrunk();
    ASSERT_NE(trunk, nullptr);
    // Set again once the dialog is open, so that Apply surely starts from the odd value that the
    // rounding check needs.
    Controller().Parameters().trunkDiameterTop = 5001;
    trunk->SendMessage(WM_COMMAND, MAKEWPARAM(CDlgTreeSupportBase::kApply, BN_CLICKED), 0);
    for (size_t i : {0u, 2u}) {
        // 5001 / 2 is 2500.5, which rounds to 2501. The bottom, 8000 / 2, is exactly 4000.
        EXPECT_EQ(data.elements[i].radius[0], 2501) << "halves away from zero";
        EXPECT_EQ(data.elements[i].radius[1], 4000);
    }
    EXPECT_EQ(data.elements[1].radius[0], 1) << "branches keep theirs";
    EXPECT_EQ(operations.GetUndoList().size(), 1u);
    // These are the radii the trunks already have, so the undo list must stay at one entry.
    EXPECT_FALSE(Controller().ApplyDiametersToTreeSupport(TreeSupport::Trunk, 2501, 4000)) << "nothing to change";
    EXPECT_EQ(operations.GetUndoList().size(), 1u);
}

} // namespace

namespace {

TEST_F(TreeSupportDialogs, NodeSlidingShowsTheTranslateDialogOverItsOwnHandlesUntilItEnds)
{
    tooldialogstest::AddTrianglePart(Db(), true);
    TreeSupport::TreeSupportData data;
    // The contents do not matter. The two pointers are only filled so that the test can see the
    // slide drop them.
    data.auxiliary[0] = std::make_shared<int>(1);
    data.auxiliary[1] = std::make_shared<int>(2);
    TreeSupport::TreeSupportOfPart() = [&](CorvanCore::Part*, bool) { return &data; };

    Controller().Parameters().state = TreeSupportController::kNodeSlidingState;
    Controller().OpenTrunkDialog();
    Controller().StartNodeSlide();
    CDlgInteractiveTranslate* dialog = CDlgInteractiveTranslate::GetInstance();
    ASSERT_NE(dialog, nullptr);
    EXPECT_TRUE(dialog->IsWindowVisible());
    // The translate dialog must drive the controller's own manager, or moving its handles would
    // not reach the node slide.
    EXPECT_EQ(dialog->GetFields().manager, Controller().GetTranslateManager());
    EXPECT_NE(Controller().GetNodeSlideManager(), nullptr);
    EXPECT_FALSE(data.auxiliary[0] || data.auxiliary[1]) << "rebuilt after the slide";

    // Ending the slide closes the trunk dialog as well as the translate dialog, and leaves no view
    // registered with the controller.
    Controller().EndNodeSlide();
    EXPECT_EQ(CDlgInteractiveTranslate::GetInstance(), nullptr) << "destroyed with the slide";
    EXPECT_EQ(CDlgTreeSupportCreateTrunk::GetInstance(), nullptr);
    EXPECT_TRUE(Controller().GetViews().empty());
}

} // namespace
