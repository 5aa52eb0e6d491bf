/*
 * Exercises how project SAX persistence chooses writers and readers for items and properties that
 * separate modules supply through a shared slot table. The first three tests ask the handler
 * directly, with fake module callbacks that return named markers, so the name shows which slot
 * answered. The last two save a project to a file and load it into a fresh database to compare
 * values. The slot table is reached through GetModuleItemSlots() and outlives a single test, so a
 * test that fills it must also clear it again.
 */
#include <gtest/gtest.h>

#include <any>
#include <map>

#include "ProjectTestSupport.h"
#include "document/project/ModuleItemsSax.h"
#include "document/project/ProjectContexts.h"
#include "document/project/ProjectFile.h"
#include "document/project/ProjectInformation.h"
#include "model/scene/core/Application.h"
#include "model/scene/database/DataSet.h"
#include "model/scene/database/Database.h"
#include "machines/MSAXMachine.h"
#include "model/scene/items/MachineLayer.h"
#include "slicing/formats/CLParameters.h"
#include "xmlpersist/MSAXWriter.h"

using namespace CorvanCore;

namespace {

// An item of some module, known by its kind.
class ModuleItem : public IDataItem {
public:
    explicit ModuleItem(std::wstring kind) : kind(std::move(kind)) {}
    std::wstring GetDescription() const override { return kind; }
    std::wstring kind;
};

// Carries only a name, so that the object the handler returns can be traced to the slot callback
// that created it.
class Marker : public ISAXPersistHelper {
public:
    explicit Marker(std::wstring name) : name(std::move(name)) {}
    std::wstring name;
};

// Gives "-" both for null and for a helper that is not a Marker, because dynamic_cast yields null
// in either case. A test that must tell the two apart needs its own null check.
std::wstring NameOf(ISAXPersist* persist)
{
    auto* marker = dynamic_cast<Marker*>(persist);
    return marker ? marker->name : std::wstring(L"-");
}

// Every module slot filled: a writer answers for items of its kind (a "both" item is of
// every kind), a reader marks who made it.
struct AllSlots {
    // Fills the shared table in place. The callbacks keep their own copies of the kind or name, so
    // they stay valid after this constructor and its local lambdas are gone.
    AllSlots()
    {
        ModuleItemSlots& slots = GetModuleItemSlots();
        auto writer = [](const wchar_t* kind) {
            return [kind = std::wstring(kind)](IDataItem* item, std::wstring& element) -> ISAXPersist* {
                // Items that are not ModuleItem are declined with null, which lets a real machine
                // item pass by these callbacks even while the slots are filled.
                auto* module = dynamic_cast<ModuleItem*>(item);
                if (!module || (module->kind != kind && module->kind != L"both"))
                    return nullptr;
                // The "Own" prefix shows whose element name wins. The handler keeps
                // "Ownmeasurement" and "Ownfeature", but for a beam the callback sets "Ownbeam"
                // and the expected result is still the fixed "Beam".
                element = L"Own" + kind;
                return new Marker(kind);
            };
        };
        auto reader = [](const wchar_t* name) {
            return [name = std::wstring(name)](DataSet*) -> ISAXPersist* { return new Marker(name); };
        };
        slots.measurementWriter = writer(L"measurement");
        slots.measurementFeatureWriter = writer(L"feature");
        // Unlike the readers made by the lambda above, the two measurement readers receive the
        // element name and must decide for themselves, giving null for a name that is not theirs.
        slots.measurementReader = [](const std::wstring& element, DataSet*) -> ISAXPersist* {
            return element == L"Distance" ? new Marker(L"measurement") : nullptr;
        };
        slots.measurementFeatureReader = [](const std::wstring& element, DataSet*) -> ISAXPersist* {
            return element == L"PointFeature" ? new Marker(L"feature") : nullptr;
        };
        // Holds pointers to the slots, so the loop assigns into the shared table. Copies of Kind
        // would leave the table unchanged.
        const std::pair<ModuleItemSlots::Kind*, const wchar_t*> kinds[] = {
            {&slots.kyvernMachine, L"kyvern"}, {&slots.volumeSupportBasePlate, L"plate"},
            {&slots.coordinateSystemManager, L"manager"}, {&slots.coordinateSystem, L"system"},
            {&slots.beam, L"beam"}, {&slots.fixture, L"fixture"}, {&slots.basePlate, L"baseplate"},
        };
        for (auto [kind, name] : kinds) {
            kind->writer = writer(name);
            kind->reader = reader(name);
        }
    }
    // Puts a default-constructed table in place; whatever the slots held before the constructor
    // ran is not restored.
    ~AllSlots() { GetModuleItemSlots() = ModuleItemSlots(); }
};

} // namespace

// Checks which slot wins and what the handler reports for it. The "both" item is accepted by each
// fake writer, so its row pins the precedence: measurement is expected to answer first.
TEST(ModuleItems, WriterOrderElementsAndCategories)
{
    Application app;
    AllSlots slots;
    CorvanTemporarySaxHandler handler;
    MachineLayer::MachineRP machine;
    struct Row {
        std::wstring kind;
        std::wstring element;
        // Only items taken by the measurement writer get a category; a feature keeps its own
        // element name but has an empty category.
        std::wstring category;
        std::wstring writer;
    } rows[] = {
        {L"both", L"Ownmeasurement", L"Measurement", L"measurement"},
        {L"measurement", L"Ownmeasurement", L"Measurement", L"measurement"},
        {L"feature", L"Ownfeature", L"", L"feature"},
        {L"kyvern", L"MachineKyvern", L"", L"kyvern"},
        {L"plate", L"VolumeSupportBasePlate", L"", L"plate"},
        {L"manager", L"CoordinateSystemManager", L"", L"manager"},
        {L"system", L"CoordinateSystem", L"", L"system"},
        {L"beam", L"Beam", L"", L"beam"},
        {L"fixture", L"Fixture", L"", L"fixture"},
        {L"baseplate", L"BasePlate", L"", L"baseplate"},
        {L"unknown", L"", L"", L"-"},
    };
    for (const Row& row : rows) {
        ModuleItem item(row.kind);
        // Starting from "stale" proves that the handler overwrites both outputs on every call,
        // even for the unknown kind, where they must come back empty.
        std::wstring element = L"stale", category = L"stale";
        // The caller owns the returned writer. It is declared after the item, so it is destroyed
        // before the item it was requested for.
        std::unique_ptr<ISAXPersist> writer(handler.GetItemWriter(&item, element, category));
        EXPECT_EQ(element, row.element) << row.kind;
        EXPECT_EQ(category, row.category) << row.kind;
        EXPECT_EQ(NameOf(writer.get()), row.writer) << row.kind;
        // Separates a true null from a helper of another type, which NameOf reports alike as "-".
        EXPECT_EQ(writer == nullptr, row.writer == L"-") << row.kind;
    }
    std::wstring element, category;
    // The slots are still filled here, yet the machine must get the handler's own writer, since
    // the fake callbacks decline it.
    std::unique_ptr<ISAXPersist> writer(handler.GetItemWriter(&machine, element, category));
    EXPECT_NE(dynamic_cast<SAXIDataItem<CorvanSAXMachineRP>*>(writer.get()), nullptr);
    EXPECT_EQ(element, L"Machine");
    EXPECT_EQ(category, L"");
}

TEST(ModuleItems, ReaderAnswersWithAndWithoutTheirModules)
{
    Application app;
    DataSet* set = app.GetDatabase()->GetMainDataSet();
    CorvanTemporarySaxHandler handler;
    struct Row {
        const wchar_t* element;
        // The return value is independent of the reader pointer. "MachineKyvern" is true even when
        // no module gives a reader, while "Beam" is false even when one does.
        bool result;
        const wchar_t* reader;      // with every module
        const wchar_t* bareReader;  // with no module
    } rows[] = {
        {L"Distance", true, L"measurement", L"-"},
        {L"PointFeature", true, L"feature", L"-"},
        {L"Measurement", true, L"-", L"-"},
        {L"MachineKyvern", true, L"kyvern", L"-"},
        {L"VolumeSupportBasePlate", true, L"plate", L"-"},
        {L"CoordinateSystemManager", false, L"manager", L"-"},
        {L"CoordinateSystem", false, L"system", L"-"},
        {L"Beam", false, L"beam", L"-"},
        {L"Fixture", false, L"fixture", L"-"},
        {L"BasePlate", false, L"baseplate", L"-"},
        {L"Unheard", false, L"-", L"-"},
    };
    for (bool withModules : {false, true}) {
        // The handler was built before the slots are filled, so the second pass succeeds only if
        // the handler consults the table at call time. The pointer's scope empties the table again
        // when that pass ends.
        std::unique_ptr<AllSlots> slots(withModules ? new AllSlots() : nullptr);
        for (const Row& row : rows) {
            ISAXPersist* reader = nullptr;
            const bool result = handler.GetItemReader(row.element, set, reader);
            // Without their factories, measurement elements are unknown.
            const bool expected = withModules || (std::wstring(row.element) != L"Distance" &&
                                                  std::wstring(row.element) != L"PointFeature")
                                      ? row.result
                                      : false;
            EXPECT_EQ(result, expected) << row.element << " modules " << withModules;
            EXPECT_EQ(NameOf(reader), withModules ? row.reader : row.bareReader) << row.element;
            // Item readers belong to the caller. Deleting null is harmless, so rows without a
            // reader need no special case.
            delete reader;
        }
    }
    ISAXPersist* machine = nullptr;
    EXPECT_TRUE(handler.GetItemReader(L"Machine", set, machine));
    EXPECT_NE(dynamic_cast<SAXIDataItem<CorvanSAXMachineRP>*>(machine), nullptr);
    delete machine;
}

TEST(ModuleItems, PropertyReaders)
{
    Application app;
    Database* db = app.GetDatabase();
    DataSet* set = db->GetMainDataSet();
    Part* part = projecttest::CubePart(L"p");
    db->MoveItemToDataSet(set, part, false);
    CorvanTemporarySaxHandler handler;
    // Other cases of the program install the modules' readers (the fixtures' among them).
    GetModuleItemSlots() = ModuleItemSlots();

    // Data-set properties are the handler's even when their module gives no reader.
    for (const wchar_t* name : {L"Grid", L"Holdrex.ViewParameters", L"Holdrex.FixtureData",
                                L"SupportGeneration.ViewParameters"}) {
        // True with a null reader is a valid answer, so callers must test the pointer as well as
        // the result.
        ISAXPersist* reader = nullptr;
        EXPECT_TRUE(handler.GetPropertyReader(name, set, reader)) << name;
        EXPECT_EQ(reader, nullptr) << name;
    }
    // This reader lives on the stack and is handed out by address, so it must not be deleted, and
    // the slot that refers to it has to be cleared before the test ends.
    Marker grid(L"grid");
    GetModuleItemSlots().grid = [&grid](DataSet*) -> ISAXPersist* { return &grid; };
    ISAXPersist* reader = nullptr;
    EXPECT_TRUE(handler.GetPropertyReader(L"Grid", set, reader));
    EXPECT_EQ(reader, &grid);
    GetModuleItemSlots() = ModuleItemSlots();
    // The owner matters as well as the name: "Grid" is claimed for a data set and refused for a
    // part.
    EXPECT_FALSE(handler.GetPropertyReader(L"Grid", part, reader));
    EXPECT_FALSE(handler.GetPropertyReader(L"Other", set, reader));

    // "ZUVProfileId" is made empty on a part that lacks it, and found again afterwards.
    EXPECT_EQ(part->GetProperty(L"ZUVProfileId"), nullptr);
    ASSERT_TRUE(handler.GetPropertyReader(L"ZUVProfileId", part, reader));
    auto* value = dynamic_cast<SimplePersistPropertyValue<std::wstring>*>(part->GetProperty(L"ZUVProfileId"));
    ASSERT_NE(value, nullptr);
    EXPECT_EQ(value->GetValue(), L"");
    // The reader is the property value stored on the part, not a separate object, so what it reads
    // lands in the part directly and the test must not delete it. The cast makes both sides
    // pointers to the same base before comparing.
    EXPECT_EQ(reader, static_cast<ISAXPersist*>(value));
    ISAXPersist* again = nullptr;
    ASSERT_TRUE(handler.GetPropertyReader(L"ZUVProfileId", part, again));
    // The same pointer means that a second request reuses the existing value and does not replace
    // it.
    EXPECT_EQ(again, reader);
    std::unique_ptr<IPropertyValue> copy(value->Clone());
    EXPECT_EQ(dynamic_cast<SimplePersistPropertyValue<std::wstring>*>(copy.get())->GetName(), L"ZUVProfileId");
}

TEST(ModuleItems, MachineAndTextPropertyRoundTrip)
{
    projecttest::Sandbox sandbox;
    const std::wstring path = sandbox.WFile("machine.corvan");
    {
        // The source application lives only in this block, so everything checked afterwards has to
        // come from the file.
        Application app;
        Database* db = app.GetDatabase();
        auto* platform = new DataSet();
        db->AddDataSet(platform);
        auto* machine = new MachineLayer::MachineRP();
        machine->SetVisible(false);
        db->MoveItemToDataSet(platform, machine, false);
        Part* part = projecttest::CubePart(L"tagged");
        db->MoveItemToDataSet(db->GetMainDataSet(), part, false);
        // The two text properties use different classes, a persisting one on the part and a plain
        // one on the platform. The casts after loading check that each returns as its own class.
        part->SetProperty(L"ZUVProfileId", new SimplePersistPropertyValue<std::wstring>(L"ZUVProfileId", L"fine"));
        // As the print-queue module keeps it: a plain text, in the server's own spelling.
        platform->SetProperty(L"Zirov3I.QueueId", new SimplePropertyValue<std::wstring>(L"8abcdef0-1234-5678-9abc-def012345678"));
        CorvanSAXProjectFile root;
        ASSERT_TRUE(SaveProjectFile(root, path));
    }
    Database target;
    CorvanReadContext context(&target);
    CorvanSAXProjectFile root;
    ASSERT_TRUE(Load(context, root, path));
    // The main data set is reached separately and is not counted here, so one entry means just the
    // platform. The assertion also guards the index 0 used below.
    ASSERT_EQ(target.GetDataSets().size(), 1u);
    auto* machine = dynamic_cast<MachineLayer::MachineRP*>(MachineLayer::GetMachine(target.GetDataSets()[0]));
    ASSERT_NE(machine, nullptr);
    EXPECT_FALSE(machine->IsVisible());
    const auto* queue =
        dynamic_cast<SimplePropertyValue<std::wstring>*>(target.GetDataSets()[0]->GetProperty(L"Zirov3I.QueueId"));
    ASSERT_NE(queue, nullptr);
    EXPECT_EQ(queue->GetValue(), L"8abcdef0-1234-5678-9abc-def012345678");
    // The loop stops at the first Part. If there is none, the last failed cast leaves null here
    // and the assertion catches it.
    Part* part = nullptr;
    for (IDataItem* item : target.GetMainDataSet()->GetItems())
        if ((part = dynamic_cast<Part*>(item)))
            break;
    ASSERT_NE(part, nullptr);
    auto* value = dynamic_cast<SimplePersistPropertyValue<std::wstring>*>(part->GetProperty(L"ZUVProfileId"));
    ASSERT_NE(value, nullptr);
    EXPECT_EQ(value->GetValue(), L"fine");
    Corvan::RemovePartIndex(part->GetStl());
}

TEST(ModuleItems, ProjectKeepsThePlatformsWholeMachineDefinition)
{
    // Built outside the saving block so that it outlives the source application and can be
    // compared with the loaded copy. Values are set in many sections, so losing one of them can
    // show up in the comparison.
    MSAXMachine definition;
    definition.SetName(L"Big SLA");
    definition.SetComments(L"tuskor sla");
    definition.SetMaterialName(L"resin");
    definition.SetUnit(MSAXMachine::Inch);
    definition.GetPlatform().envelope.Dx = 21500000;
    definition.GetPlatform().envelope.D = 21500000;
    definition.GetPostParameters().EnablePostProcessing = true;
    definition.GetExportPart().ScaleZ = 1.5f;
    // The two slicing thicknesses get different values, 777 here and 2500 below, so mixing up the
    // sections on saving or loading would be noticed.
    definition.GetSlicer().slice.Thickness = 777;
    definition.GetDivazozOdire().SliceParameters.Thickness = 2500;
    LockedAreas::AreaDefinition area;
    area.kind = LockedAreas::CylindricalKind();
    area.parameters = LockedAreas::Cylindrical();
    definition.GetLockedAreas().definitions.areas[L"pillar"] = area;

    projecttest::Sandbox sandbox;
    const std::wstring path = sandbox.WFile("platform.corvan");
    {
        Application app;
        Database* db = app.GetDatabase();
        auto* platform = new DataSet();
        db->AddDataSet(platform);
        auto* machine = new MachineLayer::MachineRP();
        machine->SetMachineDefinition(definition);
        db->MoveItemToDataSet(platform, machine, false);
        CorvanSAXProjectFile root;
        ASSERT_TRUE(SaveProjectFile(root, path));
    }
    Database target;
    CorvanReadContext context(&target);
    CorvanSAXProjectFile root;
    ASSERT_TRUE(Load(context, root, path));
    ASSERT_EQ(target.GetDataSets().size(), 1u);
    MachineLayer::IMachine* machine = MachineLayer::GetMachine(target.GetDataSets()[0]);
    ASSERT_NE(machine, nullptr);
    const MSAXMachine& back = machine->GetMachineDefinition();
    EXPECT_TRUE(back == definition);
    // These checks read single values directly and so do not depend on what the equality operator
    // compares.
    EXPECT_EQ(back.GetSlicer().slice.Thickness, 777);
    EXPECT_EQ(back.GetDivazozOdire().SliceParameters.Thickness, 2500);
    EXPECT_EQ(back.GetLockedAreas().definitions.areas.count(L"pillar"), 1u);
}
