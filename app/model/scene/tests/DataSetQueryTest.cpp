// Typed walks over data sets and the database, and the view's small property helpers.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "SceneTestSupport.h"
#include "model/scene/database/DataSet.h"
#include "model/scene/database/Database.h"
#include "model/scene/database/ViewProperties.h"
#include "model/scene/items/ItemInterfaces.h"
#include "model/scene/parts/Part.h"

using namespace CorvanCore;
using scenetest::NewPart;

namespace {

// Stand-ins of the kinds the tools walk: coordinate systems, measurements (selectable),
// beams.
struct Frame : IDataItem {
    std::wstring GetDescription() const override { return L"frame"; }
    bool IsExcludedFromUndo() const override { return true; }
};
struct Measure : IDataItem, ISelectable {
    explicit Measure(bool selected) { m_selected = selected; }
    std::wstring GetDescription() const override { return L"measure"; }
    bool IsExcludedFromUndo() const override { return true; }
};
struct Beam : IDataItem {
    std::wstring GetDescription() const override { return L"beam"; }
    bool IsExcludedFromUndo() const override { return true; }
};


TEST(DataSetQuery, PartsAcrossTheDatabaseStartAtTheNextSetWhenThePartsSceneIsEmpty)
{
    Database db;
    auto* first = new DataSet();
    auto* empty = new DataSet();
    auto* last = new DataSet();
    db.AddDataSet(first);
    db.AddDataSet(empty);
    db.AddDataSet(last);
    Part* a = NewPart(L"A");
    Part* b = NewPart(L"B");
    Part* c = NewPart(L"C");
    // Sits ahead of the parts in its set, so the walk has to pass over an item of another type
    // before it finds the first part.
    db.MoveItemToDataSet(first, new Frame(), false);
    db.MoveItemToDataSet(first, a, false);
    db.MoveItemToDataSet(first, b, false);
    db.MoveItemToDataSet(last, c, false);
    // Parts placed on platforms have their originals in the parts scene: take them out of
    // its list, so that it is empty.
    const std::vector<IDataItem*> originals = db.GetMainDataSet()->GetItems();
    // Goes through a copy, because each removal changes the set's own list. The set is asked
    // directly: removing the originals through the database would take their platform copies away
    // too.
    for (IDataItem* item : originals)
        db.GetMainDataSet()->RemoveItem(item, false);
    ASSERT_EQ(db.GetMainDataSet()->GetItemCount(), 0u);
    std::vector<Part*> walked;
    for (Part* part : DatabaseQuery<Part>(&db))
        walked.push_back(part);
    // Sets come in the order they were added and items in the order they arrived: a and b from the
    // first set, none from the second, c from the last.
    EXPECT_EQ(walked, (std::vector<Part*>{a, b, c}));

    // The parts scene comes first.
    Part* main = NewPart(L"M");
    db.MoveItemToDataSet(db.GetMainDataSet(), main, false);
    walked.clear();
    for (Part* part : DatabaseQuery<Part>(&db))
        walked.push_back(part);
    EXPECT_EQ(walked, (std::vector<Part*>{main, a, b, c}));

    Database none;
    // The main data set is the only one here and holds nothing, so the walk is at its end from the
    // start.
    EXPECT_FALSE(DatabaseQuery<Part>(&none).begin() != DatabaseQuery<Part>(&none).end());
}

TEST(DataSetQuery, OneSetByTypeAndBySelection)
{
    Database db;
    DataSet& set = *db.GetMainDataSet();
    auto* frame = new Frame();
    auto* chosen = new Measure(true);
    auto* other = new Measure(false);
    auto* beam = new Beam();
    // The two measures lie at the ends with the other kinds between them, so a filtered walk has
    // to skip items before or after its match.
    for (IDataItem* item : std::vector<IDataItem*>{other, frame, beam, chosen})
        db.MoveItemToDataSet(&set, item, false);

    std::vector<Frame*> frames;
    for (Frame* f : DataSetQuery<Frame>(&set))
        frames.push_back(f);
    EXPECT_EQ(frames, std::vector<Frame*>{frame});
    std::vector<Beam*> beams;
    for (Beam* b : DataSetQuery<Beam>(&set))
        beams.push_back(b);
    EXPECT_EQ(beams, std::vector<Beam*>{beam});
    for (const bool state : {true, false}) {
        std::vector<Measure*> measures;
        for (Measure* m : DataSetQuery<Measure>(&set, [state](const Measure* m) { return m->IsSelected() == state; }))
            measures.push_back(m);
        EXPECT_EQ(measures, std::vector<Measure*>{state ? chosen : other});
    }
    // Starts with one item to show that appending keeps what is there and does not drop
    // duplicates: 1 + 4 gives 5 entries with frame twice, while the returned count is the 4
    // appended.
    std::vector<IDataItem*> all{frame};
    EXPECT_EQ(AppendItems(all, set), 4u);
    EXPECT_EQ(all, (std::vector<IDataItem*>{frame, other, frame, beam, chosen}));
    DataSet blank;
    EXPECT_EQ(AppendItems(all, blank), 0u);
    EXPECT_EQ(all.size(), 5u);
}

TEST(ViewProperties, BoolPropertiesAndTheTwoDViewMode)
{
    DataSet set;
    EXPECT_FALSE(Is2DViewMode(set));
    SetBoolProperty(set, kTwoDViewMode, true);
    EXPECT_TRUE(Is2DViewMode(set));
    SetBoolProperty(set, kTwoDViewMode, false);
    // Setting the name again replaces its value, so there is still one entry; false is stored, not
    // expressed by removing the property.
    EXPECT_EQ(set.GetProperties().size(), 1u);
    EXPECT_FALSE(Is2DViewMode(set));
    // Another kind of value under the name is not a bool.
    set.SetProperty(L"flag", new SimplePropertyValue<int>(1));
    EXPECT_FALSE(GetBoolProperty(set, L"flag"));
}

TEST(ViewProperties, PlaneThroughAPointAndTheSamePoint)
{
    MMPlaneEquation plane;
    // The normal is scaled to length 1, and the offset is minus its dot product with the point:
    // (0,0,2) becomes (0,0,1), and -(0*5 + 0*5 + 1*3) = -3.
    PlaneFromNormalAndPoint({0, 0, 2}, plane, {5, 5, 3});
    EXPECT_EQ(plane.normal, (MMPoint3d<double>{0, 0, 1}));
    EXPECT_DOUBLE_EQ(plane.offset, -3);
    // A zero normal has no direction to scale, so the plane comes out all zero and the values of
    // the call before are overwritten. The address check shows that the function returns the plane
    // it was given.
    EXPECT_EQ(&PlaneFromNormalAndPoint({0, 0, 0}, plane, {5, 5, 3}), &plane);
    EXPECT_EQ(plane.normal, (MMPoint3d<double>{0, 0, 0}));
    EXPECT_DOUBLE_EQ(plane.offset, 0);
    EXPECT_TRUE(SamePoint(POINT{3, -4}, 3, -4));
    EXPECT_FALSE(SamePoint(POINT{3, -4}, 3, 4));
}

} // namespace
