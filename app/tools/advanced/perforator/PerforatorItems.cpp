/*
 * Turns placed cones into cuts. PlaceConeItem stores a cone as an item of the active data set, and
 * ConePart looks its part up again from the stored reference whenever the part is needed, so no
 * part pointer is kept in a cone. The reach check and the cut both group the cones by part first,
 * but the check works on world coordinates while the cut and the length measurement go through
 * ConeInPartFrame. InstallConeServices has to run before its callbacks are used, and the cut
 * itself ends by calling one of them to take the cones away.
 */
#include "tools/advanced/perforator/PerforatorItems.h"

#include <cmath>
#include <map>
#include <memory>

#include "model/operations/manager/OperationManager.h"
#include "model/scene/core/Application.h"
#include "model/scene/core/Notifications.h"
#include "model/scene/database/Database.h"
#include "model/scene/parts/Part.h"
#include "tools/advanced/perforator/PerforatorCut.h"
#include "ui/tooldialogs/parttools/SimpleWizard.h"

using CorvanCore::Part;

namespace Perforator {

namespace {

CorvanCore::Database* TheDatabase()
{
    CorvanCore::Application* application = CorvanCore::Application::Instance();
    return application ? application->GetDatabase() : nullptr;
}

// A vector of zero length comes back unchanged, which avoids a division by zero.
Point Normalised(const Point& p)
{
    const double l = std::sqrt(p.x * p.x + p.y * p.y + p.z * p.z);
    return l > 0 ? Point(p.x / l, p.y / l, p.z / l) : p;
}

// The cones are gathered in a vector of their own so that a caller can detach them without
// changing the data set while the query is still walking it.
std::vector<PerforatorCone*> ConesOf(const CorvanCore::DataSet* set)
{
    std::vector<PerforatorCone*> cones;
    for (PerforatorCone* cone : CorvanCore::DataSetQuery<PerforatorCone>(set))
        cones.push_back(cone);
    return cones;
}

} // namespace

// References of zero or below mean that no part was picked. Finding the item is not enough: it
// must also be a Part and still be live, otherwise the result is null and callers treat the cone
// as having no part.
Part* ConePart(const ConeParams& cone)
{
    CorvanCore::Database* database = TheDatabase();
    if (!database || cone.pickedItem <= 0)
        return nullptr;
    CorvanCore::UndoPersistItems* items = database->GetUndoPersistItems();
    auto* part = items ? dynamic_cast<Part*>(items->Find(CorvanCore::UndoReference(cone.pickedItem))) : nullptr;
    return part && items->IsLive(part) ? part : nullptr;
}

ConeParams ConeInPartFrame(const ConeParams& cone, const Part& part)
{
    // Starts from a full copy, so sizes and options carry over; only the base point, the axis and
    // the notch angle are worked out again.
    ConeParams local = cone;
    const MMTransformMatrix& placement = part.GetTransformation();
    placement.InverseTransform(local.basePoint, cone.basePoint, false);
    placement.InverseTransform(local.axis, cone.axis, true);
    local.axis = Normalised(local.axis);
    // The frame the notch angle is measured in follows the axis's own directions, which a
    // turned part changes: the angle is found anew for the direction the user saw.
    Point notch;
    // The direction is taken from the world cone, not from the local one, and the local axis must
    // already be set when the notch is pointed along it.
    placement.InverseTransform(notch, NotchDirection(cone), true);
    PointNotchAlong(local, notch);
    return local;
}

PerforatorCone* PlaceConeItem(const ConeParams& cone)
{
    CorvanCore::Database* database = TheDatabase();
    if (!database || !database->GetActiveDataSet() || !ConePart(cone))
        return nullptr;
    auto* item = new PerforatorCone(cone);
    database->MoveItemToDataSet(database->GetActiveDataSet(), item, false);
    // The view hears of the cone without waiting for the model's notification to reach it.
    if (Controller* controller = Controller::GetInstance(); controller && controller->GetView())
        controller->GetView()->EnableOk(true);
    return item;
}

void InstallConeServices()
{
    ConeServices& services = GetConeServices();
    services.isCone = [](CorvanCore::IDataItem* item) { return dynamic_cast<PerforatorCone*>(item) != nullptr; };
    services.removeCones = [](CorvanCore::DataSet* set) {
        CorvanCore::Database* database = set ? set->GetDatabase() : nullptr;
        const std::vector<PerforatorCone*> cones = ConesOf(set);
        if (!database || cones.empty())
            return;
        for (PerforatorCone* cone : cones)
            database->DetachItem(cone, false);
        CorvanCore::RedrawAllViews();
    };
    // Measured in the part's own coordinates, where its mesh lies. Without a live part or a mesh
    // it returns false and leaves the length untouched.
    services.computeLength = [](const ConeParams& cone, double& length) {
        Part* part = ConePart(cone);
        MStlBase* mesh = part ? part->GetStl() : nullptr;
        if (!mesh)
            return false;
        return ConeLengthThroughMesh(*mesh, ConeInPartFrame(cone, *part), true, length);
    };
    services.refreshOverlays = [] { CorvanCore::RedrawAllViews(); };
    services.redrawViews = [] { CorvanCore::RedrawAllViews(); };
}

// With cones on A and B and a third part C, A is tested against B's cones, B against A's and C
// against both. A cone whose part is gone is skipped here, whereas the cut refuses to run with
// one.
bool ConesReachIntoOtherParts(CorvanCore::DataSet* set)
{
    std::map<Part*, std::vector<ConeParams>> byPart;
    for (PerforatorCone* cone : ConesOf(set))
        if (Part* part = ConePart(cone->GetCone()))
            byPart[part].push_back(cone->GetCone());
    for (Part* other : CorvanCore::DataSetQuery<Part>(set)) {
        MStlBase* mesh = other->GetStl();
        if (!mesh)
            continue;
        std::vector<ConeParams> foreign;
        for (const auto& [part, cones] : byPart)
            // A copy shares the part's mesh and takes the same holes: no other part.
            if (part != other && part->GetStl() != mesh)
                foreign.insert(foreign.end(), cones.begin(), cones.end());
        // The cones are still in world coordinates, so the other part's placement goes along with
        // its mesh.
        if (!foreign.empty() && ConesReachInto(foreign, *mesh, other->GetTransformation()))
            return true;
    }
    return false;
}

bool PerforatePlacedCones(CorvanCore::DataSet* set, const PerforateOptions& options)
{
    std::map<Part*, std::vector<ConeParams>> byPart;
    for (PerforatorCone* cone : ConesOf(set)) {
        Part* part = ConePart(cone->GetCone());
        // Every cone is checked before the first cut, so a missing part or mesh ends the run with
        // the model untouched.
        if (!part || !part->GetStl())
            return false;
        byPart[part].push_back(ConeInPartFrame(cone->GetCone(), *part));
    }
    if (byPart.empty())
        return false;
    // The mark to roll back to. If it is 40 and three parts add entries 41, 42 and 43, first
    // becomes 41 and the later two are joined to it; if the third part fails, everything after 40
    // is undone.
    const int32_t before = NewestUndoSequence();
    int32_t first = 0;
    for (auto& [part, cones] : byPart) {
        auto operation = std::make_unique<OperationPerforate>();
        operation->GetParameters().part = part;
        PerforateParameters& parameters = operation->GetParameters();
        parameters.cones = std::move(cones);
        parameters.keepPieces = options.keepPieces;
        parameters.clearance = options.clearance;
        parameters.clearanceSide = options.clearanceSide;
        parameters.description = options.description;
        std::unique_ptr<CorvanCore::IOperation> owned = std::move(operation);
        if (!ExecuteOperation(owned)) {
            // A failed or cancelled part takes the others of this run back with it.
            UndoBackTo(before);
            return false;
        }
        if (first == 0)
            first = NewestUndoSequence();
    }
    JoinUndoEntriesAfter(first);
    // Reached only when every part was cut; after a failure the cones stay placed.
    GetConeServices().removeCones(set);
    return true;
}

} // namespace Perforator
