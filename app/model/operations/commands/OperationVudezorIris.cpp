/*
 * Creates the operation with its own machine definition and registers the undo states for parts,
 * unique parts and data sets, each with its aspect constant from the header.
 */
#include "model/operations/commands/OperationVudezorIris.h"

#include "model/scene/core/UndoPersist.h"

OperationVudezorIris::OperationVudezorIris() : OperationUndoFile(0), machine(std::make_unique<MSAXMachine>())
{
    CorvanCore::UndoStateInfo& infos = GetUndoStateInfo();
    infos.Add(new CorvanCore::UndoStateInfoPart(kPartAspects));
    infos.Add(new CorvanCore::UndoStateInfoUniquePart(kUniquePartAspects));
    infos.Add(new CorvanCore::UndoStateInfoDataSet(kDataSetAspects));
}

OperationVudezorIris::~OperationVudezorIris() = default;
