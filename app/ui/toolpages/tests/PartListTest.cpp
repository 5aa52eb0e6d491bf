// The part list control over the process-wide controller: its columns and their texts, the
// data-set dependent main-part column, row syncing, and the editing through clicks, double
// clicks, menus and tool tips, driven headless through messages and the prompter.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "../../../document/tests/DocumentFixture.h"
#include "../../../model/scene/tests/SceneTestSupport.h"
#include "../../../model/scene/render/tests/TestPreferences.h"
#include "common/MUserUnit.h"
#include "guicontrols/menus/MMenuEnhancer.h"
#include "hvnmaterialdlg/HvnMaterialDlg.h"
#include "model/operations/assemblies/AssemblyPermissions.h"
#include "model/scene/database/DataSet.h"
#include "model/scene/parts/Part.h"
#include "platform/mfc/CWnd.h"
#include "platform/mfc/CommandFailure.h"
#include "platform/win/controls/CommCtrl.h"
#include "platform/win/window/Prompter.h"
#include "platform/win/window/Window.h"
#include "ui/controlkit/dialogs/QuestionDialogs.h"
#include "ui/toolpages/partlist/PartList.h"
#include "ToolPagesTestSupport.h"

using CorvanCore::Part;

namespace {

// Sets up a real list control in a hidden parent window on top of the document fixture. Tests act
// through window messages and read the outcome from cells, parts and the recorded codes.
class PartListTest : public doctest_support::DocumentTest {
protected:
    PartListTest()
    {
        // EXPECT and not ASSERT, because gtest's fatal assertions return from the function and
        // cannot be used in a constructor.
        EXPECT_TRUE(parent.CreateEx(0, L"STATIC", L"", WS_POPUP, CRect(0, 0, 600, 400), nullptr, 0));
        pictures.Create(16, 16, ILC_COLOR32 | ILC_MASK, 0, 10);
    }
    ~PartListTest() override
    {
        // The list goes first, while its parent window and the controller still exist. The
        // controller is process-wide and is released last, so its rows and sources do not carry
        // over into the next test.
        list.reset();
        parent.DestroyWindow();
        ReleasePartListController();
    }
    // Goes into the active data set, not necessarily the main one, so which set a test has
    // activated decides where the part lands.
    Part* AddPart(const std::wstring& name)
    {
        Part* part = scenetest::NewPart(name);
        Db()->MoveItemToDataSet(Db()->GetActiveDataSet(), part, false);
        return part;
    }
    // Builds the control in the order it needs: sources, rows, window, columns, then a sync that
    // fills the items. The fakes must be added before the rebuild to get rows. A second call
    // replaces the list, so references from an earlier call are then dangling.
    PartList& MakeList(bool withFakes = false)
    {
        if (withFakes)
            GetPartListController(Db()).AddSource(fakes);
        GetPartListController(Db()).Rebuild();
        list = std::make_unique<PartList>(Db());
        // The id 1340 is what the tests repeat in the notifications they send to the parent.
        EXPECT_TRUE(list->Create(WS_CHILD | WS_VISIBLE | LVS_REPORT, CRect(0, 0, 560, 360), &parent, 1340));
        list->Initialise(&pictures);
        GetPartListController(Db()).Rebuild();
        GetPartListController(Db()).SyncAllLists();
        return *list;
    }
    // Asks the header control itself by message, so the result is what the window holds and not
    // what the list believes its columns to be.
    std::vector<std::wstring> Headers() const
    {
        std::vector<std::wstring> out;
        const HWND header = reinterpret_cast<HWND>(list->SendMessage(LVM_GETHEADER));
        for (int i = 0, n = list->GetColumnCount(); i < n; ++i) {
            wchar_t text[128] = {0};
            HDITEMW item{};
            item.mask = HDI_TEXT;
            item.pszText = text;
            // One less than the buffer, so the zero-filled last character remains as terminator.
            item.cchTextMax = 127;
            ::SendMessageW(header, HDM_GETITEMW, WPARAM(i), reinterpret_cast<LPARAM>(&item));
            out.push_back(text);
        }
        return out;
    }
    std::wstring Cell(int row, uint32_t bit) const
    {
        const MCtrlReportCell* cell = list->GET_CELL(row, list->HeaderIndexOf(bit));
        return cell ? cell->GetText().C_STR() : L"<none>";
    }
    // The middle of the cell in the list's client coordinates, as mouse messages expect them. The
    // column has to be shown, since a hidden one has no index.
    CPoint CellCentre(int row, uint32_t bit) const
    {
        RECT r{};
        list->GetSubItemRect(row, list->HeaderIndexOf(bit), LVIR_BOUNDS, r);
        return CPoint((r.left + r.right) / 2, (r.top + r.bottom) / 2);
    }
    // SendMessage returns after the message has been handled, so a test can check the effect
    // directly. The zero wParam means that no modifier key is held.
    void Click(int row, uint32_t bit, UINT message = WM_LBUTTONDOWN)
    {
        const CPoint p = CellCentre(row, bit);
        list->SendMessage(message, 0, MAKELPARAM(p.x, p.y));
    }
    // The position among the controller's rows, which the tests use as the list's row index.
    // Looked up by name because sorting and renaming can change it; the first match wins, and -1
    // means no such row.
    int Row(const std::wstring& name)
    {
        const auto& rows = GetPartListController(Db()).GetRows();
        for (size_t i = 0; i < rows.size(); ++i)
            if (rows[i].source->GetName(rows[i].item) == name)
                return int(i);
        return -1;
    }

    CWnd parent;
    CImageList pictures;
    // Shared, because the controller is given the same object as a source while tests go on
    // changing its rows.
    std::shared_ptr<toolpagestest::FakeRows> fakes = std::make_shared<toolpagestest::FakeRows>();
    std::unique_ptr<PartList> list;
    doctest_support::CodeRecorder codes{*document};
};

} // namespace

TEST_F(PartListTest, ColumnsStandInBitOrderAndComeBackWhereTheyWere)
{
    PartList& l = MakeList();
    // The five columns carry the bits 0x1, 0x2, 0x4, 0x10 and 0x80, together 0x97.
    EXPECT_EQ(l.GetColumnSet(), PartList::kInitialColumns);
    EXPECT_EQ(Headers(), (std::vector<std::wstring>{L"", L"", L"Visible", L"Colour", L"Part name"}));
    EXPECT_EQ(l.GetColumnWidth(4), 120);
    // Bits and header indices map both ways; hidden columns have no index.
    const std::pair<int, int> bits[] = {{0, 0x1}, {1, 0x2}, {2, 0x4}, {3, 0x10}, {4, 0x80}, {5, -1}, {-1, -1}};
    // Index 5 is one past the last column and -1 is before the first; both answer -1 instead of a
    // bit.
    for (const auto& [index, bit] : bits) {
        EXPECT_EQ(l.ColumnBitAt(index), bit) << index;
        // The out-of-range entries have no bit to map back.
        if (bit > 0)
            EXPECT_EQ(l.HeaderIndexOf(uint32_t(bit)), index);
    }
    EXPECT_EQ(l.HeaderIndexOf(0x800), -1);

    // Fixed columns and the transparency column cannot be added or taken away.
    for (uint32_t bit : {0x2u, 0x4u, 0x10u, 0x20u, 0x80u, 0x200u, 0x1000000u})
        EXPECT_FALSE(l.ShowColumn(bit)) << bit;
    for (uint32_t bit : {0x1u, 0x2u, 0x4u, 0x10u, 0x80u})
        EXPECT_FALSE(l.HideColumn(bit)) << bit;

    // Added in the wrong order on purpose. Position follows the bit and not the time of adding:
    // 0x8 slips in between 0x4 and 0x10, while 0x2000 stays at the end.
    ASSERT_TRUE(l.ShowColumn(0x2000));
    ASSERT_TRUE(l.ShowColumn(0x8));
    EXPECT_FALSE(l.ShowColumn(0x8));
    EXPECT_EQ(Headers(), (std::vector<std::wstring>{L"", L"", L"Visible", L"Shading", L"Colour", L"Part name",
                                                    L"Triangles"}));
    EXPECT_EQ(l.GetColumn(3)->GET_TYPE(), uint32_t(MCtrlReportColumn::MENU));
    ASSERT_TRUE(l.HideColumn(0x8));
    EXPECT_FALSE(l.HideColumn(0x8));
    ASSERT_TRUE(l.ShowColumn(0x8));
    // Back at index 3, which pushes 0x2000 from 5 to 6 again.
    EXPECT_EQ(l.ColumnBitAt(3), 0x8);
    EXPECT_EQ(l.ColumnBitAt(6), 0x2000);

    // The set goes to the preferences with the fixed columns when the list goes.
    scenetest::TestPreferences preferences;
    // Destroying the list is what writes the set, so the preferences have to be in place before
    // this. The stored value is 0x209F: 0x97 with 0x2000 and 0x8 added, where 0x96 contributes no
    // further bit.
    list.reset();
    EXPECT_EQ(preferences.Get<int32_t>(L"General/Other", L"part_list_columns", 0), int32_t(0x97 | 0x2008 | 0x96));
}

TEST_F(PartListTest, CellsReadTheRowsInTheUserUnit)
{
    MUserUnit& unit = MUserUnit::GetInstance();
    // The user unit is a process-wide setting, so it is remembered here and put back at the end.
    const auto kept = unit.GetUnit();
    toolpagestest::FakeRows::Row& a = fakes->Add(L"a");
    toolpagestest::FakeRows::Row& b = fakes->Add(L"b");
    unit.SetUnit(MUserUnit::UNIT_MM);
    // Dividing by the factor for one unit cancels the conversion, so the cell has 2.4 square
    // millimetres to show and rounds to "2"; the volume of 7.6 rounds to "8". The factor depends
    // on the current unit, which must therefore be set first.
    a.area = 2.4 / Operations::FixedToUnitArea(1.0);
    a.volume = 7.6 / Operations::FixedToUnitVolume(1.0);
    // Zero shells is shown as the word "none", not as a number.
    b.shells = 0;
    PartList& l = MakeList(true);
    for (uint32_t bit : {0x400u, 0x800u, 0x40000u, 0x80000u, 0x100000u})
        ASSERT_TRUE(l.ShowColumn(bit));
    const std::wstring mm = unit.GetName();
    const int ra = Row(L"a"), rb = Row(L"b");
    EXPECT_EQ(Cell(ra, 0x1), L"1");
    EXPECT_EQ(Cell(rb, 0x1), L"2");
    EXPECT_EQ(Cell(ra, 0x400), L"2 " + mm + L"^2");
    EXPECT_EQ(Cell(ra, 0x800), L"8 " + mm + L"^3");
    EXPECT_EQ(Cell(ra, 0x40000), L"1");
    EXPECT_EQ(Cell(rb, 0x40000), L"none");
    EXPECT_EQ(Cell(ra, 0x80000), L"Yes");
    EXPECT_EQ(Cell(ra, 0x100000), L"0.000");

    unit.SetUnit(MUserUnit::UNIT_INCH);
    // Computed again because the factor is now the one for inches; with four decimals the cell
    // reads 1.5000.
    a.area = 1.5 / Operations::FixedToUnitArea(1.0);
    // Cells hold finished texts, so a change of unit shows only after they have been computed
    // again.
    GetPartListController(Db()).OnUnitsChanged();
    EXPECT_EQ(Cell(Row(L"a"), 0x400), L"1.5000 " + std::wstring(unit.GetName()) + L"^2");
    unit.SetUnit(kept);
}

TEST_F(PartListTest, SyncKeepsTheHighlightAndIgnoresReentry)
{
    for (const wchar_t* name : {L"a", L"b", L"c"})
        fakes->Add(name);
    PartList& l = MakeList(true);
    ASSERT_EQ(l.GetItemCount(), 3);
    l.SetItemState(2, LVIS_SELECTED, LVIS_SELECTED);
    // Same number of rows: the cells are recomputed, the highlight stays.
    fakes->rows[0]->name = L"a2";
    // Renaming left the number of rows alone, so a sync without a controller rebuild is enough,
    // and the items with their highlight are reused.
    l.SyncRows();
    EXPECT_EQ(Cell(0, 0x80), L"a2");
    EXPECT_EQ(l.GetSelectedCount(), 1u);
    EXPECT_TRUE(l.GetItemState(2, LVIS_SELECTED));

    // Another number: the items are made anew and surviving indices highlighted again.
    l.SetItemState(0, LVIS_SELECTED, LVIS_SELECTED);
    // Drops the row at index 2, one of the two highlighted. Index 0 survives and is highlighted
    // again, so the count falls to 1.
    fakes->rows.pop_back();
    // The list takes its rows from the controller, so the controller has to learn of the loss
    // before the sync.
    GetPartListController(Db()).Rebuild();
    l.SyncRows();
    EXPECT_EQ(l.GetItemCount(), 2);
    EXPECT_TRUE(l.GetItemState(0, LVIS_SELECTED));
    EXPECT_EQ(l.GetSelectedCount(), 1u);

    // A sync raised while syncing does nothing (it would recurse without end).
    int reentries = 0;
    // Runs whenever a name is read, which happens in the middle of a sync. It captures locals of
    // this test and is therefore taken out again right after the call.
    fakes->onName = [&] {
        ++reentries;
        l.SyncRows();
    };
    l.SyncRows();
    fakes->onName = nullptr;
    // Proves that the hook did run, without which the absence of endless recursion would mean
    // nothing.
    EXPECT_GT(reentries, 0);
    // No rows at all: refreshes and the indicator still work.
    fakes->rows.clear();
    GetPartListController(Db()).Rebuild();
    l.SyncRows();
    // Starts with an entry, so the check for empty shows that the vector is cleared and not just
    // left unfilled.
    std::vector<Part*> parts{nullptr};
    EXPECT_EQ(l.CollectSelectedParts(parts), 0);
    EXPECT_TRUE(parts.empty());
    // The result tells whether a shown column was among the bits, not whether there were rows:
    // 0x80 is shown, 0x800 is not.
    EXPECT_TRUE(l.RefreshColumns(0, -1, 0x80));
    EXPECT_FALSE(l.RefreshColumns(0, -1, 0x800));
    l.UpdateSortIndicator();
}

// The main part column makes sense for a platform only. The main data set hides it for the time
// being, and the list remembers that the user wanted it; a column the user hid must not come back
// by the same route.
TEST_F(PartListTest, TheMainDataSetHidesTheMainPartColumnOnlyForAsLongAsItIsActive)
{
    auto* platform = new CorvanCore::DataSet();
    Db()->AddDataSet(platform);
    Db()->ActivateDataSet(platform);
    PartList& l = MakeList();
    EXPECT_EQ(Headers().back(), L"Name");
    ASSERT_TRUE(l.ShowColumn(0x100));
    // With 0x100 shown the name column is no longer the last, so it is found by its bit from here
    // on.
    const auto header = [&] { return Headers()[size_t(l.HeaderIndexOf(0x80))]; };

    Db()->ActivateDataSet(Db()->GetMainDataSet());
    // The tests call this after each switch, so the columns and the name header are adapted to the
    // set that is active at that moment.
    l.UpdateDataSetColumns();
    EXPECT_FALSE(l.IsColumnShown(0x100));
    EXPECT_EQ(header(), L"Part name");
    Db()->ActivateDataSet(platform);
    l.UpdateDataSetColumns();
    EXPECT_TRUE(l.IsColumnShown(0x100));
    EXPECT_EQ(header(), L"Name");
    // Hidden by the user: it stays hidden.
    ASSERT_TRUE(l.HideColumn(0x100));
    // A round trip through the main data set, which would bring the column back if the user's
    // hiding had not replaced the remembered wish.
    Db()->ActivateDataSet(Db()->GetMainDataSet());
    l.UpdateDataSetColumns();
    Db()->ActivateDataSet(platform);
    l.UpdateDataSetColumns();
    EXPECT_FALSE(l.IsColumnShown(0x100));
}

TEST_F(PartListTest, FullPathsMakeTheNamesReadOnly)
{
    AddPart(L"gear");
    PartList& l = MakeList();
    const int name = l.HeaderIndexOf(0x80);
    EXPECT_TRUE(l.GetColumn(name)->IsEditEnabled());
    l.SetShowFullPaths(true);
    EXPECT_EQ(Cell(0, 0x80), L"C:\\parts\\gear.stl");
    EXPECT_FALSE(l.GetColumn(name)->IsEditEnabled());
    // The cell carries an edit flag of its own beside the column's, and both have to be off while
    // the text is a path and not a name.
    EXPECT_FALSE(l.GET_CELL(0, name)->IsEditEnabled());
    l.SetShowFullPaths(false);
    EXPECT_EQ(Cell(0, 0x80), L"gear");
    EXPECT_TRUE(l.GetColumn(name)->IsEditEnabled());
}

TEST_F(PartListTest, ShadingPicturesAndModesOfEachRowKind)
{
    struct Case {
        int kind, mode;
        bool visible;
        int picture;
    };
    // Invisible rows get the hidden picture whatever their mode: 5 for kind 1, 2 for kind 2. Kinds
    // number their pictures separately, so mode 6 is picture 7 for kind 1 but picture 0 for kind
    // 2.
    const Case cases[] = {{1, 1, true, 0}, {1, 3, true, 1}, {1, 6, true, 7}, {1, 2, false, 5},
                          {2, 5, true, 1}, {2, 6, true, 0}, {2, 1, true, 3}, {2, 6, false, 2},
                          {0, 1, true, 3}};
    for (const Case& c : cases)
        EXPECT_EQ(PartList::RowShadingImage(c.kind, c.mode, c.visible), c.picture) << c.kind << c.mode;
    // The menu's pictures lead back to the modes (hidden gives 0).
    const int part[] = {1, 3, 2, 4, 5, 0, 1, 6, 1};
    // The array index is the picture and the entry the mode. Pictures 0, 1 and 7 lead back to
    // modes 1, 3 and 6 as above, the hidden picture 5 gives 0, and 6 and 8 both give mode 1.
    for (int picture = 0; picture < 9; ++picture)
        EXPECT_EQ(PartList::ShadingModeFromImage(1, picture), part[picture]) << picture;
    EXPECT_EQ(PartList::ShadingModeFromImage(2, 0), 6);
    EXPECT_EQ(PartList::ShadingModeFromImage(2, 1), 5);
    EXPECT_EQ(PartList::ShadingModeFromImage(2, 2), 0);
    EXPECT_EQ(PartList::ShadingModeFromImage(0, 1), 0);
}

// With a single row there is nothing else to work on, so its selection and visibility are held
// fixed against check box clicks, picture changes and the menu alike.
TEST_F(PartListTest, AOnePartListRefusesToUncheckOrChangeItsPart)
{
    Part* only = AddPart(L"only");
    PartList& l = MakeList();
    ASSERT_EQ(l.GetItemCount(), 1);
    ASSERT_TRUE(only->IsSelected()); // a rebuild selects the only part
    ASSERT_TRUE(l.ShowColumn(0x8));
    // Clicks on the selection and the visibility check box. The part and also the cell's flag have
    // to stay as they were, or the box would show something that is not so.
    Click(0, 0x2);
    Click(0, 0x4);
    EXPECT_TRUE(only->IsSelected());
    EXPECT_TRUE(only->IsVisible());
    EXPECT_TRUE(l.GET_CELL(0, l.HeaderIndexOf(0x2))->GetFlag());
    // A picture change of the shading cell is refused; hiding through the menu does nothing.
    NMLISTVIEW nm{};
    nm.hdr.hwndFrom = l.m_hWnd;
    nm.hdr.idFrom = 1340;
    nm.hdr.code = LVN_ITEMCHANGING;
    nm.iSubItem = l.HeaderIndexOf(0x8);
    nm.uChanged = LVIF_IMAGE;
    // LVN_ITEMCHANGING is a question: a nonzero answer forbids the change.
    EXPECT_EQ(parent.SendMessage(WM_NOTIFY, 1340, reinterpret_cast<LPARAM>(&nm)), 1);
    // The menu commands act on highlighted rows, so without this the hide command would have no
    // target and prove nothing.
    l.SetItemState(0, LVIS_SELECTED, LVIS_SELECTED);
    l.SendMessage(WM_COMMAND, MAKEWPARAM(MShadeMenuCtrlReport::kCmdHide, 0), 0);
    EXPECT_TRUE(only->IsVisible());
}

// Needs a second part, because a lone one cannot be unchecked. Checking selects and also shows the
// part; unchecking takes back just the selection.
TEST_F(PartListTest, CheckingAHiddenPartSelectsAndShowsIt)
{
    Part* a = AddPart(L"a");
    AddPart(L"b");
    PartList& l = MakeList();
    a->SetVisible(false);
    // The part was hidden directly, past the list, so the visibility cell has to be brought up to
    // date before the click.
    l.SyncRows();
    const int row = Row(L"a");
    Click(row, 0x2);
    EXPECT_TRUE(a->IsSelected());
    EXPECT_TRUE(a->IsVisible());
    EXPECT_TRUE(l.GET_CELL(row, l.HeaderIndexOf(0x4))->GetFlag());
    Click(row, 0x2);
    EXPECT_FALSE(a->IsSelected());
    EXPECT_TRUE(a->IsVisible());
    // Selection clicks in a row merge into one step, which undoes to the hidden part.
    ASSERT_TRUE(manager.Undo());
    EXPECT_FALSE(a->IsSelected());
    EXPECT_FALSE(a->IsVisible());
}

TEST_F(PartListTest, AColourForFivePartsIsOneMaterialStep)
{
    std::vector<Part*> parts;
    for (const wchar_t* name : {L"a", L"b", L"c", L"d", L"e"})
        parts.push_back(AddPart(name));
    const std::vector<DWORD> before = toolpagestest::Diffuses(parts);
    PartList& l = MakeList();
    // The click below lands in row 0, yet the colour goes to the highlighted rows, here all five.
    l.SelectAll();
    // A cancelled dialog changes nothing.
    hvn::win::Prompter::ScriptSteps({{IDCANCEL, nullptr, {}}});
    Click(0, 0x10);
    EXPECT_EQ(PartListParts().GetMaterial(parts[0]).GetDiffuse(), before[0]);
    hvn::win::Prompter::ScriptSteps({{IDOK, nullptr, L"0x0000FF"}});
    codes.codes.clear();
    Click(0, 0x10);
    // No scripted answer is left, so the dialog did come up for this click.
    EXPECT_EQ(hvn::win::Prompter::StepsLeft(), 0u);
    for (Part* p : parts)
        EXPECT_EQ(PartListParts().GetMaterial(p).GetDiffuse() & 0xFFFFFFu, 0xFFu);
    // One code for the whole group, not one for each part.
    EXPECT_EQ(std::count(codes.codes.begin(), codes.codes.end(), PartList::kColoursChanged), 1);
    EXPECT_TRUE(l.GET_CELL(0, l.HeaderIndexOf(0x10))->GetFlag());
    ASSERT_TRUE(manager.Undo());
    for (size_t k = 0; k < parts.size(); ++k)
        EXPECT_EQ(PartListParts().GetMaterial(parts[k]).GetDiffuse(), before[k]);
}

// The rename code is posted when the dialog closes, whichever way it closes, so a listener may not
// conclude from it that a name has changed.
TEST_F(PartListTest, DoubleClickRenamesAndPostsTheRenameAlsoWhenCancelled)
{
    Part* a = AddPart(L"a");
    AddPart(L"b");
    MakeList();
    codes.codes.clear();
    hvn::win::Prompter::ScriptSteps({{IDCANCEL, nullptr, {}}});
    Click(Row(L"a"), 0x80, WM_LBUTTONDBLCLK);
    EXPECT_EQ(a->GetName(), L"a");
    EXPECT_EQ(codes.codes, (std::vector<int32_t>{PartList::kPartRenamed}));
    // Two scripted steps: one types the name, the next confirms.
    hvn::win::Prompter::ScriptSteps({toolpagestest::TypedName(L"gear"), {IDOK, nullptr, {}}});
    Click(Row(L"a"), 0x80, WM_LBUTTONDBLCLK);
    EXPECT_EQ(a->GetName(), L"gear");
    // The row is looked up under its new name, as a rename may move it in a sorted list.
    EXPECT_EQ(Cell(Row(L"gear"), 0x80), L"gear");
    EXPECT_FALSE(list->GET_ROW(Row(L"gear"))->IsBackgroundColorUsed());
}

TEST_F(PartListTest, WireframeAnglesMustBeNumbers)
{
    Part* a = AddPart(L"a");
    AddPart(L"b");
    PartList& l = MakeList();
    ASSERT_TRUE(l.ShowColumn(0x100000));
    const int row = Row(L"a"), column = l.HeaderIndexOf(0x100000);
    PartListParts parts;
    const float kept = parts.GetWireframeAngle(a);
    // The report list's in-place edit: the new text in the cell, offered, then reported.
    const auto edit = [&](const wchar_t* text) {
        // Plays both halves of an in-place edit. The text is put in the cell and offered with
        // LVN_ITEMCHANGING; a refusal ends the edit there, otherwise LVN_ITEMCHANGED reports it
        // and the angle is set.
        l.GET_CELL(row, column)->SetText(text);
        NMLISTVIEW nm{};
        nm.hdr.hwndFrom = l.m_hWnd;
        nm.hdr.idFrom = 1340;
        nm.hdr.code = LVN_ITEMCHANGING;
        nm.iItem = row;
        nm.iSubItem = column;
        nm.uChanged = LVIF_TEXT;
        if (parent.SendMessage(WM_NOTIFY, 1340, reinterpret_cast<LPARAM>(&nm)) != 0)
            return false;
        nm.hdr.code = LVN_ITEMCHANGED;
        parent.SendMessage(WM_NOTIFY, 1340, reinterpret_cast<LPARAM>(&nm));
        return true;
    };
    // Covers no number at all, an empty text, trailing characters, a word that number parsers
    // accept, and two values beyond the range of a float, which ends near 3.4e38.
    for (const wchar_t* junk : {L"steep", L"", L"12x", L"nan", L"1e300", L"-1e39"})
        EXPECT_FALSE(edit(junk)) << junk;
    EXPECT_EQ(parts.GetWireframeAngle(a), kept);
    // Blanks around the number are allowed. The cell then shows the stored value in its own
    // format, 35.500, and not the text as typed.
    ASSERT_TRUE(edit(L" 35.5 "));
    EXPECT_FLOAT_EQ(parts.GetWireframeAngle(a), 35.5f);
    EXPECT_EQ(Cell(row, 0x100000), L"35.500");
}

// A cell's edit runs as a command of its own: what goes wrong in it names that command, in
// the log and in the box, never "command 0".
TEST_F(PartListTest, AFailingCellEditNamesItsCommand)
{
    AddPart(L"a");
    fakes->Add(L"fake");
    // Makes setting the angle on the fake throw, so the failure arises inside the command that the
    // edit runs.
    fakes->angleFails = true;
    PartList& l = MakeList(true);
    ASSERT_TRUE(l.ShowColumn(0x100000));
    const int row = Row(L"fake"), column = l.HeaderIndexOf(0x100000);
    std::vector<std::wstring> lines;
    // The callback writes to a local vector, so it is removed before the checks, any of which may
    // end the test early.
    AfxSetCommandFailureLog([&](const std::wstring& line) { lines.push_back(line); });
    hvn::win::Prompter::ClearLog();
    l.GET_CELL(row, column)->SetText(L"20");
    NMLISTVIEW nm{};
    nm.hdr.hwndFrom = l.m_hWnd;
    nm.hdr.idFrom = 1340;
    // Goes straight to the second half of an edit, because that is where the value is set.
    nm.hdr.code = LVN_ITEMCHANGED;
    nm.iItem = row;
    nm.iSubItem = column;
    nm.uChanged = LVIF_TEXT;
    parent.SendMessage(WM_NOTIFY, 1340, reinterpret_cast<LPARAM>(&nm));
    AfxSetCommandFailureLog(nullptr);
    ASSERT_EQ(lines.size(), 1u);
    // The line has to carry the command's number and the exception's own text; the next check adds
    // its type.
    EXPECT_NE(lines[0].find(L"The command 48117 could not be completed: the angle cannot be set"), std::wstring::npos)
        << lines[0];
    EXPECT_NE(lines[0].find(L"std::runtime_error"), std::wstring::npos) << lines[0];
    ASSERT_EQ(hvn::win::Prompter::Log().size(), 1u);
    EXPECT_EQ(hvn::win::Prompter::Log()[0].text.find(L"command 0"), std::wstring::npos);
    // The command's name, as the frame gives it, is the words of its text.
    const HMODULE english = ::LoadLibraryW(L"Corvan_English.dll");
    ASSERT_NE(english, nullptr);
    wchar_t name[128] = {};
    // LoadStringW returns 0 if the module has no such string. The command's number is also the id
    // of its text.
    ASSERT_GT(::LoadStringW(english, 48117, name, int(std::size(name))), 0);
    EXPECT_EQ(std::wstring(name), L"Wireframe angle in the part list");
}

TEST_F(PartListTest, CutOffCellsShowTheirWholeTextInTheToolTip)
{
    // Sixty wide letters cannot fit into a name column of width 120, while "b" does, so just the
    // first needs a tool tip.
    const std::wstring longName(60, L'w');
    AddPart(longName);
    AddPart(L"b");
    PartList& l = MakeList();
    const auto move = [&](int row, uint32_t bit) {
        const CPoint p = CellCentre(row, bit);
        l.SendMessage(WM_MOUSEMOVE, 0, MAKELPARAM(p.x, p.y));
        return l.GetCellToolTipText();
    };
    EXPECT_EQ(move(Row(longName), 0x80), longName);
    EXPECT_EQ(move(Row(L"b"), 0x80), L"");
    EXPECT_EQ(move(Row(longName), 0x4), L""); // no text column
    // Inside the control of 560 by 360 but under the two rows, where no cell is hit.
    l.SendMessage(WM_MOUSEMOVE, 0, MAKELPARAM(550, 350)); // below every row
    EXPECT_EQ(l.GetCellToolTipText(), L"");
}

TEST_F(PartListTest, SliceStackEntriesChangeOnlySliceRows)
{
    Part* part = AddPart(L"part");
    toolpagestest::FakeRows::Row& stack = fakes->Add(L"stack");
    // This flag makes the fake's row kind 2; the real part's row is kind 1.
    stack.slices = true;
    PartList& l = MakeList(true);
    ASSERT_TRUE(l.ShowColumn(0x8));
    const int sliceRow = Row(L"stack"), partRow = Row(L"part");
    EXPECT_EQ(l.RowKind(sliceRow), 2);
    EXPECT_EQ(l.RowKind(partRow), 1);
    // The provider picks the menu by row, so a slice row opens a different popup from the one part
    // rows share.
    PartList::ShadingMenuProvider* provider = l.GetShadingMenuProvider();
    EXPECT_NE(provider->GetPopupMenu(sliceRow), &l.GetShadingMenu());
    EXPECT_EQ(provider->GetPopupMenu(partRow), &l.GetShadingMenu());
    // Every entry of the three menus has its picture.
    const std::pair<MPopupMenu*, std::vector<int>> menus[] = {
        {&l.GetShadingMenu(), {32783, 32782, 32781, 32784, 33440, 38799, 38439}},
        {&l.GetMemoryStateMenu(), {38350, 38351, 38352}},
        {provider->GetPopupMenu(sliceRow), {38840, 38841, 38474}},
    };
    for (const auto& [menu, commands] : menus) {
        ASSERT_NE(menu->GetPainter(), nullptr);
        for (int command : commands)
            EXPECT_NE(menu->GetPainter()->FindMenuItem(command), nullptr) << command;
    }
    const int partMode = PartListParts().GetShadingMode(part);
    // Both rows are highlighted, so the commands have the part within reach and must pass over it
    // by its kind.
    l.SelectAll();
    codes.codes.clear();
    l.SendMessage(WM_COMMAND, MAKEWPARAM(PartList::kCmdSliceStackShowBox, 0), 0);
    EXPECT_EQ(stack.mode, 5);
    EXPECT_EQ(PartListParts().GetShadingMode(part), partMode);
    EXPECT_EQ(codes.codes, (std::vector<int32_t>{PartList::kSliceStackVisibility}));
    // Picture 1 is what kind 2 uses for mode 5.
    EXPECT_EQ(l.GET_CELL(sliceRow, l.HeaderIndexOf(0x8))->GetImage(), 1);
    l.SendMessage(WM_COMMAND, MAKEWPARAM(PartList::kCmdSliceStackHide, 0), 0);
    EXPECT_FALSE(stack.visible);
    EXPECT_TRUE(part->IsVisible());
}

TEST_F(PartListTest, TheMaterialEditorGivesEveryHighlightedPartTheEditedMaterial)
{
    scenetest::TestPreferences preferences;
    // Has to be set before the click, which chooses between the plain colour dialog and the
    // material editor.
    preferences.SetValue(L"General/Other", L"use_material_editor", true);
    Part* a = AddPart(L"a");
    Part* b = AddPart(L"b");
    AddPart(L"c");
    PartList& l = MakeList();
    l.SetItemState(Row(L"a"), LVIS_SELECTED, LVIS_SELECTED);
    l.SetItemState(Row(L"b"), LVIS_SELECTED, LVIS_SELECTED);
    // Takes the user's place: the prompt's subject is the open dialog, whose values are set before
    // it is confirmed with OK.
    hvn::win::Prompter::SetResponder([](const hvn::win::Prompt& p) {
        auto* dialog = static_cast<IMaterialDlg*>(p.subject);
        dialog->SetDiffuse(0xFF00FF00u);
        dialog->SetShininess(40.0f);
        return IDOK;
    });
    Click(Row(L"a"), 0x10);
    hvn::win::Prompter::SetResponder(nullptr);
    // Both highlighted parts get the edited material although the click hit just the row of a.
    for (Part* p : {a, b}) {
        EXPECT_EQ(PartListParts().GetMaterial(p).GetDiffuse(), 0xFF00FF00u);
        EXPECT_EQ(PartListParts().GetMaterial(p).GetShininess(), 40.0f);
    }
    // Part c was added third and not highlighted, so it must not take the colour.
    EXPECT_NE(PartListParts().GetMaterial(Parts()[2]).GetDiffuse(), 0xFF00FF00u);
}

TEST_F(PartListTest, MemoryStateEntriesSwitchTheHighlightedParts)
{
    Part* a = AddPart(L"a");
    Part* b = AddPart(L"b");
    PartList& l = MakeList();
    l.SetItemState(Row(L"a"), LVIS_SELECTED, LVIS_SELECTED);
    // The compact entry leads to state 1 for the highlighted part and leaves b in state 0. It is
    // an undoable step.
    l.SendMessage(WM_COMMAND, MAKEWPARAM(PartList::kCmdMemoryCompact, 0), 0);
    EXPECT_EQ(PartListParts().GetMemoryState(a), 1);
    EXPECT_EQ(PartListParts().GetMemoryState(b), 0);
    ASSERT_TRUE(manager.Undo());
    EXPECT_EQ(PartListParts().GetMemoryState(a), 0);
}

// Sorting by selection while a click is being handled would move the row away from under it. The
// sort waits until the click is over, after which the newly checked last row stands first.
TEST_F(PartListTest, AClickSortsAgainOnlyWhenItIsOver)
{
    for (const wchar_t* name : {L"a", L"b", L"c"})
        AddPart(name);
    PartList& l = MakeList();
    // Selected rows first.
    l.SetSortColumn(PartListColumn::kSelected);
    l.SetSortForward(true);
    GetPartListController(Db()).SortList(&l);
    const int last = l.GetItemCount() - 1;
    const std::wstring name = Cell(last, 0x80);
    Click(last, 0x2);
    EXPECT_EQ(Cell(0, 0x80), name);
    EXPECT_TRUE(l.GET_CELL(0, l.HeaderIndexOf(0x2))->GetFlag());
    // The mark for a click in progress has to be cleared again, or later sorts would be held back.
    EXPECT_FALSE(l.IsInMouseClick());
    // A right click changes nothing.
    l.SetItemState(1, 0, LVIS_SELECTED);
    // Row 1 has lost its highlight just before, so a right click that selected the row under it
    // would show in the count.
    const CPoint p = CellCentre(1, 0x80);
    l.SendMessage(WM_RBUTTONDOWN, 0, MAKELPARAM(p.x, p.y));
    EXPECT_EQ(l.GetSelectedCount(), 0u);
}

// A new document clears the database while the tool boxes stand; they may be rebuilt after
// it. Neither the standing list nor a new one reads the cleared parts (the sanitiser sees
// every cell computed), and a part of the new document is listed again.
TEST_F(PartListTest, ListsMadeAgainAfterAClearShowOnlyTheNewParts)
{
    AddPart(L"a");
    AddPart(L"b");
    EXPECT_EQ(MakeList().GetItemCount(), 2);
    Db()->Clear();
    // The test neither rebuilds nor syncs here: clearing the database has to empty the standing
    // list by itself.
    EXPECT_EQ(list->GetItemCount(), 0) << "the standing list";
    list.reset();
    EXPECT_EQ(MakeList().GetItemCount(), 0) << "the rebuilt tool box";
    AddPart(L"c");
    // A new part gets its row from a rebuild of the controller, and the sync then carries the row
    // into the list.
    GetPartListController(Db()).Rebuild();
    GetPartListController(Db()).SyncAllLists();
    ASSERT_EQ(list->GetItemCount(), 1);
    EXPECT_EQ(Cell(0, 0x80), L"c");
}
