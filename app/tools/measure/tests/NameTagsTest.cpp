/*
 * Exercises the name tags that a measurements manager attaches to the parts of a data set: their
 * text, creation, removal, selection, dragging and drawing. Each test starts from an empty
 * database, adds one-triangle parts, turns on switches in the shared tag display and lets the
 * manager build the tags. Tags and their anchor points are ordinary items of the data set, so the
 * tests count them there after every step. Positions and handle states are read only after a tag
 * has been laid out against a view.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "kernel/mesh/core/MStlBase.h"
#include "measure/Measurements.h"
#include "measure/features/CoordinateSystem.h"
#include "measure/items/NameTagItem.h"
#include "measure/tests/DrawingTestSupport.h"
#include "model/scene/database/Database.h"
#include "model/scene/database/ViewPoint.h"
#include "model/scene/parts/Part.h"
#include "model/scene/parts/UniquePart.h"
#include "platform/win/gdi/Gdi.h"
#include "ui/preferences/tests/PreferenceTestRoot.h"

using namespace Measure;

namespace {

// The set is a reference into the database, so the database has to be declared first. The tag
// display is reached through a function that returns shared state, not a member of this fixture,
// hence the reset on both sides of a test: switches left on would otherwise carry over into the
// next one.
struct NameTags : ::testing::Test {
    CorvanCore::Database database;
    CorvanCore::DataSet& set = *database.GetMainDataSet();

    void SetUp() override { GetPartTagDisplay() = PartTagDisplay{}; }
    void TearDown() override { GetPartTagDisplay() = PartTagDisplay{}; }

    // A triangle of a part, `at` along x.
    CorvanCore::Part* AddPart(const wchar_t* name, double at = 0)
    {
        // The triangle has legs of 10 along x and y, so with `at` 20 its x range is 20 to 30.
        // Parts are numbered by their order of adding, which the expected texts rely on.
        auto* mesh = new MStlBase();
        mesh->AddTriangle(mesh->AddPoint(at, 0, 0, true), mesh->AddPoint(at + 10, 0, 0, true),
                          mesh->AddPoint(at, 10, 0, true));
        auto* part = new CorvanCore::Part(mesh);
        part->SetName(name);
        database.MoveItemToDataSet(&set, part, false);
        return part;
    }
    static std::vector<RPAnnotationStlTagName*> Tags(const CorvanCore::DataSet& of)
    {
        // The result follows the item order of the set, so index 0 is the tag of the earliest part
        // in these tests. The pointers are borrowed from the set; fetch the list again after
        // anything that adds or removes tags.
        std::vector<RPAnnotationStlTagName*> out;
        for (CorvanCore::IDataItem* item : of.GetItems())
            if (auto* m = dynamic_cast<RPMeasurement*>(item); m && m->IsNameTag())
                out.push_back(static_cast<RPAnnotationStlTagName*>(m));
        return out;
    }
    size_t Points() const
    {
        // Counts tag anchors and the feature points of distances alike, so tests that have both
        // must add them up.
        return size_t(std::count_if(set.GetItems().begin(), set.GetItems().end(), [](CorvanCore::IDataItem* item) {
            return dynamic_cast<RPMeasurementPoint*>(item) != nullptr;
        }));
    }
};

TEST_F(NameTags, TheTextShowsWhatTheSwitchesAskOfThePart)
{
    // Two parts come first so that the bracket is number 3 and a wrong index can't pass as 1.
    AddPart(L"Bolt");
    AddPart(L"Nut");
    CorvanCore::Part* bracket = AddPart(L"Bracket");
    // The switches stand in the order index, names, paths. A name brings its number along, so
    // index and names together read the same as names alone. A path needs a folder: without one it
    // adds neither text nor a line break, and with one it is folder, part name, extension and a
    // closing star.
    const struct {
        PartTagDisplay display;
        const wchar_t* folder;
        const wchar_t* text;
    } rows[] = {
        {{false, true, false}, L"", L"3.Bracket"},
        {{true, false, false}, L"", L"3"},
        {{false, false, true}, L"", L""},
        {{true, true, true}, L"", L"3.Bracket"},
        {{false, true, true}, L"/parts/", L"3.Bracket\n/parts/Bracket.stl*"},
        {{false, false, true}, L"/parts/", L"/parts/Bracket.stl*"},
    };
    for (const auto& row : rows) {
        bracket->GetOriginalFileInfo()->folder = row.folder;
        bracket->GetOriginalFileInfo()->extension = L".stl";
        EXPECT_EQ(RPAnnotationStlTagName::TagText(*bracket, row.display), row.text)
            << row.display.index << row.display.names << row.display.paths << " folder " << row.folder;
    }
}

TEST_F(NameTags, EveryPartHasOneTagWhileTheyAreShown)
{
    MeasurementsManager manager(&database);
    CorvanCore::Part* first = AddPart(L"first");
    AddPart(L"second", 20);
    EXPECT_TRUE(Tags(set).empty()) << "no tags while the display shows nothing";

    GetPartTagDisplay().names = true;
    // The return value counts the tags changed: two made here, none on the repeat, and two removed
    // further down when the display is empty.
    EXPECT_EQ(manager.RebuildTagNames(true), 2u);
    EXPECT_EQ(manager.RebuildTagNames(true), 0u) << "one tag per part";
    ASSERT_EQ(Tags(set).size(), 2u);
    EXPECT_EQ(Tags(set)[0]->GetPart(), first);
    EXPECT_EQ(Tags(set)[0]->GetText()->GetLabelTemplate(), L"1.first");
    EXPECT_EQ(Points(), 2u) << "each tag's anchor";

    // No rebuild is called after this; the tag has to appear through adding the part alone.
    CorvanCore::Part* third = AddPart(L"third", 40);
    ASSERT_EQ(Tags(set).size(), 3u) << "a new part gets its tag at once";
    EXPECT_EQ(Tags(set)[2]->GetPart(), third);

    database.RemoveItem(first, true);
    ASSERT_EQ(Tags(set).size(), 2u) << "a removed part's tag goes with it";
    EXPECT_EQ(Points(), 2u);
    // The third part has moved up to second place, and its text is refreshed before the new number
    // is read.
    Tags(set)[1]->RefreshText();
    EXPECT_EQ(Tags(set)[1]->GetText()->GetLabelTemplate(), L"2.third") << "numbered in the new order";

    GetPartTagDisplay() = PartTagDisplay{};
    EXPECT_EQ(manager.RebuildTagNames(false), 2u);
    EXPECT_TRUE(Tags(set).empty());
    EXPECT_EQ(Points(), 0u);

    GetPartTagDisplay().index = true;
    manager.RebuildTagNames(true);
    database.AddDataSet(new CorvanCore::DataSet());
    EXPECT_FALSE(GetPartTagDisplay().Any()) << "a new data set switches the tags off";
    EXPECT_TRUE(Tags(set).empty());
}

TEST_F(NameTags, AClickOnATagSelectsItsPartAloneAndADragKeepsItsPlace)
{
    MeasurementsManager manager(&database);
    CorvanCore::Part* first = AddPart(L"first");
    CorvanCore::Part* second = AddPart(L"second", 200);
    GetPartTagDisplay().names = true;
    manager.RebuildTagNames(true);
    // The other part and its tag are selected beforehand, so the click has a selection to clear on
    // both.
    second->SetSelected(true);
    const RPCoordinateSystem view(set.GetViewPoint());
    RPAnnotationStlTagName* tag = Tags(set)[0];
    // The click is aimed at a label position, which layout works out for the given view.
    for (RPAnnotationStlTagName* t : Tags(set))
        t->Layout(view, nullptr);
    Tags(set)[1]->SetSelected(true);

    const MPoint label = tag->GetText()->GetTextPosition(view);
    ASSERT_TRUE(ClickMeasurements(set, false, int32_t(std::lround(label.x)), int32_t(std::lround(label.y))));
    EXPECT_TRUE(tag->IsSelected());
    EXPECT_FALSE(Tags(set)[1]->IsSelected());
    EXPECT_TRUE(first->IsSelected());
    EXPECT_FALSE(second->IsSelected()) << "the tag's part alone";

    // The label's corner goes where the tag is dropped, and stays there as the view is laid
    // out again.
    tag->MoveTag(int32_t(label.x) + 40, int32_t(label.y) + 25);
    tag->Layout(view, nullptr);
    const MPoint moved = tag->GetText()->GetTextPosition(view);
    EXPECT_NEAR(moved.x, double(int32_t(label.x) + 40), 1.0);
    EXPECT_NEAR(moved.y, double(int32_t(label.y) + 25), 1.0);
    EXPECT_TRUE(tag->IsMoved());
    EXPECT_EQ(tag->GetText()->GetHandleState(), 2);

    // Turned, the view shows the label at the same place beside the part.
    CorvanCore::ViewPoint turned = set.GetViewPoint();
    double angles[3] = {};
    turned.GetAngles(angles[0], angles[1], angles[2]);
    turned.SetAngles(angles[0] + 90, angles[1], angles[2] + 90);
    const RPCoordinateSystem turnedView(turned);
    tag->Layout(turnedView, nullptr);
    const auto* anchor = dynamic_cast<const RPMeasurementPoint*>(tag->features[0]);
    ASSERT_NE(anchor, nullptr);
    MPoint corner;
    // The drag is kept as an offset from the anchor in model space. Anchor plus offset, taken
    // through the turned view, gives the label's corner, and the text sits 3 pixels in on both
    // axes: a corner at (100, 50) puts it near (103, 53).
    turnedView.TransformPoint(corner, anchor->GetPoint() + tag->GetOffset());
    const MPoint shown = tag->GetText()->GetTextPosition(turnedView);
    EXPECT_NEAR(shown.x, corner.x + 3, 1.0);
    EXPECT_NEAR(shown.y, corner.y + 3, 1.0);
    // Without a visible shift the two checks above would say nothing about the turn.
    EXPECT_GT(std::hypot(shown.x - moved.x, shown.y - moved.y), 1.0) << "the turn moved the part on the screen " << shown.x << " " << shown.y << " " << moved.x << " " << moved.y << " off " << tag->GetOffset().x << " " << tag->GetOffset().y << " " << tag->GetOffset().z;
    EXPECT_EQ(tag->GetText()->GetHandleState(), 2);
}

TEST_F(NameTags, ATagWithoutTextDrawsNothing)
{
    preferencestest::TestRoot test{"measure-tags-"};
    MeasurementsManager manager(&database);
    AddPart(L"first");
    // Paths asked for, but the part was read from no file.
    GetPartTagDisplay().paths = true;
    manager.RebuildTagNames(true);
    // The tag exists even though its text is empty; only the drawing is left out.
    ASSERT_EQ(Tags(set).size(), 1u);
    drawingtest::RecordingPass pass;
    Tags(set)[0]->Render(&pass.context);
    EXPECT_TRUE(hvn::win::RecordedPrimitives(pass.dc).empty());

    // Neither a rebuild nor a refresh follows, so rendering itself must pick up the changed
    // switch. The pass recorded nothing before, so whatever it holds now comes from this second
    // call.
    GetPartTagDisplay().names = true;
    Tags(set)[0]->Render(&pass.context);
    EXPECT_FALSE(hvn::win::RecordedPrimitives(pass.dc).empty()) << "with its name it is drawn";
}

TEST_F(NameTags, OnlyARemovalThatNamesTagsTakesThem)
{
    MeasurementsManager manager(&database);
    AddPart(L"first");
    GetPartTagDisplay().names = true;
    manager.RebuildTagNames(true);
    auto* distance = new RPMeasurement(MeasurementKind::DistancePointToPoint);
    distance->features[0] = new RPMeasurementPoint(MMPoint3d<double>(1, 2, 3));
    database.MoveItemToDataSet(&set, distance->features[0], false);
    manager.Add(distance, set);

    // The first round removes the distance with its point, taking the count from two to one. The
    // second round starts with just the tag left and must still spare it.
    for (int32_t flags : {kFilterAll, kFilterMeasurements | kFilterAnnotations}) {
        RemoveMeasurementsByFilter(flags, set);
        EXPECT_EQ(Tags(set).size(), 1u) << flags;
        EXPECT_EQ(Points(), 1u) << flags << ": the tag keeps its anchor";
    }
    EXPECT_TRUE(MeasurementsByFilter(kFilterAll, set).empty()) << "nothing left to ask about";
    RemoveMeasurementsByFilter(kFilterNameTags, set);
    EXPECT_TRUE(Tags(set).empty());
    EXPECT_EQ(Points(), 0u);
}

// Deleting the selection takes the selected measurements with the features only they use,
// names the rest again and never takes a tag, selected or not.
TEST_F(NameTags, DeletingTheSelectionSparesTagsAndRenamesTheRest)
{
    MeasurementsManager manager(&database);
    AddPart(L"first");
    GetPartTagDisplay().names = true;
    manager.RebuildTagNames(true);
    ASSERT_EQ(Tags(set).size(), 1u);
    RPAnnotationStlTagName* tag = Tags(set)[0];
    // One point serves all three distances, while each also gets a point of its own at x 1, 2 or
    // 3.
    auto* shared = new RPMeasurementPoint(MMPoint3d<double>(0, 0, 0));
    database.MoveItemToDataSet(&set, shared, false);
    std::vector<RPMeasurement*> items;
    for (int i = 0; i < 3; ++i) {
        auto* own = new RPMeasurementPoint(MMPoint3d<double>(i + 1, 0, 0));
        database.MoveItemToDataSet(&set, own, false);
        items.push_back(new RPMeasurement(MeasurementKind::DistancePointToPoint));
        items.back()->features[0] = shared;
        items.back()->features[1] = own;
        manager.Add(items.back(), set);
    }
    // Five in all: the tag's anchor, the shared point and three own points. Four remain after the
    // deletion.
    const size_t points = Points();

    EXPECT_FALSE(HasDeletableSelection(set));
    tag->SetSelected(true);
    EXPECT_FALSE(HasDeletableSelection(set)) << "a tag alone is not deletable";
    EXPECT_FALSE(RemoveSelectedMeasurements(set));
    EXPECT_EQ(Tags(set).size(), 1u);

    items[1]->selected = true;
    EXPECT_TRUE(HasDeletableSelection(set));
    EXPECT_TRUE(RemoveSelectedMeasurements(set));
    EXPECT_EQ(Tags(set).size(), 1u) << "the selected tag stays";
    EXPECT_EQ(MeasurementsByFilter(kFilterAll, set), (std::vector<RPMeasurement*>{items[0], items[2]}));
    // Names follow the position among the remaining measurements, so the last of the three is now
    // second and is called B.
    EXPECT_EQ(items[2]->name, L"B");
    EXPECT_EQ(Points(), points - 1) << "its own point goes, the shared one stays";
    EXPECT_FALSE(HasDeletableSelection(set));
}

// A dragged tag shows its label grip until the next reset of the handle states; it keeps the
// place it was dragged to.
TEST_F(NameTags, ResettingTheHandlesClearsADraggedTagsMark)
{
    MeasurementsManager manager(&database);
    AddPart(L"first");
    GetPartTagDisplay().names = true;
    manager.RebuildTagNames(true);
    RPAnnotationStlTagName* tag = Tags(set).at(0);
    const RPCoordinateSystem view(set.GetViewPoint());
    tag->Layout(view, nullptr);
    // The result tells whether any handle state was cleared, so it is false before the drag and
    // again on the repeat at the end.
    EXPECT_FALSE(ResetHandleStates(set)) << "nothing to reset";

    tag->MoveTag(60, 40);
    tag->Layout(view, nullptr);
    ASSERT_EQ(tag->GetText()->GetHandleState(), 2);
    EXPECT_TRUE(ResetHandleStates(set));
    // The label's state is read after a fresh layout, which must not bring the grip back although
    // the tag still counts as moved.
    tag->Layout(view, nullptr);
    EXPECT_EQ(tag->GetText()->GetHandleState(), MAnnotation::kNoHandle) << "laid out again without its grip";
    EXPECT_TRUE(tag->IsMoved());
    EXPECT_FALSE(ResetHandleStates(set));
}

} // namespace
