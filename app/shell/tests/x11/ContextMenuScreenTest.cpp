// The view's right-click menu and the order of the program's windows, as a person meets
// them: a still right click in the select mode over an empty part of the view opens the
// menu of the two interactive tools, named as the tools are and each with its own picture;
// its Move entry sends the translate command and opens that tool's window; and a click on
// the main window leaves the tool's window, and the modal preferences with the rotate tool's
// window, above it.
#include <gtest/gtest.h>

#include "AppScreenHarness.h"

#include <X11/keysym.h>

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "guicontrols/menus/MMenuEnhancer.h"
#include "guicontrols/menus/MPopupMenu.h"
#include "model/scene/core/IMouseManager.h"
#include "platform/tests/x11/XServer.h"
#include "platform/win/controls/Menu.h"
#include "platform/win/window/Input.h"
#include "platform/win/window/Window.h"
#include "ui/mainframe/commands/MainToolsMenu.h"
#include "ui/mainframe/tests/PictureCheck.h"
#include "ui/tooldialogs/transform/InteractiveRotateDialog.h"
#include "ui/tooldialogs/transform/InteractiveTranslateDialog.h"

// Last: Xlib's macros would rename the program's own names.
#include <X11/Xlib.h>

using app_screen::AppScreenHarness;
using app_screen::Centre;

namespace context_menu_screen {
namespace {

constexpr UINT kMove = 38822, kRotate = 38823;

// The text an entry shows: its painter draws it from the record it holds of the command.
std::wstring ShownText(UINT command)
{
    MPopupMenu* popup = GetMainToolsMenu();
    const _MMenuItem* item = popup && popup->GetPainter() ? popup->GetPainter()->FindMenuItem(int(command)) : nullptr;
    return item ? std::wstring(item->text) : std::wstring();
}

// The pixels on screen of the picture column at the left of an open entry, where the
// painter draws the entry's picture before its text.
std::vector<unsigned long> PictureColumn(HWND frame, HMENU menu, int position)
{
    RECT entry{};
    if (!::GetMenuItemRect(frame, menu, UINT(position), &entry) || entry.bottom - entry.top < 16)
        return {};
    const int top = entry.top + (entry.bottom - entry.top - 16) / 2;
    return AppScreenHarness::ScreenPixels(RECT{entry.left + 2, top, entry.left + 20, top + 16});
}

// A picture's many colours; the column of an entry without one is the menu's plain face.
bool ShowsAPicture(std::vector<unsigned long> pixels)
{
    std::sort(pixels.begin(), pixels.end());
    return std::unique(pixels.begin(), pixels.end()) - pixels.begin() >= 8;
}

std::string Narrow(const std::wstring& text)
{
    return std::string(text.begin(), text.end());
}

// A shown, enabled top-level window the owner owns, other than `except`; null when none.
HWND OwnedWindow(HWND owner, HWND except)
{
    struct Search {
        HWND owner, except, found;
    } search{owner, except, nullptr};
    ::EnumWindows(
        [](HWND w, LPARAM data) -> BOOL {
            auto* s = reinterpret_cast<Search*>(data);
            if (w != s->except && ::GetWindow(w, GW_OWNER) == s->owner && ::IsWindowVisible(w) && ::IsWindowEnabled(w))
                s->found = w;
            return s->found ? FALSE : TRUE;
        },
        reinterpret_cast<LPARAM>(&search));
    return search.found;
}

std::string Title(HWND window)
{
    wchar_t text[256] = {};
    ::GetWindowTextW(window, text, 256);
    return Narrow(text);
}

// Where each mapped top-level X window with one of the titles lies in the server's stacking
// order, bottom first; -1 for a title not found.
std::vector<int> StackingPlaces(const std::vector<std::string>& titles)
{
    std::vector<int> places(titles.size(), -1);
    Display* d = x11_test::Observer();
    ::Window root = 0, parent = 0, *children = nullptr;
    unsigned count = 0;
    if (!d || !XQueryTree(d, DefaultRootWindow(d), &root, &parent, &children, &count))
        return places;
    for (unsigned i = 0; i < count; ++i) {
        XWindowAttributes a;
        char* name = nullptr;
        if (!XGetWindowAttributes(d, children[i], &a) || a.map_state != IsViewable || !XFetchName(d, children[i], &name) ||
            !name)
            continue;
        for (size_t t = 0; t < titles.size(); ++t)
            if (titles[t] == name)
                places[t] = int(i);
        XFree(name);
    }
    if (children)
        XFree(children);
    return places;
}

class ContextMenuScreenTest : public app_screen::SharedRunTest {
protected:
    void SetUp() override
    {
        SharedRunTest::SetUp();
        if (HasFatalFailure())
            return;
        view = harness->Frame()->GetActiveView();
        ASSERT_NE(view, nullptr);
        // A corner of the view, away from the part in its middle.
        const RECT r = AppScreenHarness::ScreenRect(view->m_hWnd);
        empty = POINT{r.left + 60, r.bottom - 60};
    }
    void TearDown() override
    {
        for (CWnd* dialog : {static_cast<CWnd*>(CDlgInteractiveTranslate::GetInstance()),
                             static_cast<CWnd*>(CDlgInteractiveRotate::GetInstance())})
            if (dialog && dialog->m_hWnd && ::IsWindowVisible(dialog->m_hWnd)) {
                ::SendMessageW(dialog->m_hWnd, WM_COMMAND, IDCANCEL, 0);
                harness->Settle();
            }
        SharedRunTest::TearDown();
    }

    // Selects every part and brings the select mode on top, as Ctrl+A and Escape do.
    std::vector<app_screen::Step> Selecting()
    {
        const auto mode = [] {
            CorvanCore::IMouseManager* mouse = CorvanCore::IMouseManager::GetInstance();
            return mouse ? mouse->GetActiveModeIndex() : -1;
        };
        return {
            {"the view's keys", [] { return true; },
             [this, mode] {
                 view->SetFocus();
                 AppScreenHarness::Key(XK_a, {XK_Control_L});
                 // Escape toggles the select mode: pressed only to bring it back.
                 if (mode() != CorvanCore::MouseModes::Select)
                     AppScreenHarness::Key(XK_Escape);
             }},
            {"the select mode", [mode] { return mode() == CorvanCore::MouseModes::Select; },
             [this] { AppScreenHarness::Click(empty, 3); }},
            {"the menu open", [] { return AppScreenHarness::MenuPopup() != nullptr; }, {}},
        };
    }

    // A click on an entry of the open menu, by its place.
    app_screen::Step Choosing(const char* what, int index)
    {
        return {what, [] { return true; }, [this, index] {
                    HMENU menu = GetMainToolsMenu()->GetMenu()->m_hMenu;
                    RECT entry{};
                    ::GetMenuItemRect(harness->FrameWindow(), menu, UINT(index), &entry);
                    AppScreenHarness::Click(Centre(entry));
                }};
    }

    CWnd* view = nullptr;
    POINT empty{};
};

TEST_F(ContextMenuScreenTest, AStillRightClickOpensTheInteractiveToolsMenuAndMoveSendsTranslate)
{
    app_screen::CommandRecorder recorder;
    // Heard from the open menu on: Escape's select command must run before.
    std::optional<CMainFrame::TemporaryCommandTarget> recording;
    std::vector<app_screen::Step> steps = Selecting();
    HMENU menu = nullptr;
    std::wstring first, second;
    std::vector<unsigned long> movePicture, rotatePicture;
    steps.push_back({"both entries show a picture", [&] {
                         MPopupMenu* popup = GetMainToolsMenu();
                         HMENU open = popup ? popup->GetMenu()->m_hMenu : nullptr;
                         if (!open || ::GetMenuItemCount(open) != 2)
                             return false;
                         movePicture = PictureColumn(harness->FrameWindow(), open, 0);
                         rotatePicture = PictureColumn(harness->FrameWindow(), open, 1);
                         return ShowsAPicture(movePicture) && ShowsAPicture(rotatePicture);
                     },
                     {}});
    steps.push_back({"the entries read", [&] {
                         MPopupMenu* popup = GetMainToolsMenu();
                         menu = popup ? popup->GetMenu()->m_hMenu : nullptr;
                         return menu && ::GetMenuItemCount(menu) == 2;
                     },
                     [&] {
                         first = ShownText(::GetMenuItemID(menu, 0));
                         second = ShownText(::GetMenuItemID(menu, 1));
                         RECT entry{};
                         ::GetMenuItemRect(harness->FrameWindow(), menu, 0, &entry);
                         recording.emplace(&recorder);
                         AppScreenHarness::Click(Centre(entry));
                     }});
    steps.push_back({"Move heard, the menu gone",
                     [&] { return recorder.Heard(kMove) && !AppScreenHarness::MenuPopup(); }, {}});
    const std::string stuck = harness->Run(steps, 10);
    recording.reset();
    ASSERT_EQ(stuck, "");
    EXPECT_EQ(::GetMenuItemID(menu, 0), kMove);
    EXPECT_EQ(::GetMenuItemID(menu, 1), kRotate);
    CString move, rotate;
    move.LoadString(1467);
    rotate.LoadString(1470);
    EXPECT_EQ(Narrow(first), Narrow(std::wstring(move))) << "the translate tool's name";
    EXPECT_EQ(Narrow(second), Narrow(std::wstring(rotate)));
    EXPECT_EQ(recorder.heard, std::vector<UINT>{kMove});
    EXPECT_NE(movePicture, rotatePicture) << "Move and Rotate show the same picture";
}

TEST_F(ContextMenuScreenTest, MoveOpensTheToolWindowWhichStaysAboveTheMainWindowWhenThatIsClicked)
{
    std::vector<app_screen::Step> steps = Selecting();
    CDlgInteractiveTranslate* dialog = nullptr;
    const auto shown = [&] {
        dialog = CDlgInteractiveTranslate::GetInstance();
        return dialog && dialog->m_hWnd && AppScreenHarness::Mapped(dialog->m_hWnd);
    };
    std::string frameTitle, dialogTitle;
    std::vector<int> places;
    steps.push_back(Choosing("Move chosen", 0));
    steps.push_back({"the tool's window shown", shown,
                     [&] {
                         // The status bar: a click on the main window that starts no tool.
                         const RECT main = AppScreenHarness::ScreenRect(harness->FrameWindow());
                         AppScreenHarness::Click(POINT{(main.left + main.right) / 2, main.bottom - 8});
                     }});
    steps.push_back({"the tool's window above the main window", [&] {
                         wchar_t text[256] = {};
                         ::GetWindowTextW(harness->FrameWindow(), text, 256);
                         frameTitle = Narrow(text);
                         ::GetWindowTextW(dialog->m_hWnd, text, 256);
                         dialogTitle = Narrow(text);
                         places = StackingPlaces({frameTitle, dialogTitle});
                         return places[0] >= 0 && places[1] > places[0];
                     },
                     {}});
    const std::string stuck = harness->Run(steps, 10);
    EXPECT_EQ(stuck, "") << "\"" << frameTitle << "\" at " << (places.empty() ? -2 : places[0]) << ", \""
                         << dialogTitle << "\" at " << (places.size() < 2 ? -2 : places[1]);
}

// The windows the main window owns stay above it: with the rotate tool's window open (the
// menu's second entry) and the preferences asked for from the Options menu, a click on the
// main window, which the modal preferences disable, brings the preferences to the front and
// leaves both above the main window in the server's order.
TEST_F(ContextMenuScreenTest, AClickOnTheMainWindowLeavesThePreferencesAndTheRotateWindowAboveIt)
{
    std::vector<app_screen::Step> steps = Selecting();
    CDlgInteractiveRotate* rotate = nullptr;
    HWND preferences = nullptr, activeAfterClick = nullptr;
    HMENU options = nullptr;
    std::vector<int> places;
    steps.push_back(Choosing("Rotate chosen", 1));
    steps.push_back({"the rotate window shown",
                     [&] {
                         rotate = CDlgInteractiveRotate::GetInstance();
                         return !AppScreenHarness::MenuPopup() && rotate && rotate->m_hWnd &&
                                AppScreenHarness::Mapped(rotate->m_hWnd);
                     },
                     [&] { options = AppScreenHarness::OpenMenuHolding(harness->Frame(), L"Options.Options"); }});
    steps.push_back({"the Options menu open", [&] { return options && AppScreenHarness::MenuPopup(); },
                     [&] {
                         const int at = AppScreenHarness::MenuPosition(harness->Frame(), options, L"Options.Options");
                         RECT entry{};
                         ::GetMenuItemRect(harness->FrameWindow(), options, UINT(at), &entry);
                         AppScreenHarness::Click(Centre(entry));
                     }});
    steps.push_back({"the preferences shown over the disabled main window",
                     [&] {
                         preferences = OwnedWindow(frame, rotate->m_hWnd);
                         return !AppScreenHarness::MenuPopup() && preferences && !::IsWindowEnabled(frame) &&
                                AppScreenHarness::Mapped(preferences);
                     },
                     [&] {
                         // The status bar: a part of the main window no tool starts from.
                         const RECT main = AppScreenHarness::ScreenRect(frame);
                         AppScreenHarness::Click(POINT{(main.left + main.right) / 2, main.bottom - 8});
                     }});
    steps.push_back({"both above the main window, the preferences in front",
                     [&] {
                         places = StackingPlaces({Title(frame), Title(rotate->m_hWnd), Title(preferences)});
                         activeAfterClick = ::GetActiveWindow();
                         return places[0] >= 0 && places[1] > places[0] && places[2] > places[0] &&
                                activeAfterClick == preferences;
                     },
                     [&] { AppScreenHarness::Key(XK_Escape); }});
    steps.push_back({"Escape closes the preferences",
                     [&] { return !::IsWindow(preferences) || !::IsWindowVisible(preferences); },
                     {}});
    const std::string stuck = harness->Run(steps, 10);
    EXPECT_EQ(stuck, "") << "main window at " << (places.empty() ? -2 : places[0]) << ", rotate at "
                         << (places.size() < 3 ? -2 : places[1]) << ", preferences at "
                         << (places.size() < 3 ? -2 : places[2]) << "; the active window is the preferences "
                         << (activeAfterClick == preferences);
}

} // namespace
} // namespace context_menu_screen
