// The check list: check states held as texts, columns by id, widths in the registry with
// the free column, check clicks over the selection with their notifications, label editing,
// owner data (only visible rows asked, one redraw per click, a failed save keeps the edit),
// and the rows and the empty text as the screen shows them.
#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "GuiTestSupport.h"
#include "base/settings/MRegKey.h"
#include "guicontrols/lists/CChkListCtrl.h"
#include "platform/mfc/AfxException.h"
#include "platform/tests/TempFolder.h"
#include "platform/win/files/Registry.h"
#include "platform/win/gdi/Gdi.h"
#include "platform/win/gdi/RasterDC.h"
#include "platform/win/system/SystemFacts.h"
#include "platform/win/window/Input.h"

namespace {

constexpr UINT kListId = 410;
// The ids differ from the column indexes 0, 1 and 2, so code that confuses an id with an index
// fails the tests.
constexpr UINT kName = 7, kOn = 9, kNote = 12;

// One recorded check notification. The id is the column id, which the list sends in iSubItem in
// place of a column index.
struct Change {
    UINT code;
    int item;
    int id;
    UINT state;
    LPARAM data;
};

class ListParent : public CWnd {
public:
    std::vector<Change> heard;

protected:
    BOOL OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* result) override
    {
        // The base class goes first, and a notification it consumes is not recorded.
        if (CWnd::OnNotify(wParam, lParam, result))
            return TRUE;
        const auto* nm = reinterpret_cast<const NMLISTVIEW*>(lParam);
        // The header is common to all notifications, so the code can be read from any of them; the
        // NMLISTVIEW fields after it are read only once the code has matched.
        if (nm->hdr.code == CChkListCtrl::kCheckChanged)
            heard.push_back({nm->hdr.code, nm->iItem, nm->iSubItem, nm->uNewState, nm->lParam});
        return FALSE;
    }
};

// Owner data over a table of its own; counts what the list asks and redraws.
class VirtualList : public CChkListCtrl {
public:
    // One check state per row, indexed without a bounds check, so it must cover the item count
    // before the list asks for a cell.
    std::vector<int> states;
    std::set<int> rowsAsked;
    int updates = 0;
    bool refuseSaves = false;
    std::vector<std::wstring> saved;

    void GetCellData(int item, UINT id, SCellData& data) const override
    {
        // The method is const in the base class, yet the test needs a record of the rows asked
        // for, hence the cast.
        const_cast<VirtualList*>(this)->rowsAsked.insert(item);
        if (id == kOn) {
            // Kind 1 makes the cell a check box that uses the state; kind 0 makes it text. Every
            // id other than kOn gets the row text, so the Note column shows "row 2" in row 2 as
            // well.
            data.kind = 1;
            data.state = states[size_t(item)];
        } else {
            data.kind = 0;
            data.text.Format(L"row %d", item);
        }
    }
    int SetCellData(int item, UINT id, SCellData& data) override
    {
        // Check states are stored even while refuseSaves is set; the refusal concerns texts alone.
        // A return of 0 tells the list that the save failed.
        if (id == kOn) {
            states[size_t(item)] = data.state;
            return 1;
        }
        if (refuseSaves)
            return 0;
        saved.push_back(static_cast<LPCWSTR>(data.text));
        return 1;
    }

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        // Counts single-item redraws on their way to the base class. A repaint of the whole list
        // by invalidation does not come through here.
        if (message == LVM_UPDATE)
            ++updates;
        return CChkListCtrl::WindowProc(message, wParam, lParam);
    }
};

// Reads back what the screen shows of a top-level window.
class Picture {
public:
    // Takes a snapshot: pending messages and painting are finished first, then the window is
    // copied into a bitmap. Later changes do not show in it, so a test needs a new Picture after
    // changing the list.
    explicit Picture(HWND top)
    {
        guitest::PumpMessages();
        UpdateWindow(top);
        m_bitmap = hvn::win::CaptureWindowPicture(top);
        m_dc = CreateCompatibleDC(nullptr);
        m_previous = SelectObject(m_dc, m_bitmap);
    }
    ~Picture()
    {
        // A bitmap cannot be deleted properly while it is selected into a device context, so the
        // previous one goes back in first.
        SelectObject(m_dc, m_previous);
        DeleteDC(m_dc);
        DeleteObject(m_bitmap);
    }
    COLORREF At(int x, int y) const { return GetPixel(m_dc, x, y); }
    // The pixels of the colour in a rectangle.
    int Count(const RECT& r, COLORREF colour) const
    {
        // The right and bottom edges are excluded, as usual for a RECT, so an empty rectangle
        // counts 0.
        int n = 0;
        for (LONG y = r.top; y < r.bottom; ++y)
            for (LONG x = r.left; x < r.right; ++x)
                n += At(int(x), int(y)) == colour ? 1 : 0;
        return n;
    }

private:
    HBITMAP m_bitmap = nullptr;
    HDC m_dc = nullptr;
    HGDIOBJ m_previous = nullptr;
};

template <class List>
class CheckListFixture : public ::testing::Test {
protected:
    // Gives each test a visible parent with a list in it, but without Init or columns, because
    // some tests need the list before that. The registry is redirected into the temporary folder
    // before the list exists, so column widths are never read from or written to the user's own
    // registry.
    void SetUp() override
    {
        std::filesystem::create_directories(m_folder.File("registry"));
        hvn::win::SetRegistryFolder(m_folder.File("registry"));
        ASSERT_TRUE(m_parent.CreateEx(0, nullptr, L"", WS_OVERLAPPED | WS_VISIBLE, CRect(0, 0, 400, 300), nullptr, 0));
        ASSERT_TRUE(m_list.Create(WS_CHILD | WS_VISIBLE | LVS_SHOWSELALWAYS | ListStyle(), CRect(0, 0, 380, 280),
                                  &m_parent, kListId));
    }
    void TearDown() override
    {
        // The child goes before its parent, and both go before the registry redirection ends.
        m_list.DestroyWindow();
        m_parent.DestroyWindow();
        guitest::PumpMessages();
        hvn::win::SetRegistryFolder("");
    }
    // Asked from SetUp and not from a constructor, so the override in a derived fixture takes
    // effect. LVS_OWNERDATA has to be given at creation; a list view cannot be switched to it
    // later.
    virtual DWORD ListStyle() const { return 0; }
    // Name (editable text), On (check box), Note (text).
    void ThreeColumns()
    {
        // Init has to come first, since AddColumn refuses to work without it. The expected results
        // 0, 1 and 2 are the new column indexes.
        m_list.Init(0);
        ASSERT_EQ(m_list.AddColumn(kName, L"Name", 100, 0, 1), 0);
        ASSERT_EQ(m_list.AddColumn(kOn, L"On", 40, 2, 0), 1);
        ASSERT_EQ(m_list.AddColumn(kNote, L"Note", 80, 0, 0), 2);
    }
    CPoint CellCentre(int item, int column)
    {
        RECT r{};
        m_list.GetSubItemRect(item, column, LVIR_BOUNDS, r);
        // For column 0 the bounds cover the whole row, so the right edge is worked out from the
        // column width. With columns of 100, 40 and 80 the row is 220 wide and its middle, 110,
        // would fall into the On column; the corrected centre is 50.
        r.right = r.left + m_list.GetColumnWidth(column);
        return CPoint((r.left + r.right) / 2, (r.top + r.bottom) / 2);
    }
    // Sends a plain left click without Shift or Ctrl. The messages are sent, not posted, so their
    // effects can be checked as soon as this returns.
    void Click(CPoint at)
    {
        m_list.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(at.x, at.y));
        m_list.SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(at.x, at.y));
    }
    // Adds to the selection without clearing it, and goes through the base class call.
    void Select(std::initializer_list<int> rows)
    {
        for (int row : rows)
            m_list.CListCtrl::SetItemState(row, LVIS_SELECTED, LVIS_SELECTED);
    }
    std::vector<int> Selected()
    {
        std::vector<int> out;
        // Starting from -1 includes row 0, and the rows come out in ascending order, so results
        // compare directly with a literal vector.
        for (int i = m_list.GetNextItem(-1, LVNI_SELECTED); i >= 0; i = m_list.GetNextItem(i, LVNI_SELECTED))
            out.push_back(i);
        return out;
    }

    // Declared first and so destroyed last, after the windows whose settings live in it.
    testsupport::TempFolder m_folder{"checklist-test-"};
    ListParent m_parent;
    List m_list;
};

using CheckListTest = CheckListFixture<CChkListCtrl>;

class VirtualListTest : public CheckListFixture<VirtualList> {
protected:
    DWORD ListStyle() const override { return LVS_OWNERDATA; }
    void Rows(int count)
    {
        // The states are sized before the list learns the count, because it may ask for cells as
        // soon as it has rows.
        m_list.states.assign(size_t(count), 0);
        m_list.SetItemCount(count);
    }
};

} // namespace

TEST_F(CheckListTest, CheckStatesAreStoredAsTextsAndReadBack)
{
    ThreeColumns();
    m_list.AddItem();
    struct Case {
        // The state is stored as one lower-case hexadecimal digit after the prefix, so 10 becomes
        // "a" and 15 becomes "f".
        int state;
        const wchar_t* stored;
    } cases[] = {{0, L"##CHECK:0"}, {1, L"##CHECK:1"}, {2, L"##CHECK:2"}, {10, L"##CHECK:a"}, {15, L"##CHECK:f"}};
    for (const Case& c : cases) {
        ASSERT_TRUE(m_list.SetCheck(0, kOn, c.state));
        // The base class call takes the column index 1, while the list's own methods take the id
        // kOn for the same cell.
        EXPECT_EQ(std::wstring(m_list.CListCtrl::GetItemText(0, 1)), c.stored) << c.state;
        EXPECT_EQ(m_list.GetCheck(0, kOn), c.state) << c.state;
        EXPECT_EQ(std::wstring(m_list.GetItemText(0, kOn)), c.stored) << c.state;
    }
    // Texts that are or are not a check state, written as the list's own text.
    struct Raw {
        // Reading accepts either case, but just the full prefix followed by exactly one
        // hexadecimal digit. "#CHECK:11" has the right length and still fails on its prefix.
        const wchar_t* text;
        int check; // -1: a text cell
    } raws[] = {{L"##CHECK:F", 15}, {L"##CHECK:b", 11}, {L"##CHECK:Fx", -1}, {L"##CHECK:G", -1},
                {L"##CHECK:", -1},  {L"#CHECK:11", -1}, {L"plain", -1}};
    for (const Raw& r : raws) {
        m_list.CListCtrl::SetItemText(0, 1, r.text);
        EXPECT_EQ(m_list.GetCheck(0, kOn), r.check) << r.text;
        if (r.check < 0)
            EXPECT_EQ(std::wstring(m_list.GetItemText(0, kOn)), r.text);
    }
}

TEST_F(CheckListTest, CellsAreAddressedByColumnId)
{
    m_list.Init(0);
    EXPECT_EQ(m_list.GetSubItemByCol(3), 3u) << "without descriptions the index is the id";
    m_list.AddColumn(kName, L"Name", 100, 0, 1);
    m_list.AddColumn(kOn, L"On", 40);
    // AddItem returns an object whose calls fill the new row one after another; Index ends the
    // chain with the row number.
    const int row = m_list.AddItem().Text(kName, L"first").Check(kOn, 1).Data(77).Index();
    EXPECT_EQ(row, 0);
    EXPECT_EQ(std::wstring(m_list.CListCtrl::GetItemText(0, 0)), L"first");
    EXPECT_EQ(m_list.GetItemData(0), 77u);
    EXPECT_EQ(m_list.GetColBySubItem(kOn), 1);
    // The two lookups fail differently: an unknown id gives -1, while an index past the last
    // column throws.
    EXPECT_EQ(m_list.GetColBySubItem(99), -1);
    EXPECT_EQ(m_list.GetSubItemByCol(1), kOn);
    EXPECT_THROW(m_list.GetSubItemByCol(2), CInvalidArgException);
    // An id without a column: an empty text, nothing written.
    EXPECT_FALSE(m_list.SetItemText(0, 99, L"lost"));
    EXPECT_EQ(std::wstring(m_list.GetItemText(0, 99)), L"");
    EXPECT_EQ(m_list.GetCheck(0, 99), -1);
    EXPECT_EQ(m_list.GetCheck(0, kName), -1) << "a text cell has no check state";
    EXPECT_EQ(m_list.AddItem(0).Index(), 0) << "inserted at the front";
    EXPECT_EQ(std::wstring(m_list.GetItemText(1, kName)), L"first");
}

TEST_F(CheckListTest, ColumnsNeedInitAndDeleteFromTheLast)
{
    // Without Init the call reports -1 and adds nothing, as the column count shows.
    EXPECT_EQ(m_list.AddColumn(kName, L"Name", 100), -1);
    EXPECT_EQ(m_list.GetColumnCount(), 0);
    m_list.Init(0);
    // The mask takes in the whole view type, so the comparison also rules out any view other than
    // report.
    EXPECT_EQ(m_list.GetStyle() & (LVS_TYPEMASK | LVS_OWNERDRAWFIXED | WS_CLIPCHILDREN),
              DWORD(LVS_REPORT | LVS_OWNERDRAWFIXED | WS_CLIPCHILDREN));
    m_list.AddColumn(kName, L"Name", 100);
    m_list.AddColumn(kOn, L"On", 40);
    EXPECT_EQ(m_list.GetColumnCount(), 2);
    m_list.DeleteAllColumns();
    EXPECT_EQ(m_list.GetColumnCount(), 0);
    // The id lookup must forget the columns too, not just the control.
    EXPECT_EQ(m_list.GetColBySubItem(kName), -1);
}

TEST_F(CheckListTest, WidthsLiveInTheRegistryAndTheFreeColumnKeepsItsMinimum)
{
    const wchar_t* path = L"Software\\CheckListTest";
    {
        // Values are named after the prefix given to SetRegistryKey: "P.W" for a column named W,
        // "P#01" for an unnamed column at index 1. The inner scope releases the key before the
        // list reads it.
        MRegKey key(path, MRegKey(HKEY_CURRENT_USER, 0));
        ASSERT_TRUE(key.SetRegInt(L"P.W", 150));
        ASSERT_TRUE(key.SetRegInt(L"P.Free", 33));
    }
    m_list.SetRegistryKey(HKEY_CURRENT_USER, path, L"P");
    m_list.Init(0);
    // The stored 150 wins over the 100 given here.
    m_list.AddColumn(kName, L"Name", L"W", 100);
    m_list.AddColumn(kOn, L"On", 40);                 // unnamed: P#01, not stored yet
    // A negative width marks the free column, and its size, 120, is the minimum.
    m_list.AddColumn(kNote, L"Free", L"Free", -120); // the free column ignores what is stored
    m_list.AddColumn(20, L"Last", 30);                // P#03
    EXPECT_EQ(m_list.GetColumnWidth(0), 150);
    EXPECT_EQ(m_list.GetColumnWidth(1), 40);
    const int scrollBar = GetSystemMetrics(SM_CXVSCROLL);
    CRect client;
    m_list.GetClientRect(&client);
    m_list.AdjustFreeSizedCol();
    // The free column takes what the others and a vertical scroll bar leave. With a client width
    // of 380 and a scroll bar of 17, that is 380 - 17 - 220 = 143.
    EXPECT_EQ(m_list.GetColumnWidth(2), std::max(120, client.Width() - scrollBar - 150 - 40 - 30));
    // Narrower than the others need: the minimum holds.
    m_list.SetWindowPos(nullptr, 0, 0, 200, 200, SWP_NOMOVE | SWP_NOZORDER);
    m_list.AdjustFreeSizedCol();
    EXPECT_EQ(m_list.GetColumnWidth(2), 120);
    m_list.SetWindowPos(nullptr, 0, 0, 900, 200, SWP_NOMOVE | SWP_NOZORDER);
    m_list.AdjustFreeSizedCol();
    m_list.GetClientRect(&client);
    EXPECT_EQ(m_list.GetColumnWidth(2), client.Width() - scrollBar - 150 - 40 - 30);

    // A changed width must reach the registry through RegSave, under the column's index name,
    // while unchanged widths are written as well.
    m_list.SetColumnWidth(1, 44);
    EXPECT_TRUE(m_list.RegSave());
    MRegKey key(path, MRegKey(HKEY_CURRENT_USER, 0));
    int value = 0;
    EXPECT_TRUE(key.GetRegInt(L"P.W", value));
    EXPECT_EQ(value, 150);
    EXPECT_TRUE(key.GetRegInt(L"P#01", value));
    EXPECT_EQ(value, 44);
    EXPECT_TRUE(key.GetRegInt(L"P#03", value));
    EXPECT_EQ(value, 30);
    EXPECT_FALSE(key.GetRegInt(L"P.Free", value)) << "the free column's value is deleted";
}

TEST_F(CheckListTest, AnUnreadableStoredWidthLeavesTheGivenOne)
{
    const wchar_t* path = L"Software\\CheckListTest";
    // A string stands where a number is expected, so the read fails and the width passed to
    // AddColumn applies.
    MRegKey(path, MRegKey(HKEY_CURRENT_USER, 0)).SetRegStr(L"Q.W", L"wide");
    m_list.SetRegistryKey(HKEY_CURRENT_USER, path, L"Q");
    m_list.Init(0);
    m_list.AddColumn(kName, L"Name", L"W", 90);
    EXPECT_EQ(m_list.GetColumnWidth(0), 90);
}

TEST_F(CheckListTest, ABoxClickOnAnUnselectedRowSelectsAndChangesOnlyIt)
{
    ThreeColumns();
    for (int i = 0; i < 5; ++i)
        m_list.AddItem().Text(kName, L"row").Check(kOn, 0).Data(100 + i);
    Select({0, 1, 2});
    // Row 4 lies outside the selection, so the click first moves the selection there and the check
    // change then covers this row alone.
    Click(CellCentre(4, 1));
    EXPECT_EQ(Selected(), std::vector<int>{4});
    EXPECT_EQ(m_list.GetSelectionMark(), 4);
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(m_list.GetCheck(i, kOn), 0) << i;
    EXPECT_EQ(m_list.GetCheck(4, kOn), 1);
    ASSERT_EQ(m_parent.heard.size(), 1u);
    EXPECT_EQ(m_parent.heard[0].item, 4);
    EXPECT_EQ(m_parent.heard[0].id, int(kOn));
    EXPECT_EQ(m_parent.heard[0].state, 1u);
    // The notification carries the item data, 100 + 4, so the parent can identify the row without
    // asking the list.
    EXPECT_EQ(m_parent.heard[0].data, 104);
}

TEST_F(CheckListTest, ABoxClickOnASelectedRowSetsEveryChangeableSelectedRow)
{
    ThreeColumns();
    // States 0 and 1 can be changed by a click; 3 is greyed and 4 hidden, and both keep their
    // value.
    const int states[] = {0, 1, 3, 4, 0, 0};
    for (int i = 0; i < 6; ++i)
        m_list.AddItem().Check(kOn, states[i]).Data(i);
    m_list.SetItemText(5, kOn, L"text"); // not a check cell: left alone
    Select({0, 1, 2, 3, 5});
    // The clicked row decides the new state for all rows. Row 1 is already checked, yet it is set
    // and reported again, which is why two notifications are expected below.
    Click(CellCentre(0, 1)); // unchecked: everything becomes checked
    EXPECT_EQ(m_list.GetCheck(0, kOn), 1);
    EXPECT_EQ(m_list.GetCheck(1, kOn), 1);
    EXPECT_EQ(m_list.GetCheck(2, kOn), 3) << "greyed stays";
    EXPECT_EQ(m_list.GetCheck(3, kOn), 4) << "hidden stays";
    EXPECT_EQ(m_list.GetCheck(4, kOn), 0) << "not selected";
    EXPECT_EQ(std::wstring(m_list.GetItemText(5, kOn)), L"text");
    ASSERT_EQ(m_parent.heard.size(), 2u);
    EXPECT_EQ(m_parent.heard[0].item, 0);
    EXPECT_EQ(m_parent.heard[1].item, 1);
    EXPECT_EQ(Selected(), (std::vector<int>{0, 1, 2, 3, 5}));

    m_parent.heard.clear();
    // Row 1 now holds 1, so the same rule gives 0 for rows 0 and 1, again with one notification
    // each.
    Click(CellCentre(1, 1)); // checked: everything becomes unchecked
    EXPECT_EQ(m_list.GetCheck(0, kOn), 0);
    EXPECT_EQ(m_list.GetCheck(1, kOn), 0);
    EXPECT_EQ(m_parent.heard.size(), 2u);
}

TEST_F(CheckListTest, AGreyedBoxSelectsItsRowAndSendsNothing)
{
    ThreeColumns();
    m_list.AddItem().Check(kOn, 3);
    m_list.AddItem().Check(kOn, 0);
    Select({1});
    // The greyed box still acts as a click on its row: the selection moves from row 1 to row 0,
    // but no state changes.
    Click(CellCentre(0, 1));
    EXPECT_EQ(Selected(), std::vector<int>{0});
    EXPECT_EQ(m_list.GetCheck(0, kOn), 3);
    EXPECT_TRUE(m_parent.heard.empty());
    // Beside the box, in the same cell: an ordinary click.
    const CPoint centre = CellCentre(1, 1);
    // The box reaches half its side from the centre, so a full side to the right lands outside it
    // but still in the cell.
    Click(CPoint(centre.x + CChkListCtrl::kCheckSize, centre.y));
    EXPECT_EQ(m_list.GetCheck(1, kOn), 0);
    EXPECT_EQ(Selected(), std::vector<int>{1});
}

TEST_F(CheckListTest, EditableTextCellsAreEditedOverTheirCell)
{
    ThreeColumns();
    m_list.AddItem().Text(kName, L"old").Check(kOn, 0).Text(kNote, L"fixed");
    // Only the Name column was added with 1 as its last argument, which makes its texts editable.
    EXPECT_FALSE(m_list.EditLabel(0, kNote)) << "not editable";
    EXPECT_FALSE(m_list.EditLabel(0, kOn)) << "a check cell";
    EXPECT_FALSE(m_list.EditLabel(3, kName)) << "no such row";
    EXPECT_FALSE(m_list.EditLabel(0, 99)) << "no such column";
    ASSERT_TRUE(m_list.EditLabel(0, kName));
    CEdit* edit = m_list.GetEditControl();
    ASSERT_NE(edit, nullptr);
    int item = -1;
    UINT id = 0;
    EXPECT_TRUE(m_list.GetEditingInfo(&item, &id));
    EXPECT_EQ(item, 0);
    EXPECT_EQ(id, kName);
    CString text;
    edit->GetWindowText(text);
    EXPECT_EQ(std::wstring(text), L"old");
    // Pinned to the cell, 2 pixels taller at top and bottom, whatever is asked.
    RECT cell{};
    m_list.GetSubItemRect(0, 0, LVIR_BOUNDS, cell);
    // The edit control overrides the requested position and size and stays on its cell.
    edit->SetWindowPos(nullptr, 200, 100, 10, 10, SWP_NOZORDER);
    CRect placed;
    edit->GetWindowRect(&placed);
    m_list.ScreenToClient(&placed);
    // The right edge comes from the column width of 100, because the bounds of column 0 span the
    // whole row.
    EXPECT_EQ(placed, CRect(cell.left, cell.top - 2, cell.left + 100, cell.bottom + 2));

    edit->SetWindowText(L"new");
    MSG enter{edit->m_hWnd, WM_KEYDOWN, VK_RETURN, 0, 0, {0, 0}};
    // FALSE means the key was not swallowed. The test has no message loop to pass it on, so it
    // sends the key itself on the next line.
    EXPECT_FALSE(m_list.GetEditControl()->PreTranslateMessage(&enter));
    edit->SendMessage(WM_KEYDOWN, VK_RETURN, 0);
    EXPECT_EQ(std::wstring(m_list.GetItemText(0, kName)), L"new");
    EXPECT_FALSE(m_list.GetEditingInfo(nullptr, nullptr));
    EXPECT_EQ(m_list.GetEditControl(), nullptr);

    // Stopping a list that holds its own data discards the edit.
    ASSERT_TRUE(m_list.EditLabel(0, kName));
    m_list.GetEditControl()->SetWindowText(L"dropped");
    // StopEditing succeeds although the new text is thrown away; the cell keeps "new" from the
    // earlier edit.
    EXPECT_TRUE(m_list.StopEditing());
    EXPECT_EQ(std::wstring(m_list.GetItemText(0, kName)), L"new");
    EXPECT_EQ(m_list.GetEditControl(), nullptr);
}

TEST_F(VirtualListTest, AFailedSaveKeepsTheEditOpen)
{
    ThreeColumns();
    Rows(3);
    ASSERT_TRUE(m_list.EditLabel(1, kName));
    CEdit* edit = m_list.GetEditControl();
    ASSERT_NE(edit, nullptr);
    edit->SetWindowText(L"renamed");
    m_list.refuseSaves = true;
    MSG enter{edit->m_hWnd, WM_KEYDOWN, VK_RETURN, 0, 0, {0, 0}};
    // TRUE keeps Return from reaching the control, which would otherwise end the edit and lose the
    // text that was refused.
    EXPECT_TRUE(edit->PreTranslateMessage(&enter)) << "Return swallowed";
    // A click elsewhere in the list would end the edit, so it too is dropped while the text cannot
    // be saved.
    Click(CellCentre(2, 1));
    EXPECT_EQ(m_list.states[2], 0) << "the click is swallowed too";
    EXPECT_FALSE(m_list.StopEditing());
    EXPECT_NE(m_list.GetEditControl(), nullptr);
    EXPECT_TRUE(m_list.GetEditingInfo(nullptr, nullptr));

    m_list.refuseSaves = false;
    // The save already happens here, before the key reaches the control; the key sent afterwards
    // only closes the edit and must not save a second time.
    EXPECT_FALSE(edit->PreTranslateMessage(&enter));
    EXPECT_EQ(m_list.saved, std::vector<std::wstring>{L"renamed"});
    edit->SendMessage(WM_KEYDOWN, VK_RETURN, 0);
    EXPECT_EQ(m_list.saved.size(), 1u) << "saved once";
    EXPECT_EQ(m_list.GetEditControl(), nullptr);
}

TEST_F(VirtualListTest, OwnerDataTextsAndRedraws)
{
    ThreeColumns();
    Rows(4);
    m_list.states[2] = 1;
    EXPECT_EQ(std::wstring(m_list.CListCtrl::GetItemText(2, 0)), L"row 2");
    // The base class returns what the control is given to display for a check cell, while the
    // list's own GetItemText returns the state text.
    EXPECT_EQ(std::wstring(m_list.CListCtrl::GetItemText(2, 1)), L"H") << "a check cell's display text";
    EXPECT_EQ(m_list.GetCheck(2, kOn), 1);
    EXPECT_EQ(std::wstring(m_list.GetItemText(2, kOn)), L"##CHECK:1");
    // A short buffer gets what fits, terminated.
    wchar_t small[4] = {L'x', L'x', L'x', L'x'};
    LVITEMW asked{};
    asked.iSubItem = 0;
    asked.pszText = small;
    asked.cchTextMax = 4;
    m_list.SendMessage(LVM_GETITEMTEXTW, 3, reinterpret_cast<LPARAM>(&asked));
    EXPECT_EQ(std::wstring(small), L"row");

    // Setting up the list may already have caused updates, so the count starts from zero here.
    m_list.updates = 0;
    EXPECT_TRUE(m_list.SetCheck(0, kOn, 1));
    EXPECT_EQ(m_list.updates, 1) << "a single change redraws its item";
}

TEST_F(VirtualListTest, AClickOverManySelectedRowsRedrawsOnceAndPaintsOnlyVisibleRows)
{
    ThreeColumns();
    const int rows = 2000;
    Rows(rows);
    // Item -1 applies the state to all rows in one call.
    m_list.CListCtrl::SetItemState(-1, LVIS_SELECTED, LVIS_SELECTED);
    m_list.updates = 0;
    Click(CellCentre(0, 1));
    EXPECT_EQ(m_list.updates, 0) << "no item redrawn one by one";
    int checked = 0;
    for (int s : m_list.states)
        checked += s;
    // The rows all started at 0, so the sum equals the row count just when each of them became 1.
    // The parent still hears of every row, though the redraw is shared.
    EXPECT_EQ(checked, rows);
    EXPECT_EQ(m_parent.heard.size(), size_t(rows));

    // Forgets the rows asked for during the click, so the set holds just what painting needs.
    m_list.rowsAsked.clear();
    Picture picture(m_parent.m_hWnd);
    const int perPage = m_list.GetCountPerPage();
    ASSERT_GT(perPage, 0);
    ASSERT_FALSE(m_list.rowsAsked.empty());
    // The set is ordered, so its last element is the highest row asked for. The page count covers
    // rows that fit completely; with 10 of them, rows 0 to 9 fit and row 10 may show in part.
    EXPECT_LE(*m_list.rowsAsked.rbegin(), perPage) << "only the rows that show are asked";
}

TEST_F(CheckListTest, RowsShowTheirBoxesAndTheSelection)
{
    ThreeColumns();
    m_list.AddItem().Text(kName, L"one").Check(kOn, 1);
    m_list.AddItem().Text(kName, L"two").Check(kOn, 0);
    m_list.AddItem().Text(kName, L"three").Check(kOn, 5); // hidden
    // The list needs the focus before the picture is taken, since a selected row is drawn in the
    // highlight colour checked below for a focused list.
    m_list.SetFocus();
    Select({0});
    Picture picture(m_parent.m_hWnd);
    const COLORREF ink = GetSysColor(COLOR_WINDOWTEXT);
    // Works out where a row's box is drawn: a square of kCheckSize centred in the 40 pixel column,
    // with halves rounded down. A side of 13, for example, would start (40 - 13) / 2 = 13 pixels
    // from the cell's left edge.
    auto box = [&](int item) {
        RECT cell{};
        m_list.GetSubItemRect(item, 1, LVIR_BOUNDS, cell);
        const int side = CChkListCtrl::kCheckSize;
        const LONG left = cell.left + (40 - side) / 2, top = cell.top + (cell.bottom - cell.top - side) / 2;
        return RECT{left, top, left + side, top + side};
    };
    // Checked: frame and cross on the highlight; unchecked: only the frame; hidden: nothing.
    const CPoint centre0 = CellCentre(0, 1), centre1 = CellCentre(1, 1);
    EXPECT_EQ(picture.At(centre0.x, centre0.y), ink) << "the cross passes the centre";
    EXPECT_EQ(picture.At(centre1.x, centre1.y), GetSysColor(COLOR_WINDOW));
    EXPECT_EQ(picture.At(box(1).left, centre1.y), ink) << "the frame";
    EXPECT_EQ(picture.Count(box(2), ink), 0);
    // Both boxes have the same frame, so the extra ink in row 0 comes from the cross.
    EXPECT_GT(picture.Count(box(0), ink), picture.Count(box(1), ink));
    // The focused selected row in the highlight, the others in the window colour.
    RECT row0{}, row1{};
    m_list.GetSubItemRect(0, 2, LVIR_BOUNDS, row0);
    m_list.GetSubItemRect(1, 2, LVIR_BOUNDS, row1);
    // The Note cells hold no text, so a point in them shows the plain background of the row.
    EXPECT_EQ(picture.At(row0.left + 40, row0.top + 3), GetSysColor(COLOR_HIGHLIGHT));
    EXPECT_EQ(picture.At(row1.left + 40, row1.top + 3), GetSysColor(COLOR_WINDOW));
}

TEST_F(CheckListTest, GridLinesLeaveAButtonFaceLineAtEachCellsEdge)
{
    ThreeColumns();
    m_list.SetGridLines(true);
    m_list.AddItem().Text(kName, L"a");
    Picture picture(m_parent.m_hWnd);
    RECT cell{};
    m_list.GetSubItemRect(0, 2, LVIR_BOUNDS, cell);
    const COLORREF face = GetSysColor(COLOR_BTNFACE), window = GetSysColor(COLOR_WINDOW);
    // If the system gave both colours the same value, the checks below could not tell a line from
    // the background.
    ASSERT_NE(face, window);
    // One pixel left of the Note cell is the last pixel of the On cell, where its line is drawn.
    EXPECT_EQ(picture.At(cell.left - 1, cell.top + 3), face) << "the right edge of the cell before";
    EXPECT_EQ(picture.At(cell.left + 10, cell.bottom - 1), face) << "the bottom edge";
    EXPECT_EQ(picture.At(cell.left + 10, cell.top + 3), window);
}

TEST_F(CheckListTest, AnEmptyListShowsItsTextCentredAcrossTheColumns)
{
    ThreeColumns(); // 100 + 40 + 80 pixels
    m_list.SetEmptyText(L"Nothing here");
    Picture picture(m_parent.m_hWnd);
    const COLORREF ink = GetSysColor(COLOR_WINDOWTEXT);
    RECT header{};
    ::GetWindowRect(reinterpret_cast<HWND>(m_list.SendMessage(LVM_GETHEADER)), &header);
    // The header rectangle is in screen coordinates, so just its height is used; the scan starts
    // below the header and its column titles.
    const int top = header.bottom - header.top;
    // The starting values lie outside the scanned area, so right stays at -1 if no ink is found,
    // and the first pixel found replaces them all.
    int left = 1000, right = -1, first = 1000;
    for (int y = top; y < 100; ++y)
        for (int x = 0; x < 380; ++x)
            if (picture.At(x, y) == ink) {
                left = std::min(left, x);
                right = std::max(right, x);
                first = std::min(first, y);
            }
    ASSERT_GE(right, 0) << "the text shows below the header";
    EXPECT_LT(first, top + 6) << "at the top of the area";
    // Glyph bearings make the ink a little uneven; the client area would centre near 190.
    EXPECT_NEAR((left + right + 1) / 2.0, 110.0, 4.0) << "centred across 220 pixels of columns";
    // Once there are rows, no empty text.
    m_list.AddItem();
    m_list.Invalidate();
    // The first picture is a snapshot from before the row was added, so a second one is needed.
    Picture after(m_parent.m_hWnd);
    EXPECT_EQ(after.Count(RECT{left, first, right + 1, first + 4}, ink), 0);
}
