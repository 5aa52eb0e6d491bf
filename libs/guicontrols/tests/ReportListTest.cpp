// The report list: the sort arrow its painter puts in the header, the comparison by column
// kind, sorting by header clicks, column widths, header tooltips, scrolling, flag toggles
// over the selection, in-place editing with the parent's refusals, Tab, and rows drawn into
// a raster and read back.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "GuiTestSupport.h"
#include "guicontrols/input/MEditInOtherControl.h"
#include "guicontrols/lists/MCtrlReport.h"
#include "platform/win/CodePage.h"
#include "platform/win/dialogs/Dialog.h"
#include "platform/win/gdi/Gdi.h"
#include "platform/win/system/SystemFacts.h"
#include "platform/win/window/Input.h"

namespace {

using guitest::Raster;

// What the parent heard from the report.
struct Heard {
    // Kept as int although NMHDR holds it unsigned, so the tests cast the LVN_ and HDN_ constants
    // to int before comparing.
    int code;
    int item;
    int column;
    // The uChanged mask tells the kinds of item change apart: LVIF_IMAGE comes with a flag click,
    // LVIF_TEXT with an edit. It stays 0 for other notifications.
    UINT changed;
    bool last;                // the batch record's last flag, when there is one
    std::vector<int> indices; // the batch record's items so far
    // Empty when the notification carried no text pointer, which keeps "no text" apart from an
    // empty text.
    std::optional<std::wstring> text;
};

// A framework window as the report's parent (so that notifications are reflected), which
// records what it hears and answers through `answer`.
class ReportParent : public CWnd {
public:
    // In order of arrival. Adding and selecting rows can notify as well, so tests clear this right
    // before the action they look at.
    std::vector<Heard> heard;
    // The value returned goes back to the sender; for LVN_ITEMCHANGING and LVN_BEGINLABELEDITW
    // non-zero means refusal. Without a function the answer is 0, which accepts.
    std::function<LRESULT(const Heard&)> answer;
    // OnNotify drops everything that does not come from this window. While it is null nothing is
    // recorded.
    HWND reportWindow = nullptr;
    std::vector<MSG> scrolls; // WM_VSCROLL heard
    std::vector<WPARAM> commands; // WM_COMMAND heard

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        // Messages are noted first and then passed on unchanged, so listening does not alter how
        // they are handled.
        if (message == WM_VSCROLL)
            scrolls.push_back(MSG{m_hWnd, message, wParam, lParam, 0, {0, 0}});
        if (message == WM_COMMAND)
            commands.push_back(wParam);
        return CWnd::WindowProc(message, wParam, lParam);
    }
    BOOL OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* result) override
    {
        // The base class goes first because it reflects the notification to the report. What the
        // report handles completely ends here, so `heard` holds just what the report lets through
        // to its parent.
        if (CWnd::OnNotify(wParam, lParam, result))
            return TRUE;
        const auto* nm = reinterpret_cast<const NMHDR*>(lParam);
        // Custom draw comes with every repaint, in numbers a test cannot predict, and would spoil
        // the exact sequences compared below.
        if (nm->hwndFrom != reportWindow || nm->code == UINT(NM_CUSTOMDRAW))
            return FALSE;
        Heard h{int(nm->code), -1, -1, 0, false, {}, std::nullopt};
        if (nm->code == UINT(LVN_ITEMCHANGING) || nm->code == UINT(LVN_ITEMCHANGED)) {
            const auto* lv = reinterpret_cast<const NMLISTVIEW*>(lParam);
            h.item = lv->iItem;
            h.column = lv->iSubItem;
            h.changed = lv->uChanged;
            // For other changes lParam is the list item's own data, so the cast to the batch
            // record is allowed only after the mask has been checked.
            if (lv->lParam && lv->uChanged == LVIF_IMAGE) {
                const auto* changes = reinterpret_cast<const MCtrlReportChanges*>(lv->lParam);
                h.last = changes->IS_LAST();
                // The list is copied, because the record belongs to the sender and the tests look
                // at it after the notification is over.
                h.indices = changes->GET_INDEX_LIST();
            }
        } else if (nm->code == UINT(LVN_BEGINLABELEDITW) || nm->code == UINT(LVN_ENDLABELEDITW)) {
            const auto* info = reinterpret_cast<const NMLVDISPINFOW*>(lParam);
            h.item = info->item.iItem;
            h.column = info->item.iSubItem;
            if (info->item.pszText)
                h.text = info->item.pszText;
        } else if (nm->code == UINT(HDN_ITEMCLICKW)) {
            h.item = reinterpret_cast<const NMHEADERW*>(lParam)->iItem;
        }
        // Recorded before `answer` runs, so a refused request is in the list too.
        heard.push_back(h);
        *result = answer ? answer(h) : 0;
        return TRUE;
    }
};

// Tests that need a second list under the same parent use the next id, 301.
constexpr UINT kReportId = 300;

// A report that shows its tooltip control and answers the text of a tool over its own
// window with a fresh text each time it is asked.
class TipReport : public MCtrlReport {
public:
    // Opens the protected tooltip member to the tests.
    CToolTipCtrl& Tip() { return m_headerTooltip; }
    // The running number becomes part of the text, so the text on show tells how often the owner
    // has been asked.
    int asked = 0;

protected:
    BOOL OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* result) override
    {
        // Every WM_NOTIFY record begins with an NMHDR, so hdr.code can be read through this type.
        // The other fields count only once the code has matched.
        auto* info = reinterpret_cast<NMTTDISPINFOW*>(lParam);
        if (info->hdr.code == UINT(TTN_GETDISPINFOW)) {
            // 80 is the length of szText in NMTTDISPINFOW.
            swprintf(info->szText, 80, L"tip %d", ++asked);
            *result = 0;
            return TRUE;
        }
        return MCtrlReport::OnNotify(wParam, lParam, result);
    }
};

class ReportTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_parent.CreateEx(0, nullptr, L"", WS_OVERLAPPED | WS_VISIBLE, CRect(0, 0, 500, 400), nullptr, 0));
        ASSERT_TRUE(m_report.Create(WS_CHILD | WS_VISIBLE | LVS_REPORT | LVS_SHOWSELALWAYS, CRect(0, 0, 480, 380),
                                    &m_parent, kReportId));
        m_report.INIT(nullptr);
        // Set last, so that notifications from creating and initialising the report are not
        // recorded.
        m_parent.reportWindow = m_report.m_hWnd;
    }
    void TearDown() override
    {
        // The windows go child first, while both C++ objects still exist.
        m_report.DestroyWindow();
        m_parent.DestroyWindow();
        Pump();
    }
    static void Pump() { guitest::PumpMessages(); }
    // Rows of the texts in column 0 and the numbers in column 1.
    void AddRows(const std::vector<std::pair<const wchar_t*, const wchar_t*>>& rows)
    {
        // Each row gets exactly two cells, whatever the number of columns; tests with a third
        // column add its cells themselves.
        for (const auto& [a, b] : rows) {
            MCtrlReportRow* row = m_report.ADD_ROW(nullptr, true);
            row->ADD_CELL(a, false);
            row->ADD_CELL(b, false);
        }
    }
    std::vector<std::wstring> Column(int column)
    {
        // Reads the rows in the order the list shows them, so the result is the outcome of a sort
        // or a move.
        std::vector<std::wstring> out;
        for (int i = 0; i < m_report.GetItemCount(); ++i)
            out.push_back(m_report.GET_CELL(i, column)->GetText().C_STR());
        return out;
    }
    void ClickHeader(int column)
    {
        // The report gets the notification its header child would send, so no mouse input or
        // header tracking is involved.
        NMHEADERW nm{};
        nm.hdr.hwndFrom = reinterpret_cast<HWND>(m_report.SendMessage(LVM_GETHEADER));
        nm.hdr.code = HDN_ITEMCLICKW;
        nm.iItem = column;
        m_report.SendMessage(WM_NOTIFY, 0, reinterpret_cast<LPARAM>(&nm));
    }
    // A click at the centre of the cell.
    void Click(int item, int column, UINT keys = 0)
    {
        RECT r{};
        ASSERT_TRUE(m_report.GetSubItemRect(item, column, LVIR_BOUNDS, r));
        // For column 0, LVIR_BOUNDS gives the whole row. With three columns of 80 the centre would
        // be at 120, inside column 1; cut to the column's width it is at 40.
        if (column == 0)
            r.right = r.left + m_report.GetColumnWidth(0);
        m_report.SendMessage(WM_LBUTTONDOWN, keys, MAKELPARAM((r.left + r.right) / 2, (r.top + r.bottom) / 2));
    }
    void Choose(int item)
    {
        // Sets the state of this item alone; rows selected earlier in a multiple selection stay
        // selected.
        m_report.SetItemState(item, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
    }
    MEditInOtherControl* Editor()
    {
        // The editor is the report's child with id 10. FromHandlePermanent makes no temporary
        // wrapper, so the cast sees the real object, and the result is null while no edit is open.
        // Tests ask again after each edit, since an earlier pointer may be stale.
        return dynamic_cast<MEditInOtherControl*>(CWnd::FromHandlePermanent(::GetDlgItem(m_report.m_hWnd, 10)));
    }
    std::vector<int> Codes() const
    {
        std::vector<int> codes;
        for (const Heard& h : m_parent.heard)
            codes.push_back(h.code);
        return codes;
    }

    // A mouse move as the message loop hands it over: first to PreTranslateMessage (which
    // relays it to the tooltip), then to the window.
    void MoveMouse(HWND window, int x, int y)
    {
        MSG msg{window, WM_MOUSEMOVE, 0, MAKELPARAM(x, y), 0, {x, y}};
        // The tooltip gets its mouse input only through this call; the message sent afterwards
        // reaches just the window's own handler.
        m_report.PreTranslateMessage(&msg);
        ::SendMessageW(window, WM_MOUSEMOVE, 0, msg.lParam);
    }
    std::wstring TipText()
    {
        // While a tip is showing, the tooltip's window text is the text on display.
        CString text;
        m_report.Tip().GetWindowText(text);
        return text.GetString();
    }
    // The id of the tool the tip shows, 0 when none.
    UINT_PTR CurrentTool()
    {
        // cbSize has to be set before the message is sent. The header tools are numbered from 1,
        // column 0 having tool 1, which leaves 0 free to mean that no tool is current.
        TOOLINFOW info{};
        info.cbSize = sizeof info;
        return m_report.Tip().SendMessage(TTM_GETCURRENTTOOLW, 0, reinterpret_cast<LPARAM>(&info)) ? info.uId : 0;
    }

    ReportParent m_parent;
    TipReport m_report;
};

// The direction is set by the derived lists' sorting; here it is set directly.
class SortedList : public CListCtrlPaint {
public:
    void SetAscending(bool up) { m_ascending = up; }
};

// The bounding box of the sort arrow's two colours inside a box, with the count of arrow
// pixels on its top and bottom rows; empty when there are none.
struct ArrowInk {
    // Half-open like other RECTs: right and bottom lie one past the last ink pixel, so the
    // differences are the arrow's width and height.
    RECT box{0, 0, 0, 0};
    int top = 0, bottom = 0;
};

// Both shades count wherever they occur, so a caller must keep other parts drawn in them, such as
// item edges, out of `within`.
ArrowInk FindArrow(Raster& raster, const RECT& within)
{
    const COLORREF light = GetSysColor(COLOR_BTNHIGHLIGHT), dark = GetSysColor(COLOR_BTNSHADOW);
    auto ink = [&](int x, int y) { return raster.At(x, y) == light || raster.At(x, y) == dark; };
    ArrowInk found;
    bool any = false;
    for (int y = within.top; y < within.bottom; ++y)
        for (int x = within.left; x < within.right; ++x)
            if (ink(x, y)) {
                // The first ink pixel starts the box. Taking the minimum with the zero box instead
                // would pin its left and top edges to 0.
                found.box = any ? RECT{std::min(found.box.left, LONG(x)), std::min(found.box.top, LONG(y)),
                                       std::max(found.box.right, LONG(x + 1)), std::max(found.box.bottom, LONG(y + 1))}
                                : RECT{x, y, x + 1, y + 1};
                any = true;
            }
    // The box is final only after the first pass, so the ink on its top and bottom rows is counted
    // in a second one.
    for (int x = found.box.left; any && x < found.box.right; ++x) {
        found.top += ink(x, found.box.top);
        found.bottom += ink(x, found.box.bottom - 1);
    }
    return found;
}

} // namespace

TEST(ReportCompare, CellsCompareByTheColumnKind)
{
    struct Case {
        unsigned long kind;
        const wchar_t *a, *b;
        int order;
    } cases[] = {
        {0, L"x2", L"x10", 1},   // both numbers 0: text, '2' after '1'
        {0, L"2", L"10", -1},    // numbers
        {0, L"0", L"abc", -1},   // one number 0: text
        {0, L"B", L"a", 1},      // A-Z folded
        {0, L"abc", L"ABC", 0},
        {0, L"ab", L"abc", -1},  // a prefix first
        {0, L"\u00C4", L"\u00E4", -1}, // only A-Z fold
        {2, L"2.5", L"10", -1},
        {2, L"1.5", L"1.25", 1},
        {4, L"7", L"-3", 1},
        {4, L"12", L"12abc", 0},
        {7, L"2", L"10", -1},    // an unknown kind as text
        {5, L"b", L"a", 1},
        {6, L"a", L"a", 0},
    };
    // A pair tells the rules apart when they disagree: "2" against "10" is -1 as numbers but would
    // be 1 as texts, and "12abc" equals "12" for kind 4 because its number ends at the letters.
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.kind << " " << hvn::win::WideToUtf8(c.a) << " "
                                        << hvn::win::WideToUtf8(c.b));
        MCtrlReportCell a, b;
        a.SetText(c.a);
        b.SetText(c.b);
        EXPECT_EQ(a.Compare(b, c.kind), c.order);
        // Exchanging the cells must give the opposite sign, otherwise the order of sorted rows
        // would depend on where they started.
        EXPECT_EQ(b.Compare(a, c.kind), -c.order);
    }
    MCtrlReportCell off, on, low, high;
    // `on` stays as it was made and still compares after `off`, so a new cell's flag counts as
    // set, and a cleared flag sorts first.
    off.SetFlag(false);
    low.SetImage(1);
    high.SetImage(4);
    EXPECT_EQ(off.Compare(on, MCtrlReportColumn::CHECK), -1);
    EXPECT_EQ(high.Compare(low, MCtrlReportColumn::IMAGE), 1);

    // A row without the cell compares as an empty text.
    MCtrlReportRow empty, full;
    full.ADD_CELL(L"a", false);
    EXPECT_EQ(MCtrlReportCell::CompareRowCells(&empty, &full, 0, 0), -1);
    // Neither row has a cell in column 3, so two empty texts are compared and are equal.
    EXPECT_EQ(MCtrlReportCell::CompareRowCells(&empty, &empty, 3, 0), 0);
    EXPECT_EQ(ICtrlReportRowComparator().Compare(&full, &empty, 0, 0, nullptr), 1);
}

TEST_F(ReportTest, HeaderClicksSortAscendingThenDescendingAndAnotherColumnAscending)
{
    m_report.ADD_COLUMN(L"Name", 80, false, LVCFMT_LEFT);
    // As integers the counts sort -1, 2, 10. Column 0 keeps its initial kind and sorts as text
    // without regard to case, which puts "C" after "b".
    m_report.ADD_COLUMN(L"Count", 60, false, LVCFMT_RIGHT)->SET_TYPE(MCtrlReportColumn::INTEGER);
    AddRows({{L"b", L"10"}, {L"C", L"2"}, {L"a", L"-1"}});
    // The address is kept to show that sorting moves the row objects and does not copy their
    // contents.
    MCtrlReportRow* first = m_report.GET_ROW(0);
    Choose(0);
    m_parent.heard.clear();

    ClickHeader(1);
    EXPECT_EQ(Column(1), (std::vector<std::wstring>{L"-1", L"2", L"10"}));
    EXPECT_TRUE(m_report.GetSortOrder());
    // Row "b" with 10 was selected at index 0 and ends at index 2, taking its selected state
    // along.
    EXPECT_EQ(m_report.GetItemState(2, LVIS_SELECTED), UINT(LVIS_SELECTED)) << "the selection moves with its row";
    EXPECT_EQ(m_report.GET_ROW(2), first);
    ClickHeader(1);
    EXPECT_EQ(Column(1), (std::vector<std::wstring>{L"10", L"2", L"-1"}));
    EXPECT_FALSE(m_report.GetSortOrder());
    // The last sort was descending. A click on another column starts ascending again instead of
    // turning the direction round.
    ClickHeader(0);
    EXPECT_EQ(Column(0), (std::vector<std::wstring>{L"a", L"b", L"C"}));
    EXPECT_TRUE(m_report.GetSortOrder());
    EXPECT_EQ(m_report.GetSortColumn(), 0u);

    // Three clicks, three notifications: the exact count also shows that the sort reports no item
    // changes to the parent while it moves the selection.
    ASSERT_EQ(m_parent.heard.size(), 3u) << "every click goes on to the parent";
    EXPECT_EQ(m_parent.heard[2].code, int(HDN_ITEMCLICKW));
    EXPECT_EQ(m_parent.heard[2].item, 0);

    // Not sortable: the click still reaches the parent, the rows stay.
    m_report.MakeSortable(false);
    // Had this second click on column 0 sorted, the direction would have turned and the rows would
    // read C, b, a.
    ClickHeader(0);
    EXPECT_EQ(Column(0), (std::vector<std::wstring>{L"a", L"b", L"C"}));
    EXPECT_EQ(m_parent.heard.size(), 4u);

    // A compare function of the caller's.
    m_report.MakeSortable(true);
    // The function returns the negated text order, so an ascending sort shows the rows backwards:
    // C, b, a.
    m_report.SetCompareFunction([](const MCtrlReportRow* a, const MCtrlReportRow* b, int, unsigned long) {
        return -a->GET_CELL(0)->Compare(*b->GET_CELL(0), 0);
    });
    m_report.SORT(0, true);
    EXPECT_EQ(Column(0), (std::vector<std::wstring>{L"C", L"b", L"a"}));
}

TEST_F(ReportTest, ColumnsRefuseToBeNarrowerThanAddedAndSelectionModes)
{
    // The width given here is also the column's lower limit: 30 is refused and leaves 50, while 90
    // is accepted.
    m_report.ADD_COLUMN(L"Name", 50, false, LVCFMT_LEFT);
    m_report.SetColumnWidth(0, 30);
    EXPECT_EQ(m_report.GetColumnWidth(0), 50);
    m_report.SetColumnWidth(0, 90);
    EXPECT_EQ(m_report.GetColumnWidth(0), 90);

    m_report.EnableMultipleSelection(false);
    EXPECT_TRUE(m_report.GetStyle() & LVS_SINGLESEL);
    m_report.EnableMultipleSelection(true);
    EXPECT_FALSE(m_report.GetStyle() & LVS_SINGLESEL);

    AddRows({{L"a", L""}, {L"b", L""}, {L"c", L""}});
    m_report.SelectAll();
    EXPECT_EQ(m_report.GetSelectedCount(), 3u);
    // With three rows selected there is no single current one, and the result is -1.
    EXPECT_EQ(m_report.GetCurSel(), -1);
    // Replaces the whole selection; without that GetCurSel would not give a single row.
    m_report.SelectSingleItem(2);
    EXPECT_EQ(m_report.GetCurSel(), 2);
    MCtrlReportRow* row = m_report.GET_ROW(2);
    m_report.SwapRows(2, 0);
    EXPECT_EQ(m_report.GET_ROW(0), row);
    EXPECT_EQ(m_report.GetCurSel(), 0) << "the selection went with the row";
    // Valid indices here are 0 to 2, so 3 is the first one outside and the call must leave both
    // rows alone.
    m_report.SwapRows(0, 3); // the item count: nothing
    EXPECT_EQ(m_report.GET_ROW(0), row);
}

TEST_F(ReportTest, AFlagClickOverTheSelectionAsksEveryRowThenChangesTheAccepted)
{
    m_report.ADD_COLUMN(L"Name", 80, false, LVCFMT_LEFT);
    m_report.ADD_COLUMN(L"On", 40, true, false, -1, -1, LVCFMT_LEFT)->SET_TYPE(MCtrlReportColumn::CHECK);
    AddRows({{L"a", L""}, {L"b", L""}, {L"c", L""}, {L"d", L""}});
    // Only row 2 starts with its flag set. It stays outside the selection, so its value shows
    // whether a batch reaches too far.
    for (int i = 0; i < 4; ++i)
        m_report.GET_CELL(i, 1)->SetFlag(i == 2);
    for (int i : {0, 1, 3})
        m_report.SetItemState(i, LVIS_SELECTED, LVIS_SELECTED);
    // Selecting the rows has already notified the parent; without this the sequence below would
    // not start with the click.
    m_parent.heard.clear();

    // Row 1 belongs to the selection 0, 1, 3 and its flag is clear, so all three rows are to be
    // set.
    Click(1, 1);
    const int changing = int(LVN_ITEMCHANGING), changed = int(LVN_ITEMCHANGED);
    // All questions come before the first change, so a parent can still refuse a row while every
    // flag has its old value.
    ASSERT_EQ(Codes(), (std::vector<int>{changing, changing, changing, changed, changed, changed}));
    const auto& h = m_parent.heard;
    EXPECT_FALSE(h[0].last);
    EXPECT_TRUE(h[2].last) << "asking the list's last item";
    // The record lists all accepted rows from the first change on, whereas its last flag is set
    // only with the final one.
    EXPECT_EQ(h[3].indices, (std::vector<int>{0, 1, 3}));
    EXPECT_FALSE(h[3].last);
    EXPECT_FALSE(h[4].last);
    EXPECT_TRUE(h[5].last);
    EXPECT_EQ(h[5].item, 3);
    EXPECT_EQ(h[5].column, 1);
    for (int i : {0, 1, 3})
        EXPECT_TRUE(m_report.GET_CELL(i, 1)->GetFlag());
    EXPECT_TRUE(m_report.GET_CELL(2, 1)->GetFlag()) << "not selected, not touched";

    // A refused row is left out; the others get the opposite of the clicked one.
    m_parent.heard.clear();
    // Refuses row 1 alone; a zero answer accepts the other rows.
    m_parent.answer = [](const Heard& heard) { return LRESULT(heard.code == int(LVN_ITEMCHANGING) && heard.item == 1); };
    // Row 3 has its flag set, so the new value is clear. Rows 0 and 3 take it, and row 1 keeps its
    // set flag.
    Click(3, 1);
    ASSERT_EQ(Codes(), (std::vector<int>{changing, changing, changing, changed, changed}));
    EXPECT_EQ(h[3].indices, (std::vector<int>{0, 3}));
    EXPECT_TRUE(h[4].last);
    EXPECT_FALSE(m_report.GET_CELL(0, 1)->GetFlag());
    EXPECT_TRUE(m_report.GET_CELL(1, 1)->GetFlag());
    EXPECT_FALSE(m_report.GET_CELL(3, 1)->GetFlag());

    // An unselected row: only that one.
    m_parent.heard.clear();
    m_parent.answer = nullptr;
    // Rows 0, 1 and 3 are still selected, but the click lies outside them, so one question and one
    // change are all that follows.
    Click(2, 1);
    ASSERT_EQ(Codes(), (std::vector<int>{changing, changed}));
    EXPECT_FALSE(m_report.GET_CELL(2, 1)->GetFlag());

    // A cell without editing, and a point below the last row: nothing at all.
    m_parent.heard.clear();
    // Switched off for this one cell; its column stays editable.
    m_report.GET_CELL(2, 1)->EnableEdit(false);
    Click(2, 1);
    m_report.SendMessage(WM_LBUTTONDOWN, 0, MAKELPARAM(20, 370));
    EXPECT_TRUE(m_parent.heard.empty());
    // A plain list view drops its selection on a click into the empty area. The count also shows
    // that the clicks on unselected row 2 did not select it.
    EXPECT_EQ(m_report.GetSelectedCount(), 3u) << "no deselection below the rows";
}

TEST_F(ReportTest, EditsAreOfferedToTheParentAndARefusedEndReopens)
{
    m_report.ADD_COLUMN(L"Name", 80, true, LVCFMT_LEFT);
    m_report.ADD_COLUMN(L"Fixed", 80, false, LVCFMT_LEFT);
    m_report.ADD_COLUMN(L"Size", 80, true, LVCFMT_LEFT)->SET_TYPE(MCtrlReportColumn::REAL);
    m_report.AccessColumn(2)->SetPrecision(2);
    AddRows({{L"a", L"x"}, {L"b", L"y"}});
    // AddRows fills two columns, so the cells of the third are added here.
    m_report.GET_ROW(0)->ADD_CELL(L"1", false);
    m_report.GET_ROW(1)->ADD_CELL(L"2", false);

    // Refused before it opens: no editor.
    m_parent.answer = [](const Heard& h) { return LRESULT(h.code == int(LVN_BEGINLABELEDITW)); };
    Choose(0);
    m_parent.heard.clear();
    Click(0, 0);
    EXPECT_EQ(Editor(), nullptr);
    EXPECT_FALSE(m_report.IsEditing());
    // The last entry is checked rather than the number of entries, since other notifications may
    // come before the request to edit.
    ASSERT_FALSE(m_parent.heard.empty());
    EXPECT_EQ(m_parent.heard.back().code, int(LVN_BEGINLABELEDITW));
    EXPECT_EQ(m_parent.heard.back().text, std::optional<std::wstring>(L"a"));

    // Opened, changed, ended by Enter, refused: the old text stays and the edit reopens.
    m_parent.answer = [](const Heard& h) {
        // The mask limits the refusal to text; refusing every LVN_ITEMCHANGING would block changes
        // of selection as well.
        return LRESULT(h.code == int(LVN_ITEMCHANGING) && h.changed == LVIF_TEXT);
    };
    Click(0, 0);
    MEditInOtherControl* editor = Editor();
    ASSERT_NE(editor, nullptr);
    EXPECT_TRUE(m_report.IsEditing());
    editor->SetWindowText(L"new");
    MSG enter{editor->m_hWnd, WM_KEYDOWN, VK_RETURN, 0, 0, {0, 0}};
    // The key is handed over directly because no message loop runs here to pass it through
    // PreTranslateMessage.
    editor->PreTranslateMessage(&enter);
    EXPECT_EQ(m_report.GET_CELL(0, 0)->GetText(), MString(L"a"));
    // Reopening works through a posted click, so the editor is there only after the queue has been
    // emptied, and it has to be looked up anew.
    Pump();
    editor = Editor();
    ASSERT_NE(editor, nullptr) << "the posted click opened the edit again";
    EXPECT_TRUE(m_report.IsEditing());

    // Cancelled: nothing reported, and editing is over with the editor's window.
    MSG escape{editor->m_hWnd, WM_KEYDOWN, VK_ESCAPE, 0, 0, {0, 0}};
    editor->PreTranslateMessage(&escape);
    Pump();
    EXPECT_EQ(Editor(), nullptr);
    EXPECT_FALSE(m_report.IsEditing());

    // Accepted: stored, then LVN_ITEMCHANGED.
    m_parent.answer = nullptr;
    // Only the notifications of the accepted edit shall be in the list when the order is checked.
    m_parent.heard.clear();
    Click(0, 0);
    ASSERT_NE(Editor(), nullptr);
    Editor()->SetWindowText(L"new");
    MSG tab{Editor()->m_hWnd, WM_KEYDOWN, VK_RETURN, 0, 0, {0, 0}};
    Editor()->PreTranslateMessage(&tab);
    Pump();
    EXPECT_EQ(m_report.GET_CELL(0, 0)->GetText(), MString(L"new"));
    // Offered, stored and reported; the parent answered 0, so the end reaches it too.
    const auto& h = m_parent.heard;
    // Finds the first text change with the given code. The positions in `heard` can then be
    // compared to prove the order: the question before the report.
    auto textChange = [&](int code) {
        return std::find_if(h.begin(), h.end(), [code](const Heard& x) {
            return x.code == code && x.changed == LVIF_TEXT;
        });
    };
    ASSERT_NE(textChange(int(LVN_ITEMCHANGED)), h.end());
    EXPECT_LT(textChange(int(LVN_ITEMCHANGING)), textChange(int(LVN_ITEMCHANGED)));
    // The end of the edit comes after the stored change, and it carries the new text.
    EXPECT_EQ(h.back().code, int(LVN_ENDLABELEDITW));
    EXPECT_EQ(h.back().text, std::optional<std::wstring>(L"new"));

    // Real numbers keep the separator they were typed with, at the column's precision.
    for (const auto& [typed, stored] : {std::pair{L"3,14159", L"3,14"}, std::pair{L"3.14159", L"3.14"},
                                        std::pair{L"", L""}}) {
        SCOPED_TRACE(hvn::win::WideToUtf8(typed));
        // The edits so far were in row 0, so row 1 is selected before its cell is clicked.
        Choose(1);
        Click(1, 2);
        ASSERT_NE(Editor(), nullptr);
        Editor()->SetWindowText(typed);
        MSG end{Editor()->m_hWnd, WM_KEYDOWN, VK_RETURN, 0, 0, {0, 0}};
        Editor()->PreTranslateMessage(&end);
        Pump();
        // Two decimals are kept, and an empty text stays empty instead of turning into a zero.
        EXPECT_EQ(m_report.GET_CELL(1, 2)->GetText(), MString(stored));
    }
}

// In a dialog the keys go through its key handling first: Enter and Escape in an open cell
// edit end or cancel that edit and press neither OK nor Cancel.
TEST_F(ReportTest, EnterAndEscapeInACellEditStayWithTheEditInsideADialog)
{
    m_report.ADD_COLUMN(L"Name", 80, true, LVCFMT_LEFT);
    AddRows({{L"a", L"x"}, {L"b", L"y"}});
    Choose(0);
    Click(0, 0);
    MEditInOtherControl* editor = Editor();
    ASSERT_NE(editor, nullptr);
    editor->SetWindowText(L"new");
    MSG enter{editor->m_hWnd, WM_KEYDOWN, VK_RETURN, 0, 0, {0, 0}};
    ::IsDialogMessageW(m_parent.m_hWnd, &enter);
    Pump();
    EXPECT_FALSE(m_report.IsEditing());
    // Enter stores "new"; the Escape below must leave that value and drop the later text.
    EXPECT_EQ(m_report.GET_CELL(0, 0)->GetText(), MString(L"new"));

    Click(0, 0);
    editor = Editor();
    ASSERT_NE(editor, nullptr);
    editor->SetWindowText(L"dropped");
    MSG escape{editor->m_hWnd, WM_KEYDOWN, VK_ESCAPE, 0, 0, {0, 0}};
    ::IsDialogMessageW(m_parent.m_hWnd, &escape);
    Pump();
    EXPECT_FALSE(m_report.IsEditing());
    EXPECT_EQ(m_report.GET_CELL(0, 0)->GetText(), MString(L"new"));
    // Other commands may arrive; only OK or Cancel would show that the dialog had taken the key.
    for (WPARAM command : m_parent.commands)
        EXPECT_TRUE(LOWORD(command) != IDOK && LOWORD(command) != IDCANCEL) << LOWORD(command);
}

TEST_F(ReportTest, TabMovesEditingToTheNextEditableColumn)
{
    m_report.ADD_COLUMN(L"Name", 80, true, LVCFMT_LEFT);
    m_report.ADD_COLUMN(L"Fixed", 80, false, LVCFMT_LEFT);
    m_report.ADD_COLUMN(L"Note", 80, true, LVCFMT_LEFT);
    AddRows({{L"a", L"x"}, {L"b", L"y"}});
    m_report.GET_ROW(0)->ADD_CELL(L"n0", false);
    m_report.GET_ROW(1)->ADD_CELL(L"n1", false);

    auto tab = [&](HWND to) {
        // The result tells whether the report used up the key, which is what the checks on `tab`
        // look at.
        MSG msg{to, WM_KEYDOWN, VK_TAB, 0, 0, {0, 0}};
        return m_report.PreTranslateMessage(&msg);
    };
    EXPECT_FALSE(tab(m_report.m_hWnd)) << "no selected row: the key goes on";
    Choose(1);
    // The key is aimed at the report itself here, with the focus on it and no edit open yet.
    m_report.SetFocus();
    EXPECT_TRUE(tab(m_report.m_hWnd));
    Pump();
    ASSERT_NE(Editor(), nullptr) << "column 0 of the selected row";
    m_parent.heard.clear();
    // Tab in the open editor: it goes without a report and the next editable column opens.
    EXPECT_TRUE(tab(Editor()->m_hWnd));
    // The old editor is gone at once, but the next one opens through the queue. Until the pump
    // runs no edit is open.
    EXPECT_EQ(Editor(), nullptr);
    EXPECT_FALSE(m_report.IsEditing());
    Pump();
    ASSERT_NE(Editor(), nullptr);
    // Column 1 is not editable and is passed over, so the text is that of row 1 in column 2.
    EXPECT_EQ(Editor()->ReadText(), CString(L"n1"));
    for (const Heard& h : m_parent.heard)
        EXPECT_NE(h.code, int(LVN_ENDLABELEDITW));
    // Column 2 is the last editable one. Tab does not go on to another row; the key is left to
    // whoever handles it next.
    EXPECT_FALSE(tab(Editor()->m_hWnd)) << "no editable column left";
}

TEST_F(ReportTest, ADrawnRowShowsItsCheckBoxArrowAndDarkenedSelection)
{
    // The columns are 30, 80 and 60 wide, so the cells lie at 0 to 30, 30 to 110 and 110 to 170.
    // The item rectangle and the pixels read below rely on this.
    m_report.ADD_COLUMN(L"On", 30, true, LVCFMT_LEFT)->SET_TYPE(MCtrlReportColumn::CHECK);
    MCtrlReportColumn* choice = m_report.ADD_COLUMN(L"Choice", 80, true, LVCFMT_LEFT);
    choice->SET_TYPE(MCtrlReportColumn::DROPDOWN);
    // No edit is open in this test, so the arrow shows only because of this setting.
    choice->ShowDropdownArrowAlways(true);
    m_report.ADD_COLUMN(L"Plain", 60, false, LVCFMT_LEFT);
    MCtrlReportRow* row = m_report.ADD_ROW(nullptr, true);
    row->ADD_CELL(true);
    row->ADD_CELL(L"", false);
    // The third cell is missing: it draws empty.
    row->SetBackgroundColor(RGB(200, 100, 50));

    const int height = 20;
    // The raster is 30 pixels wider than the item and starts in a colour that nothing else here
    // uses, so painting past x = 170 would show.
    Raster raster(200, height, RGB(1, 2, 3));
    DRAWITEMSTRUCT dis{};
    dis.CtlType = 102; // ODT_LISTVIEW
    dis.itemID = 0;
    dis.hDC = raster.Hdc();
    dis.rcItem = RECT{0, 0, 170, height};
    // Calls the owner-draw handler directly with a hand-made record, so the picture does not
    // depend on how the window itself is painted.
    m_report.DrawItem(&dis);
    const COLORREF rowColour = RGB(200, 100, 50);
    EXPECT_EQ(raster.At(150, 10), rowColour) << "the missing cell shows the row's colour";
    EXPECT_EQ(raster.At(185, 10), RGB(1, 2, 3)) << "nothing beyond the item";
    // The check box: a sunken frame (shadow on its top edge) with a mark inside.
    const int side = GetSystemMetrics(SM_CYMENUCHECK);
    EXPECT_EQ(raster.At(side / 2, 0), GetSysColor(COLOR_BTNSHADOW));
    bool mark = false;
    // Starts two pixels in from each side to leave out the sunken frame, so that a hit can only be
    // the mark.
    for (int y = 2; y < side - 2; ++y)
        for (int x = 2; x < side - 2; ++x)
            mark = mark || raster.At(x, y) == GetSysColor(COLOR_WINDOWTEXT);
    EXPECT_TRUE(mark);
    // The drop-down arrow against the choice cell's right edge.
    const int arrow = GetSystemMetrics(SM_CYVSCROLL);
    // The choice cell ends at 30 + 80 = 110. With one pixel left free and an arrow 17 pixels wide,
    // for example, the button starts at 110 - 1 - 17 = 92.
    const int arrowLeft = 110 - 1 - arrow;
    bool ink = false;
    for (int y = 1; y < height - 1; ++y)
        for (int x = arrowLeft; x < 109; ++x)
            ink = ink || raster.At(x, y) == GetSysColor(COLOR_BTNTEXT);
    EXPECT_TRUE(ink);
    // A point near the button's upper left corner is clear of the arrow and shows the button face.
    EXPECT_EQ(raster.At(arrowLeft + 3, 4), GetSysColor(COLOR_BTNFACE));

    // Selected while the report has the focus: the row's colour darkened by 30 %.
    Choose(0);
    // The focus is part of the condition: the item state alone does not say that the report has
    // it.
    m_report.SetFocus();
    dis.itemState = ODS_SELECTED;
    m_report.DrawItem(&dis);
    // Each channel is multiplied by 0.7: 200 gives 140, 100 gives 70 and 50 gives 35.
    EXPECT_EQ(raster.At(150, 10), RGB(140, 70, 35));
}

TEST_F(ReportTest, HeaderTooltipsCoverTheirColumnsAndFollowAResizedColumn)
{
    m_report.ADD_COLUMN(L"Name", 100, false, LVCFMT_LEFT);
    m_report.ADD_COLUMN(L"Size", 60, false, LVCFMT_LEFT);
    const HWND header = reinterpret_cast<HWND>(m_report.SendMessage(LVM_GETHEADER));
    ASSERT_NE(header, nullptr);
    ASSERT_NE(m_report.Tip().m_hWnd, nullptr) << "Create makes the tooltip";
    EXPECT_EQ(m_report.ADD_HEADER_TOOLTIP(0, L"The part"), TRUE);
    EXPECT_EQ(m_report.ADD_HEADER_TOOLTIP(1), TRUE) << "the column's own text";
    EXPECT_EQ(m_report.ADD_HEADER_TOOLTIP(2), FALSE) << "no such header item";
    EXPECT_EQ(m_report.ADD_HEADER_TOOLTIP(-1, L"x"), FALSE);
    // The two refused calls have left no tool behind.
    EXPECT_EQ(m_report.Tip().GetToolCount(), 2);

    // The columns cover x = 0 to 99 and 100 to 159. So 170 lies past both, and 99 checks the last
    // pixel of the first column, coming from a hidden tip.
    struct Case {
        int x;
        UINT_PTR tool; // 0: the tip hides
        const wchar_t* text;
    };
    for (const Case& c : {Case{50, 1, L"The part"}, Case{120, 2, L"Size"}, Case{170, 0, L""}, Case{99, 1, L"The part"}}) {
        MoveMouse(header, c.x, 5);
        EXPECT_EQ(CurrentTool(), c.tool) << c.x;
        EXPECT_EQ(m_report.Tip().IsWindowVisible() != FALSE, c.tool != 0) << c.x;
        if (c.tool) {
            EXPECT_EQ(TipText(), c.text) << c.x;
        }
    }

    // A button hides the tip; an inactive tooltip shows nothing.
    MSG down{header, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(50, 5), 0, {50, 5}};
    // The press reaches the tooltip the same way as a move, through PreTranslateMessage.
    m_report.PreTranslateMessage(&down);
    EXPECT_FALSE(m_report.Tip().IsWindowVisible());
    m_report.Tip().Activate(FALSE);
    MoveMouse(header, 50, 5);
    EXPECT_FALSE(m_report.Tip().IsWindowVisible());
    // Switched on again because the checks after the resize need a working tip.
    m_report.Tip().Activate(TRUE);

    // The second column dragged to 90 pixels: its tip now reaches x = 189.
    HDITEMW item{};
    item.mask = HDI_WIDTH;
    // The header itself is not resized, so the new width can come only from this record. The
    // second column then runs from 100 to 189, which takes in 185 and leaves out 195.
    item.cxy = 90;
    NMHEADERW nm{};
    nm.hdr.hwndFrom = header;
    nm.hdr.code = HDN_ENDTRACKW;
    nm.iItem = 1;
    nm.pitem = &item;
    m_report.SendMessage(WM_NOTIFY, 0, reinterpret_cast<LPARAM>(&nm));
    MoveMouse(header, 185, 5);
    EXPECT_EQ(CurrentTool(), UINT_PTR(2));
    MoveMouse(header, 195, 5);
    EXPECT_EQ(CurrentTool(), UINT_PTR(0));

    // Only in report view.
    m_report.ModifyStyle(LVS_TYPEMASK, LVS_LIST);
    EXPECT_EQ(m_report.ADD_HEADER_TOOLTIP(0, L"x"), FALSE);
}

TEST_F(ReportTest, AReportPlacedOnADialogMakesItsTooltipWhenSubclassed)
{
    // The window is made without the class, as a dialog template would do it, so the report's own
    // Create never runs and the tooltip has to come from attaching to the window.
    const HWND placed = ::CreateWindowExW(0, WC_LISTVIEWW, nullptr, WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | LVS_REPORT,
                                          0, 0, 200, 100, m_parent.m_hWnd, reinterpret_cast<HMENU>(UINT_PTR(301)),
                                          nullptr, nullptr);
    ASSERT_NE(placed, nullptr);
    TipReport report;
    ASSERT_TRUE(report.SubclassWindow(placed));
    EXPECT_NE(report.Tip().m_hWnd, nullptr);
    // The style was set when the window was created, so attaching must have removed it.
    EXPECT_EQ(report.GetStyle() & WS_CLIPSIBLINGS, 0u);
    report.INIT(nullptr);
    report.ADD_COLUMN(L"Name", 100, false, LVCFMT_LEFT);
    EXPECT_EQ(report.ADD_HEADER_TOOLTIP(0), TRUE);
    // The handle is saved because it can no longer be asked of the report once the window is
    // destroyed.
    const HWND tip = report.Tip().m_hWnd;
    report.DestroyWindow();
    EXPECT_FALSE(::IsWindow(tip)) << "the tooltip goes with the report";
}

TEST_F(ReportTest, AVisibleTipTakesItsTextAgainWhenTheMouseEntersAnotherCell)
{
    m_report.ADD_COLUMN(L"Name", 100, false, LVCFMT_LEFT);
    m_report.ADD_COLUMN(L"Size", 60, false, LVCFMT_LEFT);
    AddRows({{L"a", L"1"}, {L"b", L"2"}});
    // One tool over the whole report whose text its owner answers.
    ASSERT_TRUE(m_report.Tip().AddTool(&m_report));
    RECT first{}, second{};
    ASSERT_TRUE(m_report.GetSubItemRect(0, 0, LVIR_BOUNDS, first));
    ASSERT_TRUE(m_report.GetSubItemRect(1, 1, LVIR_BOUNDS, second));
    // Only the heights come from the cells. The x values used below are plain: 20 and 30 lie in
    // column 0, 120 and 125 in column 1, which starts at 100.
    const int y0 = (first.top + first.bottom) / 2, y1 = (second.top + second.bottom) / 2;

    MoveMouse(m_report.m_hWnd, 20, y0);
    ASSERT_TRUE(m_report.Tip().IsWindowVisible());
    EXPECT_EQ(TipText(), L"tip 1") << "the tip's text is asked for when it shows";
    // Cell (0, 0) is where the hover memory starts after rows were added: no update.
    MoveMouse(m_report.m_hWnd, 30, y0);
    EXPECT_EQ(TipText(), L"tip 1");
    MoveMouse(m_report.m_hWnd, 120, y1);
    EXPECT_EQ(TipText(), L"tip 2") << "another cell: TTM_UPDATE";
    MoveMouse(m_report.m_hWnd, 125, y1);
    EXPECT_EQ(TipText(), L"tip 2") << "the same cell: nothing asked";
    MoveMouse(m_report.m_hWnd, 20, y0);
    EXPECT_EQ(TipText(), L"tip 3");
    EXPECT_EQ(m_report.asked, 3);

    // A hidden tip is not updated.
    m_report.Tip().Pop();
    // Sent straight to the window and not through MoveMouse, since relaying the move could make
    // the tip appear again. The cell differs from the last one, so only the hidden tip keeps the
    // text from being asked for.
    m_report.SendMessage(WM_MOUSEMOVE, 0, MAKELPARAM(120, y1));
    EXPECT_EQ(m_report.asked, 3);
}

TEST_F(ReportTest, ScrollingTakesTheFocusEndingAnEditAndTellsTheParent)
{
    m_report.ADD_COLUMN(L"Name", 80, true, LVCFMT_LEFT);
    m_report.ADD_COLUMN(L"Size", 80, true, LVCFMT_LEFT);
    AddRows({{L"a", L"1"}, {L"b", L"2"}});
    for (const UINT message : {UINT(WM_VSCROLL), UINT(WM_HSCROLL)}) {
        // Each message gets an edit of its own, because the first round has closed the editor.
        Choose(0);
        Click(0, 0);
        ASSERT_NE(Editor(), nullptr);
        ASSERT_TRUE(m_report.IsEditing());
        m_parent.scrolls.clear();
        m_report.SendMessage(message, MAKEWPARAM(SB_THUMBPOSITION, 7));
        Pump();
        EXPECT_EQ(Editor(), nullptr) << message;
        EXPECT_FALSE(m_report.IsEditing()) << message;
        // Taking the focus away from the editor is what ends the edit, so the report must hold it
        // afterwards.
        EXPECT_EQ(::GetFocus(), m_report.m_hWnd) << message;
        if (message == WM_VSCROLL) {
            ASSERT_EQ(m_parent.scrolls.size(), 1u);
            EXPECT_EQ(m_parent.scrolls[0].wParam, MAKEWPARAM(SB_THUMBPOSITION, 7));
            // The message was sent with lParam 0, but the parent gets the report's handle there
            // and can tell who scrolled. wParam arrives unchanged, with the position 7.
            EXPECT_EQ(m_parent.scrolls[0].lParam, reinterpret_cast<LPARAM>(m_report.m_hWnd));
        } else {
            // Horizontal scrolling ends the edit as well, but is not passed to the parent.
            EXPECT_TRUE(m_parent.scrolls.empty());
        }
    }
}

TEST(ListPaint, TheSortColumnsHeaderItemGetsAnArrowOfTheSortDirection)
{
    // reportWindow is never set here, so this parent records no notifications and merely holds the
    // list.
    ReportParent parent;
    ASSERT_TRUE(parent.CreateEx(0, nullptr, L"", WS_OVERLAPPED | WS_VISIBLE, CRect(0, 0, 400, 200), nullptr, 0));
    SortedList list;
    ASSERT_TRUE(list.Create(WS_CHILD | WS_VISIBLE | LVS_REPORT, CRect(0, 0, 380, 180), &parent, 301));
    // Three columns of 120 make 360 pixels and fit into the width of 380, so the header is not
    // scrolled.
    list.InsertColumn(0, L"Name", LVCFMT_LEFT, 120);
    list.InsertColumn(1, L"Size", LVCFMT_LEFT, 120);
    list.InsertColumn(2, L"Kind", LVCFMT_RIGHT, 120);
    const HWND header = reinterpret_cast<HWND>(list.SendMessage(LVM_GETHEADER));
    ASSERT_NE(header, nullptr);
    RECT headerRect{};
    ::GetClientRect(header, &headerRect);

    // Paints the header's post-paint stage into a fresh raster, as the header's custom draw
    // would; the answer to the pre-paint stage comes back.
    auto paint = [&](Raster& raster) {
        NMCUSTOMDRAW cd{};
        cd.hdr.hwndFrom = header;
        cd.hdr.code = UINT(NM_CUSTOMDRAW);
        cd.hdc = raster.Hdc();
        cd.rc = headerRect;
        cd.dwDrawStage = CDDS_PREPAINT;
        const LRESULT pre = list.SendMessage(WM_NOTIFY, 0, reinterpret_cast<LPARAM>(&cd));
        // A header sends the post-paint stage only when the pre-paint answer asks for it, and this
        // keeps to the same order.
        if (pre & CDRF_NOTIFYPOSTPAINT) {
            cd.dwDrawStage = CDDS_POSTPAINT;
            list.SendMessage(WM_NOTIFY, 0, reinterpret_cast<LPARAM>(&cd));
        }
        return pre;
    };
    auto itemRect = [&](int column) {
        RECT r{};
        ::SendMessageW(header, HDM_GETITEMRECT, WPARAM(column), reinterpret_cast<LPARAM>(&r));
        return r;
    };
    const int frame = GetSystemMetrics(SM_CXDLGFRAME), gap = GetSystemMetrics(SM_CXHSCROLL);
    const int w = CListCtrlPaint::kArrowWidth;

    struct Case {
        unsigned column;
        bool ascending;
        bool right; // right-aligned text: the arrow against the item's right edge
    };
    for (const Case& c : {Case{1, true, false}, Case{1, false, false}, Case{2, true, true}}) {
        SCOPED_TRACE(testing::Message() << "column " << c.column << (c.ascending ? " up" : " down"));
        list.SetSortingColumnNumber(c.column);
        list.SetAscending(c.ascending);
        // A fresh raster for each case, so that the arrow of the case before cannot be counted.
        Raster raster(headerRect.right, headerRect.bottom, RGB(1, 2, 3));
        EXPECT_EQ(paint(raster), LRESULT(CDRF_NOTIFYPOSTPAINT));
        const RECT item = itemRect(int(c.column));
        // Three pixels are cut off on each side to keep the item's edge lines, which may use the
        // same two shades, out of the search.
        const RECT inside{item.left + 3, item.top + 3, item.right - 3, item.bottom - 3};
        const ArrowInk arrow = FindArrow(raster, inside);
        ASSERT_EQ(arrow.box.right - arrow.box.left, w);
        EXPECT_EQ(arrow.box.bottom - arrow.box.top, CListCtrlPaint::kArrowHeight);
        // Up: a point at the top and a full base at the bottom; down the other way round.
        EXPECT_LE(c.ascending ? arrow.top : arrow.bottom, 2);
        // The point may be up to two pixels wide and the base one short of the full width, which
        // leaves room for how the slanted lines end.
        EXPECT_GE(c.ascending ? arrow.bottom : arrow.top, w - 1);
        if (c.right) {
            // Right-aligned text leaves no room after it, so the arrow stands one frame width from
            // the item's right edge and its place does not depend on the text.
            EXPECT_EQ(arrow.box.left, item.right - frame - w);
        } else {
            RECT measured{0, 0, 1000, 100};
            ::DrawTextW(raster.Hdc(), L"Size", -1, &measured, DT_SINGLELINE | DT_CALCRECT);
            // Left-aligned, the arrow follows the text: two frame widths, the measured text and
            // one gap. The text is measured in the raster's DC because that is where it was drawn.
            EXPECT_EQ(arrow.box.left, item.left + 2 * frame + (measured.right - measured.left) + gap);
        }
        // The header text is drawn again beside it; the other items are the header's own.
        bool text = false;
        for (int y = inside.top; y < inside.bottom; ++y)
            for (int x = inside.left; x < inside.right; ++x)
                text = text || raster.At(x, y) == GetSysColor(COLOR_WINDOWTEXT);
        EXPECT_TRUE(text);
        const RECT other = itemRect(c.column == 1 ? 0 : 1);
        // The raster's first colour is still there, so nothing was painted over the item that is
        // not sorted.
        EXPECT_EQ(raster.At((other.left + other.right) / 2, (other.top + other.bottom) / 2), RGB(1, 2, 3));
    }

    // Arrows off: the header's painting is left alone.
    list.SetDrawSortingArrows(false);
    Raster raster(headerRect.right, headerRect.bottom, RGB(1, 2, 3));
    EXPECT_EQ(paint(raster), LRESULT(CDRF_DODEFAULT));
    // An ArrowInk starts as a zero box, so a right edge of 0 means no arrow pixel was found.
    // Without a post-paint request the raster was not painted at all.
    EXPECT_EQ(FindArrow(raster, headerRect).box.right, 0);
    list.DestroyWindow();
    parent.DestroyWindow();
    guitest::PumpMessages();
}

TEST_F(ReportTest, RowsAreFoundMovedAndColumnsRemoved)
{
    m_report.ADD_COLUMN(L"Name", 80, false, LVCFMT_LEFT);
    m_report.ADD_COLUMN(L"Size", 60, false, LVCFMT_LEFT);
    // Only the addresses are used, as the rows' data; the values are not read.
    int data[4];
    const wchar_t* names[] = {L"alpha", L"Beta", L"gamma", L"beta"};
    for (int i = 0; i < 4; ++i) {
        MCtrlReportRow* row = m_report.ADD_ROW(&data[i], true);
        row->ADD_CELL(names[i], false);
        row->ADD_CELL(L"", false);
    }
    EXPECT_EQ(m_report.FindRowByData(&data[2]), m_report.GET_ROW(2));
    // Searches the rows from 0 up to but not including 2, and the wanted row is at 2.
    EXPECT_EQ(m_report.FindRowByData(&data[2], 0, 2), nullptr) << "the end is excluded";
    EXPECT_EQ(m_report.FindRowByData(&data[0], 1), nullptr);
    // On entry `at` is the row to start from, and on return the row found, so it has to be set
    // again before each search. 0xFFFFFFFF stands for not found.
    unsigned at = 0;
    EXPECT_EQ(m_report.FindRowByText(L"beta", 0, false, &at), m_report.GET_ROW(3));
    EXPECT_EQ(at, 3u);
    at = 0;
    // With the third argument true, case is ignored and "Beta" in row 1 is found before "beta" in
    // row 3.
    EXPECT_EQ(m_report.FindRowByText(L"beta", 0, true, &at), m_report.GET_ROW(1));
    EXPECT_EQ(at, 1u);
    // "alpha" is in row 0, before the start, and the search does not go round to the beginning.
    at = 2;
    EXPECT_EQ(m_report.FindRowByText(L"alpha", 0, false, &at), nullptr);
    EXPECT_EQ(at, 0xFFFFFFFFu);

    // Selected rows 1 and 2 move down together, then up twice.
    m_report.SelectItem(1);
    m_report.SelectItem(2);
    // Rows 1 and 2 change places with the row below them as one block: alpha, Beta, gamma, beta
    // becomes alpha, beta, Beta, gamma.
    m_report.MoveSelectedRowsDown();
    EXPECT_EQ(Column(0), (std::vector<std::wstring>{L"alpha", L"beta", L"Beta", L"gamma"}));
    m_report.MoveSelectedRowsUp();
    m_report.MoveSelectedRowsUp();
    EXPECT_EQ(Column(0), (std::vector<std::wstring>{L"Beta", L"gamma", L"alpha", L"beta"}));
    // At the top already: the selection stays as it is, in its order.
    m_report.MoveSelectedRowsUp();
    EXPECT_EQ(Column(0), (std::vector<std::wstring>{L"Beta", L"gamma", L"alpha", L"beta"}));
    std::vector<void*> chosen;
    EXPECT_EQ(m_report.GetSelectedData(chosen), 2);
    // The data comes in row order and has travelled with the rows: Beta was added with data[1] and
    // gamma with data[2].
    EXPECT_EQ(chosen, (std::vector<void*>{&data[1], &data[2]}));

    EXPECT_TRUE(m_report.SetCell(0, 1, 3.14159f));
    EXPECT_EQ(m_report.GET_CELL(0, 1)->GetText(), MString(L"3.14"));
    // The cell already reads "3.14", so nothing changes and the call returns false.
    EXPECT_FALSE(m_report.SetCell(0, 1, L"3.14"));

    // The column's title is only part of the name asked for: "Size" is found within "Total Size
    // [mm]".
    EXPECT_EQ(m_report.GetColumnIndexByName(L"Total Size [mm]"), 1);
    EXPECT_EQ(m_report.GetColumnIndexByName(L"Weight"), -1);
    EXPECT_TRUE(m_report.SetHeaderWidth(1, 90));
    // The column was added with a width of 60, so 90 is accepted and 20 is not.
    EXPECT_FALSE(m_report.SetHeaderWidth(1, 20)) << "below the added width";
    EXPECT_FALSE(m_report.SetHeaderWidth(7, 90));
    EXPECT_TRUE(m_report.DeleteColumn(0));
    // The report keeps a descriptor for each column beside the window's own list, and a removal
    // must shorten both.
    EXPECT_EQ(m_report.GetColumnDescriptorCount(), 1);
    m_report.REMOVE_COLUMNS();
    EXPECT_EQ(m_report.GetColumnCount(), 0);
    EXPECT_EQ(m_report.GetColumnDescriptorCount(), 0);
    // The rows still exist after the columns are gone, so callers must be ready for a null cell
    // even for a valid row.
    EXPECT_EQ(m_report.GET_CELL(0, 0), nullptr) << "no descriptor, no cell";
}

// A report deleted while its window is still open (a page's member list, the page deleted
// whole) frees its rows with it: the leak checker at the program's end finds none left.
TEST_F(ReportTest, AReportDeletedBeforeItsWindowFreesItsRows)
{
    // Made on the heap so that the test can delete the object while its window is still open.
    auto* report = new MCtrlReport;
    ASSERT_TRUE(report->Create(WS_CHILD | WS_VISIBLE | LVS_REPORT, CRect(0, 0, 200, 100), &m_parent, kReportId + 1));
    report->INIT(nullptr);
    report->ADD_COLUMN(L"Name", 80, false, LVCFMT_LEFT);
    int data[3];
    for (int& d : data)
        report->ADD_ROW(&d, true)->ADD_CELL(L"row", false);
    // The handle must be read before the delete, after which the object can no longer be asked.
    const HWND window = report->m_hWnd;
    ASSERT_EQ(report->GetItemCount(), 3);
    delete report;
    EXPECT_FALSE(::IsWindow(window)) << "the window goes with its object";
}

TEST_F(ReportTest, RemovedImagesLeaveTheRowsIndicesValid)
{
    // 3 and 5 are the column's own two images, read back below through GET_IMAGE.
    m_report.ADD_COLUMN(L"Icon", 40, true, 3, 5, LVCFMT_LEFT);
    for (int image : {2, 3, 5, -1}) {
        MCtrlReportRow* row = m_report.ADD_ROW(nullptr, true);
        row->ADD_CELL(L"", image);
    }
    // Updating the images walks over all rows, and this one has no cell in column 0, which it has
    // to cope with.
    MCtrlReportRow* empty = m_report.ADD_ROW(nullptr, true); // a row without cells
    (void)empty;
    // Image 3 is gone, so cells that used it get -1. Indices above it move down by one, 5 to 4,
    // while 2 and -1 stay.
    MImageListComposerLinkToCtrlReport(&m_report).OnDeleteImage(3);
    std::vector<int> images;
    for (int i = 0; i < 4; ++i)
        images.push_back(m_report.GET_CELL(i, 0)->GetImage());
    EXPECT_EQ(images, (std::vector<int>{2, -1, 4, -1}));
    // The column's images follow the same rule as the cells: 3 becomes -1 and 5 becomes 4.
    EXPECT_EQ(m_report.GetColumn(0)->GET_IMAGE(false), -1);
    EXPECT_EQ(m_report.GetColumn(0)->GET_IMAGE(true), 4);
}
