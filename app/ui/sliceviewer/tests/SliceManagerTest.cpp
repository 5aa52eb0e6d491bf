// The slice manager of a data set: made once and kept as its property, parameters from the
// machine, the height and entity maps that Update fills, the slices of parts and supports
// it keeps as part properties, and the order in which it draws and picks them.
#include <gtest/gtest.h>

#include <climits>
#include <memory>
#include <string>
#include <vector>

#include <boost/make_shared.hpp>

#include "common/progress/MProgress.h"
#include "kernel/mesh/core/MStlBase.h"
#include "kernel/mesh/tests/MeshFixtures.h"
#include "model/scene/database/Database.h"
#include "model/scene/items/Material.h"
#include "model/scene/parts/Part.h"
#include "model/scene/render/RenderingContext.h"
#include "model/scene/tests/SceneTestSupport.h"
#include "slicing/layers/M2DSliceStack.h"
#include "slicing/layers/M2DSliceStackCaching.h"
#include "ui/sliceviewer/ImportedSlices.h"
#include "ui/sliceviewer/PartSlices.h"
#include "ui/sliceviewer/SliceManager.h"
#include "ui/sliceviewer/tests/ImportedSetMaker.h"
#include "support/MSupport.h"
#include "ui/mouse/PickingContext.h"

namespace {

using namespace SliceViewer;

// Draw and pick calls append here in the order they happen, so one comparison checks both which
// sets took part and their sequence. Being global it outlives a test, hence the clear in SetUp.
std::vector<std::string> g_managerLog;

class LoggingPicker : public Corvan::PrimitivesPicker {
public:
    explicit LoggingPicker(std::string name) : m_name(std::move(name)) {}
    void Pick(Corvan::PickingContext&) override { g_managerLog.push_back("pick " + m_name); }

private:
    std::string m_name;
};

// Stands in for a real set of slices: it offers the fixed heights in "all" and records in
// "heights" what the manager hands back, so a test can tell the two apart. Nothing is cut; the
// other calls only count, log or store.
class FakeSet : public EntitySlices {
public:
    FakeSet(std::string name, std::vector<int32_t> heights) : name(std::move(name)), all(std::move(heights)) {}
    // Returns a reference to the member, so the list stays valid as long as the set does. The
    // settings have no influence on it.
    const std::vector<int32_t>& CollectHeights(const SliceViewSettings&, bool) override { return all; }
    void SetHeights(const std::vector<int32_t>& h) override { heights = h; }
    void Prepare(const SliceViewSettings&) override
    {
        // Counted before the abort is raised: the set that aborts still shows 1, and a set after
        // it that was skipped shows 0.
        ++prepared;
        if (abortAfterPrepare)
            MProgress::SetAbortFlag(true);
    }
    void Render(CorvanCore::IRenderingContext&, SliceManager&) override { g_managerLog.push_back("draw " + name); }
    void SetSliceParameters(const ViewerSliceParameters& p) override { parameters = p; }
    boost::shared_ptr<Corvan::PrimitivesPicker> CreatePicker(const SliceViewSettings&) override
    {
        // The picker gets its own copy of the name and so does not depend on the set staying
        // alive.
        return boost::make_shared<LoggingPicker>(name);
    }

    std::string name;
    std::vector<int32_t> all, heights;
    int prepared = 0;
    bool abortAfterPrepare = false;
    ViewerSliceParameters parameters{};
};

// Part slices by the part's name; supports where the test put them.
class FakePartSliceSource : public PartSliceSource {
public:
    std::unique_ptr<EntitySlices> MakePartSlices(CorvanCore::Part& part) override
    {
        // The name is narrowed character by character, which keeps it intact only for plain ASCII
        // names such as those used here.
        const std::wstring name = part.GetName();
        return std::make_unique<FakeSet>(std::string(name.begin(), name.end()), partHeights);
    }
    // The pointer serves as the identity of the supports: null means the part has none, and a
    // different address means different supports. The fakes never read through it, so a test may
    // use the address of anything.
    const void* GetSupport(CorvanCore::Part& part) override
    {
        auto it = supports.find(&part);
        return it == supports.end() ? nullptr : it->second;
    }
    std::unique_ptr<EntitySlices> MakeSupportSlices(CorvanCore::Part& part) override
    {
        const std::wstring name = part.GetName();
        return std::make_unique<FakeSet>("support " + std::string(name.begin(), name.end()), supportHeights);
    }
    CorvanCore::IntegerBox GetSupportBox(CorvanCore::Part& part) override
    {
        return GetSupport(part) ? CorvanCore::IntegerBox(0, 5, 0, 5, -500, 0) : CorvanCore::IntegerBox();
    }

    // The two lists share only height 0. There a part and its support meet in one entry of the
    // height map, while -250 belongs to supports alone and 250 and 500 to parts.
    std::vector<int32_t> partHeights{0, 250, 500};
    std::vector<int32_t> supportHeights{-250, 0};
    std::map<CorvanCore::Part*, const void*> supports;
};

// Installs the fake source around each test and builds the scene in the main data set of its own
// database. The source is declared before the database and so is destroyed after it.
class SliceManagerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The source is a member of the fixture and only its address is handed over. TearDown has
        // to take it out again before the fixture is destroyed, or the installed pointer would
        // dangle.
        InstallPartSliceSource(&source);
        g_managerLog.clear();
        // The abort flag is shared by the whole process; left set by one test, it would stop the
        // preparing in the next.
        MProgress::ResetAbortFlag();
    }
    void TearDown() override
    {
        InstallPartSliceSource(nullptr);
        MProgress::ResetAbortFlag();
    }
    // By default the part takes part in slicing. Another view mode or visible = false gives a part
    // that Update must pass over. The tests never delete the returned part.
    CorvanCore::Part* AddShownPart(const std::wstring& name, int32_t mode = kSliceDisplayMode, bool visible = true)
    {
        CorvanCore::Part* part = scenetest::NewPart(name);
        part->SetName(name);
        CorvanCore::GetOrCreatePartMaterial(*part)->SetViewMode(mode);
        part->SetVisible(visible);
        db.MoveItemToDataSet(set, part, false);
        return part;
    }
    ImportedSlices* AddImported(const std::vector<int32_t>& heights)
    {
        ImportedSlices* item = slicetest::MakeImportedSet(heights);
        db.MoveItemToDataSet(set, item, false);
        return item;
    }
    // The cast is unchecked and holds only while the fake source makes the sets. A part without a
    // set gives null, which the callers that depend on it assert first.
    FakeSet* PartSet(CorvanCore::Part* part) { return static_cast<FakeSet*>(SliceManagerImpl::GetPartSlices(*part)); }

    FakePartSliceSource source;
    CorvanCore::Database db;
    // Initialised from db, so it has to stay declared after it.
    CorvanCore::DataSet* set = db.GetMainDataSet();
};

TEST_F(SliceManagerTest, MadeOnceAsAPropertyAndEmptyWithoutSlices)
{
    SliceManagerImpl& manager = GetSliceManager(*set);
    EXPECT_EQ(&GetSliceManager(*set), &manager);
    EXPECT_EQ(set->GetProperty(kSliceManagerProperty), static_cast<CorvanCore::IPropertyValue*>(&manager));
    EXPECT_EQ(manager.Clone(), nullptr);
    // Without a machine in the data set both layer thicknesses are 1250 and the contour offset is
    // 0.
    EXPECT_EQ(manager.GetSliceParameters(), (ViewerSliceParameters{1250, 1250, 0}));
    AddShownPart(L"plain", 2); // not in slice display
    EXPECT_FALSE(manager.HasSlices());
    EXPECT_FALSE(manager.HasSliceDisplay(false));
    EXPECT_FALSE(manager.GetPrimitivesPicker());
    manager.Update();
    EXPECT_TRUE(manager.GetAllHeights().empty());
    // With no heights the range stays inverted, from the largest int to the smallest. A reader has
    // to treat from > to as empty; any real height would replace both ends.
    EXPECT_EQ(manager.GetSettings().AllFromHeight, INT32_MAX);
    EXPECT_EQ(manager.GetSettings().AllToHeight, INT32_MIN);
}

TEST_F(SliceManagerTest, ParametersComeFromTheMachine)
{
    auto* machine = new scenetest::Machine;
    // Three machine values feed the parameters: the slicer thickness for parts, the support export
    // thickness for supports, and the tool compensation with its sign turned, so 40 becomes a
    // contour offset of -40.
    machine->definition.GetSlicer().slice.Thickness = 1000;
    machine->definition.GetSlicer().slice.ToolCompensation = 40;
    machine->definition.GetSupport().exportSet.Thickness = 800;
    db.MoveItemToDataSet(set, machine, false);
    EXPECT_EQ(GetSliceManager(*set).GetSliceParameters(), (ViewerSliceParameters{1000, 800, -40}));
}

TEST_F(SliceManagerTest, UpdateMapsHeightsToSetsInDataSetOrderAndHandsEachItsHeights)
{
    CorvanCore::Part* a = AddShownPart(L"a");
    AddShownPart(L"hidden", kSliceDisplayMode, false);
    CorvanCore::Part* b = AddShownPart(L"b");
    // Any non-null address marks b as having supports; its own will do.
    source.supports[b] = b;
    ImportedSlices* imported = AddImported({500, 900});
    SliceManagerImpl& manager = GetSliceManager(*set);
    manager.Update();

    FakeSet *sa = PartSet(a), *sb = PartSet(b);
    ASSERT_TRUE(sa && sb);
    // Update has already made this set. The call returns the same one as long as the supports are
    // unchanged, so its pointer can be compared with the entries in the map.
    auto* support = static_cast<FakeSet*>(manager.GetOrCreateSupportSlices(*b));
    ASSERT_NE(support, nullptr);
    // Heights from all sets are merged: 0 comes from both parts and the support of b, 500 from
    // both parts and the imported set, and 900 from the imported set alone. The hidden part adds
    // nothing.
    const SliceManagerImpl::HeightMap expected = {{-250, {support}},
                                                  {0, {sa, sb, support}},
                                                  {250, {sa, sb}},
                                                  {500, {sa, sb, imported}},
                                                  {900, {imported}}};
    EXPECT_EQ(manager.GetHeightMap(), expected);
    EXPECT_EQ(manager.GetAllHeights(), (std::vector<int32_t>{-250, 0, 250, 500, 900}));
    EXPECT_EQ(sa->heights, (std::vector<int32_t>{0, 250, 500}));
    EXPECT_EQ(support->heights, (std::vector<int32_t>{-250, 0}));
    EXPECT_EQ(manager.GetEntityHeights(imported), (std::vector<int32_t>{500, 900}));
    // Asking for an unknown set, here null, gives an empty list and not a failure.
    EXPECT_TRUE(manager.GetEntityHeights(nullptr).empty());
    EXPECT_EQ(sa->prepared + sb->prepared + support->prepared, 3);
    // The lower end comes from the support and the upper end from the imported set, so the range
    // spans every kind of set.
    EXPECT_EQ(manager.GetSettings().AllFromHeight, -250);
    EXPECT_EQ(manager.GetSettings().AllToHeight, 900);
    EXPECT_TRUE(manager.HasSlices());
    EXPECT_EQ(sa->parameters, manager.GetSliceParameters()) << "made with the manager's parameters";
}

TEST_F(SliceManagerTest, AnAbortStopsPreparingButTheMapsAndRangeAreWritten)
{
    CorvanCore::Part* a = AddShownPart(L"a");
    CorvanCore::Part* b = AddShownPart(L"b");
    SliceManagerImpl& manager = GetSliceManager(*set);
    // The set of a is made ahead of Update because the abort has to be armed on it first. Update
    // then keeps this set, as its count of 1 shows.
    manager.CreatePartSlices(*a);
    PartSet(a)->abortAfterPrepare = true;
    manager.Update();
    ASSERT_NE(PartSet(b), nullptr);
    EXPECT_EQ(PartSet(a)->prepared, 1);
    EXPECT_EQ(PartSet(b)->prepared, 0);
    // Heights 0, 250 and 500 are collected before any set is prepared, so the abort costs only the
    // preparing of b.
    EXPECT_EQ(manager.GetHeightMap().size(), 3u);
    EXPECT_EQ(manager.GetSettings().AllToHeight, 500);
}

TEST_F(SliceManagerTest, OnlyChangedParametersEmptyTheHeightMapAndReachTheSets)
{
    CorvanCore::Part* a = AddShownPart(L"a");
    SliceManagerImpl& manager = GetSliceManager(*set);
    const ViewerSliceParameters start = manager.GetSliceParameters();
    // Each entry differs from the start values 1250, 1250, 0 in exactly one field, so a comparison
    // that leaves out a field fails in one of the rounds.
    const ViewerSliceParameters changes[] = {{1000, 1250, 0}, {1250, 1000, 0}, {1250, 1250, 7}};
    for (const ViewerSliceParameters& changed : changes) {
        manager.SetSliceParameters(start);
        manager.Update();
        // Setting equal parameters after Update must leave the filled map alone; otherwise every
        // repeated call would force the heights to be collected again.
        manager.SetSliceParameters(start);
        EXPECT_FALSE(manager.GetHeightMap().empty()) << "the same parameters again";
        manager.SetSliceParameters(changed);
        EXPECT_TRUE(manager.GetHeightMap().empty()) << changed.partLayerThickness << " " << changed.contourOffset;
        EXPECT_EQ(PartSet(a)->parameters, changed);
    }

    // A part out of slice display while they change gets them when it is shown again.
    int supports = 0;
    source.supports[a] = &supports;
    // Makes the support set while the parameters are still 1250, 1250, 7 from the last round. The
    // check at the end thus proves that an existing set was brought up to date, not merely made
    // with the new values.
    manager.Update();
    CorvanCore::GetOrCreatePartMaterial(*a)->SetViewMode(1);
    const ViewerSliceParameters later{500, 750, 0};
    manager.SetSliceParameters(later);
    CorvanCore::GetOrCreatePartMaterial(*a)->SetViewMode(kSliceDisplayMode);
    manager.Update();
    EXPECT_EQ(PartSet(a)->parameters, later);
    EXPECT_EQ(static_cast<FakeSet*>(manager.GetOrCreateSupportSlices(*a))->parameters, later);
}

TEST_F(SliceManagerTest, SupportSlicesFollowTheSupportAndTheSwitch)
{
    CorvanCore::Part* a = AddShownPart(L"a");
    SliceManagerImpl& manager = GetSliceManager(*set);
    EXPECT_EQ(manager.GetOrCreateSupportSlices(*a), nullptr) << "no supports";
    // Only the two addresses matter, as two different supports for the same part.
    int first = 1, second = 2;
    source.supports[a] = &first;
    EntitySlices* made = manager.GetOrCreateSupportSlices(*a);
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(manager.GetOrCreateSupportSlices(*a), made) << "the same supports keep their set";
    // Making a support set does not enter it in the maps; Update does.
    manager.Update();
    ASSERT_EQ(manager.GetEntityMap().count(made), 1u);
    source.supports[a] = &second;
    // From here "made" may point to a destroyed set and is used only as a key to look up.
    // Comparing it with the new set would prove nothing, since the memory can be reused.
    EntitySlices* remade = manager.GetOrCreateSupportSlices(*a);
    EXPECT_NE(remade, nullptr);
    EXPECT_EQ(manager.GetEntityMap().count(made), 0u) << "the replaced set leaves the maps";
    // Only the support had height -250, so the whole entry goes. Height 0 keeps the part alone,
    // because the new set enters the maps with the next Update.
    EXPECT_EQ(manager.GetHeightMap().count(-250), 0u) << "its only height goes with it";
    EXPECT_EQ(manager.GetHeightMap().at(0).size(), 1u);
    EXPECT_EQ(a->GetProperty(kSupportSlicesProperty) != nullptr, true);
    source.supports.erase(a);
    EXPECT_EQ(manager.GetOrCreateSupportSlices(*a), nullptr);
    EXPECT_EQ(a->GetProperty(kSupportSlicesProperty), nullptr) << "lost supports drop the property";
    source.supports[a] = &first;
    manager.GetOrCreateSupportSlices(*a);
    // Switching off differs from losing the supports: both make the call return null, but only the
    // loss removes the property from the part.
    manager.GetSettings().ShowSupportSlices = false;
    EXPECT_EQ(manager.GetOrCreateSupportSlices(*a), nullptr);
    EXPECT_NE(a->GetProperty(kSupportSlicesProperty), nullptr) << "switched off, the set stays for later";
}

// The source installed at start-up: a part of the data set is cut by the manager's Update,
// and a moved part drops its layers and is cut again at its new heights.
TEST_F(SliceManagerTest, ThePartsOwnSlicesComeThroughUpdateAndAMoveDropsThem)
{
    // Replaces the fake source from SetUp, so the sets are now real PartSlices and the PartSet
    // helper must not be used in this test.
    InstallPartSlices();
    auto* mesh = new MStlBase();
    fixtures::AddBox(*mesh, 0, 0, 0, 1000, 1000, 1000);
    auto* part = new CorvanCore::Part(mesh);
    CorvanCore::GetOrCreatePartMaterial(*part)->SetViewMode(kSliceDisplayMode);
    db.MoveItemToDataSet(set, part, false);
    SliceManagerImpl& manager = GetSliceManager(*set);
    manager.GetSettings().ShowAllHeights = true;
    // With layers of 250 the box from 0 to 1000 gives 0, 250, 500 and 750. Its top at 1000 gets no
    // layer.
    manager.SetSliceParameters({250, 250, 0});

    // Fetches the set anew on each call and returns an empty list if there is none, so a missing
    // set fails a comparison and is not dereferenced.
    const auto layers = [&] {
        auto* slices = dynamic_cast<PartSlices*>(SliceManagerImpl::GetPartSlices(*part));
        EXPECT_NE(slices, nullptr);
        return slices ? StackHeights(slices->GetStack()) : std::vector<int32_t>();
    };
    manager.Update();
    EXPECT_EQ(manager.GetAllHeights(), (std::vector<int32_t>{0, 250, 500, 750}));
    EXPECT_EQ(layers(), manager.GetAllHeights());
    auto* slices = static_cast<PartSlices*>(SliceManagerImpl::GetPartSlices(*part));
    EXPECT_EQ(manager.GetEntityHeights(slices), manager.GetAllHeights());
    M2DSlice* layer = slices->GetStack().FindSlice(500);
    ASSERT_NE(layer, nullptr);
    // Contours can be out of memory, so they are loaded before the layer's list is read.
    layer->LoadContours();
    ASSERT_NE(layer->GetContours().GetLayer().head, nullptr);
    EXPECT_TRUE(layer->AllContoursClosed());
    EXPECT_EQ(manager.GetSettings().AllFromHeight, 0);
    EXPECT_EQ(manager.GetSettings().AllToHeight, 750);

    MMTransformMatrix lift;
    // The box now reaches from 100 to 1100. Layers stay on multiples of 250 and do not shift by
    // 100: height 0 falls below the part, and 1000 now lies inside it.
    lift.SetTranslation(MMPoint3d<double>(0, 0, 100));
    part->SetTransformation(lift);
    manager.Update();
    // The move replaces the layers, not the set, so pointers to the set stay good across Update.
    EXPECT_EQ(SliceManagerImpl::GetPartSlices(*part), slices) << "one set per part, kept";
    EXPECT_EQ(manager.GetAllHeights(), (std::vector<int32_t>{250, 500, 750, 1000}));
    EXPECT_EQ(layers(), manager.GetAllHeights()) << "the layers below the moved part are gone";
    EXPECT_EQ(manager.GetSettings().AllToHeight, 1000);

    // Supports attached to the part's mesh get their set; removed, it goes.
    SupportAttachment::Create(nullptr, mesh);
    EXPECT_NE(dynamic_cast<SupportSlices*>(manager.GetOrCreateSupportSlices(*part)), nullptr);
    SupportAttachment::Remove(mesh, nullptr);
    EXPECT_EQ(manager.GetOrCreateSupportSlices(*part), nullptr);
    EXPECT_EQ(part->GetProperty(kSupportSlicesProperty), nullptr);
}

TEST_F(SliceManagerTest, DrawsAndPicksPartsThenSupportsThenImportedSets)
{
    CorvanCore::Part* a = AddShownPart(L"a");
    CorvanCore::Part* b = AddShownPart(L"b");
    // Only a has supports, which shows where a support comes in the sequence: directly after its
    // own part and before the next part.
    source.supports[a] = a;
    SliceManagerImpl& manager = GetSliceManager(*set);
    manager.Update();
    CorvanCore::FixedRenderingContext context;
    // This switch governs drawing only. ShowSupportSlices is a separate setting, which decides
    // whether support sets are handed out.
    manager.GetSettings().ShowSupport = true;
    manager.RenderSlices(context);
    EXPECT_EQ(g_managerLog, (std::vector<std::string>{"draw a", "draw support a", "draw b"}));
    g_managerLog.clear();
    manager.GetSettings().ShowSupport = false;
    manager.RenderSlices(context);
    EXPECT_EQ(g_managerLog, (std::vector<std::string>{"draw a", "draw b"}));
    g_managerLog.clear();
    // Requested while ShowSupport is still off, yet the support of a is picked below: picking does
    // not follow that switch.
    boost::shared_ptr<Corvan::PrimitivesPicker> picker = manager.GetPrimitivesPicker();
    ASSERT_TRUE(picker);
    // A context that never reports a hit. The logging pickers ignore it, so its methods exist only
    // to make the type complete.
    struct : Corvan::PickingContext {
        bool IsPointOnLine(const double*, const Corvan::PickLine&) const override { return false; }
        bool TestSegment(const Corvan::PickLine&) override { return false; }
        void AddHit(const std::shared_ptr<Corvan::PickedObject>&) override {}
        double GetFirstFitTolerance() const override { return 0; }
        double GetSecondFitTolerance() const override { return 0; }
    } pick;
    picker->Pick(pick);
    EXPECT_EQ(g_managerLog, (std::vector<std::string>{"pick a", "pick support a", "pick b"}));
    (void)b;
}

TEST_F(SliceManagerTest, RemovingASetEmptiesTheMapsSoNoStaleEntryIsFound)
{
    ImportedSlices* imported = AddImported({100});
    // The part stays in the data set, so the empty maps below show that removing one set clears
    // every entry and not just its own. The next Update has to fill them again.
    AddShownPart(L"a");
    SliceManagerImpl& manager = GetSliceManager(*set);
    manager.Update();
    ASSERT_FALSE(manager.GetEntityHeights(imported).empty());
    db.RemoveItem(imported, false);
    EXPECT_TRUE(manager.GetHeightMap().empty());
    EXPECT_TRUE(manager.GetEntityMap().empty());
    // The removed item serves only as a key here and is not read.
    EXPECT_TRUE(manager.GetEntityHeights(imported).empty());
}

TEST_F(SliceManagerTest, SliceDisplayCountsPartsAndImportedSetsByTheirMode)
{
    SliceManagerImpl& manager = GetSliceManager(*set);
    ImportedSlices* imported = AddImported({100});
    // The argument of HasSliceDisplay narrows the question: with false an imported set in frame
    // display counts as well, with true only real slice display does.
    imported->SetDisplayMode(ImportedSlices::FrameDisplay);
    EXPECT_TRUE(manager.HasSliceDisplay(false));
    EXPECT_FALSE(manager.HasSliceDisplay(true));
    imported->SetDisplayMode(ImportedSlices::SliceDisplay);
    EXPECT_TRUE(manager.HasSliceDisplay(true));
    // A hidden set does not count even under the wider question. The answers follow the items at
    // once, as no Update is called in this test.
    imported->SetVisible(false);
    EXPECT_FALSE(manager.HasSliceDisplay(false));
    AddShownPart(L"a");
    EXPECT_TRUE(manager.HasSliceDisplay(true));
}

} // namespace
