// The Lattrix wizard as a person reaches it: the command 38794 on the selected parts maps the
// wizard with the choice of the cage in its caption, Next clicked on the screen runs that
// step and shows the box page, Cancel clicked on the screen closes the wizard and leaves the
// undo history as it was. The tetrahedral shell maps from 32770 over one selected part, hides
// the others and gives them back when Cancel is clicked.
#include <gtest/gtest.h>

#include "AppScreenHarness.h"

#include "model/scene/core/Application.h"
#include "model/scene/database/DataSet.h"
#include "model/scene/database/Database.h"
#include "model/scene/parts/Part.h"
#include "tools/advanced/tetrashell/TetraShellDialog.h"
#include "tools/advanced/wizards/LattrixWizard.h"

using app_screen::AppScreenHarness;
using app_screen::Centre;
using app_screen::UndoSteps;

namespace {

TEST(WizardScreenTest, TheLattrixWizardMapsFromItsCommandAndCancelClosesIt)
{
    std::string failure;
    AppScreenHarness* run = AppScreenHarness::Shared(&failure);
    ASSERT_TRUE(failure.empty()) << failure;
    ASSERT_TRUE(run && run->Running() && run->Frame());
    AppScreenHarness& harness = *run;
    HWND frame = harness.FrameWindow();
    AppScreenHarness::FocusOnScreen(frame);

    HWND wizard = nullptr;
    size_t before = 0;
    const auto caption = [&] {
        wchar_t text[256] = {};
        if (wizard)
            ::GetWindowTextW(wizard, text, 256);
        return std::wstring(text);
    };
    const std::string stuck = harness.Run({
        {"a part loaded",
         [] {
             CorvanCore::Application* application = CorvanCore::Application::Instance();
             return application && CorvanCore::DataSet::CountParts(application->GetDatabase()->GetActiveDataSet(),
                                                                   false) > 0;
         },
         [&] { ::PostMessageW(frame, WM_COMMAND, 57642, 0); }}, // Edit.SelectAll
        {"the parts selected",
         [] {
             return CorvanCore::DataSet::CountParts(
                        CorvanCore::Application::Instance()->GetDatabase()->GetActiveDataSet(), true) > 0;
         },
         [&] {
             before = UndoSteps();
             ::PostMessageW(frame, WM_COMMAND, 38794, 0); // Tools.Lattrix.Wizard
         }},
        {"the wizard on the screen with the choice of the cage",
         [&] {
             wizard = ::FindWindowW(nullptr, L"Lattrix Wizard: choose the cage");
             return Lattrix::GetOpenWizard() && wizard && AppScreenHarness::Mapped(wizard);
         },
         [&] { AppScreenHarness::Click(Centre(AppScreenHarness::ScreenRect(::GetDlgItem(wizard, 4032)))); }},
        {"the box page after the choice", [&] { return caption() == L"Lattrix Wizard: the box"; },
         [&] {
             EXPECT_EQ(UndoSteps(), before + 2) << "the start action and the choice";
             AppScreenHarness::Click(Centre(AppScreenHarness::ScreenRect(::GetDlgItem(wizard, IDCANCEL))));
         }},
        {"the wizard gone, the history as before",
         [&] { return Lattrix::GetOpenWizard() == nullptr && !::IsWindow(wizard) && UndoSteps() == before; }, {}},
    });
    EXPECT_TRUE(stuck.empty()) << stuck;
}

TEST(WizardScreenTest, TheTetraShellMapsOverOnePartAndCancelClosesIt)
{
    std::string failure;
    AppScreenHarness* run = AppScreenHarness::Shared(&failure);
    ASSERT_TRUE(failure.empty()) << failure;
    ASSERT_TRUE(run && run->Running() && run->Frame());
    AppScreenHarness& harness = *run;
    HWND frame = harness.FrameWindow();
    AppScreenHarness::FocusOnScreen(frame);

    HWND shell = nullptr;
    size_t before = 0;
    const auto active = [] { return CorvanCore::Application::Instance()->GetDatabase()->GetActiveDataSet(); };
    const std::string stuck = harness.Run({
        {"a part loaded",
         [&] {
             CorvanCore::Application* application = CorvanCore::Application::Instance();
             return application && CorvanCore::DataSet::CountParts(active(), false) > 0;
         },
         [&] {
             CorvanCore::DataSet::DeselectAllParts(active());
             for (CorvanCore::Part* part : CorvanCore::DataSetQuery<CorvanCore::Part>(active())) {
                 part->SetSelected(true);
                 break;
             }
         }},
        {"one part selected", [&] { return CorvanCore::DataSet::CountParts(active(), true) == 1; },
         [&] {
             before = UndoSteps();
             ::PostMessageW(frame, WM_COMMAND, 32770, 0); // Tools.TetraShell
         }},
        {"the shell on the screen",
         [&] {
             shell = ::FindWindowW(nullptr, L"Tetrahedral Shell");
             return TetraShell::CDlgTetraShell::Instance() && shell && AppScreenHarness::Mapped(shell);
         },
         [&] {
             wchar_t text[64] = {};
             ::GetWindowTextW(shell, text, 64);
             EXPECT_EQ(std::wstring(text), L"Tetrahedral Shell");
             AppScreenHarness::Click(Centre(AppScreenHarness::ScreenRect(::GetDlgItem(shell, IDCANCEL))));
         }},
        {"the shell gone, the history as before, every part shown",
         [&] {
             if (TetraShell::CDlgTetraShell::Instance() || ::IsWindow(shell) || UndoSteps() != before)
                 return false;
             for (CorvanCore::Part* part : CorvanCore::DataSetQuery<CorvanCore::Part>(active()))
                 if (!part->IsVisible())
                     return false;
             return true;
         },
         {}},
    });
    EXPECT_TRUE(stuck.empty()) << stuck;
}

} // namespace
