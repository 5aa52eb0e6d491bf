/*
 * Rescales the meshes of the chosen parts between millimetres and inches, and converts single
 * lengths and box coordinates for callers. ConvertSelectedPartsUnits puts the selected parts into
 * the undo scope; _PreOperation validates that scope, and _DoOperation collects its parts from it.
 */
#include "model/operations/parts/OperationUnitConversion.h"

#include <vector>

#include "common/MInternalUnits.h"
#include "kernel/mesh/core/MStlBase.h"
#include "kernel/mesh/core/MStlBaseProperties.h"
#include "model/operations/commands/MarkingOperations.h"
#include "model/operations/manager/OperationManager.h"
#include "model/operations/parts/PartCollection.h"
#include "model/operations/parts/PartOperationServices.h"
#include "model/scene/database/History.h"
#include "model/scene/parts/Part.h"
#include "model/scene/parts/PartUtilities.h"

using namespace CorvanCore;

bool OperationUnitConversion::_PreOperation()
{
    SetContractRequiresNoSupport(m_contract, true);
    SetContractRequiresStdMode(m_contract, true);
    return ValidateOperationContract(m_contract, CollectDataItemsOfUndoScope(m_undoScope));
}

bool OperationUnitConversion::_DoOperation()
{
    const PartOperationServices& services = GetPartOperationServices();
    const bool toInches = m_parameters.conversion == 1;
    // Any conversion value but 1 multiplies by 25.4. With 1, a length of 254 becomes about 10;
    // otherwise 10 becomes 254.
    const float factor = toInches ? 0.03937008f : 25.4f;
    std::vector<Part*> selected, parts;
    CollectPartsOfUndoSet(selected, m_undoScope);
    ResolveSharedMeshes(parts, selected);
    // The loop below scales one mesh per part, so two parts left with the same mesh would scale it
    // twice, by 25.4 x 25.4 = 645.16.
    KeepOnePartPerMesh(parts);
    if (parts.empty())
        return false;

    const int32_t origin[3] = {0, 0, 0};
    for (Part* part : parts) {
        MStlBase* mesh = part->GetStl();
        if (!mesh)
            continue;
        HistoryUtilities::ScopedOperationEvent event(mesh, toInches ? 64 : 63);
        // About the mesh's own origin: the placement keeps the part's offset in the scene.
        mesh->Scale(factor, factor, factor, origin);
        mesh->OnUpdateData(true);
        mesh->OnGeometryChanged(true);
        // The scaling is uniform, so all factors of the record get the same value.
        if (services.updateMeasurements) {
            MeasurementUpdateRecord record;
            for (double& f : record.factors)
                f = factor;
            services.updateMeasurements(42, part, part->GetDataSet(), record);
        }
    }
    // Once the meshes are scaled: the quotation measures its part again.
    if (services.invalidateQuotation)
        services.invalidateQuotation();
    PostDocumentNotification(11, nullptr);
    RedrawAllViews();
    return true;
}

namespace CorvanCore {

bool ConvertSelectedPartsUnits(int32_t conversion)
{
    Application* app = Application::Instance();
    Database* db = app ? app->GetDatabase() : nullptr;
    if (!db)
        return false;
    auto operation = std::make_unique<OperationUnitConversion>();
    std::vector<Part*> selected;
    CollectSelectedPartsOfDataSet(selected, db->GetActiveDataSet());
    for (Part* part : selected)
        operation->AddToUndoScope(part);
    operation->GetParameters().conversion = conversion;
    // ExecuteOperation works on a pointer to the base type, so ownership is handed over only after
    // the scope and the conversion, which need the concrete type, are set.
    std::unique_ptr<IOperation> owned(operation.release());
    return ExecuteOperation(owned);
}

double ConvertLengthToUnit(double value, int32_t unit)
{
    // Unit 0 returns the value as it is, and an unknown unit gives 0.0. If MInternalUnits::Get()
    // were 1000, 50800 would give 50.8 for unit 2 and 2 for unit 3.
    switch (unit) {
    case 0:
        return value;
    case 1:
        return value / StdBase::MInternalUnits::GetUserUnits();
    case 2:
        return value / StdBase::MInternalUnits::Get();
    case 3:
        return value / (StdBase::MInternalUnits::Get() * 25.4);
    default:
        return 0.0;
    }
}

double GetMeshBoxCoordinate(MStlBase& mesh, int index, int32_t unit, bool secondBox)
{
    // The box holds six values. An index outside 0 to 5 gives 0.0, which a caller cannot tell from
    // a real coordinate of zero.
    if (index < 0 || index > 5)
        return 0.0;
    MStlBaseProperties& properties = mesh.GetProperties();
    // Must come before the read, or the box could still describe the mesh as it was before an
    // edit.
    properties.UpdateBoundingBox(false);
    const int32_t value = secondBox ? properties.extendedBox[index] : properties.box[index];
    return ConvertLengthToUnit(double(value), unit);
}

} // namespace CorvanCore
