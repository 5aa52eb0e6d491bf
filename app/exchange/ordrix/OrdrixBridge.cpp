/*
 * Serves an external order system through one plug-in object whose methods forward to the free
 * functions here, and answers whether that system's commands are available. The library probe
 * comes first: its remembered answer gates the command question and the attaching and detaching of
 * the plug-in object. An import runs with a listener that credits new parts to the requested files
 * by comparing the data set with the parts already known. Opening a file works similarly,
 * comparing the model's items before and after the read. The proxy functions, the probe's answer
 * and the picture writers are shared state held in function statics.
 */
#include "exchange/ordrix/OrdrixBridge.h"

#include <algorithm>
#include <memory>
#include <optional>

#include "document/CorvanDoc.h"
#include "document/FileNameParts.h"
#include "document/export/PreExportSaver.h"
#include "document/export/SceneExports.h"
#include "document/project/ProjectFile.h"
#include "document/project/ProjectInformation.h"
#include "kernel/mesh/tracking/MStlRevision.h"
#include "model/operations/commands/ProjectModelBridge.h"
#include "model/operations/undo/UndoableAction.h"
#include "model/projectmodel/database/AMDatabase.h"
#include "model/projectmodel/database/AMProjectFile.h"
#include "model/scene/database/History.h"
#include "model/scene/parts/UniquePart.h"
#include "platform/mfc/CWinApp.h"
#include "platform/mfc/CWnd.h"
#include "machines/MSAXMachine.h"
#include "model/scene/core/Application.h"
#include "model/scene/database/DataSet.h"
#include "model/scene/database/Database.h"
#include "model/scene/items/MachineLayer.h"
#include "model/scene/parts/Part.h"
#include "platform/mfc/CString.h"
#include "platform/win/modules/Module.h"
#include "ui/machines/buildtime/BuildTimeEstimator.h"

namespace Ordrix {

namespace {

// The main window's command that makes a new platform the active one.
constexpr UINT kNewPlatformCommand = 38574;
// The kind of the undo step the order system asks for.
constexpr int32_t kOrderSystemChangeKind = 2000;

// The library stays loaded once found: the order system calls into it for the whole run.
HMODULE& ProxyModule()
{
    static HMODULE module = nullptr;
    return module;
}

// Empty means not asked yet; true and false are both answers that stand until ForgetProbe empties
// it.
std::optional<bool>& ProbeResult()
{
    static std::optional<bool> result;
    return result;
}

bool EqualsNoCase(const std::wstring& a, const std::wstring& b)
{
    return CString(a.c_str()).CompareNoCase(b.c_str()) == 0;
}

std::vector<CorvanCore::Part*> PartsOf(CorvanCore::DataSet* set)
{
    std::vector<CorvanCore::Part*> parts;
    if (set)
        for (CorvanCore::Part* part : CorvanCore::DataSetQuery<CorvanCore::Part>(set))
            parts.push_back(part);
    return parts;
}

CorvanCore::Database* ApplicationDatabase()
{
    CorvanCore::Application* application = CorvanCore::Application::Instance();
    return application ? application->GetDatabase() : nullptr;
}

// Only the self-learning path's refusals speak; the third kind of report stays silent.
class EstimateErrors : public buildtime::BuildTimeEstimatonErrorHandlerBase {
public:
    bool Report3() override { return true; }
};

} // namespace

// Both functions can be replaced through the returned reference. A replaced probe counts only
// while no answer is remembered, so it has to be set before the first question or be followed by
// ForgetProbe.
ProxyAccess& Proxy()
{
    // LoadLibraryW takes a bare name from the program's own folder only, never a search path.
    static ProxyAccess access{[] {
                                  ProxyModule() = LoadLibraryW(L"Ordrix_Proxy.dll");
                                  return ProxyModule() != nullptr;
                              },
                              [](const std::wstring& command) {
                                  return ORDRIX::COrdrixPlugin::GetInstance().IsCommandAvailable(command);
                              }};
    return access;
}

// Only the remembered answer goes; a library that is already loaded stays loaded.
void ForgetProbe()
{
    ProbeResult().reset();
}

bool IsProxyInstalled()
{
    // A negative answer is remembered too, so a library that appears later in the run goes
    // unnoticed. An empty probe function counts as not installed instead of throwing.
    if (!ProbeResult())
        ProbeResult() = Proxy().probe && Proxy().probe();
    return *ProbeResult();
}

bool IsOrdrixCommandAvailable(const std::wstring& command)
{
    // The order of the tests matters: the proxy is not asked until the library is known to be
    // there, and an empty function is not called, which would throw.
    return IsProxyInstalled() && Proxy().isAvailable && Proxy().isAvailable(command);
}

// ---- the import -----------------------------------------------------------------------------

PartsLoadingListener::PartsLoadingListener(CorvanCore::DataSet* set, ImportRequest& request)
    : m_set(set), m_request(request)
{
    // This is the starting point of the comparison, so the listener has to be built before the
    // import adds anything. Parts found here are never credited to a file.
    for (CorvanCore::Part* part : PartsOf(set))
        m_known.insert(part);
}

// The result points into the request's entry vector, so adding or removing entries while it is in
// use can invalidate it.
ImportEntry* PartsLoadingListener::Find(const std::wstring& file) const
{
    for (ImportEntry& entry : m_request.entries)
        if (EqualsNoCase(entry.path, file))
            return &entry;
    return nullptr;
}

void PartsLoadingListener::OnPartsLoaded(const std::wstring& file, bool success)
{
    ImportEntry* entry = success ? Find(file) : nullptr;
    if (!entry)
        return;
    std::vector<CorvanCore::Part*> now = PartsOf(m_set);
    // Sorting pointers puts the parts in address order, so an entry's list need not follow the
    // order of the data set.
    std::sort(now.begin(), now.end());
    for (CorvanCore::Part* part : now)
        if (m_known.insert(part).second)
            entry->parts.push_back(part);
}

bool ImportParts(ImportRequest& request, bool intoActivePlatform)
{
    CorvanCore::Database* db = ApplicationDatabase();
    CCorvanDoc* document = CCorvanDoc::GetCurrent();
    if (!db || !document)
        return false;
    // The listener has to watch the data set the import fills, so this choice and
    // intoActiveDataSet below both follow intoActivePlatform. If they differed, the new parts
    // would not be found.
    PartsLoadingListener listener(intoActivePlatform ? db->GetActiveDataSet() : db->GetMainDataSet(), request);
    std::vector<std::wstring> files;
    for (const ImportEntry& entry : request.entries)
        files.push_back(entry.path);
    auto operation = std::make_unique<OperationImport>(*document, files);
    ParametersImport& p = operation->GetParameters();
    // The operation gets the address of a local object, so the import must be done with the
    // callback when RunImport returns.
    p.partsLoadedCallback = &listener;
    p.filesGiven = true;
    p.placementMode = 0;
    p.readerOption = request.readerOption;
    p.preferenceCopy = true;
    p.meshReaderFlag = true;
    p.intoActiveDataSet = intoActivePlatform;
    p.projectFlag = false;
    p.deselectExisting = false;
    return RunImport(std::move(operation));
}

// ---- pictures and estimates -----------------------------------------------------------------

PictureWriter& PlatformPictureWriter()
{
    static PictureWriter writer;
    return writer;
}

PartPictureWriterSlot& PartPictureWriter()
{
    static PartPictureWriterSlot writer;
    return writer;
}

bool SavePartPicture(CorvanCore::Part* part, const std::wstring& path)
{
    // A part outside a data set gives no picture, and neither does an empty writer slot; both
    // answer false.
    return part && part->GetDataSet() && PartPictureWriter() && PartPictureWriter()(part, path, PictureParameters());
}

bool SavePlatformPicture(CorvanCore::DataSet* set, const std::wstring& path)
{
    CorvanCore::Database* db = ApplicationDatabase();
    if (!set || !db || !PlatformPictureWriter())
        return false;
    // The destructor puts the former platform back on every way out, an exception from the writer
    // included. The former platform is read here, before the switch below, and is activated only
    // if it is no longer the active one.
    struct Restore {
        CorvanCore::Database* db;
        CorvanCore::DataSet* previous;
        ~Restore()
        {
            if (db->GetActiveDataSet() != previous)
                db->ActivateDataSet(previous);
        }
    } restore{db, db->GetActiveDataSet()};
    if (db->GetActiveDataSet() != set)
        db->ActivateDataSet(set);
    // The return value is worked out before the destructor of restore runs, so the drawing is over
    // when the platforms change back.
    return PlatformPictureWriter()(set, path, PictureParameters());
}

double EstimateBuildTime(const CorvanCore::DataSet* set)
{
    const MachineLayer::IMachine* machine = set ? MachineLayer::GetMachine(set) : nullptr;
    // Without a data set or a machine the estimate goes on with a default-constructed definition.
    const MSAXMachine definition = machine ? machine->GetMachineDefinition() : MSAXMachine();
    buildtime::BuildTimeEstimatorCached estimator(definition, std::make_unique<EstimateErrors>());
    double seconds = 0;
    // The seconds count only when the estimator reports success; otherwise the answer is 0, which
    // a caller cannot tell from a time of zero.
    return estimator.GetTotalBuildTime(seconds, set) ? seconds : 0.0;
}

// ---- exports and files ----------------------------------------------------------------------

bool ExportPart(CorvanCore::Part* part, const std::wstring& path, bool asIs)
{
    MStlBase* mesh = part ? part->GetStl() : nullptr;
    if (!mesh)
        return false;
    // The event is recorded before anything is written, so the history names the path even when a
    // later step returns false.
    CorvanCore::HistoryUtilities::RecordOperationEventForParts(
        CorvanCore::HistoryUtilities::MakeParameterLine(L"Path", path), {part});
    // Declared outside the condition so that the prepared state lasts until the function ends,
    // past the write. With asIs it stays empty and the mesh goes out as it stands.
    std::optional<Export::ScopedStlPreExportSaver> prepared;
    if (!asIs)
        prepared.emplace(*part, Export::ScopedStlPreExportSaver::Name | Export::ScopedStlPreExportSaver::MaterialColour);
    // The project and the unique part made in it exist for this one file. The writer holds only
    // pointers to them, so they have to outlive Write.
    HvnAM::Database project;
    HvnAM::UniquePart* unique = project.GetOrCreateUniquePart(mesh);
    if (!unique)
        return false;
    // The order system matches the file with the part by the identity the part carries.
    if (CorvanCore::UniquePart* scene = part->GetUniquePart(); scene && scene->GetObject()) {
        const HvnAM::Object& from = *scene->GetObject();
        if (from.GetIDCard() && unique->GetIDCard())
            unique->GetIDCard()->CopyFrom(*from.GetIDCard());
        unique->SetProperties(from.GetProperties(), false);
    }
    // Set after the copied properties, so the name the part has now is the last one given.
    unique->SetName(part->GetName());
    // The revision is made before the write and is not taken back if the write fails.
    MStlRevisionSystem::GetIDCard(mesh)->NewRevision();
    HvnAM::ProjectFileWriter writer;
    writer.Source = &project;
    writer.UniqueParts.push_back(unique);
    return writer.Write(path);
}

bool ExportPlatform(CorvanCore::DataSet* set, const std::wstring& path)
{
    if (!set)
        return false;
    // Recorded ahead of the export, whose result does not change the entry.
    CorvanCore::HistoryUtilities::RecordPlatformEventForDataSets(
        CorvanCore::HistoryUtilities::MakeParameterLine(L"Path", path), {set});
    // The platform asked for, also when another one is active: its history names the file,
    // so the file must hold it.
    return ExportDataSetAsAmProject(set, path);
}

bool ImportAmProjectFile(const std::wstring& path)
{
    CorvanCore::Database* db = ApplicationDatabase();
    if (!db)
        return false;
    // The file is read into a project of its own first, so a read that fails halfway has not
    // touched the program's database.
    HvnAM::Database project;
    std::wstring error;
    if (!HvnAM::ReadProjectFile(path, project, error))
        return false;
    // A readable file without platforms is a success that imports nothing.
    if (!project.GetPlatforms().empty())
        ProjectModelBridge(project, *db).Import(path, false, true, true);
    return true;
}

namespace {

// Lists the main data set's items ahead of those of the other data sets; LoadFile relies on this
// order when it picks the first new item.
std::vector<CorvanCore::IDataItem*> ItemsOf(const CorvanCore::Database& db)
{
    std::vector<CorvanCore::IDataItem*> items;
    std::vector<CorvanCore::DataSet*> sets{db.GetMainDataSet()};
    sets.insert(sets.end(), db.GetDataSets().begin(), db.GetDataSets().end());
    for (CorvanCore::DataSet* set : sets)
        if (set)
            for (CorvanCore::IDataItem* item : set->GetItems())
                items.push_back(item);
    return items;
}

// Another product's files with the project extension are additive-manufacturing projects.
bool LoadProgramOrOtherProject(const std::wstring& path)
{
    // The scan reads the file's information before anything is loaded, because the product line
    // found there decides which reader gets the file.
    Corvan::ProjectFileInformation information;
    if (!information.Scan(path))
        return false;
    if (information.GetHandler().compatibility.GetProductInfo().m_productLine != L"Corvan")
        return ImportAmProjectFile(path);
    CorvanSAXProjectFile file;
    return LoadProjectFile(path, file);
}

} // namespace

bool LoadFile(CorvanCore::IDataItem*& item, const std::wstring& path)
{
    CorvanCore::Database* db = ApplicationDatabase();
    if (!db)
        return false;
    // Taken before the read, since new items are recognised only by their pointers being absent
    // from this list.
    const std::vector<CorvanCore::IDataItem*> before = ItemsOf(*db);
    const std::wstring extension = filenameparts::ExtensionOf(path);
    bool read = false;
    if (filenameparts::EqualsNoCase(extension, GetProjectExtension()))
        read = LoadProgramOrOtherProject(path);
    else if (filenameparts::EqualsNoCase(extension, AM_PROJECT_EXTENSION))
        read = ImportAmProjectFile(path);
    if (!read)
        return false;
    const std::set<CorvanCore::IDataItem*> known(before.begin(), before.end());
    for (CorvanCore::IDataItem* now : ItemsOf(*db))
        if (!known.count(now)) {
            // The caller's pointer is written only here, so it keeps its old value whenever the
            // answer is false.
            item = now;
            return true;
        }
    // The file was read but added no item, for example a project without platforms; the caller is
    // told false all the same.
    return false;
}

// ---- the program's state --------------------------------------------------------------------

CorvanCore::DataSet* GetActivePlatform()
{
    // SendMessage returns only after the window has handled the command, so the active data set
    // read below is already the new one; a posted message would still find the old one. Without a
    // main window, the platform already active is returned.
    if (CWnd* main = AfxGetMainWnd())
        main->SendMessage(WM_COMMAND, MAKEWPARAM(kNewPlatformCommand, 0), 0);
    CorvanCore::Database* db = ApplicationDatabase();
    return db ? db->GetActiveDataSet() : nullptr;
}

bool MarkModified()
{
    {
        // The inner block closes the undo scope before the function returns, and the document is
        // marked while the scope is open. Without a document the step is still opened and the
        // answer is still true.
        CorvanCore::UndoableActionScope scope(kOrderSystemChangeKind);
        if (CCorvanDoc* document = CCorvanDoc::GetCurrent())
            document->SetModifiedFlag(TRUE);
    }
    return true;
}

// ---- the plug-in object ---------------------------------------------------------------------

namespace {

// The calls need their Ordrix qualifier: inside the class the bare name finds the method itself,
// which would then call itself without end.
class OrdrixPluginImp : public ORDRIX::IOrdrixPlugin {
public:
    bool ImportParts(ImportRequest& request, bool intoActivePlatform) override
    {
        return Ordrix::ImportParts(request, intoActivePlatform);
    }
    bool SavePartPicture(CorvanCore::Part* part, const std::wstring& path) override
    {
        return Ordrix::SavePartPicture(part, path);
    }
    bool SavePlatformPicture(CorvanCore::DataSet* set, const std::wstring& path) override
    {
        return Ordrix::SavePlatformPicture(set, path);
    }
    bool ExportPart(CorvanCore::Part* part, const std::wstring& path, bool asIs) override
    {
        return Ordrix::ExportPart(part, path, asIs);
    }
    bool ExportPlatform(CorvanCore::DataSet* set, const std::wstring& path) override
    {
        return Ordrix::ExportPlatform(set, path);
    }
    bool LoadFile(CorvanCore::IDataItem*& item, const std::wstring& path) override
    {
        return Ordrix::LoadFile(item, path);
    }
    CorvanCore::DataSet* GetActivePlatform() override { return Ordrix::GetActivePlatform(); }
    double EstimateBuildTime(CorvanCore::DataSet* set) override { return Ordrix::EstimateBuildTime(set); }
    bool MarkModified() override { return Ordrix::MarkModified(); }
    void FilterHistoryFiles(std::vector<std::wstring>& files) override { Import::FilterFilesWithHistory(files); }
    bool ConfirmHistoryFile(const std::wstring& path) override { return Import::ConfirmFileForImport(path); }
};

} // namespace

// The proxy keeps a plain pointer to this object, so it is a static that outlives the calls made
// during the run. DetachPlugin takes the pointer back at exit.
ORDRIX::IOrdrixPlugin& Plugin()
{
    static OrdrixPluginImp plugin;
    return plugin;
}

bool AttachPlugin()
{
    // Normally the first question of the run, so the answer found here also decides whether
    // DetachPlugin has anything to release.
    if (!IsProxyInstalled())
        return false;
    ORDRIX::COrdrixPlugin::GetInstance().Attach(&Plugin());
    return true;
}

void DetachPlugin()
{
    // A missing library is never reached, not even to let go.
    if (IsProxyInstalled())
        ORDRIX::COrdrixPlugin::GetInstance().Attach(nullptr);
}

} // namespace Ordrix
