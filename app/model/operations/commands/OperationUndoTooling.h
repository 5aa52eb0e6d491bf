#pragma once
// The undo operation of the mould-tooling actions (kinds 1001-1022 and 10121). The tooling
// module changes its data inside ad-hoc undoable actions; for these kinds the action's undo
// files hold the tooled part's tooling state instead of model items: before the action, and
// before its first undo, the state goes into the file; undo and redo read it back.
//
// The model knows nothing of the tooling data: the tooling module fills the hooks at
// start-up (which part is tooled, writing and reading its state, showing a restored state).
// Without hooks, or without a tooled part, saving and restoring fail and change nothing.
#include <cstdint>
#include <functional>

#include "model/operations/undo/OperationTemplates.h"

class MFile;

namespace CorvanCore {
class Part;
}

// What one tooling undo file holds of the tooled part's tooling.
enum class ToolingUndoRecord : uint8_t {
    CavityFields, // the drafted cavity fields of the halves asked for
    Tree, // the whole tooling tree with its current parting surface
    CurrentSurface, // which parting surface is current
    BorderPoints, // the parting lines' points: positions, heights, kinds
};

struct ToolingUndoHooks {
    // The part the document's tooling works on (kinds 1001-1006); null when none.
    std::function<CorvanCore::Part*()> documentTooling;
    // The part of the other kinds: the first selected part of the active data set that has
    // tooling data; null when none.
    std::function<CorvanCore::Part*()> selectedTooling;
    // The record into the file; `lower` and `upper` choose the cavity fields. False when a
    // write failed or the part has no tooling data.
    std::function<bool(MFile&, CorvanCore::Part&, ToolingUndoRecord, bool lower, bool upper)> write;
    // The record back into the part's tooling; nothing changes when it fails.
    std::function<bool(MFile&, CorvanCore::Part&, ToolingUndoRecord)> read;
    // After a record came back: whatever shows the tooling shows the restored state.
    std::function<void(CorvanCore::Part&, ToolingUndoRecord)> restored;
};
ToolingUndoHooks& GetToolingUndoHooks();

class OperationUndoTooling : public CorvanCore::OperationUndoFile<CorvanCore::ParametersDummy> {
public:
    explicit OperationUndoTooling(int32_t kind);

    void GetName(std::wstring& name) override;
    bool IsMergeable() override { return m_kind >= 1007 && m_kind <= 1011; }
    bool SaveState(bool before) override;
    bool RestoreState(bool before) override;

    // The undo reference of the part whose tooling was saved or restored last (0 before).
    int32_t GetToolingField() const { return m_toolingField; }
    void SetToolingField(int32_t value) { m_toolingField = value; }
    // That part while it lives in the model, else null.
    CorvanCore::Part* GetToolingPart() const;

    static bool IsToolingKind(int32_t kind) { return (kind >= 1001 && kind <= 1022) || kind == 10121; }
    // The caption's text id; 36121 for a kind outside the tooling's.
    static uint32_t CaptionId(int32_t kind);
    // What the kind's undo files hold, and for the cavity fields which halves.
    static ToolingUndoRecord RecordOf(int32_t kind);
    static void CavityHalvesOf(int32_t kind, bool& lower, bool& upper);

private:
    // The part saved before, while it lives; otherwise the one the kind's hook names.
    CorvanCore::Part* FindPart() const;

    int32_t m_toolingField = 0;
};
