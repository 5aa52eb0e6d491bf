// The shading list's pictures and commands, the plain report list and the list box with
// item tool tips, driven headless through their messages and the prompter.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "platform/mfc/CWnd.h"
#include "platform/win/controls/CommCtrl.h"
#include "platform/win/window/Prompter.h"
#include "platform/win/window/Window.h"
#include "ui/toolpages/partlist/ShadeMenuCtrlReport.h"
#include "ui/toolpages/SimpleLists.h"
#include "ui/toolpages/view/SlicePreview.h"

namespace {

// Replaces the shading itself with a record, so a test sees which mode and visibility a command
// was turned into and how often.
struct ShadingList : MShadeMenuCtrlReport {
    void ApplyShading(int mode, bool visible) override { applied.emplace_back(mode, visible); }
    std::vector<std::pair<int, bool>> applied;
};

// Reports the preview as open for as long as it is installed; a test that installs one has to take
// it out again.
struct PreviewOpen : ISlicePreviewState {
    bool IsSlicePreviewOpen() const override { return true; }
};

// A plain popup that serves as parent for the controls. Tests declare it before the control and
// destroy the control's window themselves, so the parent's window goes last.
struct Parent {
    Parent() { EXPECT_TRUE(window.CreateEx(0, L"STATIC", L"", WS_POPUP, CRect(0, 0, 400, 300), nullptr, 0)); }
    ~Parent() { window.DestroyWindow(); }
    CWnd window;
};

// A zero high word and a zero lParam are how Windows reports a menu pick, as opposed to a
// notification from a control.
void SendMenuCommand(CWnd& list, UINT id)
{
    list.SendMessage(WM_COMMAND, MAKEWPARAM(id, 0), 0);
}

} // namespace

TEST(ShadeMenuCtrlReport, PictureOfEachModeAndHiddenRows)
{
    // The picture is not simply the mode number: modes 2 and 3 take pictures 2 and 1, mode 6 takes
    // 7, and modes 0, 1 and 7 share picture 0.
    const int visible[] = {0, 0, 2, 1, 3, 4, 7, 0}; // modes 0 to 7
    for (unsigned mode = 0; mode < 8; ++mode) {
        EXPECT_EQ(MShadeMenuCtrlReport::ShadingImageIndex(mode, true), visible[mode]) << mode;
        // Being hidden outranks the mode, so all eight modes give picture 5 here.
        EXPECT_EQ(MShadeMenuCtrlReport::ShadingImageIndex(mode, false), 5) << mode;
    }
    ShadingList list;
    EXPECT_EQ(list.GetShadingImages().GetImageCount(), 8); // one bitmap of eight cells
}

TEST(ShadeMenuCtrlReport, MenuCommandsBecomeOneShadingCall)
{
    Parent parent;
    ShadingList list;
    ASSERT_TRUE(list.Create(WS_CHILD | LVS_REPORT, CRect(0, 0, 300, 200), &parent.window, 7));
    // The command ids do not run in mode order: 32783 is mode 1 while 32781 is mode 3. The last
    // entry hides, and it arrives as mode 0 with visible set to false.
    const std::pair<UINT, std::pair<int, bool>> cases[] = {
        {32783, {1, true}}, {32782, {2, true}}, {32781, {3, true}}, {32784, {4, true}},
        {33440, {5, true}}, {38799, {6, true}}, {38439, {0, false}},
    };
    // The prompter's log is shared by the whole program. It is emptied first so that the check for
    // an empty log below speaks of these commands alone.
    hvn::win::Prompter::ClearLog();
    for (const auto& [id, expected] : cases) {
        // Emptied before each command, so a size of exactly one proves that the command made one
        // call and not two.
        list.applied.clear();
        SendMenuCommand(list, id);
        ASSERT_EQ(list.applied.size(), 1u) << id;
        EXPECT_EQ(list.applied[0], expected) << id;
    }
    list.applied.clear();
    SendMenuCommand(list, 32800); // not a shading command
    EXPECT_TRUE(list.applied.empty());
    EXPECT_TRUE(hvn::win::Prompter::Log().empty());
    list.DestroyWindow();
}

TEST(ShadeMenuCtrlReport, SixthModeWaitsForTheSlicePreviewWithOneMessagePerCommand)
{
    Parent parent;
    ShadingList list;
    ASSERT_TRUE(list.Create(WS_CHILD | LVS_REPORT, CRect(0, 0, 300, 200), &parent.window, 7));
    PreviewOpen open;
    InstallSlicePreviewState(&open);
    hvn::win::Prompter::ClearLog();
    SendMenuCommand(list, 38799);
    EXPECT_TRUE(list.applied.empty());
    // A copy of the log after the first refusal; the size after the second command is therefore
    // asked for afresh below.
    auto log = hvn::win::Prompter::Log();
    ASSERT_EQ(log.size(), 1u);
    EXPECT_EQ(log[0].buttons, UINT(MB_OK));
    EXPECT_EQ(log[0].caption, L"Slice preview");
    EXPECT_NE(log[0].text.find(L"slice preview is open"), std::wstring::npos);
    // Repeating the command gives a second message, so the refusal is not remembered or kept
    // quiet.
    SendMenuCommand(list, 38799);
    EXPECT_EQ(hvn::win::Prompter::Log().size(), 2u);
    SendMenuCommand(list, 32783); // the other modes go on
    EXPECT_EQ(list.applied, (std::vector<std::pair<int, bool>>{{1, true}}));
    // The installed state is a local of this test, so it must be taken out before the function
    // returns, or later tests would reach a dead object.
    InstallSlicePreviewState(nullptr);
    hvn::win::Prompter::ClearLog();
    list.DestroyWindow();
}

namespace {

// A list view that refuses every new column.
struct RefusingList : MListCtrl {
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        // Minus one is the list view's own answer for a failed insertion. Other messages go on to
        // the real control, so the window can still be created.
        if (message == LVM_INSERTCOLUMNW)
            return -1;
        return MListCtrl::WindowProc(message, wParam, lParam);
    }
};

} // namespace

TEST(MListCtrl, ColumnsRowsAndHeaderFitting)
{
    Parent parent;
    MListCtrl list;
    // No list type is given in the style, so the report type found below must come from
    // SetupReport.
    ASSERT_TRUE(list.Create(WS_CHILD, CRect(0, 0, 300, 200), &parent.window, 8));
    EXPECT_TRUE(list.SetupReport());
    EXPECT_EQ(list.GetStyle() & LVS_TYPEMASK, DWORD(LVS_REPORT));
    EXPECT_TRUE(list.GetExtendedStyle() & LVS_EX_FULLROWSELECT);
    EXPECT_EQ(list.GetClientWidth(), 300);

    EXPECT_EQ(list.AddColumn(L"Name", 60), 0);
    EXPECT_EQ(list.AddColumn(L"Zero", 0), 1);
    // The zero width survives the column's own insertion. It is fitted once the next column has
    // been added with a width of -1.
    EXPECT_EQ(list.GetColumnWidth(1), 0);
    EXPECT_EQ(list.AddColumn(L"A wide caption", -1), 2);
    EXPECT_EQ(list.GetColumnCount(), 3);
    EXPECT_EQ(list.GetColumnWidth(0), 60); // a positive width is kept
    EXPECT_GT(list.GetColumnWidth(1), 0);  // zero widths are fitted to the header
    EXPECT_GT(list.GetColumnWidth(2), list.GetColumnWidth(1));

    EXPECT_EQ(list.AddRow(L"first"), 0);
    EXPECT_EQ(list.AddRow(L"second"), 1);
    EXPECT_EQ(list.GetItemText(1, 0), CString(L"second"));
    list.DestroyWindow();

    RefusingList refusing;
    // Without a window there is nothing to insert into, and the call has to answer -1 just as it
    // does for a refusal by the control.
    EXPECT_EQ(refusing.AddColumn(L"No window", 10), -1);
    ASSERT_TRUE(refusing.Create(WS_CHILD | LVS_REPORT, CRect(0, 0, 300, 200), &parent.window, 9));
    EXPECT_EQ(refusing.AddColumn(L"Refused", -1), -1);
    EXPECT_EQ(refusing.GetColumnCount(), 0);
    refusing.DestroyWindow();
}

namespace {

// Notes the raw parameters of a wheel message before passing it on, so a test can compare them
// with what was sent to the child.
struct WheelParent : CWnd {
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        if (message == WM_MOUSEWHEEL)
            wheels.emplace_back(wParam, lParam);
        return CWnd::WindowProc(message, wParam, lParam);
    }
    std::vector<std::pair<WPARAM, LPARAM>> wheels;
};

} // namespace

TEST(CListBoxEx, ToolTipsShowTheItemTextCutToTheBuffer)
{
    Parent parent;
    CListBoxEx box;
    ASSERT_TRUE(box.Create(WS_CHILD | WS_VISIBLE | WS_VSCROLL, CRect(0, 0, 200, 100), &parent.window, 10));
    const std::wstring longText(200, L'x');
    box.AddString((L"ab" + longText).c_str());
    box.AddString(L"short");

    RECT item1{};
    box.GetItemRect(1, &item1);
    RECT hit{};
    // One pixel below the item's top edge is surely inside it, whatever the font's row height.
    EXPECT_EQ(box.ToolHitTest(POINT{5, item1.top + 1}, &hit), 1);
    EXPECT_EQ(hit.top, item1.top);
    EXPECT_EQ(hit.bottom, item1.bottom);
    EXPECT_EQ(box.ToolHitTest(POINT{5, 95}, nullptr), -1); // below the last item

    // The one tool follows the mouse from item to item and goes outside them.
    box.SendMessage(WM_MOUSEMOVE, 0, MAKELPARAM(5, item1.top + 1));
    EXPECT_EQ(box.GetToolTip().GetToolCount(), 1);
    // Moving from item 1 to item 0 must replace the tool: a count of two would mean the old one
    // was left behind.
    box.SendMessage(WM_MOUSEMOVE, 0, MAKELPARAM(5, 2));
    EXPECT_EQ(box.GetToolTip().GetToolCount(), 1);
    box.SendMessage(WM_MOUSEMOVE, 0, MAKELPARAM(5, 95));
    EXPECT_EQ(box.GetToolTip().GetToolCount(), 0);

    struct Case {
        UINT_PTR item;
        std::string expected;
    };
    // The tool tip structure's own buffer holds 80 characters with the closing null, which leaves
    // 79: "ab" and 77 of the 200 x's.
    const Case cases[] = {{0, "ab" + std::string(77, 'x')}, {1, "short"}};
    for (const Case& c : cases) {
        NMTTDISPINFOW wide{};
        wide.hdr.code = TTN_NEEDTEXTW;
        // The item index travels as the tool's id, which is how the box knows whose text to give.
        wide.hdr.idFrom = c.item;
        EXPECT_EQ(box.SendMessage(WM_NOTIFY, 0, reinterpret_cast<LPARAM>(&wide)), 0);
        EXPECT_EQ(std::wstring(wide.lpszText), std::wstring(c.expected.begin(), c.expected.end()));
        NMTTDISPINFOA narrow{};
        narrow.hdr.code = TTN_NEEDTEXTA;
        narrow.hdr.idFrom = c.item;
        box.SendMessage(WM_NOTIFY, 0, reinterpret_cast<LPARAM>(&narrow));
        EXPECT_EQ(std::string(narrow.lpszText), c.expected);
    }
    box.DestroyWindow();
}

TEST(CListBoxEx, TheWheelReachesTheParentFirstThenScrollsTheBox)
{
    WheelParent parent;
    ASSERT_TRUE(parent.CreateEx(0, L"STATIC", L"", WS_POPUP, CRect(0, 0, 400, 300), nullptr, 0));
    CListBoxEx box;
    // Sixty pixels cannot show the thirty rows added below, so there is something to scroll.
    ASSERT_TRUE(box.Create(WS_CHILD | WS_VISIBLE | WS_VSCROLL, CRect(0, 0, 200, 60), &parent, 11));
    for (int i = 0; i < 30; ++i)
        box.AddString(L"row");
    // The high word is the wheel's turn: -120 is one notch towards the user, which scrolls down.
    // The cast to WORD keeps the bits of the negative number.
    const WPARAM wParam = MAKEWPARAM(0, WORD(-120));
    const LPARAM lParam = MAKELPARAM(10, 20);
    box.SendMessage(WM_MOUSEWHEEL, wParam, lParam);
    // Exactly one entry: a second would mean the message had been handed up twice.
    ASSERT_EQ(parent.wheels.size(), 1u);
    EXPECT_EQ(parent.wheels[0], std::make_pair(wParam, lParam));
    EXPECT_GT(box.GetTopIndex(), 0);
    box.DestroyWindow();
    parent.DestroyWindow();
}
