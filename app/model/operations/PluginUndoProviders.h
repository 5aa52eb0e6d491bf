#pragma once
// The plug-in undo providers the operation manager installs: the supports' and the Z
// compensation's sections at the end of every undo file. Their data come with the support
// model and the Z compensation; until then each section is empty.
#include "model/operations/undo/Operation.h"

namespace SupportGeneration {
class SupportUndoProvider : public CorvanCore::IPluginUndoProvider {
public:
    void SaveUndo(CorvanCore::UndoStreamOut&, const CorvanCore::UndoStateInfo&, const CorvanCore::UndoScope&) override {}
    void RestoreUndo(CorvanCore::UndoStreamIn&, const CorvanCore::UndoStateInfo&) override {}
};
} // namespace SupportGeneration

namespace ZCompensation {
class ZCompensateUndoProvider : public CorvanCore::IPluginUndoProvider {
public:
    void SaveUndo(CorvanCore::UndoStreamOut&, const CorvanCore::UndoStateInfo&, const CorvanCore::UndoScope&) override {}
    void RestoreUndo(CorvanCore::UndoStreamIn&, const CorvanCore::UndoStateInfo&) override {}
};
} // namespace ZCompensation
