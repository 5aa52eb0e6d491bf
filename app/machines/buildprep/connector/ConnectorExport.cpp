/*
 * Backs the export dialog from its opening to its OK or Cancel. Prepare builds one
 * TalbrookParameters set per export and parks it in the holder's state, and the dialog's later
 * calls work on that same set, so Prepare has to come first. Before acting on the set, Rematch,
 * Apply, OutputFolder and Validate copy the dialog's choices from the holder into it. Validate
 * ends in the checks of the job and the making of its folders, while Cancelled puts back the parts
 * that Prepare took off the platform. Calls that may start the communicator run under a wait
 * window that the user can cancel.
 */
#include "machines/buildprep/connector/ConnectorExport.h"

#include <log4cxx/logger.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <set>
#include <system_error>

#include "common/MUserUnit.h"
#include "common/progress/MProgress.h"
#include "common/files/MFileName.h"
#include "document/CorvanDoc.h"
#include "document/dialogs/PreviewFileDialog.h"
#include "document/project/DocumentProjects.h"
#include "dyndialog/progress/MProgressController.h"
#include "exchange/tags/QuenlyPartTags.h"
#include "machines/MSAXMachine.h"
#include "machines/buildprep/connector/ConnectionErrorDialog.h"
#include "machines/buildprep/connector/TalbrookCommunicator.h"
#include "machines/buildprep/connector/TalbrookParameters.h"
#include "measure/Measurements.h"
#include "model/operations/manager/OperationManager.h"
#include "model/operations/parts/PartCollection.h"
#include "model/operations/parts/PartOperationServices.h"
#include "model/operations/undo/UndoableAction.h"
#include "model/scene/core/Application.h"
#include "model/scene/core/Notifications.h"
#include "model/scene/core/PropertyCollection.h"
#include "model/scene/database/Database.h"
#include "model/scene/parts/Part.h"
#include "platform/mfc/CDialog.h"
#include "platform/mfc/CWinApp.h"
#include "platform/win/files/Paths.h"
#include "platform/win/window/Input.h"
#include "tools/creation/export/ExportPlatform.h"
#include "tools/creation/export/TalbrookDataHolder.h"
#include "ui/preferences/elements/PreferenceLookup.h"
#include "ui/preferences/chapters/TalbrookChapter.h"

namespace Talbrook {

namespace {

constexpr unsigned kNothingToExport = 45330;
constexpr unsigned kPartWithoutSupports = 45331;
constexpr unsigned kInvalidSupportFile = 45332;
constexpr unsigned kNoDestination = 45333;
constexpr unsigned kNoFolder = 45334;
constexpr unsigned kFolderNotMade = 45335;
constexpr unsigned kUnknownMachine = 45336;
constexpr unsigned kNoNetworkName = 45337;
constexpr unsigned kMissingFolder = 45338;
constexpr unsigned kNoJobName = 45339;
constexpr unsigned kShareUnreachable = 45340;
constexpr unsigned kRoundPlatform = 45341;
constexpr unsigned kNoMatchingMachine = 45342;
constexpr unsigned kWaitingForCommunicator = 45347;
// The tag the maker's support-generation program leaves on the parts it made.
const wchar_t* const kSupportProgramResultTag = L"PylonixResult";
constexpr int32_t kPartsRemoved = 9;
constexpr int32_t kRemoveSupportResults = 154;

// The argument replaces the first "%s" as plain text, not through a format call, so a folder or
// machine name holding "%" comes out unchanged. A text without "%s" drops the argument.
std::wstring Text(unsigned id, const std::wstring& argument = std::wstring())
{
    CString loaded;
    loaded.LoadString(id);
    std::wstring text = static_cast<LPCWSTR>(loaded);
    if (const size_t at = text.find(L"%s"); at != std::wstring::npos)
        text.replace(at, 2, argument);
    return text;
}

// Every message of the connector goes through the export's question-or-log, so that the
// unattended export test never waits on a box.
int Tell(unsigned id, const std::wstring& argument = std::wstring(), unsigned style = MB_OK | MB_ICONWARNING,
         int unattended = IDOK)
{
    return MessageBoxOrLog(Text(id, argument), style, unattended);
}

bool MakeFolders(const std::wstring& folder)
{
    return hvn::win::MakeFolders(hvn::win::ToFsPath(folder));
}

// Serves the jobs and the profiles folder alike: network id "host" and leaf "Jobs" give
// "\\host\Jobs\". The trailing separator lets callers append a name directly.
std::wstring JobsOfMachine(const CPreferencesRPTalbrook::Machine& m, const std::wstring& leaf)
{
    return WithTrailingSeparator(NormaliseShare(m.networkId->GetValue()) + leaf);
}


} // namespace

bool IsSupportProgramResult(CorvanCore::Part& part)
{
    // Read without making the property: a part without tags has none to look at.
    auto* tags = dynamic_cast<CorvanCore::ComplexProperty<PartTags::QuenlyPartTags>*>(
        part.GetProperty(PartTags::kPropertyName));
    // The cast gives null both for a part without the property and for a property of another type,
    // and the property's value may be null too, so each is tested before the tag is looked up.
    return tags && tags->GetValue() && tags->GetValue()->Contains(kSupportProgramResultTag);
}

std::vector<const CorvanCore::Part*> CollectExportParts(CorvanCore::IOperation** removalStep)
{
    // Cleared before the early returns, so the caller gets null on every path that removes
    // nothing.
    if (removalStep)
        *removalStep = nullptr;
    std::vector<const CorvanCore::Part*> out;
    CorvanCore::Application* application = CorvanCore::Application::Instance();
    CorvanCore::Database* database = application ? application->GetDatabase() : nullptr;
    if (!database)
        return out;
    CorvanCore::DataSet* set = database->GetActiveDataSet();
    // The parts are sorted into two lists first and removed afterwards, so nothing is taken out of
    // the data set while its parts are being walked.
    std::vector<CorvanCore::Part*> parts, results;
    CorvanCore::CollectPartsOfDataSet(parts, set);
    for (CorvanCore::Part* part : parts) {
        if (IsSupportProgramResult(*part))
            results.push_back(part);
        else
            out.push_back(part);
    }
    if (results.empty())
        return out;
    // The measurements hear of each part before it is removed, while it still belongs to the data
    // set.
    if (CCorvanDoc* document = CCorvanDoc::GetCurrent())
        for (CorvanCore::Part* part : results)
            document->GetMeasurementsManager().UpdateAfterOperation(kPartsRemoved, part, set, nullptr);
    {
        // One undo step, so that the user gets the parts back (and a cancelled export
        // does) instead of losing them to an export that never ran.
        CorvanCore::UndoableActionScope scope(kRemoveSupportResults);
        for (CorvanCore::Part* part : results)
            database->RemoveItem(part, true);
        scope.End(true);
    }
    // Asked only after the scope above has ended, so that the last operation is the removal step
    // itself. RestoreRemovedResults later compares against this pointer.
    if (removalStep)
        if (CorvanCore::OperationManagerBase* manager = application->GetOperationManager())
            *removalStep = manager->GetLastOperation();
    CorvanCore::RedrawAllViews();
    return out;
}

// Undoes the removal only if it is still the newest operation. Example: after removal step A the
// user does step B; the last operation is then B, the comparison fails and nothing is undone.
void RestoreRemovedResults(TalbrookParameters& set)
{
    CorvanCore::Application* application = CorvanCore::Application::Instance();
    CorvanCore::OperationManagerBase* manager = application ? application->GetOperationManager() : nullptr;
    // A later step would be undone with it: then the user's own Undo brings the parts back.
    if (set.removedResults && manager && manager->GetLastOperation() == set.removedResults) {
        manager->UndoAndDiscard();
        CorvanCore::RedrawAllViews();
    }
    // Forgotten in either case, so a second call does nothing.
    set.removedResults = nullptr;
}

namespace {

// The communicator can hang on a machine that does not answer: a wait longer than a quarter
// of a second shows a window whose Cancel ends it (and the runs after it in this scope), over
// the disabled program. Unattended exports have no one to press it.
class CommunicatorWaitWindow {
public:
    // The check is installed for the whole life of this object; RunCommunicator polls it before it
    // starts the program and again while it waits.
    CommunicatorWaitWindow() : m_scope([this] { return Cancelled(); }) {}
    ~CommunicatorWaitWindow()
    {
        m_window.reset();
        // Only a window that this object disabled is enabled again, and it may have been destroyed
        // in the meantime.
        if (m_disabled && ::IsWindow(m_disabled))
            ::EnableWindow(m_disabled, TRUE);
        // The abort flag is shared with other progress windows, so a Cancel pressed here must not
        // carry over to the next one.
        MProgressManager::ResetAbortFlag();
    }
    // The installed check captures `this`, so a copy would leave it pointing at the wrong object.
    CommunicatorWaitWindow(const CommunicatorWaitWindow&) = delete;
    CommunicatorWaitWindow& operator=(const CommunicatorWaitWindow&) = delete;

private:
    bool Cancelled()
    {
        // A cancel sticks: later runs in this scope are refused at their first check, without
        // starting the program. When messages are logged instead of shown, no window is made.
        if (m_cancelled || MessagesAreLogged())
            return m_cancelled;
        if (!m_window) {
            // Counted from the construction of this object, not from the start of a run. If a
            // first run takes 200 ms, the window appears about 50 ms into a second one that
            // follows at once.
            if (std::chrono::steady_clock::now() - m_begin < std::chrono::milliseconds(250))
                return false;
            // A flag left set by earlier progress would otherwise count as a Cancel as soon as the
            // window opens.
            MProgressManager::ResetAbortFlag();
            // The export dialog stays put while its machine is asked.
            HWND active = ::GetActiveWindow();
            CWnd* main = AfxGetMainWnd();
            // The main window is left out here, and a window that is already disabled is not
            // touched, since the destructor would then enable something it had not disabled.
            if (active && (!main || active != main->GetSafeHwnd()) && ::IsWindowEnabled(active)) {
                m_disabled = active;
                ::EnableWindow(active, FALSE);
            }
            m_window = std::make_unique<MProgressController>(Text(kWaitingForCommunicator).c_str(), false, false,
                                                             true, true, m_disabled ? CWnd::FromHandle(m_disabled)
                                                                                    : nullptr,
                                                             false);
        }
        m_window->Refresh();
        if (MProgressManager::GetAbortFlag())
            m_cancelled = true;
        return m_cancelled;
    }

    // Initialised with the object, so the quarter second covers all runs made under it.
    std::chrono::steady_clock::time_point m_begin = std::chrono::steady_clock::now();
    std::unique_ptr<MProgressController> m_window;
    HWND m_disabled = nullptr;
    bool m_cancelled = false;
    // Declared last on purpose: it is built after the members that Cancelled reads and destroyed
    // before them, so the installed check cannot meet a member that is not alive.
    CommunicatorWaitScope m_scope;
};

} // namespace

// The order matters: matching settles set.selectedMachine, and the reload at the end uses that
// name to find the machine's profiles folder and share. Without showErrors the same steps run
// silently.
void InitForMachine(TalbrookParameters& set, const std::vector<const CorvanCore::Part*>& parts, MSAXMachine& machine,
                    bool showErrors)
{
    const ProjectPathHooks& hooks = GetProjectPathHooks();
    // Without a project path hook the job name is set from an empty path.
    set.SetJobName(hooks.currentProjectPath ? hooks.currentProjectPath() : std::wstring());
    set.BuildPartMap(parts);
    set.LoadFromPreferences();
    set.defaultSliceProfile.layerThickness = FixedToUnitValue(MUserUnit::GetInstance(), machine.GetSlicer().slice.Thickness);
    {
        // The block closes the wait window and enables the program again before the matching below
        // can open a dialog.
        CommunicatorWaitWindow wait;
        GetMachineDefaults(set);
    }
    // False comes back only for a round platform. A platform without a matching machine returns
    // true and is handled by the callback, which runs only when showErrors is set.
    if (!FindMatchingMachines(set, machine, showErrors, [&] {
            // The unattended export test has no one to press the dialog's buttons.
            if (MessagesAreLogged()) {
                Tell(kNoMatchingMachine);
                return;
            }
            // Both buttons of the dialog run the matching again on this same set with errors off,
            // so no second dialog can open from there. The outer call then carries on with the
            // list they left.
            DlgTalbrookConnectionError dialog(machine, set, AfxGetMainWnd());
            dialog.DoModal();
        }) &&
        showErrors)
        Tell(kRoundPlatform);
    bool reached = false;
    {
        CommunicatorWaitWindow wait;
        reached = ReloadForMachine(machine, set);
    }
    // An unreachable share is reported only when the job is meant for the machine; an export to
    // disk can do without it.
    if (!reached && showErrors && set.destinationMachine)
        Tell(kShareUnreachable);
}

std::vector<std::pair<const CorvanCore::Part*, std::wstring>> PartSupportFiles(const TalbrookParameters& set)
{
    std::vector<std::pair<const CorvanCore::Part*, std::wstring>> out;
    for (const auto& [key, entry] : set.partMap)
        if (key.part && entry.profile && !entry.profile->supportParameterFile.empty())
            out.emplace_back(key.part, entry.profile->supportParameterFile);
    return out;
}

// Disk and machine may both be chosen. The steps stop at the first failure, and a folder made
// before that stays in place.
bool PrepareDestinations(TalbrookParameters& set)
{
    if (!set.destinationDisk && !set.destinationMachine) {
        Tell(kNoDestination);
        return false;
    }
    if (set.destinationDisk) {
        if (set.destinationFolder.empty()) {
            Tell(kNoFolder);
            return false;
        }
        // Written back to the set, because Validate hands this form of the folder back to the
        // dialog.
        set.destinationFolder = WithTrailingSeparator(set.destinationFolder);
        if (!hvn::win::IsFolder(set.destinationFolder) && !MakeFolders(set.destinationFolder)) {
            Tell(kFolderNotMade, set.destinationFolder);
            return false;
        }
        set.jobFolder = set.destinationFolder;
    }
    if (set.destinationMachine) {
        CPreferencesRPTalbrook* chapter = TalbrookChapter();
        // The machine is looked up again by name, since its entry may be gone from the preferences
        // by the time the dialog is confirmed.
        CPreferencesRPTalbrook::Machine* m = chapter ? chapter->FindMachine(set.selectedMachine) : nullptr;
        if (!m) {
            Tell(kUnknownMachine, set.selectedMachine);
            return false;
        }
        if (m->networkId->GetValue().empty()) {
            Tell(kNoNetworkName, set.selectedMachine);
            return false;
        }
        set.machineJobsFolder = JobsOfMachine(*m, m->folderJobs->GetValue());
        // The machine's own folders have to exist already; only the job's subfolder is created
        // below.
        if (!hvn::win::IsFolder(set.machineJobsFolder)) {
            Tell(kMissingFolder, set.machineJobsFolder);
            return false;
        }
        // An empty name would make the job folder the machine's jobs folder itself.
        if (set.jobName.empty()) {
            Tell(kNoJobName);
            return false;
        }
        // Replaces the disk folder set above when both destinations are chosen. Jobs folder
        // "\\host\Jobs\" and job name "A12" give "\\host\Jobs\A12\".
        set.jobFolder = set.machineJobsFolder + set.jobName + L"\\";
        std::error_code ec;
        // create_directory also returns false for a folder that already exists, hence the test
        // before it. With the error code it reports a failure without throwing.
        if (!hvn::win::IsFolder(set.jobFolder) && !std::filesystem::create_directory(hvn::win::ToFsPath(set.jobFolder), ec)) {
            Tell(kFolderNotMade, set.jobFolder);
            return false;
        }
        set.machineProfilesFolder = JobsOfMachine(*m, m->folderProfiles->GetValue());
        if (!hvn::win::IsFolder(set.machineProfilesFolder)) {
            Tell(kMissingFolder, set.machineProfilesFolder);
            return false;
        }
    }
    if (!set.destinationDisk) {
        // The temporary export folder starts empty for every export.
        const std::wstring temp = set.OutputFolder();
        std::error_code ec;
        // The comma drops the count that remove_all returns and lets the error code decide, so a
        // folder that does not exist yet passes. The empty path is caught first and never reaches
        // remove_all.
        if (temp.empty() || (std::filesystem::remove_all(hvn::win::ToFsPath(temp), ec), ec)) {
            // Old files left in it would go to the machine with the new job.
            Tell(kFolderNotMade, temp);
            return false;
        }
        MakeFolders(temp);
    }
    return true;
}

// The checks run from the part map through the supports to the destinations, so no folder is made
// or emptied for a job that fails earlier. The preferences are stored only after everything has
// passed.
bool ValidateAndAdjustParams(TalbrookParameters& set, MSAXMachine& machine)
{
    if (set.partMap.empty()) {
        Tell(kNothingToExport);
        return false;
    }
    const bool generate = machine.GetExportPart().GenerateSupport;
    // Without support generation each part must already carry supports, and the first one that
    // does not ends the check. A missing mesh or a missing support service counts as no supports.
    if (!generate) {
        const auto& hasSupport = CorvanCore::GetPartOperationServices().hasSupport;
        for (const auto& [key, entry] : set.partMap) {
            MStlBase* mesh = key.part ? key.part->GetStl() : nullptr;
            if (!hasSupport || !mesh || !hasSupport(mesh)) {
                Tell(kPartWithoutSupports, entry.name);
                return false;
            }
        }
    } else {
        // A set, so a file shared by several parts is checked and asked about once: profiles
        // naming "a", "a" and "b" lead to two checks.
        std::set<std::wstring> files;
        for (const auto& [key, entry] : set.partMap)
            if (entry.profile && !entry.profile->supportParameterFile.empty())
                files.insert(entry.profile->supportParameterFile);
        const std::wstring folder =
            PreferenceValue<std::wstring>(ExportPlatform::kWorkingFolders, L"pylonix_working_folder", std::wstring());
        for (const std::wstring& name : files) {
            const std::wstring file = std::wstring(MFileName(folder.c_str(), name.c_str(), L"pylonix_par"));
            if (ExportPlatform::ValidatePylonixParameters(file) == 2)
                continue;
            log4cxx::LoggerPtr logger = log4cxx::Logger::getLogger("Log");
            if (logger->isErrorEnabled())
                LOG4CXX_ERROR(logger, L"ExportPlatform::Pennox Pylonix parameter file is not valid: " + file);
            // The user may go on with a rejected file. An unattended run answers No, which fails
            // the validation.
            if (Tell(kInvalidSupportFile, name, MB_YESNO | MB_ICONWARNING, IDNO) != IDYES)
                return false;
        }
    }
    if (!PrepareDestinations(set))
        return false;
    set.StoreToPreferences();
    // PrepareDestinations has refused a job without any destination, so no disk folder here means
    // the job goes to the machine alone.
    if (!set.destinationDisk) {
        machine.GetExportPart().Stl = false;
        machine.GetSupport().exportSet.Stl = false;
    }
    return true;
}

namespace {

// The cast is unchecked and relies on Prepare having filled the state. The result can be changed
// even through a const holder, which is how the const OutputFolder updates the set.
TalbrookParameters& SetOf(const ExportPlatform::TalbrookDataHolder& holder)
{
    return *static_cast<TalbrookParameters*>(holder.state.get());
}

// Copies the set's lists and choices to the dialog, adjusted to what is possible; the set itself
// stays as it is.
void ToHolder(const TalbrookParameters& set, ExportPlatform::TalbrookDataHolder& holder)
{
    holder.entries = set.matchingMachines;
    holder.selection = set.selectedMachine;
    holder.intoFolder = set.destinationDisk;
    // Sending needs a machine to send to.
    holder.send = set.destinationMachine && !set.matchingMachines.empty();
    // With no matching machine the disk is the only destination left. A set asking for the machine
    // alone shows up as intoFolder true and send false, and those values enter the set with the
    // next FromHolder.
    if (set.matchingMachines.empty())
        holder.intoFolder = true;
    holder.folder = set.destinationFolder;
}

// The list of machines is not copied back, since the dialog only chooses from it.
void FromHolder(const ExportPlatform::TalbrookDataHolder& holder, TalbrookParameters& set)
{
    set.selectedMachine = holder.selection;
    set.destinationDisk = holder.intoFolder;
    set.destinationMachine = holder.send;
    set.destinationFolder = holder.folder;
}

// Holds no data of its own: everything belonging to an export sits in the holder, so one object
// can serve them all.
class Backend : public ExportPlatform::IConnectorBackend {
public:
    void Prepare(ExportPlatform::TalbrookDataHolder& holder, const MSAXMachine& machine) override
    {
        auto set = std::make_shared<TalbrookParameters>();
        // The slice thickness the template sets goes to the dialog's own copy through Apply.
        MSAXMachine copy = machine;
        // The removal step goes straight into the set, where Cancelled finds it if the export is
        // abandoned.
        InitForMachine(*set, CollectExportParts(&set->removedResults), copy, true);
        holder.state = set;
        ToHolder(*set, holder);
    }
    void Rematch(ExportPlatform::TalbrookDataHolder& holder, const MSAXMachine& machine) override
    {
        TalbrookParameters& set = SetOf(holder);
        // Taken over before the matching, which keeps the selected machine if it is still in the
        // new list.
        FromHolder(holder, set);
        FindMatchingMachines(set, machine, false);
        ToHolder(set, holder);
    }
    void Apply(const ExportPlatform::TalbrookDataHolder& holder, MSAXMachine& machine) override
    {
        TalbrookParameters& set = SetOf(holder);
        // Compared before FromHolder overwrites the old values. The folder is left out: a new
        // folder is taken over but does not cause a reload, which depends on the machine and the
        // destinations.
        const bool changed = set.selectedMachine != holder.selection || set.destinationDisk != holder.intoFolder ||
                             set.destinationMachine != holder.send;
        FromHolder(holder, set);
        if (!changed)
            return;
        bool reached = false;
        {
            // The reload may run the communicator; the block closes the wait window before the
            // message below can appear.
            CommunicatorWaitWindow wait;
            reached = ReloadForMachine(machine, set);
        }
        if (!reached && set.destinationMachine)
            Tell(kShareUnreachable);
    }
    std::wstring OutputFolder(const ExportPlatform::TalbrookDataHolder& holder) const override
    {
        TalbrookParameters& set = SetOf(holder);
        FromHolder(holder, set);
        return set.OutputFolder();
    }
    bool Validate(ExportPlatform::TalbrookDataHolder& holder, MSAXMachine& machine) override
    {
        TalbrookParameters& set = SetOf(holder);
        FromHolder(holder, set);
        const bool ok = ValidateAndAdjustParams(set, machine);
        // The check may have added a trailing separator, so "D:\jobs" goes back to the dialog as
        // "D:\jobs\". This happens on failure too.
        holder.folder = set.destinationFolder;
        return ok;
    }
    void Cancelled(ExportPlatform::TalbrookDataHolder& holder) override { RestoreRemovedResults(SetOf(holder)); }
    std::vector<std::pair<const CorvanCore::Part*, std::wstring>>
    SupportFiles(const ExportPlatform::TalbrookDataHolder& holder) const override
    {
        return PartSupportFiles(SetOf(holder));
    }
};

// Lives as long as the program, so the pointer given to the export stays valid between install and
// removal.
Backend g_backend;

} // namespace

void InstallConnectorExport(bool install)
{
    ExportPlatform::ConnectorBackend() = install ? &g_backend : nullptr;
}

} // namespace Talbrook
