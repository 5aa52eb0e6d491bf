// The report list's tree rows: shown and hidden children, expanding and collapsing,
// everything at once, the glyph click, the indented drawing, the hidden rows' ownership and
// the picture of the selected rows.
#include <gtest/gtest.h>

#include <map>
#include <string>

#include "platform/win/controls/CommCtrl.h"
#include "platform/win/gdi/Gdi.h"
#include "platform/win/gdi/RasterDC.h"
#include "platform/win/window/Input.h"
#include "ui/controlkit/trees/CtrlReportTree.h"

namespace {

class ReportTree : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(host.CreateEx(0, L"STATIC", L"", WS_POPUP | WS_VISIBLE, CRect(0, 0, 400, 300), nullptr, 0));
        ASSERT_TRUE(list.Create(WS_CHILD | WS_VISIBLE | LVS_REPORT, CRect(0, 0, 400, 300), &host, 5));
        list.INIT(nullptr);
        MCtrlReportColumn* tree = list.ADD_COLUMN(L"Name", 200, false, LVCFMT_LEFT);
        tree->SET_TYPE(CtrlReportTree::kTreeColumn);
        tree->SetDrawCellProvider(&list.GetCellDrawer());
        list.ADD_COLUMN(L"Size", 100, false, LVCFMT_LEFT);
    }
    void TearDown() override { host.DestroyWindow(); }

    CtrlReportTreeRow* Add(const wchar_t* name, CtrlReportTreeRow* parent = nullptr,
                           uint32_t state = CtrlReportTree::kStartCollapsed)
    {
        CtrlReportTreeRow* row = list.AddRow(nullptr, state, 0, parent);
        row->ADD_CELL(name, false);
        rows[name] = row;
        return row;
    }
    // The names of the rows the list shows, in order.
    std::wstring Shown() const
    {
        std::wstring names;
        for (int i = 0; i < list.GetItemCount(); ++i)
            names += (names.empty() ? L"" : L" ") + std::wstring(list.GetTreeRow(i)->GET_CELL(0)->GetText().C_STR());
        return names;
    }
    CtrlReportTreeRow* operator[](const wchar_t* name) { return rows[name]; }

    CWnd host;
    CtrlReportTree list;
    std::map<std::wstring, CtrlReportTreeRow*> rows;
};

TEST_F(ReportTree, ChildrenShowWhileEveryAncestorIsExpanded)
{
    Add(L"A", nullptr, CtrlReportTree::kStartExpanded);
    Add(L"B", rows[L"A"]);
    Add(L"B1", rows[L"B"]);
    Add(L"C", rows[L"A"], CtrlReportTree::kStartExpanded);
    Add(L"C1", rows[L"C"]);
    Add(L"D", nullptr, 0); // neither flag: collapsed
    Add(L"D1", rows[L"D"]);
    EXPECT_EQ(Shown(), L"A B C C1 D");

    list.Expand(rows[L"B"], CtrlReportTree::kExpand);
    EXPECT_EQ(Shown(), L"A B B1 C C1 D");
    list.Expand(rows[L"A"], CtrlReportTree::kCollapse);
    EXPECT_EQ(Shown(), L"A D");
    list.Expand(rows[L"A"], CtrlReportTree::kToggle);
    EXPECT_EQ(Shown(), L"A B B1 C C1 D") << "the same picture as before";

    Add(L"D2", rows[L"D"]);
    EXPECT_EQ(Shown(), L"A B B1 C C1 D") << "under a collapsed parent";
    list.Expand(rows[L"D"], CtrlReportTree::kToggle);
    EXPECT_EQ(Shown(), L"A B B1 C C1 D D1 D2");
    Add(L"E", rows[L"A"]);
    EXPECT_EQ(Shown(), L"A B B1 C C1 E D D1 D2") << "a late child goes behind its parent's rows";

    list.CollapseAll();
    EXPECT_EQ(Shown(), L"A D");
    list.Expand(rows[L"B"], CtrlReportTree::kCollapse);
    list.ExpandAll();
    EXPECT_EQ(Shown(), L"A B B1 C C1 E D D1 D2");
    EXPECT_EQ(rows[L"B1"]->GetDepth(), 2);
}

TEST_F(ReportTree, DestroyingTheListFreesHiddenRowsOnce)
{
    // Hidden below a collapsed row: an expanded child with its own child, and a collapsed
    // one; the sanitizer of the test build reports a leak or a second delete.
    Add(L"A");
    Add(L"B", rows[L"A"], CtrlReportTree::kStartExpanded);
    Add(L"B1", rows[L"B"]);
    Add(L"C", rows[L"A"]);
    Add(L"C1", rows[L"C"]);
    Add(L"D", nullptr, CtrlReportTree::kStartExpanded);
    Add(L"D1", rows[L"D"]);
    EXPECT_EQ(Shown(), L"A D D1");
    list.DeleteItem(3 - 1); // a shown child goes with its item and leaves its parent
    EXPECT_TRUE(rows[L"D"]->GetChildren().empty());
    list.DestroyWindow();
}

TEST_F(ReportTree, TheGlyphTogglesAndTheTextSelects)
{
    Add(L"A");
    Add(L"A1", rows[L"A"]);
    CRect row;
    list.GetItemRect(0, &row, LVIR_BOUNDS);
    const int y = row.CenterPoint().y;
    list.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(row.left + 60, y));
    list.SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(row.left + 60, y));
    EXPECT_EQ(Shown(), L"A");
    EXPECT_TRUE(list.GetItemState(0, LVIS_SELECTED) & LVIS_SELECTED);
    list.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(row.left + 3, y));
    list.SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(row.left + 3, y));
    EXPECT_EQ(Shown(), L"A A1");
    list.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(row.left + 3, y));
    EXPECT_EQ(Shown(), L"A");
}

TEST_F(ReportTree, TheTreeColumnIndentsByDepthAndTheSelectionMakesOnePicture)
{
    Add(L"Assembly", nullptr, CtrlReportTree::kStartExpanded);
    Add(L"Part", rows[L"Assembly"]);
    Add(L"Other");
    list.UpdateWindow();
    list.RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW);
    HBITMAP picture = hvn::win::CaptureWindowPicture(host.m_hWnd);
    HDC dc = ::CreateCompatibleDC(nullptr);
    HGDIOBJ old = ::SelectObject(dc, picture);
    CPoint origin(0, 0);
    list.ClientToScreen(&origin);
    host.ScreenToClient(&origin);
    auto firstInk = [&](int item) {
        CRect r;
        list.GetItemRect(item, &r, LVIR_BOUNDS);
        r.OffsetRect(origin);
        const COLORREF back = ::GetPixel(dc, r.left + 1, r.top);
        for (int x = r.left; x < r.left + 200; ++x)
            for (int y = r.top; y < r.bottom; ++y)
                if (::GetPixel(dc, x, y) != back)
                    return x - r.left;
        return -1;
    };
    EXPECT_GE(firstInk(0), CtrlReportTree::kGlyphWidth) << "a parent's text starts behind its glyph";
    EXPECT_GE(firstInk(1), CtrlReportTree::kIndent) << "a child one indent further";
    EXPECT_LT(firstInk(1), CtrlReportTree::kIndent + 4);
    ::SelectObject(dc, old);
    ::DeleteDC(dc);
    ::DeleteObject(picture);

    CPoint at(-1, -1);
    EXPECT_EQ(list.CreateSelectionDragImage(&at), nullptr);
    list.SetItemState(0, LVIS_SELECTED, LVIS_SELECTED);
    list.SetItemState(2, LVIS_SELECTED, LVIS_SELECTED);
    auto image = list.CreateSelectionDragImage(&at);
    ASSERT_NE(image, nullptr);
    CRect first, last;
    list.GetItemRect(0, &first, LVIR_BOUNDS);
    list.GetItemRect(2, &last, LVIR_BOUNDS);
    int cx = 0, cy = 0;
    ImageList_GetIconSize(image->GetSafeHandle(), &cx, &cy);
    EXPECT_EQ(at, first.TopLeft());
    EXPECT_EQ(cy, last.bottom - first.top);
    CRect client;
    list.GetClientRect(&client);
    EXPECT_LE(cx, client.Width());
}

} // namespace
