// The beams and base-plates pages as a person reaches them: in the fixture module the tool
// sheet (38738) makes them, their commands 5173 and 161 hide and show them; a click on the
// beams page's add button opens the beam dialog, a click on its OK adds the row Beam1, and
// with that beam the frame's beam command 5175 starts the beam editing mode (40).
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
#include "platform/win/window/Window.h"
#include "ui/controlkit/docking/CDockToolBox.h"
#include "ui/mainframe/windows/ToolSheetManager.h"

using app_screen::AppScreenHarness;
using app_screen::Centre;

namespace {

class BeamsPlatesPagesScreenTest : public app_screen::SharedRunTest {};

CorvanCore::DataSet* ActiveSet() { return CorvanCore::Application::Instance()->GetDatabase()->GetActiveDataSet(); }

TEST_F(BeamsPlatesPagesScreenTest, ThePagesComeWithTheirCommandsAndAddAddsBeam1)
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
    HWND dialog = nullptr;
    const std::string stuck = harness->Run({
        {"the program ready", [&] { return ::IsWindowVisible(frame) != FALSE; },
         [&] { ::PostMessageW(frame, WM_COMMAND, 33536, 0); }},
        {"the fixture module active", [&] { return CorvanCore::Application::Instance()->GetActiveModule() == 4; },
         [&] { ::PostMessageW(frame, WM_COMMAND, 38738, 0); }},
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
    EXPECT_TRUE(stuck.empty()) << stuck;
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
    ::PostMessageW(frame, WM_COMMAND, 33535, 0);
    harness->Settle();
}

} // namespace
