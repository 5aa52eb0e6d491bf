/*
 * Replaces a part by one new part per triangle colour. The command gathers the selected parts into
 * an operation's undo scope and executes it; the splitting itself is reached through the service
 * slot that the install call fills. There a divider groups each mesh's triangles by colour, every
 * group is copied into a mesh of its own, and the source part is removed once its pieces are in
 * the data set. Without the slot filled, the operation has no split function from here.
 */
#include "document/parts/SplitByColour.h"

#include <memory>
#include <string>

#include "kernel/mesh/core/MStlBase.h"
#include "kernel/mesh/features/MStlTriangleColors.h"
#include "kernel/modelling/MStlDivider.h"
#include "model/operations/commands/OperationShells.h"
#include "model/operations/manager/OperationManager.h"
#include "model/operations/parts/PartCollection.h"
#include "model/scene/core/Application.h"
#include "model/scene/database/Database.h"
#include "model/scene/parts/Part.h"
#include "model/scene/parts/UniquePartNames.h"

namespace DocumentParts {

namespace {

using CorvanCore::Part;

// The group's triangles as a mesh of their own, corners shared where they coincide.
std::unique_ptr<MStlBase> MeshOfGroup(MStlBase& source, const std::vector<MStlTriangle*>& group)
{
    auto mesh = std::make_unique<MStlBase>();
    mesh->SetDisplayAttributes(source.GetDisplayAttributes());
    for (MStlTriangle* t : group) {
        MStlPoint* corners[3];
        for (int k = 0; k < 3; ++k)
            corners[k] = mesh->AddPoint(t->points[k]->x, t->points[k]->y, t->points[k]->z);
        MStlTriangle* copy = mesh->AddTriangle(corners[0], corners[1], corners[2]);
        const MStlColor colour = GetTriangleColor(source, t);
        // A triangle the new mesh did not give back has nothing to colour, and one without a
        // colour of its own stays without.
        if (copy && colour != STL_NO_COLOR)
            SetTriangleColor(*mesh, copy, colour);
    }
    mesh->Update(0xFFFF);
    return mesh;
}

} // namespace

bool SplitPartsByColour(const std::vector<Part*>& parts)
{
    CorvanCore::Application* application = CorvanCore::Application::Instance();
    CorvanCore::Database* db = application ? application->GetDatabase() : nullptr;
    if (!db)
        return false;
    CorvanCore::UniquePartNames names;
    names.InitUniquePartNames(db, 1, true, 1);
    bool split = false;
    for (Part* part : parts) {
        MStlBase* mesh = part ? part->GetStl() : nullptr;
        if (!mesh)
            continue;
        MStlDivider divider;
        divider.mesh = mesh;
        divider.criterion = MStlDivider::ByColour;
        divider.Run();
        const auto& groups = divider.GetGroups();
        // Nothing has been changed yet at this point, so a part with fewer than two groups keeps
        // its identity, name and selection. Three groups would give three new parts for the one
        // removed.
        if (groups.size() < 2)
            continue;
        for (const std::vector<MStlTriangle*>& group : groups) {
            // The part takes a raw pointer, so the mesh is released from its unique_ptr here.
            auto* piece = new Part(MeshOfGroup(*mesh, group).release());
            piece->SetTransformation(part->GetTransformation());
            std::wstring name = part->GetName();
            // The name is changed in place, starting from the source part's name for each piece.
            names.MakeUniquePartName(name);
            piece->SetName(name);
            db->MoveItemToDataSet(db->GetActiveDataSet(), piece, true);
            piece->SetSelected(true);
        }
        // The groups point at triangles of this part's mesh, so the part may go only after the
        // last group has been copied.
        db->RemoveItem(part, true);
        split = true;
    }
    return split;
}

void InstallSplitByColour(bool install)
{
    GetOperationShellServices().splitByColour = install ? SplitPartsByColour : nullptr;
}

bool SplitSelectedPartsByColour()
{
    CorvanCore::Application* application = CorvanCore::Application::Instance();
    CorvanCore::Database* db = application ? application->GetDatabase() : nullptr;
    std::vector<Part*> selected;
    if (!db || CorvanCore::CollectSelectedPartsOfDataSet(selected, db->GetActiveDataSet()) == 0)
        return false;
    // Kept under its concrete type until the parts are in the undo scope; then ownership passes to
    // the interface pointer that is handed to ExecuteOperation.
    auto operation = std::make_unique<OperationSplitPartByColor>();
    for (Part* part : selected)
        operation->AddToUndoScope(part);
    std::unique_ptr<CorvanCore::IOperation> owned(operation.release());
    return ExecuteOperation(owned);
}

} // namespace DocumentParts
