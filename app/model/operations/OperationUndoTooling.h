#pragma once
// The undo operation of the mould-tooling actions (kinds 1001-1022 and 10121), as far as
// the undo factory needs it: a kind-driven undo-file operation with the tooling's own
// 32-bit field (0 at creation), mergeable for kinds 1007-1011. The tooling data it saves
// come with the tooling module, through a plug-in undo provider.
#include <cstdint>

#include "model/operations/undo/OperationTemplates.h"

class OperationUndoTooling : public CorvanCore::OperationUndoFile<CorvanCore::ParametersDummy> {
public:
    explicit OperationUndoTooling(int32_t kind);

    bool IsMergeable() override { return m_kind >= 1007 && m_kind <= 1011; }
    int32_t GetToolingField() const { return m_toolingField; }
    void SetToolingField(int32_t value) { m_toolingField = value; }

    static bool IsToolingKind(int32_t kind) { return (kind >= 1001 && kind <= 1022) || kind == 10121; }

private:
    int32_t m_toolingField = 0;
};
