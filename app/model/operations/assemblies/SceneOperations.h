#pragma once
// Document-level operations: making another data set (scene) the active one, and turning
// assembly parts into regular parts, both undoable.
#include <cstdint>
#include <functional>
#include <vector>

#include "model/operations/assemblies/AssemblyOperations.h"
#include "model/operations/undo/OperationTemplates.h"

namespace CorvanCore {
class DataSet;
class IDataItem;
class Part;
} // namespace CorvanCore

namespace Operations {

struct OperationActivateSceneParams {
    CorvanCore::DataSet* dataSet = nullptr; // not owned
};

// Kind 10002. Looking at another scene changes nothing a person would take back: it records
// no undo step (so Ctrl+Z after a tab click undoes the last change, and what could be
// redone stays), but it is logged and its listeners hear of it as any operation.
class OperationActivateScene : public CorvanCore::OperationUndoFileBase<OperationActivateSceneParams> {
public:
    static constexpr int32_t KIND = 10002;
    OperationActivateScene();
    bool _DoOperation() override;
    CorvanCore::IUndoProvider* GetUndoProvider() override { return nullptr; }
};

// Activates the data set through the global operation manager.
bool ActivateScene(CorvanCore::DataSet* set);

// The conversions, the assembly helpers' unless a tool installs others.
struct AssemblyConversionServices {
    // Each component of each mesh's assembly first, then the mesh's assembly goes.
    std::function<bool(const std::vector<CorvanCore::Part*>&)> convertWithComponents;
    // The mesh's assembly goes.
    std::function<bool(const std::vector<CorvanCore::Part*>&)> convertPlain;
};
AssemblyConversionServices& GetAssemblyConversionServices();

// The parts of its undo scope, typed assemblies and the others apart, through the services.
class OperationAssemblyConvertToRegular : public OperationAssemblyBase {
public:
    OperationAssemblyConvertToRegular();
    bool _DoOperation() override;
};

// Converts the given items' parts through the global operation manager.
bool ConvertAssembliesToRegular(const std::vector<CorvanCore::IDataItem*>& items,
                                const OperationAssemblyParameters& parameters);
// The assembly members into plain parts as one undoable step, for the active data set.
bool ConvertAssemblyPartsToRegular(const std::vector<CorvanCore::Part*>& parts);

} // namespace Operations
