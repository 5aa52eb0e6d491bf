/*
 * Opens, resets, imports into and refreshes the application's document, while the scene itself
 * sits in the application's database. Opening a file first runs OnNewDocument and through it
 * ResetDocument, which empties that database, and then the file's extension picks the mesh,
 * container, tooling or project path. Projects are read and saved through function pointers set
 * with SetDocumentProjectFiles, and without them those steps fail. Once attached to the database's
 * proxy and the operation manager, the document turns their notifications into its own codes, unit
 * updates and view refreshes. The current document, the quotation flag and the saved redraw states
 * are shared by the whole process.
 */
#include "document/CorvanDoc.h"

#include <algorithm>
#include <cwchar>
#include <utility>
#include <vector>

#include "base/logging/MLogManager.h"
#include "base/logging/MLogPlugIn.h"
#include "common/MUserUnit.h"
#include "document/export/PartExports.h"
#include "document/LabelData.h"
#include "document/commands/DocumentCommands.h"
#include "document/commands/LockedAreas.h"
#include "document/commands/PlatformCommands.h"
#include "document/DocumentHooks.h"
#include "document/FrontEndSlots.h"
#include "document/parts/CvxExport.h"
#include "document/DocumentPreferences.h"
#include "tooling/model/draft/ToolingDraft.h"
#include "document/parts/PartContainer.h"
#include "document/project/ProjectInformation.h"
#include "document/parts/StlImportReport.h"
#include "document/tooling/ToolingFiles.h"
#include "kernel/mesh/core/MStlBase.h"
#include "model/operations/undo/LogUtilities.h"
#include "model/operations/manager/OperationManager.h"
#include "model/operations/undo/UndoableAction.h"
#include "model/scene/core/Application.h"
#include "model/scene/database/DataSet.h"
#include "model/scene/database/Database.h"
#include "model/scene/database/History.h"
#include "model/scene/items/MachineLayer.h"
#include "model/scene/core/IPreferences.h"
#include "model/scene/parts/Part.h"
#include "model/scene/parts/UniquePart.h"
#include "platform/mfc/CDialog.h"
#include "platform/mfc/CWinApp.h"
#include "platform/win/files/Profile.h"
#include "support/SupportServices.h"
#include "measure/Measurements.h"
#include "ui/preferences/CPreferencesRP.h"

IMPLEMENT_DYNCREATE(CCorvanDoc, CDocument)

namespace {

constexpr UINT kLoadingText = 34824;
constexpr UINT kCannotRead = 34826;
constexpr UINT kProjectExtension = 36780;
constexpr UINT kUntitled = 138;
constexpr UINT kUnknownType = 45130;
constexpr UINT kNoExtension = 45131;
constexpr UINT kToolingFileOutsideQuotation = 45132;

CCorvanDoc* g_current = nullptr;
bool g_quotationMode = false;
DocumentProjectFiles g_projectFiles;

// Per running operation: was the active view's redrawing on before it started.
std::vector<bool>& SavedRedrawStates()
{
    // Used as a stack: each operation's start pushes one state and its end pops one, so nested
    // operations unwind from the innermost.
    static std::vector<bool> states;
    return states;
}

CString LoadText(UINT id)
{
    CString s;
    s.LoadString(id);
    return s;
}

CString FormatText(UINT id, const std::wstring& argument)
{
    // The resource text itself is the format string, so it may hold no placeholder beyond one for
    // a wide string.
    CString text;
    text.Format(LoadText(id), argument.c_str());
    return text;
}

CorvanCore::Database* GetDatabase()
{
    CorvanCore::Application* application = CorvanCore::Application::Instance();
    return application ? application->GetDatabase() : nullptr;
}

void LogInfo(const std::wstring& text)
{
    MLogPlugIn& logger = MLogManager::GetPlugIn();
    if (logger.CanInfo())
        logger.Info(text.c_str());
}

void LogTrace(const std::wstring& text)
{
    MLogPlugIn& logger = MLogManager::GetPlugIn();
    if (logger.CanTrace())
        logger.Trace(text.c_str());
}

std::wstring FileNameWithExtension(const std::wstring& path)
{
    // Either slash ends a folder, so "a/b\c.stl" gives "c.stl"; a path without one is already the
    // name.
    const size_t slash = path.find_last_of(L"/\\");
    return slash == std::wstring::npos ? path : path.substr(slash + 1);
}

std::wstring Extension(const std::wstring& path)
{
    const std::wstring name = FileNameWithExtension(path);
    // The dot stays in the result and only the last one counts: "a.stl.bak" gives ".bak", and a
    // name without a dot gives an empty text.
    const size_t dot = name.rfind(L'.');
    return dot == std::wstring::npos ? std::wstring() : name.substr(dot);
}

bool SameTextNoCase(const std::wstring& a, const std::wstring& b)
{
    // The sizes are compared first because std::equal reads as many characters from the second
    // text as the first one has.
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](wchar_t x, wchar_t y) {
               return std::towlower(x) == std::towlower(y);
           });
}

} // namespace

// ---- process-wide ---------------------------------------------------------------------------

void ResetProjectLoadSelection(ProjectLoadSelection& selection)
{
    // Puts back the state of a load without choices, so that nothing picked for one project
    // carries over to another.
    selection.partCounter = -1;
    selection.second = -1;
    selection.flags[0] = selection.flags[1] = selection.flags[2] = true;
    selection.skippedPartIndices.clear();
    selection.chosenPartIndices.clear();
}

bool PostDocumentNotification(int32_t code, CCorvanDoc* document, void* data)
{
    if (!document)
        return false;
    // The notification lives on the stack for this one call, so a listener must not keep a pointer
    // to it.
    CCorvanDoc::Notification notification(data, code);
    document->Notify(&notification);
    return true;
}

bool PostCurrentDocumentNotification(int32_t code, void* data)
{
    // Without a current document this does nothing and returns false, so callers need no check of
    // their own.
    return PostDocumentNotification(code, CCorvanDoc::GetCurrent(), data);
}

void SetDocumentProjectFiles(const DocumentProjectFiles& files)
{
    g_projectFiles = files;
}

const DocumentProjectFiles& GetDocumentProjectFiles()
{
    return g_projectFiles;
}

bool IsPartFile(const std::wstring& path)
{
    const std::wstring extension = Extension(path);
    if (extension.empty())
        return false;
    // Two extensions count: the one the resources name and the fixed one below, both compared
    // without regard to case.
    const CString partExtension = LoadText(40606);
    return (!partExtension.IsEmpty() && SameTextNoCase(extension, static_cast<LPCWSTR>(partExtension))) ||
           SameTextNoCase(extension, L".corvanPart");
}

// ---- construction ---------------------------------------------------------------------------

CCorvanDoc::CCorvanDoc()
    : m_tooling(std::make_unique<MToolingGlobal>()), m_draft(std::make_unique<MToolingDraft>(this))
{
    // The newest document becomes the current one, and does so before the set-up below, so code
    // called from there already finds it.
    g_current = this;
    if (CPreferencesRP* preferences = CPreferencesRP::GetInstance())
        AddDocumentPreferences(*preferences);
    RegisterDocumentCommandHandlers(_GetDefaultCmdMessageDispatcher());
    InstallCvxMailWriter();
    ResetProjectLoadSelection(m_projectLoadSelection);
    m_partSelection = std::make_unique<PartSelection>();
    ConfigureOperationManager();
    MListener::SetEnabled(true);
}

Measure::MeasurementsManager& CCorvanDoc::GetMeasurementsManager()
{
    // The listener is added in the same branch that makes the manager, so repeated calls register
    // it only once.
    if (!m_measurements) {
        m_measurements = std::make_unique<Measure::MeasurementsManager>(GetDatabase());
        // Undo and deleted parts make the name tags again.
        AddListener(m_measurements.get());
    }
    return *m_measurements;
}

MLabelData& CCorvanDoc::GetLabelData()
{
    if (!m_label)
        m_label = std::make_unique<MLabelData>();
    return *m_label;
}

CCorvanDoc::~CCorvanDoc()
{
    // Undoes the attachment made in OnNewDocument. Without it the proxy and the operation manager
    // would go on notifying a destroyed document.
    if (m_attached) {
        if (CorvanCore::Database* database = GetDatabase())
            if (auto* proxy = database->GetNotificationProxy())
                proxy->RemoveListener(this);
        if (OperationManager* manager = GetGlobalOperationManager())
            manager->RemoveListener(this);
        m_attached = false;
    }
    // Cleared only while it still names this document; another one may have been set since, and
    // its registration must survive. The current pointer below follows the same rule.
    if (CorvanCore::GetDocumentNotifier() == this)
        CorvanCore::SetDocumentNotifier(nullptr);
    if (g_current == this)
        g_current = nullptr;
}

CCorvanDoc* CCorvanDoc::GetCurrent()
{
    return g_current;
}

void CCorvanDoc::SetQuotationMode(bool on)
{
    g_quotationMode = on;
}
bool CCorvanDoc::IsQuotationMode()
{
    return g_quotationMode;
}

void CCorvanDoc::ConfigureOperationManager()
{
    OperationManager* manager = GetGlobalOperationManager();
    if (!manager)
        return;
    using CorvanCore::GetPreference;
    const bool undo = GetPreference<bool>(L"General/Undo_Recovery", L"enable_undo", true);
    const bool recovery = GetPreference<bool>(L"General/Undo_Recovery", L"enable_autorecovery", true);
    const double megabytes = double(GetPreference<float>(L"General/Undo_Recovery", L"undo_file_size", 1000.0f));
    manager->EnableUndo(undo);
    // Auto-recovery runs only together with undo: with undo off it stays off, whatever its own
    // preference says.
    manager->SetAutoRecoveryEnabled(undo && recovery);
    const double bytes = megabytes * 1024.0 * 1024.0;
    // The preference is in megabytes: 1000 becomes 1,048,576,000 bytes. The cap of 1.8e19 lies
    // just below the 64-bit limit of about 1.84e19, so the conversion stays defined; zero or a
    // negative size gives a budget of 0.
    manager->SetUndoBudget(bytes > 0 ? uint64_t(std::min(bytes, 1.8e19)) : 0);
}

// ---- new and open ---------------------------------------------------------------------------

BOOL CCorvanDoc::ResetDocument()
{
    if (CPreferencesRP* preferences = CPreferencesRP::GetInstance())
        if (CPreferencesRPMaterials* materials = preferences->GetMaterials())
            materials->ResetCounter();
    // Leaving here skips all the steps below, so the undo history is not cleared here and the
    // database is not emptied.
    if (!CDocument::OnNewDocument())
        return FALSE;
    MNotifier::SetEnabled(true);
    CorvanCore::SetDocumentNotifier(this);
    // The undo history, tool windows, measurements and mouse modes go before the database is
    // cleared, so that none of them is left working on parts that no longer exist.
    OperationManager* manager = GetGlobalOperationManager();
    if (manager)
        manager->ClearUndoHistory();
    DocumentHooks::IApplicationHost& host = DocumentHooks::GetApplicationHost();
    if (host.HasMainFrame())
        host.CloseModelessToolWindows();
    if (host.HasActiveView())
        DocumentHooks::GetApplicationUtilities().DeleteAllMeasurements(true);
    host.PopAllMouseModes();
    // The parts the tooling work and the quotation named go with the model: the tooling
    // objects let go of theirs while the model still holds them. The work handed over
    // stays to be given back when the document goes.
    auto tooling = std::make_unique<MToolingGlobal>();
    if (m_tooling)
        tooling->TakeHandOverFrom(*m_tooling);
    m_tooling = std::move(tooling);
    // The draft outlives the state it was given: it waits for its next start.
    m_draft->toolingState = nullptr;
    if (CorvanCore::Database* database = GetDatabase())
        database->Clear();
    // The quotation object itself stays; only its pointer to a part that went with the scene is
    // dropped.
    if (m_quotation)
        m_quotation->currentPart = nullptr;
    return TRUE;
}

namespace {

constexpr int32_t kKindMachineChosen = 6;

// Where the user wants it, the new project's platform gets the machine the user chooses.
void AskNewProjectMachine(CorvanCore::Database* database)
{
    IPlatformDialogs* dialogs = GetPlatformDialogs();
    if (!database || !dialogs || !CorvanCore::GetPreference<bool>(L"View/Mode", L"file_new_dialog", false))
        return;
    std::unique_ptr<MSAXMachine> chosen;
    // False leaves the platform as it is. True with nothing chosen is a choice of its own: the
    // machine is taken off the data set below.
    if (!dialogs->ChooseNewProjectMachine(chosen))
        return;
    // Opened only after the dialog returned, so a dismissed dialog starts no undo step.
    CorvanCore::UndoableActionScope action(kKindMachineChosen);
    CorvanCore::DataSet* set = database->GetActiveDataSet();
    if (!chosen) {
        MachineLayer::SetMachine(set, nullptr);
        return;
    }
    // A machine already on the platform takes the new definition in place; only a platform without
    // one gets a new machine item.
    if (MachineLayer::IMachine* machine = MachineLayer::GetMachine(set))
        machine->SetMachineDefinition(*chosen);
    else
        MachineLayer::SetMachine(set, dialogs->CreateMachineItem(*chosen));
    // The locked areas follow the machine it now holds.
    LockedAreas::EnsureManager(MachineLayer::GetMachine(set));
}

} // namespace

bool CCorvanDoc::CheckForRecoveryAfterStart()
{
    if (!m_recoveryCheckDue)
        return false;
    // Cleared before the check, so that the question comes at most once for each time it was made
    // due, whatever the check leads to.
    m_recoveryCheckDue = false;
    OperationManager* manager = GetGlobalOperationManager();
    if (!manager || !manager->CheckForRecovery())
        return false;
    UpdateAllViews(nullptr);
    return true;
}

BOOL CCorvanDoc::OnNewDocument()
{
    // The result is held until the end, where OnOpenDocument uses it to decide whether to go on;
    // the steps between run either way.
    const BOOL result = ResetDocument();
    LogTrace(L"New Project");
    AskNewProjectMachine(GetDatabase());
    PostDocumentNotification(DocCodeNewProject, this, nullptr);
    OperationManager* manager = GetGlobalOperationManager();
    // Cleared a second time because choosing a machine above opens an undoable action, and a new
    // project must start without an undo step.
    if (manager)
        manager->ClearUndoHistory();
    DocumentHooks::IApplicationHost& host = DocumentHooks::GetApplicationHost();
    host.DestroySplashWindow();
    host.SetCurrentProjectName(L"");
    ClearPathName();
    SetTitle(LoadText(kUntitled));
    // Asked over the shown main window, not over an unpainted one.
    if (!g_quotationMode && host.IsStartingUp() && manager)
        m_recoveryCheckDue = true;
    // This runs for every new project and every opened file, so the flag keeps the document from
    // being added as a listener twice. If the database or the manager is still missing, the flag
    // stays off and the next new project tries again.
    if (!m_attached) {
        CorvanCore::Database* database = GetDatabase();
        if (database && manager) {
            if (auto* proxy = database->GetNotificationProxy())
                proxy->AddListener(this);
            manager->AddListener(this);
            m_attached = true;
        }
    }
    // Comes after the machine choice and the notification, as either may have marked the document
    // modified.
    SetModifiedFlag(FALSE);
    DocumentFrontEnd::RunNewDocumentHandler();
    return result;
}

namespace {

// A file opened is work a crash must not take: the open is no operation of the manager's,
// so it asks for the point itself.
void SaveRecoveryPointAfterOpen()
{
    if (OperationManager* manager = GetGlobalOperationManager())
        manager->SaveRecoveryPointAfterChange();
}

} // namespace

BOOL CCorvanDoc::OnOpenDocument(LPCWSTR pathArgument)
{
    // A null path becomes an empty one and ends at the message for a missing extension. The scene
    // is reset before the type is known, so a caller that must keep unsaved work asks through
    // SaveModified first, as ImportFiles does for a dropped project.
    const std::wstring path = pathArgument ? pathArgument : L"";
    DocumentHooks::IApplicationHost& host = DocumentHooks::GetApplicationHost();
    if (!OnNewDocument()) {
        host.DestroySplashWindow();
        return FALSE;
    }
    DocumentHooks::ScopedStatusMessage status(static_cast<LPCWSTR>(FormatText(kLoadingText, path)));
    // The type is the file name's last extension: a folder "x.stl" on the way or a backup
    // "a.stl.bak" says nothing about what the file holds.
    const std::wstring extension = Extension(path);
    const auto is = [&extension](const wchar_t* type) { return SameTextNoCase(extension, type); };

    if (is(L".stl") || is(L".cvx") || is(L".mgr")) {
        if (CorvanCore::Database* database = GetDatabase())
            CorvanCore::DataSet::DeselectAllParts(database->GetActiveDataSet());
        BOOL ok = FALSE;
        if (is(L".stl")) {
            // The import tells the user itself why a file does not open.
            ok = OpenPartFile(path);
        } else {
            // Turned down by the person, the file was not opened: no error, and the program
            // does not take it for the document's file or a recent part.
            bool declined = false;
            ok = LoadPartContainer(nullptr, CString(), this, MFileName(path.c_str()), -1, false, true, false, true,
                                   &declined) &&
                         !declined
                     ? TRUE
                     : FALSE;
            if (!ok && !declined)
                AfxMessageBox(kCannotRead, MB_OK | MB_ICONERROR);
        }
        host.DestroySplashWindow();
        // Only a successful open sets a recovery point; after a failed or declined one there is no
        // new work to keep.
        if (ok)
            SaveRecoveryPointAfterOpen();
        return ok;
    }
    if (is(L".mte") || is(L".mts")) {
        if (!g_quotationMode) {
            ReportUnreadableFile(FormatDocumentText(kToolingFileOutsideQuotation, path.c_str()));
            return FALSE;
        }
        // Only the path is kept: the file is not read here, and TRUE means that it was accepted.
        m_toolingExchangePath = path.c_str();
        return TRUE;
    }
    const std::wstring projectExtension = static_cast<LPCWSTR>(LoadText(kProjectExtension));
    bool loaded = true;
    // The test for an empty text matters: if the resource were missing, a path without an
    // extension would compare equal to it and go to the project loader.
    if (!projectExtension.empty() && SameTextNoCase(extension, projectExtension)) {
        // A loader that was never set counts as a failed load. The last argument tells the loader
        // whether the file is a part file or a whole project.
        loaded = g_projectFiles.loadProject && g_projectFiles.loadProject(*this, path, false);
    } else if (IsPartFile(path)) {
        loaded = g_projectFiles.loadProject && g_projectFiles.loadProject(*this, path, true);
    } else {
        host.DestroySplashWindow();
        ReportUnreadableFile(extension.empty() ? FormatDocumentText(kNoExtension, path.c_str())
                                               : FormatDocumentText(kUnknownType, extension.c_str(), path.c_str()));
        return FALSE;
    }
    host.DestroySplashWindow();
    if (loaded)
        SaveRecoveryPointAfterOpen();
    return loaded ? TRUE : FALSE;
}

BOOL CCorvanDoc::OpenPendingFile()
{
    if (m_pendingFile.empty())
        return FALSE;
    // The member is emptied before the open, so the same file cannot be opened twice from here. A
    // moved-from string has no guaranteed content, hence the explicit clear.
    const std::wstring path = std::move(m_pendingFile);
    m_pendingFile.clear();
    return OnOpenDocument(path.c_str());
}

BOOL CCorvanDoc::OpenPartFile(const std::wstring& path)
{
    CorvanCore::Part* part = nullptr;
    bool ok = false;
    {
        // The inner block closes the undo step before the units question, whose conversion records
        // a history event of its own.
        CorvanCore::UndoableActionScope action(7);
        LogInfo(L"Loading STL: " + path);
        StlImportReport report;
        ok = LoadStlFileAsPart(path, part, true, true, -1, true, 0, nullptr, &report);
        ReportStlImport(path, ok, part, report);
        action.End(ok);
    }
    if (!ok)
        return FALSE;
    if (part) {
        // A part turned down at the units question is taken out again, but the file still counts
        // as opened and the result stays TRUE.
        std::unique_ptr<StlUnitsSizeChecker> checker = DocumentHooks::GetApplicationHost().CreateUnitsChecker();
        if (!CheckImportedPartUnits(checker.get(), part))
            if (CorvanCore::Database* database = GetDatabase())
                database->RemoveItem(part, true);
    }
    return TRUE;
}

BOOL CCorvanDoc::SaveModified()
{
    // Quotation data does not exist in this program yet: the project's question.
    return CDocument::SaveModified();
}

BOOL CCorvanDoc::DoSave(LPCWSTR, BOOL)
{
    // Both arguments are ignored: the installed saver gets only the document. Without a saver the
    // save fails.
    return g_projectFiles.saveProject && g_projectFiles.saveProject(*this) ? TRUE : FALSE;
}

void CCorvanDoc::OnUpdateProjectSave(CCmdUI* ui)
{
    ui->Enable(TRUE);
}

// ---- state ------------------------------------------------------------------------------------

void CCorvanDoc::SetModifiedAndRefresh()
{
    SetModifiedFlag(TRUE);
    if (CorvanCore::Database* database = GetDatabase()) {
        std::vector<CorvanCore::IDataItem*> selected;
        if (CorvanCore::DataSet* set = database->GetActiveDataSet())
            for (CorvanCore::IDataItem* item : set->GetItems())
                if (auto* s = dynamic_cast<CorvanCore::ISelectable*>(item);
                    s && s->IsSelected() && dynamic_cast<CorvanCore::Part*>(item))
                    selected.push_back(item);
        // With exactly one part selected, that part is also made visible; with none or several,
        // nothing changes. The cast below cannot give null, because only items that passed it were
        // collected.
        if (selected.size() == 1) {
            if (auto* v = dynamic_cast<CorvanCore::IVisible*>(selected.front()))
                v->SetVisible(true);
            dynamic_cast<CorvanCore::ISelectable*>(selected.front())->SetSelected(true);
        }
    }
    // Hint 0 refreshes the views without refitting the camera, which a positive hint would do.
    UpdateAllViews(nullptr, 0, nullptr);
}

void CCorvanDoc::UpdateModifiedFromParts(bool resetFirst)
{
    // Without the reset the call can only set the flag, so changes noted earlier are not lost.
    if (resetFirst)
        SetModifiedFlag(FALSE);
    CorvanCore::Database* database = GetDatabase();
    if (!database)
        return;
    // Only parts of the active data set are looked at, and one that differs from its file is
    // enough to mark the document.
    for (CorvanCore::Part* part : CorvanCore::DataSetQuery<CorvanCore::Part>(database->GetActiveDataSet()))
        if (CorvanCore::UniquePart* unique = part->GetUniquePart())
            if (unique->GetOriginalFileInfo().DiffersFromFile())
                SetModifiedFlag(TRUE);
}

bool CCorvanDoc::CheckImportedPartUnits(StlUnitsSizeChecker* checker, CorvanCore::Part* part)
{
    if (!checker || !part)
        return true;
    // Answer 2 rejects the part and the caller must remove it, 1 converts it, and any other answer
    // keeps it as it is.
    const int answer = checker->Check(part);
    if (answer == 2)
        return false;
    if (answer != 1)
        return true;
    // Every user unit other than inches counts as millimetres here.
    const bool millimetres = MUserUnit::GetInstance().GetUnit() != MUserUnit::UNIT_INCH;
    MStlBase* mesh = part->GetStl();
    {
        CorvanCore::HistoryUtilities::ScopedOperationEvent event(mesh, millimetres ? 63 : 64);
        // With millimetres as the unit, a length of 2 read from an inch file becomes 50.8; with
        // inches, 50.8 becomes 2.
        const float factor = millimetres ? 25.4f : float(1.0 / 25.4);
        const int32_t origin[3] = {0, 0, 0};
        // Scaling about the origin moves the part as well as resizing it: with the factor 25.4, a
        // corner at x = 10 ends at x = 254.
        mesh->Scale(factor, factor, factor, origin);
        mesh->OnGeometryChanged(true);
        mesh->OnUpdateData(true);
        event.Close();
    }
    // The boxes were worked out for the old size, so they are dropped before the refresh and the
    // notification can use them.
    part->InvalidateBoundingBoxes();
    SetModifiedAndRefresh();
    PostDocumentNotification(DocCodePartConvertedToUnit, this, nullptr);
    return true;
}

// ---- import -----------------------------------------------------------------------------------

bool CCorvanDoc::IMPORT_STL_EX(const std::wstring& fileName, bool readUcsFile, bool addToDatabase,
                               CorvanCore::Part*& part, int storageKind, bool recordUndo, bool intoActiveDataSet,
                               StlUnitsSizeChecker* unitsChecker, int translateMode,
                               Confirmers::OversizedPartState* oversizedState)
{
    DocumentHooks::ScopedStatusMessage status(static_cast<LPCWSTR>(FormatText(kLoadingText, fileName)));
    CorvanCore::LogUtilities::ScopedLogOperation scope(CorvanCore::LogUtilities::ScopedLogOperation::Execution);
    // With recordUndo false neither an undo step nor the log line is made here, which suits a
    // caller that has opened its own step.
    if (recordUndo) {
        CorvanCore::RegisterUndoableAction(7, scope);
        LogInfo(L"Loading STL: " + fileName);
    }
    (void)addToDatabase; // every caller adds the part to the database
    StlImportReport report;
    const bool loaded = LoadStlFileAsPart(fileName, part, readUcsFile, true, storageKind, intoActiveDataSet,
                                          translateMode, oversizedState, &report);
    // The note is stored before the result is tested, so it describes the last import whether it
    // succeeded or failed.
    m_lastImportNote = ReportStlImport(fileName, loaded, part, report);
    if (!loaded) {
        scope.End(false);
        return false;
    }
    if (part) {
        // A part turned down here leaves the pointer null while the function still returns true,
        // so callers must test the part as well as the result.
        if (!CheckImportedPartUnits(unitsChecker, part)) {
            if (CorvanCore::Database* database = GetDatabase())
                database->RemoveItem(part, true);
            part = nullptr;
        } else {
            {
                CorvanCore::HistoryUtilities::ScopedOperationEvent event =
                    CorvanCore::HistoryUtilities::ScopedOperationEvent::ScopedOperationEventForPart(part, 2);
                event.SetDescription(L"[Filename] = " + FileNameWithExtension(fileName));
                event.Close();
            }
            // The recent files, the user information and the modified flag change only for a part
            // that was kept.
            AddToRecentFiles(fileName);
            ReadUserInformation(fileName);
            UpdateAllViews(nullptr, 0, nullptr);
            SetModifiedAndRefresh();
        }
    }
    scope.End(true);
    return true;
}

void CCorvanDoc::ReadUserInformation(const std::wstring& fileName)
{
    // Emptied first, so that a file without a side file does not show the entries of the one
    // before.
    m_userInformation.RemoveAll();
    const size_t dot = fileName.rfind(L'.');
    const size_t slash = fileName.find_last_of(L"/\\");
    // A dot in a folder name is no extension: "/a.b/part" keeps its whole text and leads to
    // "/a.b/part.inf", while "/a/part.stl" leads to "/a/part.inf".
    const std::wstring stem =
        dot == std::wstring::npos || (slash != std::wstring::npos && dot < slash) ? fileName : fileName.substr(0, dot);
    const std::wstring side = stem + L".inf";
    wchar_t block[1024] = {};
    // The section arrives as lines that each end in a null, with one more null after the last. For
    // "A=1" the next line starts 4 characters on. What does not fit into the 1024 characters is
    // cut off.
    const DWORD n = GetPrivateProfileSectionW(L"User Info", block, 1024, side.c_str());
    for (DWORD at = 0; at < n && block[at];) {
        const std::wstring line(block + at);
        at += DWORD(line.size()) + 1;
        const size_t eq = line.find(L'=');
        // The first equals sign splits the line, so "A=b=c" gives the key "A" and the value "b=c";
        // a line without one is skipped.
        if (eq == std::wstring::npos)
            continue;
        m_userInformation.SetAt(line.substr(0, eq).c_str(), line.substr(eq + 1).c_str());
    }
}

// ---- notifications --------------------------------------------------------------------------

void CCorvanDoc::OnNotify(INotification* notification)
{
    if (notification)
        OnNotification(*notification);
}

void CCorvanDoc::OnNotification(const INotification& n)
{
    namespace N = CorvanCore::Notifications;
    DocumentHooks::IApplicationHost& host = DocumentHooks::GetApplicationHost();
    // The casts are tried in order and the first match ends the search; a notification of another
    // kind is ignored.
    if (dynamic_cast<const N::BeforeUndo*>(&n)) {
        PostDocumentNotification(DocCodeBeforeUndo, this, nullptr);
    } else if (dynamic_cast<const N::AfterUndo*>(&n)) {
        PostDocumentNotification(DocCodeAfterUndo, this, nullptr);
    } else if (dynamic_cast<const N::BeforeExecuteOperation*>(&n)) {
        // The call returns the earlier state. With one operation inside another, the outer pushes
        // true and the inner false, so the inner end leaves redrawing off and only the outer end
        // turns it on again.
        SavedRedrawStates().push_back(host.SetActiveViewRedrawEnabled(false));
    } else if (dynamic_cast<const N::AfterExecuteOperation*>(&n)) {
        RestoreRedrawState();
    } else if (dynamic_cast<const N::WorkEnded*>(&n)) {
        FollowQuotedPart();
    } else if (dynamic_cast<const N::DataSetActivated*>(&n)) {
        DocumentHooks::GetApplicationUtilities().UpdateUserUnitFromActiveDataSet();
    } else if (const auto* changed = dynamic_cast<const N::ChangeNotificationT<CorvanCore::DataSet>*>(&n)) {
        DocumentHooks::GetApplicationUtilities().UpdateUserUnitFromActiveDataSet();
        // A machine's change arrives as its data set's: the supports follow its platform.
        if (MachineLayer::IMachine* machine = MachineLayer::GetMachine(changed->GetObject()))
            SupportGeneration::ApplyMachineSupportBase(machine);
        SetModifiedAndRefresh();
    } else if (const auto* completed = dynamic_cast<const N::OperationCompleted*>(&n)) {
        // The bits are tested separately, so a mask of 0x410 runs both branches.
        const uint32_t mask = completed->GetChanges();
        if (mask & 0x10) {
            static constexpr int32_t kKeptModes[] = {11, 38, 42, 52, 57, 58, 59, 60, 61};
            // Only the top mode is compared with the list: if it is a kept one the whole stack
            // stays, otherwise all modes go.
            const int32_t top = host.GetTopMouseMode();
            if (std::find(std::begin(kKeptModes), std::end(kKeptModes), top) == std::end(kKeptModes))
                host.PopAllMouseModes();
        }
        if (mask & 0x400)
            DocumentHooks::GetApplicationUtilities().UpdateUserUnitFromActiveDataSet();
    }
}

void CCorvanDoc::RestoreRedrawState()
{
    std::vector<bool>& states = SavedRedrawStates();
    // An end without its start (a listener attached mid-operation) restores nothing.
    if (states.empty())
        return;
    // The state is read before the pop, which removes it from the stack.
    const bool previous = states.back();
    states.pop_back();
    DocumentHooks::GetApplicationHost().SetActiveViewRedrawEnabled(previous);
}

// ---- ICorvanDoc -------------------------------------------------------------------------------

bool CCorvanDoc::HasQuotationData()
{
    return m_quotation != nullptr;
}

bool CCorvanDoc::FormatQuotationPrice(CString&, int)
{
    // The string is left as the caller passed it, and false says that no price was written.
    return false;
}
