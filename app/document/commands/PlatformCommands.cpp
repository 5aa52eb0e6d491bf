/*
 * Creates, fills, sets out, saves and unloads build platforms, which are the database's data sets
 * other than the main one, the part list. Choices are asked through the installed IPlatformDialogs
 * object; without it the commands that depend on it do nothing. Handlers that create, fill, set
 * out or unload make their changes inside an UndoableActionScope block and post notification 33
 * after it has closed, so listeners meet the finished state. Parts reach a platform as virtual
 * copies, and the part list keeps its own. The update handlers at the end mirror the conditions
 * the commands test.
 */
#include "document/commands/PlatformCommands.h"

#include <algorithm>

#include "document/CorvanDoc.h"
#include "document/dialogs/FileDialogCorvan.h"
#include "document/FileNameParts.h"
#include "document/commands/CommandReasons.h"
#include "document/commands/LockedAreas.h"
#include "document/export/ConverterExports.h"
#include "document/export/SceneExports.h"
#include "document/import/ConverterHolder.h"
#include "document/parts/Nesting.h"
#include "document/project/ProjectContexts.h"
#include "document/project/ProjectFile.h"
#include "common/progress/MProgress.h"
#include "dyndialog/progress/CDlgProgress.h"
#include "machines/MSAXMachine.h"
#include "model/operations/undo/UndoableAction.h"
#include "model/scene/core/Application.h"
#include "model/scene/database/DataSet.h"
#include "model/scene/database/Database.h"
#include "model/scene/database/History.h"
#include "model/scene/core/IPreferences.h"
#include "model/scene/items/MachineLayer.h"
#include "model/scene/core/Notifications.h"
#include "model/scene/parts/Part.h"
#include "platform/mfc/CWinApp.h"
#include "platform/win/window/Prompter.h"
#include "support/MSupport.h"

using CorvanCore::DataSet;
using CorvanCore::Database;
using CorvanCore::Part;

namespace {

// Operation kinds of the platform actions.
constexpr int32_t KIND_PLATFORM_CREATED = 155;
constexpr int32_t KIND_PARTS_ADDED = 154;
// The translate tool's kind: a setting out is a move of parts like its moves.
constexpr int32_t KIND_PARTS_SET_OUT = 40;
constexpr int32_t KIND_PLATFORM_UNLOADED = 158;
constexpr int32_t CODE_PLATFORMS_CHANGED = 33;
// The range holds 15 command ids, one per platform index from 0 to 14; a sixteenth platform has no
// id here.
constexpr unsigned FIRST_MOVE_COMMAND = 33354;
constexpr unsigned LAST_MOVE_COMMAND = 33368;

IPlatformDialogs* g_dialogs = nullptr;

Database* Db()
{
    CorvanCore::Application* application = CorvanCore::Application::Instance();
    return application ? application->GetDatabase() : nullptr;
}

// A missing database counts as the part list being active. Commands that return on true can
// therefore use `db` afterwards without a null test of their own.
bool IsPartListActive(const Database* db)
{
    return !db || db->GetActiveDataSet() == db->GetMainDataSet();
}

// Returns a snapshot, so callers may add or remove items of the set while they walk it.
std::vector<Part*> PartsOf(const DataSet* set, bool selectedOnly)
{
    std::vector<Part*> parts;
    if (set)
        for (CorvanCore::IDataItem* item : set->GetItems())
            if (auto* part = dynamic_cast<Part*>(item); part && (!selectedOnly || part->IsSelected()))
                parts.push_back(part);
    return parts;
}

// Without installed dialogs no part counts as supported, and the questions about supports are not
// asked.
bool HasSupport(const Part* part)
{
    return g_dialogs && g_dialogs->PartHasSupport(part);
}

bool AnyHasSupport(const std::vector<Part*>& parts)
{
    return std::any_of(parts.begin(), parts.end(), HasSupport);
}

// Returns the button's id, so callers compare with IDYES; any other answer counts as a refusal.
int Ask(UINT textId, UINT type)
{
    CString text;
    text.LoadString(textId);
    CWinApp* app = AfxGetApp();
    return MessageBoxW(nullptr, text, app ? app->m_pszAppName : L"", type);
}

bool ModelessDialogShown()
{
    return g_dialogs && g_dialogs->IsModelessPlatformDialogVisible();
}

constexpr UINT kSettingOutParts = 41478;
constexpr UINT kPartsDoNotFit = 41479;
// From this many parts the setting out shows its progress window with a Cancel: fewer are
// set out before a window would be seen.
constexpr size_t kSetOutProgressFrom = 8;

// The parts set out on the platform's machine around the `staying` ones, inside the step the
// caller runs; the parts that find no place stay where they are and are named in one message.
NestingOutcome SetOutOnPlatform(const std::vector<Part*>& parts, const std::vector<Part*>& staying, DataSet* platform)
{
    std::vector<Part*> unplaced;
    NestingRun run;
    run.gaps = DefaultNestingGaps();
    // The caller already runs the undo step, so the nesting must not open steps of its own: adding
    // parts and setting them out is undone together.
    run.ownSteps = false;
    run.askLargerPlatform = false;
    run.obstacles = staying;
    run.unplaced = &unplaced;
    CString title;
    title.LoadString(kSettingOutParts);
    CWnd* frame = AfxGetMainWnd();
    // The abort flag is shared state. It is cleared before the run so that an earlier cancel does
    // not stop it, and after the run so that a cancel here does not reach the next operation.
    MProgressManager::ResetAbortFlag();
    CDlgProgress progress(false, false, true, frame, false);
    progress.SetTitle(title.GetString());
    // Seven parts run without a window, eight try to create one. If creation fails `shown` is
    // false too, and the run goes on without progress display.
    const bool shown = parts.size() >= kSetOutProgressFrom && progress.Create(title.GetString(), frame);
    if (shown) {
        MProgressManager::ResetUITargets();
        MProgressManager::AttachUITarget(progress.GetSafeHwnd());
        // The main window is disabled while the progress window handles messages, so no other
        // command can start in the middle of the run.
        if (frame)
            frame->EnableWindow(FALSE);
        progress.ProcessQueuedMessages();
    }
    const NestingOutcome outcome = NestParts(parts, platform, run);
    MProgressManager::ResetAbortFlag();
    if (shown) {
        // The main window is enabled before the progress window is destroyed; in the other order
        // Windows could activate another program's window.
        if (frame)
            frame->EnableWindow(TRUE);
        MProgressManager::ResetUITargets();
        progress.DestroyWindow();
    }
    // The message belongs to parts that found no place; a cancelled run ends without it.
    if (outcome == NestingOutcome::NotPlaced && !unplaced.empty()) {
        std::wstring names;
        for (Part* part : unplaced)
            names += L"\n" + std::wstring(part->GetName());
        CString format, text;
        format.LoadString(kPartsDoNotFit);
        text.Format(format, names.c_str());
        CWinApp* app = AfxGetApp();
        MessageBoxW(nullptr, text, app ? app->m_pszAppName : L"", MB_OK | MB_ICONWARNING);
    }
    return outcome;
}

// A virtual copy of the part on the platform, selected.
Part* PutCopyOnPlatform(Database* db, DataSet* platform, Part* part)
{
    Part* copy = part->CreateVirtualCopy();
    // The copy joins the data set before it is selected.
    db->MoveItemToDataSet(platform, copy, true);
    copy->SetSelected(true);
    return copy;
}

// A new platform with the machine (a copy of the definition, or none), recorded as made
// fresh or from the source, inside an undoable action.
DataSet* CreatePlatform(Database* db, const MSAXMachine* definition, DataSet* source)
{
    auto* set = new DataSet();
    db->AddDataSet(set);
    if (definition) {
        auto* machine = new MachineLayer::MachineRP();
        machine->SetMachineDefinition(*definition);
        MachineLayer::SetMachine(set, machine);
    }
    CorvanCore::HistoryUtilities::RecordDataSetCreation(set, source);
    return set;
}

} // namespace

// ---- helpers ----

void InstallPlatformDialogs(IPlatformDialogs* dialogs)
{
    g_dialogs = dialogs;
}

IPlatformDialogs* GetPlatformDialogs()
{
    return g_dialogs;
}

DataSet* GetPlatformByIndex(uint32_t index)
{
    Database* db = Db();
    if (!db)
        return nullptr;
    uint32_t n = 0;
    // The counter advances for platforms alone, because the main data set fails the first test.
    // With main, A and B in the list, index 1 passes A at count 0 and returns B. An index past the
    // end gives null.
    for (DataSet* set : db->GetDataSets())
        if (set != db->GetMainDataSet() && n++ == index)
            return set;
    return nullptr;
}

// The extension picks the writer. The fixed formats are tried first, then the converter, and a
// path with an unknown extension or none is written as the program's own project file.
bool SavePlatformFile(DataSet* set, const std::wstring& path)
{
    if (!set)
        return false;
    const std::wstring extension = filenameparts::ExtensionOf(path);
    if (filenameparts::EqualsNoCase(extension, L".amf"))
        return ExportDataSetAsAmf(set, path);
    if (filenameparts::EqualsNoCase(extension, AM_PROJECT_EXTENSION))
        return ExportDataSetAsAmProject(set, path);
    // The program's own extension never goes to the converter.
    CString own;
    own.LoadString(36780);
    // The own extension is compared before the converter is asked, so a converter that also knows
    // it cannot take the file over. `format` lives just for this if statement.
    if (MHvnConvertInterface3::MFormatInfo format;
        !filenameparts::EqualsNoCase(extension, static_cast<LPCWSTR>(own)) && FindConverterExportFormat(format, extension))
        return ExportDataSetThroughConverter(set, path, format.name);
    return WritePlatformAsProjectFile(set, path);
}

// ---- the commands ----

void CCorvanDoc::FinishNewPlatform(DataSet* set)
{
    Database* db = Db();
    if (!db || !set)
        return;
    if (MachineLayer::IMachine* machine = MachineLayer::GetMachine(set); machine && !LockedAreas::GetManager(machine))
        LockedAreas::EnsureManager(machine);
    db->ActivateDataSet(set);
    SetModifiedAndRefresh();
    PostDocumentNotification(CODE_PLATFORMS_CHANGED, this, nullptr);
}

void CCorvanDoc::OnNewPlatform()
{
    Database* db = Db();
    std::unique_ptr<MSAXMachine> machine;
    // SelectMachine returning false ends the command with nothing created. True with an empty
    // `machine` is a valid choice and makes a platform without one.
    if (!db || !g_dialogs || !g_dialogs->SelectMachine(db->GetActiveDataSet(), machine))
        return;
    DataSet* set = nullptr;
    {
        CorvanCore::UndoableActionScope action(KIND_PLATFORM_CREATED);
        set = CreatePlatform(db, machine.get(), nullptr);
    }
    FinishNewPlatform(set);
}

void CCorvanDoc::OnCopyPlatform()
{
    Database* db = Db();
    if (IsPartListActive(db))
        return;
    DataSet* source = db->GetActiveDataSet();
    DataSet* set = nullptr;
    {
        CorvanCore::UndoableActionScope action(KIND_PLATFORM_CREATED);
        // The new platform gets its own machine item made from the source's definition; the two
        // platforms do not share the item.
        MachineLayer::IMachine* machine = MachineLayer::GetMachine(source);
        set = CreatePlatform(db, machine ? &machine->GetMachineDefinition() : nullptr, source);
        for (Part* part : PartsOf(source, false))
            PutCopyOnPlatform(db, set, part);
    }
    FinishNewPlatform(set);
}

void CCorvanDoc::OnPlatformFromPartList()
{
    Database* db = Db();
    std::unique_ptr<MSAXMachine> machine;
    if (!db || !g_dialogs || !g_dialogs->SelectMachine(db->GetActiveDataSet(), machine))
        return;
    const std::vector<Part*> parts = PartsOf(db->GetMainDataSet(), false);
    // Supports matter here just when a machine was chosen. The question comes before the undo step
    // opens, so a refusal leaves no trace.
    if (machine && AnyHasSupport(parts) && Ask(40580, MB_YESNO | MB_ICONQUESTION) != IDYES)
        return;
    DataSet* set = nullptr;
    {
        CorvanCore::UndoableActionScope action(KIND_PLATFORM_CREATED);
        set = CreatePlatform(db, machine.get(), nullptr);
        for (Part* part : parts)
            PutCopyOnPlatform(db, set, part);
    }
    FinishNewPlatform(set);
}

void CCorvanDoc::OnAddPartsToPlatform()
{
    Database* db = Db();
    if (IsPartListActive(db) || !g_dialogs)
        return;
    std::vector<Part*> chosen;
    if (!g_dialogs->ChoosePartsToAdd(chosen))
        return;
    DataSet* platform = db->GetActiveDataSet();
    // Taken before any copy arrives. The same list later tells which parts to deselect and which
    // ones the setting out must work around.
    const std::vector<Part*> before = PartsOf(platform, false);
    std::vector<Part*> added;
    {
        CorvanCore::UndoableActionScope action(KIND_PARTS_ADDED);
        // One question for every part that carries supports.
        int supported = 0;
        for (Part* part : chosen) {
            if (HasSupport(part)) {
                // `supported` is 0 until asked, then 1 for yes or -1 for no. With three chosen
                // parts, two of them supported, and the answer No, one question appears and the
                // one unsupported part is added.
                if (supported == 0)
                    supported = Ask(37424, MB_YESNO | MB_ICONQUESTION) == IDYES ? 1 : -1;
                if (supported < 0)
                    continue;
            }
            added.push_back(PutCopyOnPlatform(db, platform, part));
        }
        // The parts that were there lose their selection, leaving the new copies selected. If
        // every part was declined, the old selection stays.
        if (!added.empty())
            for (Part* part : before)
                part->SetSelected(false);
        // The copies land where their parts lie on the part list: they are set out beside
        // what the platform holds already. A cancel leaves them there.
        if (!added.empty() && MachineLayer::HasMachine(platform))
            SetOutOnPlatform(added, before, platform);
    }
    CorvanCore::RedrawAllViews();
    PostDocumentNotification(CODE_PLATFORMS_CHANGED, this, nullptr);
}

void CCorvanDoc::OnAutoPlacement()
{
    Database* db = Db();
    DataSet* platform = db && !IsPartListActive(db) ? db->GetActiveDataSet() : nullptr;
    if (!platform || !MachineLayer::HasMachine(platform))
        return;
    // The selected parts, or every part when none is: the others keep their places.
    std::vector<Part*> parts = PartsOf(platform, true);
    if (parts.empty())
        parts = PartsOf(platform, false);
    std::vector<Part*> staying;
    for (Part* part : PartsOf(platform, false))
        if (std::find(parts.begin(), parts.end(), part) == parts.end())
            staying.push_back(part);
    if (parts.empty())
        return;
    {
        CorvanCore::UndoableActionScope action(KIND_PARTS_SET_OUT);
        // A cancelled run closes the action as unchanged. Parts without a place are a different
        // outcome, and the step is then kept for those that did move.
        if (SetOutOnPlatform(parts, staying, platform) == NestingOutcome::Cancelled)
            action.EndUnchanged();
    }
    SetModifiedFlag(TRUE);
    CorvanCore::RedrawAllViews();
    PostDocumentNotification(CODE_PLATFORMS_CHANGED, this, nullptr);
}

void CCorvanDoc::OnCommandRange(UINT id)
{
    Database* db = Db();
    // The id's offset is the platform index: 33356 gives 2, the third platform. An id below the
    // range wraps to a huge unsigned value, for which no platform is found.
    DataSet* platform = GetPlatformByIndex(id - FIRST_MOVE_COMMAND);
    if (!db || !platform || !IsPartListActive(db))
        return;
    {
        CorvanCore::UndoableActionScope action(KIND_PARTS_ADDED);
        for (Part* part : PartsOf(db->GetMainDataSet(), true)) {
            // Asked once for each part that carries supports.
            if (HasSupport(part) && Ask(37424, MB_YESNO | MB_ICONQUESTION) != IDYES)
                continue;
            PutCopyOnPlatform(db, platform, part);
        }
        const std::vector<Part*> onPlatform = PartsOf(platform, false);
        // Copies arrive selected already. This matters when none was added and the platform's sole
        // part was not selected.
        if (onPlatform.size() == 1)
            onPlatform.front()->SetSelected(true);
    }
    PostDocumentNotification(CODE_PLATFORMS_CHANGED, this, nullptr);
}

void CCorvanDoc::OnChoosePlatformMachine()
{
    Database* db = Db();
    if (IsPartListActive(db) || !g_dialogs)
        return;
    DataSet* platform = db->GetActiveDataSet();
    std::unique_ptr<MSAXMachine> machine;
    // False means the choice was abandoned. True with an empty `machine` means the platform should
    // lose its machine, which is the else branch below.
    if (!g_dialogs->SelectMachine(platform, machine))
        return;
    if (machine) {
        // All questions come before SetMachine, so a refusal leaves the platform with the machine
        // it had.
        if (AnyHasSupport(PartsOf(platform, false)) && Ask(37424, MB_YESNO | MB_ICONQUESTION) != IDYES)
            return;
        auto* item = new MachineLayer::MachineRP();
        item->SetMachineDefinition(*machine);
        MachineLayer::SetMachine(platform, item);
    } else {
        if (!g_dialogs->ConfirmDeleteSupports(platform))
            return;
        MachineLayer::SetMachine(platform, nullptr);
    }
    // A new machine item has no manager yet and gets one here. With no machine on the platform the
    // call returns at once.
    LockedAreas::EnsureManager(MachineLayer::GetMachine(platform));
    UpdateAllViews(nullptr, 0, nullptr);
}

void CCorvanDoc::OnUnloadPlatform()
{
    Database* db = Db();
    if (IsPartListActive(db))
        return;
    // The preference is tested first, and when it is set the question is skipped; its default,
    // false, asks.
    if (!CorvanCore::GetPreference<bool>(PLATFORM_PREFERENCES, UNLOAD_NEVER_ASK, false) &&
        Ask(41101, MB_YESNO | MB_ICONQUESTION) != IDYES)
        return;
    DataSet* platform = db->GetActiveDataSet();
    const std::vector<Part*> parts = PartsOf(platform, false);
    // An empty platform is unloaded without the offer to save. For one with parts, a cancel in
    // SaveModified stops the command before anything is removed.
    if (!parts.empty() && !SaveModified())
        return;
    {
        CorvanCore::UndoableActionScope action(KIND_PLATFORM_UNLOADED);
        // The parts are removed one by one before their platform, all in the same undo step. The
        // loop runs over the copied list because RemoveItem changes the set's own items.
        for (Part* part : parts)
            db->RemoveItem(part, true);
        db->RemoveItem(platform, true);
    }
    // When the removal has left the part list active, the first remaining platform takes over;
    // with none left the part list stays.
    if (IsPartListActive(db))
        if (DataSet* first = GetPlatformByIndex(0))
            db->ActivateDataSet(first);
    UpdateAllViews(nullptr, 0, nullptr);
    PostDocumentNotification(CODE_PLATFORMS_CHANGED, this, nullptr);
}

void CCorvanDoc::OnSavePlatform()
{
    Database* db = Db();
    if (IsPartListActive(db))
        return;
    CString extension, filter;
    extension.LoadString(36780);
    std::wstring ext = static_cast<LPCWSTR>(extension);
    // The pattern below adds its own dot, and the dialog's default extension is given without one:
    // ".abc" becomes "abc" and then "*.abc".
    if (!ext.empty() && ext[0] == L'.')
        ext.erase(0, 1);
    // The project description is shared with part saving, so the pattern is added here.
    filter.LoadString(37042);
    // The filter is a chain of description and pattern, each ended by a bar. This call adds the
    // pattern for the program's own format to the description loaded above.
    filter += (L"|*." + ext + L"|").c_str();
    for (UINT id : {1506u, 36774u}) {
        CString more;
        // A text that cannot be loaded is left out entirely; an empty entry would shift
        // descriptions and patterns against each other.
        if (more.LoadString(id))
            filter += more + L"|";
    }
    // The formats the outside converter writes, when one is installed.
    if (ConverterHolder* holder = ConverterHolder::Get()) {
        std::wstring entries = static_cast<LPCWSTR>(filter);
        std::vector<std::wstring> extensions;
        AddConverterExportFilters(entries, holder->GetConverter(), extensions);
        filter = entries.c_str();
    }
    // The filter string has to end with two bars: the last entry brought one, this is the second.
    filter += L"|";
    CFileDialogCorvan dialog(FALSE, ext.c_str(), nullptr, OFN_OVERWRITEPROMPT | OFN_HIDEREADONLY, filter);
    if (dialog.DoModal() != IDOK)
        return;
    const std::wstring path = static_cast<LPCWSTR>(dialog.GetPathName());
    bool saved = false;
    {
        CWaitCursorScope wait(*this);
        // The wait cursor is limited to the writing itself, so it is gone before a message box
        // appears.
        saved = SavePlatformFile(db->GetActiveDataSet(), path);
    }
    if (!saved) {
        CString text;
        text.LoadString(40667);
        CWinApp* app = AfxGetApp();
        MessageBoxW(nullptr, text, app ? app->m_pszAppName : L"", MB_OK | MB_ICONERROR);
        return;
    }
    // AMF and additive-manufacturing projects keep imported slice sets; platform files do not.
    const std::wstring chosen = filenameparts::ExtensionOf(path);
    // Reached after a successful save only, since the failure branch returns. The extension is
    // taken from the path the dialog returned, as in SavePlatformFile, so the notice matches the
    // format written.
    if (!filenameparts::EqualsNoCase(chosen, L".amf") && !filenameparts::EqualsNoCase(chosen, AM_PROJECT_EXTENSION))
        ShowSavedSceneNotice();
}

// Every step may come up empty: no part, no mesh, no attachment, or an attachment whose support is
// not set. Each of these gives false.
bool IPlatformDialogs::PartHasSupport(const Part* part) const
{
    MStlBase* mesh = part ? part->GetStl() : nullptr;
    SupportAttachment* entry = mesh ? SupportAttachment::Get(mesh) : nullptr;
    return entry && entry->support;
}

// Returns a reference to the one stored question, so it is installed by assigning to the result.
// It is empty at first.
std::function<bool(DataSet*)>& ConfirmDeleteSupportsQuestion()
{
    static std::function<bool(DataSet*)> question;
    return question;
}

bool IPlatformDialogs::ConfirmDeleteSupports(DataSet* platform)
{
    if (!platform)
        return true;
    // An installed question decides alone. Without one nobody can be asked, so the loop below
    // refuses as soon as a part carries supports and agrees otherwise.
    if (const auto& question = ConfirmDeleteSupportsQuestion())
        return question(platform);
    for (CorvanCore::IDataItem* item : platform->GetItems())
        if (auto* part = dynamic_cast<Part*>(item); part && PartHasSupport(part))
            return false;
    return true;
}

// The definition is set before UpdateIfNeeded, so that the update works from it. The new item is
// returned without being attached to a data set; that is left to the caller.
MachineLayer::IMachine* IPlatformDialogs::CreateMachineItem(const MSAXMachine& definition)
{
    auto* machine = new MachineLayer::MachineRP();
    machine->SetMachineDefinition(definition);
    machine->UpdateIfNeeded(false);
    return machine;
}

void CCorvanDoc::OnMachineSetup()
{
    if (g_dialogs)
        g_dialogs->ShowMachineSetup();
}

void CCorvanDoc::OnMachineProperties()
{
    // The machine is checked again here, so the command does nothing when the active set has none,
    // whatever state its menu entry shows.
    if (g_dialogs && MachineLayer::HasMachine(Db() ? Db()->GetActiveDataSet() : nullptr))
        g_dialogs->ShowActiveMachineProperties();
}

// ---- enable rules ----

void CCorvanDoc::OnUpdateMachineSetup(CCmdUI* ui)
{
    ui->Enable(TRUE);
}

namespace {

constexpr const wchar_t* kNoPlatform = L"no platform active";

} // namespace

void CCorvanDoc::OnUpdateNewPlatform(CCmdUI* ui)
{
    // Needs neither a platform nor parts; it is held back just while a modeless platform dialog is
    // open.
    EnableCommand(*ui, {{!ModelessDialogShown(), CommandReason::kAnotherTool}});
}

void CCorvanDoc::OnUpdatePlatformNotPartList(CCmdUI* ui)
{
    // Without a database IsPartListActive is true, so the commands are greyed then as well.
    EnableCommand(*ui, {{!ModelessDialogShown(), CommandReason::kAnotherTool}, {!IsPartListActive(Db()), kNoPlatform}});
}

void CCorvanDoc::OnUpdatePlatformFromPartList(CCmdUI* ui)
{
    Database* db = Db();
    // Looks at the main data set, whichever set is active, because the part list is where the
    // command takes its parts from.
    EnableCommand(*ui, {{!ModelessDialogShown(), CommandReason::kAnotherTool},
                                {db && !PartsOf(db->GetMainDataSet(), false).empty(), CommandReason::kNoPart}});
}

void CCorvanDoc::OnUpdateAddPartsToPlatform(CCmdUI* ui)
{
    Database* db = Db();
    // All conditions are worked out before EnableCommand is called, so each one that uses `db`
    // tests it again; an earlier condition being false does not protect a later one.
    EnableCommand(*ui, {{!ModelessDialogShown(), CommandReason::kAnotherTool},
                                {db && !IsPartListActive(db), kNoPlatform},
                                {db && !PartsOf(db->GetMainDataSet(), false).empty(), CommandReason::kNoPart}});
}

void CCorvanDoc::OnUpdateBoundingBoxPlacement(CCmdUI* ui)
{
    Database* db = Db();
    // Combines the database test with the platform test, and the later conditions begin with it so
    // that they can use `db`. The machine and the parts tested are those of the active platform,
    // unlike the rule above, which looks for parts on the part list.
    const bool platform = db && !IsPartListActive(db);
    EnableCommand(*ui, {{!ModelessDialogShown(), CommandReason::kAnotherTool},
                        {platform, kNoPlatform},
                        {platform && MachineLayer::HasMachine(db->GetActiveDataSet()), CommandReason::kNoMachine},
                        {platform && !PartsOf(db->GetActiveDataSet(), false).empty(), CommandReason::kNoPart}});
}

void CCorvanDoc::OnUpdateMachineProperties(CCmdUI* ui)
{
    Database* db = Db();
    EnableCommand(*ui, {{!ModelessDialogShown(), CommandReason::kAnotherTool},
                                {db && MachineLayer::HasMachine(db->GetActiveDataSet()), CommandReason::kNoMachine}});
}

void CCorvanDoc::OnUpdateCommandRange(CCmdUI* ui)
{
    // Only platforms that exist can take parts.
    ui->Enable(!ModelessDialogShown() && ui->m_nID >= FIRST_MOVE_COMMAND && ui->m_nID <= LAST_MOVE_COMMAND &&
               GetPlatformByIndex(ui->m_nID - FIRST_MOVE_COMMAND) != nullptr);
}
