// The beams and base-plates pages as a person reaches them: in the fixture module the tool
// sheet (38738) makes them, their commands 5173 and 161 hide and show them; a click on the
// beams page's add button opens the beam dialog, a click on its OK adds the row Beam1, and
// with that beam the frame's beam command 5175 starts the beam editing mode (40). The module
// itself by its menus: Modules > Enter, then the module's own menu bar with its pages, its
// fixture project and the way out.
#include <gtest/gtest.h>

#include <vector>

#include "AppScreenHarness.h"

#include "fixtures/items/MFBeam.h"
#include "fixtures/placement/FixtureGridWork.h"
#include "fixtures/ui/dialogs/BeamPropertiesDialog.h"
#include "fixtures/ui/pages/BasePlatesPage.h"
#include "fixtures/ui/pages/BeamsPage.h"
#include "model/scene/core/Application.h"
#include "model/scene/core/IMouseManager.h"
#include "model/scene/database/Database.h"
#include "platform/win/window/Prompter.h"
#include "platform/win/window/Window.h"
#include "ui/controlkit/docking/CDockToolBox.h"
#include "ui/mainframe/windows/ToolSheetManager.h"

using app_screen::AppScreenHarness;
using app_screen::Centre;

namespace {

class BeamsPlatesPagesScreenTest : public app_screen::SharedRunTest {};

CorvanCore::DataSet* ActiveSet() { return CorvanCore::Application::Instance()->GetDatabase()->GetActiveDataSet(); }

// Whether a menu of the frame's bar holds the command.
bool BarHolds(AppScreenHarness& run, HWND frame, const wchar_t* command)
{
    HMENU bar = ::GetMenu(frame);
    for (int i = 0; bar && i < ::GetMenuItemCount(bar); ++i)
        if (AppScreenHarness::MenuPosition(run.Frame(), ::GetSubMenu(bar, i), command) >= 0)
            return true;
    return false;
}

// The module by its menus first, while the fixture pages may not be made yet: Modules >
// Enter, the module's own bar, its beams page entry making the page, its fixture project
// asked for; then the pages' commands and the beam dialog; last the way out by the menu.
TEST_F(BeamsPlatesPagesScreenTest, TheModuleByItsMenusThenThePagesCommandsAndAddAddsBeam1)
{
    CToolSheetManager* sheets = harness->Frame() ? harness->Frame()->GetToolSheetManager() : nullptr;
    ASSERT_NE(sheets, nullptr);
    Holdrex::CToolPageHoldrexBeams* beams = nullptr;
    const auto beamsShown = [&] {
        beams = dynamic_cast<Holdrex::CToolPageHoldrexBeams*>(sheets->GetPage(CToolSheetManager::HoldrexBeams));
        return beams && beams->m_hWnd && sheets->IsShown(beams);
    };
    const auto platesShown = [&] {
        CDockToolPage* plates = sheets->GetPage(CToolSheetManager::HoldrexBaseplates);
        return dynamic_cast<Holdrex::CToolPageHoldrexBasePlates*>(plates) && plates->m_hWnd && sheets->IsShown(plates);
    };
    HMENU popup = nullptr;
    const auto position = [&](const wchar_t* command) {
        return popup ? AppScreenHarness::MenuPosition(harness->Frame(), popup, command) : -1;
    };
    // The pop-up shows with the command's entry, which is not greyed.
    const auto openWith = [&](const wchar_t* command) {
        const int at = position(command);
        return AppScreenHarness::MenuPopup() != nullptr && at >= 0 &&
               (::GetMenuState(popup, UINT(at), MF_BYPOSITION) & MF_GRAYED) == 0;
    };
    const auto click = [&](const wchar_t* command) {
        RECT item{};
        ::GetMenuItemRect(frame, popup, UINT(position(command)), &item);
        AppScreenHarness::Click(Centre(item));
    };
    const auto open = [&](const wchar_t* command) { popup = AppScreenHarness::OpenMenuHolding(harness->Frame(), command); };
    const auto module = [] { return CorvanCore::Application::Instance()->GetActiveModule(); };
    const auto asked = [] {
        for (const hvn::win::Prompt& prompt : hvn::win::Prompter::Log())
            if (prompt.kind == L"FileOpen")
                return prompt;
        return hvn::win::Prompt{};
    };
    HWND dialog = nullptr;
    const std::string stuck = harness->Run({
        {"the program ready", [&] { return ::IsWindowVisible(frame) != FALSE && module() == 0; },
         [&] { open(L"Holdrex.Enter"); }},
        {"Modules with the way in", [&] { return openWith(L"Holdrex.Enter"); }, [&] { click(L"Holdrex.Enter"); }},
        {"the module's own menus",
         [&] {
             return module() == 4 && BarHolds(*harness, frame, L"Holdrex.Leave") &&
                    !BarHolds(*harness, frame, L"Holdrex.Enter");
         },
         [&] { open(L"Holdrex.Page.Beams"); }},
        {"the menu with the beams page", [&] { return openWith(L"Holdrex.Page.Beams"); },
         [&] { click(L"Holdrex.Page.Beams"); }},
        {"the beams page made by its entry", [&] { return beamsShown(); }, [&] { open(L"Holdrex.File.Load"); }},
        {"File with the fixture project", [&] { return openWith(L"Holdrex.File.Load"); },
         [&] {
             hvn::win::Prompter::ClearLog();
             hvn::win::Prompter::Script({IDCANCEL});
             click(L"Holdrex.File.Load");
         }},
        {"the fixture project asked for", [&] { return asked().kind == L"FileOpen"; },
         [&] {
             hvn::win::Prompter::ClearScript();
             ::PostMessageW(frame, WM_COMMAND, 38738, 0);
         }},
        {"both pages made and shown", [&] { return beamsShown() && platesShown(); },
         [&] { ::PostMessageW(frame, WM_COMMAND, 161, 0); }},
        {"161 hid the base-plates page", [&] { return !platesShown(); },
         [&] { ::PostMessageW(frame, WM_COMMAND, 5173, 0); }},
        {"5173 hid the beams page", [&] { return !beamsShown(); },
         [&] { ::PostMessageW(frame, WM_COMMAND, 5173, 0); }},
        {"5173 showed it again",
         [&] {
             if (!beamsShown())
                 return false;
             if (CDockToolBox* box = beams->GetParentToolBox())
                 box->Activate(beams);
             return beams->IsWindowVisible() != FALSE;
         },
         [&] {
             CWnd* add = beams->GetDlgItem(Holdrex::CToolPageHoldrexBeams::IDC_ADD);
             ASSERT_NE(add, nullptr);
             AppScreenHarness::Click(Centre(AppScreenHarness::ScreenRect(add->m_hWnd)));
         }},
        {"the beam dialog open",
         [&] {
             dialog = ::FindWindowW(nullptr, L"Beam");
             return dialog && ::IsWindowVisible(dialog);
         },
         [&] { AppScreenHarness::Click(Centre(AppScreenHarness::ScreenRect(::GetDlgItem(dialog, IDOK)))); }},
        {"the row Beam1 added", [&] { return beams->List().GetItemCount() == 1; },
         [&] {
             const MCtrlReportCell* name = beams->List().GET_CELL(0, 1);
             EXPECT_TRUE(name && name->GetText() == L"Beam1");
             ::PostMessageW(frame, WM_COMMAND, 5175, 0);
         }},
        {"the beam editing mode active",
         [&] {
             CorvanCore::IMouseManager* mice = CorvanCore::Application::Instance()->GetMouseManager();
             return mice && mice->IsModeActive(CorvanCore::MouseModes::PlaceOnBeams);
         },
         [] {}},
    });
    hvn::win::Prompter::ClearScript();
    EXPECT_TRUE(stuck.empty()) << stuck;
    const hvn::win::Prompt project = asked();
    EXPECT_EQ(project.caption, L"Open Fixture Project");
    EXPECT_NE(project.text.find(L"*.hjx"), std::wstring::npos) << "the files the module reads are offered";
    std::vector<Holdrex::MFBeam*> list;
    Holdrex::CollectBeams(ActiveSet(), list);
    EXPECT_EQ(list.size(), 1u) << "the preview beam is gone";
    std::vector<CorvanCore::IDataItem*> items;
    for (Holdrex::MFBeam* beam : list) {
        for (int i = 0; i < 6; ++i)
            if (Holdrex::MFBeamIndicator* arrow = beam->GetIndicator(i); arrow && CorvanCore::GetItemDatabase(arrow))
                items.push_back(arrow);
        items.push_back(beam);
    }
    Holdrex::DetachItems(items);
    const std::string out = harness->Run({
        {"ready to leave", [] { return true; }, [&] { open(L"Holdrex.Leave"); }},
        {"the menu with the way out", [&] { return openWith(L"Holdrex.Leave"); },
         [&] {
             // Nothing was built: the question about the fixtures, if asked, keeps them.
             hvn::win::Prompter::Script({IDNO});
             click(L"Holdrex.Leave");
         }},
        {"back in the main module and its menus",
         [&] { return module() == 0 && BarHolds(*harness, frame, L"Holdrex.Enter"); }, [] {}},
    });
    hvn::win::Prompter::ClearScript();
    EXPECT_TRUE(out.empty()) << out;
    harness->Settle();
}

} // namespace
