// The foam block's dialog opened as the tool's command opens it: the selection it needs,
// the fallbacks for values not set, the two sizing modes and the unit's decimals.
#include <gtest/gtest.h>

#include <string>

#include "common/MUserUnit.h"
#include "model/operations/manager/OperationManager.h"
#include "model/scene/core/Application.h"
#include "model/scene/core/IPreferences.h"
#include "model/scene/core/Notifications.h"
#include "platform/mfc/CWinApp.h"
#include "platform/win/window/Prompter.h"
#include "ui/preferences/CPreferencesRP.h"
#include "ui/tooldialogs/parttools/FoamCreatorDialog.h"
#include "ToolDialogsTestSupport.h"

namespace {

using Foam = FoamCreator::ParametersDialog;

// Opens the dialog window against this test's own application, preferences and main window.
// Chapter values and the unit are set before Foam::Open, because the fields are filled from them
// on opening; the tests then type into the controls, call TakeValues and read the parameters back.
// Lengths are kept as whole numbers of 1/10000 mm, so 500000 shows as 50.000. The dialog instance,
// the prompter's log and the unit are reached through static access, so the destructor resets them
// for the next test.
class FoamDialog : public ::testing::Test {
protected:
    FoamDialog()
    {
        // EXPECT rather than ASSERT, since ASSERT returns from the function and a constructor does
        // not allow that.
        EXPECT_TRUE(main.CreateEx(0, L"STATIC", L"", WS_POPUP | WS_VISIBLE, CRect(0, 0, 800, 600), nullptr, 0));
        app.m_pMainWnd = &main;
        hvn::win::Prompter::ClearLog();
    }
    ~FoamDialog() override
    {
        // The dialog goes first, while its main window and the members it works with still exist.
        // A test that has already closed it finds no instance here.
        if (Foam* dialog = Foam::GetInstance())
            dialog->DestroyWindow();
        hvn::win::Prompter::ClearLog();
        MUserUnit::GetInstance().SetUnit(MUserUnit::UNIT_MM);
        app.m_pMainWnd = nullptr;
        main.DestroyWindow();
    }
    static std::wstring Text(Foam& d, UINT id)
    {
        CString text;
        d.GetDlgItemText(int(id), text);
        return text.GetString();
    }
    static void ChooseMode(Foam& d, int mode)
    {
        // CB_SETCURSEL sends no CBN_SELCHANGE, so the notification a user's choice would cause is
        // sent by hand on the next line. The mode constants double as positions in the list.
        d.SendDlgItemMessage(int(Foam::kMode), CB_SETCURSEL, WPARAM(mode), 0);
        d.SendMessage(WM_COMMAND, MAKEWPARAM(Foam::kMode, CBN_SELCHANGE), LPARAM(d.GetDlgItem(int(Foam::kMode))->m_hWnd));
    }
    static bool CreateEnabled(Foam& d) { return d.GetDlgItem(int(Foam::kCreate))->IsWindowEnabled() != FALSE; }
    static size_t Messages(UINT id)
    {
        CString text;
        // The expected text comes from the string resource itself, so the count does not depend on
        // its wording.
        text.LoadString(id);
        size_t n = 0;
        for (const auto& p : hvn::win::Prompter::Log())
            n += p.text == text.GetString();
        return n;
    }
    static void Set(const wchar_t* key, int32_t value)
    {
        CorvanCore::IPreferences::GetInstance()->SetValue(Foam::kChapter, key, value);
    }

    CWinApp app{L"FoamDialog"};
    CorvanCore::Application application;
    CPreferencesRP preferences;
    OperationManager operations;
    CWnd main;
};

TEST_F(FoamDialog, CreatingNeedsASelectedPartAndFollowsTheSelection)
{
    CorvanCore::Part* part = tooldialogstest::AddTrianglePart(*application.GetDatabase(), false);
    Foam* dialog = Foam::Open();
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(Messages(Foam::kNothingSelected), 1u);
    EXPECT_FALSE(CreateEnabled(*dialog));
    EXPECT_EQ(Foam::Open(), dialog) << "one instance";

    // Setting the flag does not by itself reach the open dialog: the button stays disabled through
    // notification 0x20 and changes only with 0x10.
    part->SetSelected(true);
    CorvanCore::Notifications::OperationCompleted other(0x20);
    dialog->OnNotify(&other);
    EXPECT_FALSE(CreateEnabled(*dialog)) << "only a selection change is followed";
    CorvanCore::Notifications::OperationCompleted selection(0x10);
    dialog->OnNotify(&selection);
    EXPECT_TRUE(CreateEnabled(*dialog));

    dialog->SendMessage(WM_COMMAND, IDCANCEL, 0);
    EXPECT_EQ(Foam::GetInstance(), nullptr) << "closing destroys it";
    Foam* again = Foam::Open();
    ASSERT_NE(again, nullptr);
    EXPECT_TRUE(CreateEnabled(*again));
    // Still one message: the second opening found the part selected and had nothing to report.
    EXPECT_EQ(Messages(Foam::kNothingSelected), 1u);
}

TEST_F(FoamDialog, ValuesNotSetShowTheirFallbacks)
{
    Set(L"size_type", Foam::kAbsolute);
    // Both 0 and -1 count as not set and give 100.000 and 150.000, while 250000 is a real depth
    // and shows as 25.000.
    Set(L"box_max_height", 0);
    Set(L"box_width", -1);
    Set(L"box_depth", 250000);
    Foam* dialog = Foam::Open();
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(Text(*dialog, Foam::kMaxHeight), L"100.000");
    EXPECT_EQ(Text(*dialog, Foam::kWidth), L"150.000");
    EXPECT_EQ(Text(*dialog, Foam::kDepth), L"25.000");
    EXPECT_EQ(Text(*dialog, Foam::kSupportHeight), L"10.000");
    EXPECT_EQ(Text(*dialog, Foam::kDraftAngle), L"1.000");
}

TEST_F(FoamDialog, BackToAbsoluteAfterConfirmedRelativeValuesShowsTheFallbackSize)
{
    Set(L"size_type", Foam::kAbsolute);
    Set(L"box_width", 500000);
    Foam* dialog = Foam::Open();
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(Text(*dialog, Foam::kWidth), L"50.000");
    ChooseMode(*dialog, Foam::kRelative);
    EXPECT_EQ(Text(*dialog, Foam::kWidth), L"10.000") << "the relative slot";
    dialog->SetDlgItemText(int(Foam::kWidth), L"4");
    ASSERT_TRUE(dialog->TakeValues());
    EXPECT_EQ(dialog->GetParameters().RelativeWidth1, 40000);
    // Taking values in relative mode leaves the absolute width at -1, so the 500000 from the start
    // is gone and switching back shows 150.000, not 50.000.
    EXPECT_EQ(dialog->GetParameters().AbsoluteWidth, -1);
    ChooseMode(*dialog, Foam::kAbsolute);
    EXPECT_EQ(Text(*dialog, Foam::kWidth), L"150.000");
    EXPECT_EQ(Text(*dialog, Foam::kDepth), L"150.000");
    ChooseMode(*dialog, Foam::kRelative);
    EXPECT_EQ(Text(*dialog, Foam::kWidth), L"4.000") << "the relative value stays";

    dialog->SendMessage(WM_COMMAND, IDCANCEL, 0);
    EXPECT_EQ(CorvanCore::GetPreference<int32_t>(Foam::kChapter, L"size_type", -1), Foam::kRelative);
    // box_width is one key for both modes and size_type tells how to read it; here the relative
    // 4.000 is kept as 40000.
    EXPECT_EQ(CorvanCore::GetPreference<int32_t>(Foam::kChapter, L"box_width", 0), 40000);
}

TEST_F(FoamDialog, InchesShowFourDecimalsAndTheAngleThree)
{
    MUserUnit::GetInstance().SetUnit(MUserUnit::UNIT_INCH);
    // 25400 is 2.54 mm, which is 0.1 inch; the 0.2 typed below therefore comes back as 50800.
    Set(L"clearance_object", 25400);
    Foam* dialog = Foam::Open();
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(Text(*dialog, Foam::kClearance), L"0.1000");
    EXPECT_EQ(Text(*dialog, Foam::kDraftAngle), L"1.000");
    dialog->SetDlgItemText(int(Foam::kClearance), L"0.2");
    dialog->SetDlgItemText(int(Foam::kDraftAngle), L"2.5");
    ASSERT_TRUE(dialog->TakeValues());
    EXPECT_EQ(dialog->GetParameters().ClearanceObject, 50800);
    EXPECT_EQ(dialog->GetParameters().DraftAngleDeg, 2.5);
    // Text that is no number makes TakeValues fail, and the parameters keep the 50800 taken
    // before.
    dialog->SetDlgItemText(int(Foam::kClearance), L"x");
    EXPECT_FALSE(dialog->TakeValues());
    EXPECT_EQ(dialog->GetParameters().ClearanceObject, 50800);
}

} // namespace
