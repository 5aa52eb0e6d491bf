// The part list's controller against a real model with the parts source: rebuilds, the
// stable sorts, and the bulk actions as undoable steps with the notification proxy paused.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../../../document/tests/DocumentFixture.h"
#include "../../../model/scene/tests/SceneTestSupport.h"
#include "../../../model/scene/tests/SaxTestSupport.h"
#include "base/tests/LogCapture.h"
#include "kernel/mesh/features/MStlTriangleColors.h"
#include "model/scene/core/Application.h"
#include "model/scene/items/Group.h"
#include "model/scene/parts/Part.h"
#include "render/Render.h"
#include "render/RenderFactory.h"
#include "platform/win/window/Prompter.h"
#include "ui/controlkit/dialogs/QuestionDialogs.h"
#include "ui/toolpages/partlist/PartListController.h"
#include "ToolPagesTestSupport.h"

using CorvanCore::Part;

namespace {

// Stands in for the list control and records what the controller asks of it. The sort column and
// direction live here, not in the controller, so a test can set them directly before it sorts.
struct RecordingList : IPartListView {
    uint32_t GetSortColumn() const override { return column; }
    void SetSortColumn(uint32_t c) override { column = c; }
    bool IsSortForward() const override { return forward; }
    void SetSortForward(bool f) override { forward = f; }
    void UpdateSortIndicator() override { ++indicators; }
    bool IsInMouseClick() const override { return inClick; }
    void SyncRows() override { ++syncs; }
    void RefreshCells(int first, int last, uint32_t columns) override { refreshes.push_back({first, last, columns}); }
    void ApplyRowOrder(const std::vector<int>& newIndex) override { orders.push_back(newIndex); }

    // The default comparison lets a test compare a whole vector of refreshes at once, which also
    // catches one refresh too many.
    struct Refresh {
        int first, last;
        uint32_t columns;
        bool operator==(const Refresh&) const = default;
    };
    uint32_t column = PartListColumn::kName;
    // With the name column, false gives the order from A to Z.
    bool forward = false;
    bool inClick = false;
    int indicators = 0, syncs = 0;
    std::vector<Refresh> refreshes;
    std::vector<std::vector<int>> orders;
};

// The controller is reached through a shared accessor and keeps a pointer to the list of the
// running test. It is released in the destructor's body, while that list still exists, and the
// next test starts with a new one.
class PartListControllerTest : public doctest_support::DocumentTest {
protected:
    ~PartListControllerTest() override { ReleasePartListController(); }
    Part* AddPart(const std::wstring& name, int32_t size = 10)
    {
        Part* part = scenetest::NewPart(name, size);
        Db()->MoveItemToDataSet(Db()->GetMainDataSet(), part, false);
        return part;
    }
    // Attaches the list as well, so that sorts and refreshes are recorded. A test calls it once
    // and keeps the reference.
    PartListController& Controller()
    {
        PartListController& c = GetPartListController(Db());
        c.AttachList(&list);
        return c;
    }
    // A row holds its source and an item, and the name is asked of the source, so rows that are
    // not parts can be read in the same way.
    std::vector<std::wstring> Names(PartListController& c)
    {
        std::vector<std::wstring> out;
        for (const auto& row : c.GetRows())
            out.push_back(row.source->GetName(row.item));
        return out;
    }

    RecordingList list;
};

} // namespace

// A lone part is selected by the rebuild itself. The test then deselects it, adds three more and
// rebuilds, to show that this happens for a single row only.
TEST_F(PartListControllerTest, RebuildSelectsTheOnlyPartAndSortsNamesWithoutCase)
{
    Part* only = AddPart(L"only");
    PartListController& c = Controller();
    c.Rebuild();
    EXPECT_TRUE(only->IsSelected());

    AddPart(L"beta");
    AddPart(L"Alpha");
    AddPart(L"gamma");
    only->SetSelected(false);
    c.Rebuild();
    EXPECT_EQ(Names(c), (std::vector<std::wstring>{L"Alpha", L"beta", L"gamma", L"only"}));
    EXPECT_FALSE(only->IsSelected()); // more than one row: nothing is selected for the user
    c.SyncAllLists();
    // Two rebuilds have run by now and the list counts one sync, so rebuilding alone does not
    // touch the list controls.
    EXPECT_EQ(list.syncs, 1);
    // A change of the user unit resyncs and refreshes the area and volume cells.
    MUserUnit& unit = MUserUnit::GetInstance();
    const auto kept = unit.GetUnit();
    // Switching to the other unit and back triggers the change twice and leaves the shared setting
    // as it was found.
    unit.SetUnit(kept == MUserUnit::UNIT_MM ? MUserUnit::UNIT_INCH : MUserUnit::UNIT_MM);
    unit.SetUnit(kept);
    EXPECT_GE(list.syncs, 2);
    ASSERT_FALSE(list.refreshes.empty());
    // Both row numbers are inclusive: 0 to 3 covers the four rows.
    EXPECT_EQ(list.refreshes.back(), (RecordingList::Refresh{0, 3, PartListColumn::kAreasAndVolumes}));
}

// Parts of equal size must keep their order among themselves whichever way the sort runs. The
// backward result is therefore not the forward one reversed: a1 still comes before a2.
TEST_F(PartListControllerTest, SortsAreStableInBothDirections)
{
    // Three pairs of equal sizes, added out of order.
    AddPart(L"b1", 20);
    AddPart(L"a1", 10);
    AddPart(L"c1", 30);
    AddPart(L"a2", 10);
    AddPart(L"b2", 20);
    PartListController& c = Controller();
    c.Rebuild();
    list.column = 0x800; // volume: the larger first when forward
    // The second run starts from the order the first one left, so a sort that swapped equal rows
    // would show up here even if the first run happened to come out right.
    for (int run = 0; run < 2; ++run) {
        list.forward = true;
        ASSERT_TRUE(c.SortList(&list));
        EXPECT_EQ(Names(c), (std::vector<std::wstring>{L"c1", L"b1", L"b2", L"a1", L"a2"})) << run;
        list.forward = false;
        ASSERT_TRUE(c.SortList(&list));
        EXPECT_EQ(Names(c), (std::vector<std::wstring>{L"a1", L"a2", L"b1", L"b2", L"c1"})) << run;
    }
    // The lists learn where each old row went.
    list.orders.clear();
    list.forward = true;
    c.SortList(&list);
    // Entry k is the new place of old row k. The old order a1, a2, b1, b2, c1 becomes c1, b1, b2,
    // a1, a2, so a1 goes to 3, a2 to 4, b1 to 1, b2 to 2 and c1 to 0.
    EXPECT_EQ(list.orders, (std::vector<std::vector<int>>{{3, 4, 1, 2, 0}}));
    // No sort inside a click; a header click on the sort column turns the direction.
    list.inClick = true;
    EXPECT_FALSE(c.SortList(&list));
    list.inClick = false;
    c.OnHeaderClick(0x800, &list);
    EXPECT_FALSE(list.forward);
    EXPECT_EQ(list.indicators, 1);
    EXPECT_EQ(Names(c).front(), L"a1");
    // A click on another column moves the sort there and leaves the direction at false.
    c.OnHeaderClick(PartListColumn::kName, &list);
    EXPECT_EQ(list.column, PartListColumn::kName);
    EXPECT_FALSE(list.forward);
}

// Each action returns whether it changed anything. When it did not, it asks for no refresh, which
// the repeated calls check.
TEST_F(PartListControllerTest, BulkActionsChangeOnlyWhatNeedsItAndResumeTheProxy)
{
    Part* a = AddPart(L"a");
    Part* b = AddPart(L"b");
    Part* lone = AddPart(L"lone");
    CorvanCore::Group::Create({a, b});
    PartListController& c = Controller();
    c.Rebuild();
    MNotifier* proxy = Db()->GetNotificationProxy();
    // Switched on first, so that finding it on after the actions shows that they put it back.
    proxy->SetEnabled(true);
    const std::vector<RecordingList::Refresh> all = {{0, 2, PartListColumn::kSelectionColumns}};

    EXPECT_TRUE(c.SelectAll());
    EXPECT_TRUE(a->IsSelected() && b->IsSelected() && lone->IsSelected());
    EXPECT_EQ(list.refreshes, all);
    list.refreshes.clear();
    EXPECT_FALSE(c.SelectAll());
    EXPECT_TRUE(list.refreshes.empty());

    // The group turns over once, through its first member.
    lone->SetSelected(false);
    // Before the call the group is selected and the lone part is not. Turning the group once for
    // each of its two members would bring it back to where it started.
    EXPECT_TRUE(c.InvertSelection());
    EXPECT_FALSE(a->IsSelected());
    EXPECT_FALSE(b->IsSelected());
    EXPECT_TRUE(lone->IsSelected());
    EXPECT_EQ(list.refreshes, all);

    list.refreshes.clear();
    EXPECT_TRUE(c.HideUnselected());
    EXPECT_FALSE(a->IsVisible());
    EXPECT_TRUE(lone->IsVisible());
    EXPECT_EQ(list.refreshes, (std::vector<RecordingList::Refresh>{{0, 2, PartListColumn::kVisibilityColumns}}));
    EXPECT_FALSE(c.HideUnselected());
    EXPECT_TRUE(c.ShowAll());
    EXPECT_TRUE(a->IsVisible() && b->IsVisible());
    EXPECT_TRUE(proxy->IsEnabled());
    // The step undoes.
    ASSERT_TRUE(manager.Undo());
    EXPECT_FALSE(a->IsVisible());
    EXPECT_TRUE(c.ShowAll());
    EXPECT_FALSE(c.ShowAll());
}

TEST_F(PartListControllerTest, SelectAllIsUndoable)
{
    Part* a = AddPart(L"a");
    AddPart(L"b");
    PartListController& c = Controller();
    c.Rebuild();
    ASSERT_TRUE(c.SelectAll());
    ASSERT_TRUE(manager.Undo());
    EXPECT_FALSE(a->IsSelected());
}

TEST_F(PartListControllerTest, PartsInListOrderAppendWithTheirRowIndices)
{
    AddPart(L"b");
    Part* a = AddPart(L"a");
    Controller().Rebuild();
    // Both vectors start with an entry of their own, which must survive because the call appends.
    // The part named a was added second but sorts to row 0, so it comes first among the new ones.
    std::vector<Part*> parts{nullptr};
    std::vector<int> indices{-1};
    CollectPartsInPartListOrder(parts, indices);
    ASSERT_EQ(parts.size(), 3u);
    EXPECT_EQ(parts[1], a);
    EXPECT_EQ(indices, (std::vector<int>{-1, 0, 1}));
}

namespace {

MMaterial Diffuse(float r, float g, float b)
{
    MMaterial m;
    m.SetDiffuse(r, g, b, 0.0f);
    return m;
}

} // namespace

// A part row only stores its new material and returns false, and the commit then applies the
// stored ones as a single undoable step. A row from another source takes its material immediately
// and returns true.
TEST_F(PartListControllerTest, PartColoursWaitForOneOperationAndOtherRowsApplyAtOnce)
{
    std::vector<Part*> parts;
    for (const wchar_t* name : {L"a", L"b", L"c", L"d", L"e"})
        parts.push_back(AddPart(name));
    const std::vector<DWORD> before = toolpagestest::Diffuses(parts);
    PartListController& c = Controller();
    auto others = std::make_shared<toolpagestest::FakeRows>();
    others->Add(L"stack");
    c.AddSource(others);
    // Five part rows and the added source's one, which comes last and so is row 5 below.
    ASSERT_EQ(c.GetRows().size(), 6u);

    const MMaterial red = Diffuse(1, 0, 0);
    for (int row = 0; row < 5; ++row)
        EXPECT_FALSE(c.SetRowMaterial(row, red)) << row;
    // Red sits in the lowest byte of a diffuse value, so pure red reads 0xFF once the mask has
    // dropped the alpha. Before the commit the part must not have it yet.
    EXPECT_NE(PartListParts().GetMaterial(parts[0]).GetDiffuse() & 0xFFFFFFu, 0xFFu);
    ASSERT_TRUE(c.CommitPendingMaterials());
    for (Part* p : parts)
        EXPECT_EQ(PartListParts().GetMaterial(p).GetDiffuse() & 0xFFFFFFu, 0xFFu);
    // The first commit emptied the store, so a second has nothing to apply.
    EXPECT_FALSE(c.CommitPendingMaterials());
    ASSERT_TRUE(manager.Undo()); // one step for all five
    for (size_t k = 0; k < parts.size(); ++k)
        EXPECT_EQ(PartListParts().GetMaterial(parts[k]).GetDiffuse(), before[k]);

    // Set up before the material is applied, so that the message falls within the capture.
    testlog::Capture log("Log");
    MMaterial m;
    m.SetAmbient(0.5f, 0.5f, 0.5f, 1.0f);
    // Gives 00007FFF in the log: alpha 00, blue 00, green 7F and red FF. The half is cut rather
    // than rounded, 0.5 * 255 = 127.5 becoming 7F.
    m.SetDiffuse(1.0f, 0.5f, 0.0f, 0.0f);
    m.SetSpecular(0.5f, 0.5f, 0.5f, 1.0f, 20.0f);
    m.SetEmissive(0.0f, 0.0f, 0.0f, 1.0f);
    EXPECT_TRUE(c.SetRowMaterial(5, m));
    ASSERT_EQ(others->applied.size(), 1u);
    bool logged = false;
    for (const testlog::Event& e : log.Events())
        logged |= e.message.find("Applying material: ambient - FF7F7F7F, diffuse - 00007FFF, specular - FF7F7F7F, "
                                 "shininess - 20.000000, emissive - FF000000 to the \"stack\" data item") !=
                  std::string::npos;
    EXPECT_TRUE(logged);
    c.RemoveSource(others);
}

TEST_F(PartListControllerTest, RowEditsMarkTheColumnsTheyChange)
{
    Part* a = AddPart(L"a");
    AddPart(L"b");
    PartListController& c = Controller();
    c.Rebuild();
    a->SetVisible(false);
    // Checking a hidden part's selection shows it.
    EXPECT_TRUE(c.SetRowSelectedByCheck(0, true));
    EXPECT_TRUE(a->IsVisible() && a->IsSelected());
    // The mask contains 0x2, which a plain change of visibility reports further down, because the
    // check has also shown the part.
    EXPECT_EQ(list.refreshes.back().columns, 0xEu);
    EXPECT_FALSE(c.SetRowSelectedByCheck(0, true));
    // Hiding reports a change even when the part is hidden already.
    EXPECT_TRUE(c.SetRowVisible(0, false));
    EXPECT_TRUE(c.SetRowVisible(0, false));
    EXPECT_EQ(list.refreshes.back().columns, 0x2u);
    EXPECT_TRUE(c.SetRowVisible(0, true));
    // Showing differs from hiding: showing a part that is visible already reports no change.
    EXPECT_FALSE(c.SetRowVisible(0, true));
    EXPECT_TRUE(c.RenameRow(L"z", 0));
    EXPECT_EQ(a->GetName(), L"z");
    EXPECT_EQ(list.refreshes.back().columns, PartListColumn::kName);

    // The dialog stays open on another part's name and renames on a free one.
    const auto type = toolpagestest::TypedName;
    // The part is called z by now, so its row is looked up by item instead of being taken as 0.
    const int row = c.GetRows()[0].item == a ? 0 : 1;
    // The steps are queued beforehand because the rename call returns only when its dialog closes.
    // They type b and press OK, dismiss the message that refuses the name, then type c and press
    // OK. No step left over means that each prompt appeared.
    hvn::win::Prompter::ScriptSteps({type(L"b"), {IDOK, nullptr, {}}, {IDOK, nullptr, {}}, type(L"c"), {IDOK, nullptr, {}}});
    c.RenameRowWithDialog(row);
    EXPECT_EQ(a->GetName(), L"c");
    EXPECT_EQ(MessageBoxes(), 1u);
    EXPECT_EQ(hvn::win::Prompter::StepsLeft(), 0u);
}

TEST_F(PartListControllerTest, TheTransparencySortGivesWayToNamesOnTheSoftwareRenderer)
{
    AddPart(L"b");
    AddPart(L"a");
    PartListController& c = Controller();
    list.column = PartListColumn::kTransparent;
    c.Rebuild();
    EXPECT_EQ(list.column, PartListColumn::kTransparent);
    ASSERT_NE(SelectRenderBackEnd(kRenderSoftware), nullptr);
    c.Rebuild();
    // Comes before the checks, so that the software renderer does not stay selected for later
    // tests.
    ShutdownRenderBackEnd();
    EXPECT_EQ(list.column, PartListColumn::kName);
    EXPECT_EQ(list.indicators, 1);
    EXPECT_EQ(Names(c), (std::vector<std::wstring>{L"a", L"b"}));
}

TEST_F(PartListControllerTest, RandomColoursSkipTheModelColoursOfThePreferences)
{
    Part* part = AddPart(L"p");
    PartListController& c = Controller();
    c.Rebuild();
    // The first two draws after the seed are the preferences' colours; the third is used.
    const auto draw = [] {
        MStlColor colour = 0;
        MakeRandomPartColor(colour);
        return colour & 0xFFFFFFu;
    };
    // The same seed gives the same series. It is drawn once here to learn the colours and is
    // replayed further down for the controller.
    SeedPartColorRandom(7);
    const MStlColor first = draw(), second = draw(), third = draw();
    ASSERT_NE(first, second);
    const auto asColour = [](MStlColor c) {
        // Splits the packed colour into red, green and blue from the lowest byte up, each scaled
        // to between 0 and 1, which is how the preferences hold it.
        return MColor(float(c & 0xFF) / 255.0f, float((c >> 8) & 0xFF) / 255.0f, float((c >> 16) & 0xFF) / 255.0f, 1.0f);
    };
    saxtest::MapPreferences prefs;
    prefs.values[L"CorvanLite/Preferences_Kyvern|color_sq_glossy"] = asColour(first);
    prefs.values[L"CorvanLite/Preferences_Kyvern|color_sq_matte"] = asColour(second);
    // Starts the series over. The controller meets the first two colours again, finds both in the
    // preferences and passes on to the third.
    SeedPartColorRandom(7);
    list.refreshes.clear();
    EXPECT_TRUE(c.AssignRandomColours());
    EXPECT_EQ(PartListParts().GetMaterial(part).GetDiffuse() & 0xFFFFFFu, third);
    EXPECT_EQ(list.refreshes, (std::vector<RecordingList::Refresh>{{0, 0, PartListColumn::kColour}}));
    // A hidden part takes a colour but the views need no redraw.
    part->SetVisible(false);
    // False means here that no redraw is needed, not that nothing was done: the colour did change,
    // and the undo after it brings the earlier one back.
    EXPECT_FALSE(c.AssignRandomColours());
    ASSERT_TRUE(manager.Undo());
    EXPECT_EQ(PartListParts().GetMaterial(part).GetDiffuse() & 0xFFFFFFu, third);
}

namespace {
// Another page that rebuilds the rows on every notification, as the part list page does.
struct RebuildingListener : MListener {
    PartListController* controller = nullptr;
    // Starts at a value the test cannot reach with two parts, so a final 0 proves that the
    // clearing notification arrived.
    size_t rowsSeenWhileClearing = 99;
    void OnNotify(INotification* notification) override
    {
        // Rebuilds before it counts, to try to bring the rows back at the very moment when the
        // items are about to go.
        controller->Rebuild();
        if (dynamic_cast<CorvanCore::Notifications::ClearingDatabase*>(notification))
            rowsSeenWhileClearing = controller->GetRows().size();
    }
};
} // namespace

// Clearing frees the items after its first notification: rows must not outlive them, even
// when a later listener rebuilds while the clear runs.
TEST_F(PartListControllerTest, ClearingTheDatabaseDropsTheRowsBeforeTheItemsGo)
{
    AddPart(L"a");
    AddPart(L"b");
    PartListController& c = Controller();
    c.Rebuild();
    ASSERT_EQ(c.GetRows().size(), 2u);
    RebuildingListener page;
    page.controller = &c;
    page.SetEnabled(true);
    // Added once the controller is set up, which makes it the later of the two listeners.
    Db()->AddListener(&page);
    const int syncs = list.syncs;
    Db()->Clear();
    EXPECT_EQ(page.rowsSeenWhileClearing, 0u);
    EXPECT_TRUE(c.GetRows().empty());
    EXPECT_GT(list.syncs, syncs);
    // The new main data set is listed again.
    AddPart(L"c");
    c.Rebuild();
    EXPECT_EQ(Names(c), (std::vector<std::wstring>{L"c"}));
    // The listener is a local of this test and the database outlives it, so it has to be taken off
    // by hand.
    Db()->RemoveListener(&page);
}

// Uses no fixture, because the database has to be destroyed in the middle of the test. The
// controller outlives it, drops its pointer and rows, and later serves a new database at the same
// address.
TEST(PartListControllerLife, ADatabaseThatGoesLeavesNoRowsAndTheNextOneIsTaken)
{
    PartListController* controller = nullptr;
    {
        CorvanCore::Application app;
        Part* part = scenetest::NewPart(L"p");
        app.GetDatabase()->MoveItemToDataSet(app.GetDatabase()->GetMainDataSet(), part, false);
        controller = &GetPartListController(app.GetDatabase());
        controller->Rebuild();
        ASSERT_EQ(controller->GetRows().size(), 1u);
    }
    EXPECT_EQ(controller->GetDatabase(), nullptr);
    EXPECT_TRUE(controller->GetRows().empty());
    // A change of unit rebuilds over nothing.
    MUserUnit& unit = MUserUnit::GetInstance();
    const auto kept = unit.GetUnit();
    unit.SetUnit(kept == MUserUnit::UNIT_MM ? MUserUnit::UNIT_INCH : MUserUnit::UNIT_MM);
    unit.SetUnit(kept);
    EXPECT_FALSE(controller->SelectAll());
    // The list control may still show the old row until it syncs: a click on it changes nothing.
    EXPECT_FALSE(controller->SetRowSelectedByCheck(0, true));
    // Hiding an existing row reports a change even when it is hidden already, so false here comes
    // from the missing row.
    EXPECT_FALSE(controller->SetRowVisible(0, false));
    EXPECT_FALSE(controller->SetRowShading(0, 1));
    EXPECT_FALSE(controller->RenameRow(L"r", 0));
    EXPECT_FALSE(controller->SetRowMaterial(0, MMaterial()));
    controller->RenameRowWithDialog(0);
    {
        CorvanCore::Application next;
        next.GetDatabase()->MoveItemToDataSet(next.GetDatabase()->GetMainDataSet(), scenetest::NewPart(L"q"), false);
        EXPECT_EQ(&GetPartListController(next.GetDatabase()), controller);
        EXPECT_EQ(controller->GetDatabase(), next.GetDatabase());
        controller->Rebuild();
        EXPECT_EQ(controller->GetRows().size(), 1u);
    }
    // There is no fixture destructor to do this, and the controller would otherwise stay for the
    // next test.
    ReleasePartListController();
}
