// The laser-power prompt on a real screen (a private Xvfb): the estimate asks, a person
// sees the machine's power, types another and presses Enter, and the estimate uses it.
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <string>
#include <vector>

#include "machines/process/BuildTimeParameters.h"
#include "platform/mfc/CDialog.h"
#include "platform/mfc/CWinApp.h"
#include "platform/win/modules/Module.h"
#include "platform/win/window/Display.h"
#include "platform/win/window/Input.h"
#include "platform/win/window/Prompter.h"
#include "platform/win/window/Window.h"
#include "ui/machines/buildtime/SlaBuildTime.h"
// Xlib's macros (None among them) come after the program's headers.
#include "platform/tests/x11/XServer.h"
#include "platform/tests/x11/XTestInput.h"

namespace {

// Steps a person takes while the prompt's modal loop runs, each once its screen is ready;
// a step that never gets ready ends the prompt after 15 seconds, so a fault cannot hang.
struct Person {
    // ready is polled on timer ticks until it returns true; act then runs once.
    struct Step {
        std::function<bool()> ready;
        std::function<void()> act;
    };
    std::vector<Step> steps;
    // Index of the step being waited for. It equals steps.size() when the steps are used up or the
    // time has run out, and Tick then does nothing.
    size_t next = 0;
    bool stuck = false;
    // The clock starts when the Person is constructed, so the 15 seconds cover all the steps
    // together.
    std::chrono::steady_clock::time_point deadline = std::chrono::steady_clock::now() + std::chrono::seconds(15);

    void Tick()
    {
        if (next >= steps.size())
            return;
        if (std::chrono::steady_clock::now() > deadline) {
            stuck = true;
            // Marks the steps as used up before ending the dialog, so later ticks return at once
            // and do not end it again.
            next = steps.size();
            if (HWND d = Prompt())
                ::EndDialog(d, IDCANCEL);
            return;
        }
        if (!steps[next].ready())
            return;
        // next advances before the action runs, so a tick handled during the action cannot start
        // the same step twice.
        steps[next++].act();
    }
    static HWND Prompt() { return ::FindWindowW(nullptr, L"Laser power"); }
};

// A timer callback has no parameter for user data, so it reaches the test's local Person through
// this pointer.
Person* g_person = nullptr;

void OnStepTimer(HWND, UINT, UINT_PTR, DWORD)
{
    if (g_person)
        g_person->Tick();
}

// A window handle can exist before the X server shows the window. Asking the server itself makes
// sure that a simulated click has something to land on.
bool Mapped(HWND top)
{
    XWindowAttributes a{};
    const ::Window xid = ::Window(hvn::win::DisplayWindowOf(top));
    return top && xid && XGetWindowAttributes(x11_test::Observer(), xid, &a) && a.map_state == IsViewable;
}

TEST(LaserPowerScreen, APersonTypesThePowerTheEstimateThenUses)
{
    ASSERT_TRUE(x11_test::Failure().empty()) << x11_test::Failure();
    hvn::win::ResetInputState();
    hvn::win::Prompter::ClearScript();
    hvn::win::Prompter::SetResponder(nullptr);
    // The steps need a prompt that waits on screen; one answered by a script or responder would
    // never show its field.
    ASSERT_TRUE(hvn::win::PeopleAnswer());
    CWinApp app(L"LaserPowerScreen");
    HMODULE english = LoadLibraryW(L"Corvan_English.dll");
    ASSERT_NE(english, nullptr);
    AfxSetResourceHandle(english);
    CWnd owner;
    ASSERT_TRUE(owner.CreateEx(0, L"STATIC", L"Estimate", WS_POPUP | WS_VISIBLE, CRect(40, 40, 640, 480), nullptr, 0));

    MACHINE_EN_RESIN_PARAMETERS resin;
    resin.LaserPower = 100;
    resin.AskLaserPowerDuringEstimation = true;
    std::wstring shown;
    Person person;
    // Looks the field up at each call, because the prompt exists only while AskLaserPower is
    // running.
    const auto field = [] { return ::GetDlgItem(Person::Prompt(), int(buildtime::CDlgLaserPower::kPower)); };
    person.steps.push_back({[] { return Mapped(Person::Prompt()); },
                            [&] {
                                wchar_t text[64] = {};
                                ::GetWindowTextW(field(), text, 64);
                                shown = text;
                                RECT r{};
                                ::GetWindowRect(field(), &r);
                                x11_test::Click((r.left + r.right) / 2, (r.top + r.bottom) / 2);
                            }});
    // Focus in the field shows that the click has been processed; keys sent earlier could go
    // elsewhere.
    person.steps.push_back({[&] { return ::GetFocus() == field(); },
                            [] {
                                x11_test::Key(XK_End);
                                // From the end of the text, 24 backspaces clear up to 24
                                // characters; surplus ones do nothing in an empty field.
                                for (int i = 0; i < 24; ++i)
                                    x11_test::Key(XK_BackSpace);
                                x11_test::Key(XK_4);
                                x11_test::Key(XK_2);
                            }});
    // Enter waits until both digits have arrived, so it cannot confirm a half-typed value such as
    // 4.
    person.steps.push_back({[&] {
                                wchar_t text[64] = {};
                                ::GetWindowTextW(field(), text, 64);
                                return std::wstring(text) == L"42";
                            },
                            [] { x11_test::Key(XK_Return); }});
    g_person = &person;
    // Ticks every 20 ms through the message loop, which the modal prompt keeps running; this is
    // how the steps proceed while AskLaserPower has not yet returned.
    const UINT_PTR timer = ::SetTimer(owner.m_hWnd, 91, 20, &OnStepTimer);
    {
        buildtime::MLazerPower scope(resin);
        EXPECT_TRUE(scope.AskLaserPower(&owner));
        EXPECT_FALSE(person.stuck) << "stopped at step " << person.next;
        // Compares three characters only, so decimals or other text after 100 do not matter.
        EXPECT_EQ(shown.substr(0, 3), L"100") << "the prompt shows the machine's power";
        EXPECT_EQ(resin.LaserPower, 42.0f) << "the estimate takes the typed power";
        EXPECT_FALSE(resin.AskLaserPowerDuringEstimation) << "one estimate asks once";
        // The first call cleared the asking flag, so this one returns false without a prompt; no
        // steps remain to answer one.
        EXPECT_FALSE(scope.AskLaserPower(&owner));
    }
    ::KillTimer(owner.m_hWnd, timer);
    // person is a local of this test, so the pointer must not outlast it.
    g_person = nullptr;
    owner.DestroyWindow();
    AfxSetResourceHandle(nullptr);
}

} // namespace
