#pragma once
// The import of files as new parts, as one undo step: meshes, part containers and projects,
// each by its own reader, in order; any other file is a CAD file for the outside converter.
// The File menu's import asks for the files in an open dialog; other callers (clipboard,
// drop) hand them in. Files of the application modules (tooling work, quotation data) are
// not imported here; their modules open them.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "model/operations/undo/OperationTemplates.h"

class CCorvanDoc;
class StlUnitsSizeChecker;
namespace CorvanCore {
class Database;
}
namespace Confirmers {
struct OversizedPartState;
}

// ".mtl" and ".ruv" in the normal mode 0, ".mte" and ".mts" in modes 0 and 6.
bool IsModuleFile(const std::wstring& path, int32_t applicationMode);

namespace Import {
// Whether the file carries history milestones (which an import does not bring along): the
// slot when one is set (tests), else the reader of project and part files.
bool ContainsHistory(const std::wstring& path);
std::function<bool(const std::wstring& path)>& ContainsHistorySlot();
// Keeps the files an import may open: while history is not recorded, files with history
// stay only when the user says OK to the one warning for all of them.
void FilterFilesWithHistory(std::vector<std::wstring>& files);
// The same for one file about to be opened: false when the user dropped it.
bool ConfirmFileForImport(const std::wstring& path);
} // namespace Import

// Told once per file after its reader returned.
class IPartsLoadedCallback {
public:
    virtual ~IPartsLoadedCallback() = default;
    virtual void OnPartsLoaded(const std::wstring& file, bool success) = 0;
};

struct ParametersImport {
    std::vector<std::wstring> files;
    IPartsLoadedCallback* partsLoadedCallback = nullptr;
    // The caller filled `files`: no dialog.
    bool filesGiven = false;
    // 1 to the platform's reference point, 2 nesting, 3 rows, anything else stays.
    int32_t placementMode = 0;
    // The mesh storage kind handed to the readers (-1: the preference).
    int32_t readerOption = 1;
    bool preferenceCopy = true;
    // Read the ".ucs" side file of a mesh.
    bool meshReaderFlag = true;
    // The active data set takes the parts; false the main one.
    bool intoActiveDataSet = true;
    bool projectFlag = false;
    bool deselectExisting = true;
    // The caller asked the history question already (the drop asks once for all it drops).
    bool historyFiltered = false;
    // The files are the design link's exchange mesh: one the program has not written yet is
    // said so before anything is recorded.
    bool designLink = false;
};

class OperationImport : public CorvanCore::OperationUndoFileToAddParts<ParametersImport> {
public:
    static constexpr int32_t kKind = 1046;

    // The File menu's import: the open dialog asks for the files.
    explicit OperationImport(CCorvanDoc& document, int32_t kind = kKind);
    // Files the caller chose; no dialog.
    OperationImport(CCorvanDoc& document, std::vector<std::wstring> files);
    ~OperationImport() override;

    // The dialog (unless given), the names trimmed, the history question; false, with
    // nothing changed, when the user cancels or no file is left.
    bool _PreOperation() override;
    // Every file by its reader, then selection, placement and notifications. True: a file
    // that failed was reported and the others still count.
    bool _DoOperation() override;

    // An import that brought nothing leaves no undo step.
    bool IsDiscardedAfterExecute() override { return !m_itemsAdded; }

    const std::vector<std::wstring>& GetFiles() const { return m_parameters.files; }
    bool IsCancelled() const { return m_cancelled; }
    const std::wstring& GetFilter() const { return m_filter; }
    // Files whose reader succeeded in the last main step.
    size_t GetReadCount() const { return m_readCount; }
    CCorvanDoc& GetDocument() const { return m_document; }

private:
    bool ChooseFiles();
    void FilterHistoryFiles();
    bool ReadFile(const std::wstring& file, StlUnitsSizeChecker* units, Confirmers::OversizedPartState& oversized);

    CCorvanDoc& m_document;
    std::wstring m_filter;
    bool m_cancelled = false;
    size_t m_readCount = 0;
    bool m_itemsAdded = false;
};

// A CAD file's bodies as parts of the database's active data set (its main one when none is
// active), converted with the converter's default batch options, no dialog shown and no undo
// step made: the number of parts, 0 when the file could not be converted.
size_t ImportCadSynchronously(const std::wstring& file, CorvanCore::Database& db);

// Runs an import through the operation manager; true when it ran to its end.
bool RunImport(std::unique_ptr<OperationImport> operation);

// Whether a path names a project or part-list file (the two project extensions).
bool IsProjectFileName(const std::wstring& path);

// The last filter index chosen in the import dialog during this run (1-based).
uint32_t& RememberedImportFilterIndex();

// Moves the selected parts of the data set side by side along +x from the row start, each
// standing on the platform at its reference y and z; a part that would pass the platform's
// maximum x (unless it is the first) opens a new row behind the deepest part of the row
// and keeps its x.
void ArrangeSelectedPartsInRows(CorvanCore::DataSet& set, int64_t rowStart, const int32_t reference[3],
                                int64_t platformMaxX, int64_t gap);
