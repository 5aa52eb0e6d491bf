// The collision and clearance dialogs run modally through the prompter's script: the
// clearance each kind uses, which controls show, separate chapters and the clearance range.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "common/MUserUnit.h"
#include "model/operations/manager/OperationManager.h"
#include "model/scene/core/Application.h"
#include "model/scene/core/IPreferences.h"
#include "platform/mfc/CWinApp.h"
#include "platform/win/window/Input.h"
#include "platform/win/window/Prompter.h"
#include "ui/preferences/CPreferencesRP.h"
#include "ui/tooldialogs/analysis/CollisionDetectionDialog.h"
#include "ui/tooldialogs/tests/ToolDialogsTestSupport.h"

namespace {

using Dlg = CDlgCollisionDetection;

// Every test shares a visible main window that owns the dialogs, and a user unit that belongs to a
// singleton. Dialogs read their starting values from the preferences, so a test stores what it
// needs before it opens one.
class CollisionDialog : public ::testing::Test {
protected:
    CollisionDialog()
    {
        // A constructor can't use the ASSERT macros, because they return from the function, so a
        // failure here is recorded and the test still runs on.
        EXPECT_TRUE(main.CreateEx(0, L"STATIC", L"", WS_POPUP | WS_VISIBLE, CRect(0, 0, 800, 600), nullptr, 0));
        app.m_pMainWnd = &main;
    }
    ~CollisionDialog() override
    {
        hvn::win::Prompter::ClearScript();
        hvn::win::Prompter::ClearLog();
        // The unit outlives the fixture. Left at inches by one test, it would make the next one
        // read a typed 2.5 as 63.5 mm.
        MUserUnit::GetInstance().SetUnit(MUserUnit::UNIT_MM);
        // The application lets go of the window before it is destroyed, so m_pMainWnd does not
        // point at a dead window while the other members are torn down.
        app.m_pMainWnd = nullptr;
        main.DestroyWindow();
    }
    // Runs the dialog: `act` sees it open, then OK is pressed; a refused OK leaves it to Cancel.
    INT_PTR Run(Dlg& dialog, const std::function<void(HWND)>& act) { return tooldialogstest::RunThenOk(dialog, act); }
    // IsWindowVisible also needs the parent windows to be visible, so this is meaningful only
    // while the dialog is on screen, that is, inside the callback given to Run.
    static bool Visible(HWND d, UINT id) { return ::IsWindowVisible(::GetDlgItem(d, int(id))) != FALSE; }
    static bool Enabled(HWND d, UINT id) { return ::IsWindowEnabled(::GetDlgItem(d, int(id))) != FALSE; }
    static void Type(HWND d, UINT id, const wchar_t* text) { ::SetWindowTextW(::GetDlgItem(d, int(id)), text); }

    CWinApp app{L"CollisionDialog"};
    CorvanCore::Application application;
    CPreferencesRP preferences;
    OperationManager operations;
    CWnd main;
};

TEST_F(CollisionDialog, EachKindUsesTheClearanceItsWayAndShowsItsControls)
{
    // At 10000 internal units to the millimetre, the 2.5 typed below becomes 25000. The collision
    // check without clearance ignores the typed text and gives 0, while the clearance check uses
    // it although use_clearance is stored as false.
    struct Case {
        int kind;
        bool useClearance;
        int32_t clearance; // internal units after OK with 2.5 mm typed
        bool clearanceEditable, checkShown, illustrationWithout, illustrationWith;
    } cases[] = {
        {Dlg::kCollision, false, 0, false, true, true, false},
        {Dlg::kCollision, true, 25000, true, true, false, true},
        {Dlg::kClearanceCheck, false, 25000, true, false, false, false},
    };
    for (const Case& c : cases) {
        // Each kind has its own chapter. The flag is written before the dialog is built, so that
        // it decides which controls are enabled and shown on opening.
        CorvanCore::IPreferences::GetInstance()->SetValue(
            c.kind == Dlg::kCollision ? L"Dialog_Settings/CollisionDetection" : L"Dialog_Settings/ClearanceDetection",
            L"use_clearance", c.useClearance);
        Dlg dialog(c.kind, &main);
        bool editable = false, check = false, without = false, with = false;
        EXPECT_EQ(Run(dialog,
                      [&](HWND d) {
                          editable = Enabled(d, Dlg::kClearance);
                          check = Visible(d, Dlg::kUseClearance);
                          without = Visible(d, Dlg::kWithoutClearance);
                          with = Visible(d, Dlg::kWithClearance);
                          // Typed after the states are read. SetWindowText also fills a disabled
                          // field, so in the first case the 2.5 is really there and the resulting
                          // 0 shows that OK disregards it.
                          Type(d, Dlg::kClearance, L"2.5");
                      }),
                  IDOK);
        EXPECT_EQ(dialog.GetClearance(), c.clearance) << c.kind << c.useClearance;
        EXPECT_FALSE(dialog.IsChangeableSize()) << "a fixed size";
        EXPECT_EQ(editable, c.clearanceEditable) << c.kind << c.useClearance;
        EXPECT_EQ(check, c.checkShown) << c.kind;
        EXPECT_EQ(without, c.illustrationWithout) << c.kind << c.useClearance;
        EXPECT_EQ(with, c.illustrationWith) << c.kind << c.useClearance;
    }
}

TEST_F(CollisionDialog, TheTwoChecksKeepSeparateValues)
{
    Dlg collision(Dlg::kCollision, &main);
    ASSERT_EQ(Run(collision, [](HWND d) { Type(d, Dlg::kClearance, L"7"); }), IDOK);
    EXPECT_EQ(CorvanCore::GetPreference<double>(L"Dialog_Settings/CollisionDetection", L"clearance", 0), 7.0);
    // The clearance chapter still holds 1.0, which is neither the 7 just typed nor the 0 passed to
    // the query, so the first dialog did not write to it.
    EXPECT_EQ(CorvanCore::GetPreference<double>(L"Dialog_Settings/ClearanceDetection", L"clearance", 0), 1.0);
    // Typing 2 in inches must store 2 × 25.4 = 50.8. The comparison has a tolerance because the
    // conversion goes through floating point.
    MUserUnit::GetInstance().SetUnit(MUserUnit::UNIT_INCH);
    Dlg clearance(Dlg::kClearanceCheck, &main);
    ASSERT_EQ(Run(clearance, [](HWND d) { Type(d, Dlg::kClearance, L"2"); }), IDOK);
    EXPECT_NEAR(CorvanCore::GetPreference<double>(L"Dialog_Settings/ClearanceDetection", L"clearance", 0), 50.8, 1e-9)
        << "kept in millimetres";
}

TEST_F(CollisionDialog, TheClearanceRangeEndsAt200000MillimetresOr8000Inches)
{
    // Both limits are themselves accepted. They are separate limits for each unit and not one
    // converted value: 8000 inches are 203200 mm, which would be refused if typed in millimetres.
    // Negative, non-numeric and empty texts are refused too.
    struct Case {
        MUserUnit::UNIT_TYPE unit;
        const wchar_t* typed;
        bool accepted;
    } cases[] = {{MUserUnit::UNIT_MM, L"200000", true}, {MUserUnit::UNIT_MM, L"200000.5", false},
                 {MUserUnit::UNIT_INCH, L"8000", true}, {MUserUnit::UNIT_INCH, L"8001", false},
                 {MUserUnit::UNIT_MM, L"-1", false}, {MUserUnit::UNIT_MM, L"abc", false},
                 {MUserUnit::UNIT_MM, L"", false}};
    for (const Case& c : cases) {
        MUserUnit::GetInstance().SetUnit(c.unit);
        Dlg dialog(Dlg::kClearanceCheck, &main);
        // A refused OK leaves the dialog open and Run then cancels it, so IDCANCEL stands for "not
        // accepted" here.
        EXPECT_EQ(Run(dialog, [&](HWND d) { Type(d, Dlg::kClearance, c.typed); }), c.accepted ? IDOK : IDCANCEL)
            << c.typed;
    }
}

TEST_F(CollisionDialog, TheColourButtonShowsTheStoredColourAndOkKeepsItsAlpha)
{
    const wchar_t* chapter = L"Dialog_Settings/CollisionDetection";
    // The alpha of 0.5 is the value to follow. A COLORREF has no alpha, so the button can neither
    // show it nor give it back, and the dialog has to carry it over from the stored colour.
    CorvanCore::IPreferences::GetInstance()->SetValue(chapter, L"color", MColor(0.0f, 1.0f, 0.0f, 0.5f));
    CorvanCore::IPreferences::GetInstance()->SetValue(chapter, L"use_color_triangles", false);
    Dlg dialog(Dlg::kCollision, &main);
    COLORREF shown = 0;
    bool enabledBefore = true, enabledAfter = false;
    ASSERT_EQ(Run(dialog,
                  [&](HWND d) {
                      shown = dialog.GetColourButton().GetColor();
                      // Read before the box is ticked. CheckDlgButton changes the tick without
                      // notifying the dialog, so the click message is sent by hand; without it the
                      // button's state would not be updated.
                      enabledBefore = Enabled(d, Dlg::kColour);
                      ::CheckDlgButton(d, int(Dlg::kColourTriangles), BST_CHECKED);
                      ::SendMessageW(d, WM_COMMAND, MAKEWPARAM(Dlg::kColourTriangles, BN_CLICKED), 0);
                      enabledAfter = Enabled(d, Dlg::kColour);
                      dialog.GetColourButton().SetColor(RGB(255, 0, 51)); // as the colour dialog leaves it
                  }),
              IDOK);
    EXPECT_EQ(shown, RGB(0, 255, 0));
    EXPECT_FALSE(enabledBefore) << "colouring off";
    EXPECT_TRUE(enabledAfter);
    // The red, green and blue come from the button, with 51 / 255 = 0.2 for blue, and the alpha is
    // still the stored 0.5. The preference must hold the same combined colour.
    EXPECT_EQ(dialog.colour, MColor(1.0f, 0.0f, 51.0f / 255.0f, 0.5f));
    EXPECT_EQ(CorvanCore::GetPreference<MColor>(chapter, L"color", MColor()), dialog.colour);

    // Cancel keeps what was stored.
    Dlg again(Dlg::kCollision, &main);
    // Run would press OK, so this dialog is scripted directly: the callback changes the colour to
    // blue and then sends Cancel itself.
    hvn::win::Prompter::ScriptSteps({{0,
                                      [&](HWND d) {
                                          again.GetColourButton().SetColor(RGB(0, 0, 255));
                                          ::SendMessageW(d, WM_COMMAND, IDCANCEL, 0);
                                      },
                                      {}}});
    EXPECT_EQ(again.DoModal(), IDCANCEL);
    hvn::win::Prompter::ClearScript();
    EXPECT_EQ(CorvanCore::GetPreference<MColor>(chapter, L"color", MColor()), dialog.colour);
}

} // namespace

namespace {

TEST_F(CollisionDialog, TheReportShowsTheCountWithImageTwoOnlyWithoutCollisions)
{
    // The values cover no collision, the smallest count that is one, and a larger count. The image
    // depends on zero or not zero, while the text carries the number.
    for (int32_t collided : {0, 1, 3}) {
        CDlgCollisionDetectionResults report(collided, &main);
        std::wstring text;
        bool iconShown = false;
        // The first step reads the text and icon and leaves the report open, and the second closes
        // it with OK.
        hvn::win::Prompter::ScriptSteps({{0,
                                          [&](HWND d) {
                                              wchar_t buffer[64] = {};
                                              ::GetWindowTextW(::GetDlgItem(d, int(CDlgCollisionDetectionResults::kText)),
                                                               buffer, 64);
                                              text = buffer;
                                              iconShown = ::SendMessageW(::GetDlgItem(d, int(CDlgCollisionDetectionResults::kIcon)),
                                                                         STM_GETICON, 0, 0) != 0;
                                          },
                                          {}},
                                         {IDOK, nullptr, {}}});
        EXPECT_EQ(report.DoModal(), IDOK);
        // Image 2 belongs to a count of 0 and image 1 to 1 and 3 alike. The icon handle is checked
        // on its own, since an index alone would not show that an image reached the control.
        EXPECT_EQ(report.GetImageIndex(), collided == 0 ? 2 : 1);
        EXPECT_TRUE(iconShown) << collided;
        EXPECT_EQ(text, L"Collided parts: " + std::to_wstring(collided));
    }
}

} // namespace
