/*
 * Loads an older project through the process-wide legacy model and turns the result into parts and
 * data sets of the current database. LoadLegacyProject prepares the model for the chosen mode,
 * reads the file, lets ConvertLegacyModel build parts, platforms and scenes, then adds the
 * fixtures and empties the legacy model again. Parts must be converted first: they fill the map
 * that platform copies and measurements are resolved through. Meshes are moved, not copied, so the
 * legacy parts hold empty ones afterwards.
 */
#include "document/legacy/conversion/LegacyProjectLoad.h"

#include <algorithm>
#include <set>

#include "common/progress/MProgress.h"
#include "document/project/ProjectInformation.h"
#include "document/legacy/conversion/LegacyFixtureConversion.h"
#include "document/legacy/fixtures/LegacyFixtureData.h"
#include "document/legacy/model/LegacyMachine.h"
#include "document/legacy/conversion/LegacyMeasurementConversion.h"
#include "document/legacy/model/LegacyMeasurements.h"
#include "document/legacy/model/LegacyModel.h"
#include "document/legacy/model/LegacyPartData.h"
#include "document/legacy/model/LegacyPlatforms.h"
#include "document/legacy/model/LegacyPreferences.h"
#include "document/legacy/readers/LegacyProjectFile.h"
#include "document/legacy/model/LegacySceneParameters.h"
#include "document/legacy/model/LegacyScenes.h"
#include "fixtures/items/MFFixtureData.h"
#include "kernel/mesh/core/MStlBase.h"
#include "measure/Measurements.h"
#include "model/scene/database/DataSet.h"
#include "model/scene/database/Database.h"
#include "model/scene/items/MachineLayer.h"
#include "model/scene/items/Material.h"
#include "model/scene/parts/Part.h"
#include "model/scene/core/PropertyCollection.h"
#include "model/scene/database/SectionData.h"
#include "model/scene/parts/UniquePart.h"
#include "model/scene/database/ViewPoint.h"
#include "document/parts/EjectorPins.h"

using namespace CorvanCore;

namespace Old {

// ---- machines and printer settings ---------------------------------------------------------

namespace {

MachineLayer::IMachine* CreateMachineItem(const Machine& machine)
{
    auto* item = new MachineLayer::MachineRP();
    item->SetMachineDefinition(machine);
    return item;
}

// Without a scene or a view record in it, the data set keeps the view it has.
void GiveViewPoint(const MSceneCorvan* scene, DataSet& set)
{
    if (!scene || !scene->hasViewRecord)
        return;
    // Starts from the set's current view, so whatever the record does not carry is kept.
    ViewPoint view = set.GetViewPoint();
    ConvertLegacyViewRecord(scene->viewRecord, view);
    set.SetViewPoint(view);
}

void CopySections(uint32_t sceneId, DataSet& set)
{
    if (SectionData* sections = GetOrCreateSectionData(set))
        CopySectionSettings(sceneId, *sections);
}

DataSet* NewDataSet(Database& database)
{
    auto* set = new DataSet();
    database.AddDataSet(set);
    return set;
}

// Returns a list of its own, so callers can add items to data sets while they walk it. No data set
// gives an empty list.
std::vector<Part*> PartsOf(const DataSet* set)
{
    std::vector<Part*> parts;
    if (set)
        for (IDataItem* item : set->GetItems())
            if (auto* part = dynamic_cast<Part*>(item))
                parts.push_back(part);
    return parts;
}

} // namespace

// ---- the conversion ------------------------------------------------------------------------

void ConvertLegacyViewRecord(const ViewRecord& r, ViewPoint& view)
{
    // The window is stored y0, x0, x1, y1.
    view.SetViewWindow(r.window[1], r.window[0], r.window[2], r.window[3]);
    // The viewport is stored as edges but set as a corner with width and height: 10, 20, 110, 70
    // becomes 10, 20, 100, 50.
    view.SetViewportRect(r.viewport[0], r.viewport[1], r.viewport[2] - r.viewport[0], r.viewport[3] - r.viewport[1]);
    view.SetAngles(r.angles[0], r.angles[1], r.angles[2]);
    view.SetCenter(MMPoint3d<double>(r.centre[0], r.centre[1], r.centre[2]));
}

// Colours come from the given scene, or from the default scene if that one has none; with neither,
// those of a fresh MMaterial are set.
void ConvertLegacyMaterial(uint32_t sceneId, const MSMaterialStl& old, PartMaterial& target)
{
    MMaterial colours;
    if (!old.colours.GetValue(sceneId, colours))
        old.colours.GetValue(MScene::kDefaultSceneId, colours);
    target.SetColors(colours);
    const int32_t f = old.flags;
    // The order of the tests decides when several bits are set. Flags 9 (1 + 8) give mode 2, and
    // so do 13 (1 + 4 + 8); 5 gives 4, 1 gives 1, 24 (8 + 16) gives 3 and 16 gives 5. With none of
    // these bits, or with 4 alone, the view mode is left as it is.
    const bool b0 = f & 1, b2 = f & 4, b3 = f & 8, b4 = f & 16;
    if (b0 && b3)
        target.SetViewMode(2);
    else if (b0 && b2)
        target.SetViewMode(4);
    else if (b0)
        target.SetViewMode(1);
    else if (b3)
        target.SetViewMode(3);
    else if (b4)
        target.SetViewMode(5);
}

// Needs the legacy model fully read and not yet reset, and takes it apart on the way. The maps are
// filled for the caller: partOf and newParts cover all parts, itemOf only the copies of the
// platform converted last.
void ConvertLegacyModel(Database& database, const PartSelection& selection, bool importMode, LegacyConversionMaps& maps)
{
    STL_DATA_HEADER& header = GetPartDataHeader();
    MSceneManagerCorvan& scenes = GetLegacySceneManager();
    CorvanPlatformManager& platforms = GetLegacyPlatformManager();
    DataSet* main = database.GetMainDataSet();
    if (!main)
        return;

    // 1. Parts into the main data set.
    for (STL_DATA* data = header.GetFirst(); data; data = data->next) {
        // An empty mesh is exchanged for the part's real one. From here on the mesh must be
        // reached through the new part, as the selection step further down does.
        std::unique_ptr<MStlBase> mesh = std::make_unique<MStlBase>();
        data->ExchangeMesh(mesh);
        auto* part = new Part(mesh.release());
        part->SetName(data->GetName());
        if (OriginalFileInfo* record = part->GetOriginalFileInfo())
            record->extension.clear();
        Part::MakeNameUnique(part, &database);
        // Visible only if the part was both selected and shown in scene 1, the scene of all parts.
        const bool visible = data->IsSelected() && data->GetVisibility(1);
        part->SetVisible(visible);
        part->SetSelected(data->IsSelected());
        if (data->material)
            if (PartMaterial* material = GetOrCreatePartMaterial(*part))
                ConvertLegacyMaterial(1, *data->material, *material);
        database.MoveItemToDataSet(main, part, true);
        maps.partOf[data] = part;
        maps.newParts.push_back(part);
        // The number is chosen among the pins of the main data set, which the part has joined just
        // above.
        if (dynamic_cast<STL_EJECTORPIN_DATA*>(data))
            EjectorPins::SetEjectorPinId(*part, EjectorPins::MakeUniqueEjectorPinId(*main, 0));
        // A surface quality of -1 and a support style of 0 count as not set and write no property.
        if (UniquePart* unique = part->GetUniquePart()) {
            if (data->surfaceQuality != -1)
                SetIntProperty(*unique, kKyvernSurfaceQuality, data->surfaceQuality);
            if (data->supportStyle != 0)
                SetIntProperty(*unique, kKyvernSupportStyle, data->supportStyle);
        }
    }

    // 2. and 3. The view and sections of the scene of all parts.
    GiveViewPoint(scenes.FindLegacySceneById(1), *main);
    // False only for an import without platforms; then no measurements are converted and no
    // section settings copied, for any data set.
    const bool measured = !(importMode && !selection.importPlatforms);
    Measure::MeasurementsManager measurements(&database);
    measurements.textAligned = PreferenceBool(kMeasurements, L"text_aligned");
    // The maps are captured by reference, so each call sees itemOf as it is at that moment: the
    // copies of the platform just converted.
    auto measure = [&](uint32_t sceneId, DataSet& set) {
        ConvertLegacyMeasurements(measurements, set, GetLegacyMeasureDatabase(), sceneId, maps.partOf, maps.itemOf);
        CopySections(sceneId, set);
    };
    if (measured)
        measure(1, *main);

    // 4. Parts imported into a platform's data set take the first platform's machine.
    if (importMode && !selection.importPlatforms) {
        // Applies only when a data set other than the main one is active; only the first platform
        // in the list is asked, and its machine replaces the one of that set.
        DataSet* active = database.GetActiveDataSet();
        const auto& list = platforms.GetPlatforms();
        if (active && active != main && !list.empty())
            if (auto* first = dynamic_cast<CorvanPlatform*>(list.front()))
                MachineLayer::SetMachine(active, CreateMachineItem(first->machine));
    }
    // Noted before the platforms are converted, because that step may activate another data set.
    const bool intoActive = database.GetActiveDataSet() && database.GetActiveDataSet() != main;

    // 5. Platforms.
    if (!(importMode && !selection.importPlatforms && intoActive)) {
        for (MStlPlatform* platform : platforms.GetPlatforms()) {
            auto* corvan = dynamic_cast<CorvanPlatform*>(platform);
            if (!corvan)
                continue;
            DataSet* set = NewDataSet(database);
            // Starts afresh for each platform, so that its measurements are linked to its own
            // copies.
            maps.itemOf.clear();
            MachineLayer::SetMachine(set, CreateMachineItem(corvan->machine));
            for (const auto& copy : corvan->GetCopies()) {
                const auto found = maps.partOf.find(copy->partData);
                if (found == maps.partOf.end())
                    continue; // a copy of no converted part
                // The copy shares the converted part as its source; place, visibility and
                // selection are its own.
                Part* source = found->second;
                Part* item = source->CreateVirtualCopy();
                item->SetTransformation(copy->transform);
                item->SetVisible(copy->visible);
                item->SetSelected(copy->selected);
                // The same legacy material as the source part's, but read with the colours of the
                // platform's scene, so a part can look different on each platform.
                if (copy->partData->material)
                    if (PartMaterial* material = GetOrCreatePartMaterial(*item))
                        ConvertLegacyMaterial(uint32_t(corvan->sceneId), *copy->partData->material, *material);
                database.MoveItemToDataSet(set, item, true);
                maps.itemOf[copy.get()] = item;
                // The copy has joined with its source's value, which therefore counts as taken.
                if (EjectorPins::HasEjectorPinId(*source))
                    EjectorPins::SetEjectorPinId(*item,
                                                 EjectorPins::MakeUniqueEjectorPinId(*set, EjectorPins::GetEjectorPinId(*source)));
            }
            // Comes after the copies, since the measurements that follow look them up in itemOf.
            GiveViewPoint(scenes.FindLegacySceneById(corvan->sceneId), *set);
            if (measured)
                measure(uint32_t(corvan->sceneId), *set);
            if (corvan == platforms.activePlatform)
                database.ActivateDataSet(set);
        }
    }

    // 6. Scenes, or 7. the new parts into the active data set.
    if (importMode && intoActive && !selection.importScenes) {
        // Asked for again and not taken from above: a platform converted in between may have
        // become the active one.
        DataSet* active = database.GetActiveDataSet();
        // The inclusion test runs on a copy, so the caller's selection, passed as const, is not
        // touched.
        PartSelection record = selection;
        for (Part* part : maps.newParts) {
            if (selection.importPlatforms) {
                // The map leads from legacy data to part, so the way back is a search by value; a
                // part without an entry is passed over.
                const auto data = std::find_if(maps.partOf.begin(), maps.partOf.end(),
                                               [&](const auto& entry) { return entry.second == part; });
                if (data == maps.partOf.end())
                    continue;
                MStlBase* mesh = part->GetStl();
                // The index is tied to the mesh, which now lives in the new part. It is read
                // before the entry is removed; a part without a mesh is tested as -1.
                int32_t index = mesh ? Corvan::GetPartIndex(mesh) : -1;
                if (mesh)
                    Corvan::RemovePartIndex(mesh);
                if (!record.IsPartIncluded(index))
                    continue;
            }
            // The active set gets a copy; the part itself stays in the main data set.
            database.MoveItemToDataSet(active, part->CreateVirtualCopy(), true);
        }
        GiveViewPoint(scenes.FindLegacySceneById(1), *active);
        // Scenes were not asked for, so none of them gets a data set.
        return;
    }
    for (const auto& scene : scenes.GetScenes()) {
        // Scene 1 is already the main data set, the default scene only supplies fallback values,
        // and platform scenes were dealt with together with their platforms.
        auto* q = dynamic_cast<MSceneCorvan*>(scene.get());
        if (!q || q->SceneId == 1 || q->SceneId == MScene::kDefaultSceneId || q->isPlatformScene)
            continue;
        DataSet* set = NewDataSet(database);
        // Every part of the main data set is copied, including those that were there before an
        // import.
        for (Part* part : PartsOf(main))
            database.MoveItemToDataSet(set, part->CreateVirtualCopy(), true);
        GiveViewPoint(q, *set);
        if (measured)
            measure(q->SceneId, *set);
        if (int32_t(q->SceneId) == scenes.currentSceneId)
            database.ActivateDataSet(set);
    }
}

// ---- the load ------------------------------------------------------------------------------

LegacyLoadResult LoadLegacyProject(const LegacyLoadRequest& request, Database& database, PartSelection& selection,
                                   const LegacyLoadHost& host)
{
    // Comes first, since the scene manager is used throughout the load.
    InitLegacySceneManager();
    selection.Reset();
    STL_DATA_HEADER& header = GetPartDataHeader();
    // The legacy parts present before the file is read; those not in this list are the new ones
    // later on.
    std::vector<STL_DATA*> before;
    for (STL_DATA* data = header.GetFirst(); data; data = data->next)
        before.push_back(data);

    switch (request.mode) {
    case LegacyReplace:
        if (host.clearUndoHistory)
            host.clearUndoHistory();
        database.Clear();
        ResetLegacyModel();
        // The reset has emptied the model, so the pointers collected above must not be used any
        // more.
        before.clear();
        break;
    case LegacyImportSelected:
        // Asked before anything is read, so a cancelled import leaves the database as it was.
        // Without a callback the selection stays as Reset left it.
        if (host.selectParts && !host.selectParts(request.path, request.selectionDialogFlag, selection))
            return LegacyLoadResult::Cancelled;
        break;
    case LegacyAdd:
        break;
    }

    MSceneManagerCorvan& scenes = GetLegacySceneManager();
    // Reading can change the current scene; an import puts this one back afterwards, while the
    // other modes keep the scene from the file.
    const int32_t sceneBefore = scenes.currentSceneId;
    const bool importMode = request.mode == LegacyImportSelected;

    MProgress progress(0.0, 100.0, true);
    bool read = false;
    {
        // The reader lives only in this block and is gone before the conversion begins. The mesh
        // settings have to be in place before Read, and the storage choice goes both to the root
        // and to its database reader.
        CorvanSAXProjectFile root(&selection);
        root.meshStorageChoice = request.meshStorageChoice;
        root.database.meshStorageChoice = request.meshStorageChoice;
        root.database.meshSizeThreshold = request.meshSizeThreshold;
        read = root.Read(request.path, importMode, request.databaseFlag);
    }
    if (!read) {
        // What was read before the failure must not reach the next import.
        ResetLegacyModel();
        DeleteLegacyPlatformManager();
        return LegacyLoadResult::Failed;
    }

    // The document takes its name only once the file has been read, so a failed load never renames
    // it.
    if (request.mode == LegacyReplace && host.nameAfterProject)
        host.nameAfterProject(request.path);
    if (importMode && scenes.currentSceneId != sceneBefore)
        scenes.SetCurrentScene(sceneBefore);
    CorvanPlatformManager& platforms = GetLegacyPlatformManager();
    platforms.Notify(33, nullptr);
    scenes.Notify(4, nullptr);

    // Must run before the conversion: the copies added here become items of the platform's data
    // set there, and the meshes that carry the part indices are still with the legacy parts.
    if (importMode && request.addToPlatform && platforms.activePlatform) {
        std::vector<STL_DATA*> added;
        std::set<STL_DATA*> old(before.begin(), before.end());
        for (STL_DATA* data = header.GetFirst(); data; data = data->next)
            if (!old.count(data))
                added.push_back(data);
        // With platforms imported, only the parts the user included are placed; otherwise every
        // new part is. The index is removed once it has been used, whether or not the part was
        // placed.
        for (STL_DATA* data : added) {
            MStlBase* mesh = data->GetMesh();
            const int32_t index = mesh ? Corvan::GetPartIndex(mesh) : -1;
            if (!selection.importPlatforms || selection.IsPartIncluded(index))
                platforms.activePlatform->AddVirtualCopy(data);
            if (mesh)
                Corvan::RemovePartIndex(mesh);
        }
    }

    header.UpdateBoundingBox();
    LegacyConversionMaps maps;
    ConvertLegacyModel(database, selection, importMode, maps);

    // Fixtures: a data set of their own, with copies of every part.
    MFFixtureData& fixtures = GetLegacyFixtureData();
    // One object of any of the three kinds is enough to make the extra data set; a project without
    // fixtures gets none.
    if (!fixtures.GetBeams().empty() || !fixtures.GetBasePlates().empty() || !fixtures.GetFixtures().empty()) {
        DataSet* set = NewDataSet(database);
        if (Holdrex::MFFixtureData* target = Holdrex::GetOrCreateFixtureData(*set))
            ConvertLegacyFixtureData(fixtures, *target, database);
        for (Part* part : PartsOf(database.GetMainDataSet()))
            database.MoveItemToDataSet(set, part->CreateVirtualCopy(), true);
    }
    // The legacy model is shared by the whole process, so it is emptied once the conversion is
    // done. The keys in maps point into it and must not be followed after this.
    ResetLegacyModel();
    DeleteLegacyPlatformManager();
    return LegacyLoadResult::Loaded;
}

} // namespace Old
