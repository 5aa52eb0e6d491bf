#pragma once
// Changes without an operation class still become undo steps: before the command changes
// anything it opens an undoable-action scope with an operation-kind code, which records the
// before-state of a generic undo operation of that kind with the operation manager and
// opens the action's log scope. The command's own code is the main step.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "model/operations/undo/LogUtilities.h"
#include "model/operations/undo/Operation.h"

namespace CorvanCore {

class IDataItem;
class Part;

// 7 and 32: add-parts operation; 9: unload; 1001-1022 and 10121: tooling; any other kind:
// the kind-driven undo-file operation.
std::unique_ptr<IOperation> CreateUndoOperationForKind(int32_t kind);

// Records the before-state of a generic operation of the kind and begins the scope's log
// for it; kind 0 does nothing. The entry lives only when the manager recorded it.
void RegisterUndoableAction(int32_t kind, LogUtilities::ScopedLogOperation& scope);
// The items join the undo scope of an undo-file operation first (only kind 6 saves it).
void RegisterUndoableAction(int32_t kind, LogUtilities::ScopedLogOperation& scope,
                            const std::vector<IDataItem*>& items);
void RegisterUndoableActionForParts(int32_t kind, LogUtilities::ScopedLogOperation& scope,
                                    const std::vector<Part*>& parts);

// The scope of an undoable action: a log scope in execution mode that registers the action
// when it is made. Its end closes the log ("Finished" while still open); the after-state
// is written only when the step is first undone.
class UndoableActionScope : public LogUtilities::ScopedLogOperation {
public:
    explicit UndoableActionScope(int32_t kind);
    UndoableActionScope(int32_t kind, const std::vector<IDataItem*>& items);

    // The action changed nothing after all: the log ends "Failed" and the step the scope
    // recorded is taken back while it is still the newest, so no undo restores nothing.
    void EndUnchanged();
};

namespace OperationFake {
// At trace level of the current log manager's logger: "... " and the text.
void LogExtendedInfo(const std::wstring& text);
} // namespace OperationFake

} // namespace CorvanCore
