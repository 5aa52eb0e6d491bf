/*
 * Checks the status text, the collected steps and the pop-up's behaviour under mouse, key, size
 * and focus messages sent straight to its windows. The fixture runs four steps through an
 * operation manager and uses a plain window as main window. That window only records the commands
 * it receives, so a test can count them while the undo list stays as it was.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "model/operations/manager/OperationManager.h"
#include "model/operations/undo/OperationTemplates.h"
#include "model/scene/core/Application.h"
#include "platform/mfc/CDocView.h"
#include "platform/mfc/CWinApp.h"
#include "platform/win/window/Input.h"
#include "platform/win/modules/Module.h"
#include "platform/win/system/SystemFacts.h"
#include "platform/win/window/Window.h"
#include "ui/undoredo/UndoRedoPopUp.h"

using namespace CorvanCore;

namespace {

// A step that changes nothing, named as given.
class Named : public IOperation {
public:
    explicit Named(std::wstring name) : m_name(std::move(name)) {}
    void GetName(std::wstring& name) override { name = m_name; }
    bool _DoOperation() override { return true; }
    IUndoProvider* GetUndoProvider() override { return &m_provider; }
    int32_t GetKind() override { return 7; }

private:
    std::wstring m_name;
    IUndoProviderImpl<1> m_provider;
};

// Global because the window procedure has no access to the fixture; the constructor empties it for
// each test.
std::vector<WPARAM> g_commands;

LRESULT MainProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_COMMAND)
        g_commands.push_back(wParam);
    return DefWindowProcW(hwnd, message, wParam, lParam);
}

class PopUps : public ::testing::Test {
protected:
    PopUps()
    {
        // Run in this order, "fourth" is the newest step and the first line of the undo list.
        for (const wchar_t* name : {L"first", L"second", L"third", L"fourth"}) {
            std::unique_ptr<IOperation> op = std::make_unique<Named>(name);
            EXPECT_TRUE(ExecuteOperation(op));
        }
        english = LoadLibraryW(L"Corvan_English.dll");
        // Has to be set before a pop-up is created, as the dialog template is looked up through
        // this handle.
        AfxSetResourceHandle(english);
        WNDCLASSW wc{};
        wc.lpfnWndProc = MainProc;
        wc.lpszClassName = L"UndoRedoMain";
        RegisterClassW(&wc);
        mainHwnd = CreateWindowExW(0, L"UndoRedoMain", L"main", WS_OVERLAPPEDWINDOW, 0, 0, 400, 300, nullptr, nullptr,
                                   nullptr, nullptr);
        main.Attach(mainHwnd);
        // Drops anything recorded while the window was being created.
        g_commands.clear();
        SetUndoRedoSettings(&settings);
    }
    ~PopUps() override
    {
        // The settings object dies with the fixture, so the global pointer must let go of it
        // first.
        SetUndoRedoSettings(nullptr);
        // The wrapper gives the handle back before the window is destroyed, so it never holds a
        // dead one.
        main.Detach();
        DestroyWindow(mainHwnd);
        AfxSetResourceHandle(nullptr);
    }

    CWinApp winApp{L"UndoRedoTest"};
    Application app;
    // Members are built in the order of declaration, so the application and the manager exist when
    // the constructor's body runs its first operation.
    OperationManager manager;
    HMODULE english = nullptr;
    HWND mainHwnd = nullptr;
    CWnd main;
    CPreferencesRPDialogSettingsUndoRedo settings;
};

} // namespace

TEST(UndoRedoStatus, CancelOrTheCountWithItsPlural)
{
    const struct {
        bool undo;
        int n;
        // Zero is tried in both directions, as it gives the same text for undo and redo; the other
        // counts cover the singular and the plural.
        const wchar_t* text;
    } cases[] = {{true, 0, L"Cancel"},
                 {false, 0, L"Cancel"},
                 {true, 1, L"Undo 1 operation"},
                 {true, 3, L"Undo 3 operations"},
                 {false, 2, L"Redo 2 operations"}};
    for (const auto& c : cases)
        EXPECT_EQ(FormatUndoRedoStatus(c.undo, c.n), c.text);
}

TEST_F(PopUps, StepsNewestFirstWithoutChainedEntries)
{
    EXPECT_EQ(CollectUndoRedoSteps(manager, true), (std::vector<std::wstring>{L"fourth", L"third", L"second", L"first"}));
    // "third" runs with "second": one line, one step.
    std::next(manager.GetUndoList().begin(), 2)->get()->SetGroupedWithPrevious(true);
    EXPECT_EQ(CollectUndoRedoSteps(manager, true), (std::vector<std::wstring>{L"fourth", L"second", L"first"}));
    // The first call takes back "fourth", the second "third" and "second" together. That leaves
    // "first" to undo, while the redo list starts with "second", the step that would run next, and
    // still hides "third".
    ASSERT_TRUE(manager.Undo());
    ASSERT_TRUE(manager.Undo());
    EXPECT_EQ(CollectUndoRedoSteps(manager, false), (std::vector<std::wstring>{L"second", L"fourth"}));
    EXPECT_EQ(CollectUndoRedoSteps(manager, true), (std::vector<std::wstring>{L"first"}));
}

TEST_F(PopUps, SweepSelectsFromTheTopAndReleaseSendsThatManyCommands)
{
    ASSERT_NE(english, nullptr);
    CDlgUndoRedoPopUp popUp(true, &main, &manager);
    ASSERT_TRUE(popUp.Create(CDlgUndoRedoPopUp::IDD, &main));
    // Showing is what fills the list: OnShowWindow calls Refill, and the four lines checked below
    // come from there.
    popUp.ShowWindow(SW_SHOW);
    CUndoRedoPopUpList& list = popUp.GetList();
    ASSERT_EQ(list.GetCount(), 4);
    EXPECT_EQ(popUp.GetStatusBar().GetText(SB_SIMPLEID), L"Cancel");

    // Index 2 is the third line. A point one pixel inside it selects indexes 0 to 2, so three
    // steps.
    RECT item;
    list.GetItemRect(2, &item);
    list.SendMessage(WM_MOUSEMOVE, 0, MAKELPARAM(item.left + 1, item.top + 1));
    EXPECT_EQ(list.GetSelCount(), 3);
    EXPECT_EQ(popUp.GetStatusBar().GetText(SB_SIMPLEID), L"Undo 3 operations");
    list.SendMessage(WM_KEYDOWN, VK_UP, 0);
    EXPECT_EQ(popUp.GetStatusBar().GetText(SB_SIMPLEID), L"Undo 2 operations");
    // From 2 selected, the three presses give 3, 4 and again 4, since the last item is the limit.
    list.SendMessage(WM_KEYDOWN, VK_DOWN, 0);
    list.SendMessage(WM_KEYDOWN, VK_DOWN, 0);
    list.SendMessage(WM_KEYDOWN, VK_DOWN, 0);
    EXPECT_EQ(list.GetSelCount(), 4);
    RECT last;
    list.GetItemRect(3, &last);
    // Five pixels below the last line there is no item, so the whole selection goes.
    list.SendMessage(WM_MOUSEMOVE, 0, MAKELPARAM(last.left + 1, last.bottom + 5));
    EXPECT_EQ(list.GetSelCount(), 0);
    EXPECT_EQ(popUp.GetStatusBar().GetText(SB_SIMPLEID), L"Cancel");

    // The release does not select anything itself; it uses what this last move selected.
    list.SendMessage(WM_MOUSEMOVE, 0, MAKELPARAM(item.left + 1, item.top + 1));
    list.SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(item.left + 1, item.top + 1));
    EXPECT_EQ(g_commands, (std::vector<WPARAM>{ID_EDIT_UNDO, ID_EDIT_UNDO, ID_EDIT_UNDO}));
    EXPECT_FALSE(popUp.IsWindowVisible());
    popUp.DestroyWindow();
}

TEST_F(PopUps, ResizingStoresTheHeightTheNextShowingUses)
{
    CDlgUndoRedoPopUp popUp(false, &main, &manager);
    ASSERT_TRUE(popUp.Create(CDlgUndoRedoPopUp::IDD, &main));
    popUp.ShowWindow(SW_SHOW);
    RECT window, client;
    popUp.GetWindowRect(&window);
    popUp.GetClientRect(&client);
    // A new settings object gives a list height of 70, and the status bar comes on top of that.
    EXPECT_EQ(client.bottom - client.top, 70 + CDlgUndoRedoPopUp::STATUS_HEIGHT);
    // The message goes directly to the handler, which lays out the children for a client height of
    // 150: 150 - 20 = 130 for the list.
    popUp.SendMessage(WM_SIZE, 0, MAKELPARAM(client.right, 150));
    EXPECT_EQ(settings.GetHeight(false), 130);
    // The undo height stays at its 70, as this pop-up was made for redo.
    EXPECT_EQ(settings.GetHeight(true), 70);
    RECT list;
    popUp.GetList().GetWindowRect(&list);
    EXPECT_EQ(list.bottom - list.top, 130); // the bottom 20 pixels go to the status bar

    // Starts zeroed, so the widths checked below can only come from handling the message. The
    // limits apply because the showing above has finished placing the window.
    MINMAXINFO info{};
    popUp.SendMessage(WM_GETMINMAXINFO, 0, reinterpret_cast<LPARAM>(&info));
    EXPECT_EQ(info.ptMinTrackSize.x, window.right - window.left);
    EXPECT_EQ(info.ptMaxTrackSize.x, window.right - window.left);
    popUp.DestroyWindow();
}

TEST_F(PopUps, OnlyTheBottomResizesFocusLossClosesAndTheScreenHoldsIt)
{
    // The work area ends at 760, 40 pixels above the bottom of the screen, and the pop-up has to
    // stay within it.
    hvn::win::SetMonitorsForTesting({{RECT{0, 0, 1000, 800}, RECT{0, 0, 1000, 760}, true, L"\\\\.\\DISPLAY1"}});
    hvn::win::SetSystemMetricForTesting(SM_XVIRTUALSCREEN, 0);
    hvn::win::SetSystemMetricForTesting(SM_YVIRTUALSCREEN, 0);
    hvn::win::SetSystemMetricForTesting(SM_CXVIRTUALSCREEN, 1000);
    hvn::win::SetSystemMetricForTesting(SM_CYVIRTUALSCREEN, 800);
    CDlgUndoRedoPopUp popUp(true, &main, &manager);
    ASSERT_TRUE(popUp.Create(CDlgUndoRedoPopUp::IDD, &main));
    // SizeAndPlace starts from the current top-left corner, so the position is set before showing.
    // A top of 780 is already below the work area, which forces a move.
    popUp.SetWindowPos(nullptr, 950, 780, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
    popUp.ShowWindow(SW_SHOW);
    RECT r;
    popUp.GetWindowRect(&r);
    EXPECT_LE(r.right, 1000);
    EXPECT_LE(r.bottom, 760);
    EXPECT_GE(r.left, 0);

    const struct {
        LONG x, y;
        bool resizes;
    } points[] = {{r.left, (r.top + r.bottom) / 2, false}, {r.right - 1, (r.top + r.bottom) / 2, false},
                  {(r.left + r.right) / 2, r.top, false}, {r.left, r.top, false}, {r.left, r.bottom - 1, false}};
    // The frame itself would resize from the left border.
    EXPECT_EQ(DefWindowProcW(popUp.GetSafeHwnd(), WM_NCHITTEST, 0, MAKELPARAM(r.left, (r.top + r.bottom) / 2)),
              LRESULT(HTLEFT));
    // The bottom-right corner keeps the answer of the default handling.
    EXPECT_EQ(popUp.SendMessage(WM_NCHITTEST, 0, MAKELPARAM(r.right - 1, r.bottom - 1)), LRESULT(HTBOTTOMRIGHT));
    for (const auto& p : points) {
        const LRESULT hit = popUp.SendMessage(WM_NCHITTEST, 0, MAKELPARAM(p.x, p.y));
        EXPECT_TRUE(hit != HTLEFT && hit != HTRIGHT && hit != HTTOP && hit != HTTOPLEFT && hit != HTTOPRIGHT &&
                    hit != HTBOTTOMLEFT)
            << p.x << "," << p.y << " -> " << hit;
    }

    popUp.GetList().SendMessage(WM_KILLFOCUS, 0, 0);
    EXPECT_FALSE(popUp.IsWindowVisible());
    // Closing through loss of focus carries nothing out.
    EXPECT_TRUE(g_commands.empty());
    popUp.DestroyWindow();
    // Puts the replaced monitor and metric values back, so that later tests do not run on this
    // small screen.
    hvn::win::ResetSystemTables();
}
