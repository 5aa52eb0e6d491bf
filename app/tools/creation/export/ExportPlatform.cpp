/*
 * Exports the active platform: asks or derives where to write, then runs one operation that can
 * save the project, add a base plate, merge the parts and write one file a part.
 * ExportActivePlatform fills the operation's parameters, publishes the connector data for the
 * length of the call and turns the result into an outcome. The operation's own result cannot tell
 * a stop by the person from an error, nor report a part file that failed, so two file-wide flags
 * carry that; they are reset just before each run. The helpers at the top build names, paths and
 * the plate's box without touching the scene.
 */
#include "tools/creation/export/ExportPlatform.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cwchar>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include <log4cxx/level.h>

#include "common/MInternalUnits.h"
#include "common/progress/MProgress.h"
#include "dyndialog/progress/MProgressController.h"
#include "common/files/MFileName.h"
#include "document/CorvanDoc.h"
#include "document/DocumentHooks.h"
#include "document/commands/PlatformCommands.h"
#include "document/dialogs/PreviewFileDialog.h"
#include "kernel/formats/export/MExportToFile.h"
#include "kernel/mesh/core/MStlBase.h"
#include "model/operations/ApplicationFiles.h"
#include "model/operations/manager/OperationManager.h"
#include "model/operations/parts/PartCollection.h"
#include "model/operations/parts/PartOperationServices.h"
#include "model/scene/core/Application.h"
#include "model/scene/database/DataSet.h"
#include "model/scene/database/Database.h"
#include "model/scene/database/History.h"
#include "model/scene/items/CoordinateSystems.h"
#include "model/scene/items/ItemPlacement.h"
#include "model/scene/items/MachineLayer.h"
#include "model/scene/parts/Part.h"
#include "model/operations/undo/LogUtilities.h"
#include "platform/win/Format.h"
#include "platform/mfc/CWinApp.h"
#include "platform/win/files/Paths.h"
#include "support/MSupport.h"
#include "tools/creation/CreatePartOperation.h"
#include "tools/creation/export/ExportPlatformDialog.h"
#include "tools/creation/export/TalbrookDataHolder.h"
#include "ui/preferences/chapters/ImportExportChapters.h"
#include "ui/preferences/elements/PreferenceLookup.h"
#include "ui/tooldialogs/analysis/PlatformAnalysis.h"

namespace ExportPlatform {

namespace {

CorvanCore::Database* TheDatabase()
{
    CorvanCore::Application* application = CorvanCore::Application::Instance();
    return application ? application->GetDatabase() : nullptr;
}

// A path that cannot be queried counts as missing: the error-code form answers false instead of
// throwing.
bool Exists(const std::wstring& path)
{
    std::error_code error;
    return std::filesystem::exists(hvn::win::ToFsPath(path), error);
}

bool IsSeparator(wchar_t c) { return c == L'\\' || c == L'/'; }

// A part without a mesh, or with a mesh that has no support entry, counts as unsupported.
bool HasSupport(CorvanCore::Part& part)
{
    MStlBase* mesh = part.GetStl();
    const SupportAttachment* entry = mesh ? SupportAttachment::Get(mesh) : nullptr;
    return entry && entry->support;
}

} // namespace

// Gives a title without extension; callers add their own. "s_*_x.stl" with part "Bolt" gives
// "s_Bolt_x", and "abc.stl" without a star gives "Boltabc".
std::wstring ExpandPartFileTemplate(const std::wstring& pattern, const std::wstring& partName)
{
    // Without a dot rfind gives npos, the largest value, and min turns it into the length, so the
    // whole template counts as the stem.
    const size_t dot = std::min(pattern.rfind(L'.'), pattern.size());
    const size_t found = pattern.find(L'*');
    // Without a "*" the name comes first and nothing of the template is lost; a "*" behind
    // the extension's dot leaves no text between them.
    const size_t star = found == std::wstring::npos ? 0 : found;
    const size_t after = found == std::wstring::npos ? 0 : found + 1;
    std::wstring result = pattern.substr(0, std::min(star, dot)) + partName;
    if (after < dot)
        result += pattern.substr(after, dot - after);
    return result;
}

// The trailing separator stays in the result, so folder + title is a whole path again and
// path.substr(folder.size()) is the title. A path without a separator gives an empty folder.
std::wstring FolderOf(const std::wstring& path)
{
    size_t end = path.size();
    while (end > 0 && !IsSeparator(path[end - 1]))
        --end;
    return path.substr(0, end);
}

// Replaces whatever extension the path has by the project's. Only the last dot counts: the title
// "a.b.c" keeps "a.b". A path that ends in a separator gets the untitled name. When the result is
// longer than kMaxPath the answer is false and the caller's path stays as it was.
bool NormalizeProjectPath(std::wstring& path)
{
    const std::wstring folder = FolderOf(path);
    std::wstring title = path.substr(folder.size());
    const size_t dot = title.rfind(L'.');
    if (dot != std::wstring::npos)
        title.erase(dot);
    if (title.empty())
        title = kUntitled;
    const std::wstring full = folder + title + kProjectExtension;
    if (full.size() > kMaxPath)
        return false;
    path = full;
    return true;
}

// Day, month, year and time are joined with underscores, as a colon is not allowed in a Windows
// file name: 14:07:09 ends the title as "14_07_09".
std::wstring MachineTimeTitle(const std::wstring& machineName, const std::tm& local)
{
    wchar_t stamp[129] = {};
    std::wcsftime(stamp, 128, L"_%d_%m_%Y__%H_%M_%S", &local);
    return machineName + stamp;
}

// Only x and y follow the parts, widened by the offset on each side; z comes from the platform
// alone. Parts from 0 to 1000 in x with offset 50 give -50 to 1050; platform z 0 with height 20
// gives 0 to 20, however high the parts lie.
Box BasePlateBox(const int64_t low[3], const int64_t high[3], int32_t offset, int32_t height, int32_t platformZ)
{
    Box box{};
    for (int axis = 0; axis < 2; ++axis) {
        box.low[axis] = low[axis] - offset;
        box.high[axis] = high[axis] + offset;
    }
    box.low[2] = platformZ;
    // Widened before the addition, so the sum cannot overflow 32 bits.
    box.high[2] = int64_t(platformZ) + height;
    return box;
}

namespace {

// Set while an export runs when the person stops it: questions answered No, a cancel.
bool g_stoppedByPerson = false;
// Set while an export runs when a part's file could not be written; the others are kept.
bool g_partFileFailed = false;

// The step ends because the person said so.
bool StoppedByPerson()
{
    // ExportActivePlatform reads the flag once the operation has failed, to answer Stopped rather
    // than Failed. The false is handed on by the steps as their own result.
    g_stoppedByPerson = true;
    return false;
}

} // namespace

int Ask(unsigned textId, unsigned style, int unattendedAnswer)
{
    return MessageBoxOrLog(textId, style, unattendedAnswer);
}

// ---- the operation -------------------------------------------------------------------

bool OperationExportPlatform::_PreOperation()
{
    OperationParameters& p = m_parameters;
    // The entry passes only the data set; the part list is built here, before the support files
    // are matched against it.
    p.parts.clear();
    CorvanCore::CollectPartsOfDataSet(p.parts, p.dataSet);
    const MSAXMachineExportPart& settings = p.machine.GetExportPart();
    // Only parts still on the platform keep their support files.
    std::erase_if(p.supportParameterFiles, [&p](const auto& entry) {
        return std::find(p.parts.begin(), p.parts.end(), entry.first) == p.parts.end();
    });
    // The connector checked each part's own file when its dialog was confirmed; the
    // machine's single file does not apply to those parts.
    if (settings.GenerateSupport && p.supportParameterFiles.empty()) {
        const std::wstring folder = PreferenceValue<std::wstring>(kWorkingFolders, L"pylonix_working_folder", L"");
        const std::wstring file = std::wstring(MFileName(folder.c_str(), settings.PylonixParFile.c_str(), L"pylonix_par"));
        // Result 2 passes without a question; any other needs a Yes. IDNO is the unattended answer
        // here, while the other questions in this code pass IDYES.
        if (ValidatePylonixParameters(file) != 2 && Ask(kInvalidParametersQuestion, MB_YESNO | MB_ICONQUESTION, IDNO) != IDYES)
            return StoppedByPerson();
    }
    return AnalyzePlatform(MachineLayer::GetMachine(p.dataSet), p.parts, p.dataSet);
}

bool OperationExportPlatform::_DoOperation()
{
    // The order matters: the project is saved before the plate and the merge, so its file holds
    // the parts as they were placed. A No to the later support question ends the step but does not
    // remove a project file already written.
    OperationParameters& p = m_parameters;
    MachineLayer::IMachine* item = MachineLayer::GetMachine(p.dataSet);
    if (!item)
        return false;
    item->SetMachineDefinition(p.machine);
    // Whatever way the step ends, the platform hears once more that its machine changed.
    struct Renotify {
        MachineLayer::IMachine* item;
        // Runs on each return below. The definition is copied first, so the setter does not read
        // from the one it is replacing.
        ~Renotify() { item->SetMachineDefinition(MSAXMachine(item->GetMachineDefinition())); }
    } renotify{item};

    const MSAXMachineExportPart& settings = p.machine.GetExportPart();
    // A Yes to replacing the project also covers the support files: their question further down is
    // then skipped. It stays false when no question was asked, so that one can still come.
    bool overwriteConfirmed = false;
    if (settings.SaveAsCorvan) {
        if (Exists(p.projectPath) && PreferenceValue<bool>(L"Export", L"ask_overwrite_corvan_file", true)) {
            CString question;
            question.LoadString(kOverwriteQuestion);
            std::wstring text(static_cast<LPCWSTR>(question));
            // The name is put in by plain replacement, not by a format call, so a percent sign in
            // a file name does no harm. A text without "%s" is shown as it is.
            if (const size_t at = text.find(L"%s"); at != std::wstring::npos)
                text.replace(at, 2, std::filesystem::path(hvn::win::ToFsPath(p.projectPath)).filename().wstring());
            if (MessageBoxOrLog(text, MB_YESNO | MB_ICONQUESTION, IDYES) != IDYES)
                return StoppedByPerson();
            overwriteConfirmed = true;
        }
        // A failed save ends the step here, before the plate or the merge changes the parts.
        if (!SavePlatformAsProject(p.dataSet, p.projectPath)) {
            m_errors.push_back(p.projectPath);
            return false;
        }
    }
    // The plate goes first: the merge collects the parts anew and so takes the plate in too.
    if (settings.AutoBasePlate)
        AddBasePlate();
    if (settings.AutoMergeParts)
        MergeAllParts();
    // Collected again, as the plate adds a part and the merge replaces parts; the list from
    // _PreOperation may name parts that are gone.
    p.parts.clear();
    CorvanCore::CollectPartsOfDataSet(p.parts, p.dataSet);
    if (settings.Stl && !overwriteConfirmed && settings.GenerateSupport && SupportFilesExist() &&
        Ask(kSupportFilesExistQuestion, MB_YESNO | MB_ICONQUESTION, IDYES) != IDYES)
        return StoppedByPerson();
    // A part file that fails does not fail the step: the operation is kept and the flag set in
    // WritePartFiles makes the outcome Failed.
    if (settings.Zcp)
        WritePartFiles();
    return true;
}

bool OperationExportPlatform::OnExecuteFailed()
{
    // The manager takes a cancel back after this: it is noted while it is still set.
    if (MProgress::GetAbortFlag())
        g_stoppedByPerson = true;
    return true;
}

// Looks for the first support file that already lies in the output folder. Parts passed over by
// the selection, existing-support or support-mesh tests raise no question, even if a file of their
// name is there.
bool OperationExportPlatform::SupportFilesExist() const
{
    const OperationParameters& p = m_parameters;
    const MSAXMachineExportPart& settings = p.machine.GetExportPart();
    for (CorvanCore::Part* part : p.parts) {
        if (settings.GenSupportSelectedPart && !part->IsSelected())
            continue;
        if (settings.GenSupportOfNotsupported && HasSupport(*part))
            continue;
        if (GetItemPropertyText(part, L"SupportGeneration.IsSupportStl") == L"true")
            continue;
        // Expanded first, then made valid, as the part's name may hold characters a file name
        // cannot. The template "s_*.stl" and part "Bolt" look for "s_Bolt.stl"; the output folder
        // already ends in a separator.
        std::wstring title = ExpandPartFileTemplate(p.machine.GetSupport().exportSet.FileTemplate, part->GetName());
        MakeValidFileName(title);
        if (Exists(p.outputFolder + title + L".stl"))
            return true;
    }
    return false;
}

void OperationExportPlatform::AddBasePlate()
{
    const OperationParameters& p = m_parameters;
    std::vector<CorvanCore::Part*> parts;
    CorvanCore::CollectPartsOfDataSet(parts, p.dataSet);
    const CorvanCore::IntegerBox box = CorvanCore::GetBoundingBoxOfParts(parts);
    if (!box.IsNonEmpty())
        return;
    // The box lists low and high in turn for each axis; BasePlateBox wants the three lows and the
    // three highs apart.
    const int64_t low[3] = {box.v[0], box.v[2], box.v[4]}, high[3] = {box.v[1], box.v[3], box.v[5]};
    const MSupportVolume& volume = p.machine.GetSupport().volume;
    const Box plate =
        BasePlateBox(low, high, volume.BasePlateOffset, volume.BasePlateHeight, p.machine.GetPlatform().position[2]);
    // The shape block is in the user unit.
    const double perUserUnit = StdBase::MInternalUnits::GetUserUnits();
    CreatePart::Parameters shape;
    shape.type = 0;
    for (int axis = 0; axis < 3; ++axis) {
        // Computed in double and narrowed last. With 1000 internal units to the user unit, -50 to
        // 1050 gives centre 0.5 and size 1.1.
        shape.centre[axis] = float(double(plate.low[axis] + plate.high[axis]) * 0.5 / perUserUnit);
        shape.values[size_t(axis)] = float(double(plate.high[axis] - plate.low[axis]) / perUserUnit);
    }
    auto operation = std::make_unique<OperationCreateShape>();
    operation->GetParameters() = shape;
    std::unique_ptr<CorvanCore::IOperation> owned = std::move(operation);
    ExecuteOperation(owned);
}

// The document merges what is selected, so each part of the platform is selected first; the
// earlier selection is not restored here. With fewer than two parts nothing happens and the
// selection stays.
void OperationExportPlatform::MergeAllParts()
{
    std::vector<CorvanCore::Part*> parts;
    CorvanCore::CollectPartsOfDataSet(parts, m_parameters.dataSet);
    if (parts.size() < 2)
        return;
    for (CorvanCore::Part* part : parts)
        part->SetSelected(true);
    if (CCorvanDoc* document = CCorvanDoc::GetCurrent())
        document->MergeSelectedParts();
}

void OperationExportPlatform::WritePartFiles()
{
    const OperationParameters& p = m_parameters;
    std::unique_ptr<CWaitCursorScope> wait;
    if (CCorvanDoc* document = CCorvanDoc::GetCurrent())
        wait = std::make_unique<CWaitCursorScope>(*document);
    // One step a part; a cancel stops before the next part, and the files written stay.
    const std::wstring title = CreatePart::Text(35058);
    MProgressController window(title.c_str(), false, false, true, true, nullptr, false);
    MProgress progress(0, double(p.parts.size()));
    std::vector<std::wstring> used;
    for (CorvanCore::Part* part : p.parts) {
        if (MProgress::GetAbortFlag())
            break;
        std::wstring title = part->GetName();
        // Made valid before the comparison below, since two different names can become the same
        // one here.
        MakeValidFileName(title);
        if (title.empty())
            title = kUntitled;
        // Two parts of one name would overwrite each other's file: the later ones get a number.
        std::wstring unique = title;
        // Three parts named "Bolt" give "Bolt", "Bolt_1" and "Bolt_2"; a number already taken by
        // another part's own name is passed over. Only names of this run are compared, not files
        // on disk.
        for (int n = 1; std::find(used.begin(), used.end(), unique) != used.end(); ++n)
            unique = title + L"_" + std::to_wstring(n);
        used.push_back(unique);
        const std::wstring file = p.outputFolder + unique + L".zcp";
        DocumentHooks::ScopedStatusMessage status(hvn::win::FormatW(CreatePart::Text(kWritingStatus).c_str(), file.c_str()));
        // Declared before the writer, and so destroyed after it: the writer uses the part's mesh
        // while this object is in place.
        CorvanCore::Utilities::TempTransformedStl placed(part, true);
        MExportToPLY writer(part->GetStl());
        if (writer.Export(file)) {
            m_written.push_back(file);
            m_wrotePartFiles = true;
        } else {
            m_errors.push_back(writer.GetError());
            // The loop goes on with the next part, so one failure does not cost the other files.
            g_partFileFailed = true;
            CorvanCore::LogUtilities::LogMultilineMessage(writer.GetError(), log4cxx::Level::ERROR_INT);
        }
        progress.Increment();
    }
}

// ---- the entry --------------------------------------------------------------------------

bool CanExportPlatform()
{
    CorvanCore::Database* db = TheDatabase();
    CorvanCore::DataSet* set = db ? db->GetActiveDataSet() : nullptr;
    if (!set || !MachineLayer::GetActiveMachine(db))
        return false;
    std::vector<CorvanCore::Part*> parts;
    return CorvanCore::CollectPartsOfDataSet(parts, set) > 0;
}

// An empty path opens the dialog, which supplies folder, project path and machine settings; a
// given path skips it and takes the settings from the platform's machine. Both ways then run the
// same operation.
ExportOutcome ExportActivePlatform(const std::wstring& path)
{
    CorvanCore::Database* db = TheDatabase();
    CorvanCore::DataSet* set = db ? db->GetActiveDataSet() : nullptr;
    MachineLayer::IMachine* machine = set ? MachineLayer::GetMachine(set) : nullptr;
    // Without a machine there are no export settings: nothing is written.
    if (!machine)
        return ExportOutcome::Failed;
    // The user's systems are items of the main data set, whichever platform is exported.
    if (Corvan::CountCoordinateSystems(db->GetMainDataSet()) > 0 && Ask(kCoordinateSystemsQuestion, MB_YESNO | MB_ICONQUESTION, IDYES) != IDYES)
        return ExportOutcome::Stopped;
    auto operation = std::make_unique<OperationExportPlatform>();
    OperationParameters& p = operation->GetParameters();
    p.dataSet = set;
    // The connector's data lives while this export runs; the dialog works on it.
    TalbrookDataHolder connector;
    if (UsesConnector(machine->GetMachineDefinition()))
        connector.InitialiseFrom(machine->GetMachineDefinition());
    // Set even when the machine uses no connector; the holder is then just not initialised.
    CurrentConnector() = &connector;
    // Declared after the connector, so it is destroyed first: on each return the pointer is
    // cleared before the object it points to goes.
    struct Unpublish {
        ~Unpublish() { CurrentConnector() = nullptr; }
    } unpublish;
    if (path.empty()) {
        CDlgExportPlatform dialog(machine->GetMachineDefinition(), AfxGetMainWnd());
        if (dialog.DoModal() != IDOK) {
            connector.Cancelled();
            return ExportOutcome::Stopped;
        }
        p.outputFolder = dialog.GetFolder();
        p.projectPath = dialog.GetPath();
        p.machine = dialog.GetMachine();
        // Only the dialog route fills these. With a given path they stay empty, and _PreOperation
        // checks the machine's single parameter file instead.
        p.supportParameterFiles = connector.SupportFiles();
    } else {
        p.machine = machine->GetMachineDefinition();
        std::wstring project = path;
        if (NormalizeProjectPath(project) && PreferenceValue<int32_t>(kWorkingFolders,
                                                                      L"show_advanced_options_every_file_dialog_export_platform", 0) == 1)
            SetPreferenceValue<std::wstring>(kWorkingFolders, L"export_platform_folder", FolderOf(project));
        p.outputFolder = FolderOf(project);
        const std::wstring folder = p.outputFolder;
        std::wstring title = project.substr(folder.size());
        if (const size_t dot = title.rfind(L'.'); dot != std::wstring::npos)
            title.erase(dot);
        if (title.empty()) {
            const std::time_t now = std::time(nullptr);
            std::tm local{};
            localtime_r(&now, &local);
            title = MachineTimeTitle(p.machine.GetName(), local).substr(0, 128);
        }
        p.projectPath = folder + title + kProjectExtension;
    }
    // File names are appended directly to the folder, so without the separator they would run into
    // its last part.
    if (p.outputFolder.empty() || !IsSeparator(p.outputFolder.back()))
        p.outputFolder += L'\\';
    std::error_code error;
    // The error is not looked at: the export goes on, and a folder that could not be made shows
    // when files are written to it.
    std::filesystem::create_directories(hvn::win::ToFsPath(p.outputFolder), error);
    // Registered before the run, so an export that is then stopped or fails is registered too.
    if (auto* chapter = dynamic_cast<CPreferencesRPExportPlatform*>(PreferenceChapter(L"Export/ExportPlatform")))
        chapter->RegisterBuild(std::time(nullptr));
    std::unique_ptr<CorvanCore::IOperation> owned = std::move(operation);
    // Without the reset a stop or failure of an earlier export would colour this one's outcome. If
    // one of three part files fails, the operation succeeds, the other two files stay and the
    // answer is Failed.
    g_stoppedByPerson = g_partFileFailed = false;
    // A platform with a part whose file is missing has not reached its folder.
    if (ExecuteOperation(owned))
        return g_partFileFailed ? ExportOutcome::Failed : ExportOutcome::Exported;
    return g_stoppedByPerson ? ExportOutcome::Stopped : ExportOutcome::Failed;
}

// Stopped and Failed both become false; a caller that must tell them apart uses
// ExportActivePlatform.
bool RunExportPlatform(const std::wstring& path)
{
    return ExportActivePlatform(path) == ExportOutcome::Exported;
}

void RegisterExportCommands()
{
    for (uint32_t id : {33093u, 38753u}) {
        DocumentHooks::ToolPageCommand& command = DocumentHooks::GetToolPageCommand(id);
        command.run = [] { RunExportPlatform(L""); };
        command.enabled = [] {
            CorvanCore::Database* db = TheDatabase();
            // The main data set is refused here only, not in ExportActivePlatform. Without an
            // active set the comparison may pass, but CanExportPlatform then says no.
            return db && db->GetActiveDataSet() != db->GetMainDataSet() && CanExportPlatform();
        };
    }
}

bool SavePlatformAsProject(CorvanCore::DataSet* set, const std::wstring& path)
{
    // Recorded only once written: a failed save leaves no claim in the histories.
    if (!set || !SavePlatformFile(set, path))
        return false;
    // The path goes into the platform's history and into that of each part on it.
    std::vector<CorvanCore::Part*> parts;
    CorvanCore::CollectPartsOfDataSet(parts, set);
    CorvanCore::HistoryUtilities::RecordPlatformEventForDataSets(path, {set});
    CorvanCore::HistoryUtilities::RecordOperationEventForParts(path, parts);
    return true;
}

} // namespace ExportPlatform
