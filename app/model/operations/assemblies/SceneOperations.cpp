/*
 * Wraps scene activation and the conversion of assembly parts in operations that run through the
 * operation manager. The free functions build an operation, fill in its parameters or undo scope
 * and hand it over; the manager then calls back into _DoOperation. Conversion splits the scope's
 * parts by assembly type name and sends each list to a replaceable service, whose defaults are the
 * assembly helpers.
 */
#include "model/operations/assemblies/SceneOperations.h"

#include <memory>

#include "common/strings/LoadResourceText.h"
#include "model/operations/manager/ContractValidators.h"
#include "model/operations/manager/OperationManager.h"
#include "model/operations/commands/MarkingOperations.h"
#include "model/operations/undo/OperationKinds.h"
#include "model/scene/parts/Part.h"

using namespace CorvanCore;

namespace Operations {

OperationActivateScene::OperationActivateScene() : OperationUndoFileBase<OperationActivateSceneParams>(KIND)
{
    SetName(LoadResourceText(35470));
}

bool OperationActivateScene::_DoOperation()
{
    Application* app = Application::Instance();
    Database* db = app ? app->GetDatabase() : nullptr;
    if (!db)
        return false;
    // The data set is held by plain pointer, so it has to be alive when the operation runs.
    db->ActivateDataSet(m_parameters.dataSet);
    return true;
}

bool ActivateScene(DataSet* set)
{
    auto op = std::make_unique<OperationActivateScene>();
    op->GetParameters().dataSet = set;
    // ExecuteOperation takes a unique_ptr to the interface, so ownership passes to one of that
    // type once the parameters are set.
    std::unique_ptr<IOperation> owned(op.release());
    return ExecuteOperation(owned);
}

AssemblyConversionServices& GetAssemblyConversionServices()
{
    // Built on first use and shared by the whole program, so a service assigned through the
    // returned reference stays in force for later conversions.
    static AssemblyConversionServices services{
        [](const std::vector<Part*>& parts) {
            ConvertUntypedAssembliesToRegular(parts);
            return true;
        },
        [](const std::vector<Part*>& parts) {
            ConvertTypedAssembliesToRegular(parts);
            return true;
        }};
    return services;
}

OperationAssemblyConvertToRegular::OperationAssemblyConvertToRegular()
{
    SetName(LoadResourceText(2165));
}

bool OperationAssemblyConvertToRegular::_DoOperation()
{
    std::vector<Part*> parts, withComponents, plain;
    CollectPartsOfUndoSet(parts, m_undoScope);
    // The parts are sorted before either conversion runs, so a conversion that changes a type name
    // cannot put a part in both lists. An empty type name selects the conversion that also handles
    // components.
    for (Part* p : parts)
        (GetAssemblyTypeName(p).empty() ? withComponents : plain).push_back(p);
    AssemblyConversionServices& services = GetAssemblyConversionServices();
    // Calling an empty std::function throws, so a service that has been cleared is skipped.
    if (!withComponents.empty() && services.convertWithComponents)
        services.convertWithComponents(withComponents);
    if (!plain.empty() && services.convertPlain)
        services.convertPlain(plain);
    return true;
}

bool ConvertAssembliesToRegular(const std::vector<IDataItem*>& items, const OperationAssemblyParameters& parameters)
{
    auto op = std::make_unique<OperationAssemblyConvertToRegular>();
    for (IDataItem* item : items)
        if (item)
            op->AddToUndoScope(item);
    op->GetParameters() = parameters;
    std::unique_ptr<IOperation> owned(op.release());
    return ExecuteOperation(owned);
}

bool ConvertAssemblyPartsToRegular(const std::vector<Part*>& parts)
{
    OperationAssemblyParameters parameters;
    Application* app = Application::Instance();
    parameters.dataSet = app && app->GetDatabase() ? app->GetDatabase()->GetActiveDataSet() : nullptr;
    // The list is copied because a vector of Part pointers does not convert to a vector of
    // IDataItem pointers, though each pointer does.
    return ConvertAssembliesToRegular(std::vector<IDataItem*>(parts.begin(), parts.end()), parameters);
}

} // namespace Operations
