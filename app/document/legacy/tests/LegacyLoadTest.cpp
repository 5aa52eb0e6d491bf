/*
 * Writes small legacy projects as text, loads them through Old::LoadLegacyProject and compares the
 * resulting data sets, parts, machines, pin numbers and views with what the text described. Two
 * tests skip the text and hand legacy objects straight to the conversion functions. The legacy
 * model sits in process-wide containers reached through Old::Get... functions, so parts left
 * behind by one load would show up in the next; several tests therefore check that it is empty
 * again. The helpers in the anonymous namespace build the XML fragments and flatten data sets into
 * lists that can be compared.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "document/parts/EjectorPins.h"
#include "document/project/ProjectInformation.h"
#include "document/legacy/model/LegacyMeasurements.h"
#include "document/legacy/model/LegacyPlatforms.h"
#include "document/legacy/conversion/LegacyProjectLoad.h"
#include "document/legacy/tests/LegacyReadSupport.h"
#include "model/operations/parts/PartCollection.h"
#include "model/scene/database/DataSet.h"
#include "model/scene/database/Database.h"
#include "model/scene/items/MachineLayer.h"
#include "model/scene/items/Material.h"
#include "model/scene/parts/Part.h"
#include "model/scene/database/ViewPoint.h"

using namespace legacyread;
using namespace CorvanCore;

namespace {

// Keeps the order in which CollectPartsOfDataSet delivers the parts. The pin test compares numbers
// in that order for the platform, so sorting here would weaken it.
std::vector<Part*> PartsOf(const DataSet* set)
{
    std::vector<Part*> parts;
    CollectPartsOfDataSet(parts, set);
    return parts;
}

std::vector<std::wstring> Names(const DataSet* set)
{
    std::vector<std::wstring> names;
    for (Part* p : PartsOf(set))
        names.push_back(p->GetName());
    // Sorting makes the comparison independent of the order in the data set. Duplicates stay, so a
    // part that arrives twice still fails a test.
    std::sort(names.begin(), names.end());
    return names;
}

bool LegacyModelEmpty()
{
    // Up to two scenes still pass as empty, while a single leftover part, measurement, feature or
    // platform does not.
    return Old::GetPartDataHeader().GetCount() == 0 && Old::GetLegacySceneManager().GetScenes().size() <= 2 &&
           Old::GetLegacyMeasureDatabase().GetMeasurements().empty() &&
           Old::GetLegacyMeasureDatabase().GetFeatures().empty() &&
           Old::GetLegacyPlatformManager().GetPlatforms().empty();
}

// Shortcut for the common request: replace mode, no host callbacks and databaseFlag off. A test
// that needs databaseFlag on has to fill its own request, as the last one here does.
Old::LegacyLoadResult Load(const std::wstring& path, Database& database, PartSelection& selection,
                           Old::LegacyLoadMode mode = Old::LegacyReplace, const Old::LegacyLoadHost& host = {})
{
    Old::LegacyLoadRequest request;
    request.path = path;
    request.mode = mode;
    request.databaseFlag = false;
    return Old::LoadLegacyProject(request, database, selection, host);
}

// `parts` takes any number of joined Copy() fragments. The machine name is what tests read back
// from the data set to tell platforms apart.
std::string Platform(const std::string& parts, const std::string& machine = "M1")
{
    return "<Object><Platform><Machine><Name>" + machine + "</Name></Machine>" + parts + "</Platform></Object>";
}

// The number refers to the id of an object in the same text, so Copy(1) places the object that
// pin(1, ...) writes. The Selected element is what lets a test expect IsSelected() on the placed
// copy.
std::string Copy(int part)
{
    return "<Part><PartID>" + std::to_string(part) + "</PartID><Selected>true</Selected></Part>";
}

// Each round packs up to three bytes into the top of a 24-bit number and writes it as four 6-bit
// digits. Empty input gives an empty string.
std::string Base64(const uint8_t* data, size_t size)
{
    static const char* digits = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    for (size_t i = 0; i < size; i += 3) {
        uint32_t n = uint32_t(data[i]) << 16;
        if (i + 1 < size)
            n |= uint32_t(data[i + 1]) << 8;
        if (i + 2 < size)
            n |= data[i + 2];
        out += digits[(n >> 18) & 63];
        out += digits[(n >> 12) & 63];
        // Missing input bytes become padding. The single byte 0x4D gives n = 0x4D0000, digits 19
        // and 16, and so "TQ==".
        out += i + 1 < size ? digits[(n >> 6) & 63] : '=';
        out += i + 2 < size ? digits[n & 63] : '=';
    }
    return out;
}

// A stored view of the given window (x from 0 to 10, y from -5 to 5 shifted by `shift`).
std::string StoredView(float shift)
{
    Old::ViewRecord record;
    // Only the y range moves with `shift`, so the lower y tells which view arrived: shift 1 gives
    // -4 to 6, shift 2 starts at -3 and shift 3 at -2.
    const float window[4] = {-5 + shift, 0, 10, 5 + shift}; // y0, x0, x1, y1
    std::copy(window, window + 4, record.window);
    // The record goes through the model's own byte form, so the text has the layout that the load
    // has to decode.
    const Old::ViewData data = Old::ViewDataFromRecord(record);
    return "<Data><HvnBase64Data>" + Base64(data.data(), data.size()) + "</HvnBase64Data></Data>";
}

} // namespace

TEST(LegacyLoad, StoredViewsReachTheirDataSets)
{
    LegacyFiles files;
    Database database;
    PartSelection selection;
    // Three cases in one text: a view for the existing scene 9, one without a scene id, and one
    // for scene 77, which the project does not define.
    const std::string views = "<Corvan><SceneParameters><ViewPoints>"
                              "<ViewPoint><SceneID>9</SceneID>" + StoredView(1) + "</ViewPoint>"
                              "<ViewPoint>" + StoredView(2) + "</ViewPoint>"
                              "<ViewPoint><SceneID>77</SceneID>" + StoredView(3) + "</ViewPoint>"
                              "</ViewPoints></SceneParameters></Corvan>";
    const std::wstring path = files.Database("<Objects>" + Stl(1, "A") +
                                             "</Objects><Scenes><Scene><id>9</id><Label>Mine</Label></Scene></Scenes>" +
                                             views);
    EXPECT_EQ(Load(path, database, selection), Old::LegacyLoadResult::Loaded);
    ASSERT_EQ(database.GetDataSets().size(), 1u);
    double w[6] = {};
    // GetViewWindow answers x0, x1, y0, y1 in its first four places, while the stored window has
    // y0, x0, x1, y1. The y range is therefore read from places 2 and 3.
    database.GetDataSets()[0]->GetViewPoint().GetViewWindow(w);
    EXPECT_NEAR(w[2], -4, 1e-6);
    EXPECT_NEAR(w[3], 6, 1e-6);
    // The views without a scene, or of a scene that is not there, reach no data set.
    double main[6] = {};
    database.GetMainDataSet()->GetViewPoint().GetViewWindow(main);
    EXPECT_NE(main[2], -3);
    EXPECT_NE(main[2], -2);
}

TEST(LegacyLoad, PartsWithoutPlatformAndScenesAsDataSets)
{
    LegacyFiles files;
    Database database;
    PartSelection selection;
    const std::wstring path = files.Database("<Objects>" + Stl(1, "A.stl") + Stl(2, "B") +
                                             "</Objects><Scenes><Scene><id>9</id><Label>Mine</Label></Scene></Scenes>");
    EXPECT_EQ(Load(path, database, selection), Old::LegacyLoadResult::Loaded);
    // The part stored as "A.stl" is expected as "A": the extension does not survive the load.
    EXPECT_EQ(Names(database.GetMainDataSet()), (std::vector<std::wstring>{L"A", L"B"}));
    // The scene of the user became a data set of copies of every part.
    ASSERT_EQ(database.GetDataSets().size(), 1u);
    const std::vector<Part*> copies = PartsOf(database.GetDataSets()[0]);
    ASSERT_EQ(copies.size(), 2u);
    // A copy has to lead back to a part of the main data set; an independent duplicate would give
    // null here.
    for (Part* copy : copies)
        EXPECT_NE(Database::FindMainPart(copy, &database), nullptr);
    EXPECT_TRUE(LegacyModelEmpty());
}

// Two platforms place the same object. The main data set must hold it once, and each platform gets
// a data set with its own copy.
TEST(LegacyLoad, PlatformsShareTheirPartsAsCopies)
{
    LegacyFiles files;
    Database database;
    PartSelection selection;
    const std::wstring path =
        files.Database("<Objects>" + Stl(1, "Shared") + Platform(Copy(1), "First") + Platform(Copy(1), "Second") + "</Objects>");
    EXPECT_EQ(Load(path, database, selection), Old::LegacyLoadResult::Loaded);
    ASSERT_EQ(PartsOf(database.GetMainDataSet()).size(), 1u);
    Part* shared = PartsOf(database.GetMainDataSet())[0];
    std::vector<std::wstring> machines;
    for (DataSet* set : database.GetDataSets()) {
        const std::vector<Part*> parts = PartsOf(set);
        ASSERT_EQ(parts.size(), 1u);
        // The copies are different Part objects, so the shared unique part is compared instead of
        // the pointers.
        EXPECT_EQ(parts[0]->GetUniquePart(), shared->GetUniquePart());
        EXPECT_TRUE(parts[0]->IsSelected());
        // A data set without a machine adds no name, so the list compared after the loop would
        // come out too short.
        if (MachineLayer::IMachine* machine = MachineLayer::GetMachine(set))
            machines.push_back(machine->GetName());
    }
    // The names are not sorted, so the data sets must also follow the order of the platforms in
    // the text.
    EXPECT_EQ(machines, (std::vector<std::wstring>{L"First", L"Second"}));
    EXPECT_TRUE(LegacyModelEmpty());
}

TEST(LegacyLoad, EjectorPinsNumberedPerDataSet)
{
    LegacyFiles files;
    Database database;
    PartSelection selection;
    // All pins are written with the same EjectorPinId 7, so the different numbers expected below
    // can only come from numbering during the load.
    auto pin = [](int id, const std::string& name) {
        return "<Object><EjectorPinStl><id>" + std::to_string(id) + "</id><Label>" + name +
               "</Label><EjectorPinId>7</EjectorPinId></EjectorPinStl></Object>";
    };
    const std::wstring path =
        files.Database("<Objects>" + pin(1, "P1") + pin(2, "P2") + pin(3, "P3") + Platform(Copy(1) + Copy(2) + Copy(3)) +
                       "</Objects>");
    EXPECT_EQ(Load(path, database, selection), Old::LegacyLoadResult::Loaded);
    std::vector<uint32_t> main;
    for (Part* part : PartsOf(database.GetMainDataSet())) {
        EXPECT_TRUE(EjectorPins::HasEjectorPinId(*part));
        main.push_back(EjectorPins::GetEjectorPinId(*part));
    }
    // The main data set is checked as a set of numbers counted from 0. The platform's numbers
    // count from 1 and are left unsorted, so there the order of the parts is checked as well.
    std::sort(main.begin(), main.end());
    EXPECT_EQ(main, (std::vector<uint32_t>{0, 1, 2}));
    ASSERT_EQ(database.GetDataSets().size(), 1u);
    std::vector<uint32_t> onPlatform;
    for (Part* part : PartsOf(database.GetDataSets()[0])) {
        EXPECT_TRUE(EjectorPins::HasEjectorPinId(*part));
        onPlatform.push_back(EjectorPins::GetEjectorPinId(*part));
    }
    EXPECT_EQ(onPlatform, (std::vector<uint32_t>{1, 2, 3}));
}

TEST(LegacyLoad, FailedReadAnswersFalseAndLeavesNothing)
{
    LegacyFiles files;
    Database database;
    PartSelection selection;
    // The text breaks off inside the second object, after one complete part, so the failure comes
    // when there is already something to throw away.
    const std::wstring broken = files.File("<Database><Objects>" + Stl(1, "Half") + "<Object><Stl>");
    // Add mode matters here: the second load also adds, so a "Half" left by the failed one would
    // turn up in the final list of names.
    EXPECT_EQ(Load(broken, database, selection, Old::LegacyAdd), Old::LegacyLoadResult::Failed);
    EXPECT_TRUE(LegacyModelEmpty());
    // The next load converts only its own parts.
    EXPECT_EQ(Load(files.Database("<Objects>" + Stl(1, "Whole") + "</Objects>"), database, selection, Old::LegacyAdd),
              Old::LegacyLoadResult::Loaded);
    EXPECT_EQ(Names(database.GetMainDataSet()), (std::vector<std::wstring>{L"Whole"}));
}

TEST(LegacyLoad, CancelledSelectionReadsNothing)
{
    LegacyFiles files;
    Database database;
    PartSelection selection;
    Old::LegacyLoadHost host;
    // Answering false stands for a cancelled dialog. The load must then report Cancelled, which is
    // a different result from Failed.
    host.selectParts = [](const std::wstring&, bool, PartSelection&) { return false; };
    EXPECT_EQ(Load(files.Database("<Objects>" + Stl(1, "A") + "</Objects>"), database, selection,
                   Old::LegacyImportSelected, host),
              Old::LegacyLoadResult::Cancelled);
    EXPECT_TRUE(PartsOf(database.GetMainDataSet()).empty());
    EXPECT_TRUE(LegacyModelEmpty());
}

TEST(LegacyLoad, ImportWithoutPlatformsOrScenesFillsTheActiveDataSet)
{
    LegacyFiles files;
    Database database;
    // The data set is added before it is activated, and the test never deletes it. It has to exist
    // before the load, because it is the target of the import.
    auto* active = new DataSet();
    database.AddDataSet(active);
    database.ActivateDataSet(active);
    PartSelection selection;
    Old::LegacyLoadHost host;
    // The callback changes the record by reference and returns true to go on. With all three flags
    // off, only the plain parts are left to import.
    host.selectParts = [](const std::wstring&, bool, PartSelection& record) {
        record.importFixtures = record.importScenes = record.importPlatforms = false;
        return true;
    };
    const std::wstring path = files.Database("<Objects>" + Stl(1, "A") + Stl(2, "B") + Platform(Copy(1), "Plat") +
                                             "</Objects><Scenes><Scene><id>9</id><Label>Mine</Label></Scene></Scenes>");
    EXPECT_EQ(Load(path, database, selection, Old::LegacyImportSelected, host), Old::LegacyLoadResult::Loaded);
    // Still one data set: neither the platform "Plat" nor the scene "Mine" made another. The parts
    // are expected both in the active set and in the main one.
    EXPECT_EQ(database.GetDataSets().size(), 1u);
    EXPECT_EQ(Names(active), (std::vector<std::wstring>{L"A", L"B"}));
    EXPECT_EQ(Names(database.GetMainDataSet()), (std::vector<std::wstring>{L"A", L"B"}));
}

TEST(LegacyConversion, UnselectedPartsHiddenAndViewModesFromFlags)
{
    LegacyFiles files;
    Database database;
    auto* hidden = new Old::STL_DATA();
    hidden->SetName(L"Hidden");
    // Bit 0 of `state` carries the selection. Only that bit is cleared, and the conversion is
    // expected to turn it into both unselected and invisible.
    hidden->state &= uint8_t(~1u);
    Old::GetPartDataHeader().AddPartData(hidden);
    auto* shown = new Old::STL_DATA();
    shown->SetName(L"Shown");
    shown->state |= 1u;
    MMaterial colours;
    // The three colour channels differ, so mixed-up channels would show even though only green is
    // compared.
    colours.SetDiffuse(0.25f, 0.5f, 0.75f, 1.0f);
    shown->material->colours.SetValue(1, colours);
    Old::GetPartDataHeader().AddPartData(shown);
    Old::LegacyConversionMaps maps;
    Old::ConvertLegacyModel(database, PartSelection(), false, maps);
    ASSERT_EQ(maps.newParts.size(), 2u);
    // The parts are told apart by name, so the test does not depend on the order of newParts.
    for (Part* part : maps.newParts) {
        const bool isShown = part->GetName() == L"Shown";
        EXPECT_EQ(part->IsSelected(), isShown);
        EXPECT_EQ(part->IsVisible(), isShown);
        if (isShown) {
            EXPECT_NEAR(GetOrCreatePartMaterial(*part)->GetColor().green, 0.5f, 1e-6);
        }
    }

    // Flag 8 gives mode 3 alone and 2 together with 1. It also wins over 16, so 16 | 8 gives 3 and
    // not 5.
    const struct {
        int32_t flags;
        int32_t mode;
    } rows[] = {{1 | 8, 2}, {1 | 4, 4}, {1, 1}, {8, 3}, {16, 5}, {16 | 8, 3}, {2, 6}};
    for (const auto& row : rows) {
        Old::MSMaterialStl old(nullptr);
        old.flags = row.flags;
        PartMaterial target;
        // Preset to 6, which only the last row expects. The other rows must really write a mode,
        // and flag 2 alone must leave 6 standing.
        target.SetViewMode(6);
        Old::ConvertLegacyMaterial(1, old, target);
        EXPECT_EQ(target.GetViewMode(), row.mode) << row.flags;
    }
}

TEST(LegacyConversion, ViewRecordsBecomeViewPoints)
{
    Old::ViewRecord record;
    // As x and y ranges this is x from -4 to 4 and y from -2 to 2. Reading the array as x first
    // would put -2 into w[0], where -4 is expected.
    const float window[4] = {-2, -4, 4, 2}; // y0, x0, x1, y1
    std::copy(window, window + 4, record.window);
    const int32_t viewport[4] = {10, 20, 110, 70};
    std::copy(viewport, viewport + 4, record.viewport);
    record.angles[0] = 30;
    record.centre[2] = 5;
    ViewPoint view;
    Old::ConvertLegacyViewRecord(record, view);
    double a[3] = {};
    view.GetAngles(a[0], a[1], a[2]);
    EXPECT_NEAR(a[0], 30, 1e-6);
    EXPECT_NEAR(view.GetCenter().z, 5, 1e-6);
    double w[6] = {};
    view.GetViewWindow(w);
    EXPECT_NEAR(w[0], -4, 1e-6);
    EXPECT_NEAR(w[1], 4, 1e-6);
}

TEST(LegacyLoad, FilesOfTheOlderProgramPutAllPartsOnAPlatform)
{
    LegacyFiles files;
    Database database;
    PartSelection selection;
    const std::string compatibility =
        "<CompatibilityInfo><WrittenBy><ProductInfo><ProductLine>Corvan</ProductLine><Version><Major>10</Major>"
        "<Minor>5</Minor><Fixed>0</Fixed><Build>0</Build></Version></ProductInfo></WrittenBy><ReadableBy/>"
        "<FileVersion><ProductName>Corvan</ProductName><Major>1</Major><Minor>0</Minor></FileVersion>"
        "</CompatibilityInfo>";
    // The machine stands directly under Database, and no Platform object exists. The platform
    // expected below is therefore made from this element and the plain parts.
    const std::wstring path = files.File(compatibility + "<Database><Machine><Name>Printer</Name></Machine><Objects>" +
                                         Stl(1, "A") + Stl(2, "B") +
                                         "</Objects><Scenes><Scene><id>9</id><Label>Mine</Label></Scene></Scenes>"
                                         "</Database>");
    Old::LegacyLoadRequest request;
    request.path = path;
    // Load() would set this to false, so the request is built by hand.
    request.databaseFlag = true;
    EXPECT_EQ(Old::LoadLegacyProject(request, database, selection), Old::LegacyLoadResult::Loaded);
    // The load must also get through without raising a prompt.
    EXPECT_TRUE(hvn::win::Prompter::Log().empty());
    // The scenes of such files are dropped; the machine's platform holds every part.
    ASSERT_EQ(database.GetDataSets().size(), 1u);
    DataSet* platform = database.GetDataSets()[0];
    EXPECT_EQ(Names(platform), (std::vector<std::wstring>{L"A", L"B"}));
    // Stops the test here if there is no machine, since the next line dereferences it.
    ASSERT_NE(MachineLayer::GetMachine(platform), nullptr);
    EXPECT_EQ(MachineLayer::GetMachine(platform)->GetName(), L"Printer");
}
