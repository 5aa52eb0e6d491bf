/*
 * Writes meshes, parts and whole data sets as AMF, platform or project files. For AMF and platform
 * files the data is gathered in a project database that lives for one export and is then written
 * out; the scene variants do the same with the active data set. Project files go either through a
 * SAX writer fed directly with a mesh, or through a write context that is passed to Save(). A
 * separate notice tells the user that imported slices are left out of platform files.
 */
#include "document/export/SceneExports.h"

#include "document/StatusMessages.h"
#include "document/export/PreExportSaver.h"
#include "kernel/mesh/core/MStlBase.h"
#include "model/exchange/HvnSaxProjectWriter.h"
#include "model/operations/commands/ProjectModelBridge.h"
#include "model/projectmodel/amf/AmfFile.h"
#include "model/projectmodel/database/AMDatabase.h"
#include "model/projectmodel/database/AMProjectFile.h"
#include "model/scene/core/Application.h"
#include "model/scene/database/DataSet.h"
#include "model/scene/database/Database.h"
#include "model/scene/parts/Part.h"
#include "model/scene/database/History.h"
#include "model/scene/items/MachineLayer.h"
#include "model/operations/undo/OperationKinds.h"
#include "document/project/ProjectContexts.h"
#include "document/project/ProjectFile.h"
#include "platform/mfc/CWinApp.h"

namespace {

constexpr uint32_t kSavingProject = 34830;

// The writer keeps just a pointer to the project, which therefore has to outlive the Write call;
// both callers hold it as a local.
bool WriteAmf(const HvnAM::Database& project, const std::wstring& path)
{
    ASTM::FileWriter writer;
    writer.database = &project;
    writer.compress = true;
    return writer.Write(path);
}

enum class SceneFormat { Amf, AmProject };

// The common path of both formats: the bridge fills an empty project from the set, then the format
// decides who writes it. A set that belongs to no database is refused before the status message
// starts.
bool ExportDataSet(CorvanCore::DataSet* set, const std::wstring& path, SceneFormat format)
{
    CorvanCore::Database* scene = set ? set->GetDatabase() : nullptr;
    if (!scene)
        return false;
    StatusMessageScope status;
    BeginStatusMessage(status, kSavingProject, path.c_str());
    HvnAM::Database project;
    ProjectModelBridge bridge(project, *scene);
    bridge.ExportDataSet(*set);
    bool written = false;
    if (format == SceneFormat::Amf) {
        written = WriteAmf(project, path);
    } else {
        HvnAM::ProjectFileWriter writer;
        writer.Source = &project;
        // Just the first platform is handed to the writer, and the list stays empty when the
        // project has none.
        if (!project.GetPlatforms().empty())
            writer.Platforms.push_back(project.GetPlatform(0).get());
        written = writer.Write(path);
    }
    EndStatusMessage(status);
    return written;
}

CorvanCore::DataSet* ActiveDataSet()
{
    CorvanCore::Application* app = CorvanCore::Application::Instance();
    CorvanCore::Database* scene = app ? app->GetDatabase() : nullptr;
    return scene ? scene->GetActiveDataSet() : nullptr;
}

} // namespace

// A null mesh is no error here: the file is written without one. ExportMeshAsAmf refuses it
// instead.
bool ExportMeshAsProjectXml(const std::wstring& path, MStlBase* mesh)
{
    HvnSaxProjectWriter writer;
    if (mesh)
        writer.AddMesh(mesh);
    return writer.Write(path.c_str(), false);
}

bool ExportMeshAsAmProject(const std::wstring& path, MStlBase* mesh)
{
    HvnAM::Database project;
    HvnAM::ProjectFileWriter writer;
    writer.Source = &project;
    if (mesh)
        writer.Meshes.push_back(mesh);
    return writer.Write(path);
}

bool ExportPartAsAmProject(CorvanCore::Part* part, const std::wstring& path)
{
    if (!part)
        return false;
    // The mesh bears the part's name while it is written; its own name returns when this goes out
    // of scope, after the return value has been worked out. The other steps are not chosen, so no
    // placement is applied.
    Export::ScopedStlPreExportSaver named(*part, Export::ScopedStlPreExportSaver::Name);
    return ExportMeshAsAmProject(path, part->GetStl());
}

bool ExportMeshAsAmf(const std::wstring& path, MStlBase* mesh)
{
    if (!mesh)
        return false;
    HvnAM::Database project;
    project.CreateUniquePart(mesh);
    return WriteAmf(project, path);
}

bool ExportDataSetAsAmf(CorvanCore::DataSet* set, const std::wstring& path)
{
    return ExportDataSet(set, path, SceneFormat::Amf);
}

bool ExportDataSetAsAmProject(CorvanCore::DataSet* set, const std::wstring& path)
{
    return ExportDataSet(set, path, SceneFormat::AmProject);
}

bool ExportSceneAsAmf(const std::wstring& path)
{
    return ExportDataSetAsAmf(ActiveDataSet(), path);
}

bool ExportSceneAsAmProject(const std::wstring& path)
{
    return ExportDataSetAsAmProject(ActiveDataSet(), path);
}

void ShowSavedSceneNotice()
{
    CorvanCore::DataSet* set = ActiveDataSet();
    // This service may not be set; without it slices cannot be told from other items, and no
    // notice appears.
    const auto& isImportedSlice = CorvanCore::GetKindScopeServices().isImportedSlice;
    if (!set || !isImportedSlice)
        return;
    bool slices = false;
    for (CorvanCore::IDataItem* item : set->GetItems())
        slices = slices || isImportedSlice(item);
    if (!slices)
        return;
    CString text;
    // The built-in text stands in when the resource is missing or empty.
    if (!text.LoadString(2119) || text.IsEmpty())
        text = L"Imported slice sets are not kept in platform files.";
    CWinApp* app = AfxGetApp();
    MessageBoxW(nullptr, text, app ? app->m_pszAppName : L"", MB_OK | MB_ICONINFORMATION);
}

bool WritePartsAsProjectFile(const std::vector<CorvanCore::Part*>& parts, const std::wstring& path)
{
    // The context takes data items, so the part pointers are converted into a new list; the
    // caller's vector is not changed.
    PartListWriteContext context(std::vector<CorvanCore::IDataItem*>(parts.begin(), parts.end()));
    // The list holds parts alone, so the machine of their data set is added separately to be saved
    // with them.
    if (MachineLayer::IMachine* machine = MachineLayer::GetMachine(context.GetDataSet()))
        context.AddItem(machine);
    CorvanSAXProjectFile file;
    return Save(context, file, path);
}

bool WritePartsAsProjectFile(CorvanCore::Part* part, const std::wstring& path)
{
    // The null test comes first, so a null pointer never gets into the list. Naming the vector
    // type picks the overload above.
    return part && WritePartsAsProjectFile(std::vector<CorvanCore::Part*>{part}, path);
}

bool WritePlatformAsProjectFile(CorvanCore::DataSet* set, const std::wstring& path)
{
    if (!set)
        return false;
    PlatformFileWriteContext context(set, true);
    CorvanSAXProjectFile file;
    {
        // Both history events sit in blocks of their own, so that they have ended, with the path
        // as their description, before Save() runs. The first concerns the platform, the second
        // each part of the set.
        CorvanCore::HistoryUtilities::ScopedPlatformEvent event(set, 10);
        event.SetDescription(path);
    }
    {
        CorvanCore::HistoryUtilities::BatchOfScopedEvents events(CorvanCore::ItemsOf<CorvanCore::Part>(set), 56);
        events.SetDescription(path);
    }
    return Save(context, file, path);
}
