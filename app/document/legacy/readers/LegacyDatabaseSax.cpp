/*
 * Routes the elements of an older project file to their readers and, once the parse is over, fits
 * the result into the shared legacy model. During the parse HandleTag either pushes a reader for
 * an element or accepts it so that its children come back to HandleTag, with the selection
 * deciding which kinds are taken. The objects go straight into the shared part header, measurement
 * database, fixture data and scene manager. InitAfterLoading then has to run once, after the
 * parse: it filters scenes, puts parts and machine on a platform, applies the waiting parameters
 * and picks the current scene.
 */
#include "document/legacy/readers/LegacyDatabaseSax.h"

#include <algorithm>

#include "document/project/ProjectInformation.h"
#include "document/legacy/fixtures/LegacyFixtureData.h"
#include "document/legacy/model/LegacyMachine.h"
#include "document/legacy/model/LegacyMeasurements.h"
#include "document/legacy/model/LegacyModel.h"
#include "document/legacy/readers/LegacyObjectReaders.h"
#include "document/legacy/model/LegacyPartData.h"
#include "document/legacy/readers/LegacyPlatformReaders.h"
#include "document/legacy/model/LegacyPlatforms.h"
#include "document/legacy/model/LegacyScenes.h"
#include "model/scene/core/IPreferences.h"
#include "support/xml/SupportXml.h"
#include "xmlpersist/MSAXReader.h"

namespace Old {

namespace {

// The switch of the command that shows the scene of all parts.
constexpr const wchar_t* kPartsSceneChapter = L"View";
constexpr const wchar_t* kPartsSceneSwitch = L"parts_scene";

// Copies the machine by value, so the platform does not depend on the lifetime of the source. With
// no machine, or with the platform's own one, nothing changes, the platform's machine flag
// included.
void GiveMachine(CorvanPlatform& platform, Machine* machine)
{
    if (!machine || &platform.machine == machine)
        return;
    platform.machine.CopyFrom(*machine);
    platform.SetHasMachine(machine->realMachine);
}

} // namespace

// A caller that passes no selection gets a default-constructed one, owned by this object;
// m_selection is therefore never null afterwards. A selection passed in is not owned and has to
// outlive the reader.
CorvanSAXDatabase::CorvanSAXDatabase(PartSelection* selection)
    : header(&GetPartDataHeader()), measureDatabase(&GetLegacyMeasureDatabase()),
      fixtureData(&GetLegacyFixtureData()), sceneManager(&GetLegacySceneManager()), m_selection(selection)
{
    if (!m_selection) {
        m_ownSelection = std::make_unique<PartSelection>();
        m_selection = m_ownSelection.get();
    }
    // The section settings of an earlier load do not carry into this one.
    GetLegacySectionProperties().Reset();
    CorvanPlatformManager& platforms = GetLegacyPlatformManager();
    // Chosen by the scene that is current at construction. A replacing load reads the file's
    // "Machine" into this very object, while an import switches to a separate one in HandleTag.
    machine = CurrentSceneIsPlatformScene() ? &platforms.GetMachine() : &platforms.GetNoneMachine();
}

CorvanSAXDatabase::~CorvanSAXDatabase() = default;

// An unknown current scene counts as no platform scene, and so does a platform scene while the
// manager has its scenes disabled.
bool CorvanSAXDatabase::CurrentSceneIsPlatformScene() const
{
    const MSceneCorvan* scene = sceneManager->FindLegacySceneById(sceneManager->currentSceneId);
    return scene && scene->isPlatformScene && GetLegacyPlatformManager().scenesEnabled;
}

// The order of the tests matters: fixed names come first, then the measurement and feature
// factories, then the remaining object kinds. A true without a pushed reader opens a container
// such as "Objects", whose children arrive here next.
bool CorvanSAXDatabase::HandleTag(const std::wstring& tag, MSAXReader& reader)
{
    // Level 1 is the directly enclosing element and level 2 the one around it, as the "Feature"
    // test below uses them.
    const std::wstring parent = reader.GetParentTag(1);
    if (tag == L"Database")
        return true;
    if (tag == L"Transforms") {
        reader.PushTagHandler(&transforms);
        return true;
    }
    if (tag == L"Scenes") {
        // Remembers the scenes present before the file's are added, since FilterScenes tells new
        // scenes from old ones by these addresses. It has to happen before the scene manager is
        // pushed and starts adding.
        scenesBefore.clear();
        for (const auto& scene : sceneManager->GetScenes())
            scenesBefore.push_back(scene.get());
        reader.PushTagHandler(sceneManager);
        return true;
    }
    if (tag == L"Machine") {
        // An import reads into a machine of its own, so that the one in use is not overwritten;
        // PlaceOnPlatform later copies it to a platform if the conditions there hold.
        if (importFlag) {
            importedMachine = std::make_unique<Machine>();
            machine = importedMachine.get();
        }
        if (machine) {
            m_machineReader.machine = machine;
            reader.PushTagHandler(&m_machineReader);
        }
        return true;
    }
    if (tag == L"Corvan")
        return true;
    if (parent == L"Corvan") {
        if (tag == L"UserCoordinateSystems") {
            reader.PushTagHandlerHelper(new CorvanSAXUserCoordinateSystems(&header->GetUserCoordinateSystemData()));
            return true;
        }
        if (tag == L"Kyvern") {
            reader.PushTagHandler(&kyvernParams);
            return true;
        }
        if (tag == L"SceneParameters") {
            reader.PushTagHandler(&sceneParameters);
            return true;
        }
        if (tag == L"Parts") {
            reader.PushTagHandler(&partParameters);
            return true;
        }
        if (tag == L"AnnotationDependencies") {
            // The readers of an earlier list are no longer applied, but stay alive: the
            // library still holds them for the resolution of their references.
            for (auto& dependency : dependencyReaders)
                m_discardedDependencies.push_back(std::move(dependency));
            // The entries are null after the moves, and InitAfterLoading would call through them
            // if they stayed.
            dependencyReaders.clear();
            return true;
        }
    }
    if (tag == L"Feature" && parent == L"AnnotationDependencies" && reader.GetParentTag(2) == L"Corvan") {
        // The list owns the reader, since InitAfterLoading needs it after the parse. Growing the
        // list moves only the owning pointers, so the address given to the library stays valid.
        dependencyReaders.push_back(std::make_unique<CorvanSAXAnnotationDependency>());
        reader.PushTagHandler(dependencyReaders.back().get());
        return true;
    }
    if (tag == L"Objects" || tag == L"Object")
        return true;
    if (tag == L"EjectorPinStl" || tag == L"Stl")
        return ReadPart(tag, reader);
    if (tag == L"Measurement")
        return true;
    // The factory returns null for a name it does not know, which lets the element fall through to
    // the features and then to the kinds below.
    if (RPMeasurement* measurement = CreateLegacyMeasurementOrAnnotation(tag)) {
        measureDatabase->Add(measurement);
        reader.PushTagHandlerHelper(new CorvanSAXMeasurement(measurement, &transforms));
        return true;
    }
    if (IMeasurementFeature* feature = CreateLegacyFeature(tag)) {
        measureDatabase->AddFeature(feature);
        reader.PushTagHandlerHelper(new CorvanSAXMeasurementFeature(feature, &transforms));
        return true;
    }
    if (tag == L"Holdrex") {
        // Without the import of fixtures the element is still accepted, but fixtureData is not
        // pushed to read it.
        if (m_selection->importFixtures)
            reader.PushTagHandler(fixtureData);
        return true;
    }
    if (tag == L"Support") {
        // Supports count as objects of the selection and are read as project files read them.
        if (parent != L"Object" || !m_selection->IsNextObjectIncluded())
            return false;
        reader.PushTagHandlerHelper(MSaxSupportSupport::ForReading());
        return true;
    }
    if (tag == L"Sketch") {
        PushTrivexPair<CorvanSAXSketch>(reader, &drawingScenes);
        return true;
    }
    if (tag == L"Drawing") {
        PushTrivexPair<CorvanSAXDrawing>(reader, &drawingScenes);
        return true;
    }
    if (!m_selection->importPlatforms)
        return false;
    if (tag == L"Platform" && parent == L"Object") {
        CorvanSAXStlPlatformFactory factory(&GetLegacyPlatformManager());
        return factory.HandleTag(tag, reader);
    }
    return false;
}

// Creates the part, enters it in the header at once and pushes a reader that fills it. A part
// outside the selection is still read when platforms are imported; otherwise the element is
// accepted and no part is made.
bool CorvanSAXDatabase::ReadPart(const std::wstring& tag, MSAXReader& reader)
{
    // The selection is asked first, so it is consulted for each part even when importPlatforms
    // alone would let the part in.
    if (!m_selection->IsNextObjectIncluded() && !m_selection->importPlatforms) {
        currentPartReader = nullptr;
        return true;
    }
    const bool pin = tag == L"EjectorPinStl";
    STL_DATA* data = pin ? new STL_EJECTORPIN_DATA() : new STL_DATA();
    header->AddPartData(data);
    partsRead.push_back(data);
    // The index is the position in partsRead, where ejector pins count although they get no index
    // themselves: for a part, a pin and a part, the indices attached are 0 and 2.
    if (!pin)
        Corvan::AttachPartIndex(data->GetMesh(), int32_t(partsRead.size()) - 1);
    CorvanSAXStl* partReader = pin ? new CorvanSAXEjectorPin(data, &transforms, sceneManager)
                                   : new CorvanSAXStl(data, &transforms, sceneManager);
    // These settings must be in place before the reader is pushed, because CorvanSAXStl uses them
    // as soon as it meets "Mesh".
    partReader->storageChoice = meshStorageChoice;
    partReader->sizeThreshold = meshSizeThreshold;
    partReader->projectPath = projectPath;
    currentPartReader = partReader;
    reader.PushTagHandlerHelper(partReader);
    return true;
}

void CorvanSAXDatabase::HandleEndTag(const std::wstring& tag)
{
    // The library owns the part reader, so the pointer is not kept beyond the end of the part's
    // element.
    if (tag == L"EjectorPinStl" || tag == L"Stl")
        currentPartReader = nullptr;
}

// ---- after the parse -----------------------------------------------------------------------

void CorvanSAXDatabase::FilterScenes(bool oldFile)
{
    const auto& scenes = sceneManager->GetScenes();
    // Starts at 1, so the first scene is never a candidate for removal.
    for (size_t i = 1; i < scenes.size();) {
        auto* scene = dynamic_cast<MSceneCorvan*>(scenes[i].get());
        const bool isNew = std::find(scenesBefore.begin(), scenesBefore.end(), scenes[i].get()) == scenesBefore.end();
        bool drop = false;
        if (isNew && scene) {
            const bool platformScene = scene->isPlatformScene;
            // Any one reason is enough. A new scene without a label goes even when scenes are
            // imported, unless it is a platform scene, and an old file loses each new scene
            // examined here.
            drop = (!platformScene && !m_selection->importScenes) ||
                   (platformScene && !m_selection->importPlatforms) || (!platformScene && scene->Label.empty()) ||
                   oldFile;
        }
        // A removal moves the next scene to this index, which is examined again.
        if (drop && sceneManager->RemoveScene(int32_t(scene->SceneId)))
            continue;
        // A scene that RemoveScene refuses to remove is stepped over as well, which keeps the loop
        // from examining it forever.
        ++i;
    }
}

// Brings the file's machine to a platform when the file has none of its own or is an old file. In
// a platform scene the current platform takes the machine; in another scene a new platform is made
// for the parts, provided databaseFlag is set. A machine without a real name stops both.
void CorvanSAXDatabase::PlaceOnPlatform(bool oldFile, bool platformSceneBefore)
{
    CorvanPlatformManager& platforms = GetLegacyPlatformManager();
    const bool noRealMachine = !machine || Machine::IsNoneName(machine->GetName());
    const int32_t filePlatforms = info.platformCount;
    // A replacing load asks as the scenes were before the file's were merged and filtered.
    const bool platformScene = importFlag ? CurrentSceneIsPlatformScene() : platformSceneBefore;
    CorvanPlatform* currentPlatform = platforms.FindPlatformByScene(sceneManager->currentSceneId);

    // The machine is copied before BuildPlatformMesh, which works on the platform's own copy.
    auto newPlatformWith = [&](const std::vector<STL_DATA*>& parts) -> CorvanPlatform* {
        CorvanPlatform* platform = platforms.AddNewPlatform();
        GiveMachine(*platform, machine);
        for (STL_DATA* data : parts)
            platform->AddVirtualCopy(data);
        platform->machine.BuildPlatformMesh();
        return platform;
    };

    if (!importFlag) {
        if (!oldFile && filePlatforms == 0 && platformScene && !noRealMachine && currentPlatform)
            GiveMachine(*currentPlatform, machine);
        // A replacing load puts all parts of the header on the new platform. A newer file with no
        // platforms, a real machine and a current scene that is no platform scene comes here; with
        // one platform in the file it would not.
        if (databaseFlag && !noRealMachine && (oldFile || (filePlatforms == 0 && !platformScene))) {
            std::vector<STL_DATA*> all;
            for (STL_DATA* data = header->GetFirst(); data; data = data->next)
                all.push_back(data);
            newPlatformWith(all);
            sceneManager->Notify(4, nullptr);
        }
        return;
    }
    if (!(oldFile || filePlatforms == 0) || noRealMachine)
        return;
    if (platformScene) {
        if (currentPlatform)
            GiveMachine(*currentPlatform, machine);
    } else if (databaseFlag) {
        // An import places just the parts this file brought, not those that were in the header
        // before.
        CorvanPlatform* platform = newPlatformWith(partsRead);
        // With platform scenes disabled both flags end up false, even if GiveMachine has just set
        // the machine flag.
        platform->furtherFlag = platforms.scenesEnabled ? platform->HasMachine() : false;
        platform->SetHasMachine(platform->furtherFlag && !Machine::IsNoneName(platform->machine.GetName()));
        sceneManager->Notify(4, nullptr);
    }
}

// Prefers the scene the file names. Without one, the third scene becomes current if the parts
// scene is switched off and there are more than two scenes; otherwise the current scene stays.
void CorvanSAXDatabase::ChooseActiveScene()
{
    const bool partsSceneOn = CorvanCore::GetPreference<bool>(kPartsSceneChapter, kPartsSceneSwitch, true);
    const auto& scenes = sceneManager->GetScenes();
    const bool third = !partsSceneOn && scenes.size() > 2;
    MSceneCorvan* named = sceneParameters.scene;
    if (named) {
        // The filter may have removed the named scene, so its address is looked up in the list
        // before anything is read through the pointer.
        const bool listed = std::any_of(scenes.begin(), scenes.end(), [&](const auto& s) { return s.get() == named; });
        if (!listed)
            return;
        // With the switch off and three scenes, a file naming scene 1 gets the third scene; with
        // only two scenes it still gets scene 1.
        if (named->SceneId == 1 && third)
            sceneManager->SetCurrentScene(int32_t(scenes[2]->SceneId));
        else
            sceneManager->SetCurrentScene(int32_t(named->SceneId));
        return;
    }
    if (third)
        sceneManager->SetCurrentScene(int32_t(scenes[2]->SceneId));
}

// Overrides the visibility read from the file: a part hidden in the scene of a platform is shown
// there. The material flag is touched only for a part that was hidden in at least one of these
// scenes.
void CorvanSAXDatabase::ShowPartsInPlatformScenes()
{
    std::vector<uint32_t> ids;
    for (MStlPlatform* platform : GetLegacyPlatformManager().GetPlatforms())
        if (auto* corvan = dynamic_cast<CorvanPlatform*>(platform))
            ids.push_back(uint32_t(corvan->sceneId));
    for (STL_DATA* data = header->GetFirst(); data; data = data->next)
        for (uint32_t id : ids)
            if (!data->GetVisibility(id)) {
                data->visibility.SetValue(id, true);
                if (data->material)
                    data->material->flags |= 4;
            }
}

// The steps build on each other. Scenes are merged and filtered before parts are placed, and the
// current scene is chosen after the last removal, so that it cannot be one that is about to go.
void CorvanSAXDatabase::InitAfterLoading()
{
    // Without compatibility information the file counts as new. Major 10 of the "Corvan" product
    // line is old, major 11 is not.
    const bool oldFile = fileCompatibility && fileCompatibility->GetProductInfo().m_productLine == L"Corvan" &&
                         fileCompatibility->GetProductInfo().m_major < 11;
    // Taken before merging and filtering, either of which may change what the current scene id
    // finds.
    const bool platformSceneBefore = CurrentSceneIsPlatformScene();
    sceneManager->MergeScenesNamedLikeFirstTwo();
    FilterScenes(oldFile);
    PlaceOnPlatform(oldFile, platformSceneBefore);
    sceneManager->InitAfterLoading();
    // A file that brought exactly one part gives that part its path as file name.
    if (partsRead.size() == 1) {
        partsRead.front()->fileName = projectPath;
        partsRead.front()->fileNameFollowsName = true;
    }
    for (MSceneCorvan* scene : drawingScenes)
        sceneManager->RemoveScene(int32_t(scene->SceneId));
    drawingScenes.clear();
    partParameters.InitAfterLoading();
    for (auto& dependency : dependencyReaders)
        dependency->InitAfterLoading();
    kyvernParams.Apply();
    ChooseActiveScene();
    ShowPartsInPlatformScenes();
}

} // namespace Old
