#pragma once
// The platform export: the active platform checked, given a base-plate box, merged, saved
// as a project and written part by part as PLY files, as its machine's export settings say.
// One operation of kind 5 over the platform; it keeps an undo step only when it wrote part
// files (the box and the merge have steps of their own).
#include <cstdint>
#include <ctime>
#include <string>
#include <utility>
#include <vector>

#include "machines/MSAXMachine.h"
#include "model/operations/undo/OperationTemplates.h"

namespace CorvanCore {
class DataSet;
class Part;
} // namespace CorvanCore

namespace ExportPlatform {

constexpr int32_t kKind = 5;
// Questions and status texts of the run.
constexpr unsigned kCoordinateSystemsQuestion = 38108, kInvalidParametersQuestion = 37590,
                   kOverwriteQuestion = 34896, kSupportFilesExistQuestion = 34832, kWritingStatus = 34976,
                   kWriteFailed = 34977, kNoMachine = 34978;
// The preference chapter of the user's folders: the export folder, the support program's.
constexpr const wchar_t* kWorkingFolders = L"General/Working_Folders";
// What the export writes its project as.
constexpr const wchar_t* kProjectExtension = L".corvan";
constexpr const wchar_t* kUntitled = L"Untitled";
// Full paths are limited to this many UTF-16 units (the terminating zero of 260 aside).
constexpr size_t kMaxPath = 259;

struct OperationParameters {
    MSAXMachine machine;
    // Ends with a separator.
    std::wstring outputFolder;
    std::wstring projectPath;
    CorvanCore::DataSet* dataSet = nullptr;
    std::vector<CorvanCore::Part*> parts;
    // From the machine connector: each part whose profile names a support parameter file
    // (a plain name, validated when the dialog was confirmed), with that file.
    std::vector<std::pair<const CorvanCore::Part*, std::wstring>> supportParameterFiles;
};

// The support file a part is expected to have: the template's text before its first "*",
// the part name, the text after the "*" up to the template's last "." (the template's own
// extension dropped). Without a "*" the name leads; a "." before the "*" leaves only what
// stands before the "*" and the name.
std::wstring ExpandPartFileTemplate(const std::wstring& pattern, const std::wstring& partName);

// A path the export can save to: "Untitled" as title when it has none, the project
// extension; unchanged (false) when the result would be longer than kMaxPath.
bool NormalizeProjectPath(std::wstring& path);
// The folder part of a path, with its trailing separator.
std::wstring FolderOf(const std::wstring& path);
// A title that says which machine exported when: "Mx_15_12_2026__20_35_10".
std::wstring MachineTimeTitle(const std::wstring& machineName, const std::tm& local);

// The base-plate box under parts spanning `low`..`high` (internal units): widened by the
// offset on each side in X and Y, from the platform's Z up by the height.
struct Box {
    int64_t low[3];
    int64_t high[3];
};
Box BasePlateBox(const int64_t low[3], const int64_t high[3], int32_t offset, int32_t height, int32_t platformZ);

// The platform saved as a project at the path; once written, its history and the history of
// each of its parts' meshes record the save with the path. False (nothing recorded) when the
// file could not be written.
bool SavePlatformAsProject(CorvanCore::DataSet* set, const std::wstring& path);

// The question the run asks; unattended runs log its text and take the given answer.
int Ask(unsigned textId, unsigned style, int unattendedAnswer);

// Validates the support program's parameter file: 0 no file, 1 older, 2 valid, 3 newer,
// -1 when the program did not run or left no readable answer.
int ValidatePylonixParameters(const std::wstring& parameterFile);

class OperationExportPlatform : public CorvanCore::OperationUndoFile<OperationParameters> {
public:
    OperationExportPlatform() : CorvanCore::OperationUndoFile<OperationParameters>(kKind) {}
    bool _PreOperation() override;
    bool _DoOperation() override;
    // Only an export that wrote part files keeps its step; the others changed no part.
    bool IsDiscardedAfterExecute() override { return !m_wrotePartFiles; }
    // Files already written stay written; an export that stopped has nothing to take back.
    bool OnExecuteFailed() override;

    // The part files written and those that failed (with the writer's reason).
    const std::vector<std::wstring>& GetWrittenFiles() const { return m_written; }
    const std::vector<std::wstring>& GetErrors() const { return m_errors; }

private:
    bool SupportFilesExist() const;
    void AddBasePlate();
    void MergeAllParts();
    void WritePartFiles();

    bool m_wrotePartFiles = false;
    std::vector<std::wstring> m_written;
    std::vector<std::wstring> m_errors;
};

// True when the active platform has a machine and something to export.
bool CanExportPlatform();
// How an export of the platform ended: written, stopped by the person (a question answered
// No, the dialog or the progress window cancelled) or failed (also when one part's file could
// not be written while the others were).
enum class ExportOutcome { Exported, Stopped, Failed };
// The export of the active platform; an empty path shows the dialog, any other path is the
// project to write (a folder ending in a separator gets "Untitled").
ExportOutcome ExportActivePlatform(const std::wstring& path);
// The same, true only when it exported.
bool RunExportPlatform(const std::wstring& path);
// Binds the document's export commands (33093, 38753) to the export.
void RegisterExportCommands();

} // namespace ExportPlatform
