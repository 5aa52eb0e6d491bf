#pragma once
// The operations of the assemblies page: building, restructuring, splitting, merging and
// dissolving assemblies and moving their items between assemblies, parts and data sets.
// Each saves every part of every data set with both data sets, so one undo step brings
// back whatever parts it made, changed or removed.
#include <cstdint>
#include <string>

#include "model/operations/assemblies/AssemblyHelpers.h"
#include "model/operations/undo/OperationTemplates.h"

namespace Operations {

struct OperationAssemblyParameters {
    // Receives new parts (the active data set).
    CorvanCore::DataSet* dataSet = nullptr;
    AssemblySelection items;
    CorvanCore::Part* targetPart = nullptr;
    ComponentReference targetComponent;
};

// Kind 10007, a recovery point, never merged.
class OperationAssemblyBase : public CorvanCore::OperationUndoFileBase<OperationAssemblyParameters> {
public:
    static constexpr int32_t KIND = 10007;
    OperationAssemblyBase();
    bool SaveState(bool before) override;
};

#define CORVAN_ASSEMBLY_OPERATION(Name)                                                                                \
    class Name : public OperationAssemblyBase {                                                                        \
    public:                                                                                                            \
        Name();                                                                                                        \
        bool _DoOperation() override;                                                                                  \
    };
CORVAN_ASSEMBLY_OPERATION(OperationAssemblyCreate)
CORVAN_ASSEMBLY_OPERATION(OperationAssemblyExplodeShells)
CORVAN_ASSEMBLY_OPERATION(OperationAssemblyFlatten)
CORVAN_ASSEMBLY_OPERATION(OperationAssemblyMerge)
CORVAN_ASSEMBLY_OPERATION(OperationAssemblyMoveToDataSet)
CORVAN_ASSEMBLY_OPERATION(OperationAssemblyMoveToPart)
CORVAN_ASSEMBLY_OPERATION(OperationAssemblyMoveToComponent)
CORVAN_ASSEMBLY_OPERATION(OperationAssemblyUnload)
#undef CORVAN_ASSEMBLY_OPERATION

// The procedures the operations run on the working list of the selection.
void CreateAssembly(CorvanCore::DataSet* dataSet, const AssemblySelection& items);
void MoveItemsToComponent(const ComponentReference& target, CorvanCore::DataSet* dataSet,
                          const AssemblySelection& items);
void MoveItemsToPart(CorvanCore::Part* targetPart, CorvanCore::DataSet* dataSet, const AssemblySelection& items);
void FlattenAssemblyItems(const AssemblySelection& items, CorvanCore::DataSet* dataSet);
void ExplodeShells(const AssemblySelection& items);
void UnloadAssemblyItems(CorvanCore::DataSet* dataSet, const AssemblySelection& items);
void MergeAssemblyItems(CorvanCore::DataSet* dataSet, const AssemblySelection& items);
void MoveComponentsToDataSet(CorvanCore::DataSet* dataSet, const AssemblySelection& items);
// "part { a; b;  }; " per entry, for the log.
std::wstring DescribeAssemblyItems(const AssemblySelection& items);

} // namespace Operations
