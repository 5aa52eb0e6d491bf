// The folder tree and its file list on a real screen (a private Xvfb): a click through
// XTest on a folder selects it, shows it highlighted and fills the list with its files.
#include <gtest/gtest.h>

#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>

#include <filesystem>
#include <fstream>

#include "guicontrols/lists/MCtrlDirTree.h"
#include "guicontrols/lists/MCtrlFileList.h"
#include "platform/tests/TempFolder.h"
#include "ScreenSupport.h"
#include "platform/tests/x11/XServer.h"
#include "platform/win/CodePage.h"
#include "platform/win/gdi/Gdi.h"
#include "platform/win/window/Display.h"
#include "platform/win/window/Input.h"

namespace {

// Whether any pixel of the screen rectangle has the colour.
bool AnyPixel(const RECT& r, unsigned long colour)
{
    // The right and bottom edges are excluded, as usual for a RECT, and an empty rectangle gives
    // false. The search ends at the first match.
    for (LONG y = r.top; y < r.bottom; ++y)
        for (LONG x = r.left; x < r.right; ++x)
            if (x11_test::ScreenPixel(int(x), int(y)) == colour)
                return true;
    return false;
}

// The RECT is handed over as two points, its corners, and a null target window stands for the
// screen.
RECT OnScreen(HWND hwnd, RECT r)
{
    MapWindowPoints(hwnd, nullptr, reinterpret_cast<POINT*>(&r), 2);
    return r;
}

} // namespace

TEST(FolderTreeScreen, AClickOnAFolderSelectsItAndListsItsFiles)
{
    ASSERT_TRUE(x11_test::Failure().empty()) << x11_test::Failure();
    ASSERT_NE(x11_test::Observer(), nullptr);
    testsupport::TempFolder temp("folder-screen-");
    std::filesystem::create_directories(temp.File("alpha"));
    std::filesystem::create_directories(temp.File("parts"));
    // The temporary stream closes at the end of the statement, so the file is complete before the
    // list looks for it.
    std::ofstream(temp.File("parts/bracket.stl")) << "solid";
    // Set before INIT, so that the tree's top level shows the two folders made above.
    hvn::win::SetNamespaceRoot(temp.Path());
    hvn::win::ResetInputState();

    CWnd parent;
    ASSERT_TRUE(parent.CreateEx(0, nullptr, L"Folders", WS_OVERLAPPEDWINDOW | WS_VISIBLE, CRect(60, 60, 560, 360),
                                nullptr, 0));
    MCtrlDirTree tree;
    MCtrlFileList list;
    // The windows are created as plain tree and list controls and then attached to the C++
    // objects, which must happen before INIT can work on them.
    ASSERT_TRUE(tree.SubclassWindow(CreateWindowExW(0, WC_TREEVIEWW, L"", WS_CHILD | WS_VISIBLE, 0, 0, 200, 260,
                                                    parent.m_hWnd, reinterpret_cast<HMENU>(UINT_PTR(1)), nullptr,
                                                    nullptr)));
    ASSERT_TRUE(list.SubclassWindow(CreateWindowExW(0, WC_LISTVIEWW, L"", WS_CHILD | WS_VISIBLE | LVS_REPORT, 210, 0,
                                                    280, 260, parent.m_hWnd, reinterpret_cast<HMENU>(UINT_PTR(2)),
                                                    nullptr, nullptr)));
    ASSERT_TRUE(tree.INIT(false));
    ASSERT_TRUE(list.INIT());
    // This link is what lets a selection in the tree fill the list; the test never fills the list
    // itself.
    tree.CONNECT(&list);
    // "alpha" comes first, so the root item's next sibling is "parts". The assertion on its text
    // guards that order before the click relies on it.
    HTREEITEM parts = tree.GetNextSiblingItem(tree.GetRootItem());
    ASSERT_EQ(tree.GetItemText(parts), L"parts");
    ASSERT_TRUE(x11_test::PumpUntil([&] { return screen_test::Shown(parent.m_hWnd); }));
    XSetInputFocus(x11_test::Observer(), ::Window(hvn::win::DisplayWindowOf(parent.m_hWnd)), RevertToParent,
                   CurrentTime);

    RECT label{};
    // TRUE asks for the rectangle of the text alone, so the colour searches and the click stay on
    // the folder's name.
    ASSERT_TRUE(tree.GetItemRect(parts, &label, TRUE));
    const RECT screenLabel = OnScreen(tree.m_hWnd, label);
    const unsigned long highlight = screen_test::Rgb(GetSysColor(COLOR_HIGHLIGHT));
    // Both conditions are needed: a missing highlight alone would also be true before anything was
    // painted.
    EXPECT_TRUE(x11_test::PumpUntil([&] { return !AnyPixel(screenLabel, highlight) && AnyPixel(screenLabel, screen_test::Rgb(GetSysColor(COLOR_WINDOWTEXT))); }))
        << "the folder's name shows, not selected";

    Display* d = x11_test::Observer();
    XTestFakeMotionEvent(d, -1, (screenLabel.left + screenLabel.right) / 2, (screenLabel.top + screenLabel.bottom) / 2,
                         CurrentTime);
    XTestFakeButtonEvent(d, 1, True, CurrentTime);
    XTestFakeButtonEvent(d, 1, False, CurrentTime);
    XFlush(d);
    EXPECT_TRUE(x11_test::PumpUntil([&] { return tree.GET_DIRECTORY() == hvn::win::Utf8ToWide(temp.File("parts")); }));
    // Checked without another wait, so the list has to be filled by the time the tree reports the
    // new directory.
    ASSERT_EQ(list.GetItemCount(), 1);
    EXPECT_EQ(list.GetItemText(0, 0), L"bracket.stl");
    // The selection changes before the screen does, so the highlight gets a wait of its own.
    EXPECT_TRUE(x11_test::PumpUntil([&] { return AnyPixel(screenLabel, highlight); }))
        << "the screen shows the folder selected";
    RECT row{};
    ASSERT_TRUE(list.GetItemRect(0, &row, LVIR_LABEL));
    const RECT screenRow = OnScreen(list.m_hWnd, row);
    EXPECT_TRUE(x11_test::PumpUntil([&] { return AnyPixel(screenRow, screen_test::Rgb(GetSysColor(COLOR_WINDOWTEXT))); }))
        << "the file's name shows in the list";

    list.DestroyWindow();
    tree.DestroyWindow();
    parent.DestroyWindow();
    hvn::win::PumpMessages();
    // The root outlasts this test, so it must not go on naming the temporary folder.
    hvn::win::SetNamespaceRoot("");
}
