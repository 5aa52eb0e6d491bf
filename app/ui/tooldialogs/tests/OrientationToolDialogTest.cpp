// The orientation tool as the command opens it: one window with two tabs, the support angle
// from the typed value or without a machine, and what Cancel and OK keep.
#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include "document/CorvanDoc.h"
#include "document/DocumentHooks.h"
#include "model/operations/manager/OperationManager.h"
#include "model/scene/core/Application.h"
#include "model/scene/core/IPreferences.h"
#include "model/scene/database/Database.h"
#include "platform/mfc/CWinApp.h"
#include "ui/controlkit/dialogs/CDropContainer.h"
#include "ui/preferences/CPreferencesRP.h"
#include "ui/tooldialogs/orientation/OrientationToolDialog.h"
#include "ui/tooldialogs/tests/ToolDialogsTestSupport.h"

namespace {

// The dialog is reached through GetInstance(), one for the whole process, so a dialog left open
// would be found by the next test. The destructor closes it while `main` and the members still
// exist.
class OrientationTool : public ::testing::Test {
protected:
    OrientationTool()
    {
        EXPECT_TRUE(main.CreateEx(0, L"STATIC", L"", WS_POPUP | WS_VISIBLE, CRect(0, 0, 800, 600), nullptr, 0));
        app.m_pMainWnd = &main;
    }
    ~OrientationTool() override
    {
        if (CDlgOrientationToolMain* dialog = CDlgOrientationToolMain::GetInstance())
            dialog->DestroyWindow();
        app.m_pMainWnd = nullptr;
        main.DestroyWindow();
    }
    static int32_t Stored(const wchar_t* key)
    {
        // -1 is the fallback for a missing entry and differs from the values the tests expect, so
        // an entry that was never written fails the check.
        return CorvanCore::GetPreference<int32_t>(CDlgOrientationToolMain::kChapter, key, -1);
    }
    void Choose(CDlgOrientationToolMain& d, UINT radio)
    {
        // Clears every button with an id between the two limits and marks one. It sends no click,
        // so the notification follows separately; without it the dialog would not learn of the
        // choice.
        d.CheckRadioButton(int(CDlgOrientationToolMain::kMachineAngle), int(CDlgOrientationToolMain::kManualAngle),
                           int(radio));
        d.SendMessage(WM_COMMAND, MAKEWPARAM(radio, BN_CLICKED), 0);
    }

    CWinApp app{L"OrientationTool"};
    CorvanCore::Application application;
    CPreferencesRP preferences;
    OperationManager operations;
    CWnd main;
};

TEST_F(OrientationTool, TheCommandOpensOneDialogWithTwoPages)
{
    RegisterOrientationToolDialog();
    DocumentHooks::ToolPageCommand& command = DocumentHooks::GetToolPageCommand(kOrientationCommand);
    // Both callbacks must be set before either is called; `enabled` is asked first, as a caller of
    // the command would do.
    ASSERT_TRUE(command.run && command.enabled && command.enabled());
    command.run();
    CDlgOrientationToolMain* first = CDlgOrientationToolMain::GetInstance();
    ASSERT_NE(first, nullptr);
    ASSERT_NE(first->m_hWnd, nullptr);
    EXPECT_TRUE(first->IsWindowVisible());
    // A second run must find the open dialog and not create another.
    command.run();
    EXPECT_EQ(CDlgOrientationToolMain::GetInstance(), first);
    // `command` refers to the shared hook, so this empties the hook itself and leaves no
    // registration to later tests. The dialog already open is not affected.
    command = {};
    EXPECT_EQ(first->GetTabs().GetItemCount(), 2);
    EXPECT_TRUE(first->GetAnalyzePage().IsWindowVisible());
    EXPECT_FALSE(first->GetOptimizePage().IsWindowVisible());
    EXPECT_FALSE(first->GetDlgItem(int(CDlgOrientationToolMain::kAlgorithm))->IsWindowEnabled())
        << "the algorithm belongs to the optimise tab";
    first->GetTabs().SetCurSel(1);
    // SetCurSel changes the tab without a selection notification, so the page switch is called
    // directly.
    first->SwitchPage();
    EXPECT_TRUE(first->GetOptimizePage().IsWindowVisible());
    const std::wstring log = first->BuildLogText();
    // The log text lists both tabs, the open one as true and the other as false, so both lines are
    // checked.
    EXPECT_NE(log.find(L"Optimise] = true"), std::wstring::npos) << "the open tab in the log";
    EXPECT_NE(log.find(L"Analyse] = false"), std::wstring::npos);
    EXPECT_TRUE(first->GetDlgItem(int(CDlgOrientationToolMain::kAlgorithm))->IsWindowEnabled());
}

TEST_F(OrientationTool, ATypedAngleIsUsedWhileOpenAndKeptInWholeDegrees)
{
    CDlgOrientationToolMain* d = CDlgOrientationToolMain::Open();
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d->GetOptimizePage().GetSupportAngle(), 30.0) << "no machine";
    Choose(*d, CDlgOrientationToolMain::kManualAngle);
    d->SetDlgItemText(int(CDlgOrientationToolMain::kAngleEdit), L"30.7");
    // The typed angle is taken over when the edit loses the focus. Setting the text moves no
    // focus, so the notification is sent by hand.
    d->SendMessage(WM_COMMAND, MAKEWPARAM(CDlgOrientationToolMain::kAngleEdit, EN_KILLFOCUS),
                   LPARAM(d->GetDlgItem(int(CDlgOrientationToolMain::kAngleEdit))->m_hWnd));
    EXPECT_EQ(d->GetOptimizePage().GetSupportAngle(), 30.7);
    // OK destroys the dialog, so `d` must not be used again until Open() assigns it anew.
    d->SendMessage(WM_COMMAND, IDOK, 0);
    EXPECT_EQ(CDlgOrientationToolMain::GetInstance(), nullptr) << "closing destroys the dialog";
    // The preference is an integer and the fraction is cut off, not rounded: 30.7 is stored as 30,
    // where rounding would give 31. The pages work with 30.7 until the dialog closes.
    EXPECT_EQ(Stored(L"support_angle_manual"), 30);
    // 1 stands for the manual angle; the Cancel test finds 0 for the machine's.
    EXPECT_EQ(Stored(L"option_support_angle"), 1);
    d = CDlgOrientationToolMain::Open();
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d->GetManualSupportAngle(), 30.0);
    EXPECT_EQ(d->GetOptimizePage().GetSupportAngle(), 30.0);
}

TEST_F(OrientationTool, TheSupportAngleAndAlgorithmStartFoldedAndStillWork)
{
    // The icon is shared by all containers and has to be set before the dialog is created. It is
    // reset right after Open(), so that dialogs of other tests are not affected.
    CDropContainer::SetDropIcon(1253); // as the main frame sets it
    CDlgOrientationToolMain* d = CDlgOrientationToolMain::Open();
    CDropContainer::SetDropIcon(0);
    ASSERT_NE(d, nullptr);
    const UINT container = CDlgOrientationToolMain::kOptionsContainer;
    EXPECT_FALSE(d->IsDrop(container));
    CWnd* edit = d->GetDlgItem(int(CDlgOrientationToolMain::kAngleEdit));
    EXPECT_FALSE(edit->IsWindowVisible());
    // The radio button and the edit are hidden at this point, but hidden windows still receive
    // messages, so the choice and the 40 must take effect.
    Choose(*d, CDlgOrientationToolMain::kManualAngle);
    d->SetDlgItemText(int(CDlgOrientationToolMain::kAngleEdit), L"40");
    d->SendMessage(WM_COMMAND, MAKEWPARAM(CDlgOrientationToolMain::kAngleEdit, EN_KILLFOCUS), LPARAM(edit->m_hWnd));
    EXPECT_EQ(d->GetOptimizePage().GetSupportAngle(), 40.0) << "folded controls are still read";
    // Drop() unfolds; IsDrop() was false while the container was folded.
    d->Drop(container);
    EXPECT_TRUE(edit->IsWindowVisible());
    EXPECT_TRUE(d->GetDlgItem(int(CDlgOrientationToolMain::kManualAngle))->IsWindowVisible());
}

TEST_F(OrientationTool, CancelKeepsThePagesButNotTheSupportAngle)
{
    CDlgOrientationToolMain* d = CDlgOrientationToolMain::Open();
    ASSERT_NE(d, nullptr);
    Choose(*d, CDlgOrientationToolMain::kManualAngle);
    d->SetDlgItemText(int(CDlgOrientationToolMain::kAngleEdit), L"45");
    CDlgOrientationToolOptimize& optimise = d->GetOptimizePage();
    // The two pages are changed in opposite directions, one box ticked and one cleared, so that
    // defaults alone cannot satisfy both checks below.
    optimise.CheckDlgButton(int(optimise.GetRow(2).checkId), BST_CHECKED);
    d->GetAnalyzePage().CheckDlgButton(int(d->GetAnalyzePage().GetRow(4).checkId), BST_UNCHECKED);
    d->SendMessage(WM_COMMAND, IDCANCEL, 0);
    EXPECT_EQ(CDlgOrientationToolMain::GetInstance(), nullptr);
    // The values are 0 and 30, neither the manual choice nor the typed 45. The angle belongs to
    // the dialog and is dropped by Cancel, while the pages save their own boxes as they close.
    EXPECT_EQ(Stored(L"option_support_angle"), 0);
    EXPECT_EQ(Stored(L"support_angle_manual"), 30);
    // Each fallback is the opposite of the expected value, so a missing preference fails here.
    EXPECT_TRUE(CorvanCore::GetPreference<bool>(CDlgOrientationToolMain::kChapter, L"use_criterion_support_surface",
                                                false));
    EXPECT_FALSE(CorvanCore::GetPreference<bool>(CDlgOrientationToolMain::kChapter, L"do_measurement_xy_projection",
                                                 true));
}

TEST_F(OrientationTool, ChangingTheAlgorithmClearsTheOptimiserCache)
{
    CDlgOrientationToolMain* d = CDlgOrientationToolMain::Open();
    ASSERT_NE(d, nullptr);
    auto& entries = d->GetOptimizePage().GetCache().Entries();
    entries.push_back(std::make_unique<OrientationOptimizerCache::Entry>());
    CWnd* combo = d->GetDlgItem(int(CDlgOrientationToolMain::kAlgorithm));
    const int now = int(combo->SendMessage(CB_GETCURSEL));
    // Picks the other algorithm: index 1 becomes 0, anything else becomes 1. CB_SETCURSEL sends no
    // CBN_SELCHANGE, so the next line does.
    combo->SendMessage(CB_SETCURSEL, WPARAM(now == 1 ? 0 : 1));
    d->SendMessage(WM_COMMAND, MAKEWPARAM(CDlgOrientationToolMain::kAlgorithm, CBN_SELCHANGE), LPARAM(combo->m_hWnd));
    EXPECT_FALSE(entries.back()->valid);
    // The option is true for index 1. Starting from 1 the combo now stands at 0 and the option is
    // false; starting from 0 it is true.
    EXPECT_EQ(d->GetOptimizePage().GetAlgorithmOption(), now != 1);
}

TEST_F(OrientationTool, DocumentChangesClearOutdatedResultsAndFollowTheSelection)
{
    MNotifier document;
    document.SetEnabled(true);
    // Set before Open(), because the dialog registers itself as a listener on the notifier it
    // finds.
    CorvanCore::SetDocumentNotifier(&document);
    CorvanCore::Database& database = *application.GetDatabase();
    CorvanCore::Part* part = tooldialogstest::AddTrianglePart(database, true, 100000);
    CDlgOrientationToolMain* d = CDlgOrientationToolMain::Open();
    ASSERT_NE(d, nullptr);
    CDlgOrientationToolAnalyze& analyse = d->GetAnalyzePage();
    const auto sectionButton = [&] { return analyse.GetDlgItem(int(CDlgOrientationToolAnalyze::kShowSection)); };
    // Gives both pages something to lose: the analysis runs through its button, which enables the
    // section button, and the optimiser gets a cache entry by hand.
    const auto calculate = [&] {
        analyse.SendMessage(WM_COMMAND, MAKEWPARAM(CDlgOrientationToolAnalyze::kCalculate, BN_CLICKED), 0);
        d->GetOptimizePage().GetCache().Entries().push_back(std::make_unique<OrientationOptimizerCache::Entry>());
    };
    const auto post = [&](int32_t code) {
        CCorvanDoc::Notification coded(nullptr, code);
        document.Notify(&coded);
    };
    // Code 9 clears by itself. Code 1 finds the chosen part still there and clears nothing,
    // whereas 25 arrives after the part was deselected, so the results no longer match the choice.
    struct Case {
        const char* what;
        std::function<void()> change;
        bool cleared;
    } cases[] = {
        {"an unrelated code", [&] { post(3); }, false},
        {"parts may have changed, the same one is chosen", [&] { post(1); }, false},
        {"results outdated", [&] { post(9); }, true},
        {"parts changed: the part left the selection", [&] { part->SetSelected(false); post(25); }, true},
    };
    for (const Case& c : cases) {
        // Restores the selection and the combo before each case, as a case may deselect the part.
        part->SetSelected(true);
        analyse.GetPartsCombo().UpdateParts();
        calculate();
        ASSERT_TRUE(sectionButton()->IsWindowEnabled()) << c.what;
        c.change();
        EXPECT_EQ(!sectionButton()->IsWindowEnabled(), c.cleared) << c.what;
        // Entries pile up over the cases; the last one is the entry `calculate` added for this
        // case.
        EXPECT_EQ(!d->GetOptimizePage().GetCache().Entries().back()->valid, c.cleared) << c.what;
    }
    EXPECT_EQ(document.GetListenerCount(), 1u);
    d->DestroyWindow();
    EXPECT_EQ(document.GetListenerCount(), 0u) << "the closed tool hears nothing more";
    // `document` is a local object, so the global pointer is taken back before it goes out of
    // scope.
    CorvanCore::SetDocumentNotifier(nullptr);
}

} // namespace
