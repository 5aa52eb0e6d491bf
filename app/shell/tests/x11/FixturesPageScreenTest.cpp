// The fixtures page as a person reaches it: Modules > Fixtures (33536) enters the fixture
// module, the fixture tool sheet (38738) makes its pages, and the page's own command 33534
// hides and shows it again. It lists the data set's fixture; a click on its New button adds
// a row and starts the contact marking, and leaving the marking unfinished takes that new
// fixture away again.
#include <gtest/gtest.h>

#include <vector>

#include "AppScreenHarness.h"

#include "fixtures/items/MFFixture.h"
#include "fixtures/items/MFFixtureData.h"
#include "fixtures/placement/FixtureGridWork.h"
#include "fixtures/ui/FixturesUi.h"
#include "fixtures/ui/pages/FixturesPage.h"
#include "model/scene/core/Application.h"
#include "model/scene/database/Database.h"
#include "platform/win/window/Window.h"
#include "ui/controlkit/docking/CDockToolBox.h"
#include "ui/mainframe/windows/ToolSheetManager.h"

using app_screen::AppScreenHarness;
using app_screen::Centre;

namespace {

class FixturesPageScreenTest : public app_screen::SharedRunTest {};

CorvanCore::DataSet* ActiveSet() { return CorvanCore::Application::Instance()->GetDatabase()->GetActiveDataSet(); }

size_t FixtureCount()
{
    std::vector<Holdrex::MFFixture*> fixtures;
    return Holdrex::CollectFixtures(ActiveSet(), fixtures);
}

TEST_F(FixturesPageScreenTest, ThePageListsTheFixturesAndItsNewButtonAddsARow)
{
    CToolSheetManager* sheets = harness->Frame() ? harness->Frame()->GetToolSheetManager() : nullptr;
    ASSERT_NE(sheets, nullptr);
    Holdrex::CToolPageHoldrexFixtures* page = nullptr;
    const auto shown = [&] {
        page = dynamic_cast<Holdrex::CToolPageHoldrexFixtures*>(sheets->GetPage(CToolSheetManager::HoldrexFixtures));
        return page && page->m_hWnd && sheets->IsShown(page) && page->IsWindowVisible();
    };
    const auto rows = [&] { return page && page->List().m_hWnd ? page->List().GetItemCount() : -1; };
    const std::string stuck = harness->Run({
        {"the program ready", [&] { return ::IsWindowVisible(frame) != FALSE; },
         [&] { ::PostMessageW(frame, WM_COMMAND, 33536, 0); }}, // enter the fixture module
        {"the fixture module active", [&] { return CorvanCore::Application::Instance()->GetActiveModule() == 4; },
         [&] {
             auto* fixture = new Holdrex::MFFixture();
             fixture->name = L"Fixture 01";
             CorvanCore::Application::Instance()->GetDatabase()->MoveItemToDataSet(ActiveSet(), fixture, false);
             ::PostMessageW(frame, WM_COMMAND, 38738, 0); // the fixture tool sheet
         }},
        {"the fixtures page made and shown",
         [&] {
             if (!shown())
                 return false;
             return true;
         },
         [&] { ::PostMessageW(frame, WM_COMMAND, 33534, 0); }},
        {"33534 hid it", [&] { return !shown(); }, [&] { ::PostMessageW(frame, WM_COMMAND, 33534, 0); }},
        {"33534 showed it again with the fixture listed",
         [&] {
             if (!shown())
                 return false;
             if (CDockToolBox* box = page->GetParentToolBox())
                 box->Activate(page);
             return rows() == 1;
         },
         [&] {
             CWnd* add = page->GetDlgItem(Holdrex::CToolPageHoldrexFixtures::IDC_ADD);
             ASSERT_NE(add, nullptr);
             ASSERT_TRUE(add->IsWindowEnabled());
             AppScreenHarness::Click(Centre(AppScreenHarness::ScreenRect(add->m_hWnd)));
         }},
        {"a second row, the contact being marked",
         [&] { return rows() == 2 && Holdrex::IsContactMarkingActive(); },
         [&] {
             CWnd* add = page->GetDlgItem(Holdrex::CToolPageHoldrexFixtures::IDC_ADD);
             EXPECT_FALSE(add->IsWindowEnabled()) << "no new fixture while one is being marked";
             EXPECT_EQ(FixtureCount(), 2u);
             Holdrex::SetContactMarking(false);
         }},
        {"the unmarked fixture gone again", [&] { return rows() == 1 && FixtureCount() == 1; }, [] {}},
    });
    EXPECT_TRUE(stuck.empty()) << stuck;
    // What this case added leaves with it.
    std::vector<Holdrex::MFFixture*> fixtures;
    Holdrex::CollectFixtures(ActiveSet(), fixtures);
    std::vector<CorvanCore::IDataItem*> items(fixtures.begin(), fixtures.end());
    Holdrex::DetachItems(items);
    ::PostMessageW(frame, WM_COMMAND, 33535, 0);
    harness->Settle();
}

} // namespace
