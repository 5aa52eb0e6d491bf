/*
 * Opens, imports and adds project files for the document. LoadProject first parses just the
 * compatibility header, and RouteProjectVersion then picks the older-format reader, the current
 * reader or a refusal. LoadCurrentProject reads straight into the application's database, or into
 * a temporary one from which the wanted parts are copied; LoadLegacyProject hands the work to a
 * replaceable reader function. Both hold the database's notifications back while reading and
 * release them before the new-project notice goes out. InstallDocumentProjectFiles connects the
 * document's load and save slots to this code.
 */
#include "document/project/DocumentProjects.h"

#include <algorithm>
#include <memory>
#include <set>
#include <vector>

#include "base/logging/MLogManager.h"
#include "base/logging/MLogPlugIn.h"
#include "document/ClipboardManager.h"
#include "document/DocumentHooks.h"
#include "document/FileNameParts.h"
#include "document/dialogs/PartSelectDialog.h"
#include "document/project/FixtureItemsSax.h"
#include "document/project/MeasurementItemsSax.h"
#include "document/project/ImportHistory.h"
#include "document/project/ProjectContexts.h"
#include "document/project/ProjectFile.h"
#include "document/project/ProjectInformation.h"
#include "kernel/mesh/core/MStlBase.h"
#include "document/parts/StlImportReport.h"
#include "kernel/mesh/storage/MStlHybrid.h"
#include "model/operations/undo/LogUtilities.h"
#include "model/operations/undo/UndoableAction.h"
#include "model/scene/core/Application.h"
#include "model/scene/database/DataSet.h"
#include "model/scene/database/Database.h"
#include "model/scene/database/History.h"
#include "model/scene/core/IPreferences.h"
#include "model/scene/parts/Part.h"
#include "model/scene/parts/UniquePart.h"
#include "document/legacy/conversion/LegacyDocumentLoad.h"
#include "model/scene/parts/UniquePartNames.h"
#include "platform/win/window/Prompter.h"
#include "xmlpersist/MSAXReader.h"
#include "xmlpersist/SAXCompatibility.h"
#include "xmlpersist/SAXError.h"

using namespace CorvanCore;

namespace {

constexpr UINT kNewerProject = 45133;
constexpr int32_t kAddParts = 7;

// One reader for the whole process, created on first use with the built-in one;
// SetLegacyProjectReader assigns through the returned reference.
LegacyProjectReader& LegacyReader()
{
    static LegacyProjectReader reader = Old::ReadLegacyProjectIntoDocument;
    return reader;
}

void LogInfo(const std::wstring& text)
{
    MLogPlugIn& logger = MLogManager::GetPlugIn();
    if (logger.CanInfo())
        logger.Info(text.c_str());
}

// The fallback serves when the string is missing from the resources and also when it is there but
// empty.
std::wstring ResourceText(UINT id, const std::wstring& fallback)
{
    CString text;
    if (text.LoadString(id) && !text.IsEmpty())
        return std::wstring(text.GetString());
    return fallback;
}

// Drive and folder with a trailing separator, forward slashes turned into backslashes.
std::wstring FolderOf(const std::wstring& path)
{
    // The separator stays in the result: "C:/jobs/a.corvan" gives "C:\jobs\", and a bare file name
    // gives an empty folder.
    const size_t slash = path.find_last_of(L"/\\");
    std::wstring folder = slash == std::wstring::npos ? std::wstring() : path.substr(0, slash + 1);
    std::replace(folder.begin(), folder.end(), L'/', L'\\');
    return folder;
}

std::vector<Part*> PartsOf(const DataSet* set) { return ItemsOf<Part>(set); }

// Every part of the main data set and the others.
std::set<Part*> AllParts(const Database& database)
{
    // A set, so that a part met through more than one data set is counted once.
    std::set<Part*> parts;
    for (Part* part : PartsOf(database.GetMainDataSet()))
        parts.insert(part);
    for (DataSet* set : database.GetDataSets())
        for (Part* part : PartsOf(set))
            parts.insert(part);
    return parts;
}

// The parts that are not among `before`, and their meshes' triangles and points.
std::wstring DescribeNewParts(const Database& database, const std::set<Part*>& before)
{
    uint64_t parts = 0, triangles = 0, points = 0;
    for (Part* part : AllParts(database)) {
        if (before.count(part))
            continue;
        ++parts;
        // A part without a mesh still counts as a part but adds no triangles or points.
        if (MStlBase* mesh = part->GetStl()) {
            triangles += mesh->GetHybrid().GetTriangleCount();
            points += mesh->GetHybrid().GetPointCount();
        }
    }
    return std::to_wstring(parts) + L" parts, " + std::to_wstring(triangles) + L" triangles, " +
           std::to_wstring(points) + L" points";
}

Database* ApplicationDatabase()
{
    Application* application = Application::Instance();
    return application ? application->GetDatabase() : nullptr;
}

// The compatibility header only; everything else of the file is skipped unread.
class VersionReader : public ISAXPersist {
public:
    bool HandleTag(const std::wstring& tag, MSAXReader& reader) override
    {
        // The root element has no parents and must be accepted, or its children would never be
        // offered here.
        if (reader.GetNumParentTags() == 0)
            return true;
        if (reader.GetNumParentTags() == 1 && tag == L"CompatibilityInfo") {
            // From here the compatibility record receives the element's content itself, so this
            // handler needs no state of its own.
            reader.PushTagHandler(&compatibility);
            return true;
        }
        return false;
    }
    bool Write(MSAXWriter&) const override { return true; }

    MSAXCompatibilityInfo compatibility;
};

// Drawing of the active view off, the database's notifications muted, both restored on
// every exit.
class ScopedViewDrawingOff {
public:
    // The setter returns the state it replaces, so a guard inside another one restores "off" and
    // leaves turning the drawing on again to the outer guard.
    ScopedViewDrawingOff() : m_previous(DocumentHooks::GetApplicationHost().SetActiveViewRedrawEnabled(false)) {}
    ~ScopedViewDrawingOff() { DocumentHooks::GetApplicationHost().SetActiveViewRedrawEnabled(m_previous); }
    ScopedViewDrawingOff(const ScopedViewDrawingOff&) = delete;
    ScopedViewDrawingOff& operator=(const ScopedViewDrawingOff&) = delete;

private:
    bool m_previous;
};

std::unique_ptr<ScopedNotificationSuspend> SuspendProxy(Database* database)
{
    Database::NotificationProxy* proxy = database ? database->GetNotificationProxy() : nullptr;
    // Without an enabled proxy there is nothing to suspend, and the caller gets null. If somebody
    // else has already muted the database, ending this load must not unmute it. Callers keep the
    // pointer for as long as the silence should last and may reset it early.
    if (!proxy || !proxy->IsEnabled())
        return nullptr;
    return std::make_unique<ScopedNotificationSuspend>(*proxy);
}

void RecordLoadedFromFile(Part* part, const std::wstring& path)
{
    HistoryUtilities::ScopedOperationEvent event =
        HistoryUtilities::ScopedOperationEvent::ScopedOperationEventForPart(part, 2);
    event.SetDescription(L"[Filename] = " + filenameparts::NameOf(path));
    event.Close();
}

void FillReadContext(CorvanReadContext& context, int memoryState)
{
    context.historyRecording = HistoryManager::Instance().IsRecordingEnabled();
    context.meshStorageMode = memoryState;
    // The limit comes from the preferences only while "always_ondisc" is set; otherwise it is -1,
    // which is also the default of the number itself.
    context.largeMeshLimit = GetPreference<bool>(L"Import/STL", L"always_ondisc", false)
                                 ? GetPreference<int32_t>(L"Import/STL", L"num_triangles_for_ondisc", -1)
                                 : -1;
}

} // namespace

// ---- routing -----------------------------------------------------------------------------------

ProjectFormat RouteProjectVersion(const MSAXFileVersionInfo& version)
{
    // A file whose header yields no version information goes to the older reader, not to a
    // refusal.
    if (!version.IsInitialised())
        return ProjectFormat::Legacy;
    // The version numbers below are judged only for files that name this product; those of another
    // product go to the current reader whatever their numbers are.
    if (version.GetProductName() != L"Corvan")
        return ProjectFormat::Current;
    const int32_t major = version.GetVersionMajor();
    const int32_t minor = version.GetVersionMinor();
    // Both numbers are tested: 1.0 is legacy, while 2.0 passes this line because of its major
    // number and is refused at the end.
    if (major <= 1 && minor < 1)
        return ProjectFormat::Legacy;
    // Exactly 1.1 is read as current; 1.2 or 2.1 falls through to the refusal. A new file version
    // has to be admitted here before its files open.
    if (major == 1 && minor == 1)
        return ProjectFormat::Current;
    return ProjectFormat::Refused;
}

namespace {
// Tells the user why a file was refused; false.
bool Refused(const std::wstring& why, std::wstring* failure)
{
    // The text goes to the caller as well, when it asked for it, so that LoadProject can log the
    // same reason the user sees.
    if (failure)
        *failure = why;
    MessageBoxW(nullptr, why.c_str(), nullptr, MB_OK | MB_ICONERROR);
    return false;
}
} // namespace

// On failure the user has already been told and `version` keeps its old value, so callers must
// test the result before they use it.
bool ReadProjectFileVersion(MSAXFileVersionInfo& version, const std::wstring& path, ISAXReadContext&,
                            std::wstring* failure)
{
    VersionReader handler;
    try {
        MSAXReader reader;
        // Parse walks the file to its end, but the handler declines everything apart from the root
        // and the header, so no model data is built.
        reader.Parse(path.c_str(), &handler);
    } catch (const MSAXError::MParse& error) {
        return Refused(DescribeReadError(error, path), failure);
    } catch (const MSAXError::MFileOpenRead&) {
        // A file that cannot be opened gets its own description. The general error is caught last
        // because handlers are tried in order, and it would otherwise take any error derived from
        // it.
        return Refused(DescribeUnopenableFile(path), failure);
    } catch (const MSAXError::MGeneric& error) {
        return Refused(DescribeReadError(error, path), failure);
    }
    version = handler.compatibility.GetFileVersionInfoW();
    return true;
}

// The same header read for callers that must not raise a message box; the result is the only sign
// of a refusal, and `version` is then left as it was.
bool ReadProjectFileVersionQuietly(MSAXFileVersionInfo& version, const std::wstring& path)
{
    VersionReader handler;
    try {
        MSAXReader reader;
        reader.Parse(path.c_str(), &handler);
    } catch (const MSAXError::MGeneric&) {
        return false;
    }
    version = handler.compatibility.GetFileVersionInfoW();
    return true;
}

void SetLegacyProjectReader(LegacyProjectReader reader)
{
    // Replaces the reader for every later legacy load. An empty one is allowed: LoadLegacyProject
    // then tells the user that the file cannot be read.
    LegacyReader() = std::move(reader);
}

ProjectPathHooks& GetProjectPathHooks()
{
    // The hooks are shared by loading and saving. Each slot may be empty, so it is tested before
    // it is called.
    static ProjectPathHooks hooks;
    return hooks;
}

void NameDocumentAfterProject(CCorvanDoc& document, const std::wstring& path)
{
    DocumentHooks::GetApplicationHost().SetCurrentProjectName(path);
    // The base class method is named explicitly so that an override in the document is not
    // entered. MFC derives a title from the path in this call, so our own title has to be set
    // after it.
    document.CDocument::SetPathName(path.c_str(), TRUE);
    document.SetTitle(filenameparts::TitleOf(path).c_str());
    ProjectPathHooks& hooks = GetProjectPathHooks();
    if (hooks.addRecentProject)
        hooks.addRecentProject(path);
}

// ---- the load ------------------------------------------------------------------------------

bool CCorvanDoc::LoadProject(const CString& pathText, int memoryState, LoadOptions options, bool autoConfirm,
                             bool intoMainDataSet, bool legacyFlag)
{
    const std::wstring path = pathText.GetString();
    ScopedViewDrawingOff drawingOff;
    Database* database = ApplicationDatabase();
    if (!database)
        return false;
    CorvanReadContext header(database);
    MSAXFileVersionInfo version;
    LogInfo(L"Load project: " + path);
    std::wstring failure;
    // Nothing in the scene has been touched yet, so a file with an unreadable header leaves the
    // document as it is.
    if (!ReadProjectFileVersion(version, path, header, &failure)) {
        LogInfo(L"Load project failed: " + failure);
        return false;
    }
    // Only pointers are kept, for telling new parts from old in the log line. An opened project
    // replaces the scene, so everything found afterwards counts as new and the set stays empty.
    const std::set<Part*> before = options == OpenProject ? std::set<Part*>() : AllParts(*database);
    bool result = false;
    switch (RouteProjectVersion(version)) {
    case ProjectFormat::Legacy:
        result = LoadLegacyProject(pathText, memoryState, options, autoConfirm, intoMainDataSet, legacyFlag);
        break;
    case ProjectFormat::Current:
        result = LoadCurrentProject(pathText, memoryState, options, autoConfirm, intoMainDataSet);
        break;
    case ProjectFormat::Refused: {
        // A file of a version this program cannot read is told, not quietly left unopened.
        CString text;
        // A translated string must keep the placeholders in this order: path, product name, major
        // and minor number.
        text.Format(ResourceText(kNewerProject, L"'%s' was written by %s %d.%d, which this program cannot read.").c_str(),
                    path.c_str(), version.GetProductName().c_str(), version.GetVersionMajor(),
                    version.GetVersionMinor());
        failure = text.GetString();
        MessageBoxW(nullptr, failure.c_str(), nullptr, MB_OK | MB_ICONERROR);
        break;
    }
    }
    // The reason is known here only for a failed header read or a refused version. When the file
    // fails later, or the user cancels the part selection, the log line carries no reason.
    if (result)
        LogInfo(L"Load project succeeded: " + DescribeNewParts(*database, before));
    else
        LogInfo(L"Load project failed" + (failure.empty() ? std::wstring() : L": " + failure));
    UpdateAllViews(nullptr);
    return result;
}

bool CCorvanDoc::LoadCurrentProject(const CString& pathText, int memoryState, LoadOptions options, bool autoConfirm,
                                    bool intoMainDataSet)
{
    const std::wstring path = pathText.GetString();
    const bool partFile = IsPartFile(path);
    // The user is asked before anything changes, so cancelling leaves the scene alone. The dialog
    // is given the document's own selection record, which the copy loop further down consults.
    if (options == ImportSelectedParts) {
        CDlgPartSelect dialog(autoConfirm);
        dialog.m_path = path;
        dialog.m_selection = m_partSelection.get();
        if (dialog.DoModal() != IDOK)
            return false;
    } else if (options == OpenProject) {
        OnNewDocument();
    }
    Database* application = ApplicationDatabase();
    if (!application)
        return false;
    // Held until the model is complete; the early returns release it too. Clearing the scene for
    // an opened project happens before this, with notifications still on.
    auto suspended = SuspendProxy(application);

    // Into a database of its own when parts are picked from the file; straight into the
    // scene otherwise.
    std::unique_ptr<Database> temporary;
    if (options == ImportSelectedParts || partFile)
        temporary = std::make_unique<Database>();
    Database* target = temporary ? temporary.get() : application;

    // Must be taken before the load, since afterwards the parts of an addition can no longer be
    // told from the ones already there.
    std::vector<Part*> before = PartsOf(application->GetActiveDataSet());
    CorvanReadContext context(target);
    FillReadContext(context, memoryState);
    CorvanSAXProjectFile file;
    if (!Load(context, file, path)) {
        // Only an opened project replaces the scene; an import or an addition that fails
        // leaves the scene as it was (the reader took back what it had added).
        if (options == OpenProject)
            OnNewDocument();
        return false;
    }

    if (options == OpenProject)
        NameDocumentAfterProject(*this, path);

    // Parts that were in the scene before an addition take names no new part has.
    if (options == AddToScene) {
        UniquePartNames names;
        names.InitUniquePartNames(application, 0, false, 1);
        const std::set<Part*> old(before.begin(), before.end());
        for (Part* part : PartsOf(application->GetActiveDataSet())) {
            // The parts just read keep the names the file gave them; only those that were there
            // before may be renamed.
            if (!old.count(part))
                continue;
            std::wstring name = part->GetName();
            if (names.MakeUniquePartName(name))
                part->SetName(name);
        }
    }

    // A paste is one undo step that adds parts.
    const bool paste = ClipboardManager::IsOperationRunning() && options == ImportSelectedParts;
    // A pointer, because the step exists only for a paste and has to stay open from the first
    // copied part until the notice has been posted.
    std::unique_ptr<CorvanCore::UndoableActionScope> pasteStep;
    if (paste)
        pasteStep = std::make_unique<CorvanCore::UndoableActionScope>(kAddParts);

    if (options == ImportSelectedParts) {
        // Copied parts come from the data set they stood in, which the file keeps first.
        DataSet* source = temporary->GetActiveDataSet();
        // The emptiness test guards front(), which is undefined on an empty list; the active data
        // set remains the source then.
        if ((partFile || paste) && !temporary->GetDataSets().empty())
            source = temporary->GetDataSets().front();
        DataSet* destination = intoMainDataSet ? application->GetMainDataSet() : application->GetActiveDataSet();
        PartSelection& selection = *m_partSelection;
        for (Part* part : PartsOf(source)) {
            MStlBase* mesh = part->GetStl();
            int32_t index = Corvan::GetPartIndex(mesh);
            // Unnumbered parts are counted in the order met, excluded ones included, or the
            // numbers would drift from the user's choice. With partCounter at -1 and excludedParts
            // {1}, two such parts get 0 and 1, and only the first is copied.
            if (index < 0)
                index = ++selection.partCounter;
            const bool excluded = std::find(selection.excludedParts.begin(), selection.excludedParts.end(),
                                            index) != selection.excludedParts.end();
            // The index matters only for this comparison, so it is taken off before the copy is
            // made.
            if (mesh)
                Corvan::RemovePartIndex(mesh);
            if (excluded)
                continue;
            // The original stays in the temporary database, which is destroyed on return, so the
            // scene must receive a copy of its own.
            Part* copy = part->CreateCopy();
            // Done before the copy joins the application's database, whose names it must not
            // repeat.
            Part::MakeNameUnique(copy, application);
            // The copy's origin becomes the project's folder with an ".stl" extension; a part
            // without such a record is left alone.
            if (OriginalFileInfo* record = copy->GetOriginalFileInfo()) {
                record->folder = FolderOf(path);
                record->extension = L".stl";
            }
            application->MoveItemToDataSet(destination, copy, true);
            if (paste)
                copy->SetSelected(true);
            RecordLoadedFromFile(copy, path);
        }
    }

    // Notifications come back before the new-project notice is posted, and a paste's undo step is
    // closed last.
    suspended.reset();
    PostDocumentNotification(DocCodeNewProject, this, nullptr);
    if (pasteStep)
        pasteStep->End(true);
    return true;
}

bool CCorvanDoc::LoadLegacyProject(const CString& path, int memoryState, LoadOptions options, bool autoConfirm,
                                   bool intoMainDataSet, bool legacyFlag)
{
    Database* database = ApplicationDatabase();
    if (!database)
        return false;
    const LegacyProjectReader& reader = LegacyReader();
    if (!reader) {
        // Nothing reads the older format yet: the user learns why the file did not open.
        MessageBoxW(nullptr, ResourceText(34826, L"The file cannot be read.").c_str(), nullptr, MB_OK | MB_ICONERROR);
        return false;
    }
    // Only the active data set is compared before and after, so parts the reader puts elsewhere
    // get no history event here.
    std::vector<Part*> before = PartsOf(database->GetActiveDataSet());
    bool result = false;
    {
        auto suspended = SuspendProxy(database);
        result = reader(*this, path, memoryState, options, autoConfirm, intoMainDataSet, legacyFlag);
        if (result) {
            std::vector<Part*> after = PartsOf(database->GetActiveDataSet());
            // set_difference needs both lists in the same order, here by pointer. Before {A, B}
            // and after {A, B, C} leave C as the added part.
            std::sort(before.begin(), before.end());
            std::sort(after.begin(), after.end());
            std::vector<Part*> added;
            std::set_difference(after.begin(), after.end(), before.begin(), before.end(), std::back_inserter(added));
            for (Part* part : added)
                RecordLoadedFromFile(part, path.GetString());
        }
    }
    // The block above has ended the suspension, so these notices are not muted. They go out after
    // a failed read as well.
    PostDocumentNotification(DocCodeNewProject, this, nullptr);
    Notifications::DataSetActivated activated;
    database->Notify(&activated);
    return result;
}

// ---- installation ----------------------------------------------------------------------------

void InstallDocumentProjectFiles()
{
    // Works on a copy of the installed slots and puts it back, so slots not set here keep their
    // values.
    DocumentProjectFiles files = GetDocumentProjectFiles();
    files.loadProject = [](CCorvanDoc& document, const std::wstring& path, bool partFile) {
        // Read at each load, so a changed preference applies to the next file without installing
        // again.
        const int memoryState = GetPreference<int32_t>(L"Import/STL", L"memory_state_project", 0);
        // A part file is imported into the main data set with the selection confirmed
        // automatically; a project is opened and replaces the scene.
        if (partFile)
            return document.LoadProject(path.c_str(), memoryState, CCorvanDoc::ImportSelectedParts, true, true,
                                        false);
        return document.LoadProject(path.c_str(), memoryState, CCorvanDoc::OpenProject, false, true, true);
    };
    files.saveProject = [](CCorvanDoc& document) { return document.SaveProject(); };
    SetDocumentProjectFiles(files);
    InstallFixtureItemFiles();
    InstallMeasurementItemFiles();
}
