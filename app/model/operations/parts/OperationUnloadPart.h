#pragma once
// Unloading: the selected parts leave the active data set as one undoable step of kind 9,
// after each changed part was offered for saving to its file and each unsaved support for
// saving to a ".sup" file beside it. The removal itself (`OperationUndoFileRemoveParts`)
// also serves other commands that fill its item list.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "model/operations/undo/OperationTemplates.h"

namespace CorvanCore {

class IDataItem;
class Part;

struct OperationUndoFileRemovePartsParams {
    static constexpr int32_t KIND = 9;
    bool skipPartQuestions = false;
    bool skipSupportQuestions = false;
};

class OperationUndoFileRemoveParts : public OperationUndoFile<OperationUndoFileRemovePartsParams> {
public:
    OperationUndoFileRemoveParts();
    std::vector<IDataItem*>& GetItems() { return m_items; }
    // Every listed item leaves the model (kept for undo while undo is on); when the main
    // data set is left without parts, what belongs to a loaded scene is put away too.
    bool _DoOperation() override;

protected:
    std::vector<IDataItem*> m_items;
};

} // namespace CorvanCore

// What unloading asks of the interface and of later subsystems; without a slot the step is
// skipped (no question: the part is not saved, no unsaved support).
struct UnloadServices {
    // The question about one part with the message and the part's file: 0 save, 1 do not
    // save, 2 do not save and stop asking this question, 3 cancel.
    std::function<int(uint32_t message, const std::wstring& path)> ask;
    // A plain message (information or error icon) about the part's file.
    std::function<void(uint32_t message, const std::wstring& path)> tell;
    // Writes the part to its file; false when that failed.
    std::function<bool(CorvanCore::Part*, const std::wstring& path)> savePart;
    std::function<bool(CorvanCore::Part*)> hasUnsavedSupport;
    // Writes the mesh's supports to the file and marks them saved; false with the failure's
    // error number (29: the disk is full).
    std::function<bool(CorvanCore::Part*, const std::wstring& path, uint32_t& error)> saveSupport;
    // A file for the supports of a part that came from no file; empty when declined.
    std::function<std::wstring(CorvanCore::Part*)> chooseSupportPath;
    std::function<void()> refreshPartList;
    // The main data set has no parts left: tool windows, measurements, the new-project flag.
    std::function<void()> sceneEmptied;
    // The document is marked modified and refreshed.
    std::function<void()> documentModified;
};
UnloadServices& GetUnloadServices();

class OperationUnloadPart : public CorvanCore::OperationUndoFileRemoveParts {
public:
    static constexpr uint32_t kSavePart = 34845, kSaveSupport = 34846, kUnloadWithoutSupport = 34947,
                              kSupportNotWritten = 563, kPartNotSaved = 40230;
    enum Answer : int { kSave = 0, kDoNotSave = 1, kNoToAll = 2, kCancel = 3 };

    OperationUnloadPart() = default;
    // The questions; every part they accept joins the item list.
    bool _PreOperation() override;

    // The part's file as loaded ("folder\name.ext"); empty when it came from none.
    static std::wstring PartFilePath(const CorvanCore::Part& part);
    // The path with its extension replaced by ".sup".
    static std::wstring SupportFilePath(const std::wstring& partPath);
    // Its file reports changes, or (in the main data set) it was moved from where its mesh
    // was loaded.
    static bool IsPartChanged(CorvanCore::Part& part, bool inMainDataSet);
};
