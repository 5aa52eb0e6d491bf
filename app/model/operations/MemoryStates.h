#pragma once
// Meshes brought into the storage state a command needs (standard: the whole mesh in
// memory), after asking the user when the preference says so, as one undoable operation.
#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "model/operations/undo/OperationTemplates.h"

namespace CorvanCore {

class Part;

// Kind 2001; keeps its undo data itself: each part's former state.
class OperationMemoryStateSwitch : public Operation<IUndoProviderImpl<1>, ParametersDummy> {
public:
    explicit OperationMemoryStateSwitch(int32_t targetState);

    // Parts already in the target state are skipped.
    void AddPart(Part* part);
    size_t CountParts() const { return m_parts.size(); }

    void GetName(std::wstring& name) override;
    bool _DoOperation() override;
    bool RestoreStateBefore() override;
    bool RestoreStateAfter() override;

private:
    bool SwitchAll(bool back);

    int32_t m_targetState;
    // By reference: a part released meanwhile is skipped.
    std::vector<std::pair<UndoReference, int32_t>> m_parts;
};

// The question before a conversion: true when the user agreed. The application installs
// its own (with a never-ask-again box); an empty function returns to a plain Yes/No box.
void SetMemoryStateQuestion(std::function<bool(const std::wstring& message)> question);
bool AskMemoryStateConversion(const std::wstring& message);

// Executes the switch for the parts through the operation manager; the manager's result.
bool SwitchPartsMemoryState(const std::vector<Part*>& parts, int32_t state);
// True when every part's mesh is in standard storage, or after the user agreed (when asked
// and the preference "Import/STL"/"ask_mem_state_conversions" is on) and the switch ran.
bool EnsurePartsInMemory(const std::vector<Part*>& parts, bool ask);

} // namespace CorvanCore
