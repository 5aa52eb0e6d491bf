// The print-queue commands on a frame with a menu bar: the print menu under the print-queue
// item, its processors by position, the tool window's buttons, which commands a platform
// may run and why the others are greyed; and the frame without a menu bar, where only
// "Build" is bound.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "../../../model/scene/tests/SceneTestSupport.h"
#include "document/commands/CommandReasons.h"
#include "machines/buildprep/printqueue/PrintQueueCommands.h"
#include "machines/buildprep/printqueue/PrintQueueModule.h"
#include "machines/buildprep/tests/FakeQueueServer.h"
#include "mfcext/Extras.h"
#include "model/operations/CorvanException.h"
#include "model/scene/core/Application.h"
#include "model/scene/database/DataSet.h"
#include "model/scene/database/Database.h"
#include "model/scene/parts/Part.h"
#include "platform/mfc/CDocView.h"
#include "platform/mfc/CWinApp.h"
#include "platform/win/controls/CommCtrl.h"
#include "platform/win/controls/Menu.h"
#include "platform/win/modules/Module.h"
#include "platform/win/system/Clock.h"
#include "ui/controlkit/toolbars/DlgQuasiToolbar.h"

namespace {

using namespace printqueue;
using namespace printqueue_test;

const std::wstring kQueueId = L"{8ABCDEF0-1234-5678-9ABC-DEF012345678}";
const wchar_t* const kPlatformKind = L"{B9B18393-75A3-4F31-92BA-2C14762AB50E}";
const wchar_t* const kPlacementKind = L"{0538CEA5-55DE-4669-9550-9B6C991D21B4}";
const wchar_t* const kOtherKind = L"{11111111-2222-3333-4444-555555555555}";

// Kept by the fixture: its window's end does not delete it.
class Frame : public MFCA::CmdTargetAdapter<CFrameWnd> {
public:
    void PostNcDestroy() override {}
};

std::wstring ItemText(HMENU menu, int position)
{
    wchar_t text[128] = {};
    GetMenuStringW(menu, UINT(position), text, 128, MF_BYPOSITION);
    return text;
}

class PrintQueueCommandsTest : public ::testing::Test {
protected:
    PrintQueueCommandsTest()
    {
        CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
        AfxSetResourceHandle(LoadLibraryW(L"Corvan_English.dll"));
        printer = std::make_unique<FakePrinterQueue>(log, kQueueId, L"Resin One");
        queue = printer->queue;
        queue->Value(dispid::QueueCanConfigure, Variant::Int(1));
        app.m_pMainWnd = &frame;
    }
    ~PrintQueueCommandsTest() override
    {
        AttachPrintQueueFrame(nullptr, nullptr);
        if (frame.GetSafeHwnd())
            frame.DestroyWindow();
        app.m_pMainWnd = nullptr;
        // Destroying the main window asks the thread to end; the cases after this one run on it.
        MSG quit;
        while (PeekMessageW(&quit, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE)) {
        }
        printer.reset();
        AfxSetResourceHandle(nullptr);
        CoUninitialize();
    }
    FakeObject* Processor(int n, const std::wstring& kind, LONG flags)
    {
        wchar_t id[40];
        swprintf(id, 40, L"{00000000-0000-0000-0000-%012d}", n);
        return printer->Processor(id, kind, L"Step " + std::to_wstring(n), flags);
    }
    // A frame window with a File menu holding the print-queue item, or none.
    void MakeFrame(bool withMenu)
    {
        ASSERT_TRUE(frame.Create(nullptr, L"Corvan", WS_OVERLAPPEDWINDOW, RECT{0, 0, 900, 600}));
        if (withMenu) {
            HMENU bar = CreateMenu();
            HMENU file = CreatePopupMenu();
            AppendMenuW(file, MF_STRING, 57600, L"New");
            AppendMenuW(file, MF_STRING, kPrintQueueMenuCommand, L"Zirov 3 i");
            AppendMenuW(bar, MF_POPUP, reinterpret_cast<UINT_PTR>(file), L"File");
            ::SetMenu(frame.GetSafeHwnd(), bar);
        }
    }
    CorvanCore::DataSet& Platform(bool withPart)
    {
        CorvanCore::Database& database = *application.GetDatabase();
        if (withPart)
            database.MoveItemToDataSet(database.GetActiveDataSet(), new CorvanCore::Part(scenetest::Cube(10, 0, 0, 0)),
                                       false);
        return *database.GetActiveDataSet();
    }
    void Start(PrintQueueModule& module)
    {
        AttachPrintQueueFrame(&frame, &frame._GetDefaultCmdMessageDispatcher());
        OnPrintQueueModuleSwitch(0);
        ASSERT_TRUE(module.GetCommands());
    }
    // Enabled, or the reason it is greyed for.
    std::wstring State(UINT id)
    {
        ReasonRecordingCmdUI ui;
        ui.m_nID = id;
        frame.OnCmdMsg(id, int(CN_UPDATE_COMMAND_UI), &ui, nullptr);
        if (ui.m_bEnabled)
            return L"enabled";
        // Every reason here is a sentence the screen shows the user.
        return ui.IsForUser() ? ui.GetReason() : L"not told: " + ui.GetReason();
    }

    hvn::win::VirtualClockScope clock;
    CWinApp app{L"PrintQueueCommands"};
    CorvanCore::Application application;
    Frame frame;
    CallLog log;
    std::unique_ptr<FakePrinterQueue> printer;
    FakeObject* queue;
};

TEST_F(PrintQueueCommandsTest, ThePrintMenuAndToolWindowShowThePlatformsPrinterAndItsProcessors)
{
    // Positions 1 and 2 are built-in kinds; 3 is hidden; 4 on are 25 further processors, the
    // second of which has no button.
    std::vector<IDispatch*> processors{Processor(1, kPlatformKind, 0), Processor(2, kPlacementKind, 2),
                                       Processor(3, kOtherKind, 1)};
    for (int n = 4; n < 29; ++n)
        processors.push_back(Processor(n, kOtherKind, n == 5 ? 2 : 0));
    queue->Value(dispid::QueueProcessors, Objects(processors));
    ServerRegistration registration(printer->server);
    MakeFrame(true);
    PrintQueueModule module;
    Start(module);
    PrintQueueCommands& commands = *module.GetCommands();

    HMENU file = GetSubMenu(::GetMenu(frame.GetSafeHwnd()), 0);
    ASSERT_EQ(GetSubMenu(file, 1), commands.PrintMenu()) << "the print menu hangs under the print-queue item";
    EXPECT_EQ(ItemText(file, 1), L"Print Queue") << "no printer yet";
    EXPECT_EQ(DlgQuasiToolbar::GetInstance(), nullptr);

    CorvanCore::DataSet& platform = Platform(true);
    module.SetDataSetQueue(platform, TextToGuid(kQueueId));
    EXPECT_EQ(ItemText(file, 1), L"Resin One");
    HMENU print = commands.PrintMenu();
    const std::vector<UINT> printIds{38844, 38847, 38848, 38845};
    ASSERT_EQ(GetMenuItemCount(print), 5);
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(GetMenuItemID(print, i), printIds[size_t(i)]);
    EXPECT_EQ(ItemText(print, 1), L"Configure Platform");
    EXPECT_EQ(GetSubMenu(print, 4), commands.AdditionalFunctionsMenu());

    // Automatic placement, then at most 20 processors, named after their position.
    HMENU extras = commands.AdditionalFunctionsMenu();
    ASSERT_EQ(GetMenuItemCount(extras), 21);
    EXPECT_EQ(GetMenuItemID(extras, 0), 38849u);
    EXPECT_EQ(GetMenuItemID(extras, 1), 38854u);
    EXPECT_EQ(ItemText(extras, 1), L"Step 4");
    EXPECT_EQ(GetMenuItemID(extras, 20), 38873u);
    ASSERT_EQ(commands.Additional().size(), 20u);
    EXPECT_EQ(commands.Additional()[0].name, L"Zirov3I.AdditionalCommand4");
    EXPECT_EQ(commands.FindCommand(38855).menuText, L"Step 5");
    EXPECT_THROW(commands.FindCommand(38851), CorvanException) << "the hidden processor has no command";

    // The tool window: the printer's name; no button for Configure Printer, for what the
    // queue cannot do or for a processor flagged so; the further processors behind 38850.
    DlgQuasiToolbar* window = DlgQuasiToolbar::GetInstance();
    ASSERT_NE(window, nullptr);
    CString caption;
    window->GetWindowText(caption);
    EXPECT_EQ(caption, CString(L"Resin One"));
    auto& bar = window->GetToolbar();
    const auto hidden = [&](UINT id) { return bar.SendMessage(TB_ISBUTTONHIDDEN, id) != 0; };
    EXPECT_TRUE(hidden(38844));
    EXPECT_FALSE(hidden(38847));
    EXPECT_TRUE(hidden(38848)) << "no configure-parts processor";
    EXPECT_TRUE(hidden(38849)) << "flag bit 1";
    EXPECT_FALSE(hidden(38845));
    EXPECT_EQ(bar.CommandToIndex(38854), bar.CommandToIndex(38850) + 1);
    EXPECT_EQ(bar.CommandToIndex(38855), -1);
    EXPECT_EQ(bar.GetCount(), 6 + 19);

    // Another machine: the default caption again and the window goes.
    module.SetDataSetQueue(platform, GUID{});
    EXPECT_EQ(ItemText(file, 1), L"Print Queue");
    EXPECT_EQ(DlgQuasiToolbar::GetInstance(), nullptr);
    EXPECT_TRUE(commands.Additional().empty());
}

// The sentences a greyed command tells the user, where the screen shows why.
constexpr const wchar_t* kNoPart = L"The platform holds no part to send to its printer.";
constexpr const wchar_t* kNoPrinter =
    L"The platform's machine is no printer of a print queue: choose a printer as its machine.";
constexpr const wchar_t* kNoProcessor = L"The printer's queue offers no such processor.";
constexpr const wchar_t* kNotConfigurable = L"The printer's queue does not let this printer be configured.";
constexpr const wchar_t* kNoServer = L"No print-queue server can be reached from this computer.";

TEST_F(PrintQueueCommandsTest, EachCommandIsGreyedForWhatItLacks)
{
    queue->Value(dispid::QueueProcessors, Objects({Processor(1, kPlatformKind, 0)}));
    ServerRegistration registration(printer->server);
    MakeFrame(true);
    PrintQueueModule module;
    Start(module);
    CorvanCore::DataSet& platform = Platform(false);
    ASSERT_TRUE(module.GetCommunicator()->WaitForQueues());
    EXPECT_EQ(State(38845), kNoPart);
    EXPECT_EQ(State(38847), kNoPrinter);

    module.SetDataSetQueue(platform, TextToGuid(kQueueId));
    struct Row {
        UINT id;
        const wchar_t* state;
    };
    const Row empty[] = {
        {38844, L"enabled"},  {38847, L"enabled"}, {38848, kNoPart},
        {38849, kNoPart},  {38850, kNoPart}, {38845, kNoPart},
    };
    for (const Row& row : empty)
        EXPECT_EQ(State(row.id), row.state) << row.id;

    Platform(true);
    const Row filled[] = {
        {38848, kNoProcessor},
        {38850, kNoProcessor},
        {38845, L"enabled"},
    };
    for (const Row& row : filled)
        EXPECT_EQ(State(row.id), row.state) << row.id;
    queue->Value(dispid::QueueCanConfigure, Variant::Int(0));
    EXPECT_EQ(State(38844), kNotConfigurable);

    // The server cancelling the configuration says nothing; its other failures reach the
    // user with the server's words.
    queue->Fails(dispid::QueueConfigure, HRESULT(0x80004004u)); // E_ABORT
    EXPECT_NO_THROW(module.GetCommands()->Execute(38844));
    queue->Fails(dispid::QueueConfigure, E_FAIL, L"The printer is offline.");
    try {
        module.GetCommands()->Execute(38844);
        ADD_FAILURE();
    } catch (const CorvanException& e) {
        EXPECT_EQ(e.GetMessage(), L"The printer is offline.");
    }
    EXPECT_EQ(log.Count(L"queue", dispid::QueueConfigure), 2);
    EXPECT_THROW(module.GetCommands()->Execute(38999), CorvanException) << "No such command.";
}

TEST_F(PrintQueueCommandsTest, WithoutAServerEveryCommandIsGreyedForIt)
{
    // No server class is registered: the list fails for good.
    MakeFrame(true);
    PrintQueueModule module;
    ASSERT_TRUE(module.GetCommunicator());
    Start(module);
    Platform(true);
    module.GetCommunicator()->WaitForQueues();
    for (UINT id : {38844u, 38847u, 38848u, 38849u, 38850u, 38845u})
        EXPECT_EQ(State(id), kNoServer) << id;
    HMENU file = GetSubMenu(::GetMenu(frame.GetSafeHwnd()), 0);
    EXPECT_EQ(GetSubMenu(file, 1), module.GetCommands()->PrintMenu()) << "the menu still tells why";
    // Its further functions are none: their sub-menu, last in the print menu, is greyed.
    HMENU print = module.GetCommands()->PrintMenu();
    const int last = GetMenuItemCount(print) - 1;
    ASSERT_GE(last, 0);
    ASSERT_NE(GetSubMenu(print, last), nullptr);
    EXPECT_EQ(GetMenuItemCount(GetSubMenu(print, last)), 0);
    EXPECT_NE(GetMenuState(print, UINT(last), MF_BYPOSITION) & MF_GRAYED, 0u);
}

TEST_F(PrintQueueCommandsTest, AFrameWithoutMenuBarBindsOnlyBuild)
{
    queue->Value(dispid::QueueProcessors, Objects({Processor(1, kPlatformKind, 0)}));
    ServerRegistration registration(printer->server);
    MakeFrame(false);
    PrintQueueModule module;
    Start(module);
    CorvanCore::DataSet& platform = Platform(true);
    module.SetDataSetQueue(platform, TextToGuid(kQueueId));
    EXPECT_EQ(State(38845), L"enabled");
    ReasonRecordingCmdUI ui;
    ui.m_nID = 38847;
    EXPECT_FALSE(frame.OnCmdMsg(38847, int(CN_UPDATE_COMMAND_UI), &ui, nullptr)) << "not bound";
    EXPECT_EQ(DlgQuasiToolbar::GetInstance(), nullptr);
    EXPECT_EQ(module.GetCommands()->PrintMenu(), nullptr);
}

} // namespace
