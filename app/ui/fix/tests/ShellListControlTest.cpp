// The shell list and the profile list of the repair pages: the shared sort order, selection
// as shell marks, visibility and zoom clicks, an empty list, and the profile list's keys and
// clicks.
#include "FixTestSupport.h"

#include <array>
#include <algorithm>
#include <cstring>
#include <memory>
#include <vector>

#include "kernel/mesh/regions/MStlShellManager.h"
#include "model/scene/items/Material.h"
#include "platform/win/gdi/Gdi.h"
#include "platform/win/gdi/RasterDC.h"
#include "platform/mfc/CDialog.h"
#include "platform/win/modules/Module.h"
#include "platform/win/controls/CommCtrl.h"
#include "platform/win/window/Input.h"
#include "ui/fix/ShellListControl.h"

using namespace Corvan::Fix;

namespace {

// A closed box of edge e at (x, 0, 0): 12 triangles.
void AddShellBox(MStlBase& m, int32_t x, int32_t e)
{
    // Corners 0 to 3 lie at height 0, and 4 to 7 lie at height e in the same order above them.
    const int32_t v[8][3] = {{x, 0, 0}, {x + e, 0, 0}, {x + e, e, 0}, {x, e, 0},
                             {x, 0, e}, {x + e, 0, e}, {x + e, e, e}, {x, e, e}};
    // Two triangles to a side, wound counter-clockwise seen from outside. Each edge is shared by
    // exactly two triangles, which is what makes the shell closed.
    const int f[12][3] = {{0, 2, 1}, {0, 3, 2}, {4, 5, 6}, {4, 6, 7}, {0, 1, 5}, {0, 5, 4},
                          {1, 2, 6}, {1, 6, 5}, {2, 3, 7}, {2, 7, 6}, {3, 0, 4}, {3, 4, 7}};
    for (const auto& t : f)
        m.AddTriangle(v[t[0]], v[t[1]], v[t[2]]);
}

// An open fan of k triangles at (x, 0, 0).
void AddShellFan(MStlBase& m, int k, int32_t x)
{
    // Neighbours share the edge from the common tip: at x = 0 the first triangle spans 0 to 10 at
    // y = 100 and the second 10 to 20. The shared edges join the fan into one shell, while its rim
    // stays open.
    for (int i = 0; i < k; ++i)
        m.AddTriangle(x, 0, 0, x + 10 * i, 100, 0, x + 10 * (i + 1), 100, 0);
}

// Gives each test a part with three shells of 3, 12 and 5 triangles and a bare dialog as the
// parent of its lists. The different counts let a test recognise a shell by its count, whatever
// row it sits in.
class ShellLists : public fixtest::FixTest {
protected:
    ShellLists()
    {
        // The sort order is static and outlives the lists, so it is reset before and after each
        // test; otherwise one test's header clicks would reorder another test's rows.
        ShellListControl::ResetOrder();
        DLGTEMPLATE head{};
        head.style = WS_POPUP;
        head.cx = head.cy = 300;
        // The size is in WORDs: the header plus three zero ones for the menu, class and title that
        // must follow a DLGTEMPLATE, here all empty.
        m_template.assign(sizeof head / 2 + 3, 0);
        std::memcpy(m_template.data(), &head, sizeof head);
        parent.CreateIndirect(reinterpret_cast<const DLGTEMPLATE*>(m_template.data()));
        auto* mesh = new MStlBase();
        // The x offsets 0, 100000 and 300000 keep the pieces from touching, so they count as three
        // shells.
        AddShellFan(*mesh, 3, 0);             // 3 triangles
        AddShellBox(*mesh, 100000, 10000);     // 12
        AddShellFan(*mesh, 5, 300000);        // 5
        part = AddPart(L"bracket", mesh, true);
    }
    ~ShellLists() override
    {
        // The list windows go before their parent, and while the C++ objects behind them are still
        // alive.
        for (auto& list : lists)
            list->DestroyWindow();
        parent.DestroyWindow();
        ShellListControl::ResetOrder();
    }
    ShellListControl& Open(CorvanCore::Part* shown)
    {
        // Each list is held by pointer, so a reference returned earlier stays valid when a second
        // Open makes the vector grow.
        lists.push_back(std::make_unique<ShellListControl>());
        ShellListControl& list = *lists.back();
        // The list asks for its part through this callback, and a null part stands for nothing to
        // show. EXPECT is used because ASSERT needs a function that returns void.
        EXPECT_TRUE(list.CreateShellList(&parent, [shown] { return shown; }));
        list.MoveWindow(0, 0, 400, 200);
        list.RefreshShells();
        return list;
    }
    static std::vector<uint32_t> Counts(const ShellListControl& list)
    {
        std::vector<uint32_t> out;
        for (const MMShell* s : list.Rows())
            out.push_back(s->GetCount());
        return out;
    }
    // Reads the sort arrow back from the header. The result is one of the two sort flags, or 0
    // when the column has no arrow.
    static UINT Arrow(ShellListControl& list, int column)
    {
        HDITEMW item{};
        item.mask = HDI_FORMAT;
        list.GetHeaderCtrl()->GetItem(column, &item);
        return UINT(item.fmt) & (HDF_SORTUP | HDF_SORTDOWN);
    }
    // Sends a real press and release, so the list's own mouse handling is tested. The position
    // assumes an unscrolled list with its columns in their original order.
    static void ClickCell(ShellListControl& list, int row, int column)
    {
        CRect cell;
        ASSERT_TRUE(list.GetSubItemRect(row, column, LVIR_BOUNDS, cell));
        // A row's first cell reports the whole row: aim just inside each column's left edge.
        int left = 0;
        // The widths to the left add up to the column's start: column 2 begins at width 0 plus
        // width 1, and the click lands 3 pixels further in.
        for (int c = 0; c < column; ++c)
            left += list.GetColumnWidth(c);
        const CPoint at(left + 3, cell.CenterPoint().y);
        list.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(at.x, at.y));
        list.SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(at.x, at.y));
    }
    // Reads the marks from the part and not from the list, which shows that a selection really
    // reaches the mesh.
    uint32_t PartMarks() { return part->GetMarking()->CountMarkedTriangles(); }

    std::vector<WORD> m_template;
    CDialog parent;
    CorvanCore::Part* part = nullptr;
    // Declared after the parent dialog, so the lists are destroyed before it.
    std::vector<std::unique_ptr<ShellListControl>> lists;
};

} // namespace

TEST_F(ShellLists, HeaderClicksSortByValueAndTheOrderHoldsOnEveryList)
{
    ShellListControl& first = Open(part);
    struct Step {
        int column;
        std::vector<uint32_t> counts;
        UINT arrow;
    };
    // The steps build on each other, as the clicks go to the same list. The third keeps the
    // ascending order of the second, and the fourth starts descending because it is the first
    // click on a new column.
    const Step steps[] = {
        {3, {12, 5, 3}, HDF_SORTDOWN}, // a first click: the largest shell first
        {3, {3, 5, 12}, HDF_SORTUP},   // a second reverses
        {2, {3, 5, 12}, HDF_SORTUP},   // the zoom column's header does nothing
        {4, {12, 5, 3}, HDF_SORTDOWN}, // area, largest first
    };
    for (const Step& s : steps) {
        first.ClickColumn(s.column);
        EXPECT_EQ(Counts(first), s.counts) << "column " << s.column;
        // Column 2 takes no arrow of its own, so after its click the arrow is looked for where the
        // previous step left it, on column 3.
        EXPECT_EQ(Arrow(first, s.column == 2 ? 3 : s.column), s.arrow) << "column " << s.column;
    }
    EXPECT_EQ(Arrow(first, 3), 0u);
    // The other page's list, or the next opening, sorts the same way.
    ShellListControl& second = Open(part);
    // This list gets no click at all; its order and its arrow come from the shared sort order.
    EXPECT_EQ(Counts(second), (std::vector<uint32_t>{12, 5, 3}));
    EXPECT_EQ(Arrow(second, 4), UINT(HDF_SORTDOWN));
    EXPECT_EQ(second.GetItemText(0, 3), CString(L"12"));
}

TEST_F(ShellLists, SelectingRowsMarksTheirShellsAndShowSelectedOnlyHidesAtOnce)
{
    ShellListControl& list = Open(part);
    list.ClickColumn(3); // 12, 5, 3
    list.SetItemState(1, LVIS_SELECTED, LVIS_SELECTED);
    EXPECT_TRUE(list.Rows()[1]->IsMarked());
    EXPECT_FALSE(list.Rows()[0]->IsMarked());
    EXPECT_EQ(PartMarks(), 5u);
    std::vector<uint32_t> indices;
    EXPECT_EQ(list.CollectSelectedShellIndices(indices), 1);
    // The collected numbers are the shells' own indices, not row numbers, which differ once the
    // list is sorted.
    EXPECT_EQ(indices, std::vector<uint32_t>{list.Rows()[1]->GetIndex()});

    list.SelectAllShells();
    EXPECT_EQ(list.GetSelectedCount(), 3u);
    // All three shells are marked: 12 + 5 + 3 = 20 triangles. Inverting a full selection then
    // leaves nothing selected or marked.
    EXPECT_EQ(PartMarks(), 20u);
    list.InvertShellSelection();
    EXPECT_EQ(list.GetSelectedCount(), 0u);
    EXPECT_EQ(PartMarks(), 0u);

    list.SetShowSelectedOnly(true);
    list.SetItemState(0, LVIS_SELECTED, LVIS_SELECTED);
    // Applies the mode to the present selection: row 0 stays visible and the unselected row 1 is
    // hidden.
    list.ApplyShowSelectedOnly();
    EXPECT_TRUE(list.Rows()[0]->IsVisible());
    EXPECT_FALSE(list.Rows()[1]->IsVisible());
    // No second apply call follows, so the change of selection itself has to hide the shell.
    list.SetItemState(0, 0, LVIS_SELECTED);
    EXPECT_FALSE(list.Rows()[0]->IsVisible()) << "a deselected shell hides at once";
    EXPECT_EQ(PartMarks(), 0u);
}

TEST_F(ShellLists, TheVisibilityCellOfASelectedRowChangesEverySelectedShell)
{
    ShellListControl& list = Open(part);
    list.ClickColumn(3); // 12, 5, 3
    // The shells are remembered by pointer, so the checks after the clicks do not depend on the
    // rows.
    MMShell* big = list.Rows()[0];
    MMShell* middle = list.Rows()[1];
    MMShell* small = list.Rows()[2];
    list.SetItemState(0, LVIS_SELECTED, LVIS_SELECTED);
    list.SetItemState(1, LVIS_SELECTED, LVIS_SELECTED);
    // The click falls on row 0 alone, yet row 1 is selected too and has to follow it. Row 2 is not
    // selected and stays visible.
    ClickCell(list, 0, 0);
    EXPECT_FALSE(big->IsVisible());
    EXPECT_FALSE(middle->IsVisible());
    EXPECT_TRUE(small->IsVisible());
    // An unselected row's cell changes its own shell only.
    ClickCell(list, 2, 0);
    EXPECT_FALSE(small->IsVisible());
    // The selected shells must stay hidden; if the click reached them as well, this one would be
    // switched back on.
    EXPECT_FALSE(big->IsVisible());
}

TEST_F(ShellLists, TheZoomCellZoomsToTheShellThroughThePlacementAndSelectsIt)
{
    MMTransformMatrix placement;
    // The three shifts differ, so a swapped or forgotten axis shows in the box below.
    placement.SetTranslation(MMPoint3d<double>(5, -7, 1000));
    part->SetTransform(placement);
    ShellListControl& list = Open(part);
    list.ClickColumn(3); // the box first
    std::vector<std::array<int32_t, 6>> boxes;
    // Recording the boxes in a list also shows that one press and release asks for one zoom, not
    // two.
    list.SetZoomHandler([&boxes](const std::array<int32_t, 6>& box) { boxes.push_back(box); });
    // Hidden beforehand, so the check further down proves that the zoom click brings the shell
    // back.
    list.Rows()[0]->SetVisible(false);
    ClickCell(list, 0, ShellListControl::kZoomColumn);
    ASSERT_EQ(boxes.size(), 1u);
    // Three minima, then three maxima, after the placement: x 100000 to 110000 shifts by 5, y 0 to
    // 10000 by -7, and z 0 to 10000 by 1000.
    EXPECT_EQ(boxes[0], (std::array<int32_t, 6>{100005, -7, 1000, 110005, 9993, 11000}));
    EXPECT_TRUE(list.Rows()[0]->IsMarked());
    EXPECT_TRUE(list.Rows()[0]->IsVisible());
    EXPECT_TRUE(list.GetItemState(0, LVIS_SELECTED) & LVIS_SELECTED);
}

TEST_F(ShellLists, WithoutAPartEveryOperationDoesNothing)
{
    ShellListControl& list = Open(nullptr);
    EXPECT_EQ(list.GetItemCount(), 0);
    list.SelectAllShells();
    list.InvertShellSelection();
    list.MarkSelectedShells();
    list.ApplyShowSelectedOnly();
    list.ClickColumn(3);
    std::vector<uint32_t> indices;
    EXPECT_EQ(list.CollectSelectedShellIndices(indices), 0);
    EXPECT_TRUE(indices.empty());
    EXPECT_EQ(list.SyncSelectionFromShells(), 0);
    // The fixture's part still exists though the list was not given it, so this shows that none of
    // the calls marked it by another way.
    EXPECT_EQ(PartMarks(), 0u);
}

TEST_F(ShellLists, TheProfileListSwallowsAllButTheArrowsAndKeepsItsSelectionOnEmptySpace)
{
    ProfileListControl list;
    ASSERT_TRUE(list.CreateProfileList(&parent));
    list.MoveWindow(0, 0, 200, 300);
    for (const wchar_t* name : {L"a", L"b", L"c"})
        list.InsertItem(list.GetItemCount(), name);
    // The focus is set along with the selection, because a list view's arrow keys move on from the
    // focused row.
    list.SetItemState(1, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
    auto selected = [&list] { return list.GetNextItem(-1, LVNI_SELECTED); };
    struct Key {
        WPARAM key;
        int row;
    };
    // Each key starts from the row the last one left. Home, End and a letter keep row 1, and the
    // arrows stop at rows 0 and 2 without wrapping.
    const Key keys[] = {{VK_HOME, 1}, {VK_END, 1}, {'A', 1}, {VK_UP, 0}, {VK_UP, 0}, {VK_DOWN, 1}, {VK_DOWN, 2}, {VK_DOWN, 2}};
    for (const Key& k : keys) {
        list.SendMessage(WM_KEYDOWN, k.key, 0);
        list.SendMessage(WM_KEYUP, k.key, 0);
        EXPECT_EQ(selected(), k.row) << "key " << k.key;
    }
    CRect first;
    ASSERT_TRUE(list.GetItemRect(0, &first, LVIR_BOUNDS));
    const CPoint row0 = first.CenterPoint();
    // Row 2 is selected at this point, so a double click that got through to row 0 would show as a
    // changed selection.
    list.SendMessage(WM_LBUTTONDBLCLK, MK_LBUTTON, MAKELPARAM(row0.x, row0.y));
    EXPECT_EQ(selected(), 2) << "a double click is swallowed";
    list.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(row0.x, 280));
    list.SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(row0.x, 280));
    EXPECT_EQ(selected(), 2) << "a click below the rows keeps the selection";
    // A plain click at the same point does select row 0, which proves that the double click above
    // was aimed at a row and was really swallowed.
    list.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(row0.x, row0.y));
    list.SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(row0.x, row0.y));
    EXPECT_EQ(selected(), 0);
    list.DestroyWindow();
}

TEST_F(ShellLists, ShellsMadeAnewAreReadAgainBeforeTheListTouchesThem)
{
    ShellListControl& list = Open(part);
    ASSERT_EQ(list.GetItemCount(), 3);
    // A new loose triangle: the manager makes its shells anew, the rows' shells are gone.
    part->GetStl()->AddTriangle(900000, 0, 0, 900100, 0, 0, 900000, 100, 0);
    // Must come before the list is touched: the mesh now has four shells, while the list still
    // holds three rows read from the old ones.
    ASSERT_EQ(MStlShellManager::GetShellCount(MStlShellManager::Get(part->GetStl())), 4u);
    std::vector<uint32_t> indices;
    list.SetItemState(0, LVIS_SELECTED, LVIS_SELECTED);
    EXPECT_EQ(list.CollectSelectedShellIndices(indices), 0) << "stale rows name no shell";
    EXPECT_TRUE(list.GetItemText(0, 3).IsEmpty());
    // This call reads the shells again before selecting, so the new triangle gets a row too, and
    // the marks come to 12 + 5 + 3 + 1 = 21.
    list.SelectAllShells();
    EXPECT_EQ(list.GetItemCount(), 4);
    EXPECT_EQ(list.GetSelectedCount(), 4u);
    EXPECT_EQ(PartMarks(), 21u);
}

TEST_F(ShellLists, RowsDrawTheirStripsPicturesAndTexts)
{
    HMODULE english = LoadLibraryW(L"Corvan_English.dll");
    AfxSetResourceHandle(english);
    ShellListControl& list = Open(part);
    ASSERT_EQ(list.GetItemCount(), 3);
    CRect client;
    list.GetClientRect(&client);
    // A colour unlikely in any theme, so a pixel that still has it was not painted by the row.
    constexpr COLORREF kFill = RGB(1, 2, 3);
    // Draws a row into a fresh picture of the client area; the picture's pixel reader.
    struct Picture {
        HDC dc = CreateCompatibleDC(nullptr);
        HBITMAP bitmap;
        HGDIOBJ previous;
        Picture(int w, int h)
        {
            BITMAPINFO info{};
            info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
            info.bmiHeader.biWidth = w;
            info.bmiHeader.biHeight = -h;
            info.bmiHeader.biPlanes = 1;
            info.bmiHeader.biBitCount = 32;
            void* bits = nullptr;
            bitmap = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
            previous = SelectObject(dc, bitmap);
            const RECT all{0, 0, w, h};
            const HBRUSH brush = CreateSolidBrush(kFill);
            FillRect(dc, &all, brush);
            DeleteObject(brush);
        }
        ~Picture()
        {
            // A bitmap cannot be deleted while it is selected into a device context, so the old
            // one goes back first.
            SelectObject(dc, previous);
            DeleteObject(bitmap);
            DeleteDC(dc);
        }
        COLORREF At(int x, int y) const { return GetPixel(dc, x, y); }
        // The 16 x 16 block at (x, y), to tell two pictures apart.
        std::vector<COLORREF> Block(int x, int y) const
        {
            std::vector<COLORREF> out;
            for (int j = 0; j < 16; ++j)
                for (int i = 0; i < 16; ++i)
                    out.push_back(At(x + i, y + j));
            return out;
        }
    };
    // Calls DrawItem directly with a made-up item state, so a row can be drawn as selected without
    // touching the list's selection. The picture is returned by pointer because a copy would
    // release the same GDI handles twice.
    const auto Draw = [&client](CListCtrl& l, int row, UINT state) {
        auto picture = std::make_unique<Picture>(client.Width(), client.Height());
        DRAWITEMSTRUCT dis{};
        dis.CtlType = 102; // a list view
        dis.itemID = UINT(row);
        dis.itemAction = ODA_DRAWENTIRE;
        dis.itemState = state;
        dis.hDC = picture->dc;
        CRect bounds;
        l.GetItemRect(row, &bounds, LVIR_BOUNDS);
        dis.rcItem = bounds;
        l.DrawItem(&dis);
        return picture;
    };
    CRect row0;
    list.GetItemRect(0, &row0, LVIR_BOUNDS);
    ASSERT_LT(row0.right, client.right) << "the columns leave room right of them";
    const int y = row0.CenterPoint().y;
    const COLORREF marked = ColorToColorref(CorvanCore::PartMaterial::GetMarkedTrianglesColor());
    EXPECT_EQ(Draw(list, 0, ODS_SELECTED)->At(client.right - 2, y), marked) << "to the client's edge";
    // The unselected row has to paint the window colour here as well; kFill would mean that the
    // space right of the columns was left out.
    EXPECT_EQ(Draw(list, 0, 0)->At(client.right - 2, y), GetSysColor(COLOR_WINDOW));

    // Rows in list order: the visibility picture follows the shell, the closed column tells
    // the box from the fans, the triangle count is written.
    std::vector<const MMShell*> rows(list.Rows().begin(), list.Rows().end());
    // No header was clicked, so the box is looked up by its 12 triangles instead of trusting a row
    // number. The fan is then row 1 or row 0, whichever the box does not hold.
    const auto boxRow = int(std::find_if(rows.begin(), rows.end(), [](const MMShell* s) { return s->GetCount() == 12; }) -
                            rows.begin());
    const int fanRow = boxRow == 0 ? 1 : 0;
    CRect closedCell, countCell, row;
    list.GetSubItemRect(0, 1, LVIR_BOUNDS, closedCell);
    list.GetSubItemRect(0, 3, LVIR_BOUNDS, countCell);
    const auto Top = [&list](int r) {
        CRect bounds;
        list.GetItemRect(r, &bounds, LVIR_BOUNDS);
        return int(bounds.top);
    };
    // Centres the 16 pixel picture in its column: a column 40 wide gives an offset of (40 - 16) /
    // 2 = 12. The cell was measured on row 0, so the height comes from Top.
    const int closedX = closedCell.left + (closedCell.Width() - 16) / 2;
    EXPECT_NE(Draw(list, boxRow, 0)->Block(closedX, Top(boxRow)), Draw(list, fanRow, 0)->Block(closedX, Top(fanRow)));
    // Taken before the shell is hidden, so the same block can be compared with itself afterwards.
    const std::vector<COLORREF> shown = Draw(list, fanRow, 0)->Block(row0.left, Top(fanRow));
    list.Rows()[size_t(fanRow)]->SetVisible(false);
    EXPECT_NE(Draw(list, fanRow, 0)->Block(row0.left, Top(fanRow)), shown);
    const auto counted = Draw(list, fanRow, 0);
    // Counts the pixels in the cell that differ from the window colour, which proves that text is
    // there without depending on a font.
    int ink = 0;
    for (int x = countCell.left; x < countCell.right; ++x)
        for (int yy = Top(fanRow); yy < Top(fanRow) + row0.Height(); ++yy)
            ink += counted->At(x, yy) != GetSysColor(COLOR_WINDOW);
    EXPECT_GT(ink, 0) << "the count's text";

    // The profile list's strip ends with its column.
    ProfileListControl profiles;
    ASSERT_TRUE(profiles.CreateProfileList(&parent));
    profiles.MoveWindow(0, 0, 200, 300);
    profiles.InsertItem(0, L"standard");
    CRect label;
    profiles.GetItemRect(0, &label, LVIR_LABEL);
    const auto selected = Draw(profiles, 0, ODS_SELECTED);
    const int py = label.CenterPoint().y;
    EXPECT_EQ(selected->At(label.right - 1, py), GetSysColor(COLOR_HIGHLIGHT));
    // One pixel past the label the fill colour is still there, unlike in the shell list, whose
    // strip runs to the client's edge.
    EXPECT_EQ(selected->At(label.right + 1, py), kFill);
    profiles.DestroyWindow();
    AfxSetResourceHandle(nullptr);
}
