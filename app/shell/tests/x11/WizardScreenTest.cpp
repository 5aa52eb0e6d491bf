// The Lattrix wizard as a person reaches it: the command 38794 on the selected parts maps the
// wizard with the choice of the cage in its caption, Next clicked on the screen runs that
// step and shows the box page, Cancel clicked on the screen closes the wizard and leaves the
// undo history as it was. The tetrahedral shell maps from 32770 over one selected part, hides
// the others and gives them back when Cancel is clicked. The label page, reached by clicks,
// writes the part list at its button and the last click cuts it into the box's front; while
// it shows, the docked tool boxes and the scene tabs are folded and greyed, and come back
// as they were when the wizard is done.
#include <gtest/gtest.h>

#include "AppScreenHarness.h"

#include "document/LabelData.h"
#include "model/scene/core/Application.h"
#include "model/scene/database/DataSet.h"
#include "model/scene/database/Database.h"
#include "model/scene/parts/Part.h"
#include "tools/advanced/tetrashell/TetraShellDialog.h"
#include "tools/advanced/wizards/LattrixWizard.h"
#include "tools/creation/tests/CreationTestSupport.h"
#include "ui/controlkit/docking/CDockToolBox.h"
#include "ui/guiframework/IToolsheetManager.h"
#include "ui/view/CorvanView.h"
#include "ui/view/TabCtrlView.h"

using app_screen::AppScreenHarness;
using app_screen::Centre;
using app_screen::UndoSteps;
using creationtest::Volume;

namespace {

// The shared run with its frame holding the keyboard; null, with the failure reported, when
// it did not start.
AppScreenHarness* FocusedRun()
{
    std::string failure;
    AppScreenHarness* run = AppScreenHarness::Shared(&failure);
    if (!failure.empty() || !run || !run->Running() || !run->Frame()) {
        ADD_FAILURE() << "the program did not start: " << failure;
        return nullptr;
    }
    AppScreenHarness::FocusOnScreen(run->FrameWindow());
    return run;
}

// Every part selected, 38794 sent, and Next clicked on the wizard's choice of the cage; the
// undo steps counted before the wizard.
std::vector<app_screen::Step> OpeningTheLattrixWizard(HWND frame, HWND& wizard, size_t& before)
{
    const auto active = [] { return CorvanCore::Application::Instance()->GetDatabase()->GetActiveDataSet(); };
    return {
        {"a part loaded",
         [active] { return CorvanCore::Application::Instance() && CorvanCore::DataSet::CountParts(active(), false) > 0; },
         [frame] { ::PostMessageW(frame, WM_COMMAND, 57642, 0); }}, // Edit.SelectAll
        {"the parts selected", [active] { return CorvanCore::DataSet::CountParts(active(), true) > 0; },
         [frame, &before] {
             before = UndoSteps();
             ::PostMessageW(frame, WM_COMMAND, 38794, 0); // Tools.Lattrix.Wizard
         }},
        {"the wizard on the screen with the choice of the cage",
         [&wizard] {
             wizard = ::FindWindowW(nullptr, L"Lattrix Wizard: choose the cage");
             return Lattrix::GetOpenWizard() && wizard && AppScreenHarness::Mapped(wizard);
         },
         [&wizard] { AppScreenHarness::Click(Centre(AppScreenHarness::ScreenRect(::GetDlgItem(wizard, 4032)))); }},
    };
}

TEST(WizardScreenTest, TheLattrixWizardMapsFromItsCommandAndCancelClosesIt)
{
    AppScreenHarness* run = FocusedRun();
    ASSERT_NE(run, nullptr);
    AppScreenHarness& harness = *run;
    HWND frame = harness.FrameWindow();

    HWND wizard = nullptr;
    size_t before = 0;
    const auto caption = [&] {
        wchar_t text[256] = {};
        if (wizard)
            ::GetWindowTextW(wizard, text, 256);
        return std::wstring(text);
    };
    std::vector<app_screen::Step> steps = OpeningTheLattrixWizard(frame, wizard, before);
    steps.insert(steps.end(), {
        {"the box page after the choice", [&] { return caption() == L"Lattrix Wizard: the box"; },
         [&] {
             EXPECT_EQ(UndoSteps(), before + 2) << "the start action and the choice";
             AppScreenHarness::Click(Centre(AppScreenHarness::ScreenRect(::GetDlgItem(wizard, IDCANCEL))));
         }},
        {"the wizard gone, the history as before",
         [&] { return Lattrix::GetOpenWizard() == nullptr && !::IsWindow(wizard) && UndoSteps() == before; }, {}},
    });
    const std::string stuck = harness.Run(steps);
    EXPECT_TRUE(stuck.empty()) << stuck;
}

TEST(WizardScreenTest, TheTetraShellMapsOverOnePartAndCancelClosesIt)
{
    AppScreenHarness* run = FocusedRun();
    ASSERT_NE(run, nullptr);
    AppScreenHarness& harness = *run;
    HWND frame = harness.FrameWindow();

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

TEST(WizardScreenTest, TheLattrixLabelPageWritesThePartListAndTheLastStepCutsIt)
{
    AppScreenHarness* run = FocusedRun();
    ASSERT_NE(run, nullptr);
    AppScreenHarness& harness = *run;
    HWND frame = harness.FrameWindow();

    HWND wizard = nullptr;
    size_t before = 0;
    CorvanCore::Part* box = nullptr;
    double boxVolume = 0;
    const auto active = [] { return CorvanCore::Application::Instance()->GetDatabase()->GetActiveDataSet(); };
    const auto caption = [&] {
        wchar_t text[256] = {};
        if (wizard)
            ::GetWindowTextW(wizard, text, 256);
        return std::wstring(text);
    };
    const auto page = [](size_t index) -> HWND {
        auto* open = dynamic_cast<LattrixWizardImpl*>(Lattrix::GetOpenWizard());
        return open && open->GetPages().size() > index ? open->GetPages()[index]->GetWindow()->m_hWnd : nullptr;
    };
    // The docked boxes with their enabled and folded states, and the scene tabs' strip.
    struct BoxState {
        HWND window;
        bool enabled, minimized;
    };
    const auto dockedBoxes = [] {
        std::vector<BoxState> states;
        if (IToolsheetManager* sheets = IToolsheetManager::GetInstance())
            for (CDockToolBox* box : sheets->ListToolBoxes())
                if (box && box->m_hWnd && box->IsDocked())
                    states.push_back({box->m_hWnd, box->IsWindowEnabled() != FALSE, box->IsMinimized()});
        return states;
    };
    const auto tabStrip = [frame]() -> HWND {
        auto* main = dynamic_cast<CFrameWnd*>(CWnd::FromHandlePermanent(frame));
        auto* view = main ? dynamic_cast<CCorvanView*>(main->GetActiveView()) : nullptr;
        return view && view->GetTabStrip() ? view->GetTabStrip()->m_hWnd : nullptr;
    };
    std::vector<BoxState> boxesBefore;
    bool tabsEnabled = false;
    const auto click = [](HWND parent, int id) {
        AppScreenHarness::Click(Centre(AppScreenHarness::ScreenRect(::GetDlgItem(parent, id))));
    };
    uint32_t parts = 0;
    // The label page turns the view to the labelled side; the cases after this one meet the
    // view the program starts with, whatever step this one ends at.
    struct StartViewAgain {
        HWND frame;
        ~StartViewAgain() { ::PostMessageW(frame, WM_COMMAND, 32792, 0); } // View.Start
    } startView{frame};
    std::vector<app_screen::Step> steps = OpeningTheLattrixWizard(frame, wizard, before);
    steps.insert(steps.begin(), {"the tool boxes laid out", [&] { return !dockedBoxes().empty() && tabStrip(); },
                                 [&] {
                                     boxesBefore = dockedBoxes();
                                     tabsEnabled = ::IsWindowEnabled(tabStrip()) != FALSE;
                                 }});
    steps.insert(steps.end(), {
        {"the box page", [&] { return caption() == L"Lattrix Wizard: the box"; },
         [&] {
             parts = CorvanCore::DataSet::CountParts(active(), false);
             click(wizard, 4032);
         }},
        {"the perforation page", [&] { return caption() == L"Lattrix Wizard: the perforation"; },
         [&] { click(page(2), int(LattrixPage2Impl::kClosed)); }},
        {"a closed box chosen", [&] { return ::IsDlgButtonChecked(page(2), int(LattrixPage2Impl::kClosed)) != 0; },
         [&] { click(wizard, 4032); }},
        {"the label page",
         [&] { return caption() == L"Lattrix Wizard: the label" && ::IsWindowVisible(page(3)); },
         [&] {
             // The test face draws every glyph as a box, whatever fonts the machine has.
             auto* open = dynamic_cast<LattrixWizardImpl*>(Lattrix::GetOpenWizard());
             auto* label = dynamic_cast<LattrixPage3Impl*>(open->GetPages()[3]->GetWindow());
             ASSERT_NE(label, nullptr);
             for (const BoxState& box : dockedBoxes()) {
                 EXPECT_FALSE(box.enabled) << "every docked box is greyed";
                 for (const BoxState& was : boxesBefore)
                     if (was.window == box.window)
                         EXPECT_EQ(box.minimized, was.minimized) << "where it stands, open or folded as it was";
             }
             EXPECT_FALSE(::IsWindowEnabled(tabStrip())) << "the scene tabs are greyed";
             const wchar_t face[] = L"Corvan Fixed Metrics";
             std::copy(std::begin(face), std::end(face), label->Label().font.lfFaceName);
             click(page(3), int(LattrixPage3Impl::kPartList));
         }},
        {"the part list in the label text",
         [&] {
             wchar_t text[512] = {};
             ::GetDlgItemTextW(page(3), int(LattrixPage3Impl::kText), text, 512);
             return std::wstring(text).find(L"]-[1]") != std::wstring::npos;
         },
         [&] {
             box = Lattrix::FindLattrixPart();
             ASSERT_NE(box, nullptr);
             boxVolume = Volume(*box->GetStl());
             click(wizard, 4032);
         }},
        {"the wizard finished, the label cut into the box",
         [&] {
             return Lattrix::GetOpenWizard() == nullptr && !::IsWindow(wizard) && box &&
                    Volume(*box->GetStl()) < boxVolume;
         },
         [&] {
             const std::vector<BoxState> after = dockedBoxes();
             ASSERT_EQ(after.size(), boxesBefore.size());
             for (size_t i = 0; i < after.size(); ++i) {
                 EXPECT_EQ(after[i].enabled, boxesBefore[i].enabled) << "the boxes come back as they were";
                 EXPECT_EQ(after[i].minimized, boxesBefore[i].minimized);
             }
             EXPECT_EQ(::IsWindowEnabled(tabStrip()) != FALSE, tabsEnabled);
             ::PostMessageW(frame, WM_COMMAND, 57643, 0); // Edit.Undo
         }},
        {"one undo takes the whole wizard back",
         [&] { return UndoSteps() == before && CorvanCore::DataSet::CountParts(active(), false) == parts; }, {}},
    });
    const std::string stuck = harness.Run(steps);
    EXPECT_TRUE(stuck.empty()) << stuck;
}

} // namespace
