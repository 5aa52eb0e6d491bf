// The standard and common controls send what Windows sends: user actions notify the
// parent, programmatic changes mostly do not.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/win/modules/BuiltInModules.h"
#include "platform/win/controls/CommCtrl.h"
#include "platform/win/dialogs/Dialog.h"
#include "platform/win/window/Input.h"
#include "platform/win/modules/Module.h"
#include "platform/win/gdi/RasterDC.h"

namespace {

// What a parent heard: WM_COMMAND (id, code), WM_NOTIFY (id, code) and owner-draw requests.
struct Heard {
    UINT message;
    UINT id;
    // The notification code, or for WM_DRAWITEM the index of the item to draw; WM_MEASUREITEM
    // leaves it 0.
    int code;
    // Lets a test compare the whole list of messages, order included, in one EXPECT_EQ.
    bool operator==(const Heard&) const = default;
};

// The window procedure is a plain function without access to the fixture, so what it hears goes
// into these globals. SetUp empties them for each test, and tests clear them again before the step
// they examine.
std::vector<Heard> g_heard;
// The answer to a WM_NOTIFY whose code is not g_blockCode.
LRESULT g_notifyAnswer = 0;
// The notification code that is answered with 1, which refuses a change the control asks about.
// Zero blocks none of the codes used here.
UINT g_blockCode = 0;
// These lists hold copies of the structures, because the pointer in lParam is good only while the
// message is being handled.
std::vector<NMLISTVIEW> g_listChanges;
std::vector<NMTREEVIEWW> g_treeChanges;
std::vector<COMPAREITEMSTRUCT> g_compares;
std::vector<NMLVODSTATECHANGE> g_rangeChanges;
// The stage and item of each custom-draw question.
std::vector<std::pair<DWORD, DWORD_PTR>> g_drawStages;

LRESULT ParentProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_COMMAND:
        // The code passes through short, so one with its top bit set is recorded as a negative
        // number.
        g_heard.push_back({message, LOWORD(wParam), static_cast<short>(HIWORD(wParam))});
        return 0;
    case WM_NOTIFY: {
        auto* nm = reinterpret_cast<NMHDR*>(lParam);
        g_heard.push_back({message, static_cast<UINT>(nm->idFrom), static_cast<int>(nm->code)});
        // The code decides which larger structure lParam points to. They all begin with an NMHDR,
        // so the header can be read before the cast is chosen.
        if (nm->code == LVN_ITEMCHANGING || nm->code == LVN_ITEMCHANGED)
            g_listChanges.push_back(*reinterpret_cast<NMLISTVIEW*>(lParam));
        if (nm->code == LVN_ODSTATECHANGED)
            g_rangeChanges.push_back(*reinterpret_cast<NMLVODSTATECHANGE*>(lParam));
        if (nm->code == TVN_SELCHANGINGW || nm->code == TVN_SELCHANGEDW)
            g_treeChanges.push_back(*reinterpret_cast<NMTREEVIEWW*>(lParam));
        if (nm->code == static_cast<UINT>(NM_CUSTOMDRAW)) {
            const auto* draw = reinterpret_cast<NMCUSTOMDRAW*>(lParam);
            g_drawStages.emplace_back(draw->dwDrawStage, draw->dwItemSpec);
        }
        // The answer is given after recording, so a refused request still shows in the lists.
        return nm->code == g_blockCode ? 1 : g_notifyAnswer;
    }
    case WM_MEASUREITEM:
        // The list box tests count on this height: 21 is read back, and a list 100 pixels high
        // shows four whole rows.
        reinterpret_cast<MEASUREITEMSTRUCT*>(lParam)->itemHeight = 21;
        g_heard.push_back({message, static_cast<UINT>(wParam), 0});
        return TRUE;
    case WM_COMPAREITEM: {
        const auto* c = reinterpret_cast<COMPAREITEMSTRUCT*>(lParam);
        g_compares.push_back(*c);
        // Compares the items' data as numbers and answers -1, 0 or 1, so 10 against 20 gives -1
        // and sorts first.
        return c->itemData1 < c->itemData2 ? -1 : c->itemData1 > c->itemData2 ? 1 : 0;
    }
    case WM_DRAWITEM:
        // The item index takes the place of a code, so a test can tell which rows were drawn and
        // in which order.
        g_heard.push_back({message, static_cast<UINT>(wParam), static_cast<int>(reinterpret_cast<DRAWITEMSTRUCT*>(lParam)->itemID)});
        return TRUE;
    default:
        return DefWindowProcW(hwnd, message, wParam, lParam);
    }
}

// Gives each test a fresh visible parent with ParentProc behind it. Controls made through Child
// report to that parent, and their messages are read from the globals above.
class ControlsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        hvn::win::ResetInputState();
        // The initializer of a static runs once per process. Registering the class again for the
        // next test would fail, as the name is already taken.
        static bool registered = [] {
            WNDCLASSW wc{};
            wc.lpfnWndProc = ParentProc;
            wc.lpszClassName = L"ControlsTestParent";
            return RegisterClassW(&wc) != 0;
        }();
        ASSERT_TRUE(registered);
        parent = CreateWindowExW(0, L"ControlsTestParent", L"", WS_OVERLAPPED | WS_VISIBLE, 0, 0, 400, 300, nullptr,
                                 nullptr, nullptr, nullptr);
        ASSERT_NE(parent, nullptr);
        // Cleared after the parent exists, so nothing from its creation or from an earlier test is
        // counted. The two answers go back to zero for the same reason.
        g_heard.clear();
        g_listChanges.clear();
        g_treeChanges.clear();
        g_compares.clear();
        g_rangeChanges.clear();
        g_drawStages.clear();
        g_notifyAnswer = 0;
        g_blockCode = 0;
    }
    // Destroying the parent destroys its child windows too, so tests need not close their
    // controls.
    void TearDown() override { DestroyWindow(parent); }

    HWND Child(LPCWSTR cls, DWORD style, int id, RECT r = RECT{10, 10, 110, 40}, LPCWSTR text = L"")
    {
        // For a child window the menu argument carries the control's id, hence the cast from int.
        HWND h = CreateWindowExW(0, cls, text, WS_CHILD | WS_VISIBLE | style, r.left, r.top, r.right - r.left,
                                 r.bottom - r.top, parent, reinterpret_cast<HMENU>(static_cast<uintptr_t>(id)), nullptr,
                                 nullptr);
        EXPECT_NE(h, nullptr);
        // Drops what the control sent while being created, such as an owner-drawn list asking for
        // its item height. Only g_heard is emptied; the other lists keep their entries.
        g_heard.clear();
        return h;
    }

    void ClickAt(HWND control, int x, int y)
    {
        POINT pt{x, y};
        // The injected click is given in screen coordinates, while callers think in the control's
        // own.
        ClientToScreen(control, &pt);
        hvn::win::InjectClick(0, pt.x, pt.y);
        // The click is only queued until the messages are pumped; afterwards its effects can be
        // checked.
        hvn::win::PumpMessages();
    }

    HWND parent = nullptr;
};

TEST_F(ControlsTest, ButtonsNotifyClicksButNotProgrammaticChecks)
{
    HWND check = Child(WC_BUTTONW, BS_AUTOCHECKBOX, 7);
    // Leaves the box ticked, so that the click below has to untick it.
    SendMessageW(check, BM_SETCHECK, BST_CHECKED, 0);
    EXPECT_TRUE(g_heard.empty()) << "BM_SETCHECK sends nothing";
    ClickAt(check, 5, 5);
    EXPECT_EQ(g_heard, (std::vector<Heard>{{WM_COMMAND, 7, BN_CLICKED}}));
    EXPECT_EQ(SendMessageW(check, BM_GETCHECK, 0, 0), BST_UNCHECKED) << "the click toggled it";

    // Ids are 16-bit: a command id of 142857 arrives as 11785.
    HWND big = Child(WC_BUTTONW, BS_PUSHBUTTON, 142857);
    // WM_COMMAND has 16 bits for the id, and 142857 = 2 * 65536 + 11785, so only 11785 is left.
    SendMessageW(big, BM_CLICK, 0, 0);
    EXPECT_EQ(g_heard, (std::vector<Heard>{{WM_COMMAND, 11785, BN_CLICKED}}));
}

// The command status sets every box and bar button again at each idle pass. A paint asked for
// what did not change would be a message waiting after every pass, and the idle work of the
// later passes (the program's "operation completed" notice) would never come.
TEST_F(ControlsTest, AStateSetAgainAsItWasAsksForNoPaintAndAChangedOneDoes)
{
    HWND check = Child(WC_BUTTONW, BS_AUTOCHECKBOX, 7);
    HWND radio = Child(WC_BUTTONW, BS_AUTORADIOBUTTON, 8, RECT{10, 50, 110, 70});
    HWND tools = Child(TOOLBARCLASSNAMEW, 0, 9, RECT{10, 80, 210, 110});
    // A toolbar must be told the size of TBBUTTON before buttons are added, since it uses that to
    // tell which layout it is given.
    SendMessageW(tools, TB_BUTTONSTRUCTSIZE, sizeof(TBBUTTON), 0);
    TBBUTTON buttons[2] = {};
    buttons[0].idCommand = 401;
    buttons[0].fsState = TBSTATE_ENABLED;
    buttons[1].idCommand = 402;
    // The state of this button stays 0, so it begins disabled and unchecked; the last row of the
    // table turns both on.
    buttons[1].fsStyle = BTNS_CHECK;
    SendMessageW(tools, TB_ADDBUTTONSW, 2, reinterpret_cast<LPARAM>(buttons));
    SendMessageW(check, BM_SETCHECK, BST_CHECKED, 0);
    // Paints everything once, so the first row starts with nothing waiting to be redrawn.
    hvn::win::PumpMessages();
    // The rows run in order on the same controls and build on one another: the repeats come first,
    // while the box is still ticked and button 401 still enabled, and the real changes follow.
    const struct {
        const char* what;
        HWND control;
        UINT message;
        WPARAM wParam;
        LPARAM lParam;
        bool changes;
    } rows[] = {
        {"box ticked again", check, BM_SETCHECK, BST_CHECKED, 0, false},
        {"radio cleared again", radio, BM_SETCHECK, BST_UNCHECKED, 0, false},
        {"button enabled again", tools, TB_ENABLEBUTTON, 401, MAKELPARAM(TRUE, 0), false},
        {"button unchecked again", tools, TB_CHECKBUTTON, 402, MAKELPARAM(FALSE, 0), false},
        {"button's state set as it is", tools, TB_SETSTATE, 401, MAKELPARAM(TBSTATE_ENABLED, 0), false},
        {"box cleared", check, BM_SETCHECK, BST_UNCHECKED, 0, true},
        {"button disabled", tools, TB_ENABLEBUTTON, 401, MAKELPARAM(FALSE, 0), true},
        {"button's state changed", tools, TB_SETSTATE, 402, MAKELPARAM(TBSTATE_ENABLED | TBSTATE_CHECKED, 0), true},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        // A region left over from before would make any row look like a change, so each has to
        // start clean.
        ASSERT_FALSE(GetUpdateRect(row.control, nullptr, FALSE));
        SendMessageW(row.control, row.message, row.wParam, row.lParam);
        // GetUpdateRect is nonzero when some part waits for painting. The last FALSE keeps the
        // query from erasing the background.
        EXPECT_EQ(GetUpdateRect(row.control, nullptr, FALSE) != FALSE, row.changes);
        // Handles the paint a change has asked for, so it does not count against the next row.
        hvn::win::PumpMessages();
    }
}

TEST_F(ControlsTest, AutoRadioButtonsCheckOneOfTheirGroup)
{
    // WS_GROUP starts a group that lasts until the next control with that style, so the first two
    // buttons belong together and the third stands alone.
    HWND a = Child(WC_BUTTONW, BS_AUTORADIOBUTTON | WS_GROUP, 1, RECT{0, 0, 50, 20});
    HWND b = Child(WC_BUTTONW, BS_AUTORADIOBUTTON, 2, RECT{0, 30, 50, 50});
    HWND other = Child(WC_BUTTONW, BS_AUTORADIOBUTTON | WS_GROUP, 3, RECT{0, 60, 50, 80});
    SendMessageW(a, BM_SETCHECK, BST_CHECKED, 0);
    SendMessageW(other, BM_SETCHECK, BST_CHECKED, 0);
    // The click is what clears the rest of the group; the two BM_SETCHECK calls above each tick
    // just the button they are sent to.
    SendMessageW(b, BM_CLICK, 0, 0);
    EXPECT_EQ(SendMessageW(a, BM_GETCHECK, 0, 0), BST_UNCHECKED);
    EXPECT_EQ(SendMessageW(b, BM_GETCHECK, 0, 0), BST_CHECKED);
    EXPECT_EQ(SendMessageW(other, BM_GETCHECK, 0, 0), BST_CHECKED) << "another group is left alone";
}

TEST_F(ControlsTest, SingleLineEditsNotifyTextChangesInOrder)
{
    HWND edit = Child(WC_EDITW, ES_AUTOHSCROLL, 9);
    // Setting the text by program does notify here, unlike the check of a button: first EN_UPDATE,
    // then EN_CHANGE.
    SetWindowTextW(edit, L"abc");
    EXPECT_EQ(g_heard, (std::vector<Heard>{{WM_COMMAND, 9, EN_UPDATE}, {WM_COMMAND, 9, EN_CHANGE}}));
    g_heard.clear();
    HWND multi = Child(WC_EDITW, ES_MULTILINE, 10);
    SetWindowTextW(multi, L"x");
    EXPECT_TRUE(g_heard.empty()) << "multi-line edits do not notify WM_SETTEXT";

    // Typing replaces the selection; each character notifies.
    SetFocus(edit);
    // From 0 to -1 means the whole text, so the first typed character replaces "abc".
    SendMessageW(edit, EM_SETSEL, 0, -1);
    // Drops the notices that came with the focus, which would spoil the count below.
    g_heard.clear();
    hvn::win::InjectText(L"12");
    hvn::win::PumpMessages();
    wchar_t text[16] = {0};
    GetWindowTextW(edit, text, 16);
    EXPECT_STREQ(text, L"12");
    // Two characters with EN_UPDATE and EN_CHANGE for each make four; replacing the selection adds
    // no pair of its own.
    EXPECT_EQ(g_heard.size(), 4u);
    EXPECT_EQ(SendMessageW(edit, EM_GETMODIFY, 0, 0), TRUE);

    // A number field refuses letters.
    HWND number = Child(WC_EDITW, ES_NUMBER, 11);
    // WM_CHAR is sent straight to the control, so this field needs no focus. The letter leaves no
    // trace and the digit is kept.
    SendMessageW(number, WM_CHAR, L'a', 0);
    SendMessageW(number, WM_CHAR, L'5', 0);
    GetWindowTextW(number, text, 16);
    EXPECT_STREQ(text, L"5");
}

TEST_F(ControlsTest, ComboBoxesNotifyUserPicksOnly)
{
    HWND combo = Child(WC_COMBOBOXW, CBS_DROPDOWNLIST, 12, RECT{0, 0, 100, 20});
    for (const wchar_t* s : {L"mm", L"inch", L"cm"})
        SendMessageW(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(s));
    SendMessageW(combo, CB_SETCURSEL, 1, 0);
    EXPECT_TRUE(g_heard.empty()) << "CB_SETCURSEL sends nothing";
    // From index 1 ("inch") the key moves to 2 ("cm"), and being a user's action it is reported.
    SendMessageW(combo, WM_KEYDOWN, VK_DOWN, 0);
    ASSERT_FALSE(g_heard.empty());
    // Only the first message is checked, which leaves room for others to follow the change.
    EXPECT_EQ(g_heard.front(), (Heard{WM_COMMAND, 12, CBN_SELCHANGE}));
    EXPECT_EQ(SendMessageW(combo, CB_GETCURSEL, 0, 0), 2);
    wchar_t text[16] = {0};
    GetWindowTextW(combo, text, 16);
    EXPECT_STREQ(text, L"cm");
}

TEST_F(ControlsTest, ListViewSelectionNotifiesEachItemOldFirstAndCanBeRefused)
{
    HWND list = Child(WC_LISTVIEWW, LVS_REPORT | LVS_SINGLESEL, 20, RECT{0, 0, 300, 200});
    LVCOLUMNW col{};
    col.mask = LVCF_TEXT | LVCF_WIDTH;
    col.cx = 200;
    col.pszText = const_cast<LPWSTR>(L"Name");
    SendMessageW(list, LVM_INSERTCOLUMNW, 0, reinterpret_cast<LPARAM>(&col));
    for (int i = 0; i < 3; ++i) {
        LVITEMW item{};
        item.mask = LVIF_TEXT | LVIF_PARAM;
        item.iItem = i;
        // A distinct value for each row, so a notice can be traced to its item: row 2 has to
        // report 102.
        item.lParam = 100 + i;
        std::wstring text = L"Part " + std::to_wstring(i);
        item.pszText = text.data();
        SendMessageW(list, LVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&item));
    }
    LVITEMW state{};
    // The mask says which state bits to change and the state gives their new values, so this
    // selects a row and leaves its focus alone.
    state.state = state.stateMask = LVIS_SELECTED;
    SendMessageW(list, LVM_SETITEMSTATE, 0, reinterpret_cast<LPARAM>(&state));
    // Forgets the first selection; only the move from row 0 to row 2 is examined.
    g_listChanges.clear();
    SendMessageW(list, LVM_SETITEMSTATE, 2, reinterpret_cast<LPARAM>(&state));
    // A pair of changing and changed for row 0, which loses the selection, then a pair for row 2,
    // which gains it.
    ASSERT_EQ(g_listChanges.size(), 4u);
    EXPECT_EQ(g_listChanges[0].hdr.code, LVN_ITEMCHANGING);
    EXPECT_EQ(g_listChanges[0].iItem, 0) << "the old selection leaves first";
    EXPECT_EQ(g_listChanges[0].uOldState & LVIS_SELECTED, static_cast<UINT>(LVIS_SELECTED));
    EXPECT_EQ(g_listChanges[1].hdr.code, LVN_ITEMCHANGED);
    EXPECT_EQ(g_listChanges[2].iItem, 2);
    EXPECT_EQ(g_listChanges[2].lParam, 102);
    EXPECT_EQ(g_listChanges[3].uNewState & LVIS_SELECTED, static_cast<UINT>(LVIS_SELECTED));

    // A nonzero answer to LVN_ITEMCHANGING keeps the state.
    g_blockCode = LVN_ITEMCHANGING;
    // The parent now refuses every change of state, so row 1 is not selected and row 2 does not
    // lose its selection either.
    SendMessageW(list, LVM_SETITEMSTATE, 1, reinterpret_cast<LPARAM>(&state));
    EXPECT_EQ(SendMessageW(list, LVM_GETITEMSTATE, 1, LVIS_SELECTED), 0);
    // Starting from -1 searches from the first item on.
    EXPECT_EQ(SendMessageW(list, LVM_GETNEXTITEM, static_cast<WPARAM>(-1), LVNI_SELECTED), 2);

    // A click selects through the same notifications, and the parent hears NM_CLICK.
    g_blockCode = 0;
    g_heard.clear();
    RECT r{};
    // The message reads from left which rectangle is wanted and then overwrites the structure, so
    // left must be set before each call.
    r.left = LVIR_BOUNDS;
    SendMessageW(list, LVM_GETITEMRECT, 1, reinterpret_cast<LPARAM>(&r));
    ClickAt(list, r.left + 30, r.top + 2);
    EXPECT_EQ(SendMessageW(list, LVM_GETNEXTITEM, static_cast<WPARAM>(-1), LVNI_SELECTED), 1);
    bool clicked = false;
    // A click brings other notices as well, and their number is not fixed here, so the list is
    // searched for NM_CLICK.
    for (const Heard& h : g_heard)
        clicked = clicked || (h.message == WM_NOTIFY && h.code == static_cast<int>(NM_CLICK));
    EXPECT_TRUE(clicked);
}

TEST_F(ControlsTest, OwnerDataRangesChangeAsOneAndOneClickActivates)
{
    // Counts the notices with one code in g_heard, so the result covers the time since the list
    // was last cleared.
    auto heardCode = [](UINT code) {
        int n = 0;
        for (const Heard& h : g_heard)
            n += h.message == WM_NOTIFY && h.code == static_cast<int>(code) ? 1 : 0;
        return n;
    };
    struct Case {
        DWORD exStyle;
        int activations;
    };
    // The same steps run on a plain list and on one that activates with one click; the expected
    // number of activations also tells the two apart in the checks on the hot item and the cursor.
    for (const Case c : {Case{0, 0}, Case{LVS_EX_ONECLICKACTIVATE, 1}}) {
        HWND list = Child(WC_LISTVIEWW, LVS_REPORT | LVS_OWNERDATA, 21, RECT{0, 0, 300, 200});
        LVCOLUMNW col{};
        col.mask = LVCF_WIDTH;
        col.cx = 200;
        SendMessageW(list, LVM_INSERTCOLUMNW, 0, reinterpret_cast<LPARAM>(&col));
        // An owner-data list stores no items and is only told how many there are; here rows 0 to
        // 5.
        SendMessageW(list, LVM_SETITEMCOUNT, 6, 0);
        SendMessageW(list, LVM_SETEXTENDEDLISTVIEWSTYLE, 0, c.exStyle);
        RECT row{};
        // Sends the button messages straight to the list, because the Shift key is read from their
        // wParam. It leaves the row's rectangle in row, which the mouse move below uses.
        auto press = [&](int item, WPARAM keys) {
            row.left = LVIR_BOUNDS;
            SendMessageW(list, LVM_GETITEMRECT, item, reinterpret_cast<LPARAM>(&row));
            const LPARAM at = MAKELPARAM(row.left + 30, row.top + 2);
            SendMessageW(list, WM_LBUTTONDOWN, MK_LBUTTON | keys, at);
            SendMessageW(list, WM_LBUTTONUP, keys, at);
        };
        g_heard.clear();
        press(1, 0);
        EXPECT_EQ(heardCode(LVN_ITEMACTIVATE), c.activations) << c.exStyle;
        // One-click lists track the item under the pointer and show the hand over it.
        SendMessageW(list, WM_MOUSEMOVE, 0, MAKELPARAM(row.left + 30, row.top + 2 + 2 * (row.bottom - row.top)));
        // The pointer was moved two row heights below row 1, which is row 3. A list without the
        // style has no hot item and answers -1.
        EXPECT_EQ(SendMessageW(list, LVM_GETHOTITEM, 0, 0), c.activations ? 3 : -1);
        // Sets a known cursor first, so that a hand left by an earlier step cannot pass for the
        // list's answer.
        SetCursor(LoadCursorW(nullptr, IDC_ARROW));
        SendMessageW(list, WM_SETCURSOR, WPARAM(list), MAKELPARAM(HTCLIENT, WM_MOUSEMOVE));
        EXPECT_EQ(hvn::win::CursorName(GetCursor()), c.activations ? L"IDC_HAND" : L"IDC_ARROW");
        SendMessageW(list, WM_MOUSELEAVE, 0, 0);
        EXPECT_EQ(SendMessageW(list, LVM_GETHOTITEM, 0, 0), -1);
        g_listChanges.clear();
        g_rangeChanges.clear();
        // Shift extends the selection from the row clicked before, so rows 1 to 4 end up selected.
        press(4, MK_SHIFT);
        // The whole range is reported by one LVN_ODSTATECHANGED instead of a notice per row.
        ASSERT_EQ(g_rangeChanges.size(), 1u) << c.exStyle;
        EXPECT_EQ(g_rangeChanges[0].iFrom, 1);
        EXPECT_EQ(g_rangeChanges[0].iTo, 4);
        EXPECT_EQ(g_rangeChanges[0].uNewState, static_cast<UINT>(LVIS_SELECTED));
        // Notices for single items may still come, but in them the selected bit has to be the same
        // before and after.
        for (const NMLISTVIEW& change : g_listChanges)
            EXPECT_EQ(change.uNewState & LVIS_SELECTED, change.uOldState & LVIS_SELECTED)
                << "only the focus moves item by item";
        // Rows 1, 2, 3 and 4, both ends counted.
        EXPECT_EQ(SendMessageW(list, LVM_GETSELECTEDCOUNT, 0, 0), 4);
        // The next case makes a list with the same id and place, so this one has to go first.
        DestroyWindow(list);
    }
}

TEST_F(ControlsTest, TreeSelectionTellsHowItChanged)
{
    HWND tree = Child(WC_TREEVIEWW, TVS_HASBUTTONS, 30, RECT{0, 0, 200, 200});
    TVINSERTSTRUCTW ins{};
    ins.hParent = TVI_ROOT;
    ins.hInsertAfter = TVI_LAST;
    ins.item.mask = TVIF_TEXT | TVIF_PARAM;
    ins.item.pszText = const_cast<LPWSTR>(L"Platform");
    // The two nodes carry 7 and 8, so a notice shows whether it brings the data of the item it
    // names.
    ins.item.lParam = 7;
    auto first = reinterpret_cast<HTREEITEM>(SendMessageW(tree, TVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&ins)));
    ins.item.pszText = const_cast<LPWSTR>(L"Part");
    ins.item.lParam = 8;
    auto second = reinterpret_cast<HTREEITEM>(SendMessageW(tree, TVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&ins)));
    SendMessageW(tree, TVM_SELECTITEM, TVGN_CARET, reinterpret_cast<LPARAM>(first));
    // One notice asks and one reports. Nothing was selected before, yet the same pair is sent.
    ASSERT_EQ(g_treeChanges.size(), 2u);
    EXPECT_EQ(g_treeChanges[0].hdr.code, TVN_SELCHANGINGW);
    // A selection made by message has neither mouse nor key behind it, so its cause is reported as
    // unknown.
    EXPECT_EQ(g_treeChanges[0].action, static_cast<UINT>(TVC_UNKNOWN));
    EXPECT_EQ(g_treeChanges[1].itemNew.hItem, first);
    EXPECT_EQ(g_treeChanges[1].itemNew.lParam, 7);

    // By mouse: the second row.
    g_treeChanges.clear();
    const int h = static_cast<int>(SendMessageW(tree, TVM_GETITEMHEIGHT, 0, 0));
    // Rows have equal height, so one and a half of them down is the middle of the second row.
    ClickAt(tree, 40, h + h / 2);
    ASSERT_EQ(g_treeChanges.size(), 2u);
    EXPECT_EQ(g_treeChanges[0].action, static_cast<UINT>(TVC_BYMOUSE));
    EXPECT_EQ(g_treeChanges[0].itemOld.hItem, first);
    EXPECT_EQ(g_treeChanges[1].itemNew.hItem, second);

    // A refused change leaves the selection.
    g_blockCode = TVN_SELCHANGINGW;
    // The first item is asked for and the parent says no, so the caret has to stay on the second.
    SendMessageW(tree, TVM_SELECTITEM, TVGN_CARET, reinterpret_cast<LPARAM>(first));
    EXPECT_EQ(reinterpret_cast<HTREEITEM>(SendMessageW(tree, TVM_GETNEXTITEM, TVGN_CARET, 0)), second);
}

// A tree with check boxes tells a point over an item's box from one over its label; one
// without them, or an item without a state picture, has no box to hit.
TEST_F(ControlsTest, TreeHitTestFindsTheCheckBoxBeforeTheLabel)
{
    // Runs the same checks with and without boxes; where the answers differ, the expected flag is
    // picked by boxes.
    for (const bool boxes : {true, false}) {
        HWND tree = Child(WC_TREEVIEWW, TVS_HASBUTTONS | (boxes ? TVS_CHECKBOXES : 0), 32, RECT{0, 0, 200, 200});
        TVINSERTSTRUCTW ins{};
        ins.hParent = TVI_ROOT;
        ins.hInsertAfter = TVI_LAST;
        ins.item.mask = TVIF_TEXT;
        ins.item.pszText = const_cast<LPWSTR>(L"Part");
        auto item = reinterpret_cast<HTREEITEM>(SendMessageW(tree, TVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&ins)));
        const int indent = static_cast<int>(SendMessageW(tree, TVM_GETINDENT, 0, 0));
        const int h = static_cast<int>(SendMessageW(tree, TVM_GETITEMHEIGHT, 0, 0));
        // Tests a point in the middle of the first row, checks that it belongs to the item, and
        // returns which part was hit.
        const auto hit = [&](int x) {
            TVHITTESTINFO info{};
            info.pt = POINT{x, h / 2};
            EXPECT_EQ(reinterpret_cast<HTREEITEM>(SendMessageW(tree, TVM_HITTEST, 0, reinterpret_cast<LPARAM>(&info))),
                      item);
            return info.flags;
        };
        // The space for the expand button fills the first indent, so half of it is inside with or
        // without boxes.
        EXPECT_EQ(hit(indent / 2), static_cast<UINT>(TVHT_ONITEMBUTTON));
        EXPECT_EQ(hit(indent + 2), static_cast<UINT>(boxes ? TVHT_ONITEMSTATEICON : TVHT_ONITEMLABEL)) << boxes;
        // One row height and 8 pixels past the indent is beyond the box, so both trees report the
        // label.
        EXPECT_EQ(hit(indent + h + 8), static_cast<UINT>(TVHT_ONITEMLABEL)) << boxes;
        // The label's rectangle starts where the box ends.
        RECT label{};
        *reinterpret_cast<HTREEITEM*>(&label) = item;
        // The message takes the item's handle from the first bytes of the rectangle that it then
        // fills. TRUE asks for the label alone rather than the whole row.
        ASSERT_TRUE(SendMessageW(tree, TVM_GETITEMRECT, TRUE, reinterpret_cast<LPARAM>(&label)));
        EXPECT_EQ(hit(label.left), static_cast<UINT>(TVHT_ONITEMLABEL)) << boxes;
        // One pixel to the left is the box when there is one, otherwise the button's space, so
        // nothing lies between the parts.
        EXPECT_EQ(hit(label.left - 1), static_cast<UINT>(boxes ? TVHT_ONITEMSTATEICON : TVHT_ONITEMBUTTON)) << boxes;
        // A new item starts unchecked; one whose state picture is cleared has no box.
        EXPECT_EQ(SendMessageW(tree, TVM_GETITEMSTATE, WPARAM(item), TVIS_STATEIMAGEMASK),
                  boxes ? LRESULT(INDEXTOSTATEIMAGEMASK(1u)) : 0);
        // The state stays zero and the mask covers only the picture's bits, so the item gets
        // picture 0, meaning none, and its other state bits are untouched.
        TVITEMW clear{};
        clear.mask = TVIF_STATE;
        clear.hItem = item;
        clear.stateMask = TVIS_STATEIMAGEMASK;
        SendMessageW(tree, TVM_SETITEMW, 0, reinterpret_cast<LPARAM>(&clear));
        // Where the box was, the same point now hits the label in both trees.
        EXPECT_EQ(hit(indent + 2), static_cast<UINT>(TVHT_ONITEMLABEL)) << boxes;
        DestroyWindow(tree);
    }
}

// General (Units, Snapping), View (Colours (Parts)): with TVS_SINGLEEXPAND the item chosen
// by mouse or keys opens and the one left closes, unless it holds the new one or Ctrl is down.
TEST_F(ControlsTest, SingleExpandOpensTheChoiceAndClosesTheOneLeft)
{
    HWND tree = Child(WC_TREEVIEWW, TVS_HASBUTTONS | TVS_SINGLEEXPAND, 31, RECT{0, 0, 200, 200});
    // Appends a child and returns its handle, so the outline can be built from the top down with
    // each parent made before its children.
    auto add = [&](HTREEITEM parentItem, const wchar_t* text) {
        TVINSERTSTRUCTW ins{};
        ins.hParent = parentItem;
        ins.hInsertAfter = TVI_LAST;
        ins.item.mask = TVIF_TEXT;
        ins.item.pszText = const_cast<LPWSTR>(text);
        return reinterpret_cast<HTREEITEM>(SendMessageW(tree, TVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&ins)));
    };
    const HTREEITEM general = add(TVI_ROOT, L"General");
    const HTREEITEM units = add(general, L"Units");
    add(general, L"Snapping");
    const HTREEITEM view = add(TVI_ROOT, L"View");
    const HTREEITEM colours = add(view, L"Colours");
    add(colours, L"Parts");
    // Reads the expanded bit from the item's state, so the checks do not depend on what has been
    // painted.
    auto open = [&](HTREEITEM item) {
        return (SendMessageW(tree, TVM_GETITEMSTATE, reinterpret_cast<WPARAM>(item), TVIS_EXPANDED) & TVIS_EXPANDED) != 0;
    };
    auto selected = [&] { return reinterpret_cast<HTREEITEM>(SendMessageW(tree, TVM_GETNEXTITEM, TVGN_CARET, 0)); };
    const int h = static_cast<int>(SendMessageW(tree, TVM_GETITEMHEIGHT, 0, 0));
    // The injected keys go to the window with the focus, so the tree must have it before the first
    // one.
    SetFocus(tree);

    // A programmatic selection opens nothing.
    SendMessageW(tree, TVM_SELECTITEM, TVGN_CARET, reinterpret_cast<LPARAM>(general));
    EXPECT_FALSE(open(general));
    // A click on the first row opens it; its children now follow it.
    SendMessageW(tree, TVM_SELECTITEM, TVGN_CARET, 0);
    // The selection was emptied just before, so this click really changes it; General was already
    // the chosen item.
    ClickAt(tree, 40, h / 2);
    EXPECT_EQ(selected(), general);
    EXPECT_TRUE(open(general));
    // Down to a child: the parent left stays open (it holds the new one).
    hvn::win::InjectKeyPress(VK_DOWN);
    hvn::win::PumpMessages();
    // The visible rows are now General, Units, Snapping and View, so one step down from General is
    // Units.
    EXPECT_EQ(selected(), units);
    EXPECT_TRUE(open(general));
    // Up again, then a click on View (row 4): it opens, General (the one left) closes.
    hvn::win::InjectKeyPress(VK_UP);
    hvn::win::PumpMessages();
    EXPECT_EQ(selected(), general);
    // View is the fourth row while General is open, and three and a half row heights down is its
    // middle.
    ClickAt(tree, 40, 3 * h + h / 2);
    EXPECT_EQ(selected(), view);
    EXPECT_TRUE(open(view));
    // With General closed, View moves up to the second row and Colours is below it.
    EXPECT_FALSE(open(general));
    // Up by key with Ctrl down to General (row 1 now): both stay open.
    hvn::win::InjectKey(VK_CONTROL, true);
    // Ctrl goes down before the arrow and up after it, so the arrow is handled while Ctrl is held.
    hvn::win::InjectKeyPress(VK_UP);
    hvn::win::InjectKey(VK_CONTROL, false);
    hvn::win::PumpMessages();
    EXPECT_EQ(selected(), general);
    EXPECT_TRUE(open(general));
    EXPECT_TRUE(open(view));

    // Without the style nothing opens by itself.
    SetWindowLongW(tree, GWL_STYLE, GetWindowLongW(tree, GWL_STYLE) & ~TVS_SINGLEEXPAND);
    // Both are closed by hand, since they were left open above; that makes View the second row
    // again for the click.
    SendMessageW(tree, TVM_EXPAND, TVE_COLLAPSE, reinterpret_cast<LPARAM>(general));
    SendMessageW(tree, TVM_EXPAND, TVE_COLLAPSE, reinterpret_cast<LPARAM>(view));
    SendMessageW(tree, TVM_SELECTITEM, TVGN_CARET, 0);
    ClickAt(tree, 40, h + h / 2);
    EXPECT_EQ(selected(), view);
    EXPECT_FALSE(open(view));
    // Colours has a child as well, so it could have been opened and was not.
    EXPECT_FALSE(open(colours));
}

TEST_F(ControlsTest, TabClicksAskBeforeTheyChange)
{
    HWND tab = Child(WC_TABCONTROLW, 0, 40, RECT{0, 0, 300, 200});
    for (const wchar_t* s : {L"General", L"Units"}) {
        TCITEMW item{};
        item.mask = TCIF_TEXT;
        item.pszText = const_cast<LPWSTR>(s);
        // An index beyond the last tab appends, so 9 puts the two tabs at 0 and 1.
        SendMessageW(tab, TCM_INSERTITEMW, 9, reinterpret_cast<LPARAM>(&item));
    }
    SendMessageW(tab, TCM_SETCURSEL, 0, 0);
    g_heard.clear();
    RECT r{};
    SendMessageW(tab, TCM_GETITEMRECT, 1, reinterpret_cast<LPARAM>(&r));
    // A few pixels inside the corner of the tab's own rectangle, so the click does not depend on
    // how wide the labels are.
    ClickAt(tab, r.left + 3, r.top + 3);
    // At least two, because other notices of the click may follow. The size is asserted before the
    // first two are read.
    ASSERT_GE(g_heard.size(), 2u);
    EXPECT_EQ(g_heard[0].code, static_cast<int>(TCN_SELCHANGING));
    EXPECT_EQ(g_heard[1].code, static_cast<int>(TCN_SELCHANGE));
    EXPECT_EQ(SendMessageW(tab, TCM_GETCURSEL, 0, 0), 1);

    // From here the parent answers the question with 1, so the click on the first tab leaves the
    // second one chosen.
    g_blockCode = TCN_SELCHANGING;
    SendMessageW(tab, TCM_GETITEMRECT, 0, reinterpret_cast<LPARAM>(&r));
    ClickAt(tab, r.left + 3, r.top + 3);
    EXPECT_EQ(SendMessageW(tab, TCM_GETCURSEL, 0, 0), 1) << "refused";
}

TEST_F(ControlsTest, ATabControlTakesThePointerOnlyOverItsTabsSoItsPageBehindGetsTheRest)
{
    HWND tab = Child(WC_TABCONTROLW, 0, 41, RECT{0, 0, 300, 200});
    TCITEMW item{};
    item.mask = TCIF_TEXT;
    item.pszText = const_cast<LPWSTR>(L"General");
    SendMessageW(tab, TCM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&item));
    // SS_NOTIFY lets a static take the pointer; without it the static would let the point through
    // and could not be found.
    HWND page = Child(L"Static", SS_NOTIFY, 42, RECT{10, 40, 290, 190});
    // Puts the page directly behind the tab control in the window order, while the flags keep its
    // place, size and activation. The tab control therefore lies over it and is asked first.
    SetWindowPos(page, tab, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    RECT r{};
    SendMessageW(tab, TCM_GETITEMRECT, 0, reinterpret_cast<LPARAM>(&r));
    // The tab control sits at the parent's origin, so (100, 100) is inside the page, which spans
    // 10 to 290 across and 40 to 190 down.
    POINT onTab{r.left + 3, r.top + 3}, onPage{100, 100};
    ClientToScreen(tab, &onTab);
    ClientToScreen(tab, &onPage);
    EXPECT_EQ(WindowFromPoint(onTab), tab);
    EXPECT_EQ(WindowFromPoint(onPage), page);
    // A page made the control's own child is still reached through it.
    HWND inner = CreateWindowExW(0, L"Static", L"", WS_CHILD | WS_VISIBLE | SS_NOTIFY, 150, 120, 40, 40, tab, nullptr,
                                 nullptr, nullptr);
    // Inside the child, which covers 150 to 190 across and 120 to 160 down, and also over the page
    // behind.
    POINT onInner{160, 130};
    ClientToScreen(tab, &onInner);
    EXPECT_EQ(WindowFromPoint(onInner), inner);
}

TEST_F(ControlsTest, OwnerDrawnListsMeasureAndDrawThroughTheParent)
{
    HWND list = Child(WC_LISTBOXW, LBS_OWNERDRAWFIXED | LBS_HASSTRINGS, 50, RECT{0, 0, 100, 100});
    SendMessageW(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(L"one"));
    SendMessageW(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(L"two"));
    // The parent is asked for the height during creation, which Child has already cleared from
    // g_heard, so the answer is checked through the list.
    EXPECT_EQ(SendMessageW(list, LB_GETITEMHEIGHT, 0, 0), 21) << "the height the parent measured";
    // Paints at once without pumping messages, so the draw requests are recorded when the call
    // returns.
    UpdateWindow(list);
    std::vector<Heard> draws;
    for (const Heard& h : g_heard)
        if (h.message == WM_DRAWITEM)
            draws.push_back(h);
    // Each row is drawn once, from the top down, with its index as the item.
    EXPECT_EQ(draws, (std::vector<Heard>{{WM_DRAWITEM, 50, 0}, {WM_DRAWITEM, 50, 1}}));
}

TEST_F(ControlsTest, AListScrollsItsTopNoFurtherThanWhereTheLastItemFillsTheLastRow)
{
    // 100 pixels of rows 21 high: four rows shown.
    HWND list = Child(WC_LISTBOXW, LBS_OWNERDRAWFIXED | LBS_HASSTRINGS, 52, RECT{0, 0, 100, 100});
    for (int k = 0; k < 10; ++k)
        SendMessageW(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(L"line"));
    // Of ten rows four fit, so the top can go no further than 10 - 4 = 6: asking for 9 gives 6. An
    // index that does not exist, 10 or -1, answers LB_ERR and leaves the top at the 0 set by the
    // case before.
    const struct {
        int asked;
        LRESULT answer, top;
    } cases[] = {{2, 0, 2}, {9, 0, 6}, {6, 0, 6}, {0, 0, 0}, {10, LB_ERR, 0}, {-1, LB_ERR, 0}};
    for (const auto& c : cases) {
        EXPECT_EQ(SendMessageW(list, LB_SETTOPINDEX, WPARAM(c.asked), 0), c.answer) << c.asked;
        EXPECT_EQ(SendMessageW(list, LB_GETTOPINDEX, 0, 0), c.top) << c.asked;
    }
}

TEST_F(ControlsTest, SortedOwnerDataListsAskTheParentWithBothItemsIndices)
{
    // Without LBS_HASSTRINGS the value passed to LB_ADDSTRING is the item's data itself, so the
    // list cannot sort by text and has to ask the parent.
    HWND list = Child(WC_LISTBOXW, LBS_OWNERDRAWFIXED | LBS_SORT, 51, RECT{0, 0, 100, 100});
    for (ULONG_PTR data : {30, 10, 20, 40})
        SendMessageW(list, LB_ADDSTRING, 0, LPARAM(data));
    std::vector<LRESULT> order;
    for (int k = 0; k < 4; ++k)
        order.push_back(SendMessageW(list, LB_GETITEMDATA, k, 0));
    EXPECT_EQ(order, (std::vector<LRESULT>{10, 20, 30, 40}));
    ASSERT_FALSE(g_compares.empty());
    for (const COMPAREITEMSTRUCT& c : g_compares) {
        EXPECT_EQ(c.CtlID, 51u);
        EXPECT_EQ(c.itemID1, UINT(-1)) << "the new item";
        // Where the item held against sat when it was asked: by the time of the last
        // insertion (40) the list held 10, 20, 30.
        if (c.itemData1 == 40) {
            // Position 1 held 20 at that time, and (1 + 1) * 10 = 20. The rule holds only for this
            // last insertion: when 10 was added, 30 was still at position 0.
            EXPECT_EQ(ULONG_PTR((c.itemID2 + 1) * 10), c.itemData2);
        }
    }
}

TEST_F(ControlsTest, TrackbarsAskTheirParentAboutChannelTicksAndThumbWhenItAsksForItems)
{
    HWND slider = Child(TRACKBAR_CLASSW, TBS_AUTOTICKS, 9, RECT{10, 10, 210, 40});
    using Stages = std::vector<std::pair<DWORD, DWORD_PTR>>;
    // Forces a full paint at once and returns a copy of the questions it caused, with those of
    // earlier paints cleared away.
    const auto painted = [slider] {
        g_drawStages.clear();
        RedrawWindow(slider, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
        return g_drawStages;
    };
    // The parent answers 0 here, which means default drawing, so nothing is asked beyond the start
    // of the paint.
    EXPECT_EQ(painted(), (Stages{{CDDS_PREPAINT, 0}}));
    // Asking for items in reply to the first question brings one more for each part: the channel,
    // the ticks and then the thumb.
    g_notifyAnswer = CDRF_NOTIFYITEMDRAW;
    EXPECT_EQ(painted(), (Stages{{CDDS_PREPAINT, 0},
                                 {CDDS_ITEMPREPAINT, TBCD_CHANNEL},
                                 {CDDS_ITEMPREPAINT, TBCD_TICS},
                                 {CDDS_ITEMPREPAINT, TBCD_THUMB}}));
}

// The wheel moves a slider's thumb a line a notch, forward toward the start, part notches
// adding up, within the range.
TEST_F(ControlsTest, TheWheelMovesATrackbarsThumb)
{
    HWND slider = Child(TRACKBAR_CLASSW, 0, 10, RECT{10, 10, 210, 40});
    SendMessageW(slider, TBM_SETRANGE, TRUE, MAKELPARAM(0, 10));
    SendMessageW(slider, TBM_SETLINESIZE, 0, 2);
    SendMessageW(slider, TBM_SETPOS, TRUE, 5);
    // With a line of 2 the thumb goes from 5 to 3, back to 5, and to 9 after two notches. The
    // first half notch only waits and the second completes it, giving 7. Four notches back would
    // reach 15 and stop at 10, and twenty forward stop at 0.
    const struct {
        short delta;
        LRESULT pos;
    } turns[] = {{WHEEL_DELTA, 3}, {-WHEEL_DELTA, 5}, {-2 * WHEEL_DELTA, 9}, {WHEEL_DELTA / 2, 9},
                 {WHEEL_DELTA / 2, 7}, {-4 * WHEEL_DELTA, 10}, {20 * WHEEL_DELTA, 0}};
    for (const auto& t : turns) {
        // The turn travels in the high word of wParam; the cast to WORD keeps the bits of a
        // negative value.
        SendMessageW(slider, WM_MOUSEWHEEL, MAKEWPARAM(0, WORD(t.delta)), MAKELPARAM(50, 20));
        EXPECT_EQ(SendMessageW(slider, TBM_GETPOS, 0, 0), t.pos) << t.delta;
    }
}

TEST_F(ControlsTest, UpDownStepsAskFirstAndUpdateTheBuddy)
{
    HWND buddy = Child(WC_EDITW, 0, 60);
    HWND spin = Child(UPDOWN_CLASSW, UDS_SETBUDDYINT | UDS_ARROWKEYS, 61, RECT{120, 10, 140, 40});
    // With UDS_SETBUDDYINT the spin control writes its position into this edit, so the text
    // checked below comes from the control.
    SendMessageW(spin, UDM_SETBUDDY, reinterpret_cast<WPARAM>(buddy), 0);
    SendMessageW(spin, UDM_SETRANGE32, 0, 10);
    SendMessageW(spin, UDM_SETPOS32, 0, 9);
    // Setting the position has written to the edit, whose change notices also reach the parent;
    // they must not stand before the first step.
    g_heard.clear();
    SendMessageW(spin, WM_KEYDOWN, VK_UP, 0);
    SendMessageW(spin, WM_KEYDOWN, VK_UP, 0);
    // The first key goes from 9 to 10, and the second has no room left.
    EXPECT_EQ(SendMessageW(spin, UDM_GETPOS32, 0, 0), 10) << "clamped to the range";
    wchar_t text[8] = {0};
    GetWindowTextW(buddy, text, 8);
    EXPECT_STREQ(text, L"10");
    // The question about the step comes before anything else, so the parent hears it before the
    // edit's text changes.
    EXPECT_EQ(g_heard.front().code, static_cast<int>(UDN_DELTAPOS));
}

TEST(CommonControls, VersionIsWhatTestsSet)
{
    HMODULE comctl = LoadLibraryW(L"comctl32.dll");
    ASSERT_NE(comctl, nullptr);
    // The version is fetched by name from the loaded module, the way a program does it at run
    // time.
    auto get = reinterpret_cast<DLLGETVERSIONPROC>(GetProcAddress(comctl, "DllGetVersion"));
    ASSERT_NE(get, nullptr);
    for (DWORD minor : {70u, 71u}) {
        hvn::win::SetCommonControlsVersionForTesting(4, minor);
        // The structure begins with its own size, which the caller fills in before the call.
        DLLVERSIONINFO info{sizeof(DLLVERSIONINFO), 0, 0, 0, 0};
        ASSERT_EQ(get(&info), 0);
        // Folds both parts into one number, so 4 and 70 have to give 470.
        EXPECT_EQ(info.dwMajorVersion * 100 + info.dwMinorVersion, 400 + minor);
    }
    hvn::win::SetCommonControlsVersionForTesting(6, 0);
    DLLVERSIONINFO info{sizeof(DLLVERSIONINFO), 0, 0, 0, 0};
    get(&info);
    EXPECT_EQ(info.dwMajorVersion, 6u);
    // 8 is the size of the structure, two 32-bit fields.
    INITCOMMONCONTROLSEX init{8, 0xFF};
    EXPECT_TRUE(InitCommonControlsEx(&init));
}

} // namespace
