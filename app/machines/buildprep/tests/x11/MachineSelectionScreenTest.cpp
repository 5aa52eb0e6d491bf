// The machine selection on a real screen (a private Xvfb) with a print-queue server in the
// process: a person opens the machine list, which holds the user's machine file and the
// queue's printer, and cancels with a click.
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <string>
#include <vector>

#include "machines/MSAXMachine.h"
#include "machines/buildprep/MachineChoices.h"
#include "machines/buildprep/printqueue/PrintQueueModule.h"
#include "machines/buildprep/tests/FakeQueueServer.h"
#include "platform/mfc/CDialog.h"
#include "platform/mfc/CWinApp.h"
#include "platform/win/modules/Module.h"
#include "platform/win/system/Clock.h"
#include "platform/win/window/Input.h"
#include "platform/win/window/Prompter.h"
#include "platform/win/window/Window.h"
#include "ui/machines/MachineSelectionDialog.h"
#include "ui/machines/tests/MachineUiTestSupport.h"
// Xlib's macros (None among them) come after the program's headers.
#include "platform/tests/x11/XServer.h"
#include "platform/tests/x11/XTestInput.h"

namespace {

using namespace printqueue_test;
using printqueue::dispid::DeviceId;

// Steps a person takes while the dialog's modal loop runs, each once its screen is ready;
// a step that never gets ready ends the dialog after 15 seconds, so a fault cannot hang.
struct Person {
    // `ready` is asked again at each tick until it holds, so it must be cheap and free of side
    // effects; `act` then runs once.
    struct Step {
        std::function<bool()> ready;
        std::function<void()> act;
    };
    std::vector<Step> steps;
    size_t next = 0;
    bool stuck = false;
    // The time starts when the Person is made, not when the dialog opens, so anything slow done in
    // between uses up part of it.
    std::chrono::steady_clock::time_point deadline = std::chrono::steady_clock::now() + std::chrono::seconds(15);
    void Tick()
    {
        if (next >= steps.size())
            return;
        if (std::chrono::steady_clock::now() > deadline) {
            stuck = true;
            // Skips the remaining steps, so later ticks neither act on a closing dialog nor end it
            // a second time.
            next = steps.size();
            if (HWND d = Dialog())
                ::EndDialog(d, IDCANCEL);
            return;
        }
        // One step at most per tick. `next` moves on before `act` runs, so a tick that arrives
        // while `act` is sending messages does not start the same step again.
        if (steps[next].ready())
            steps[next++].act();
    }
    static HWND Dialog() { return ::FindWindowW(nullptr, L"Select machine"); }
};

// The timer callback has no parameter for the test's own data, so it finds the Person here. It
// points to a local of the test and is set only while the dialog runs.
Person* g_person = nullptr;

void OnStepTimer(HWND, UINT, UINT_PTR, DWORD)
{
    if (g_person)
        g_person->Tick();
}

// The window rectangle is already in screen coordinates, as XTest needs, so nothing is mapped;
// edges at 100 and 200 give a click at 150.
void ClickOn(HWND control)
{
    RECT r{};
    ::GetWindowRect(control, &r);
    x11_test::Click((r.left + r.right) / 2, (r.top + r.bottom) / 2);
}

class MachineSelectionScreen : public machines_ui_test::MachineUiTest {};

TEST_F(MachineSelectionScreen, ListsTheMachineFileAndThePrinter)
{
    ASSERT_TRUE(x11_test::Failure().empty()) << x11_test::Failure();
    hvn::win::ResetInputState();
    hvn::win::Prompter::SetResponder(nullptr);
    ASSERT_TRUE(hvn::win::PeopleAnswer());
    // The file must be in place before the list opens; the preference below names the same folder
    // as the user's machine folder.
    WriteMachine(machines_ui::JoinPath(folders.userFolder, L"Alpha.mdf"), L"Alpha");
    machines_ui_test::MapPreferences preferences;
    preferences.values[L"machines_user_folder"] = folders.userFolder;

    // One queue with its device and driver.
    CallLog log;
    FakeObject* queue = Make(log, L"queue", printqueue::IID_IQueue);
    FakeObject* device = Make(log, L"device", printqueue::IID_IDevice);
    FakeObject* driver = Make(log, L"driver", printqueue::IID_IDriver);
    queue->Text(printqueue::dispid::QueueId, L"{8ABCDEF0-1234-5678-9ABC-DEF012345678}");
    queue->Text(printqueue::dispid::QueueName, L"Resin One");
    queue->Nothing(printqueue::dispid::QueueInitialize);
    queue->Value(printqueue::dispid::QueueDevice, Object(device));
    queue->Value(printqueue::dispid::QueueDriver, Object(driver));
    device->Text(DeviceId, L"{11111111-2222-3333-4444-555555555555}");
    device->Nothing(printqueue::dispid::DeviceInitialize);
    driver->Nothing(printqueue::dispid::DriverInitialize);
    // The driver answers with empty lists here, so the printer's line rests on the queue's name.
    driver->Value(printqueue::dispid::DriverGetDeviceModels, Objects({}));
    driver->Value(printqueue::dispid::DriverSettings, Objects({}));
    ServerClass factory;
    // Runs when a server is asked for and makes a new one each time, all holding the same queue.
    // It refers to `log` and `queue`, which must outlive its use.
    factory.makeServer = [&] {
        FakeObject* server = Make(log, L"server", printqueue::IID_IQueueServer);
        server->Value(printqueue::dispid::ServerGetQueues, Objects({queue}));
        return server;
    };
    // Declared after `factory`, so it is destroyed first, while the factory it was given still
    // exists.
    ServerRegistration registration(factory);
    buildprep::InstallMachineChoices(true);
    printqueue::InstallPrintQueueModule(true);

    CWnd owner;
    ASSERT_TRUE(owner.CreateEx(0, L"STATIC", L"Platform", WS_POPUP | WS_VISIBLE, CRect(40, 40, 640, 480), nullptr, 0));
    std::vector<std::wstring> lines;
    Person person;
    // The dialog does not exist yet when the steps are written down, so the control is looked up
    // at each use.
    const auto combo = [] { return ::GetDlgItem(Person::Dialog(), int(machines_ui::CDlgMachineSelection::IDC_MACHINES)); };
    // A click before the dialog is mapped would land on whatever is on the screen at that spot.
    person.steps.push_back({[] { return x11_test::Mapped(Person::Dialog()); }, [&] { ClickOn(combo()); }});
    person.steps.push_back({[&] { return ::SendMessageW(combo(), CB_GETDROPPEDSTATE, 0, 0) != 0; },
                            [&] {
                                const LRESULT n = ::SendMessageW(combo(), CB_GETCOUNT, 0, 0);
                                for (LRESULT i = 0; i < n; ++i) {
                                    // CB_GETLBTEXT is not told the size of the buffer, so an entry
                                    // may have at most 127 characters and the closing zero.
                                    wchar_t text[128] = {};
                                    ::SendMessageW(combo(), CB_GETLBTEXT, WPARAM(i), reinterpret_cast<LPARAM>(text));
                                    lines.push_back(text);
                                }
                                // Escape closes only the open list, not the dialog. The next step
                                // waits until the list is closed, so that its click reaches
                                // Cancel.
                                x11_test::Key(XK_Escape);
                            }});
    person.steps.push_back({[&] { return ::SendMessageW(combo(), CB_GETDROPPEDSTATE, 0, 0) == 0; },
                            [] { ClickOn(::GetDlgItem(Person::Dialog(), IDCANCEL)); }});
    g_person = &person;
    // The timer hangs on the owner because it must start before the dialog opens. The dialog's
    // modal loop dispatches its messages every 20 ms or so.
    const UINT_PTR timer = ::SetTimer(owner.m_hWnd, 91, 20, &OnStepTimer);
    std::unique_ptr<MSAXMachine> chosen;
    EXPECT_FALSE(machines_ui::SelectMachineFor(nullptr, folders, chosen)) << "Cancel chooses nothing";
    ::KillTimer(owner.m_hWnd, timer);
    // Cleared once the timer is gone and before `person` leaves scope.
    g_person = nullptr;
    EXPECT_FALSE(person.stuck) << "stopped at step " << person.next;
    // The order matters too: machine files first, then the entry for no machine, then the
    // printers, with a prefix before the queue's name.
    EXPECT_EQ(lines, (std::vector<std::wstring>{L"Alpha", machines_ui::NoMachineName(), L"Printer: Resin One"}));

    owner.DestroyWindow();
    // Taken down in the reverse order of installing, and before the queue, device and driver are
    // released.
    printqueue::InstallPrintQueueModule(false);
    buildprep::InstallMachineChoices(false);
    // The test gives up its own references last. The server is not among them, as the factory
    // handed it over to whoever asked for it.
    for (FakeObject* o : {queue, device, driver})
        o->Release();
}

} // namespace
