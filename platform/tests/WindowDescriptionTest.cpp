// The description of the thread's windows that screen tests read: every visible window,
// the items of its lists and toolbars and its menu bar, hidden ones left out.
#include <gtest/gtest.h>

#include <string>

#include "platform/win/controls/CommCtrl.h"
#include "platform/win/controls/Menu.h"
#include "platform/win/controls/WindowDescription.h"
#include "platform/win/window/Input.h"

namespace {

// Builds one dialog with a menu bar, a list, a check box, a hidden label and a toolbar, then
// compares the text of DescribeWindows with what was set up. Child makes the controls, messages
// bring them into known states, and LineWith finds the line that carries a given set of fragments.
// The text is a snapshot, so whatever it must show has to be set before it is taken. A second
// snapshot, after DestroyWindow, must no longer name the dialog's class.
LRESULT DialogProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    return DefWindowProcW(hwnd, message, wParam, lParam);
}

// For a child window the HMENU argument of CreateWindowExW carries the control's id. Visibility is
// left to `style`: without WS_VISIBLE the child stays hidden.
HWND Child(HWND parent, LPCWSTR cls, LPCWSTR text, DWORD style, int id, int y)
{
    return CreateWindowExW(0, cls, text, WS_CHILD | style, 10, y, 160, 60, parent,
                           reinterpret_cast<HMENU>(static_cast<uintptr_t>(id)), nullptr, nullptr);
}

// The line of the description that holds every one of `parts`, or "" when none does.
std::string LineWith(const std::string& description, std::initializer_list<std::string> parts)
{
    size_t from = 0;
    while (from < description.size()) {
        const size_t end = description.find('\n', from);
        // On a last line without a newline `end` is npos; the count is then still larger than what
        // remains, and substr cuts it to the rest.
        const std::string line = description.substr(from, end - from);
        bool all = true;
        for (const std::string& p : parts)
            all = all && line.find(p) != std::string::npos;
        if (all)
            return line;
        // Without this break, npos + 1 would wrap to 0 and the search would start over for ever.
        if (end == std::string::npos)
            break;
        from = end + 1;
    }
    return "";
}

TEST(WindowDescription, TellsWindowsListItemsToolbarButtonsAndTheMenuBar)
{
    // Static, so that a repeated run in the same process doesn't register the class name a second
    // time, which would fail.
    static const bool registered = [] {
        WNDCLASSW wc{};
        wc.lpfnWndProc = DialogProc;
        wc.lpszClassName = L"DescribedDialog";
        return RegisterClassW(&wc) != 0;
    }();
    ASSERT_TRUE(registered);
    HMENU bar = CreateMenu();
    HMENU file = CreatePopupMenu();
    AppendMenuW(file, MF_STRING, 100, L"&Open");
    AppendMenuW(bar, MF_POPUP, reinterpret_cast<UINT_PTR>(file), L"&File");
    AppendMenuW(bar, MF_STRING | MF_GRAYED, 101, L"&Later");
    HWND dialog = CreateWindowExW(0, L"DescribedDialog", L"Select \"machine\"", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 50,
                                  40, 400, 300, nullptr, nullptr, nullptr, nullptr);
    ASSERT_NE(dialog, nullptr);
    SetMenu(dialog, bar);
    HWND list = Child(dialog, WC_LISTBOXW, L"", WS_VISIBLE | LBS_NOTIFY, 12, 10);
    // The list has no LBS_SORT, so the strings keep the order they are added in: "cube.stl" is
    // index 0 and "bar.stl" index 1.
    SendMessageW(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(L"cube.stl"));
    SendMessageW(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(L"bar.stl"));
    SendMessageW(list, LB_SETCURSEL, 1, 0);
    HWND check = Child(dialog, WC_BUTTONW, L"Bad edges", WS_VISIBLE | BS_AUTOCHECKBOX, 13, 80);
    SendMessageW(check, BM_SETCHECK, BST_CHECKED, 0);
    Child(dialog, WC_STATICW, L"never shown", 0, 14, 150);
    HWND tools = Child(dialog, TOOLBARCLASSNAMEW, L"", WS_VISIBLE, 15, 200);
    // The toolbar has to know the size of TBBUTTON before any buttons are added.
    SendMessageW(tools, TB_BUTTONSTRUCTSIZE, sizeof(TBBUTTON), 0);
    // Zeroed, so the third button, whose fsState is never set, lacks TBSTATE_ENABLED and counts as
    // disabled, and the separator keeps command id 0.
    TBBUTTON buttons[3] = {};
    buttons[0].idCommand = 33387;
    buttons[0].fsState = TBSTATE_ENABLED | TBSTATE_CHECKED;
    buttons[0].iString = reinterpret_cast<INT_PTR>(L"Change machine");
    buttons[1].fsStyle = BTNS_SEP;
    buttons[2].idCommand = 33388;
    buttons[2].iString = reinterpret_cast<INT_PTR>(L"Later");
    SendMessageW(tools, TB_ADDBUTTONSW, 3, reinterpret_cast<LPARAM>(buttons));
    SetFocus(list);

    const std::string d = hvn::win::DescribeWindows();
    SCOPED_TRACE(d);
    const std::string top = LineWith(d, {"window ", "class=\"DescribedDialog\""});
    EXPECT_NE(top.find("text=\"Select \\\"machine\\\"\""), std::string::npos) << "quotes are escaped";
    RECT r;
    GetWindowRect(dialog, &r);
    // The closing comma ends the number, so a top of 40 can't match 400.
    EXPECT_NE(top.find("rect=" + std::to_string(r.left) + "," + std::to_string(r.top) + ","), std::string::npos);

    EXPECT_NE(LineWith(d, {"window ", "class=\"ListBox\"", "id=12", "state=\"focused\""}), "");
    RECT item;
    SendMessageW(list, LB_GETITEMRECT, 1, reinterpret_cast<LPARAM>(&item));
    // LB_GETITEMRECT answers in the list's client coordinates; the rectangle is mapped as two
    // points to the screen, which the description uses.
    MapWindowPoints(list, nullptr, reinterpret_cast<POINT*>(&item), 2);
    EXPECT_NE(LineWith(d, {"item ", "index=1", "text=\"bar.stl\"", "state=\"selected\"",
                           "rect=" + std::to_string(item.left) + "," + std::to_string(item.top) + ","}),
              "");
    EXPECT_NE(LineWith(d, {"item ", "index=0", "text=\"cube.stl\"", "state=\"\""}), "");
    EXPECT_NE(LineWith(d, {"window ", "text=\"Bad edges\"", "state=\"checked\""}), "");
    EXPECT_EQ(LineWith(d, {"never shown"}), "") << "a hidden window is left out";

    EXPECT_NE(LineWith(d, {"button ", "id=33387", "text=\"Change machine\"", "state=\"checked\""}), "");
    EXPECT_NE(LineWith(d, {"button ", "id=33388", "state=\"disabled\""}), "");
    // The space after the 0 ends the id, so only the separator's own id could match.
    EXPECT_EQ(LineWith(d, {"button ", "id=0 "}), "") << "separators are no buttons";

    EXPECT_NE(LineWith(d, {"bar-item ", "index=0", "text=\"&File\"", "state=\"\""}), "");
    EXPECT_NE(LineWith(d, {"bar-item ", "index=1", "state=\"grayed\""}), "");
    EXPECT_TRUE(hvn::win::detail::OpenMenuEntries().empty()) << "no menu is open";
    DestroyWindow(dialog);
    EXPECT_EQ(LineWith(hvn::win::DescribeWindows(), {"DescribedDialog"}), "");
}

} // namespace
