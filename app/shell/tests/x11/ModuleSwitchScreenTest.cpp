// Switching modules as a person does from the Modules menu: entering the tooling quotation
// hides every part but the selected one and draws in tooling mode; leaving it shows them
// again and ends tooling mode, with nothing left on the module switchers' stack. The Divazoz
// Odire module, where the volume removal wizard runs, keeps a menu bar that holds the
// marking the wizard needs.
#include <gtest/gtest.h>

#include "AppScreenHarness.h"

#include <X11/keysym.h>

#include "document/CorvanDoc.h"
#include "document/tooling/ToolingFiles.h"
#include "model/scene/core/Application.h"
#include "model/scene/database/DataSet.h"
#include "model/scene/database/Database.h"
#include "model/scene/parts/Part.h"
#include "platform/win/window/Window.h"
#include "shell/services/ModuleSwitch.h"
#include "ui/mainframe/MainFrame.h"
#include "ui/mainframe/MainFrameHooks.h"
#include "ui/view/ToolingModeRenderer.h"

using app_screen::AppScreenHarness;
using app_screen::Centre;

namespace {

// Both tests work on the same running program, so each one ends by leaving the module it entered
// and waiting until that is done.
class ModuleSwitchScreenTest : public app_screen::SharedRunTest {};

constexpr UINT kEnterQuotation = 33680, kLeaveQuotation = 33679;

// Null when there is no frame, no active document, or a document of another type. The casts are
// made anew on each call, so no document pointer is kept across a module switch.
ICorvanDoc* Document(AppScreenHarness& harness)
{
    CMainFrame* frame = harness.Frame();
    return frame ? dynamic_cast<ICorvanDoc*>(frame->GetActiveDocument()) : nullptr;
}

TEST_F(ModuleSwitchScreenTest, TheQuotationHidesTheUnselectedPartsUntilItIsLeft)
{
    CorvanCore::Part* kept = nullptr;
    CorvanCore::Part* other = nullptr;
    HMENU menu = nullptr;
    // What holds inside the quotation is gone by the time Run returns, so the steps note it in
    // these variables and the expectations read them afterwards.
    bool otherShownAfter = false, hiddenInside = false, keptInside = false, rendererInside = false;
    size_t switchersInside = 0;
    const std::string stuck = harness->Run({
        {"the block and the cube in the scene",
         [] {
             CorvanCore::Application* app = CorvanCore::Application::Instance();
             // Two parts at least, because the action takes the first and the second by index.
             return app && app->GetDatabase() &&
                    CorvanCore::ItemsOf<CorvanCore::Part>(app->GetDatabase()->GetActiveDataSet()).size() >= 2;
         },
         [&] {
             CorvanCore::DataSet* set = CorvanCore::Application::Instance()->GetDatabase()->GetActiveDataSet();
             const std::vector<CorvanCore::Part*> parts = CorvanCore::ItemsOf<CorvanCore::Part>(set);
             kept = parts[0];
             other = parts[1];
             for (CorvanCore::Part* part : parts) {
                 // Exactly one part is selected and all are made visible, so a part found hidden
                 // later was hidden by entering the quotation.
                 part->SetSelected(part == kept);
                 part->SetVisible(true);
             }
             // Opening the menu shows that the entry can be reached there. A null menu holds the
             // run at the next step.
             menu = AppScreenHarness::OpenMenuHolding(harness->Frame(), L"Quotation.Enter");
         }},
        {"the Modules menu open", [&] { return menu && AppScreenHarness::MenuPopup() != nullptr; },
         [&] { AppScreenHarness::Key(XK_Escape); }},
        // Entering asks for a machine, which the program on the screen has not got: posted.
        {"the menu closed", [] { return !AppScreenHarness::MenuPopup(); },
         [&] { ::PostMessageW(frame, WM_COMMAND, kEnterQuotation, 0); }},
        {"in the quotation", [&] { return Document(*harness) && Document(*harness)->HasQuotationData(); },
         [&] {
             // These readings come before the leave command is posted, while the quotation is
             // still in force.
             hiddenInside = !other->IsVisible();
             keptInside = kept->IsVisible();
             rendererInside = ToolingModeRenderer::Current() != nullptr;
             switchersInside = ModuleSwitching::SwitcherCount();
             // The quotation counts as unchanged when it is left, whatever entering it has set.
             if (MPricoraData* quotation = Document(*harness)->GetQuotationData())
                 quotation->modified = false;
             ::PostMessageW(frame, WM_COMMAND, kLeaveQuotation, 0);
         }},
        {"out of the quotation", [&] { return !Document(*harness)->HasQuotationData(); },
         [&] { otherShownAfter = other->IsVisible(); }},
    });
    EXPECT_TRUE(stuck.empty()) << "stuck at: " << stuck;
    EXPECT_TRUE(hiddenInside) << "the unselected part is hidden in the quotation";
    EXPECT_TRUE(keptInside);
    EXPECT_TRUE(rendererInside);
    // Entering puts one switcher on the stack; the count of 0 at the end shows that leaving took
    // it off again.
    EXPECT_EQ(switchersInside, 1u);
    EXPECT_TRUE(otherShownAfter) << "shown again on leaving";
    // Read directly, since by now the run is over and the program should be out of the quotation.
    EXPECT_EQ(ToolingModeRenderer::Current(), nullptr);
    EXPECT_EQ(ModuleSwitching::SwitcherCount(), 0u);
}

TEST_F(ModuleSwitchScreenTest, TheVolumeRemovalWizardsModuleKeepsAMenuBarWithTheMarking)
{
    constexpr UINT kEnterDivazozOdire = 33609, kLeaveDivazozOdire = 33610;
    // The number the frame's host reports while this module is active; 0 is what the last step
    // expects after leaving.
    constexpr int kDivazozOdire = 5;
    // Gives the wizard's window only while it is visible, so a window that exists but is hidden
    // counts as gone.
    const auto wizard = [&] {
        CWnd* window = harness->Frame()->GetToolWindow(FrameToolWindow::VolumeRemovalWizard);
        return window && window->m_hWnd && ::IsWindowVisible(window->m_hWnd) ? window->m_hWnd : HWND(nullptr);
    };
    // How many menus the frame's bar shows, and whether one of them holds the command.
    const auto barItems = [&] {
        // The bar is asked for on each call and not kept, because a module switch may give the
        // frame another one. No bar counts as no items.
        HMENU bar = ::GetMenu(frame);
        return bar ? ::GetMenuItemCount(bar) : 0;
    };
    // Goes through the pop-ups of the bar one by one. MenuPosition gives a negative number when
    // the command is not in the pop-up; without a bar the loop ends at once and the answer is
    // false.
    const auto barHolds = [&](const wchar_t* command) {
        HMENU bar = ::GetMenu(frame);
        for (int i = 0; bar && i < ::GetMenuItemCount(bar); ++i)
            if (AppScreenHarness::MenuPosition(harness->Frame(), ::GetSubMenu(bar, i), command) >= 0)
                return true;
        return false;
    };
    int itemsInside = 0;
    bool markingInside = false;
    const std::string stuck = harness->Run({
        {"a part in the scene",
         [] {
             CorvanCore::Application* app = CorvanCore::Application::Instance();
             return app && app->GetDatabase() &&
                    !CorvanCore::ItemsOf<CorvanCore::Part>(app->GetDatabase()->GetActiveDataSet()).empty();
         },
         [&] {
             CorvanCore::DataSet* set = CorvanCore::Application::Instance()->GetDatabase()->GetActiveDataSet();
             const std::vector<CorvanCore::Part*> parts = CorvanCore::ItemsOf<CorvanCore::Part>(set);
             // Only the first part is selected when the module is entered, whatever an earlier
             // test left selected.
             for (CorvanCore::Part* part : parts)
                 part->SetSelected(part == parts.front());
             ::PostMessageW(frame, WM_COMMAND, kEnterDivazozOdire, 0);
         }},
        {"the wizard shown in the module",
         [&] { return wizard() && MainFrameHooks::FrameHost().GetModule() == kDivazozOdire; },
         [&] {
             // Count and marking are read while the module's bar is up; after the leave command
             // they would describe another bar.
             itemsInside = barItems();
             markingInside = barHolds(L"Tools.Mark.Triangle");
             ::PostMessageW(frame, WM_COMMAND, kLeaveDivazozOdire, 0);
         }},
        {"out of the module, the wizard gone, the whole program's menus back",
         [&] {
             // The entry that leads into the module serves as the sign that the full menus are
             // back. Waiting for it keeps the next test from starting with the module's own bar.
             return !wizard() && MainFrameHooks::FrameHost().GetModule() == 0 && barHolds(L"DivazozOdire.Enter");
         },
         {}},
    });
    EXPECT_TRUE(stuck.empty()) << "stuck at: " << stuck;
    // Only the number of menus is checked here, not their names; a bar with more than five passes
    // too.
    EXPECT_GE(itemsInside, 5) << "File, Edit, View, Mark and Help";
    EXPECT_TRUE(markingInside) << "the marking the wizard works on";
}

} // namespace
