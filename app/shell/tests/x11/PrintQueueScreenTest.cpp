// The print queue in the running program with a stand-in server in the process: once the
// platform has the server's printer, File's print-queue entry carries the printer's name and
// opens the print menu, whose "Additional Functions" list the queue's further processors; a
// click on one runs it, and the tool window shows the printer's buttons, a click on one of
// which runs that command too.
#include <gtest/gtest.h>

#include "AppScreenHarness.h"

#include <memory>
#include <string>
#include <vector>

#include "machines/buildprep/printqueue/PrintQueueCommands.h"
#include "machines/buildprep/printqueue/PrintQueueModule.h"
#include "machines/buildprep/tests/FakeQueueServer.h"
#include "model/scene/core/Application.h"
#include "model/scene/database/DataSet.h"
#include "model/scene/database/Database.h"
#include "platform/win/controls/CommCtrl.h"
#include "platform/win/controls/Menu.h"
#include "ui/controlkit/toolbars/DlgQuasiToolbar.h"
#include "ui/guiframework/MCommandInfoManager.h"
#include "ui/guiframework/MGuiController.h"
#include "ui/guiframework/MGuiRegistrar.h"

using app_screen::AppScreenHarness;
using app_screen::Centre;
using app_screen::Step;
using namespace printqueue_test;

namespace {

class PrintQueueScreenTest : public app_screen::SharedRunTest {};

std::wstring ItemText(HMENU menu, int position)
{
    wchar_t text[128] = {};
    GetMenuStringW(menu, UINT(position), text, 128, MF_BYPOSITION);
    return text;
}

// What the menu shows for an entry: the caption the registry keeps for its id (the menu
// painter draws the entries from it).
std::wstring Caption(UINT id)
{
    MGuiController* controller = MGuiManagement::GetController();
    const MCommandInfo* info = controller && controller->GetRegistry() ? controller->GetRegistry()->FindCommand(id) : nullptr;
    return info ? info->caption : std::wstring();
}

// The position of the entry that opens `popup`, -1 without one.
int PopupPosition(HMENU menu, HMENU popup)
{
    for (int i = 0; i < GetMenuItemCount(menu); ++i)
        if (GetSubMenu(menu, i) == popup)
            return i;
    return -1;
}

TEST_F(PrintQueueScreenTest, TheMenuOpensThePrintersProcessorsAndTheToolWindowRunsThem)
{
    CallLog log;
    const std::wstring id = L"{8ABCDEF0-1234-5678-9ABC-DEF012345678}";
    FakePrinterQueue printer(log, id, L"Resin One");
    printer.SetProcessors({
        printer.Processor(L"{00000000-0000-0000-0000-0000000000A1}", L"{B9B18393-75A3-4F31-92BA-2C14762AB50E}",
                          L"Platform Setup", 0),
        printer.Processor(L"{00000000-0000-0000-0000-0000000000A2}", L"{11111111-2222-3333-4444-555555555555}",
                          L"Support Check", 0),
        printer.Processor(L"{00000000-0000-0000-0000-0000000000A3}", L"{11111111-2222-3333-4444-555555555555}",
                          L"Nest Parts", 0),
    });
    // Each run makes a job of the queue, which the fake starts at once.
    FakeObject* job = printer.Keep(Make(log, L"job", printqueue::IID_IProcessJob));
    job->Nothing(printqueue::dispid::JobStart);
    printer.queue->members[printqueue::dispid::QueueCreateJob] = [job](const std::vector<Variant>&, VARIANT* result) {
        const Variant made = Object(job);
        return VariantCopy(result, &made.v);
    };
    auto registration = std::make_unique<ServerRegistration>(printer.server);
    // The run's module found no server at its start: a new one finds this one.
    printqueue::InstallPrintQueueModule(false);
    printqueue::InstallPrintQueueModule(true);
    printqueue::PrintQueueModule* module = printqueue::PrintQueueModule::Current();
    ASSERT_TRUE(module && module->GetCommunicator() && module->GetCommands());
    ASSERT_TRUE(harness->PumpUntil([&] { return module->GetCommunicator()->IsQueueListReady(); }));
    printqueue::PrintQueueCommands& commands = *module->GetCommands();

    CorvanCore::DataSet* platform = CorvanCore::Application::Instance()->GetDatabase()->GetActiveDataSet();
    ASSERT_NE(platform, nullptr);
    module->SetDataSetQueue(*platform, GUID{});
    HMENU bar = GetMenu(frame);
    HMENU file = GetSubMenu(bar, 0);
    ASSERT_NE(file, nullptr);
    const int entry = PopupPosition(file, commands.PrintMenu());
    ASSERT_GE(entry, 0) << "File holds the print-queue menu";
    EXPECT_EQ(ItemText(file, entry), L"Print Queue") << "no printer yet";

    // The platform takes the server's printer, as the machine selection gives it.
    module->SetDataSetQueue(*platform, printqueue::TextToGuid(id));
    EXPECT_EQ(ItemText(file, entry), L"Resin One");

    RECT fileRect{}, entryRect{}, extrasRect{}, nestRect{};
    GetMenuItemRect(frame, bar, 0, &fileRect);
    HMENU print = commands.PrintMenu();
    HMENU extras = commands.AdditionalFunctionsMenu();
    std::vector<std::wstring> listed;
    const auto levelAt = [](LONG left) {
        HWND popup = AppScreenHarness::MenuPopup();
        return popup && AppScreenHarness::ScreenRect(popup).left >= left;
    };
    const std::string stuck = harness->Run({
        Step{"nothing open", [] { return !AppScreenHarness::MenuPopup(); },
             [&] { AppScreenHarness::Click(Centre(fileRect)); }},
        Step{"File opens", [] { return AppScreenHarness::MenuPopup() != nullptr; },
             [&] {
                 GetMenuItemRect(frame, file, UINT(entry), &entryRect);
                 AppScreenHarness::Click(Centre(entryRect));
             }},
        Step{"the printer's menu opens beside it", [&] { return levelAt(entryRect.right - 4); },
             [&] {
                 GetMenuItemRect(frame, print, UINT(PopupPosition(print, extras)), &extrasRect);
                 AppScreenHarness::Click(Centre(extrasRect));
             }},
        Step{"Additional Functions open", [&] { return levelAt(extrasRect.right - 4); },
             [&] {
                 for (int i = 0; i < GetMenuItemCount(extras); ++i)
                     listed.push_back(Caption(GetMenuItemID(extras, i)));
                 GetMenuItemRect(frame, extras, UINT(GetMenuItemCount(extras) - 1), &nestRect);
                 AppScreenHarness::Click(Centre(nestRect));
             }},
        Step{"the processor ran", [&] { return log.Count(L"job", printqueue::dispid::JobStart) == 1; }, {}},
    });
    EXPECT_TRUE(stuck.empty()) << "stopped at: " << stuck;
    EXPECT_EQ(listed, (std::vector<std::wstring>{L"Support Check", L"Nest Parts"}));
    EXPECT_EQ(Caption(GetMenuItemID(print, 1)), L"Configure Platform");

    // The tool window: the printer's name over its buttons; the queue's further processors
    // follow the built-in ones.
    DlgQuasiToolbar* window = DlgQuasiToolbar::GetInstance();
    ASSERT_NE(window, nullptr);
    ASSERT_TRUE(harness->PumpUntil([&] { return AppScreenHarness::Mapped(window->GetSafeHwnd()); }));
    CString caption;
    window->GetWindowText(caption);
    EXPECT_EQ(caption, CString(L"Resin One"));
    auto& buttons = window->GetToolbar();
    std::vector<UINT> shown;
    for (int i = 0; i < buttons.GetCount(); ++i)
        if (!buttons.SendMessage(TB_ISBUTTONHIDDEN, buttons.GetItemID(i)))
            shown.push_back(buttons.GetItemID(i));
    EXPECT_EQ(shown, (std::vector<UINT>{38847, 38852, 38853, 38845}));
    const auto enabled = [&] { return buttons.SendMessage(TB_ISBUTTONENABLED, 38847) != 0; };
    const std::string stuckWindow = harness->Run({
        Step{"Configure Platform enabled", enabled,
             [&] {
                 CRect r;
                 buttons.SendMessage(TB_GETITEMRECT, WPARAM(buttons.CommandToIndex(38847)), reinterpret_cast<LPARAM>(&r));
                 CPoint centre = r.CenterPoint();
                 buttons.ClientToScreen(&centre);
                 AppScreenHarness::Click(centre);
             }},
        Step{"the platform's configuration ran", [&] { return log.Count(L"job", printqueue::dispid::JobStart) == 2; },
             {}},
    });
    EXPECT_TRUE(stuckWindow.empty()) << "stopped at: " << stuckWindow;
    const std::vector<Variant> ran = printqueue::ArrayElements(job->written.at(printqueue::dispid::JobProcessorIds).v);
    ASSERT_EQ(ran.size(), 1u);
    EXPECT_TRUE(printqueue::SameGuid(printqueue::TextToGuid(printqueue::VariantToText(ran[0].v)),
                                     printqueue::TextToGuid(L"{00000000-0000-0000-0000-0000000000A1}")))
        << "the configure-platform processor";

    // Back to the run's own state: no printer, no server, a module that found none.
    module->SetDataSetQueue(*platform, GUID{});
    EXPECT_EQ(DlgQuasiToolbar::GetInstance(), nullptr) << "the window goes with the printer";
    printqueue::InstallPrintQueueModule(false);
    registration.reset();
    printqueue::InstallPrintQueueModule(true);
}

} // namespace
