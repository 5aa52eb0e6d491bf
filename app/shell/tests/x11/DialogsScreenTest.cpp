// Dialogs of the running program opened through their commands, as a person sees them: every
// label and button shows a text, and Tab steps through every control that takes the focus.
// Escape closes each again. Controls a drop container holds show over it and take clicks.
#include <gtest/gtest.h>

#include "AppScreenHarness.h"

#include <X11/keysym.h>

#include <set>

#include "platform/win/CodePage.h"
#include "platform/win/window/Input.h"
#include "platform/win/window/Display.h"
#include "platform/win/window/Window.h"
#include "ui/controlkit/dialogs/CDropContainer.h"

using app_screen::AppScreenHarness;
using app_screen::Step;

namespace {

class DialogsScreenTest : public app_screen::SharedRunTest {};

// The shown top-level dialog windows of the program with a caption (the tool pages' pop-ups
// have none).
std::set<HWND> ShownDialogs()
{
    std::set<HWND> shown;
    EnumWindows(
        [](HWND w, LPARAM l) -> BOOL {
            wchar_t cls[16]{};
            GetClassNameW(w, cls, 16);
            const bool captioned = (GetWindowLongW(w, GWL_STYLE) & WS_CAPTION) == WS_CAPTION;
            if (std::wstring(cls) == L"#32770" && captioned && IsWindowVisible(w) && AppScreenHarness::Mapped(w))
                reinterpret_cast<std::set<HWND>*>(l)->insert(w);
            return TRUE;
        },
        LPARAM(&shown));
    return shown;
}

std::wstring ClassOf(HWND w)
{
    wchar_t cls[64]{};
    GetClassNameW(w, cls, 64);
    return cls;
}

std::wstring TextOf(HWND w)
{
    wchar_t text[256]{};
    GetWindowTextW(w, text, 256);
    return text;
}

struct Controls {
    std::vector<std::string> textless; // labels and buttons shown without a text
    std::vector<HWND> tabStops;         // the controls Tab should reach
};

Controls Survey(HWND dialog)
{
    Controls c;
    struct Walk {
        HWND dialog;
        Controls* c;
    } walk{dialog, &c};
    EnumChildWindows(
        dialog,
        [](HWND w, LPARAM l) -> BOOL {
            auto* walk = reinterpret_cast<Walk*>(l);
            if (!IsWindowVisible(w))
                return TRUE;
            const std::wstring cls = ClassOf(w);
            const LONG style = LONG(GetWindowLongW(w, GWL_STYLE));
            const bool label = cls == L"Static" && (style & 0x1F) <= 2; // left, centred, right text
            if ((cls == L"Button" || label) && TextOf(w).empty())
                walk->c->textless.push_back(hvn::win::WideToUtf8(cls) + " " + std::to_string(GetDlgCtrlID(w)));
            if ((style & WS_TABSTOP) && IsWindowEnabled(w) && GetParent(w) == walk->dialog)
                walk->c->tabStops.push_back(w);
            return TRUE;
        },
        LPARAM(&walk));
    return c;
}

TEST_F(DialogsScreenTest, DialogsOpenedByTheirCommandsShowEveryTextAndTabReachesEveryControl)
{
    struct Case {
        const char* name;
        UINT command;
    };
    const Case cases[] = {
        {"File.Project.Load", 38254},
        {"Options.Options (the preferences)", 33809},
    };
    // Shown before any command (the tool pages' own pop-ups): not the dialogs looked for.
    const std::set<HWND> before = ShownDialogs();
    const auto opened = [&before]() -> HWND {
        for (HWND w : ShownDialogs())
            if (!before.count(w))
                return w;
        return nullptr;
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        HWND dialog = nullptr;
        Controls controls;
        std::set<HWND> reached;
        std::vector<Step> steps = {
            {"the command", [&] { return opened() == nullptr; },
             [&] { PostMessageW(frame, WM_COMMAND, c.command, 0); }},
            {"the dialog shows", [&] { return (dialog = opened()) != nullptr; },
             [&] {
                 controls = Survey(dialog);
                 reached.insert(GetFocus());
             }},
        };
        // More Tabs than either dialog has controls: the walk comes round to where it began.
        for (int i = 0; i < 40; ++i)
            steps.push_back({"Tab", [&] { return opened() == dialog; }, [&] {
                                 reached.insert(GetFocus());
                                 AppScreenHarness::Key(XK_Tab);
                             }});
        steps.push_back({"Escape", [&] { return opened() == dialog; }, [&] {
                             reached.insert(GetFocus());
                             AppScreenHarness::Key(XK_Escape);
                         }});
        steps.push_back({"the dialog closes", [&] { return opened() == nullptr; }, {}});
        ASSERT_EQ(harness->Run(steps, 10), "");
        EXPECT_EQ(controls.textless, std::vector<std::string>{});
        EXPECT_GT(controls.tabStops.size(), 1u);
        std::vector<std::string> missed;
        for (HWND w : controls.tabStops)
            if (!reached.count(w))
                missed.push_back(hvn::win::WideToUtf8(ClassOf(w) + L" " + TextOf(w)) + " " +
                                 std::to_string(GetDlgCtrlID(w)));
        EXPECT_EQ(missed, std::vector<std::string>{}) << "controls Tab never reached";
    }
}

} // namespace

namespace {

// The direct children of a dialog a person should see, but its group boxes and drop
// containers (they lie behind what they hold).
std::vector<HWND> ShownControls(HWND dialog)
{
    std::vector<HWND> shown;
    for (HWND w = GetWindow(dialog, GW_CHILD); w; w = GetWindow(w, GW_HWNDNEXT)) {
        const LONG style = LONG(GetWindowLongW(w, GWL_STYLE));
        const bool groupBox = ClassOf(w) == L"Button" && (style & 0x0F) == BS_GROUPBOX;
        if (!IsWindowVisible(w) || groupBox || dynamic_cast<CDropContainer*>(CWnd::FromHandlePermanent(w)))
            continue;
        shown.push_back(w);
    }
    return shown;
}

} // namespace

// Translate puts its controls in a drop container: each shows at its centre on the screen, a
// click on the handle-axes box reaches it, and Tab keeps the template's order.
TEST_F(DialogsScreenTest, TranslateShowsItsDropContainersControlsTakesTheirClicksAndTabsInTemplateOrder)
{
    constexpr UINT kTranslateCommand = 38822, kHandleAxes = 5815;
    const std::set<HWND> before = ShownDialogs();
    const auto opened = [&before]() -> HWND {
        for (HWND w : ShownDialogs())
            if (!before.count(w) && GetDlgItem(w, int(kHandleAxes)))
                return w;
        return nullptr;
    };
    HWND dialog = nullptr, axes = nullptr;
    std::vector<std::string> hidden;
    size_t controls = 0, containers = 0;
    std::vector<HWND> order, walked;
    LRESULT ticked = BST_UNCHECKED;
    ASSERT_EQ(harness->Run({
                  {"the command", [&] { return opened() == nullptr; },
                   [&] { PostMessageW(frame, WM_COMMAND, kTranslateCommand, 0); }},
                  {"Translate shows", [&] { return (dialog = opened()) != nullptr; },
                   [&] {
                       for (HWND w : ShownControls(dialog)) {
                           ++controls;
                           POINT centre = app_screen::Centre(AppScreenHarness::ScreenRect(w));
                           ScreenToClient(dialog, &centre);
                           HWND at = hvn::win::WindowShownAt(dialog, centre);
                           if (at != w && !IsChild(w, at))
                               hidden.push_back(hvn::win::WideToUtf8(ClassOf(w) + L" ") + std::to_string(GetDlgCtrlID(w)));
                       }
                       for (HWND w = GetWindow(dialog, GW_CHILD); w; w = GetWindow(w, GW_HWNDNEXT))
                           containers += dynamic_cast<CDropContainer*>(CWnd::FromHandlePermanent(w)) != nullptr;
                       axes = GetDlgItem(dialog, int(kHandleAxes));
                       ticked = SendMessageW(axes, BM_GETCHECK, 0, 0);
                       AppScreenHarness::Click(app_screen::Centre(AppScreenHarness::ScreenRect(axes)));
                   }},
                  {"the click ticks the box", [&] { return SendMessageW(axes, BM_GETCHECK, 0, 0) != ticked; },
                   [&] { AppScreenHarness::Click(app_screen::Centre(AppScreenHarness::ScreenRect(axes))); }},
                  {"a second click puts it back", [&] { return SendMessageW(axes, BM_GETCHECK, 0, 0) == ticked; },
                   [&] {
                       for (HWND w : ShownControls(dialog))
                           if ((GetWindowLongW(w, GWL_STYLE) & WS_TABSTOP) && IsWindowEnabled(w))
                               order.push_back(w);
                       if (!order.empty())
                           SetFocus(order.front());
                   }},
              },
              10),
              "");
    // Tab walks the template's order (the containers keep it).
    // How many take the focus depends on the selection the run's earlier cases leave.
    ASSERT_GT(order.size(), 1u);
    std::vector<Step> tabs;
    // The typed Tab reaches the dialog some time after it is sent: each step waits until the
    // focus has left the control the step before it saw.
    const auto tabTaken = [&] { return opened() == dialog && (walked.empty() || GetFocus() != walked.back()); };
    for (size_t i = 0; i < order.size(); ++i)
        tabs.push_back({"Tab", tabTaken, [&] {
                            walked.push_back(GetFocus());
                            AppScreenHarness::Key(XK_Tab);
                        }});
    tabs.push_back({"the last Tab", tabTaken, [&] { PostMessageW(dialog, WM_COMMAND, IDCANCEL, 0); }});
    tabs.push_back({"Translate closes", [&] { return opened() == nullptr; }, {}});
    EXPECT_EQ(harness->Run(tabs, 10), "");
    const auto ids = [](const std::vector<HWND>& windows) {
        std::vector<int> out;
        for (HWND w : windows)
            out.push_back(GetDlgCtrlID(w));
        return out;
    };
    EXPECT_EQ(ids(walked), ids(order));
    EXPECT_GE(containers, 1u);
    EXPECT_GE(controls, 20u) << "the template's edits, labels and buttons";
    EXPECT_EQ(hidden, std::vector<std::string>{}) << "controls another window covers";
}
