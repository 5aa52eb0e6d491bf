// The support surface list over a support with a few surfaces: cell texts in millimetres,
// structure surfaces showing their mesh's box and no area, sorting (the same column again
// reverses, equal areas by border length), the rows' selection moving the current surface
// a hidden column coming back at its place, and the context menu's renumbering and merging,
// each one undo step; the information page's values in the user unit; the rows drawn in the
// support colours and with given pictures; the keys the list leaves to the frame; no menu
// for a right click with Alt, Ctrl and Shift held.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "Edit2DTestSupport.h"
#include "../../../ui/toolpages/tests/ToolPagesTestSupport.h"
#include "platform/mfc/CWinApp.h"
#include "platform/win/files/AppProfile.h"
#include "platform/win/controls/CommCtrl.h"
#include "platform/win/controls/Menu.h"
#include "platform/win/window/Input.h"
#include "model/scene/parts/StlMarking.h"
#include "support/SupportStlSet.h"
#include "common/MUserUnit.h"
#include "support/editing/pages/SupportSurfaceInfoPage.h"
#include "support/editing/pages/SupportSurfaceListPage.h"
#include "support/editing/pages/SurfaceListCtrl.h"
#include "support/editing/edit2d/DlgVolumeEdit2D.h"
#include "support/editing/edit2d/Edit2DWindows.h"
#include "support/editing/edit2d/ItemView.h"
#include "support/editing/edit2d/VolumeMode.h"
#include "platform/win/window/Prompter.h"
#include "platform/win/window/Window.h"
#include "platform/win/gdi/Gdi.h"
#include "platform/win/gdi/RasterDC.h"
#include "ui/preferences/elements/PreferenceLookup.h"
#include "ui/preferences/tests/PreferenceTestRoot.h"

namespace {

using List = CSurfaceListCtrl;

// Fixture for the cases below: a part with a support of four surfaces, shown in a hosted list
// page. Rows count from 0 and surfaces are numbered index + 1, so in number order row 2 is
// Surface(2) and shows the number 3.
class SupportSurfaceList : public edit2dtest::SurfaceScene {
protected:
    SupportSurfaceList()
    {
        // Done before the page is built in this constructor, so that whatever it loads through the
        // resource handle comes from the test's module. The destructor puts the handle back to
        // null.
        AfxSetResourceHandle(m_test.english);
        // Surfaces 1-4: the scene's block surface, then three more.
        const struct {
            // Areas grow with the number: 20, 50, 80, 80. Surfaces 3 and 4 tie on purpose and
            // differ in border length, 4 against 9, so that an area sort has to use its second
            // key.
            int32_t type;
            float area, border;
        } more[] = {{3, 50.0f, 10.0f}, {5, 80.0f, 4.0f}, {3, 80.0f, 9.0f}};
        surface->area = 20.0f;
        for (const auto& m : more) {
            MSupportSurface* s = support->NewSurface(m.type);
            s->area = m.area;
            s->borderLength = m.border;
        }
        page = std::make_unique<CToolPageSupportSurfaceList>();
        host.Show(*page);
        // The sort state is the process's: each case starts in number order.
        page->List().SortById();
    }
    // The host refers to the page by plain pointer, so the page is taken out of the box first and
    // destroyed after that. The resource handle is cleared last, when no page is left that could
    // use it.
    ~SupportSurfaceList() override
    {
        host.box.RemovePage(page.get(), true);
        page.reset();
        AfxSetResourceHandle(nullptr);
    }
    // The surfaces' numbers from the top row to the bottom one. They are read from each surface's
    // index at the time of the call, so after a renumbering the same rows give other numbers.
    std::vector<int32_t> Order() const
    {
        std::vector<int32_t> ids;
        for (const MSupportSurface* s : page->List().Rows())
            ids.push_back(s->index + 1);
        return ids;
    }

    // Members are built in this order and destroyed in reverse: the preference root is there
    // before the host and the page and outlives both.
    preferencestest::TestRoot m_test{"corvan-surfacelist-"};
    toolpagestest::PageHost host{L"Support"};
    std::unique_ptr<CToolPageSupportSurfaceList> page;
};

// The rows drawn by the list itself into a picture of its client area, on the background
// the list's erase leaves.
class RowCanvas {
public:
    // The bitmap is made compatible with the window's DC, not with the new memory DC: a fresh
    // memory DC holds a one pixel monochrome bitmap, and a bitmap made from it would lose the
    // colours the cases read back.
    explicit RowCanvas(CSurfaceListCtrl& list) : m_list(list)
    {
        list.GetClientRect(&client);
        screen = ::GetDC(list.m_hWnd);
        dc = ::CreateCompatibleDC(screen);
        m_bitmap = ::CreateCompatibleBitmap(screen, client.right, client.bottom);
        m_old = ::SelectObject(dc, m_bitmap);
    }
    // The first bitmap goes back into the DC before ours is deleted, because GDI does not delete a
    // bitmap that is still selected. The window DC is released with the same window it was got
    // from.
    ~RowCanvas()
    {
        ::SelectObject(dc, m_old);
        ::DeleteObject(m_bitmap);
        ::DeleteDC(dc);
        ::ReleaseDC(m_list.m_hWnd, screen);
    }
    // The destructor frees the handles, so a copy would free them a second time.
    RowCanvas(const RowCanvas&) = delete;
    RowCanvas& operator=(const RowCanvas&) = delete;
    // The first `rows` rows, each in its selection state.
    void Draw(int rows)
    {
        // The whole client area is filled on each call, so nothing of an earlier Draw stays in the
        // picture when a case draws again with another highlight mode.
        HBRUSH brush = ::CreateSolidBrush(::GetSysColor(COLOR_WINDOW));
        ::FillRect(dc, &client, brush);
        ::DeleteObject(brush);
        for (int row = 0; row < rows; ++row) {
            // The bounds cover the row across its columns and are in client coordinates. They fit
            // the bitmap without an offset, since it has the client area's size and origin.
            RECT bounds{};
            m_list.GetItemRect(row, &bounds, LVIR_BOUNDS);
            // Selection is the one state passed on. Focus is left out, so the drawn row does not
            // depend on which row has the focus.
            const UINT state = (m_list.GetItemState(row, LVIS_SELECTED) & LVIS_SELECTED) ? ODS_SELECTED : 0;
            DRAWITEMSTRUCT dis{102, UINT(m_list.GetDlgCtrlID()), UINT(row), ODA_DRAWENTIRE, state, m_list.m_hWnd, dc, bounds, 0};
            m_list.DrawItem(&dis);
        }
    }

    // Public because the cases read pixels from `dc`, take the client's right edge from `client`
    // and make further bitmaps from `screen`.
    RECT client{};
    HDC screen = nullptr;
    HDC dc = nullptr;

private:
    // Kept by reference: the list and its window must outlive the canvas, whose destructor still
    // uses the window handle.
    CSurfaceListCtrl& m_list;
    HBITMAP m_bitmap = nullptr;
    HGDIOBJ m_old = nullptr;
};

} // namespace

TEST_F(SupportSurfaceList, CellsShowMillimetresAndStructureSurfacesTheirMesh)
{
    // Box values are ten-thousandths of a millimetre: 12346 is 1.2346 mm and shows as 1.235, and
    // -5 is -0.0005 mm and shows as -0.001.
    surface->box.xmin = 12346;
    surface->box.zmax = -5;
    // The fifth surface, hence the id text 5 below. Its area of 99 must not show, as this type is
    // treated as a structure surface.
    MSupportSurface* cone = support->NewSurface(15);
    cone->area = 99.0f;
    if (cone->meshes.items.empty())
        cone->meshes.items.push_back(std::make_unique<SupportStlItem>());
    cone->meshes.items.front()->raw = supporttest::MakeBox();
    // Differs from the mesh's box on purpose: 777 would show as 0.078, the text the last check
    // rules out.
    cone->box.xmin = 777;
    // Areas are in squared box units, 1e8 to a square millimetre, so the first surface's area of
    // 20 rounds to 0.000. The bit 0x4000 belongs to no column and gives an empty text.
    struct Case {
        const MSupportSurface* s;
        uint16_t bit;
        std::wstring text;
    } cases[] = {
        {surface, List::Id, L"1"},         {surface, List::XMin, L"1.235"}, {surface, List::ZMax, L"-0.001"},
        {surface, List::Triangles, L"1"},  {surface, List::Area, L"0.000"}, {cone, List::Area, L"0.000"},
        {cone, List::BorderLength, L"0.000"}, {cone, List::Id, L"5"},       {surface, 0x4000, L""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(List::FormatCell(*c.s, c.bit), c.text) << c.bit;
    EXPECT_NE(List::FormatCell(*cone, List::XMin), L"0.078") << "the mesh's box, not the surface's";
}

// With inches chosen the lengths and areas show in inches, with four decimals.
TEST_F(SupportSurfaceList, CellsFollowTheDisplayUnit)
{
    // 254000 box units are 25.4 mm, which is 1 inch; the border below is 50.8 mm, which is 2
    // inches.
    surface->box.xmin = 254000;  // 25.4 mm
    surface->borderLength = 508000.f;
    // A square inch is 645.16 mm2, so 6.4516 mm2 is 0.01 of it. The factor 1e8 is the length
    // factor 10000 squared.
    surface->area = float(6.4516 * 1e8);  // 6.4516 mm2: 0.01 square inch
    // A structure surface would show zeros for border and area whatever is stored, so the type is
    // set to one that shows them.
    surface->supportType = 3;
    // The unit belongs to the process, not to the page. It is set back to millimetres below, or
    // the cases that run later would see inches.
    MUserUnit::GetInstance().SetUnit(MUserUnit::UNIT_INCH);
    EXPECT_EQ(List::FormatCell(*surface, List::XMin), L"1.0000");
    EXPECT_EQ(List::FormatCell(*surface, List::BorderLength), L"2.0000");
    EXPECT_EQ(List::FormatCell(*surface, List::Area), L"0.0100");
    MUserUnit::GetInstance().SetUnit(MUserUnit::UNIT_MM);
    EXPECT_EQ(List::FormatCell(*surface, List::XMin), L"25.400");
}

TEST_F(SupportSurfaceList, SortingTheSameColumnTwiceReversesAndEqualAreasGoByBorder)
{
    page->Reload();
    EXPECT_EQ(Order(), (std::vector<int32_t>{1, 2, 3, 4}));
    // Surfaces 4 and 3 both have an area of 80; 4 comes first because its border of 9 is longer
    // than 4. Then come 2 with 50 and 1 with 20.
    page->List().SortBy(List::Area);
    EXPECT_EQ(Order(), (std::vector<int32_t>{4, 3, 2, 1})) << "largest first, the longer border before";
    // The reversal takes in the tie as well: of the two equal areas the shorter border, surface 3,
    // now comes before surface 4.
    page->List().SortBy(List::Area);
    EXPECT_EQ(Order(), (std::vector<int32_t>{1, 2, 3, 4}));
    page->List().SortBy(List::Type);
    EXPECT_TRUE(List::SortAscending()) << "another column starts ascending";
    // Leaves the order reversed, to show that SortById does not merely sort again in the present
    // direction but goes back to ascending numbers.
    page->List().ReverseOrder();
    page->List().SortById();
    EXPECT_EQ(Order(), (std::vector<int32_t>{1, 2, 3, 4}));
}

TEST_F(SupportSurfaceList, RowSelectionMovesTheCurrentSurface)
{
    page->Reload();
    CSurfaceListCtrl& list = page->List();
    // The row change reaches the support within this call, so the current surface can be checked
    // right after it without pumping messages.
    list.SetItemState(2, LVIS_SELECTED, LVIS_SELECTED);
    EXPECT_EQ(support->currentSurface, support->Surface(2));
    list.SetItemState(1, LVIS_SELECTED, LVIS_SELECTED);
    EXPECT_EQ(support->currentSurface, support->Surface(1));
    // The numbers come out as 2, 3 although row 2 was selected before row 1.
    EXPECT_EQ(page->CollectSelectedNumbers(), (std::vector<int32_t>{2, 3}));
    // Deselecting the current row hands over to the last selected surface.
    list.SetItemState(1, 0, LVIS_SELECTED);
    EXPECT_EQ(support->currentSurface, support->Surface(2));
    // With the last row deselected no surface is left to hand over to, and the current surface
    // becomes null.
    list.SetItemState(2, 0, LVIS_SELECTED);
    EXPECT_EQ(support->currentSurface, nullptr);
    EXPECT_EQ(list.SelectRange(true, 9), 0) << "beyond the rows: nothing";
    // Nothing is selected at this point, so inverting selects all four rows. The loop below checks
    // that the surfaces' own flags follow the rows.
    EXPECT_EQ(list.InvertSelection(), 4);
    for (const auto& s : support->Surfaces())
        EXPECT_TRUE(s->selected);
}

TEST_F(SupportSurfaceList, AHiddenColumnComesBackAtItsPlaceAndTheIdColumnStays)
{
    CSurfaceListCtrl& list = page->List();
    const uint16_t shown = list.GetColumnSet();
    EXPECT_TRUE(shown & List::Id);
    // Toggling the id column is accepted but changes nothing, so the set stays equal to the one
    // read before.
    list.ToggleColumn(List::Id);
    EXPECT_EQ(list.GetColumnSet(), shown);
    // The case needs a column that is shown at the moment, since the first toggle has to hide it.
    // The search below finds its position, and the assertion stops the case if neither column is
    // there.
    const uint16_t bit = (shown & List::Type) ? List::Type : List::Triangles;
    const int before = [&] {
        for (int i = 0; i < List::kColumnCount; ++i)
            if (list.GetColumnBit(i) == bit)
                return i;
        return -1;
    }();
    ASSERT_GE(before, 0);
    list.ToggleColumn(bit);
    // While the column is hidden its position belongs to what followed it. After the second toggle
    // it must be back at that very position and not at the end.
    EXPECT_NE(list.GetColumnBit(before), bit);
    list.ToggleColumn(bit);
    EXPECT_EQ(list.GetColumnBit(before), bit);
    // The deleted surface's row goes at the next use.
    support->DeleteSurface(support->Surface(3));
    // Deleting a surface in the support does not tell the list. This call compares the rows with
    // the support and drops the one whose surface is gone, leaving three of four.
    list.SyncSelection();
    EXPECT_EQ(list.Rows().size(), 3u);
}

TEST_F(SupportSurfaceList, RenumberingAfterSortingByAreaMakesTheLargestNumberOne)
{
    page->Reload();
    page->List().SortBy(List::Area);
    // Taken before the command, because afterwards index 3 belongs to another surface. Number 4
    // stands in the top row, having the largest area and the longer border.
    MSupportSurface* largest = support->Surface(3);
    EXPECT_TRUE(page->RunMenuCommand(CToolPageSupportSurfaceList::kRenumber));
    ASSERT_EQ(Steps(), 1u);
    EXPECT_EQ(LastKind(), CToolPageSupportSurfaceList::kRenumberKind);
    MSupport* now = SupportGeneration::GetPartSupport(part);
    // The support and its surfaces are renumbered in place: the same support object is still on
    // the part, and the pointer taken above now has index 0.
    ASSERT_EQ(now, support);
    EXPECT_EQ(now->Surface(0), largest);
    EXPECT_EQ(largest->index, 0);
    // Before the command the rows read 4, 3, 2, 1. The rows have not moved; the numbers now follow
    // them.
    EXPECT_EQ(Order(), (std::vector<int32_t>{1, 2, 3, 4})) << "the display keeps its order";
}

TEST_F(SupportSurfaceList, MergingTheSelectedSurfacesIsOneStepIntoTheCurrentOne)
{
    page->Reload();
    CSurfaceListCtrl& list = page->List();
    EXPECT_FALSE(page->CanMergeSelected()) << "no other surface selected";
    // The order matters: the row selected last makes its surface current, so ending with row 0
    // makes surface 1 the one the others are merged into.
    for (int row : {1, 3, 0})
        list.SetItemState(row, LVIS_SELECTED, LVIS_SELECTED);
    ASSERT_EQ(support->currentSurface, surface);
    EXPECT_TRUE(page->CanMergeSelected());
    EXPECT_TRUE(page->MergeSelected());
    EXPECT_FALSE(page->CanMergeSelected()) << "the merged surface alone is selected";
    ASSERT_EQ(Steps(), 1u);
    EXPECT_EQ(LastKind(), CToolPageSupportSurfaceList::kMergeKind);
    MSupport* now = SupportGeneration::GetPartSupport(part);
    ASSERT_NE(now, nullptr);
    // Surfaces 1, 2 and 4 have become one and surface 3 was not selected, which leaves two.
    EXPECT_EQ(now->SurfaceCount(), 2u);
    // The expected number is taken from the current surface's index, so the check does not rest on
    // how the merge numbers what is left.
    EXPECT_EQ(page->CollectSelectedNumbers(), std::vector<int32_t>{now->currentSurface->index + 1});
}

TEST_F(SupportSurfaceList, TheInformationPageShowsTheBoxInTheUserUnit)
{
    surface->box.xmin = surface->box.ymin = surface->box.zmin = 0;
    // A cube of 100000 box units is 10 mm on each side, or 10 / 25.4, about 0.3937 inch.
    surface->box.xmax = surface->box.ymax = surface->box.zmax = 100000;
    surface->area = 0.0f;
    // A stored slenderness of 3 must not show while the area is 0: ComputeValues gives 0 for it in
    // either unit.
    surface->slenderness = 3.0f;
    struct Case {
        MUserUnit::UNIT_TYPE unit;
        double size;
    } cases[] = {{MUserUnit::UNIT_MM, 10.0}, {MUserUnit::UNIT_INCH, 10.0 / 25.4}};
    for (const Case& c : cases) {
        MUserUnit::GetInstance().SetUnit(c.unit);
        const CToolPageSupportSurfaceInfo::Values v = CToolPageSupportSurfaceInfo::ComputeValues(*surface);
        EXPECT_NEAR(v[2], c.size, 1e-9) << c.unit;
        EXPECT_NEAR(v[4], c.size, 1e-9) << c.unit;
        EXPECT_EQ(v[11], 0.0) << "no area, no slenderness";
    }
    // Needed by the rest of this case too, as the page's values below are expected in millimetres
    // again.
    MUserUnit::GetInstance().SetUnit(MUserUnit::UNIT_MM);

    // The page forgets a surface that went.
    CToolPageSupportSurfaceInfo info;
    // Constructing the page is enough to make it the one that Instance returns; it has not been
    // shown in any host here.
    EXPECT_EQ(CToolPageSupportSurfaceInfo::Instance(), &info);
    info.SetSurface(support, surface);
    info.Refresh();
    EXPECT_NEAR(info.GetValues()[2], 10.0, 1e-9);
    EXPECT_TRUE(info.IsToolpageAvailable());
    // The page still holds the pointer to the deleted surface. Refresh has to notice that the
    // support no longer has it, show zeros and report the page as unavailable.
    support->DeleteSurface(surface);
    info.Refresh();
    EXPECT_EQ(info.GetValues()[2], 0.0);
    EXPECT_FALSE(info.IsToolpageAvailable());
}

TEST_F(SupportSurfaceList, SelectedRowsMoveTogetherBeforeOrAfterTheDropRow)
{
    std::vector<MSupportSurface*> order;
    for (size_t i = 0; i < support->SurfaceCount(); ++i)
        order.push_back(support->Surface(i));
    // Rows 0 and 2 move. They keep their order among themselves, and the unselected rows 1 and 3
    // keep theirs.
    const std::vector<bool> selected{true, false, true, false};
    // `lower` tells whether the block goes after the target row or before it. For target 3 and the
    // lower half, rows 1 and 3 stay and 0 and 2 follow them: 1, 3, 0, 2. When the target is itself
    // selected, the block lands between its unselected neighbours, here 1 and 3. Target -1 leaves
    // the order alone.
    struct Case {
        const char* what;
        int target;
        bool lower;
        std::vector<int32_t> expected;
    } cases[] = {
        {"upper half of the last row", 3, false, {1, 0, 2, 3}},
        {"lower half of the last row", 3, true, {1, 3, 0, 2}},
        {"upper half of the second row", 1, false, {0, 2, 1, 3}},
        {"onto a selected row", 2, true, {1, 0, 2, 3}},
        {"no row", -1, false, {0, 1, 2, 3}},
    };
    for (const Case& c : cases) {
        std::vector<int32_t> got;
        for (const MSupportSurface* s : CSurfaceListCtrl::MovedRows(order, selected, c.target, c.lower))
            got.push_back(s->index);
        EXPECT_EQ(got, c.expected) << c.what;
    }
}

TEST_F(SupportSurfaceList, DraggingTheSelectedRowsByMouseMovesThemBelowTheDropRow)
{
    page->Reload();
    CSurfaceListCtrl& list = page->List();
    for (int row : {0, 2})
        list.SetItemState(row, LVIS_SELECTED, LVIS_SELECTED);
    RECT first{}, last{};
    ASSERT_TRUE(list.GetItemRect(0, &first, LVIR_BOUNDS));
    ASSERT_TRUE(list.GetItemRect(3, &last, LVIR_BOUNDS));
    const auto at = [](int x, int y) { return LPARAM(MAKELONG(x, y)); };
    // A press on a row of the selection keeps the selection, so that all of it moves.
    list.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, at(20, (first.top + first.bottom) / 2));
    EXPECT_EQ(page->CollectSelectedNumbers(), (std::vector<int32_t>{1, 3}));
    // Ten pixels with the button held are enough to turn the press into a drag; the press alone
    // does not start one.
    list.SendMessage(WM_MOUSEMOVE, MK_LBUTTON, at(20, (first.top + first.bottom) / 2 + 10));
    ASSERT_TRUE(list.IsDragging());
    list.SendMessage(WM_MOUSEMOVE, MK_LBUTTON, at(20, last.bottom - 2));
    bool lower = false;
    // Two pixels above the last row's bottom edge lies in its lower half, so the answer is row 3
    // with `lower` set, meaning below it.
    EXPECT_EQ(list.DropTargetAt(POINT{20, last.bottom - 2}, lower), 3);
    EXPECT_TRUE(lower);
    // The drop is made by a direct call, with no button release sent. Surfaces 1 and 3 go below 4,
    // which gives 2, 4, 1, 3, and the selection travels with the surfaces, not with the row
    // positions.
    list.DropSelectedAt(3, true);
    EXPECT_EQ(Order(), (std::vector<int32_t>{2, 4, 1, 3}));
    EXPECT_EQ(page->CollectSelectedNumbers(), (std::vector<int32_t>{1, 3})) << "the rows stay selected";
    // As no button release was sent, the drag is ended by hand here, so that the next press starts
    // from a list that is not dragging.
    list.CancelRowDrag();
    // A plain click without a drag leaves the clicked row alone selected.
    list.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, at(20, (first.top + first.bottom) / 2));
    list.SendMessage(WM_LBUTTONUP, 0, at(20, (first.top + first.bottom) / 2));
    // The rectangle measured at the start still covers the top row, but that row now holds surface
    // 2.
    EXPECT_EQ(page->CollectSelectedNumbers(), std::vector<int32_t>{2});
}

TEST_F(SupportSurfaceList, TheColumnChooserTogglesColumnsAndTheMenuMarksTheSelectedTriangles)
{
    page->Reload();
    CSurfaceListCtrl& list = page->List();
    const uint16_t before = list.GetColumnSet();
    CHeaderCtrl* header = list.GetHeaderCtrl();
    ASSERT_NE(header, nullptr);
    EXPECT_EQ(header->GetItemCount(), list.ChooserColumn() + 1) << "the chooser column after the shown ones";
    // The chooser stands for no column of its own, so its bit is 0.
    EXPECT_EQ(list.GetColumnBit(list.ChooserColumn()), 0);
    HDITEMW chooser{};
    chooser.mask = HDI_FORMAT | HDI_IMAGE;
    header->GetItem(list.ChooserColumn(), &chooser);
    EXPECT_TRUE(chooser.fmt & HDF_IMAGE);
    EXPECT_EQ(chooser.iImage, 0);

    EXPECT_TRUE(page->RunMenuCommand(CToolPageSupportSurfaceList::kColumnCommands[4])); // y min
    // The exclusive or expects just this one bit to change, whether y min was shown at the start
    // or not.
    EXPECT_EQ(list.GetColumnSet(), uint16_t(before ^ CSurfaceListCtrl::YMin));
    EXPECT_EQ(header->GetItemCount(), list.ChooserColumn() + 1);
    EXPECT_TRUE(page->RunMenuCommand(CToolPageSupportSurfaceList::kColumnCommands[0]));
    EXPECT_TRUE(page->RunMenuCommand(CToolPageSupportSurfaceList::kColumnCommands[4]));
    EXPECT_EQ(list.GetColumnSet(), before) << "the id item changes nothing, y min comes back";

    // The marking is fetched from the part once the part is selected, and the command below needs
    // it. Selecting row 0 makes surface 1 current, whose triangles are then marked.
    part->SetSelected(true);
    list.SetItemState(0, LVIS_SELECTED, LVIS_SELECTED);
    ASSERT_NE(part->GetMarking(), nullptr);
    EXPECT_TRUE(page->RunMenuCommand(CToolPageSupportSurfaceList::kMarkTriangles));
    EXPECT_TRUE(part->GetMarking()->IsMarked(surface->triangles.front()));
    EXPECT_EQ(support->currentSurface, surface);
    EXPECT_EQ(Steps(), 0u) << "marking is no undo step";
}

TEST_F(SupportSurfaceList, TheInformationPagesNumberRowSelectsThroughTheList)
{
    page->Reload();
    CToolPageSupportSurfaceInfo info;
    toolpagestest::PageHost infoHost{L"Info"};
    infoHost.Show(info);
    // Called on the list page but checked on the information page: the list passes the number on
    // to the page that is registered at the moment.
    page->ShowCurrentNumber(1);
    EXPECT_EQ(info.GetNumber(), 1);
    // Stands for typing 3 into the number row and pressing Enter. The surface with that number
    // becomes current in the support, and the page then shows its number.
    info.SetDlgItemInt(int(CToolPageSupportSurfaceInfo::kNumber), 3, FALSE);
    info.OnOK();
    EXPECT_EQ(support->currentSurface, support->Surface(2));
    EXPECT_EQ(info.GetNumber(), 3);
    info.SetDlgItemInt(int(CToolPageSupportSurfaceInfo::kNumber), 9, FALSE);
    info.OnOK();
    EXPECT_EQ(info.GetNumber(), 3) << "no surface 9: the number stays";
    // The page lives on the stack, so the box has to let go of it before this scope ends.
    infoHost.box.RemovePage(&info, true);
}

// A click on another row, Select all and Invert would make another surface current, and the
// volume window would reload its outlines from it: the unapplied ones are asked about first,
// once per click or command, while the rows still show the surfaces as they were. Cancel keeps
// the surface, the rows and the outlines.
TEST_F(SupportSurfaceList, UnappliedOutlinesAreAskedAboutBeforeTheRowsMoveTheCurrentSurface)
{
    surface->supportType = 13;
    surface->selected = true;
    page->Reload();
    std::unique_ptr<CWnd> window = MakeVolumeEdit2DWindow(nullptr);
    auto* dialog = dynamic_cast<CDlgVolumeEdit2D*>(window.get());
    ASSERT_TRUE(dialog && dialog->m_hWnd && dialog->GetView());
    dialog->ShowWindow(SW_SHOW);
    MMouse2DVolume* volume = dialog->GetView()->GetVolumeMode();
    ASSERT_NE(volume, nullptr);
    CSurfaceListCtrl& list = page->List();
    RECT row{};
    // Row 2 is measured once for all rounds, as no gesture here moves a row. A click in its middle
    // would make surface 3 current.
    ASSERT_TRUE(list.GetItemRect(2, &row, LVIR_BOUNDS));
    const LPARAM at = MAKELPARAM((row.left + row.right) / 2, (row.top + row.bottom) / 2);

    // Each entry is one user action. The click sends both press and release, so a list that asked
    // on each of them would show up as two prompts.
    const struct {
        const char* what;
        std::function<void()> act;
    } gestures[] = {
        {"click", [&] {
             ::SendMessageW(list.m_hWnd, WM_LBUTTONDOWN, MK_LBUTTON, at);
             ::SendMessageW(list.m_hWnd, WM_LBUTTONUP, 0, at);
         }},
        {"select all", [&] { page->RunMenuCommand(CToolPageSupportSurfaceList::kSelectAll); }},
        {"invert", [&] { page->RunMenuCommand(CToolPageSupportSurfaceList::kInvert); }},
    };
    for (const auto& gesture : gestures)
        for (const int answer : {IDCANCEL, IDNO, 0}) {
            SCOPED_TRACE(std::string(gesture.what) + " " + std::to_string(answer));
            // Every round starts from the same state, with surface 1 alone selected and current.
            // The list takes that over first, then the window is refreshed, and the modified flag
            // is set last so that the refresh cannot disturb it.
            for (const auto& s : support->Surfaces())
                s->selected = s.get() == surface;
            support->currentSurface = surface;
            list.SyncSelection();
            dialog->Refresh(true, false);
            volume->SetModified(answer != 0);
            hvn::win::Prompter::ClearLog();
            std::vector<int32_t> rowsAsked;
            const MSupportSurface* currentAsked = nullptr;
            // The responder notes the selection and the current surface at the moment of the
            // question, which the state after the gesture could no longer show. It refers to
            // locals of this round and is therefore removed right after the gesture.
            hvn::win::Prompter::SetResponder([&](const hvn::win::Prompt&) {
                rowsAsked = page->CollectSelectedNumbers();
                currentAsked = support->currentSurface;
                return answer;
            });
            gesture.act();
            hvn::win::Prompter::SetResponder(nullptr);
            EXPECT_EQ(hvn::win::Prompter::Log().size(), answer != 0 ? 1u : 0u) << "asked once, only with edits";
            if (answer != 0) {
                EXPECT_EQ(rowsAsked, (std::vector<int32_t>{1})) << "asked before any row changed";
                EXPECT_EQ(currentAsked, surface);
            }
            if (answer == IDCANCEL) {
                EXPECT_EQ(support->currentSurface, surface);
                EXPECT_EQ(page->CollectSelectedNumbers(), (std::vector<int32_t>{1})) << "the rows as before";
                EXPECT_TRUE(volume->IsModified()) << "the outlines stay";
            } else {
                // With No, or without edits, the gesture goes through, and each of the three ends
                // with a surface other than the first as the current one.
                EXPECT_NE(support->currentSurface, surface);
            }
        }
    window->DestroyWindow();
    window.reset();
    RegisterEdit2DWindowParts(false);
}

TEST_F(SupportSurfaceList, RowsDrawInTheSupportColoursAndABumpingSurfaceInItsOwnTextColour)
{
    constexpr const wchar_t* kColours = L"Visualisation/Colors/Support";
    // Pure blue, looked for below as RGB(0, 0, 255), differs from both highlight colours, so
    // finding it in a cell shows that the preference was used.
    SetPreferenceValue<MColor>(kColours, L"support_bumps_into_part", MColor(0, 0, 1, 1));
    ASSERT_EQ(PreferenceValue<MColor>(kColours, L"support_bumps_into_part"), MColor(0, 0, 1, 1));
    page->Reload();
    CSurfaceListCtrl& list = page->List();
    // Toggling a column that is already shown would hide it, hence the check.
    if (!(list.GetColumnSet() & List::TouchesPart))
        list.ToggleColumn(List::TouchesPart);
    // The three rows sampled below cover the three cases: row 0 selected and current, row 1
    // selected but not current, row 2 not selected. Row 1 is also the flagged one. The flags are
    // set on the surfaces, and SyncSelection carries them to the rows.
    support->Surface(0)->selected = support->Surface(1)->selected = true;
    support->currentSurface = support->Surface(0);
    support->Surface(1)->flagged = true;
    list.SyncSelection();
    EXPECT_EQ(list.GetHighlightMode(), List::HighlightToClientEdge) << "the page's lists highlight to the edge";

    RowCanvas canvas(list);
    const HDC dc = canvas.dc;
    const RECT client = canvas.client;
    const auto draw = [&] { canvas.Draw(list.GetItemCount()); };
    const auto middle = [&](int row) {
        RECT bounds{};
        list.GetItemRect(row, &bounds, LVIR_BOUNDS);
        return (bounds.top + bounds.bottom) / 2;
    };
    // Pixels of the colour in a column's cell of the row.
    const auto count = [&](int row, int column, COLORREF colour) {
        RECT cell{};
        list.GetSubItemRect(row, column, LVIR_BOUNDS, cell);
        int n = 0;
        for (int y = cell.top; y < cell.bottom; ++y)
            for (int x = cell.left; x < cell.right; ++x)
                n += ::GetPixel(dc, x, y) == colour;
        return n;
    };
    draw();
    RECT label{};
    list.GetItemRect(0, &label, LVIR_LABEL);
    const COLORREF current = RGB(128, 128, 0), normal = RGB(128, 0, 0), window = ::GetSysColor(COLOR_WINDOW);
    EXPECT_EQ(List::HighlightColour(true), current);
    EXPECT_EQ(List::HighlightColour(false), normal);
    EXPECT_EQ(::GetPixel(dc, label.left + 1, middle(0)), current) << "the current surface's row";
    EXPECT_EQ(::GetPixel(dc, client.right - 2, middle(0)), current) << "to the client's edge";
    EXPECT_EQ(::GetPixel(dc, client.right - 2, middle(1)), normal);
    EXPECT_EQ(::GetPixel(dc, label.left + 1, middle(2)), window) << "not selected";
    // The chooser comes after the shown columns, so the column just before it is the last one
    // shown, the one for touching the part.
    const int touching = list.ChooserColumn() - 1;
    EXPECT_GT(count(1, touching, RGB(0, 0, 255)), 0) << "the surface touching the part";
    EXPECT_EQ(count(2, touching, RGB(0, 0, 255)), 0);

    // The label alone: the highlight ends after the id, the other cells on the window colour.
    list.SetHighlightMode(List::HighlightLabel);
    draw();
    EXPECT_EQ(::GetPixel(dc, label.left + 1, middle(0)), current);
    // Two pixels inside the right edge of the id column the background is already back, so the
    // highlight is narrower than the column itself.
    EXPECT_EQ(::GetPixel(dc, label.right - 2, middle(0)), window);
    EXPECT_EQ(::GetPixel(dc, client.right - 2, middle(0)), window);
}

TEST_F(SupportSurfaceList, TheStoredHeightIsHeldWithinItsRangeAndWrittenBackOnASizeChange)
{
    hvn::win::AppProfile& profile = hvn::win::AppProfile::Instance();
    // The profile is shared by the process, and the application below changes where it reads and
    // writes. Both values are put back at the end, or later cases would use this case's place.
    const std::wstring key = profile.registryKey, name = profile.profileName;
    CWinApp app{L"corvan-surfacelist-height"};
    app.SetRegistryKey(L"Corvan tests");
    const struct {
        // The height is held between 100 and 400: 50 is raised to 100, 900 is lowered to 400, and
        // 250 is kept.
        int stored, held;
    } cases[] = {{50, 100}, {250, 250}, {900, 400}};
    for (const auto& c : cases) {
        // Written before the page is built, since the height must be there when the new page takes
        // it up. The old page leaves the box first because the assignment destroys it.
        app.WriteProfileInt(CToolPageSupportSurfaceList::kHeightSection, L"SizeCY", c.stored);
        host.box.RemovePage(page.get(), true);
        page = std::make_unique<CToolPageSupportSurfaceList>();
        host.Show(*page);
        EXPECT_EQ(page->StoredHeight(), c.held) << c.stored;
        page->SendMessage(WM_SIZE, SIZE_RESTORED, MAKELPARAM(240, 180));
        // What is written is the held height, not the 180 of the size message, so a stored 50 has
        // turned into 100. The default of -1 would show a missing entry.
        EXPECT_EQ(int(app.GetProfileInt(CToolPageSupportSurfaceList::kHeightSection, L"SizeCY", -1)), c.held);
    }
    // A null entry name deletes the whole section, so no height stays behind.
    app.WriteProfileString(CToolPageSupportSurfaceList::kHeightSection, nullptr, nullptr);
    profile.registryKey = key;
    profile.profileName = name;
}

// Keys other than up and down are the main frame's shortcuts while the list has the focus:
// the frame is offered each and the list never sees it; an Alt key the frame leaves still
// goes on to the menus.
TEST_F(SupportSurfaceList, KeysOtherThanUpAndDownGoToTheFramesShortcuts)
{
    // A frame without a window that notes each key offered to it and takes Delete and S.
    struct Frame : CWnd {
        BOOL PreTranslateMessage(MSG* msg) override
        {
            offered.push_back(UINT(msg->wParam));
            return msg->wParam == VK_DELETE || msg->wParam == 'S';
        }
        std::vector<UINT> offered;
    } frame;
    CWinApp app{L"corvan-surfacelist-keys"};
    app.m_pMainWnd = &frame;
    page->Reload();
    CSurfaceListCtrl& list = page->List();
    // End and A are not taken by the frame and yet count as handled, so the list never acts on
    // them. Alt+F, also not taken, comes back as unhandled. Up, down and key releases are not even
    // offered.
    const struct {
        UINT message, key;
        BOOL taken;
        bool offered;
    } cases[] = {
        {WM_KEYDOWN, VK_DELETE, TRUE, true}, {WM_KEYDOWN, VK_END, TRUE, true},
        {WM_KEYDOWN, 'A', TRUE, true},       {WM_SYSKEYDOWN, 'S', TRUE, true},
        {WM_SYSKEYDOWN, 'F', FALSE, true},   {WM_KEYDOWN, VK_UP, FALSE, false},
        {WM_KEYDOWN, VK_DOWN, FALSE, false}, {WM_KEYUP, VK_END, FALSE, false},
    };
    for (const auto& c : cases) {
        frame.offered.clear();
        MSG msg{list.m_hWnd, c.message, WPARAM(c.key), 0, 0, {}};
        EXPECT_EQ(list.PreTranslateMessage(&msg), c.taken) << c.message << " " << c.key;
        // The offered keys must be exactly this one, so a key offered twice would fail as well.
        // They are cleared before each case.
        EXPECT_EQ(frame.offered == std::vector<UINT>{c.key}, c.offered) << c.message << " " << c.key;
    }
    // The frame is a local, so the application must not keep pointing to it.
    app.m_pMainWnd = nullptr;
}

// A list given picture lists shows, before the id, the row's state picture (state index 2:
// the second picture) and then the row's own picture.
TEST_F(SupportSurfaceList, TheFirstColumnShowsTheStatePictureThenTheRowsOwnBeforeTheId)
{
    page->Reload();
    CSurfaceListCtrl& list = page->List();
    list.SetHighlightMode(List::HighlightLabel);
    list.SetColumnWidth(0, 80); // room for the id after the pictures
    constexpr int kSide = 8;
    RowCanvas canvas(list);
    const HDC dc = canvas.dc, screen = canvas.screen;
    // Adds one plain square to the image list. The bitmap is taken out of its DC before it is
    // added, as it must not be selected anywhere then, and is deleted afterwards because the image
    // list keeps its own copy.
    const auto add = [&](CImageList& pictures, COLORREF colour) {
        HBITMAP bitmap = ::CreateCompatibleBitmap(screen, kSide, kSide);
        HDC paint = ::CreateCompatibleDC(screen);
        HGDIOBJ old = ::SelectObject(paint, bitmap);
        HBRUSH brush = ::CreateSolidBrush(colour);
        const RECT all{0, 0, kSide, kSide};
        ::FillRect(paint, &all, brush);
        ::DeleteObject(brush);
        ::SelectObject(paint, old);
        ::DeleteDC(paint);
        ImageList_Add(pictures, bitmap, nullptr);
        ::DeleteObject(bitmap);
    };
    CImageList states, own;
    ASSERT_TRUE(states.Create(kSide, kSide, ILC_COLOR24, 2, 1));
    ASSERT_TRUE(own.Create(kSide, kSide, ILC_COLOR24, 1, 1));
    // Blue is picture 0 and green picture 1. State picture indices count from 1, with 0 for none,
    // so state 2 must show green.
    add(states, RGB(0, 0, 255));
    add(states, RGB(0, 255, 0));
    add(own, RGB(255, 0, 0));

    RECT label{};
    list.GetItemRect(0, &label, LVIR_LABEL);
    const int y = (label.top + label.bottom) / 2;
    const COLORREF text = ::GetSysColor(COLOR_WINDOWTEXT);
    // The leftmost x in the id column with a pixel in the window text colour, or -1 if there is
    // none. Row 0 is not selected, so its text is in that colour.
    const auto firstText = [&] {
        for (int x = label.left; x < label.right; ++x)
            for (int row = label.top; row < label.bottom; ++row)
                if (::GetPixel(dc, x, row) == text)
                    return x;
        return -1;
    };
    canvas.Draw(1);
    const int bare = firstText();
    ASSERT_GE(bare, label.left) << "the id drawn";

    list.SetImageList(&states, LVSIL_STATE);
    list.SetImageList(&own, LVSIL_SMALL);
    list.SetItemState(0, INDEXTOSTATEIMAGEMASK(2u), LVIS_STATEIMAGEMASK);
    LVITEMW entry{};
    // Only the image is set, so the row's text and state are left as they are.
    entry.mask = LVIF_IMAGE;
    entry.iItem = 0;
    entry.iImage = 0;
    EXPECT_TRUE(list.SetItem(&entry));
    canvas.Draw(1);
    EXPECT_EQ(::GetPixel(dc, label.left + kSide / 2, y), RGB(0, 255, 0)) << "the second state picture";
    EXPECT_EQ(::GetPixel(dc, label.left + kSide + kSide / 2, y), RGB(255, 0, 0)) << "the row's own picture";
    // Each picture is 8 wide, so the id must start exactly 16 pixels to the right of where it
    // stood without them.
    EXPECT_EQ(firstText(), bare + 2 * kSide) << "the id after both pictures";

    // The two image lists end with this scope while the list control lives on, so it must give
    // them up first.
    list.SetImageList(nullptr, LVSIL_STATE);
    list.SetImageList(nullptr, LVSIL_SMALL);
}

// An undo may put another support on the part: the rows of the old one are dropped, never read.
TEST_F(SupportSurfaceList, RowsOfASupportThePartNoLongerCarriesAreDroppedUnread)
{
    page->Reload();
    CSurfaceListCtrl& list = page->List();
    ASSERT_EQ(list.Rows().size(), 4u);
    // From here on the list's rows point to surfaces of a removed support. The fixture's own
    // pointers are moved to the new support or cleared for the same reason.
    SupportAttachment::Remove(part->GetStl(), nullptr);
    support = SupportAttachment::Create(nullptr, part->GetStl())->support;
    surface = nullptr;
    // Sorting by number would normally read every row's index, so the check for the part's present
    // support has to come before that. The rows are emptied and not refilled from the new support.
    list.SortById();
    EXPECT_TRUE(list.Rows().empty());
    EXPECT_EQ(list.GetSupport(), nullptr);
    EXPECT_EQ(list.GetItemCount(), 0);
}

// A right click on the list opens its context menu, except while Alt, Ctrl and Shift are held.
TEST_F(SupportSurfaceList, ARightClickWithAltCtrlAndShiftHeldOpensNoMenu)
{
    page->Reload();
    CSurfaceListCtrl& list = page->List();
    RECT row{};
    list.GetItemRect(0, &row, LVIR_BOUNDS);
    const LPARAM at = MAKELPARAM(row.left + 5, (row.top + row.bottom) / 2);
    // The log is cleared first, so the result is the number of menus opened by this one click.
    const auto menusOfARightClick = [&] {
        hvn::win::ClearTrackedMenus();
        list.SendMessage(WM_RBUTTONDOWN, MK_RBUTTON, at);
        list.SendMessage(WM_RBUTTONUP, 0, at);
        return hvn::win::TrackedMenus().size();
    };
    const auto hold = [](bool down) {
        // The keys are sent as real input because the list looks at the keyboard state, which the
        // button messages sent above do not change.
        for (WORD key : {WORD(VK_MENU), WORD(VK_CONTROL), WORD(VK_SHIFT)}) {
            INPUT in{};
            in.type = INPUT_KEYBOARD;
            in.ki.wVk = key;
            in.ki.dwFlags = down ? 0u : DWORD(KEYEVENTF_KEYUP);
            ::SendInput(1, &in, int(sizeof in));
        }
        // The key state is the one of the last input taken.
        MSG msg{};
        while (::PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE))
            ::DispatchMessageW(&msg);
    };
    EXPECT_EQ(menusOfARightClick(), 1u);
    hold(true);
    // A negative value means the key is down. Without this check, keys that never arrived would
    // look like a failure of the list.
    ASSERT_LT(::GetKeyState(VK_SHIFT), 0);
    EXPECT_EQ(menusOfARightClick(), 0u) << "with Alt, Ctrl and Shift held";
    hold(false);
    // With the keys released the same click opens the menu again, so it was the keys and not the
    // earlier click that held it back.
    EXPECT_EQ(menusOfARightClick(), 1u);
}
